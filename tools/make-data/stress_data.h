// Array files of the shapes that cost an index most, unlike the weather station's even records: a counter as the
// first field (every line its own array), two arrays taking turns four lines to one with lines of mixed lengths, and
// twenty (or any number of) arrays taking turns a line each.
// Either may end its lines in CR LF, LF or CR alone. The same seed gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace makedata {

enum class Shape { Counter, Turns, Rounds };

enum class LineEnd { CrLf, Lf, Cr };

/// "counter", "turns" or "rounds"; false for another word.
bool ParseShape(std::string_view word, Shape& shape);

struct ShapeOptions {
    Shape shape = Shape::Counter;
    std::int64_t size = 100'000; ///< The data stops at the first line that reaches it.
    std::uint32_t seed = 1;
    LineEnd end = LineEnd::CrLf;
    /// Of Rounds: how many arrays take turns.
    int arrays = 20;
};

/// Hands the data out in pieces of about 64 KB, in order.
void GenerateShape(const ShapeOptions& options, const std::function<void(std::string_view)>& write);

/// Writes the data file. Raises platform::EFileError.
void WriteShapeFile(const ShapeOptions& options, const std::string& dataPath);

} // namespace makedata
