#include "platform/main_thread_queue.h"
#include "printpreview/doc_preview.h"
#include "printpreview/page_paint_box.h"
#include "support/checks.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <gmock/gmock.h>

#include <future>
#include <thread>

namespace printpreview {
namespace {

using testing::ElementsAre;

/// Writes down the preview's events in the order they come.
struct EventLog {
    explicit EventLog(DocPreview& preview)
    {
        preview.OnCanvasChange = [this] { events.push_back("canvas"); };
        preview.OnClear = [this] { events.push_back("clear"); };
        preview.OnNewPage = [this] { events.push_back("new page"); };
        preview.OnPageChange = [this](int page) { events.push_back("page " + std::to_string(page)); };
        preview.OnZoom = [this](int from, int to) {
            events.push_back("zoom " + std::to_string(from) + " " + std::to_string(to));
        };
    }

    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
};

/// A preview with `count` pages, each with its number written on it.
void FillPages(DocPreview& preview, int count)
{
    for (int page = 1; page <= count; ++page) {
        if (page > 1)
            preview.NewPage();
        preview.Canvas().TextOut("Body " + QString::number(page), Units::Millimetres, 20, 40, TextTokens::Literal);
    }
}

/// How many pixels of the painted box are white, which only the sheet is.
int WhitePixels(DocPreview& preview)
{
    const QSize size = preview.PageBoxSize(preview.Zoom());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    {
        QPainter painter(&image);
        preview.PaintPage(painter, size);
    }
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            white += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    return white;
}

TEST(DocPreview, Defaults)
{
    DocPreview preview;
    EXPECT_EQ(preview.GetPageCount(), 1);
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_EQ(preview.PageWidth().Value(), 21000);
    EXPECT_EQ(preview.PageHeight().Value(), 29700);
    EXPECT_EQ(preview.Zoom(), 20);
    EXPECT_EQ(preview.MinZoom(), 10);
    EXPECT_EQ(preview.MaxZoom(), 100);
    EXPECT_EQ(preview.ZoomIncrement(), 10);
    EXPECT_EQ(preview.PrintCopies(), 1);
    EXPECT_EQ(preview.PagesPerSheet(), DocPagesPerSheet::One);
    EXPECT_EQ(preview.Orientation(), DocOrientation::Portrait);
    EXPECT_EQ(preview.PaperSize(), DocPaperSize::A4);
    EXPECT_FALSE(preview.Updating());
    EXPECT_EQ(preview.Canvas().font.size, 14);
    // At 96 pixels per inch and 20 %, A4 is 158.7 by 224.5 pixels, in a border of 20.
    EXPECT_EQ(preview.PaintBox().size(), QSize(199, 265));
}

TEST(DocPreview, ZoomIsKeptWithinItsLimitsButReportsWhatWasAsked)
{
    DocPreview preview;
    EventLog log(preview);
    preview.SetMaxZoom(200);
    preview.SetZoom(300);
    EXPECT_EQ(preview.Zoom(), 200);
    preview.SetZoom(5);
    EXPECT_EQ(preview.Zoom(), 10);
    preview.ZoomIn();
    EXPECT_EQ(preview.Zoom(), 20);
    preview.ZoomOut();
    preview.ZoomOut();
    EXPECT_EQ(preview.Zoom(), 10);
    EXPECT_THAT(log.Take(), ElementsAre("zoom 20 300", "zoom 200 5", "zoom 10 20", "zoom 20 10", "zoom 10 0"));
    EXPECT_EQ(preview.PaintBox().size(), preview.PageBoxSize(10));
}

TEST(DocPreview, ZoomsToFitTheControl)
{
    DocPreview preview;
    preview.SetMaxZoom(200);
    preview.resize(840, 600);
    EXPECT_EQ(preview.FitWidthZoom(), 100); // Trunc(800 / 793.7 * 100)
    EXPECT_EQ(preview.FitHeightZoom(), 49);
    preview.ZoomToWidth();
    EXPECT_EQ(preview.Zoom(), 100);
    preview.ZoomToPage();
    EXPECT_EQ(preview.Zoom(), 49);
}

TEST(DocPreview, NavigationFiresTwicePerMoveAndNothingAtTheEnds)
{
    DocPreview preview;
    FillPages(preview, 3);
    EventLog log(preview);
    preview.NextPage();
    EXPECT_THAT(log.Take(), ElementsAre());
    preview.FirstPage();
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_THAT(log.Take(), ElementsAre("page 1", "page 1"));
    preview.PrevPage();
    preview.FirstPage();
    EXPECT_THAT(log.Take(), ElementsAre());
    preview.NextPage();
    EXPECT_THAT(log.Take(), ElementsAre("page 2", "page 2"));
    preview.LastPage();
    EXPECT_EQ(preview.CurrentPage(), 3);
    preview.PrevPage();
    EXPECT_EQ(preview.CurrentPage(), 2);
    EXPECT_THROW(preview.GoToPage(4), platform::Exception);
    EXPECT_EQ(preview.CurrentPage(), 2);
}

TEST(DocPreview, ClearLeavesOneEmptyPage)
{
    DocPreview preview;
    FillPages(preview, 3);
    EventLog log(preview);
    preview.Clear();
    EXPECT_THAT(log.Take(), ElementsAre("canvas", "canvas", "canvas", "page 1", "new page", "clear"));
    EXPECT_EQ(preview.GetPageCount(), 1);
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_TRUE(preview.Pages().IsBlank());
}

TEST(DocPreview, DrawingGoesToTheCurrentPage)
{
    DocPreview preview;
    FillPages(preview, 3);
    EventLog log(preview);
    preview.GoToPage(2);
    preview.Canvas().TextOut("more", Units::Hundredths, 0, 0);
    EXPECT_THAT(log.Take(), ElementsAre("page 2", "canvas"));
    EXPECT_EQ(preview.Pages().Page(2).Objects().size(), 2U);
    EXPECT_EQ(preview.Pages().Page(3).Objects().size(), 1U);
}

TEST(DocPreview, PaperSizesAndOrientation)
{
    DocPreview preview;
    preview.SetOrientation(DocOrientation::Landscape);
    EXPECT_EQ(preview.PageWidth().Value(), 29700);
    EXPECT_EQ(preview.PageHeight().Value(), 21000);
    preview.SetPaperSize(DocPaperSize::Letter);
    EXPECT_EQ(preview.PageWidth().Value(), 27940);
    EXPECT_EQ(preview.PageHeight().Value(), 21590);
    preview.SetOrientation(DocOrientation::Portrait);
    EXPECT_EQ(preview.PageWidth().Value(), 21590);
    EXPECT_EQ(preview.PageHeight().Value(), 27940);
    preview.SetPaperSize(DocPaperSize::B5);
    EXPECT_EQ(preview.PageWidth().Value(), 18200);
    EXPECT_EQ(preview.PageHeight().Value(), 25700);
    preview.SetPaperDimensions(Units::Centimetres, 30, 10);
    EXPECT_EQ(preview.PageWidth().Value(), 10000);
    EXPECT_EQ(preview.PageHeight().Value(), 30000);
    EXPECT_EQ(preview.PaintBox().size(), preview.PageBoxSize(20));

    // A unit writer on the paper shows at once.
    preview.PageWidth().SetAsMM(300);
    EXPECT_EQ(preview.PaintBox().width(), preview.PageBoxSize(20).width());
    EXPECT_THROW(preview.PageWidth().SetAsInch(1e9), ERangeError);
}

TEST(DocPreview, PaintsTheSheetOnlyWhenNobodyElseHoldsTheLock)
{
    DocPreview preview;
    EXPECT_GT(WhitePixels(preview), 150 * 200);

    std::promise<void> taken;
    std::promise<void> release;
    std::thread holder([&] {
        const CanvasLock lock(preview.Canvas());
        taken.set_value();
        release.get_future().wait();
    });
    taken.get_future().wait();
    EXPECT_EQ(WhitePixels(preview), 0);
    release.set_value();
    holder.join();
    EXPECT_GT(WhitePixels(preview), 150 * 200);
}

TEST(DocPreview, PaintsTheCurrentPagesObjects)
{
    DocPreview preview;
    preview.Header().SetVisible(false);
    preview.Footer().SetVisible(false);
    const int blank = WhitePixels(preview);
    QImage block(10, 10, QImage::Format_RGB32);
    block.fill(Qt::black);
    preview.Canvas().Draw(block, Units::Millimetres, 50, 50, 150, 150); // 100 mm square: 76 pixels at 20 %
    EXPECT_NEAR(blank - WhitePixels(preview), 76 * 76, 2 * 76);
    preview.NewPage();
    EXPECT_EQ(WhitePixels(preview), blank);
}

TEST(DocPreview, PaintsMarginsAndShadow)
{
    DocPreview preview;
    const QSize size = preview.PageBoxSize(20);
    preview.Header().SetVisible(false);
    preview.Footer().SetVisible(false);
    preview.Margins().visible = true;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    {
        QPainter painter(&image);
        preview.PaintPage(painter, size);
    }
    // The sheet's frame, the margin frame 15 mm (11 pixels at 20 %) in, the shadow 3 pixels beyond the sheet.
    EXPECT_EQ(image.pixel(20, 100), qRgb(0, 0, 0));
    int silver = 0;
    for (int y = 40; y < 200; ++y)
        silver += image.pixel(20 + 11, y) == gui::ToQColor(gui::clSilver).rgb() ? 1 : 0;
    EXPECT_GT(silver, 40) << "the dotted margin frame";
    EXPECT_EQ(image.pixel(25, 100), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(size.width() - 19, 100), qRgb(0, 0, 0)) << "the shadow on the right";
    EXPECT_EQ(image.pixel(size.width() - 19, 21), QColor(Qt::darkGray).rgb()) << "shifted down by its width";
    EXPECT_EQ(image.pixel(100, size.height() - 18), qRgb(0, 0, 0)) << "the shadow at the bottom";
}

TEST(DocPreview, ChangesOfHeaderAndShadowUpdateTheView)
{
    DocPreview preview;
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    int paints = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& count) : count(count) {}
        bool eventFilter(QObject* /*watched*/, QEvent* event) override
        {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter(paints);
    preview.PaintBox().installEventFilter(&counter);
    QCoreApplication::processEvents();
    paints = 0;
    preview.Header().SetCaption("other");
    ASSERT_TRUE(support::Eventually([&] { return paints > 0; }));
    paints = 0;
    preview.Shadow().SetWidth(6);
    ASSERT_TRUE(support::Eventually([&] { return paints > 0; }));
    preview.PaintBox().removeEventFilter(&counter);
}

TEST(DocPreview, TakesPagesThatAWorkerLaidOut)
{
    DocPreview preview;
    EventLog log(preview);
    std::vector<std::string> status;
    preview.OnPageChange = [&](int page) {
        status.push_back("Page " + std::to_string(page) + " of " + std::to_string(preview.GetPageCount()));
    };
    const DocFont font = preview.Header().Font();
    const std::int32_t left = preview.Margins().left.Value();

    // The worker touches no widget: it lays out pages of its own and posts each finished one to the main thread.
    platform::MainThreadQueue queue;
    std::atomic<int> delivered = 0;
    std::thread worker([&] {
        Document pages;
        DocCanvas canvas(pages);
        canvas.font = font;
        const std::int32_t lineHeight = canvas.TextHeight("A").value;
        for (int page = 1; page <= 3; ++page) {
            for (int line = 0; line < 5; ++line)
                canvas.TextOut(QString("line %1.%2").arg(page).arg(line), Units::Hundredths, left,
                               3000 + line * lineHeight, TextTokens::Literal);
            queue.Post([&preview, &delivered, finished = std::make_shared<Document>(std::move(pages))] {
                preview.AppendPages(std::move(*finished));
                ++delivered;
            });
            pages = Document();
        }
    });
    worker.join();
    ASSERT_TRUE(support::Eventually([&] { return delivered == 3; }));

    EXPECT_EQ(preview.GetPageCount(), 3);
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_THAT(status, ElementsAre("Page 1 of 1"));
    for (int page = 1; page <= 3; ++page) {
        const auto& objects = preview.Pages().Page(page).Objects();
        ASSERT_EQ(objects.size(), 5U);
        EXPECT_EQ(preview.Pages().Page(page).Number(), page);
        EXPECT_EQ(dynamic_cast<const DocTextObject&>(*objects[4]).text, QString("line %1.4").arg(page));
    }
    EXPECT_THAT(log.events, ElementsAre("new page", "new page", "new page"));
}

TEST(DocPreview, MouseClicksZoomInAndShiftClicksOut)
{
    DocPreview preview;
    preview.SetMaxZoom(200);
    preview.resize(400, 300);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.SetZoom(100);
    QWidget& box = preview.PaintBox();

    QTest::mouseMove(&box, QPoint(30, 30));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(preview.Zoom(), 110);
    // Near the top-left corner the view scrolls no further than it can.
    EXPECT_EQ(preview.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(preview.verticalScrollBar()->value(), 0);

    // Far enough from the first click not to make a double click, which zooms twice.
    QTest::mouseClick(&box, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 200));
    EXPECT_EQ(preview.Zoom(), 100);

    // The Shift key was still down when the button went up; with zooming off the next click does nothing.
    preview.Options().allowMouseZoom = false;
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(preview.Zoom(), 100);
}

TEST(DocPreview, TheRightButtonPans)
{
    DocPreview preview;
    preview.resize(400, 300);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.SetZoom(100);
    preview.horizontalScrollBar()->setValue(200);
    preview.verticalScrollBar()->setValue(300);
    QWidget& box = preview.PaintBox();

    QTest::mousePress(&box, Qt::RightButton, {}, QPoint(250, 350));
    EXPECT_EQ(dynamic_cast<PagePaintBox&>(box).GetMode(), PagePaintBox::Mode::Pan);
    QMouseEvent move(QEvent::MouseMove, QPointF(230, 310), box.mapToGlobal(QPointF(230, 310)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &move);
    EXPECT_EQ(preview.horizontalScrollBar()->value(), 220);
    EXPECT_EQ(preview.verticalScrollBar()->value(), 340);
    QTest::mouseRelease(&box, Qt::RightButton, {}, QPoint(230, 310));
    EXPECT_EQ(preview.Zoom(), 100) << "panning does not zoom";

    preview.Options().allowPanning = false;
    QTest::mousePress(&box, Qt::RightButton, {}, QPoint(250, 350));
    EXPECT_NE(dynamic_cast<PagePaintBox&>(box).GetMode(), PagePaintBox::Mode::Pan);
    QTest::mouseRelease(&box, Qt::RightButton, {}, QPoint(250, 350));
}

TEST(DocPreview, SmallWheelStepsAddUpToWholeOnes)
{
    DocPreview preview;
    preview.resize(400, 300);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.SetZoom(100);
    QWidget& box = preview.PaintBox();
    QScrollBar& bar = *preview.verticalScrollBar();
    const auto turn = [&](int delta) {
        const QPointF at(100, 100);
        QWheelEvent wheel(at, box.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As the window system delivers it (which sendEvent would not): to the sheet under the mouse, whence Qt
        // hands it on to the scroll area.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(&box, &wheel);
        return bar.value();
    };
    // What one notch towards the user scrolls over the sheet.
    const int notch = turn(-120);
    ASSERT_GT(notch, 0);
    bar.setValue(0);
    // A touchpad's twelve steps of 10 scroll as far as the notch, and never further than the turn so far.
    int last = 0;
    for (int step = 1; step <= 12; ++step) {
        const int now = turn(-10);
        EXPECT_GE(now, last) << step;
        EXPECT_LE(now, notch * step / 12 + 1) << step;
        last = now;
    }
    EXPECT_EQ(last, notch);
    // And back again.
    for (int step = 0; step < 12; ++step)
        turn(10);
    EXPECT_EQ(bar.value(), 0);
}

TEST(DocPreview, CtrlDragZoomsToTheRectangleAndAnEmptyOneIsIgnored)
{
    DocPreview preview;
    preview.SetMaxZoom(400);
    preview.resize(400, 300);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.SetZoom(50);
    QWidget& box = preview.PaintBox();

    QTest::mousePress(&box, Qt::LeftButton, Qt::ControlModifier, QPoint(60, 60));
    QTest::mouseRelease(&box, Qt::LeftButton, Qt::ControlModifier, QPoint(60, 60));
    EXPECT_EQ(preview.Zoom(), 50);

    QTest::mousePress(&box, Qt::LeftButton, Qt::ControlModifier, QPoint(60, 60));
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 110), box.mapToGlobal(QPointF(160, 110)), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(&box, &move);
    QTest::mouseRelease(&box, Qt::LeftButton, Qt::ControlModifier, QPoint(160, 110));
    // min(400 / 100, 300 / 50) * 50
    EXPECT_EQ(preview.Zoom(), 200);
}

} // namespace
} // namespace printpreview
