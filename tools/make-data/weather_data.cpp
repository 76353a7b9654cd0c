#include "make-data/weather_data.h"

#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace makedata {

namespace {

constexpr std::size_t Piece = 65536;
constexpr double Pi = 3.14159265358979323846;

/// One hourly record of array 101 and, at midnight, one daily record of array 102.
struct Hour {
    int year;
    int day;
    int hhmm;
    int seconds;
    double battery;
    double airTemp;
    double humidity;
    double windSpeed;
    int windDirection;
    double rain;
    double pressure;
    int solar;
    double dewPoint;
    std::array<double, 3> soil;
    double gust;
};

struct Day {
    int year;
    int day;
    double maxTemp;
    double minTemp;
    double rainTotal;
};

struct Field {
    double value;
    int decimals;
};

class Station {
public:
    explicit Station(const Options& options) : random_(options.seed), start_(platform::EncodeDate(options.year, 6, 1))
    {}

    Hour NextHour()
    {
        const platform::DateTime when = start_ + hour_ / 24.0;
        const platform::Date date = platform::DecodeDate(when);
        const int dayOfYear = static_cast<int>(std::floor(when - platform::EncodeDate(date.year, 1, 1))) + 1;
        const int hourOfDay = static_cast<int>(hour_ % 24);
        ++hour_;
        const double daily = std::sin((hourOfDay - 9) * Pi / 12);
        Hour h{};
        h.year = date.year;
        h.day = dayOfYear;
        h.hhmm = hourOfDay * 100;
        h.seconds = 0;
        h.battery = Round(12.6 + 0.4 * daily + Noise(0.05), 2);
        h.airTemp = Round(14 + 7 * daily + Noise(1.2), 1);
        h.humidity = Round(std::clamp(70 - 20 * daily + Noise(5), 5.0, 100.0), 1);
        h.windSpeed = Round(std::max(0.0, 3 + 2 * daily + Noise(1.5)), 1);
        h.windDirection = static_cast<int>(std::uniform_int_distribution<int>(0, 359)(random_));
        h.rain = std::uniform_real_distribution<double>(0, 1)(random_) < 0.08 ? Round(Uniform(0.2, 6), 1) : 0;
        h.pressure = Round(1013 + 6 * std::sin(hour_ / 60.0) + Noise(0.5), 1);
        h.solar = static_cast<int>(std::max(0.0, 850 * daily + Noise(40)));
        h.dewPoint = Round(h.airTemp - (100 - h.humidity) / 5, 1);
        for (std::size_t i = 0; i < h.soil.size(); ++i)
            h.soil[i] = Round(15 + (3.0 - i) * daily + Noise(0.2), 1);
        h.gust = Round(h.windSpeed * 1.6 + std::abs(Noise(0.8)), 1);
        maxTemp_ = std::max(maxTemp_, h.airTemp);
        minTemp_ = std::min(minTemp_, h.airTemp);
        rainTotal_ += h.rain;
        return h;
    }

    /// After the last hour of a day.
    bool DayComplete() const { return hour_ % 24 == 0; }

    Day TakeDay(const Hour& last)
    {
        Day d{last.year, last.day, maxTemp_, minTemp_, Round(rainTotal_, 1)};
        maxTemp_ = -100;
        minTemp_ = 100;
        rainTotal_ = 0;
        return d;
    }

    std::int64_t RecordNumber() const { return hour_; }

private:
    static double Round(double value, int decimals)
    {
        const double scale = std::pow(10.0, decimals);
        return std::round(value * scale) / scale;
    }
    double Noise(double spread) { return std::normal_distribution<double>(0, spread)(random_); }
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }

    std::mt19937 random_;
    platform::DateTime start_;
    std::int64_t hour_ = 0;
    double maxTemp_ = -100;
    double minTemp_ = 100;
    double rainTotal_ = 0;
};

std::vector<Field> HourFields(const Hour& h)
{
    return {
        {101, 0},       {double(h.year), 0}, {double(h.day), 0},   {double(h.hhmm), 0}, {double(h.seconds), 0},
        {h.battery, 2}, {h.airTemp, 1},      {h.humidity, 1},      {h.windSpeed, 1},    {double(h.windDirection), 0},
        {h.rain, 1},    {h.pressure, 1},     {double(h.solar), 0}, {h.dewPoint, 1},     {h.soil[0], 1},
        {h.soil[1], 1}, {h.soil[2], 1},      {h.gust, 1}};
}

std::vector<Field> DayFields(const Day& d)
{
    return {{102, 0},       {double(d.year), 0}, {double(d.day), 0}, {2400, 0},
            {d.maxTemp, 1}, {d.minTemp, 1},      {d.rainTotal, 1}};
}

void AppendCommaSeparated(std::string& out, const std::vector<Field>& fields, const char* end)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += platform::FloatToStr(fields[i].value);
    }
    out += end;
}

void AppendPrintable(std::string& out, const std::vector<Field>& fields, const char* end)
{
    // "01+0101. 02+2026. 06+21.4": the element number, the sign, and the value with its point.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        char element[8];
        std::snprintf(element, sizeof element, "%02d", static_cast<int>(i + 1));
        if (i > 0)
            out += ' ';
        out += element;
        out += fields[i].value < 0 ? '-' : '+';
        std::string digits = platform::FormatFixed(std::abs(fields[i].value), fields[i].decimals);
        if (fields[i].decimals == 0)
            digits += '.';
        while (digits.size() < 5)
            digits.insert(digits.begin(), '0');
        out += digits;
    }
    out += end;
}

void AppendFinalStorage(std::string& out, const std::vector<Field>& fields)
{
    const int id = static_cast<int>(fields[0].value);
    out += static_cast<char>(0xFC | (id >> 8));
    out += static_cast<char>(id & 0xFF);
    for (std::size_t i = 1; i < fields.size(); ++i)
        out += EncodeFinalStorage(fields[i].value, fields[i].decimals);
}

std::string TableTime(const Hour& h)
{
    const platform::DateTime date = platform::EncodeDate(h.year, 1, 1) + h.day - 1;
    return "\"" + platform::FormatDateTime("yyyy-mm-dd", date) + " " +
           platform::FormatDateTime("hh:nn:ss", platform::EncodeTime(h.hhmm / 100, h.hhmm % 100, h.seconds)) + "\"";
}

} // namespace

bool ParseFormat(std::string_view word, Format& format)
{
    static constexpr std::pair<std::string_view, Format> Words[] = {{"table", Format::Table},
                                                                    {"csv", Format::CommaSeparated},
                                                                    {"printable", Format::Printable},
                                                                    {"final", Format::FinalStorage}};
    for (const auto& [name, value] : Words) {
        if (word == name) {
            format = value;
            return true;
        }
    }
    return false;
}

std::string EncodeFinalStorage(double value, int decimals)
{
    const bool negative = value < 0;
    const long mantissa = std::lround(std::abs(value) * std::pow(10.0, decimals));
    std::string word;
    // A mantissa from 7168 on would make the first byte read as another kind of word.
    if (mantissa <= 7167 && decimals <= 3) {
        // Decimal locator bits: 0x20 divides by 10, 0x40 by 100, both by 1000.
        static constexpr unsigned char Locators[] = {0x00, 0x20, 0x40, 0x60};
        const auto b0 = static_cast<unsigned char>((negative ? 0x80 : 0) | Locators[decimals] | (mantissa >> 8));
        word += static_cast<char>(b0);
        word += static_cast<char>(mantissa & 0xFF);
        return word;
    }
    // Four bytes: an 18-bit mantissa and the power of ten in bits 7, 0 and 1 of the first byte.
    const long m = std::min(mantissa, 262143L);
    unsigned char b0 = 0x1C | (negative ? 0x40 : 0);
    b0 |= (decimals & 1) ? 0x80 : 0;
    b0 |= (decimals & 2) ? 0x01 : 0;
    b0 |= (decimals & 4) ? 0x02 : 0;
    word += static_cast<char>(b0);
    word += static_cast<char>((m >> 8) & 0xFF);
    word += static_cast<char>(0x3C | ((m >> 16) & 3));
    word += static_cast<char>(m & 0xFF);
    return word;
}

std::string LabelFile()
{
    std::string text = "Weather station WS-2\r\nProgram: weather.dld\r\nFinal storage labels\r\n\r\n";
    const std::pair<const char*, std::vector<const char*>> arrays[] = {
        {"101 Output_Table  60.00 Min",
         {"101", "Year_RTM", "Day_RTM", "Hour_Minute_RTM", "Seconds_RTM", "Batt_Volt", "AirTemp_Avg", "RH", "WS_ms_Avg",
          "WindDir", "Rain_mm_Tot", "BP_hPa", "SlrW_Avg", "DewPt", "Soil_5cm", "Soil_10cm", "Soil_20cm", "WS_ms_Max"}},
        {"102 Output_Table  24.00 Hr",
         {"102", "Year_RTM", "Day_RTM", "Hour_Minute_RTM", "AirTemp_Max", "AirTemp_Min", "Rain_mm_Tot"}}};
    for (const auto& [head, items] : arrays) {
        text += std::string(head) + "\r\n";
        for (std::size_t i = 0; i < items.size(); ++i)
            text += std::to_string(i + 1) + " " + items[i] + "\r\n";
        text += "\r\n";
    }
    text += "Estimated Total Final Storage Locations used per day   312.0\r\n";
    return text;
}

namespace {

/// The lines of `text` from `from` on, each cut to its first `fields` fields, its line end kept.
void KeepFirstFields(std::string& text, std::size_t from, int fields)
{
    std::string cut;
    for (std::size_t at = from; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        std::size_t body = end;
        while (body > at && (text[body - 1] == '\n' || text[body - 1] == '\r'))
            --body;
        std::size_t kept = at;
        for (int field = 0; field < fields && kept < body; ++field) {
            const std::size_t comma = text.find(',', field == 0 ? at : kept + 1);
            kept = comma == std::string::npos ? body : std::min(comma, body);
        }
        cut.append(text, at, kept - at);
        cut.append(text, body, end - body);
        at = end;
    }
    text.replace(from, std::string::npos, cut);
}

} // namespace

void Generate(const Options& options, const std::function<void(std::string_view)>& write)
{
    Station station(options);
    const char* end = options.lfOnly ? "\n" : "\r\n";
    std::string out;
    std::int64_t written = 0;
    const auto flush = [&](bool force) {
        if (out.size() >= Piece || (force && !out.empty())) {
            written += static_cast<std::int64_t>(out.size());
            write(out);
            out.clear();
        }
    };
    if (options.format == Format::Table) {
        out +=
            std::string("\"TOA5\",\"WS-2\",\"CR1000\",\"40412\",\"CR1000.Std.32\",\"CPU:weather.CR1\",\"39125\","
                        "\"Hourly\"") +
            end +
            "\"TIMESTAMP\",\"RECORD\",\"Batt_Volt\",\"AirTemp_Avg\",\"RH\",\"WS_ms_Avg\",\"WindDir\","
            "\"Rain_mm_Tot\",\"BP_hPa\",\"SlrW_Avg\",\"DewPt\",\"Soil_5cm\",\"Soil_10cm\",\"Soil_20cm\",\"WS_ms_Max\"" +
            end +
            "\"TS\",\"RN\",\"Volts\",\"Deg C\",\"%\",\"meters/second\",\"degrees\",\"mm\",\"hPa\",\"W/m^2\","
            "\"Deg C\",\"Deg C\",\"Deg C\",\"Deg C\",\"meters/second\"" +
            end +
            "\"\",\"\",\"Smp\",\"Avg\",\"Smp\",\"Avg\",\"Smp\",\"Tot\",\"Smp\",\"Avg\",\"Smp\",\"Smp\",\"Smp\",\"Smp\","
            "\"Max\"" +
            end;
    }
    const bool cut = options.fields > 0 && options.format != Format::FinalStorage;
    if (cut)
        KeepFirstFields(out, 0, options.fields);
    while (written + static_cast<std::int64_t>(out.size()) < options.size) {
        const std::size_t from = out.size();
        const Hour hour = station.NextHour();
        std::vector<Field> fields = HourFields(hour);
        switch (options.format) {
        case Format::Table: {
            out += TableTime(hour) + "," + std::to_string(station.RecordNumber() - 1);
            for (std::size_t i = 5; i < fields.size(); ++i)
                out += "," + platform::FloatToStr(fields[i].value);
            out += end;
            break;
        }
        case Format::CommaSeparated: AppendCommaSeparated(out, fields, end); break;
        case Format::Printable: AppendPrintable(out, fields, end); break;
        case Format::FinalStorage: AppendFinalStorage(out, fields); break;
        }
        if (options.format != Format::Table && station.DayComplete()) {
            const std::vector<Field> day = DayFields(station.TakeDay(hour));
            switch (options.format) {
            case Format::CommaSeparated: AppendCommaSeparated(out, day, end); break;
            case Format::Printable: AppendPrintable(out, day, end); break;
            case Format::FinalStorage: AppendFinalStorage(out, day); break;
            case Format::Table: break;
            }
        }
        if (cut)
            KeepFirstFields(out, from, options.fields);
        flush(false);
    }
    flush(true);
}

void WriteFiles(const Options& options, const std::string& dataPath, const std::string& labelsPath)
{
    platform::File data(dataPath, platform::File::Mode::Create);
    Generate(options, [&](std::string_view bytes) { data.Write(bytes); });
    data.Close();
    if (!labelsPath.empty()) {
        platform::File labels(labelsPath, platform::File::Mode::Create);
        labels.Write(LabelFile());
        labels.Close();
    }
}

} // namespace makedata
