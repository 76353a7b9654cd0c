#include "make-data/shuffled_times.h"

#include <cstdio>
#include <random>
#include <string>

namespace makedata {

void GenerateShuffledTimes(std::int64_t size, std::uint32_t seed, bool lfOnly,
                           const std::function<void(std::string_view)>& write)
{
    constexpr std::size_t Piece = 65536;
    std::mt19937 random(seed);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const char* end = lfOnly ? "\n" : "\r\n";
    std::string piece;
    std::int64_t written = 0;
    for (std::int64_t record = 0; written < size; ++record) {
        char line[128];
        const int day = draw(1, 31);
        const int hhmm = draw(0, 23) * 100 + draw(0, 59);
        const int seconds = draw(0, 59);
        int length = 0;
        if (record % 5 == 4)
            length = std::snprintf(line, sizeof line, "102,%d,%d,%d,%d.%d,%d.%d%s", day, hhmm, seconds, draw(-20, 40),
                                   draw(0, 9), draw(0, 60), draw(0, 9), end);
        else
            length = std::snprintf(line, sizeof line, "101,%d,%d,%d,%d.%02d,%d.%d,%d,%d.%d%s", day, hhmm, seconds,
                                   draw(11, 13), draw(0, 99), draw(-20, 40), draw(0, 9), draw(5, 100), draw(0, 30),
                                   draw(0, 9), end);
        piece.append(line, static_cast<std::size_t>(length));
        written += length;
        if (piece.size() >= Piece || written >= size) {
            write(piece);
            piece.clear();
        }
    }
}

} // namespace makedata
