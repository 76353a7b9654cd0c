// Logger time: days since 30 December 1899, the time of day as the fraction, and no zone. 02:30 on the night the
// clocks change is a time like any other. Before that day the fraction still counts forward: -1.25 is 29 December,
// 6:00.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

using DateTime = double;

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const Date&) const = default;
};

struct Time {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool operator==(const Time&) const = default;
};

inline constexpr int SecondsPerDay = 86'400;
inline constexpr int MillisecondsPerDay = 86'400'000;

inline constexpr char ShortDateFormat[] = "dd/mm/yyyy";
inline constexpr char LongDateFormat[] = "dddd, d mmmm yyyy";
inline constexpr char ShortTimeFormat[] = "hh:nn";
inline constexpr char LongTimeFormat[] = "hh:nn:ss";

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

/// Dates run from the year 1 to 9999, times from 0:00 to 23:59:59.999.
std::optional<DateTime> TryEncodeDate(int year, int month, int day);
std::optional<DateTime> TryEncodeTime(int hour, int minute, int second, int millisecond = 0);
/// These raise EConvertError instead.
DateTime EncodeDate(int year, int month, int day);
DateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);

/// True when the value lies in the years 1 to 9999.
bool IsValidDateTime(DateTime value);

/// Both round to the millisecond first, so they agree at midnight. All zero for a value that is not valid.
Date DecodeDate(DateTime value);
Time DecodeTime(DateTime value);

/// 1 for Sunday to 7 for Saturday.
int DayOfWeek(DateTime value);

/// Formats by a picture, in any case: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, z zzz, am/pm, a/p;
/// ddddd, dddddd, t and tt for the four formats above; c for the short date with the long time unless it is midnight.
/// "m" after "h" means minutes. Quoted text and all other characters stand for themselves. An empty picture is "c".
/// A value that is not valid gives an empty text.
std::string FormatDateTime(std::string_view picture, DateTime value);

/// Reads a date in the short format; a year of two digits lies in 1970..2069.
std::optional<DateTime> ParseDate(std::string_view text);
/// Reads "h", "h:n", "h:n:s" or "h:n:s.zzz" on the 24-hour clock.
std::optional<DateTime> ParseTime(std::string_view text);

} // namespace platform
