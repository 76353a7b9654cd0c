// Final-storage words to the text of a data file: comma separated, or printable with element numbers. A record starts
// a new line at each array ID; printable records also break before every eighth value.
#pragma once

#include <cstdint>
#include <string>

namespace modules {

enum class DataOutputFormat : std::uint8_t { Printable = 0, Comma = 1, Raw = 2 };

class Converter {
public:
    DataOutputFormat Format() const { return format_; }
    /// Starts a file afresh: nothing of the last one carries over.
    void Reset(DataOutputFormat format);

    /// Appends to `text` what the word, as its two bytes were read, adds to the file.
    void ConvertWord(std::uint8_t first, std::uint8_t second, std::string& text);
    /// Appends the end of the last line, when it has text.
    void FlushLine(std::string& text);

private:
    void AppendNumber(std::uint32_t mantissa, unsigned decimals, bool negative, const char* zero, std::string& text);

    DataOutputFormat format_ = DataOutputFormat::Comma;
    std::uint16_t previousWord_ = 0;
    bool previousIsFirstHalf_ = false;
    bool lineOpen_ = false;
    std::int32_t count_ = 0;
};

} // namespace modules
