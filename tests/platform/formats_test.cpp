#include "platform/date_time.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <QProcess>
#include <gmock/gmock.h>

#include <clocale>
#include <limits>

namespace platform {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

/// Each test runs twice: as it is, and in Germany, where the decimal separator is a comma and the clocks change.
class Formats : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (!GetParam())
            return;
        ASSERT_EQ(QProcess::execute("localedef", {"-i", "de_DE", "-f", "ISO-8859-1", "./de_DE"}), 0);
        setenv("LOCPATH", support::WorkPath("").c_str(), 1);
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE"));
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    void TearDown() override
    {
        unsetenv("LOCPATH");
        std::setlocale(LC_ALL, "C");
    }
};

INSTANTIATE_TEST_SUITE_P(, Formats, testing::Bool(), [](const auto& info) { return info.param ? "German" : "Plain"; });

TEST_P(Formats, ParsesNumbers)
{
    const std::pair<const char*, double> numbers[] = {{"12.5", 12.5},  {" -3 ", -3}, {"+.5", 0.5},
                                                      {"1E-05", 1e-5}, {"7.", 7},    {"1e-999", 0}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(ParseFloat(text), value) << text;
    for (const char* text : {"", ".", "-", "12,5", "1e", "NAN", "-inf", "1e999", "0x10", "--1", "1 2"})
        EXPECT_FALSE(ParseFloat(text)) << text;

    const std::pair<const char*, int> integers[] = {
        {" 42", 42}, {"-2147483648", INT32_MIN}, {"0x1F", 31}, {"$ff", 255}, {"$FFFFFFFF", -1}};
    for (const auto& [text, value] : integers)
        EXPECT_EQ(ParseInt(text), value) << text;
    for (const char* text : {"", "$", "4 ", "1.0", "2147483648", "$100000000", "+-1"})
        EXPECT_FALSE(ParseInt(text)) << text;
    EXPECT_EQ(ParseInt64("5000000000"), 5'000'000'000);
    EXPECT_EQ(support::ErrorOf<EConvertError>([] { StrToInt("x"); }), "'x' is not a valid integer value");
}

TEST_P(Formats, GeneralFormat)
{
    const std::pair<double, const char*> cases[] = {{12.5, "12.5"},       {-0.0, "0"},
                                                    {0.1 + 0.2, "0.3"},   {1200, "1200"},
                                                    {1e-5, "0.00001"},    {1e-7, "1E-7"},
                                                    {-1.5e20, "-1.5E20"}, {1e14, "100000000000000"},
                                                    {1e15, "1E15"},       {1 / 3.0, "0.333333333333333"},
                                                    {-Infinity, "-INF"},  {NotANumber, "NAN"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatToStr(value), text);
    EXPECT_EQ(FormatFixed(9.995, 2), "10.00");
    EXPECT_EQ(FormatFixed(-0.004, 2), "0.00");
}

TEST_P(Formats, NumberPictures)
{
    const std::tuple<const char*, double, const char*> cases[] = {
        {"#,##0.###", 1234567.89149, "1,234,567.891"},
        {"#,##0.###", -0.0004, "0"},
        {"#,##0.###", 999.9996, "1,000"},
        {"#,##0.###", 1e30, "1E30"},
        {"#.#", 0.25, ".3"},
        {"#", 0, ""},
        {"000.00", -1.005, "-001.01"},
        {"0.0##", 0.05, "0.05"},
        {".00", 12.5, "12.50"},
        {"##0.## %", 12.345, "12.35 %"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"00e-0", 0.00123, "12e-4"},
        {"0.0E+0", 9.99, "1.0E+1"},
        {"#.# x10E-#", 1500, "1.5 x10E3"},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
        {"0;;'none; 0'", 0.2, "none; 0"},
        {"0;;none", -2, "-2"},
        {"", 2.5, "2.5"},
    };
    for (const auto& [picture, value, text] : cases)
        EXPECT_EQ(FormatFloat(picture, value), text) << picture;
}

TEST_P(Formats, DatePictures)
{
    // In Berlin this time of day doesn't exist on that date.
    const DateTime moment = EncodeDate(2026, 3, 29) + EncodeTime(2, 30, 5, 40);
    const std::pair<const char*, const char*> cases[] = {
        {"dd/mm/yy hh:nn:ss:zzz", "29/03/26 02:30:05:040"},
        {"DD-MMM-YYYY\rhh:mm", "29-Mar-2026\r02:30"},
        {"dddd d mmmm", "Sunday 29 March"},
        {"h 'h' n \"min\" AM/PM", "2 h 30 min AM"},
        {"", "29/03/2026 02:30:05"},
    };
    for (const auto& [picture, text] : cases)
        EXPECT_EQ(FormatDateTime(picture, moment), text);
    EXPECT_EQ(FormatDateTime("h:nn am/pm", 0.5), "12:00 pm");
    EXPECT_EQ(FormatDateTime("c", 1e300), "");
    EXPECT_EQ(ParseDate("29/3/26"), EncodeDate(2026, 3, 29));
    EXPECT_EQ(ParseTime("2:30:05.04"), EncodeTime(2, 30, 5, 40));
    EXPECT_FALSE(ParseTime("24:00"));
}

TEST(Dates, EncodeAndDecode)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_FALSE(TryEncodeDate(2100, 2, 29));
    EXPECT_EQ(DecodeDate(-1.25), (Date{1899, 12, 29}));
    EXPECT_EQ(DecodeTime(-1.25), (Time{6, 0, 0, 0}));

    const DateTime almostMidnight = EncodeDate(2024, 2, 29) - 1e-9;
    EXPECT_EQ(DecodeDate(almostMidnight), (Date{2024, 2, 29}));
    EXPECT_EQ(DecodeTime(almostMidnight), Time{});
    for (const double value : {NotANumber, Infinity, -1e7, EncodeDate(9999, 12, 31) + 1})
        EXPECT_FALSE(IsValidDateTime(value)) << value;
}

TEST(Rounding, HalvesAndSaturation)
{
    const std::pair<double, int> cases[] = {
        {0.5, 0}, {1.5, 2}, {-2.5, -2}, {1e300, INT32_MAX}, {-Infinity, INT32_MIN}, {NotANumber, 0}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(Round(value), rounded) << value;
    EXPECT_EQ(Trunc64(1e19), INT64_MAX);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(5, 1, -2), -3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(2'000'000'000, 3, 4), 1'500'000'000);
}

TEST(Text, EveryByteSurvivesTheCodePage)
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    EXPECT_EQ(ToAnsi(FromAnsi(bytes)), bytes);
    EXPECT_EQ(AnsiToUtf8(bytes), ToUtf8(FromAnsi(bytes)));
    EXPECT_EQ(AnsiToUtf8("\x80\xB0"), "€°");
    EXPECT_EQ(ToAnsi("Ω😀"), "??");
    // A path among them: every byte back from UTF-8, what the code page lacks and what is no UTF-8 as '?'.
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(bytes)), bytes);
    EXPECT_EQ(Utf8ToAnsi("/home/Réc°/€"), "/home/R\xE9"
                                          "c\xB0/\x80");
    EXPECT_EQ(Utf8ToAnsi("Ω😀 \xE9 \xC3"), "?? ? ?");
    EXPECT_THAT(SplitLines("a\r\n\nb\rc\n"), testing::ElementsAre("a", "", "b", "c"));
}

} // namespace
} // namespace platform
