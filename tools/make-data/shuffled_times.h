// Array data whose day and time fields come in no order: records of two arrays taking turns 4:1, each with a day of
// the month, a time written HHMM and seconds, all drawn at random, then a few readings. Such fields leave the time
// check guessing to the end of the file, so every record of it is tested. The same seed gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace makedata {

/// Hands out about `size` bytes of such records in pieces of about 64 KB; CR LF line ends unless `lfOnly`.
void GenerateShuffledTimes(std::int64_t size, std::uint32_t seed, bool lfOnly,
                           const std::function<void(std::string_view)>& write);

} // namespace makedata
