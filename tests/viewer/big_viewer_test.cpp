#include "viewer/text_view/big_viewer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <gmock/gmock.h>

#include <map>

namespace viewer {
namespace {

using testing::ElementsAre;

TEST(NumberToWords, SaysTheLastThreeDigits)
{
    const std::map<std::int64_t, std::string> cases = {
        {0, "zero"},
        {7, "seven"},
        {19, "nineteen"},
        {20, "twenty"},
        {45, "forty five"},
        {100, "one hundred"},
        {118, "one hundred and eighteen"},
        {999, "nine hundred and ninety nine"},
        {1005, "five"},
        {2000, "zero"},
        {12345, "three hundred and forty five"},
    };
    for (const auto& [n, words] : cases)
        EXPECT_EQ(NumberToWords(n), words) << n;
}

TEST(FormatTabbedPiece, RightAlignsCutsAndMarks)
{
    struct Case {
        std::string piece;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"101", "      101"},
        {"12.5", "     12.5"},
        {"-3", "       -3"},
        // Exponents keep their sign; only the printable form "01+123.4" loses its element number.
        {"1E-05", "    1E-05"},
        {"1E+05", "    1E+05"},
        {"01+123.4", "    123.4"},
        {"01-123.4", "   -123.4"},
        {"123456789", "*********"},  // exactly the width
        {"1234567890", "*********"}, // wider
        {"", "         "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTabbedPiece(c.piece, 9), c.shown) << c.piece;
}

TEST(NormalizeBlock, PutsTheStartFirst)
{
    EXPECT_EQ(NormalizeBlock({5, 3, 2, 1}), (TextBlock{2, 1, 5, 3}));
    EXPECT_EQ(NormalizeBlock({5, 2, 2, 2}), (TextBlock{2, 2, 5, 2}));
    EXPECT_EQ(NormalizeBlock({1, 2, 5, 2}), (TextBlock{1, 2, 5, 2}));
}

/// Lines of comma-separated fields, served as the engine serves them: each item's start includes its comma, which is
/// its one pad character.
class FakeProvider {
public:
    std::vector<std::string> lines;
    int arrayId = 101;
    int calls = 0;
    int widest = 0;

    engine::LineText operator()(const engine::TextRequest& request)
    {
        ++calls;
        engine::LineText result;
        if (request.lineNo < 0 || request.lineNo >= static_cast<std::int64_t>(lines.size()))
            return result;
        const std::string& line = lines[static_cast<std::size_t>(request.lineNo)];
        std::vector<std::int64_t> starts{0};
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] == ',')
                starts.push_back(static_cast<std::int64_t>(i));
        const auto count = static_cast<std::int64_t>(starts.size());
        result.arrayId = arrayId;
        result.arrayLineNo = request.lineNo;
        result.globalLineNo = request.lineNo;
        result.fullSize = static_cast<std::int64_t>(line.size());
        result.status.estimatedFields = count;
        std::int64_t from = request.startPos;
        int first = 0;
        if (from < 0) {
            first = static_cast<int>(-from);
            if (first >= count) {
                result.itemMap.push_back(count);
                return result;
            }
            from = starts[static_cast<std::size_t>(first)];
        } else {
            while (first + 1 < count && starts[static_cast<std::size_t>(first + 1)] <= from)
                ++first;
        }
        std::int64_t size = std::min<std::int64_t>(request.size, 255);
        if (size < 0) {
            const auto last = std::min<std::int64_t>(first - size, count);
            size = (last >= count ? result.fullSize : starts[static_cast<std::size_t>(last)]) - from;
        }
        size = std::clamp<std::int64_t>(size, 0, result.fullSize - from);
        widest = std::max(widest, static_cast<int>(size));
        result.text = line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(size));
        result.leftSize = from;
        result.itemMap.push_back(first);
        for (int i = first; i < count; ++i) {
            const std::int64_t start = starts[static_cast<std::size_t>(i)] - from;
            if (start >= static_cast<std::int64_t>(result.text.size()) && i > first)
                break;
            result.itemMap.push_back(start);
            result.itemMap.push_back(i == 0 ? 0 : 1);
        }
        return result;
    }
};

class BigViewerTest : public testing::Test {
protected:
    BigViewerTest()
    {
        provider.lines = {"101,12.5,-3,1E-05,123456789", "101,1,2,3,4", "101,5,6,7,8"};
        viewer.OnGetText = [this](const engine::TextRequest& request) { return provider(request); };
        viewer.resize(800, 300);
        viewer.SetStyle(ViewerStyle::Column);
        viewer.SetFullPaint(true);
        viewer.SetLineCount(static_cast<std::int64_t>(provider.lines.size()));
        viewer.OnAddSelection = [this](const Address& a) { events.push_back("add " + std::to_string(a.item)); };
        viewer.OnRemoveSelection = [this](const Address& a) { events.push_back("remove " + std::to_string(a.item)); };
        viewer.OnChangingSelection = [this](const Address&, const Address& a) {
            events.push_back("move " + std::to_string(a.item) + "@" + std::to_string(a.arrayLine));
        };
    }

    Address At(int item, std::int64_t line = 0) const
    {
        return {.arrayId = provider.arrayId, .item = item, .arrayLine = line, .color = 0};
    }

    FakeProvider provider;
    std::vector<std::string> events;
    BigViewer viewer;
};

TEST_F(BigViewerTest, TabWidthIsHeldToItsRange)
{
    for (const auto& [set, held] : std::vector<std::pair<int, int>>{{5, 9}, {9, 9}, {14, 14}, {27, 27}, {40, 27}}) {
        viewer.SetTabWidth(set);
        EXPECT_EQ(viewer.TabWidth(), held) << set;
    }
}

TEST_F(BigViewerTest, SelectionsAlternateColoursAndKeepTheirLimit)
{
    viewer.SetMaxSelections(2);
    viewer.SelectAddress(At(1));
    EXPECT_EQ(viewer.GetCurrentSelection().color, ClBlue);
    // Without Ctrl a click replaces the selection.
    viewer.SelectAddress(At(2));
    EXPECT_THAT(events, ElementsAre("add 1", "remove 1", "add 2"));
    ASSERT_EQ(viewer.Selections().size(), 1u);
    EXPECT_EQ(viewer.GetCurrentSelection().color, ClBlue);
}

TEST_F(BigViewerTest, ItemsBelowOneAreNeverSelected)
{
    viewer.SelectAddress(At(0));
    EXPECT_FALSE(viewer.HasSelection());
    EXPECT_TRUE(events.empty());
}

TEST_F(BigViewerTest, TheSameCellAgainRaisesNothingAndAnotherLineMovesIt)
{
    viewer.SelectAddress(At(2));
    events.clear();
    viewer.SelectAddress(At(2));
    EXPECT_TRUE(events.empty());
    viewer.SelectAddress(At(2, 1));
    EXPECT_THAT(events, ElementsAre("move 2@1"));
    EXPECT_EQ(viewer.GetCurrentSelection().arrayLine, 1);
}

TEST_F(BigViewerTest, ClearingInTextModeStillTellsOfEverySelection)
{
    viewer.SelectAddress(At(3));
    viewer.SetStyle(ViewerStyle::Simple);
    events.clear();
    viewer.ClearSelections();
    EXPECT_THAT(events, ElementsAre("remove 3"));
    EXPECT_EQ(viewer.GetCurrentSelection().arrayLine, -1);
}

TEST_F(BigViewerTest, ClicksAndArrowsOnlyReachFieldsThatExist)
{
    // Column 4 of "101,12.5,..." lies in item 1.
    EXPECT_EQ(viewer.PositionToAddress(4, 0).item, 1);
    EXPECT_EQ(viewer.PositionToAddress(0, 0).item, 0);
    Address past = At(9, 1);
    EXPECT_FALSE(viewer.ValidateAddress(past, false));
    Address clamped = At(9, 1);
    EXPECT_TRUE(viewer.ValidateAddress(clamped, true));
    EXPECT_EQ(clamped.item, 4);

    viewer.SelectAddress(At(4, 1));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &right);
    EXPECT_EQ(viewer.GetCurrentSelection().item, 4);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &left);
    EXPECT_EQ(viewer.GetCurrentSelection().item, 3);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &down);
    EXPECT_EQ(viewer.GetCurrentSelection().arrayLine, 2);
    // The last line stays the last.
    QApplication::sendEvent(&viewer, &down);
    EXPECT_EQ(viewer.GetCurrentSelection().arrayLine, 2);
}

TEST_F(BigViewerTest, TabbedColumnsSelectTheItemUnderThem)
{
    viewer.SetTabbed(true);
    viewer.SetTabWidth(9);
    EXPECT_EQ(viewer.PositionToAddress(0, 0).item, 0);
    EXPECT_EQ(viewer.PositionToAddress(9, 0).item, 1);
    EXPECT_EQ(viewer.PositionToAddress(40, 0).item, 4);
    // Past the last field the column means the last value, as a click right of an untabbed line does.
    Address beyond = viewer.PositionToAddress(70, 0);
    EXPECT_EQ(beyond.item, 4);
    EXPECT_TRUE(viewer.ValidateAddress(beyond, false));
}

TEST_F(BigViewerTest, HomeAndTabWidthWithoutASelectionAskForNothing)
{
    provider.calls = 0;
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &home);
    viewer.SetTabWidth(12);
    EXPECT_EQ(provider.calls, 0);
    EXPECT_EQ(viewer.LeftIndex(), 0);
}

TEST_F(BigViewerTest, CtrlEndStopsAtTheLastLine)
{
    viewer.SelectAddress(At(2));
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&viewer, &end);
    EXPECT_EQ(viewer.GetCurrentSelection().arrayLine, 2);
}

TEST_F(BigViewerTest, AWideWindowAsksAgainForTheRestOfALine)
{
    std::string wide(300, 'x');
    wide += ",7";
    provider.lines.assign(1, wide);
    viewer.SetLineCount(1);
    viewer.resize(4000, 100);
    const QImage picture = viewer.grab().toImage();
    (void)picture;
    EXPECT_LE(provider.widest, 255);
    // The second field, at column 301, is found on the same line.
    EXPECT_EQ(viewer.PositionToAddress(301, 0).item, 1);
}

TEST(BigViewerAlone, SmallWheelStepsAddUpToNotches)
{
    BigViewer viewer;
    viewer.SetStyle(ViewerStyle::Simple);
    viewer.resize(400, 300);
    viewer.SetLineCount(2000);
    viewer.SetTopindex(100);
    const int lines = QApplication::wheelScrollLines();
    const auto turn = [&](int delta) {
        const QPointF at(10, 10);
        QWheelEvent wheel(at, viewer.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&viewer, &wheel);
        return viewer.Topindex();
    };
    // A touchpad's steps of 30 (towards the user): the fourth completes a notch.
    EXPECT_EQ(turn(-30), 100);
    EXPECT_EQ(turn(-30), 100);
    EXPECT_EQ(turn(-30), 100);
    EXPECT_EQ(turn(-30), 100 + lines);
    // What is left over after a notch counts on; a turn back starts from nothing.
    EXPECT_EQ(turn(-90), 100 + lines);
    EXPECT_EQ(turn(50), 100 + lines);
    EXPECT_EQ(turn(70), 100);
    // A mouse's whole notches scroll at once.
    EXPECT_EQ(turn(-240), 100 + 2 * lines);
}

TEST(BigViewerAlone, TellsEachLineItsNumber)
{
    BigViewer viewer;
    viewer.SetStyle(ViewerStyle::Simple);
    viewer.SetLineCount(2000);
    viewer.SetTopindex(1005);
    EXPECT_EQ(viewer.Topindex(), 1005);
    viewer.ScrollBy(120);
    EXPECT_EQ(viewer.Topindex(), 885);
    const int page = viewer.VertScrollBar()->pageStep();
    viewer.ScrollBy(70000);
    EXPECT_EQ(viewer.Topindex(), 885 - page);
}

} // namespace
} // namespace viewer
