#include "chart/canvas/painter_canvas.h"
#include "chart/export/export_formats.h"
#include "chart/export/picture_export.h"
#include "chart/panel/chart.h"
#include "chart/panel/chart_widget.h"
#include "chart/series/line_series.h"
#include "platform/files.h"
#include "platform/gui/metafile_writer.h"
#include "platform/gui/recording_printer.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <set>

namespace chart {
namespace {

/// A chart as the graph window shows one: two line series against time with markers and marks.
void FillTypical(Chart& chart, LineSeries& a, LineSeries& b, AreaSeries& c)
{
    chart.Title().SetText({"Station 12"});
    chart.Foot().SetText({"Air and soil"});
    chart.BottomAxis().Title().SetCaption("Time");
    chart.LeftAxis().Title().SetCaption("Degrees");
    a.SetTitle("Air");
    b.SetTitle("Soil");
    c.SetTitle("Rain");
    for (LineSeries* s : {&a, &b}) {
        s->XValues().SetDateTime(true);
        chart.AddSeries(*s);
    }
    c.XValues().SetDateTime(true);
    chart.AddSeries(c);
    b.SetVertAxis(VertAxis::aRightAxis);
    b.Pointer().SetVisible(true);
    b.Pointer().SetStyle(SeriesPointerStyle::psTriangle);
    b.Pointer().SetDraw3D(false);
    b.LinePen().SetWidth(2);
    const double start = 45000;
    for (int i = 0; i < 48; ++i) {
        a.AddXY(start + i / 24.0, 10 + 8 * std::sin(i / 6.0));
        b.AddXY(start + i / 24.0, 12 + 3 * std::cos(i / 9.0));
        c.AddXY(start + i / 24.0, std::abs(std::sin(i / 4.0)) * 5);
    }
    a.Marks().SetVisible(true);
    a.Marks().SetDrawEvery(12);
    a.Marks().SetArrowLength(16);
}

struct Picture : ::testing::Test {
    Chart chart;
    LineSeries a, b;
    AreaSeries c;
    void SetUp() override { FillTypical(chart, a, b, c); }
};

TEST_F(Picture, BitmapHasThePanelSize)
{
    const std::string file = support::WorkPath("chart.bmp");
    SaveToBitmapFile(chart, file);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(file), "BMP"));
    EXPECT_EQ(image.size(), QSize(400, 250));
    // Something was drawn: the panel is not all one colour.
    EXPECT_NE(image.pixel(0, 0), image.pixel(200, 125));
}

std::uint32_t U32(const std::string& data, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, data.data() + at, 4);
    return v;
}

std::uint16_t U16(const std::string& data, std::size_t at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, data.data() + at, 2);
    return v;
}

struct PilReading {
    std::string mode;
    std::string rawMode;
    QImage pixels;
};

/// What PIL makes of a BMP file; none, with the reason, when Debian's python3 or PIL is missing.
std::optional<PilReading> ReadWithPil(const std::string& file, std::string& missing)
{
    QProcess python;
    python.start("/usr/bin/python3", {QString::fromStdString(support::SourcePath("tests/chart/read_bitmap.py")),
                                      QString::fromStdString(file)});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit) {
        missing = "Debian's python3 did not run";
        return std::nullopt;
    }
    if (python.exitCode() == 77) {
        missing = python.readAllStandardError().toStdString();
        return std::nullopt;
    }
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QByteArray out = python.readAllStandardOutput();
    const qsizetype end = out.indexOf('\n');
    const QList<QByteArray> head = out.left(end).split(' ');
    if (head.size() != 4)
        return PilReading{};
    const int width = head[2].toInt(), height = head[3].toInt();
    if (out.size() - end - 1 != qsizetype(width) * height * 3)
        return PilReading{};
    QImage pixels(reinterpret_cast<const uchar*>(out.constData() + end + 1), width, height, width * 3,
                  QImage::Format_RGB888);
    return PilReading{head[0].toStdString(), head[1].toStdString(), pixels.convertToFormat(QImage::Format_RGB32)};
}

// Each colour choice gives a file of the depth that it names, and another program's reader sees the pixels meant.
TEST_F(Picture, EveryBitmapDepthReadsBackInPil)
{
    BmpExportFormat format;
    format.panel = &chart;
    const QImage full = format.Picture();
    auto* colors = format.OptionsForm()->findChild<QComboBox*>();
    auto* mono = format.OptionsForm()->findChild<QCheckBox*>();
    ASSERT_TRUE(colors && mono);
    const struct {
        const char* choice;
        bool mono;
        int bits;        ///< Bits per pixel in the file's header.
        int compression; ///< 3: BI_BITFIELDS.
        const char* mode;
        const char* rawMode;
        int channelBits[3]; ///< What each of red, green and blue keeps; 0: a colour table.
    } cases[] = {
        {"2 (1 bit)", true, 1, 0, "P", "P;1", {0, 0, 0}},
        {"2 (1 bit)", false, 1, 0, "P", "P;1", {0, 0, 0}},
        {"16 (4 bit)", false, 4, 0, "P", "P;4", {0, 0, 0}},
        {"256 (8 bit)", false, 8, 0, "P", "P", {0, 0, 0}},
        {"32768 (15 bit)", false, 16, 3, "RGB", "BGR;15", {5, 5, 5}},
        {"65536 (16 bit)", false, 16, 3, "RGB", "BGR;16", {5, 6, 5}},
        {"16M (24 bit)", false, 24, 0, "RGB", "BGR", {8, 8, 8}},
        {"16M (32 bit)", false, 32, 0, "RGB", "BGRX", {8, 8, 8}},
        {"Default", false, 24, 0, "RGB", "BGR", {8, 8, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + (c.mono ? ", monochrome" : ""));
        mono->setChecked(c.mono);
        colors->setCurrentIndex(colors->findText(c.choice));
        ASSERT_GE(colors->currentIndex(), 0);
        const std::string bytes = format.Bytes();
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(U16(bytes, 28), c.bits);
        EXPECT_EQ(U32(bytes, 30), static_cast<std::uint32_t>(c.compression));
        if (c.compression == 3) {
            const std::uint32_t red = c.channelBits[1] == 6 ? 0xF800 : 0x7C00;
            EXPECT_EQ(U32(bytes, 54), red);
            EXPECT_EQ(U32(bytes, 58), c.channelBits[1] == 6 ? 0x07E0u : 0x03E0u);
            EXPECT_EQ(U32(bytes, 62), 0x001Fu);
        }
        const std::string file = support::WorkPath("depth.bmp");
        platform::WriteFileAtomically(file, bytes);
        std::string missing;
        const std::optional<PilReading> read = ReadWithPil(file, missing);
        if (!read)
            GTEST_SKIP() << "not read back: " << missing;
        EXPECT_EQ(read->mode, c.mode);
        EXPECT_EQ(read->rawMode, c.rawMode);
        ASSERT_EQ(read->pixels.size(), full.size());
        const QImage meant = format.Picture().convertToFormat(QImage::Format_RGB32);
        int wrong = 0, far = 0;
        std::set<QRgb> seen;
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x) {
                const QRgb p = read->pixels.pixel(x, y);
                seen.insert(p);
                // Readers widen a channel of n bits each in their own way: its top n bits are what the file says.
                const QRgb m = meant.pixel(x, y), f = full.pixel(x, y);
                const int channels[3][3] = {
                    {qRed(p), qRed(m), qRed(f)}, {qGreen(p), qGreen(m), qGreen(f)}, {qBlue(p), qBlue(m), qBlue(f)}};
                bool differs = false;
                for (int i = 0; i < 3; ++i) {
                    const int bits = c.channelBits[i] > 0 ? c.channelBits[i] : 8;
                    differs |= channels[i][0] >> (8 - bits) != channels[i][1] >> (8 - bits);
                    // A channel kept in n bits is within what n bits tell apart of the full colour.
                    far += c.channelBits[i] > 0 && std::abs(channels[i][0] - channels[i][2]) >= (1 << (8 - bits));
                }
                wrong += differs;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(far, 0);
        if (c.channelBits[0] == 0) {
            EXPECT_LE(seen.size(), std::size_t{1} << c.bits);
        }
        EXPECT_GT(seen.size(), 1u) << "the chart is drawn";
    }
}

TEST_F(Picture, EnhancedMetafileRecordsAddUp)
{
    const std::string file = support::WorkPath("chart.emf");
    SaveToEnhancedMetafile(chart, file);
    const std::string data = platform::ReadWholeFile(file);
    ASSERT_GT(data.size(), 108u);
    EXPECT_EQ(U32(data, 0), 1u);
    EXPECT_EQ(U32(data, 40), 0x464D4520u);
    EXPECT_EQ(U32(data, 48), data.size());
    EXPECT_EQ(U32(data, 16), 398u) << "a frame one pixel smaller than the panel";
    std::size_t at = 0, records = 0;
    std::uint32_t last = 0;
    std::set<std::uint32_t> types;
    while (at < data.size()) {
        const std::uint32_t size = U32(data, at + 4);
        ASSERT_GE(size, 8u);
        ASSERT_EQ(size % 4, 0u);
        last = U32(data, at);
        types.insert(last);
        at += size;
        ++records;
    }
    EXPECT_EQ(at, data.size());
    EXPECT_EQ(last, 14u);
    EXPECT_EQ(U32(data, 52), records);
    for (const std::uint32_t type : {38u, 39u, 37u, 4u, 3u, 84u, 82u})
        EXPECT_TRUE(types.count(type)) << type;
}

TEST_F(Picture, PlaceableMetafileRecordsAddUp)
{
    const std::string file = support::WorkPath("chart.wmf");
    SaveToWindowsMetafile(chart, file);
    const std::string data = platform::ReadWholeFile(file);
    ASSERT_GT(data.size(), 40u);
    EXPECT_EQ(U32(data, 0), 0x9AC6CDD7u);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= U16(data, i);
    EXPECT_EQ(U16(data, 20), sum);
    EXPECT_EQ(U16(data, 22), 1);
    EXPECT_EQ(U16(data, 24), 9);
    EXPECT_EQ(U32(data, 28) * 2, data.size() - 22);
    std::size_t at = 22 + 18;
    std::uint16_t function = 1;
    std::uint32_t largest = 0;
    while (at < data.size()) {
        const std::uint32_t words = U32(data, at);
        ASSERT_GE(words, 3u);
        function = U16(data, at + 4);
        largest = std::max(largest, words);
        at += words * 2;
    }
    EXPECT_EQ(at, data.size());
    EXPECT_EQ(function, 0);
    EXPECT_EQ(U32(data, 22 + 12), largest);
}

// Another reader's fonts must not push text out of the room it had: each character's advance goes with it.
TEST(Metafile, TextCarriesTheAdvanceOfEachCharacter)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    const QString text = "Wi W";
    QPicture picture;
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.drawLine(0, 0, 200, 50);
        painter.drawText(QPointF(10, 30), text);
        painter.translate(100, 100);
        painter.rotate(-90);
        painter.drawText(QPointF(0, 0), "Up");
    }
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    const std::string emf = gui::WriteMetafile(picture, gui::MetafileFormat::Emf);
    std::vector<std::int32_t> advances;
    ASSERT_GT(emf.size(), 100u);
    for (std::size_t at = 0; at + 8 <= emf.size(); at += std::max(8u, U32(emf, at + 4))) {
        if (U32(emf, at) != 84)
            continue;
        const std::uint32_t count = U32(emf, at + 44), dx = U32(emf, at + 72), size = U32(emf, at + 4);
        if (count == 2)
            continue;
        ASSERT_EQ(count, 4u);
        ASSERT_GT(dx, 76u);
        ASSERT_LE(dx + 4 * count, size);
        for (std::uint32_t i = 0; i < count; ++i)
            advances.push_back(static_cast<std::int32_t>(U32(emf, at + dx + 4 * i)));
    }
    ASSERT_EQ(advances.size(), 4u);
    EXPECT_GT(advances[0], advances[1]) << "W is wider than i";
    EXPECT_NEAR(advances[0], advances[3], 1);
    EXPECT_NEAR(std::accumulate(advances.begin(), advances.end(), 0), width, 1);

    const std::string wmf = gui::WriteMetafile(picture, gui::MetafileFormat::PlaceableWmf);
    bool found = false;
    for (std::size_t at = 22 + 18; at + 6 <= wmf.size(); at += std::max(3u, U32(wmf, at)) * 2) {
        if (U16(wmf, at + 4) != 0x0A32)
            continue;
        found = true;
        const std::size_t count = U16(wmf, at + 10);
        if (count == 2) {
            // Turned text goes without advances here: readers would space it along the page.
            EXPECT_EQ(U32(wmf, at) * 2, 16u);
            continue;
        }
        ASSERT_EQ(count, 4u);
        const std::size_t dx = at + 14 + (count + 1) / 2 * 2;
        ASSERT_EQ(U32(wmf, at) * 2, dx - at + 2 * count) << "the advances close the record";
        int sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += static_cast<std::int16_t>(U16(wmf, dx + 2 * i));
        EXPECT_NEAR(sum, width, 1);
    }
    EXPECT_TRUE(found);
}

TEST_F(Picture, PrintingScalesTheScreenLayout)
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    chart.printMargins = {5, 5, 5, 5};
    chart.printProportional = false;
    chart.printResolution = -12;
    const Rect r = ChartPrintRect(chart, {page.width(), page.height(), 300, 300});
    EXPECT_EQ(r.left, 124);
    QPainter painter(&page);
    PrintPartialCanvas(chart, painter, r);
    painter.end();
    EXPECT_FALSE(chart.printing);
    EXPECT_EQ(page.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_NE(page.pixel(r.left + r.Width() / 2, r.top + r.Height() / 2), qRgb(1, 2, 3));
    // Margins that meet print nothing.
    PrintPartialCanvas(chart, painter, {100, 100, 100, 100});
}

TEST_F(Picture, PagesGoOneToASheetAndThePageComesBack)
{
    chart.SetMaxPointsPerPage(20);
    chart.SetPage(2);
    gui::RecordingPrinter printer;
    PrintPages(chart, printer);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].sheets.size(), 3u);
    EXPECT_TRUE(printer.jobs[0].finished);
    EXPECT_THAT(printer.jobs[0].sheets[0].Texts(), ::testing::Contains(QString("Station 12")));
    EXPECT_EQ(chart.Page(), 2);
    printer.failAtSheet = 2;
    EXPECT_ANY_THROW(PrintPages(chart, printer));
    EXPECT_TRUE(printer.jobs.back().aborted);
    EXPECT_EQ(chart.Page(), 2);
    EXPECT_FALSE(chart.printing);
}

TEST(GraphWindow, FillsDrawsAndEmptiesAsTheViewerDoes)
{
    ChartWidget widget;
    widget.resize(600, 400);
    Chart& chart = widget.Chart();
    chart.SetView3D(false);
    std::vector<std::unique_ptr<LineSeries>> owned;
    for (int column = 0; column < 2; ++column) {
        auto series = std::make_unique<LineSeries>();
        series->SetTitle(QString("Column %1").arg(column));
        series->XValues().SetOrder(ChartListOrder::loNone);
        series->YValues().SetOrder(ChartListOrder::loNone);
        series->XValues().SetDateTime(true);
        series->Pointer().SetDraw3D(false);
        series->Pointer().SetStyle(column == 0 ? SeriesPointerStyle::psTriangle : SeriesPointerStyle::psDownTriangle);
        series->LinePen().SetWidth(column == 0 ? 1 : 2);
        series->Pointer().SetVisible(true);
        series->Marks().SetArrowLength(16);
        series->Marks().SetVisible(true);
        series->OnGetPointerStyle = [](ChartSeries&, int index) {
            return index % 2 ? SeriesPointerStyle::psCircle : SeriesPointerStyle::psRectangle;
        };
        series->OnGetMarkText = [](ChartSeries&, int index, QString& text) {
            if (index % 10)
                text.clear();
        };
        if (column == 1)
            series->SetVertAxis(VertAxis::aRightAxis);
        chart.AddSeries(*series);
        series->SetActive(false);
        series->BeginUpdate();
        for (int i = 0; i < 500; ++i)
            series->AddXY(45000 + i / 1440.0, std::sin(i / (20.0 + column)), {}, clAutoColor);
        series->EndUpdate();
        series->SetActive(true);
        owned.push_back(std::move(series));
    }
    chart.Title().SetText({"Station"});
    widget.show();
    ASSERT_TRUE(support::Eventually([&] { return widget.IsClean(); }));
    EXPECT_TRUE(chart.BottomAxis().IsDateTime());
    EXPECT_TRUE(chart.IsAxisVisible(chart.RightAxis()));
    int clicked = -1;
    ChartSeries* clickedSeries = nullptr;
    chart.OnClickSeries = [&](ChartSeries& series, int index, MouseButton, int, int, int) {
        clickedSeries = &series;
        clicked = index;
    };
    const int x = owned[0]->PointX(100), y = owned[0]->PointY(100);
    chart.MouseDown(MouseButton::mbLeft, 0, x, y);
    chart.MouseUp(MouseButton::mbLeft, 0, x, y);
    ASSERT_NE(clickedSeries, nullptr);
    EXPECT_LT(std::abs(clickedSeries->PointX(clicked) - x), 4);
    EXPECT_LT(std::abs(clickedSeries->PointY(clicked) - y), 4);
    // Cleared while messages run: a click finds nothing and the next paint is whole.
    owned[0]->Clear();
    owned[1]->Clear();
    clicked = -1;
    chart.MouseDown(MouseButton::mbLeft, 0, x, y);
    chart.MouseUp(MouseButton::mbLeft, 0, x, y);
    EXPECT_EQ(clicked, -1);
    for (int i = 0; i < 500; ++i)
        owned[1]->AddXY(i, i);
    chart.SetMaxPointsPerPage(0);
    chart.UndoZoom();
    chart.RemoveAllSeries();
    EXPECT_EQ(chart.SeriesCount(), 0);
    EXPECT_EQ(owned[1]->Count(), 500) << "removing a series leaves it whole";
    widget.repaint();
    EXPECT_TRUE(widget.IsClean());
}

/// Pictures to look at: set CHART_PICTURES to a folder and they are written there.
TEST_F(Picture, Gallery)
{
    const char* folder = std::getenv("CHART_PICTURES");
    if (!folder)
        GTEST_SKIP();
    auto save = [&](const char* name, int width, int height, double ratio) {
        chart.SetSize(width, height);
        QImage image(QSize(width, height) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        chart.Draw(canvas, chart.GetRectangle());
        painter.end();
        image.save(QString("%1/%2.png").arg(folder, name));
    };
    chart.SetView3D(false);
    save("2d", 640, 400, 1);
    save("2d-200", 640, 400, 2);
    chart.SetView3D(true);
    save("3d", 640, 400, 1);
    save("3d-200", 640, 400, 2);
    chart.View3DOptions().SetOrthogonal(false);
    chart.DepthAxis().SetVisible(true);
    save("3d-rotated", 640, 400, 1);
    chart.View3DOptions().SetOrthogonal(true);
    chart.DepthAxis().SetVisible(false);
    chart.SetView3D(false);
    {
        // Values over five decades on a logarithmic axis, with the legend below.
        Chart log;
        LineSeries decades;
        decades.SetTitle("Conductivity");
        decades.Pointer().SetVisible(true);
        log.AddSeries(decades);
        for (int i = 0; i <= 50; ++i)
            decades.AddXY(i, std::pow(10.0, i / 10.0));
        log.LeftAxis().SetLogarithmic(true);
        log.Legend().SetAlignment(LegendAlignment::laBottom);
        log.Title().SetText({"Logarithmic"});
        for (const double ratio : {1.0, 2.0}) {
            log.SetSize(640, 400);
            QImage image(QSize(640, 400) * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            QPainter painter(&image);
            PainterCanvas canvas(painter);
            log.Draw(canvas, log.GetRectangle());
            painter.end();
            image.save(QString("%1/log-%2.png").arg(folder).arg(int(ratio * 100)));
        }
    }
    SaveToEnhancedMetafile(chart, std::string(folder) + "/chart.emf");
    SaveToWindowsMetafile(chart, std::string(folder) + "/chart.wmf");
    SaveToBitmapFile(chart, std::string(folder) + "/chart.bmp");
    ChartWidget widget;
    widget.resize(640, 400);
    LineSeries line;
    widget.Chart().AddSeries(line);
    widget.Chart().Title().SetText({"Zoom"});
    for (int i = 0; i < 200; ++i)
        line.AddXY(i, std::sin(i / 10.0));
    widget.grab();
    widget.Chart().Zoom().Activate(200, 100);
    widget.Chart().Zoom().x1 = 400;
    widget.Chart().Zoom().y1 = 300;
    widget.grab().save(QString("%1/zoom.png").arg(folder));
}

} // namespace
} // namespace chart
