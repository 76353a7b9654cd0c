#include "make-data/stress_data.h"

#include "platform/files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace makedata {

namespace {

constexpr std::size_t Piece = 65536;

void AppendNumber(std::string& out, std::int64_t value)
{
    std::array<char, 24> digits;
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

/// A reading such as 12.5 or -3.25.
void AppendReading(std::string& out, Random& random)
{
    const std::uint32_t raw = random.Below(40'000);
    if (raw % 7 == 0)
        out += '-';
    AppendNumber(out, raw / 100);
    out += raw % 100 < 10 ? ".0" : ".";
    AppendNumber(out, raw % 100);
}

/// A year, the day and the hour and minute of `minute`, then `readings` readings, each after a comma.
void AppendTimeAndReadings(std::string& out, std::int64_t minute, std::int64_t readings, Random& random)
{
    out += ",2026,";
    AppendNumber(out, 152 + minute / 1440 % 200);
    out += ',';
    AppendNumber(out, minute / 60 % 24 * 100 + minute % 60);
    for (std::int64_t i = 0; i < readings; ++i) {
        out += ',';
        AppendReading(out, random);
    }
}

std::string_view EndOf(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf: return "\n";
    case LineEnd::Cr: return "\r";
    case LineEnd::CrLf: break;
    }
    return "\r\n";
}

/// A counter, then two readings: about 20 bytes.
void AppendCounterLine(std::string& out, std::int64_t line, Random& random, std::string_view end)
{
    AppendNumber(out, line + 1);
    out += ',';
    AppendReading(out, random);
    out += ',';
    AppendReading(out, random);
    out += end;
}

/// Array 101 four lines in five, of a year, a day, an hour and minute and 1 to 40 readings; array 102 the fifth, of a
/// day and one reading.
void AppendTurnsLine(std::string& out, std::int64_t line, Random& random, std::string_view end)
{
    const std::int64_t minute = line / 5;
    if (line % 5 == 4) {
        out += "102,";
        AppendNumber(out, 152 + minute / 1440 % 200);
        out += ',';
        AppendReading(out, random);
    } else {
        out += "101";
        AppendTimeAndReadings(out, minute, 1 + random.Below(40), random);
    }
    out += end;
}

/// Arrays 101 to 100 + `arrays` a line each in turn, each of a year, a day, an hour and minute and 2 to 6 readings: a
/// station that logs twenty arrays (or as many) every minute, whose IDs count up along each turn.
void AppendRoundsLine(std::string& out, std::int64_t line, Random& random, std::string_view end, int arrays)
{
    const std::int64_t array = line % arrays;
    const std::int64_t minute = line / arrays;
    AppendNumber(out, 101 + array);
    AppendTimeAndReadings(out, minute, 2 + array % 5, random);
    out += end;
}

/// One of arrays 1001 to 1000 + `arrays`, drawn at random for each line, of a year, a day, an hour and minute and 1
/// to 6 readings: loggers whose outputs come as they come. The time goes on a minute every `arrays` lines, so that
/// each array's times are in order.
void AppendScatteredLine(std::string& out, std::int64_t line, Random& random, std::string_view end, int arrays)
{
    const std::int64_t minute = line / arrays;
    AppendNumber(out, 1001 + random.Below(static_cast<std::uint32_t>(arrays)));
    AppendTimeAndReadings(out, minute, 1 + random.Below(6), random);
    out += end;
}

} // namespace

bool ParseShape(std::string_view word, Shape& shape)
{
    static constexpr std::pair<std::string_view, Shape> Words[] = {{"counter", Shape::Counter},
                                                                   {"turns", Shape::Turns},
                                                                   {"rounds", Shape::Rounds},
                                                                   {"scattered", Shape::Scattered}};
    for (const auto& [name, value] : Words) {
        if (word == name) {
            shape = value;
            return true;
        }
    }
    return false;
}

void GenerateShape(const ShapeOptions& options, const std::function<void(std::string_view)>& write)
{
    Random random(options.seed);
    const std::string_view end = EndOf(options.end);
    std::string out;
    out.reserve(Piece + 1024);
    std::int64_t written = 0;
    for (std::int64_t line = 0; written + static_cast<std::int64_t>(out.size()) < options.size; ++line) {
        switch (options.shape) {
        case Shape::Counter: AppendCounterLine(out, line, random, end); break;
        case Shape::Turns: AppendTurnsLine(out, line, random, end); break;
        case Shape::Rounds: AppendRoundsLine(out, line, random, end, options.arrays > 0 ? options.arrays : 20); break;
        case Shape::Scattered:
            AppendScatteredLine(out, line, random, end, options.arrays > 0 ? options.arrays : 3000);
            break;
        }
        if (out.size() >= Piece) {
            written += static_cast<std::int64_t>(out.size());
            write(out);
            out.clear();
        }
    }
    if (!out.empty())
        write(out);
}

void WriteShapeFile(const ShapeOptions& options, const std::string& dataPath)
{
    platform::File data(dataPath, platform::File::Mode::Create);
    GenerateShape(options, [&](std::string_view bytes) { data.Write(bytes); });
    data.Close();
}

} // namespace makedata
