// What every fuzz target stands on: a scratch home of its own and one application object, made once, before the
// first input. A target calls fuzz::Setup() at the top of LLVMFuzzerTestOneInput.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

/// Makes the scratch home and the application the first time; later calls do nothing.
void Setup();
/// Closes the application and removes the scratch home, when the replay ends. libFuzzer leaves without it.
void TearDown();

/// The input as the byte string that file and wire data are kept in.
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

/// Takes bytes off the front of an input, and zeros once it is used up, so that one input drives several choices.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint8_t Byte();
    std::uint16_t Word();
    /// A string of up to `most` bytes, its length taken first.
    std::string_view Chunk(std::size_t most);
    std::string_view Rest();
    bool Empty() const { return bytes_.empty(); }

private:
    std::string_view bytes_;
};

} // namespace fuzz
