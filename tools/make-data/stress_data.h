// Array files of the shapes that cost an index most, unlike the weather station's even records: a counter as the
// first field (every line its own array), two arrays taking turns four lines to one with lines of mixed lengths,
// twenty (or any number of) arrays taking turns a line each, and 3,000 (or any number of) arrays in no order.
// Either may end its lines in CR LF, LF or CR alone. The same seed gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace makedata {

enum class Shape { Counter, Turns, Rounds, Scattered };

enum class LineEnd { CrLf, Lf, Cr };

/// A small generator of its own, so that the bytes do not depend on the library's.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}
    std::uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 16);
    }
    /// From 0 to `below` - 1.
    std::uint32_t Below(std::uint32_t below) { return Next() % below; }

private:
    std::uint64_t state_;
};

/// "counter", "turns", "rounds" or "scattered"; false for another word.
bool ParseShape(std::string_view word, Shape& shape);

struct ShapeOptions {
    Shape shape = Shape::Counter;
    std::int64_t size = 100'000; ///< The data stops at the first line that reaches it.
    std::uint32_t seed = 1;
    LineEnd end = LineEnd::CrLf;
    /// Of Rounds: how many arrays take turns, 20 where this is 0; of Scattered: how many there are, 3,000 where this
    /// is 0.
    int arrays = 0;
};

/// Hands the data out in pieces of about 64 KB, in order.
void GenerateShape(const ShapeOptions& options, const std::function<void(std::string_view)>& write);

/// Writes the data file. Raises platform::EFileError.
void WriteShapeFile(const ShapeOptions& options, const std::string& dataPath);

} // namespace makedata
