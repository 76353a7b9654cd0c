#include "platform/date_time.h"

#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace platform {

namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days DayZero = chrono::year(1899) / 12 / 30;
constexpr int FirstDay = (chrono::sys_days(chrono::year(1) / 1 / 1) - DayZero).count();
constexpr int LastDay = (chrono::sys_days(chrono::year(9999) / 12 / 31) - DayZero).count();

constexpr std::array<std::string_view, 12> MonthNames = {"January",   "February", "March",    "April",
                                                         "May",       "June",     "July",     "August",
                                                         "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

struct Stamp {
    int day;
    int millisecond;
};

std::optional<Stamp> ToStamp(DateTime value)
{
    const std::int64_t total = Round64(value * MillisecondsPerDay);
    const std::int64_t day = total / MillisecondsPerDay;
    if (std::isnan(value) || day < FirstDay || day > LastDay)
        return std::nullopt;
    return Stamp{static_cast<int>(day), static_cast<int>(std::abs(total % MillisecondsPerDay))};
}

std::string Padded(int value, std::size_t width)
{
    const std::string digits = std::to_string(value);
    return std::string(width - std::min(width, digits.size()), '0') + digits;
}

/// Writes one moment by any number of pictures.
class DateWriter {
public:
    explicit DateWriter(DateTime value) : date_(DecodeDate(value)), time_(DecodeTime(value)), weekDay_(DayOfWeek(value))
    {}

    std::string Write(std::string_view picture) const
    {
        std::string text;
        char lastLetter = 0;
        while (!picture.empty()) {
            const char first = picture.front();
            char letter = LowerCase(first);
            std::size_t length = 1;
            if (first == '"' || first == '\'') {
                const std::size_t close = std::min(picture.find(first, 1), picture.size());
                text += picture.substr(1, close - 1);
                length = std::min(close + 1, picture.size());
            } else if (const std::size_t mark = HalfDayMarkLength(picture)) {
                text += picture.substr(time_.hour < 12 ? 0 : mark / 2 + 1, mark / 2);
                length = mark;
            } else if (std::string_view("ymdhnsztc").find(letter) != std::string_view::npos) {
                while (length < picture.size() && LowerCase(picture[length]) == letter)
                    ++length;
                if (letter == 'm' && lastLetter == 'h' && length <= 2)
                    letter = 'n';
                text += Field(letter, length, picture.substr(length));
                lastLetter = letter;
            } else {
                text += first;
            }
            picture.remove_prefix(length);
        }
        return text;
    }

private:
    static std::size_t HalfDayMarkLength(std::string_view picture)
    {
        if (StartsWithText(picture, "am/pm"))
            return 5;
        return StartsWithText(picture, "a/p") ? 3 : 0;
    }

    static bool HasHalfDayMark(std::string_view picture)
    {
        for (; !picture.empty(); picture.remove_prefix(1)) {
            if (HalfDayMarkLength(picture) > 0)
                return true;
        }
        return false;
    }

    static std::string NumberOrName(int number, std::string_view name, std::size_t length)
    {
        return length <= 2 ? Padded(number, length) : std::string(length == 3 ? name.substr(0, 3) : name);
    }

    std::string Field(char letter, std::size_t length, std::string_view rest) const
    {
        const std::size_t width = std::min<std::size_t>(length, 2);
        switch (letter) {
        case 'y': return length <= 2 ? Padded(date_.year % 100, 2) : Padded(date_.year, 4);
        case 'm': return NumberOrName(date_.month, MonthNames[date_.month - 1], length);
        case 'd':
            if (length >= 5)
                return Write(length == 5 ? ShortDateFormat : LongDateFormat);
            return NumberOrName(date_.day, DayNames[weekDay_ - 1], length);
        case 'h': return Padded(HasHalfDayMark(rest) ? (time_.hour + 11) % 12 + 1 : time_.hour, width);
        case 'n': return Padded(time_.minute, width);
        case 's': return Padded(time_.second, width);
        case 'z': return Padded(time_.millisecond, length == 1 ? 1 : 3);
        case 't': return Write(length == 1 ? ShortTimeFormat : LongTimeFormat);
        default: return Write(ShortDateFormat) + (time_ == Time{} ? "" : " " + Write(LongTimeFormat));
        }
    }

    Date date_;
    Time time_;
    int weekDay_;
};

/// -1, which no date or time accepts, unless the text is plain digits.
int ParseField(std::string_view text)
{
    return std::ranges::all_of(text, IsDigit) ? ParseInt(text).value_or(-1) : -1;
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    constexpr std::array Days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

std::optional<DateTime> TryEncodeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return static_cast<DateTime>((chrono::sys_days(chrono::year(year) / month / day) - DayZero).count());
}

std::optional<DateTime> TryEncodeTime(int hour, int minute, int second, int millisecond)
{
    if (std::min({hour, minute, second, millisecond}) < 0 || hour > 23 || minute > 59 || second > 59 ||
        millisecond > 999)
        return std::nullopt;
    return static_cast<DateTime>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / MillisecondsPerDay;
}

DateTime EncodeDate(int year, int month, int day)
{
    if (const auto date = TryEncodeDate(year, month, day))
        return *date;
    throw EConvertError("Invalid argument to date encode");
}

DateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (const auto time = TryEncodeTime(hour, minute, second, millisecond))
        return *time;
    throw EConvertError("Invalid argument to time encode");
}

bool IsValidDateTime(DateTime value)
{
    return ToStamp(value).has_value();
}

Date DecodeDate(DateTime value)
{
    const auto stamp = ToStamp(value);
    if (!stamp)
        return {};
    const chrono::year_month_day date(DayZero + chrono::days(stamp->day));
    return {int{date.year()}, static_cast<int>(unsigned{date.month()}), static_cast<int>(unsigned{date.day()})};
}

Time DecodeTime(DateTime value)
{
    const int time = ToStamp(value).value_or(Stamp{}).millisecond;
    return {time / 3'600'000, time / 60'000 % 60, time / 1000 % 60, time % 1000};
}

int DayOfWeek(DateTime value)
{
    const chrono::weekday day(DayZero + chrono::days(ToStamp(value).value_or(Stamp{}).day));
    return static_cast<int>(day.c_encoding()) + 1;
}

std::string FormatDateTime(std::string_view picture, DateTime value)
{
    return IsValidDateTime(value) ? DateWriter(value).Write(picture.empty() ? "c" : picture) : std::string();
}

std::optional<DateTime> ParseDate(std::string_view text)
{
    const auto fields = Split(Trim(text), '/');
    if (fields.size() != 3)
        return std::nullopt;
    int year = ParseField(fields[2]);
    if (year >= 0 && fields[2].size() <= 2)
        year += year < 70 ? 2000 : 1900;
    return TryEncodeDate(year, ParseField(fields[1]), ParseField(fields[0]));
}

std::optional<DateTime> ParseTime(std::string_view text)
{
    auto fields = Split(Trim(text), ':');
    if (fields.size() > 3)
        return std::nullopt;
    fields.resize(3, "0");
    const auto seconds = Split(fields[2], '.');
    if (seconds.size() > 2 || (seconds.size() == 2 && seconds[1].size() > 3))
        return std::nullopt;
    std::string thousandths(seconds.size() == 2 ? seconds[1] : "");
    thousandths.resize(3, '0');
    return TryEncodeTime(ParseField(fields[0]), ParseField(fields[1]), ParseField(seconds[0]), ParseField(thousandths));
}

} // namespace platform
