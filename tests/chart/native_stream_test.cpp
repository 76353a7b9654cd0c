#include "chart/axes/axis.h"
#include "chart/export/native_stream.h"
#include "chart/series/line_series.h"
#include "chart/series/pie_series.h"
#include "chart/series/shape_series.h"
#include "platform/files.h"

#include <gmock/gmock.h>

#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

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

/// One record of the component block as read back: an object with its records, or a value in its own bytes.
struct Record {
    std::uint8_t tag = 0;
    std::string name;
    std::string value;
    std::vector<Record> children;

    /// The record at a path of names ("LeftAxis/Title/Font/Name"); the first of that name at each step.
    const Record* At(std::string_view path) const
    {
        const Record* at = this;
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            const std::string_view step = path.substr(0, slash);
            const Record* next = nullptr;
            for (const Record& child : at->children)
                if (child.name == step) {
                    next = &child;
                    break;
                }
            if (!next)
                return nullptr;
            at = next;
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        return at;
    }
    std::int64_t Integer() const
    {
        std::int64_t v = 0;
        std::memcpy(&v, value.data(), 8);
        return v;
    }
};

/// Reads the component block at `at` by its tags alone and moves `at` past it; throws on anything malformed.
class StreamReader {
public:
    explicit StreamReader(const std::string& bytes) : s_(bytes) {}
    Record Object(std::size_t& at)
    {
        Record object;
        object.tag = Byte(at);
        if (object.tag != 1)
            throw std::runtime_error("not an object");
        object.name = Sized(at);
        for (;;) {
            if (static_cast<std::uint8_t>(s_.at(at)) == 0) {
                ++at;
                return object;
            }
            if (static_cast<std::uint8_t>(s_.at(at)) == 1) {
                object.children.push_back(Object(at));
                continue;
            }
            Record value;
            value.tag = Byte(at);
            value.name = Sized(at);
            switch (value.tag) {
            case 2: value.value = Take(at, 1); break;
            case 3:
            case 4: value.value = Take(at, 8); break;
            case 5:
            case 6:
            case 7: value.value = Sized(at); break;
            default: throw std::runtime_error("unknown tag");
            }
            object.children.push_back(std::move(value));
        }
    }

private:
    std::uint8_t Byte(std::size_t& at) { return static_cast<std::uint8_t>(Take(at, 1)[0]); }
    std::string Take(std::size_t& at, std::size_t n)
    {
        if (at + n > s_.size())
            throw std::runtime_error("cut short");
        std::string out = s_.substr(at, n);
        at += n;
        return out;
    }
    std::string Sized(std::size_t& at)
    {
        std::uint32_t n = 0;
        std::memcpy(&n, Take(at, 4).data(), 4);
        return Take(at, n);
    }
    const std::string& s_;
};

/// Writes a record back as the stream has it.
void Write(const Record& r, std::string& out)
{
    const auto sized = [&](const std::string& text) {
        const auto n = static_cast<std::uint32_t>(text.size());
        out.append(reinterpret_cast<const char*>(&n), 4);
        out += text;
    };
    out += static_cast<char>(r.tag);
    sized(r.name);
    if (r.tag == 1) {
        for (const Record& child : r.children)
            Write(child, out);
        out += '\0';
    } else if (r.tag >= 5) {
        sized(r.value);
    } else {
        out += r.value;
    }
}

Record ReadChart(const std::string& bytes, std::size_t* end = nullptr)
{
    std::size_t at = 4;
    Record chart = StreamReader(bytes).Object(at);
    if (end)
        *end = at;
    return chart;
}

TEST(NativeStream, EveryListedPropertyComesBackChanged)
{
    struct Case {
        const char* path;
        std::function<void(Chart&)> change;
        std::int64_t expected;            ///< For a boolean 0 or 1, for a colour its value.
        const char* identifier = nullptr; ///< The value's name, for an enumeration written by name.
        /// Adds the series whose property is changed, to the changed chart and to the one of defaults.
        std::function<ChartSeries&(Chart&)> series = nullptr;
    };
    const auto integer = [](const Record& r) { return r.tag == 2 ? std::int64_t{r.value[0]} : r.Integer(); };
    const auto pie = [](Chart& c) -> ChartSeries& { return c.AddSeries(std::make_unique<PieSeries>()); };
    const auto shape = [](Chart& c) -> ChartSeries& { return c.AddSeries(std::make_unique<ChartShape>()); };
    const auto last = [](Chart& c) -> ChartSeries& { return c.GetSeries(c.SeriesCount() - 1); };
    const std::vector<Case> cases = {
        {"BackWall/Color", [](Chart& c) { c.BackWall().SetColor(clTeal); }, clTeal},
        {"BottomWall/Size", [](Chart& c) { c.BottomWall().SetSize(4); }, 4},
        {"LeftWall/Frame/Width", [](Chart& c) { c.LeftWall().Frame().SetWidth(3); }, 3},
        {"RightWall/Visible", [](Chart& c) { c.RightWall().SetVisible(true); }, 1},
        {"SubTitle/Visible", [](Chart& c) { c.SubTitle().SetVisible(false); }, 0},
        {"SubTitle/Font/Color", [](Chart& c) { c.SubTitle().Font().SetColor(clGreen); }, clGreen},
        {"SubFoot/Alignment", [](Chart& c) { c.SubFoot().SetAlignment(Alignment::taLeftJustify); },
         static_cast<int>(Alignment::taLeftJustify)},
        {"Gradient/Visible", [](Chart& c) { c.Gradient().SetVisible(true); }, 1},
        {"Gradient/StartColor", [](Chart& c) { c.Gradient().SetStartColor(clNavy); }, clNavy},
        {"BackImageInside", [](Chart& c) { c.backImageInside = true; }, 1},
        {"BackImageMode", [](Chart& c) { c.backImageMode = BackImageMode::pbmTile; }, 1},
        {"AllowPanning", [](Chart& c) { c.allowPanning = PanningMode::pmNone; }, 0},
        {"ScrollMouseButton", [](Chart& c) { c.scrollMouseButton = MouseButton::mbMiddle; }, 2},
        {"PrintMargins/Left", [](Chart& c) { c.printMargins.left = 7; }, 7},
        {"PrintMargins/Bottom", [](Chart& c) { c.printMargins.bottom = 9; }, 9},
        {"LeftAxis/Axis/Color", [](Chart& c) { c.LeftAxis().Axis().SetColor(clRed); }, clRed},
        {"LeftAxis/Grid/Visible", [](Chart& c) { c.LeftAxis().Grid().SetVisible(false); }, 0},
        {"LeftAxis/MinorGrid/Visible", [](Chart& c) { c.LeftAxis().MinorGrid().SetVisible(true); }, 1},
        {"LeftAxis/MinorTicks/Width", [](Chart& c) { c.LeftAxis().MinorTicks().SetWidth(2); }, 2},
        {"LeftAxis/Ticks/Color", [](Chart& c) { c.LeftAxis().Ticks().SetColor(clBlue); }, clBlue},
        {"LeftAxis/TicksInner/Visible", [](Chart& c) { c.LeftAxis().TicksInner().SetVisible(false); }, 0},
        {"LeftAxis/LabelsAlign", [](Chart& c) { c.LeftAxis().SetLabelsAlign(AxisLabelAlign::alOpposite); }, 1},
        {"LeftAxis/LabelsExponent", [](Chart& c) { c.LeftAxis().SetLabelsExponent(true); }, 1},
        {"BottomAxis/Title/Font/Color", [](Chart& c) { c.BottomAxis().Title().Font().SetColor(clMaroon); }, clMaroon},
        {"BottomAxis/Title/Visible", [](Chart& c) { c.BottomAxis().Title().SetVisible(false); }, 0},
        {"CustomAxes/Axis/Horizontal", [](Chart& c) { c.AddCustomAxis(true, false); }, 1},
        {"CustomAxes/Axis/OtherSide", [](Chart& c) { c.AddCustomAxis(false, true); }, 1},
        {"Legend/Symbol/Width", [](Chart& c) { c.Legend().Symbol().width = 31; }, 31},
        {"Legend/Symbol/Continuous", [](Chart& c) { c.Legend().Symbol().continuous = true; }, 1},
        {"Legend/DividingLines/Visible", [](Chart& c) { c.Legend().DividingLines().SetVisible(true); }, 1},
        {"Legend/Left", [](Chart& c) { c.Legend().SetLeft(12); }, 12},
        {"Title/Top", [](Chart& c) { c.Title().SetTop(5); }, 5},
        {"Zoom/KeyShift", [](Chart& c) { c.Zoom().keyShift = Qt::ShiftModifier | Qt::ControlModifier; }, 5},
        {"Zoom/Pen/Mode", [](Chart& c) { c.Zoom().pen.SetMode(PenMode::pmXor); }, 0, "pmXor"},
        {"LeftAxis/Grid/Mode", [](Chart& c) { c.LeftAxis().Grid().SetMode(PenMode::pmNotXor); }, 0, "pmNotXor"},
        {"TPieSeries/PiePen/Width", [&](Chart& c) { static_cast<PieSeries&>(last(c)).PiePen().SetWidth(3); }, 3,
         nullptr, pie},
        {"TPieSeries/PiePen/Visible", [&](Chart& c) { static_cast<PieSeries&>(last(c)).PiePen().SetVisible(false); }, 0,
         nullptr, pie},
        {"TChartShape/Brush/Color", [&](Chart& c) { last(c).Brush().SetColor(clFuchsia); }, clFuchsia, nullptr, shape},
        {"TChartShape/Brush/Style", [&](Chart& c) { last(c).Brush().SetStyle(BrushStyle::bsCross); }, 0, "bsCross",
         shape},
        {"TChartShape/Pen/Color", [&](Chart& c) { last(c).Pen().SetColor(clLime); }, clLime, nullptr, shape},
        {"TChartShape/Pen/Width", [&](Chart& c) { last(c).Pen().SetWidth(4); }, 4, nullptr, shape},
    };
    for (const Case& c : cases) {
        Chart plain;
        if (c.series)
            c.series(plain);
        const Record defaults = ReadChart(SaveChartToBytes(plain, false));
        Chart chart;
        if (c.series)
            c.series(chart);
        c.change(chart);
        const std::string bytes = SaveChartToBytes(chart, false);
        std::size_t end = 0;
        const Record read = ReadChart(bytes, &end);
        EXPECT_EQ(end, bytes.size()) << c.path;
        std::string again(bytes, 0, 4);
        Write(read, again);
        EXPECT_EQ(again, bytes) << c.path << ": read and written again";
        const Record* value = read.At(c.path);
        if (!value) {
            ADD_FAILURE() << c.path << " not written";
            continue;
        }
        const Record* before = defaults.At(c.path);
        if (c.identifier) {
            EXPECT_EQ(value->tag, 6) << c.path;
            EXPECT_EQ(value->value, c.identifier) << c.path;
            if (before) {
                EXPECT_NE(before->value, c.identifier) << c.path << " was already so";
            }
        } else {
            EXPECT_EQ(integer(*value), c.expected) << c.path;
            if (before) {
                EXPECT_NE(integer(*before), c.expected) << c.path << " was already so";
            }
        }
    }
}

TEST(NativeStream, ALineWritesItsFill)
{
    Chart chart;
    LineSeries line;
    chart.AddSeries(line);
    line.Brush().SetColor(clOlive);
    const Record read = ReadChart(SaveChartToBytes(chart, false));
    ASSERT_NE(read.At("TLineSeries/Brush/Color"), nullptr);
    EXPECT_EQ(read.At("TLineSeries/Brush/Color")->Integer(), clOlive);
    ASSERT_NE(read.At("TLineSeries/LineBrush"), nullptr);
    EXPECT_EQ(read.At("TLineSeries/LineBrush")->value, "bsSolid");
}

TEST(NativeStream, TheBackImageAndASeriesOnACustomAxisComeBack)
{
    Chart chart;
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(1, 1, qRgb(10, 200, 30));
    chart.backImage = picture;
    chart.SetBackImageTransp(true);
    chart.AddCustomAxis(false, false);
    ChartAxis& custom = chart.AddCustomAxis(false, true);
    LineSeries line;
    chart.AddSeries(line);
    line.SetCustomVertAxis(&custom);
    // Brush patterns: each its own picture, so that one written in another's place shows.
    QImage wallPattern(4, 4, QImage::Format_ARGB32);
    wallPattern.fill(qRgb(200, 10, 10));
    wallPattern.setPixel(0, 3, qRgba(0, 0, 255, 128));
    chart.BackWall().Brush().SetImage(wallPattern);
    QImage linePattern(2, 5, QImage::Format_ARGB32);
    linePattern.fill(qRgb(1, 2, 3));
    line.Brush().SetImage(linePattern);
    const Record read = ReadChart(SaveChartToBytes(chart, false));
    const struct {
        const char* path;
        const QImage& expected;
    } pictures[] = {
        {"BackImage", picture}, {"BackWall/Brush/Image", wallPattern}, {"TLineSeries/Brush/Image", linePattern}};
    for (const auto& p : pictures) {
        const Record* image = read.At(p.path);
        if (!image) {
            ADD_FAILURE() << p.path << " not written";
            continue;
        }
        EXPECT_EQ(image->tag, 7) << p.path;
        QImage back;
        ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(image->value.data()),
                                      static_cast<int>(image->value.size())))
            << p.path;
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), p.expected) << p.path;
    }
    EXPECT_EQ(read.At("LeftWall/Brush/Image"), nullptr) << "a brush without a pattern writes none";
    EXPECT_EQ(read.At("BackImageTransp")->value, std::string(1, '\1'));
    EXPECT_EQ(read.At("TLineSeries/CustomVertAxis")->Integer(), 1) << "the second custom axis";
    EXPECT_EQ(read.At("TLineSeries/CustomHorizAxis"), nullptr);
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
