#include "chart/export/native_stream.h"
#include "chart/series/line_series.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <stdexcept>

namespace chart {
namespace {

std::string Doubles(std::initializer_list<double> values)
{
    std::string out;
    for (const double v : values) {
        char raw[8];
        std::memcpy(raw, &v, 8);
        out.append(raw, 8);
    }
    return out;
}

// Walks the component block by its tags alone; returns the offset after it, or npos when it is malformed.
std::size_t SkipComponents(const std::string& s, std::size_t at)
{
    int depth = 0;
    auto u32 = [&](std::size_t p) {
        std::uint32_t v = 0;
        std::memcpy(&v, s.data() + p, 4);
        return v;
    };
    do {
        if (at >= s.size())
            return std::string::npos;
        const auto tag = static_cast<unsigned char>(s[at++]);
        if (tag == 0) {
            --depth;
            continue;
        }
        at += 4 + u32(at);
        switch (tag) {
        case 1: ++depth; break;
        case 2: at += 1; break;
        case 3:
        case 4: at += 8; break;
        case 5:
        case 6: at += 4 + u32(at); break;
        default: return std::string::npos;
        }
    } while (depth > 0);
    return at;
}

TEST(NativeStream, SignatureComponentsAndPoints)
{
    Chart chart;
    LineSeries line;
    chart.AddSeries(line);
    line.SetTitle(QStringLiteral("T"));
    line.AddXY(0, 1.5);
    line.AddXY(1, 2);
    const std::string bytes = SaveChartToBytes(chart, true);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x60\x30\x40\x01", 4));
    const std::string tail = std::string("\x00\x02\x00\x00\x00", 5) + Doubles({1.5, 2});
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    EXPECT_EQ(SkipComponents(bytes, 4), bytes.size() - tail.size()) << "the block delimits itself";
    EXPECT_NE(bytes.find("TLineSeries"), std::string::npos);
    EXPECT_EQ(SaveChartToBytes(chart, false).size(), bytes.size() - tail.size());

    // Own X values, labels and a series without points.
    LineSeries other;
    chart.AddSeries(other);
    line.XValues().SetOrder(ChartListOrder::loNone);
    line.AddXY(5, 3, QStringLiteral("ab"));
    const std::string more = SaveChartToBytes(chart, true);
    const std::string expected = std::string("\x05\x03\x00\x00\x00", 5) + Doubles({0, 1.5}) + std::string(1, '\0') +
                                 Doubles({1, 2}) + std::string(1, '\0') + Doubles({5, 3}) +
                                 std::string("\x02"
                                             "ab") +
                                 std::string("\x00\x00\x00\x00\x00", 5);
    EXPECT_EQ(more.substr(SkipComponents(more, 4)), expected);
}

TEST(NativeStream, FilesGetTheirExtensionAndFailuresKeepTheOldFile)
{
    QTemporaryDir dir;
    const std::string base = dir.filePath(QStringLiteral("c")).toStdString();
    Chart chart;
    LineSeries line;
    chart.AddSeries(line);
    line.Add(1);
    SaveChartToFile(chart, base, true);
    EXPECT_TRUE(platform::FileExists(base + ".cht"));
    SaveChartToFile(chart, base + ".dat", true);
    EXPECT_TRUE(platform::FileExists(base + ".dat"));
    EXPECT_FALSE(platform::FileExists(base + ".dat.cht"));
    const std::string before = platform::ReadWholeFile(base + ".cht");
    line.Add(2, QString(256, QChar('x')));
    EXPECT_THROW(SaveChartToFile(chart, base, true), std::range_error);
    EXPECT_EQ(platform::ReadWholeFile(base + ".cht"), before);
}

} // namespace
} // namespace chart
