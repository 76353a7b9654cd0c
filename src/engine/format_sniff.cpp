#include "engine/format_sniff.h"

#include <array>
#include <vector>

namespace engine {

std::optional<Sniffed> StructureTest(std::string_view block, bool textMode)
{
    struct Slot {
        int id = 0;
        std::vector<std::int64_t> distances;
    };
    constexpr std::size_t MostSlots = 5;
    constexpr std::size_t MostEntries = 20;
    std::array<Slot, MostSlots> table;
    std::size_t used = 0;
    int idWords = 0;
    Slot* previous = nullptr;
    std::int64_t previousAt = 0;

    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    const std::size_t words = block.size() / 2;
    for (std::size_t w = 0; w < words; ++w) {
        const unsigned char b0 = bytes[2 * w];
        if (b0 != 0xFC && b0 != 0xFD && b0 != 0xFE)
            continue;
        const int id = (b0 & 1) * 256 + bytes[2 * w + 1];
        ++idWords;
        Slot* slot = nullptr;
        for (std::size_t i = 0; i < used && !slot; ++i)
            if (table[i].id == id)
                slot = &table[i];
        if (!slot && used < MostSlots) {
            slot = &table[used++];
            slot->id = id;
        }
        if (previous && previous->distances.size() < MostEntries)
            previous->distances.push_back(static_cast<std::int64_t>(w) - previousAt);
        previous = slot;
        previousAt = static_cast<std::int64_t>(w);
    }

    std::size_t regular = 0;
    for (std::size_t i = 0; i < used; ++i) {
        const Slot& slot = table[i];
        if (slot.id <= 0)
            break;
        const auto n = static_cast<std::int64_t>(slot.distances.size());
        if (n < 1)
            continue;
        std::int64_t pairs = 0;
        for (std::int64_t a = 1; a < n; ++a)
            for (std::int64_t b = 1; b < n; ++b)
                pairs += slot.distances[a] == slot.distances[b] ? 1 : 0;
        if (pairs * 100 / (n * n) > 70)
            ++regular;
    }
    if (regular == used && regular > 0 && !textMode)
        return idWords > 20 ? std::optional(Sniffed::Records) : std::nullopt;
    if (idWords < 20 && regular <= used / 2)
        return Sniffed::Text;
    return std::nullopt;
}

Sniffed PrintableTest(std::string_view block, IndexStyle style)
{
    std::int64_t printable = 0;
    std::int64_t other = 0;
    for (const char c : block) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 126))
            ++printable;
        else
            ++other;
    }
    return printable / 20 < other && style != IndexStyle::Simple ? Sniffed::Records : Sniffed::Text;
}

} // namespace engine
