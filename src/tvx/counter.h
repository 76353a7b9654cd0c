// A millisecond counter that survives the wrap of its source: the time of day at midnight, the tick count after
// 2^32 ms.
#pragma once

#include <cstdint>

namespace tvx {

class TTvxCounter {
public:
    enum Mode : std::uint8_t {
        TimeOfDay = 0, ///< Milliseconds since midnight, UTC.
        TickCount = 1, ///< The tick count of the injected clock, modulo 2^32.
    };

    TTvxCounter() { Reset(); }

    std::uint8_t GetMode() const { return mode_; }
    /// Also resets. Any other mode reads 0 and counts nothing.
    void SetMode(std::uint8_t mode);

    std::uint32_t Now() const;
    std::uint32_t Elapsed() const { return Difference(mode_, Now(), last_); }
    std::uint32_t ElapsedAndReset();
    void Reset() { last_ = Now(); }

    /// From reading `before` to reading `now` in that mode.
    static std::uint32_t Difference(std::uint8_t mode, std::uint32_t now, std::uint32_t before);

private:
    std::uint32_t last_ = 0;
    std::uint8_t mode_ = TimeOfDay;
};

} // namespace tvx
