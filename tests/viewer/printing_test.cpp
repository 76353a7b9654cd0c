#include "viewer/printing/print_preview_window.h"
#include "viewer/printing/text_layout.h"

#include "controls/spin_edits.h"
#include "engine/data_file.h"
#include "engine/index_lock.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/qt_printer.h"
#include "platform/gui/recording_printer.h"
#include "platform/numbers.h"
#include "platform/wait.h"
#include "printpreview/doc_canvas.h"
#include "printpreview/doc_objects.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/main_window/column_heading.h"
#include "viewer/main_window/main_window.h"

#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_clock.h"
#include "window_rig.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>

#include <random>

namespace viewer {
namespace {

using support::Eventually;
using support::MakeFile;
using support::WorkPath;

TEST(TextLayout, LinesBreakAfterTheLastBlankOrCommaThatFits)
{
    struct Case {
        const char* text;
        int limit;
        int position;
    };
    const Case cases[] = {
        {"alpha beta,gamma", 12, 11}, {"alpha beta", 7, 6}, {"nobreakhere", 5, 11}, {"a,b", 10, 2}, {"", 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapPos(c.text, c.limit), c.position) << c.text;
    EXPECT_EQ(StripLineBreaks("a\r\nb\n"), "ab");
}

/// The texts on a page, in order.
std::vector<std::string> Texts(const printpreview::DocPage& page)
{
    std::vector<std::string> texts;
    page.ForEachObject([&](const printpreview::DocObject& object) {
        if (const auto* text = dynamic_cast<const printpreview::DocTextObject*>(&object)) {
            EXPECT_EQ(text->tokens, printpreview::TextTokens::Literal);
            texts.push_back(text->text.toStdString());
        }
    });
    return texts;
}

LineSource Lines(std::vector<std::string> lines)
{
    auto shared = std::make_shared<std::vector<std::string>>(std::move(lines));
    LineSource source;
    source.count = [shared] { return static_cast<std::int64_t>(shared->size()); };
    source.fetch = [shared](std::int64_t i) {
        engine::LineText line;
        line.text = (*shared)[static_cast<std::size_t>(i)];
        line.fullSize = static_cast<std::int64_t>(line.text.size());
        return line;
    };
    return source;
}

TEST(TextLayout, WrappedSegmentsAreIndentedAndTheTitleHeadsEveryPage)
{
    LayoutSettings settings;
    settings.pageTitle = "TITLE {PAGE}";
    settings.textFont = {"Courier", 10, 0, 0, 0};
    // Wide enough for some forty characters, high enough for a handful of lines.
    settings.pageWidth = 14000;
    settings.pageHeight = 9000;
    std::vector<std::string> lines;
    const std::string longLine = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx yyyyyyyyyyyyyyyyyyyyyyyyyyyyyy,zzzzz";
    lines.push_back(longLine);
    for (int i = 0; i < 40; ++i)
        lines.push_back(QString("line %1 {PAGE}").arg(i).toStdString());
    const LayoutResult result = LayOutText(settings, Lines(lines), {});
    ASSERT_EQ(result.code, 1);
    ASSERT_GT(result.pages.PageCount(), 1);
    std::vector<std::string> all;
    for (int page = 1; page <= result.pages.PageCount(); ++page) {
        const auto texts = Texts(result.pages.Page(page));
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), "TITLE {PAGE}");
        all.insert(all.end(), texts.begin() + 1, texts.end());
    }
    // The long line breaks at its blank; every line comes once and in order.
    ASSERT_GE(all.size(), 42u);
    EXPECT_EQ(all[0], "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx ");
    std::string joined = all[0];
    std::size_t next = 1;
    while (all[next].rfind("line ", 0) != 0)
        joined += all[next++];
    EXPECT_EQ(joined, longLine);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(all[next + static_cast<std::size_t>(i)], QString("line %1 {PAGE}").arg(i).toStdString());
}

TEST(TextLayout, AStopLeavesThePagesLaidOutSoFar)
{
    LayoutSettings settings;
    std::stop_source stop;
    LineSource source = Lines(std::vector<std::string>(100000, "a line"));
    int pages = 0;
    const LayoutResult result = LayOutText(settings, source, stop.get_token(), [&](int page) {
        pages = page;
        if (page == 3)
            stop.request_stop();
    });
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.pages.PageCount(), 3);
    EXPECT_EQ(pages, 3);
}

/// Lines of every length from none to some two printed lines, broken by blanks, commas or not at all, with tabs,
/// and one longer than a page; the same lines each time.
std::vector<std::string> TrickyLines(const std::string& prefix, int count)
{
    std::mt19937 random(7);
    const std::string pieces[] = {"word ", "12.5,", "\t", "-3.25,", "x", ",", " ", "alongerword "};
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::string line = prefix;
        const std::size_t length = random() % 200;
        // Every fifth line is one run without a blank or a comma, which wraps nowhere.
        while (line.size() < length)
            line += i % 5 == 0 ? std::string("y") : pieces[random() % std::size(pieces)];
        lines.push_back(line.substr(0, std::max(length, prefix.size())));
    }
    std::string page;
    while (page.size() < 20000)
        page += "over a page, ";
    lines[static_cast<std::size_t>(count / 2)] = prefix + page;
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    // The last line has no line end.
    text.resize(text.size() - end.size());
    return text;
}

/// Every page of a layout, each as the texts on it.
std::vector<std::vector<std::string>> AllPages(const LayoutSettings& settings, const LineSource& source)
{
    const LayoutResult result = LayOutText(settings, source, {});
    EXPECT_EQ(result.code, 1) << result.error;
    std::vector<std::vector<std::string>> pages;
    for (int page = 1; page <= result.pages.PageCount(); ++page)
        pages.push_back(Texts(result.pages.Page(page)));
    return pages;
}

TEST(TextLayout, PagesCountedFromTheLineLengthsAreThoseOfLayingOutEveryLine)
{
    struct File {
        const char* name;
        std::string bytes;
        bool text;
        int entry;
        bool hex = false;
    };
    // More lines than the count surveys at once in one file.
    const std::vector<std::string> lines = TrickyLines("", 4200);
    const std::vector<std::string> fewer(lines.begin(), lines.begin() + 1500);
    std::vector<std::string> arrays = TrickyLines("101,", 1500);
    for (std::size_t i = 0; i < arrays.size(); i += 3)
        arrays[i] = "102," + arrays[i].substr(4);
    // Quoted fields that hold a CR, or a CR LF: their lines go on past them.
    for (std::size_t i = 1; i < arrays.size(); i += 7)
        arrays[i].insert(4, "\"ab\rcd\",\"x\r\ny\",");
    const File files[] = {
        {"crlf.txt", Joined(lines, "\r\n"), true, 0},
        {"lf.txt", Joined(fewer, "\n"), true, 0},
        {"cr.txt", Joined(fewer, "\r"), true, 0},
        // One array of two chosen in the arrays box: its lines lie apart in the file.
        {"arrays.dat", Joined(arrays, "\r\n"), false, 1},
        {"arrays all.dat", Joined(arrays, "\n"), false, 0},
        {"hex.txt", Joined(fewer, "\r\n").substr(0, 30000), true, 0, true},
    };
    LayoutSettings portrait;
    portrait.textFont = {"Courier", 10, 0, 0, 0};
    portrait.pageTitle = "A title, long enough to wrap onto a second line of the page, and then some more words";
    // Narrow and short, in a proportional font: a few dozen characters to a line, a few lines to a page.
    LayoutSettings narrow = portrait;
    narrow.textFont = {"Arial", 10, 0, 0, 0};
    narrow.pageWidth = 9000;
    narrow.pageHeight = 12000;
    narrow.left = 700;
    LayoutSettings tabbed = portrait;
    tabbed.tabbed = true;
    tabbed.pageTitle = "TIME      VALUE";
    LayoutSettings landscape = portrait;
    std::swap(landscape.pageWidth, landscape.pageHeight);
    const std::pair<const char*, const LayoutSettings*> layouts[] = {
        {"portrait", &portrait}, {"narrow", &narrow}, {"tabbed", &tabbed}, {"landscape", &landscape}};

    for (const File& made : files) {
        const std::string path = MakeFile(made.name, made.bytes);
        engine::IndexLock lock;
        engine::DataFile file(lock);
        file.SetTextMode(made.text);
        file.SetFilename(path);
        ASSERT_TRUE(Eventually([&] { return file.State() == engine::DataState::Indexed && !file.CheckingTimes(); }));
        file.SetHexMode(made.hex);
        ASSERT_GT(file.GetLineCount(made.entry), 400) << made.name;
        const LineSource counted = FileLines(file, made.entry);
        LineSource read = counted;
        read.survey = nullptr;
        for (const auto& [layout, settings] : layouts) {
            const auto expected = AllPages(*settings, read);
            const auto pages = AllPages(*settings, counted);
            ASSERT_GT(expected.size(), 10u) << made.name << ", " << layout;
            // Every page holds as many printed lines as the first, the last no more.
            for (std::size_t page = 1; page < expected.size(); ++page)
                ASSERT_TRUE(page + 1 == expected.size() ? expected[page].size() <= expected[0].size()
                                                        : expected[page].size() == expected[0].size())
                    << made.name << ", " << layout << ", page " << page + 1;
            ASSERT_EQ(pages.size(), expected.size()) << made.name << ", " << layout;
            for (std::size_t page = 0; page < pages.size(); ++page)
                ASSERT_EQ(pages[page], expected[page]) << made.name << ", " << layout << ", page " << page + 1;
        }
        file.StopWork();
    }
}

class PrintingTest : public GraphRig {
protected:
    void Make(const std::string& file) { GraphRig::Make(file, {900, 500}); }

    gui::RecordingPrinter printer;
};

TEST_F(PrintingTest, AShortTableFilePreviewsOnOnePageWithItsNameAboveAndItsPageBelow)
{
    gui::SetCurrentPrinter(&printer);
    const std::string file = MakeFile("short {PAGE}.dat", TableFile);
    Make(file);
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();
    EXPECT_EQ(preview.Preview().GetPageCount(), 1);
    EXPECT_TRUE(preview.Status().findChild<QLabel*>()->text() == "Page 1 of 1");
    EXPECT_EQ(preview.Preview().Header().Caption().toStdString(), file);
    EXPECT_TRUE(preview.Preview().Header().IsLiteral());
    EXPECT_EQ(preview.Preview().Footer().Caption(), FooterCaption);
    const auto texts = Texts(preview.Preview().Pages().Page(1));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "TIMESTAMP, RECORD, BattV, AirT");
    EXPECT_EQ(texts[1], "\"2024-03-01 00:00:00\",0,12.5,20.25");

    // Print: the range is kept within the one page there is.
    preview.ExecRange = [](PrintRangeDialog& dialog) {
        dialog.Pages().setChecked(true);
        dialog.First().SetValue(5);
        dialog.Last().SetValue(0);
        EXPECT_EQ(dialog.Range(), std::make_pair(1, 1));
        return true;
    };
    preview.ChoosePrinter = [] { return true; };
    {
        // Printed on the eighth of December 2026 at 14:05, the day the virtual clock starts.
        const support::VirtualClock clock;
        preview.PrintAll();
    }
    ASSERT_EQ(printer.jobs.size(), 1u);
    ASSERT_EQ(printer.jobs[0].sheets.size(), 1u);
    const std::vector<QString> printed = printer.jobs[0].sheets[0].Texts();
    EXPECT_THAT(printed, testing::Contains(QString::fromStdString(file)));
    EXPECT_THAT(printed, testing::Contains(QString("Page 1  08-Dec-2026  14:05")));
    // "Print Page" is not offered, but prints the page on view.
    QToolButton* printPage = preview.Button("PrintThisOne");
    ASSERT_NE(printPage, nullptr);
    EXPECT_TRUE(printPage->isHidden());
    preview.PrintThisOne();
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_EQ(printer.jobs[1].sheets.size(), 1u);
    // Without a printer the text preview still shows, and Print says why it cannot print.
    printer.available = false;
    preview.Button("PrintAll")->click();
    EXPECT_EQ(printer.jobs.size(), 2u);
    EXPECT_FALSE(user.questions.empty());
    preview.close();
    gui::SetCurrentPrinter(nullptr);
}

TEST_F(PrintingTest, AnExpandedLineLongerThanOneFetchPrintsEveryItem)
{
    // 61 fields over 420 characters: the provider's 255 end in the middle of one.
    std::string line = "101";
    std::string expected = "      101";
    for (int i = 0; i < 60; ++i) {
        line += "," + std::to_string(1000 + i) + ".5";
        expected += "   " + std::to_string(1000 + i) + ".5";
    }
    // The line end makes one more, empty field, which takes a column of its own.
    expected += std::string(9, ' ');
    Make(MakeFile("wide.dat", line + "\r\n" + line + "\r\n"));
    window->SetExpandTabs(true);
    ASSERT_TRUE(window->Viewer().Tabbed());
    ASSERT_EQ(window->Viewer().TabWidth(), 9);
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();
    const auto texts = Texts(preview.Preview().Pages().Page(1));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], expected);
    EXPECT_EQ(texts[2], expected);
    preview.close();
}

TEST_F(PrintingTest, WithExpandedTabsThePrintedHeadingEndsWhereItsColumnsEnd)
{
    // Fourteen columns, wider together than the paper; two names longer than a column.
    std::string head =
        "\"TOA5\",\"Station1\",\"CR1000\",\"1234\",\"CR1000.Std.20\",\"CPU:prog.CR1\",\"4321\",\"Table1\"\r\n"
        "\"TIMESTAMP\",\"RECORD\"";
    std::string units = "\"TS\",\"RN\"", processing = "\"\",\"\"";
    std::string record = "\"2024-03-01 00:00:00\",0";
    for (int i = 0; i < 12; ++i) {
        head += i % 5 == 2 ? ",\"Temperature_Avg" + std::to_string(i) + "\"" : ",\"V" + std::to_string(i) + "\"";
        units += ",\"Volts\"";
        processing += ",\"Smp\"";
        record += "," + std::to_string(i * 7) + ".25";
    }
    Make(
        MakeFile("wide.dat", head + "\r\n" + units + "\r\n" + processing + "\r\n" + record + "\r\n" + record + "\r\n"));
    window->SetExpandTabs(true);
    ASSERT_TRUE(window->Viewer().Tabbed());
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();
    std::vector<const printpreview::DocTextObject*> objects;
    preview.Preview().Pages().Page(1).ForEachObject([&](const printpreview::DocObject& object) {
        if (const auto* text = dynamic_cast<const printpreview::DocTextObject*>(&object))
            objects.push_back(text);
    });
    // The heading as one line, then the two records, all from the left margin.
    ASSERT_EQ(objects.size(), 3u);
    const std::string title = objects[0]->text.toStdString();
    const std::string line = objects[1]->text.toStdString();
    EXPECT_EQ(objects[2]->text.toStdString(), line);
    EXPECT_EQ(objects[0]->x.Value(), objects[1]->x.Value());
    EXPECT_EQ(title, window->Heading().HeadingText().substr(0, title.size()));
    // Each label that is printed ends where the values of its column end, and the last is whole.
    const auto ends = [](const std::string& text, std::size_t i) {
        return text[i] != ' ' && (i + 1 == text.size() || text[i + 1] == ' ');
    };
    int labels = 0;
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (ends(title, i)) {
            ++labels;
            EXPECT_TRUE(i < line.size() && ends(line, i)) << i << "\n" << title << "\n" << line;
        }
    }
    EXPECT_GE(labels, 6);
    EXPECT_TRUE(ends(title, title.size() - 1));
    // And the heading stays within the right margin.
    printpreview::Document measuring;
    printpreview::DocCanvas canvas(measuring);
    canvas.font = objects[0]->font;
    printpreview::DocPreview& sheet = preview.Preview();
    EXPECT_LE(objects[0]->x.Value() + canvas.TextWidth(objects[0]->text, printpreview::TextTokens::Literal).value,
              sheet.PageWidth().Value() - sheet.Margins().right.Value());
    preview.close();
}

TEST_F(PrintingTest, QtsPrintDialogOffersNoPageRangeOfItsOwn)
{
    gui::QtPrinter pdf;
    pdf.PrintToPdf(QString::fromStdString(support::WorkPath("dialog.pdf")));
    gui::SetCurrentPrinter(&pdf);
    Make(MakeFile("dialog.dat", TableFile));
    PrintPreviewWindow& preview = graph->Printing();
    std::vector<std::string> shown;
    bool seen = false;
    QTimer::singleShot(300, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // The folded part of the dialog opened, as the user does.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text().contains("Options"))
                QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        for (QAbstractSpinBox* edit : dialog->findChildren<QAbstractSpinBox*>())
            if (edit->isVisibleTo(dialog))
                shown.push_back(edit->objectName().toStdString());
        for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
            if (button->isVisibleTo(dialog) && button->text().contains("Pages"))
                shown.push_back(button->text().toStdString());
        seen = true;
        dialog->close();
    });
    EXPECT_FALSE(preview.ChoosePrinter());
    EXPECT_TRUE(seen);
    // Of its numbers only the copies are left.
    EXPECT_EQ(shown, std::vector<std::string>{"copies"});
    gui::SetCurrentPrinter(nullptr);
}

TEST_F(PrintingTest, TheRangeDialogShowsFromAndToWithTheirAcceleratorsWorking)
{
    PrintRangeDialog dialog(7);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    std::vector<QLabel*> labels;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labels.push_back(label);
    ASSERT_EQ(labels.size(), 2u);
    for (QLabel* label : labels) {
        // Drawn without its "&": as wide as the bare word, where a label that shows the "&" is wider.
        QString bare = label->text();
        bare.remove('&');
        QLabel plain(bare);
        plain.setFont(label->font());
        EXPECT_EQ(label->sizeHint().width(), plain.sizeHint().width()) << label->text().toStdString();
    }
    EXPECT_EQ(labels[0]->buddy(), &dialog.First());
    EXPECT_EQ(labels[1]->buddy(), &dialog.Last());
    dialog.All().setFocus();
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(dialog.Last().hasFocus());
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(dialog.First().hasFocus());
    // Typing a number there picks "Pages".
    QTest::keyClick(&dialog.First(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&dialog.First(), "3");
    EXPECT_TRUE(dialog.Pages().isChecked());
    EXPECT_EQ(dialog.Range(), std::make_pair(1, 3));
}

TEST_F(PrintingTest, PagesOfAFileThatIsNoLongerOpenAreLaidOutAgainBeforeTheyPrint)
{
    gui::SetCurrentPrinter(&printer);
    Make(MakeFile("first.txt", "first 1\r\nfirst 2\r\n"));
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();
    EXPECT_THAT(Texts(preview.Preview().Pages().Page(1)), testing::Contains("first 1"));
    // Another file opened while the preview stays open: its pages read lines no longer there.
    const std::string second = MakeFile("second.txt", "second 1\r\nsecond 2\r\nsecond 3\r\n");
    window->FilenameChange(second, {});
    ASSERT_TRUE(Eventually([&] { return Settled(*window) && window->DataFile().Filename() == second; }));
    EXPECT_TRUE(Texts(preview.Preview().Pages().Page(1)).empty());
    preview.ExecRange = [](PrintRangeDialog&) { return true; };
    preview.ChoosePrinter = [] { return true; };
    preview.OnPaginating = [](QDialog& dialog) { dialog.exec(); };
    preview.PrintAll();
    ASSERT_EQ(printer.jobs.size(), 1u);
    const std::vector<QString> printed = printer.jobs[0].sheets.at(0).Texts();
    EXPECT_THAT(printed, testing::Contains(QString("second 3")));
    EXPECT_THAT(printed, testing::Not(testing::Contains(QString("first 1"))));
    preview.close();
    gui::SetCurrentPrinter(nullptr);
}

/// What a tool of the PDF utilities writes for the arguments.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    EXPECT_TRUE(tool.waitForFinished(30'000)) << program.toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
};

struct PdfPage {
    double width = 0;
    double height = 0;
    std::vector<PdfWord> words;
};

/// The pages of a PDF file with the boxes of their words, in points from the top-left corner.
std::vector<PdfPage> ReadPdf(const std::string& path)
{
    const QString html = Run("pdftotext", {"-bbox", QString::fromStdString(path), "-"});
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfPage> pages;
    for (const QString& line : html.split('\n')) {
        if (const auto found = page.match(line); found.hasMatch())
            pages.push_back({found.captured(1).toDouble(), found.captured(2).toDouble(), {}});
        else if (const auto found = word.match(line); found.hasMatch() && !pages.empty())
            pages.back().words.push_back({found.captured(5), found.captured(1).toDouble(), found.captured(2).toDouble(),
                                          found.captured(3).toDouble(), found.captured(4).toDouble()});
    }
    return pages;
}

/// The x and y resolutions at which each picture of the file was placed, as pdfimages lists them.
std::vector<std::pair<int, int>> PictureResolutions(const std::string& path)
{
    std::vector<std::pair<int, int>> found;
    for (const QString& line : Run("pdfimages", {"-list", QString::fromStdString(path)}).split('\n').mid(2)) {
        const QStringList columns = line.simplified().split(' ');
        if (columns.size() >= 14)
            found.emplace_back(columns[12].toInt(), columns[13].toInt());
    }
    return found;
}

constexpr double PointsPerMillimetre = 72 / 25.4;
/// A pixel of the screen, and what the rounding of the PDF's own figures adds.
constexpr double ScreenPixel = 72.0 / 96 + 0.25;

class PaperTest : public PrintingTest {
protected:
    /// Prints the preview of the table file to a PDF file on the paper that the user picks in Qt's dialog.
    std::string PrintOn(const QPageSize& paper, QPageLayout::Orientation orientation, const std::string& name)
    {
        const std::string path = support::WorkPath(name);
        pdf.PrintToPdf(QString::fromStdString(path));
        PrintPreviewWindow& preview = graph->Printing();
        preview.ExecRange = [](PrintRangeDialog&) { return true; };
        preview.ChoosePrinter = [&] {
            pdf.Device().setPageSize(paper);
            pdf.Device().setPageOrientation(orientation);
            return true;
        };
        preview.OnPaginating = [](QDialog& dialog) { dialog.exec(); };
        preview.Button("PrintAll")->click();
        return path;
    }

    gui::QtPrinter pdf;
};

/// Distances on the first page, in points: the data's left edge, the header's top and the footer's foot from the
/// sheet's edges, and how far the centred header stands from the middle of the sheet.
struct Margins {
    double left, top, bottom, centre;
};

Margins Measure(const PdfPage& page, const std::string& header)
{
    Margins margins{-1, -1, -1, 0};
    for (const PdfWord& word : page.words) {
        if (margins.left < 0 && word.text.startsWith("&quot;2024-"))
            margins.left = word.xMin;
        if (word.text.toStdString() == header) {
            margins.top = word.yMin;
            margins.centre = (word.xMin + word.xMax) / 2 - page.width / 2;
        }
        if (word.text == "Page")
            margins.bottom = page.height - word.yMax;
    }
    return margins;
}

TEST_F(PaperTest, EveryPaperPrintsTheSameMarginsAndSquares)
{
    gui::SetCurrentPrinter(&pdf);
    QImage square(64, 64, QImage::Format_RGB32);
    square.fill(Qt::darkBlue);
    const QIcon icon = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(square)));
    const std::string file = MakeFile("paper.dat", TableFile);
    Make(file);
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();

    struct Case {
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        double width, height; // of the sheet as it lies, in millimetres
    };
    const Case cases[] = {
        {QPageSize::A4, QPageLayout::Portrait, 210, 297},  {QPageSize::Letter, QPageLayout::Portrait, 215.9, 279.4},
        {QPageSize::A3, QPageLayout::Portrait, 297, 420},  {QPageSize::A5, QPageLayout::Portrait, 148, 210},
        {QPageSize::A4, QPageLayout::Landscape, 297, 210}, {QPageSize::Letter, QPageLayout::Landscape, 279.4, 215.9},
    };
    std::optional<Margins> reference;
    std::optional<std::pair<int, int>> referencePicture;
    for (const Case& c : cases) {
        const std::string name = QPageSize::name(c.paper).toStdString() +
                                 (c.orientation == QPageLayout::Landscape ? " landscape" : " portrait");
        SCOPED_TRACE(name);
        const std::string path =
            PrintOn(QPageSize(c.paper), c.orientation, "paper" + std::to_string(&c - cases) + ".pdf");
        // The preview shows the sheet that was printed.
        EXPECT_EQ(preview.Preview().PageWidth().Value(), platform::Round(c.width * 100));
        EXPECT_EQ(preview.Preview().PageHeight().Value(), platform::Round(c.height * 100));
        EXPECT_EQ(preview.Preview().Orientation() == printpreview::DocOrientation::Landscape,
                  c.orientation == QPageLayout::Landscape);

        const std::vector<PdfPage> pages = ReadPdf(path);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NEAR(pages[0].width, c.width * PointsPerMillimetre, 0.5);
        EXPECT_NEAR(pages[0].height, c.height * PointsPerMillimetre, 0.5);
        const Margins margins = Measure(pages[0], file);
        ASSERT_GT(margins.left, 0);
        ASSERT_GT(margins.top, 0);
        ASSERT_GT(margins.bottom, 0);
        // The 15 mm left margin and the 20 and 25 mm ones above and below, whatever the sheet.
        EXPECT_NEAR(margins.left, 15 * PointsPerMillimetre, ScreenPixel);
        EXPECT_NEAR(margins.centre, 0, ScreenPixel) << "centred to the pixel of the screen it is laid out for";
        const auto pictures = PictureResolutions(path);
        ASSERT_EQ(pictures.size(), 1u) << "the icon";
        // Resolutions are given in whole dots per inch, and the picture's edges rounded to the printer's dots.
        EXPECT_NEAR(pictures[0].first, pictures[0].second, 1) << "a square stays square";
        if (!reference) {
            reference = margins;
            referencePicture = pictures[0];
            continue;
        }
        // Pages are placed to the pixel of the screen that they are laid out for: 1/96 inch, 0.75 points.
        EXPECT_NEAR(margins.left, reference->left, ScreenPixel);
        EXPECT_NEAR(margins.top, reference->top, ScreenPixel);
        EXPECT_NEAR(margins.bottom, reference->bottom, ScreenPixel);
        EXPECT_NEAR(pictures[0].first, referencePicture->first, 1) << "the icon is as large on every sheet";
        EXPECT_NEAR(pictures[0].second, referencePicture->second, 1) << "the icon is as large on every sheet";
    }
    preview.close();
    QApplication::setWindowIcon(icon);
    gui::SetCurrentPrinter(nullptr);
}

TEST_F(PaperTest, CopiesAndPageOrderChosenForAPdfFileAreInIt)
{
    gui::SetCurrentPrinter(&pdf);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line" + std::to_string(i) + "\r\n";
    Make(MakeFile("copies.txt", text));
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();
    const int pages = preview.Preview().GetPageCount();
    ASSERT_GE(pages, 3);
    struct Case {
        int copies;
        bool collate;
        bool reverse;
    };
    for (const Case c : {Case{1, true, false}, Case{3, true, false}, Case{2, false, false}, Case{2, true, true}}) {
        SCOPED_TRACE(std::to_string(c.copies) + (c.collate ? " collated" : " not collated") +
                     (c.reverse ? ", last page first" : ""));
        pdf.Device().setCopyCount(c.copies);
        pdf.Device().setCollateCopies(c.collate);
        pdf.Device().setPageOrder(c.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        const std::string path = PrintOn(pdf.Device().pageLayout().pageSize(), QPageLayout::Portrait,
                                         "copies" + std::to_string(c.copies) + ".pdf");
        // The page numbers of the footers, in the order of the file's pages.
        std::vector<int> order;
        for (const PdfPage& page : ReadPdf(path)) {
            for (std::size_t w = 0; w + 1 < page.words.size(); ++w)
                if (page.words[w].text == "Page")
                    order.push_back(page.words[w + 1].text.toInt());
        }
        std::vector<int> expected;
        for (int copy = 0; copy < (c.collate ? c.copies : 1); ++copy)
            for (int k = 1; k <= pages; ++k)
                for (int repeat = 0; repeat < (c.collate ? 1 : c.copies); ++repeat)
                    expected.push_back(c.reverse ? pages + 1 - k : k);
        EXPECT_EQ(order, expected);
    }
    preview.close();
    gui::SetCurrentPrinter(nullptr);
}

// Qt takes a tab to a tab stop of the device, which on a printer lies past the right edge: the heading went on no
// further than a column name that holds one.
TEST_F(PaperTest, AHeadingWithATabInANameIsPrintedWhole)
{
    gui::SetCurrentPrinter(&pdf);
    const std::string head = "\"TOA5\",\"Station1\",\"CR1000\",\"1234\",\"OS\",\"CPU:prog.CR1\",\"4321\",\"Table1\"\r\n"
                             "\"TIMESTAMP\",\"RH\tq\",\"After\"\r\n\"TS\"\r\n\"\"\r\n\"2024-03-01 00:00:00\",1,2\r\n";
    Make(MakeFile("tab.dat", head));
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();
    const std::vector<PdfPage> pages = ReadPdf(PrintOn(QPageSize(QPageSize::A4), QPageLayout::Portrait, "tab.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    QStringList words;
    for (const PdfWord& word : pages[0].words) {
        words << word.text;
        EXPECT_LE(word.xMax, pages[0].width - 15 * PointsPerMillimetre + ScreenPixel) << word.text.toStdString();
    }
    const QString all = words.join(' ');
    EXPECT_TRUE(all.contains("TIMESTAMP, RH q, After")) << all.toStdString();
    preview.close();
    gui::SetCurrentPrinter(nullptr);
}

TEST_F(PaperTest, TheHeaderHasNoRuleAndNoTitleRunsPastTheRightMargin)
{
    gui::SetCurrentPrinter(&pdf);
    // A heading of many columns, one of them a long name without a blank, in a file whose path is wider than the
    // page.
    std::string names = "\"TIMESTAMP\"";
    for (int i = 0; i < 40; ++i)
        names += ",\"Column_" + std::to_string(i) + "\"";
    names += ",\"" + std::string(150, 'W') + "\"";
    std::string record = "\"2024-03-01 00:00:00\"";
    for (int i = 0; i < 41; ++i)
        record += "," + std::to_string(i);
    const std::string head =
        "\"TOA5\",\"Station1\",\"CR1000\",\"1234\",\"OS\",\"CPU:prog.CR1\",\"4321\",\"Table1\"\r\n" + names +
        "\r\n\"TS\"\r\n\"\"\r\n" + record + "\r\n";
    const std::string folder = support::WorkPath(std::string(120, 'f') + "/" + std::string(120, 'g'));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string file = MakeFile(std::string(120, 'f') + "/" + std::string(120, 'g') + "/wide.dat", head);
    Make(file);
    PrintPreviewWindow& preview = graph->Printing();
    preview.Open();
    EXPECT_FALSE(preview.Preview().Header().ShowLine());
    const std::string path = PrintOn(QPageSize(QPageSize::A4), QPageLayout::Portrait, "wide.pdf");
    const std::vector<PdfPage> pages = ReadPdf(path);
    ASSERT_EQ(pages.size(), 1u);
    const double left = 15 * PointsPerMillimetre;
    const double right = pages[0].width - 15 * PointsPerMillimetre;
    int titleWords = 0;
    QString all;
    for (const PdfWord& word : pages[0].words) {
        all += word.text + " ";
        // The data line may run on, as the file has it; the header and the title may not.
        if (word.text.contains("2024-"))
            break;
        EXPECT_GE(word.xMin, left - ScreenPixel) << word.text.toStdString();
        EXPECT_LE(word.xMax, right + ScreenPixel) << word.text.toStdString();
        titleWords += word.text.startsWith("Column_") || word.text.startsWith("WWW") ? 1 : 0;
    }
    EXPECT_GE(titleWords, 42) << "the whole title is printed, the long name in pieces: " << all.toStdString();

    // Under the header no rule: the footer's is the one line of the page.
    gui::RecordingPrinter recording;
    gui::SetCurrentPrinter(&recording);
    preview.ChoosePrinter = [] { return true; };
    preview.Button("PrintAll")->click();
    ASSERT_EQ(recording.jobs.size(), 1u);
    ASSERT_EQ(recording.jobs[0].sheets.size(), 1u);
    EXPECT_EQ(recording.jobs[0].sheets[0].lines, 1);
    preview.close();
    gui::SetCurrentPrinter(nullptr);
}

} // namespace
} // namespace viewer
