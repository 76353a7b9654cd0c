#include "viewer/printing/print_preview_window.h"
#include "viewer/printing/text_layout.h"

#include "platform/gui/dialogs.h"
#include "platform/gui/recording_printer.h"
#include "platform/wait.h"
#include "printpreview/doc_objects.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/main_window/main_window.h"

#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_clock.h"
#include "window_rig.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <gmock/gmock.h>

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
        dialog.First().setValue(5);
        dialog.Last().setValue(0);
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

} // namespace
} // namespace viewer
