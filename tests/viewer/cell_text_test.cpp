#include "viewer/text_view/cell_text.h"

#include "platform/qt_text.h"
#include "viewer/text_view/big_viewer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewer {
namespace {

/// Every byte of Windows-1252, the spaces among them, in rows of 32.
std::vector<QString> AllBytes()
{
    std::vector<QString> rows;
    for (int row = 0; row < 8; ++row) {
        std::string bytes;
        for (int b = row * 32; b < row * 32 + 32; ++b)
            bytes += static_cast<char>(b);
        rows.push_back(platform::FromAnsi(bytes));
    }
    return rows;
}

struct Drawn {
    QImage cells;
    QImage alone;
};

/// The rows drawn by CellText, and each character drawn by itself at its cell, as the viewer drew them before.
Drawn DrawBoth(const QFont& font, int cellWidth, int left, int right, const QColor& fore, const QColor& back)
{
    const std::vector<QString> rows = AllBytes();
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    const QSize size(34 * cellWidth, static_cast<int>(rows.size() + 1) * lineHeight);
    Drawn drawn{QImage(size, QImage::Format_RGB32), QImage(size, QImage::Format_RGB32)};
    CellText cellText;
    for (QImage* image : {&drawn.cells, &drawn.alone}) {
        image->fill(back);
        QPainter painter(image);
        painter.setFont(font);
        painter.setPen(fore);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Each row starts half a cell to the left, so that the first is cut.
            const int x = cellWidth / 2 - cellWidth;
            const int baseline = static_cast<int>(r) * lineHeight + metrics.ascent();
            if (image == &drawn.cells) {
                // Twice: the second draws from what the first kept.
                cellText.Draw(painter, x, baseline, cellWidth, rows[r], left, right);
                cellText.Draw(painter, x, baseline, cellWidth, rows[r], left, right);
                continue;
            }
            for (int pass = 0; pass < 2; ++pass)
                for (qsizetype c = 0; c < rows[r].size(); ++c) {
                    const int cx = x + static_cast<int>(c) * cellWidth;
                    if (cx > right)
                        break;
                    if (cx + cellWidth >= left && rows[r][c] != QLatin1Char(' '))
                        painter.drawText(cx, baseline, QString(rows[r][c]));
                }
        }
    }
    return drawn;
}

TEST(CellText, DrawsEachCellAsDrawingItsCharacterAloneDoes)
{
    const QFont viewerFont = BigViewer().font();
    QFont bold("DejaVu Sans Mono", 11, QFont::Bold);
    QFont italic("Z003", 16);
    italic.setItalic(true);
    QFont underlined = viewerFont;
    underlined.setUnderline(true);
    QFont proportional("DejaVu Sans", 12);
    struct Case {
        const char* what;
        QFont font;
        int cellWidth;
        int left;
        int right;
        QColor fore;
        QColor back;
    };
    const int viewerCell = QFontMetrics(viewerFont).horizontalAdvance(QLatin1Char('9'));
    const std::vector<Case> cases = {
        {"the viewer's font", viewerFont, viewerCell, INT_MIN, INT_MAX, Qt::black, Qt::white},
        {"held to a window", viewerFont, viewerCell, 0, 20 * viewerCell + 3, Qt::white, QColor(0, 0, 0x80)},
        {"a bold font", bold, QFontMetrics(bold).horizontalAdvance(QLatin1Char('9')), 0, INT_MAX, Qt::red, Qt::white},
        // Glyphs wider than their cells overlap: they are drawn in the same order.
        {"an italic font in narrow cells", italic, 5, INT_MIN, INT_MAX, Qt::black, Qt::yellow},
        {"an underlined font", underlined, viewerCell, 0, INT_MAX, Qt::black, Qt::white},
        {"a proportional font", proportional, 9, 0, INT_MAX, Qt::blue, Qt::white},
    };
    for (const Case& c : cases) {
        const Drawn drawn = DrawBoth(c.font, c.cellWidth, c.left, c.right, c.fore, c.back);
        // Something was drawn at all, or the comparison would prove nothing.
        int inked = 0;
        for (int y = 0; y < drawn.alone.height(); ++y)
            for (int x = 0; x < drawn.alone.width(); ++x)
                inked += drawn.alone.pixelColor(x, y) != c.back ? 1 : 0;
        ASSERT_GT(inked, 500) << c.what;
        EXPECT_TRUE(drawn.cells == drawn.alone) << c.what;
    }
}

} // namespace
} // namespace viewer
