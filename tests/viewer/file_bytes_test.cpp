// A column name and values with bytes above 127 reach every output of the graph and of printing as the file has
// them, one Windows-1252 byte to a character; a path keeps its UTF-8.
#include "viewer/graph/graph_controller.h"
#include "viewer/graph/graph_window.h"
#include "viewer/printing/print_preview_window.h"

#include "chart/chart_preview.h"
#include "chart/export/picture_export.h"
#include "chart/recording_canvas.h"
#include "platform/files.h"
#include "platform/gui/qt_printer.h"
#include "platform/gui/recording_printer.h"
#include "printpreview/doc_objects.h"

#include "window_rig.h"

#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

namespace viewer {
namespace {

using support::Eventually;
using support::MakeFile;
using support::WorkPath;
using testing::Contains;
using testing::HasSubstr;

/// "Réc°" as the file holds it, and as it must be shown.
const std::string NameBytes = "R\xE9"
                              "c\xB0";
const QString Name = QString::fromUtf8("R\xC3\xA9"
                                       "c\xC2\xB0");

/// A table file whose third column is named with those bytes, and whose last column holds them as text.
const std::string BytesFile = "\"TOA5\",\"St1\",\"CR1000\",\"1\",\"o\",\"p\",\"2\",\"T\"\r\n"
                              "\"TIMESTAMP\",\"RECORD\",\"" +
                              NameBytes +
                              "\",\"Note\"\r\n"
                              "\"TS\",\"RN\",\"\xB0"
                              "C\",\"\"\r\n"
                              "\"\",\"\",\"Smp\",\"Smp\"\r\n"
                              "\"2024-03-01 00:00:00\",0,12.5,\"" +
                              NameBytes + " ok\"\r\n\"2024-03-01 00:01:00\",1,12.4,\"" + NameBytes + " ok\"\r\n";

class FileBytesTest : public GraphRig {
protected:
    /// Opens the file and graphs its third column, whose values begin at column 24.
    void Graph(const std::string& fileName = "bytes.dat", const std::string& bytes = BytesFile)
    {
        Make(MakeFile(fileName, bytes), {1000, 600});
        window->Button("Graph1YButton")->click();
        BigViewer& viewer = window->Viewer();
        QTest::mouseClick(&viewer, Qt::LeftButton, Qt::NoModifier,
                          QPoint(24 * viewer.CharWidth() + viewer.CharWidth() / 2, viewer.LineHeight() / 2));
        ASSERT_EQ(graph->SeriesCount(), 1);
        ASSERT_TRUE(Eventually([&] { return !graph->Filling() && graph->FillsDone() > 0; }));
    }

    chart::Chart& Chart() { return graph->Window().Chart(); }

    /// Prints the graph through its Print button and the preview's own print, as a user does.
    void PrintGraphFromItsPreview()
    {
        graph->OnChartPreview = [&](chart::ChartPreview& preview) {
            QTimer::singleShot(0, &preview, [&preview] {
                platform::Guarded([&] { preview.PrintChart(); });
                preview.reject();
            });
        };
        graph->Window().Button("PrintGraph")->click();
    }

    /// Saves the graph through its Save button, as a user does.
    std::string SaveThroughButton(const std::string& name, int filterIndex)
    {
        const std::string path = WorkPath(name);
        user.WillChooseFile(path, filterIndex);
        graph->Window().Button("SpeedButton1")->click();
        EXPECT_TRUE(platform::FileExists(path)) << path;
        return platform::FileExists(path) ? platform::ReadWholeFile(path) : std::string();
    }
};

TEST_F(FileBytesTest, TheLegendShowsTheColumnNameAsTheFileHasIt)
{
    Graph();
    EXPECT_EQ(Chart().GetSeries(0).Title(), Name);
    chart::testing::RecordingCanvas canvas;
    Chart().Draw(canvas, Chart().GetRectangle());
    EXPECT_THAT(canvas.Texts(), Contains(Name));
}

TEST_F(FileBytesTest, ABitmapOfTheGraphShowsTheColumnName)
{
    Graph();
    const std::string saved = SaveThroughButton("graph.bmp", 1);
    ASSERT_FALSE(saved.empty());
    // The same graph with the name given as it must read, and with another name: the first is the saved picture,
    // the second is not, so the name is in the picture.
    const auto picture = [&](const QString& title) {
        Chart().GetSeries(0).SetTitle(title);
        const std::string path = WorkPath("reference.bmp");
        chart::SaveToBitmapFile(Chart(), path);
        return QImage(QString::fromStdString(path));
    };
    const QImage fromFile = QImage(QString::fromStdString(WorkPath("graph.bmp")));
    ASSERT_FALSE(fromFile.isNull());
    EXPECT_TRUE(fromFile == picture(Name));
    EXPECT_FALSE(fromFile == picture("Rec"));
}

TEST_F(FileBytesTest, AWindowsMetafileOfTheGraphHoldsTheNamesBytes)
{
    Graph();
    EXPECT_THAT(SaveThroughButton("graph.wmf", 2), HasSubstr(NameBytes));
}

TEST_F(FileBytesTest, AnEnhancedMetafileOfTheGraphHoldsTheNameInItsWideText)
{
    Graph();
    EXPECT_THAT(SaveThroughButton("graph.emf", 3), HasSubstr(std::string("R\0\xE9\0c\0\xB0\0", 8)));
}

TEST_F(FileBytesTest, ThePrintedTextPageShowsTheHeadingAndTheLinesAsTheFileHasThem)
{
    Make(MakeFile("bytes.dat", BytesFile), {900, 500});
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();
    std::vector<QString> texts;
    preview.Preview().Pages().Page(1).ForEachObject([&](const printpreview::DocObject& object) {
        if (const auto* text = dynamic_cast<const printpreview::DocTextObject*>(&object))
            texts.push_back(text->text);
    });
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "TIMESTAMP, RECORD, " + Name + ", Note");
    EXPECT_EQ(texts[1], "\"2024-03-01 00:00:00\",0,12.5,\"" + Name + " ok\"");
    preview.close();
}

TEST_F(FileBytesTest, ThePrintedGraphShowsTheColumnName)
{
    Graph();
    gui::RecordingPrinter printer;
    gui::SetCurrentPrinter(&printer);
    PrintGraphFromItsPreview();
    gui::SetCurrentPrinter(nullptr);
    ASSERT_EQ(printer.jobs.size(), 1u);
    ASSERT_FALSE(printer.jobs[0].sheets.empty());
    EXPECT_THAT(printer.jobs[0].sheets[0].Texts(), Contains(Name));
}

// A printer has many more pixels to an inch than the screen, and Qt's tab stop is a number of them: a name holding a
// tab made the legend wider than the printed chart, which then had none, while the preview showed it.
TEST_F(FileBytesTest, AColumnNameHoldingATabPrintsWithItsLegend)
{
    std::string file = BytesFile;
    file.replace(file.find(NameBytes), NameBytes.size(), "RH\t\xB5q");
    Graph("tab.dat", file);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(Chart().GetSeries(0).Title(), QString::fromUtf8("RH\t\xC2\xB5q"));
    const std::string pdf = WorkPath("graph.pdf");
    gui::QtPrinter printer;
    printer.PrintToPdf(QString::fromStdString(pdf));
    user.WillChooseFile(pdf);
    gui::SetCurrentPrinter(&printer);
    PrintGraphFromItsPreview();
    gui::SetCurrentPrinter(nullptr);
    QProcess reader;
    reader.start("pdftotext", {QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(reader.waitForFinished(30'000));
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n');
    EXPECT_THAT(lines, Contains(QString::fromUtf8("RH \xC2\xB5q"))) << lines.join('|').toStdString();
}

TEST_F(FileBytesTest, AFileNameKeepsItsCharactersInTheTitles)
{
    // A path is UTF-8, unlike what the file holds.
    Graph("R\xC3\xA9"
          "c\xC2\xB0.dat");
    EXPECT_TRUE(window->windowTitle().endsWith("/" + Name + ".dat")) << window->windowTitle().toStdString();
    ASSERT_FALSE(Chart().Title().Text().isEmpty());
    EXPECT_TRUE(Chart().Title().Text()[0].endsWith("/" + Name + ".dat")) << Chart().Title().Text()[0].toStdString();
}

} // namespace
} // namespace viewer
