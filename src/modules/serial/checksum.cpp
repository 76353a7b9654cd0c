#include "modules/serial/checksum.h"

namespace modules {

bool Checksum::CheckPastTheEnd(std::uint8_t high, std::uint8_t low)
{
    // Each step is a bijection of the state, so running the two bytes again from the received signature lands on the
    // same state exactly when that signature is the one that stood before them.
    const std::uint16_t actual = signature;
    signature = static_cast<std::uint16_t>(high << 8 | low);
    Add(high);
    Add(low);
    const bool good = actual == signature;
    Reset();
    return good;
}

} // namespace modules
