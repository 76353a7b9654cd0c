#include "controls/control_utils.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <gmock/gmock.h>

namespace controls {
namespace {

TEST(FillGradient, DrawsBandsAndGivesTheRestTheEndColour)
{
    QImage image(20, 110, QImage::Format_RGB32);
    image.fill(Qt::red);
    {
        QPainter painter(&image);
        FillGradient(painter, QRect(0, 5, 20, 100), Qt::black, Qt::white, TFillDirection::TopToBottom, 16);
    }
    EXPECT_EQ(image.pixelColor(3, 4), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(3, 105), QColor(Qt::red));
    for (int band = 0; band < 16; ++band) {
        const int level = (band * 255 + 7) / 15;
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(image.pixelColor(3, 5 + band * 6 + row), QColor(level, level, level)) << band;
    }
    for (int row = 96; row < 100; ++row)
        EXPECT_EQ(image.pixelColor(3, 5 + row), QColor(Qt::white));

    QImage across(10, 1, QImage::Format_RGB32);
    {
        QPainter painter(&across);
        FillGradient(painter, across.rect(), Qt::black, Qt::white, TFillDirection::RightToLeft, 4);
    }
    EXPECT_EQ(across.pixelColor(0, 0), QColor(Qt::white)) << "the first band takes the end colour";
    EXPECT_EQ(across.pixelColor(7, 0), QColor(Qt::black));
    EXPECT_EQ(across.pixelColor(9, 0), QColor(Qt::black)) << "the rest takes the start colour";
}

/// A window that paints itself red, as the form behind a transparent control.
class RedWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent* /*event*/) override { QPainter(this).fillRect(rect(), Qt::red); }
};

QWidget* Block(QWidget* parent, const QRect& geometry, const QColor& color)
{
    auto* block = new QWidget(parent);
    block->setGeometry(geometry);
    block->setAutoFillBackground(true);
    block->setPalette(QPalette(color));
    block->show();
    return block;
}

TEST(PaintParentBackground, PaintsTheParentAndTheSiblingsBelow)
{
    RedWindow window;
    window.resize(100, 100);
    Block(&window, {0, 0, 30, 30}, Qt::blue);
    Block(&window, {80, 80, 10, 10}, Qt::yellow); // below, but elsewhere
    QWidget* control = Block(&window, {20, 20, 40, 40}, Qt::white);
    Block(&window, {50, 50, 10, 10}, Qt::green); // above
    // A plain container paints nothing: the window shows through it.
    auto* container = new QWidget(&window);
    container->setGeometry(60, 60, 40, 40);
    QWidget* inner = Block(container, {10, 10, 20, 20}, Qt::white);
    window.show();

    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        PaintParentBackground(*control, painter);
    }
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(35, 35), QColor(Qt::red)) << "what lies above is not behind it";
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        PaintParentBackground(*inner, painter);
    }
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));

    QWidget alone;
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        PaintParentBackground(alone, painter);
    }
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
}

TEST(DrawImageDisabled, DrawsTheShapeEmbossed)
{
    QPixmap picture(4, 4);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.fillRect(1, 1, 1, 1, Qt::red);
    }
    for (const bool highlight : {true, false}) {
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            DrawImageDisabled(painter, {1, 1}, picture, Qt::yellow, Qt::gray, highlight);
        }
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::gray));
        EXPECT_EQ(image.pixelColor(3, 3), highlight ? QColor(Qt::yellow) : QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    }
}

TEST(Cursors, AreDrawnWithTheirHotSpotOnTheShape)
{
    for (const auto& [cursor, hotSpot] :
         {std::pair(HandCursor(), QPoint(9, 1)), std::pair(DragCursor(), QPoint(1, 1))}) {
        const QPixmap picture = cursor.pixmap();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(32, 32));
        EXPECT_EQ(cursor.hotSpot(), hotSpot * picture.devicePixelRatio());
        const QImage image = picture.toImage();
        EXPECT_EQ(image.pixelColor(image.width() - 1, 0).alpha(), 0);
        const QPoint hot = cursor.hotSpot();
        EXPECT_GT(image.pixelColor(hot.x() + 1, hot.y() + 1).alpha(), 0) << "the hot spot lies on the shape";
    }
}

TEST(EllipsizeText, KeepsWhatFitsAndShortensTheRest)
{
    const QFontMetrics metrics(QFont("Sans", 10));
    EXPECT_EQ(EllipsizeText("fits", metrics, 1000), "fits");
    const QString shortened =
        EllipsizeText("a rather long caption", metrics, metrics.horizontalAdvance("a rather...") + 1);
    EXPECT_TRUE(shortened.endsWith("...")) << shortened.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shortened), metrics.horizontalAdvance("a rather...") + 1);
    EXPECT_EQ(EllipsizeText("long text", metrics, 1), "...");
}

TEST(CommandTokens, SplitsAndQuotesAgain)
{
    EXPECT_THAT(CommandTokens("  prog \"a b\" c\"d e\"f \"\"g \"open"),
                testing::ElementsAre("prog", "a b", "cd ef", "g", "open"));
    const TCommand command = SplitCommand("run.exe one \"two three\" four");
    EXPECT_EQ(command.program, "run.exe");
    EXPECT_EQ(command.parameters, "one \"two three\" four");
    EXPECT_THAT(CommandTokens(" \t "), testing::IsEmpty());
}

TEST(FileNames, RefuseOnlyWhatNoPathHolds)
{
    for (const char* name : {"/data/run[1]/a.fsl", "/d/my logs/a.fsl", "a.dat"})
        EXPECT_TRUE(IsValidFileName(name)) << name;
    for (const char* name : {"", "a|b", "a<b", "a>b", "a\"b"})
        EXPECT_FALSE(IsValidFileName(name)) << name;
}

TEST(HexXor, EncodesAndDecodes)
{
    EXPECT_EQ(HexXorEncode("", "abc"), "616263");
    EXPECT_EQ(HexXorDecode("", "616263"), "abc");
    const std::string secret = HexXorEncode("key", "settings value");
    EXPECT_EQ(secret.size(), 28U);
    EXPECT_EQ(HexXorDecode("key", secret), "settings value");
    EXPECT_EQ(HexXorDecode("", "zz41"), " A");
}

TEST(DelimitedWords, CountsFindsAndTakesWords)
{
    const char* text = " 10, 20,,30 ";
    EXPECT_EQ(CountDelimitedWords(text, " ,"), 3);
    EXPECT_EQ(DelimitedWordStart(2, text, " ,"), 6U);
    EXPECT_EQ(DelimitedWord(1, text, " ,"), "10");
    EXPECT_EQ(DelimitedWord(3, text, " ,"), "30");
    EXPECT_EQ(DelimitedWord(4, text, " ,"), "");
    EXPECT_EQ(DelimitedWordStart(4, text, " ,"), 0U);
    EXPECT_EQ(DelimitedWord(2, "[fpState, fpPosition]", " ,[]"), "fpPosition");
    EXPECT_EQ(CountDelimitedWords("", " "), 0);
}

TEST(DelayProcessingMessages, HandlesWhatIsPendingEvenForNoTime)
{
    int handled = 0;
    QObject receiver;
    QMetaObject::invokeMethod(&receiver, [&] { ++handled; }, Qt::QueuedConnection);
    DelayProcessingMessages(0);
    EXPECT_EQ(handled, 1);
}

TEST(CompareMem, ComparesEveryByte)
{
    const char a[] = "1234567";
    const char b[] = "1234568";
    EXPECT_FALSE(CompareMem(a, b, 7));
    EXPECT_TRUE(CompareMem(a, b, 6));
    EXPECT_TRUE(CompareMem(a, b, 0));
}

TEST(MapToGray, KeepsTheTransparentAndTheFaceColours)
{
    EXPECT_EQ(MapToGray(Qt::red, Qt::magenta, Qt::lightGray), QColor(76, 76, 76));
    EXPECT_EQ(MapToGray(Qt::magenta, Qt::magenta, Qt::lightGray), QColor(Qt::magenta));
    EXPECT_EQ(MapToGray(Qt::lightGray, Qt::magenta, Qt::lightGray), QColor(Qt::lightGray));
}

} // namespace
} // namespace controls
