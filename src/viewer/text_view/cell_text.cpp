#include "viewer/text_view/cell_text.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace viewer {

void CellText::Draw(QPainter& painter, int x, int baseline, int cellWidth, const QString& text, int left, int right)
{
    // The painter's font is the widget's, made for the device that it paints on.
    const QFont& font = painter.font();
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    if (font != font_ || dpi != dpi_ || painter.layoutDirection() != direction_) {
        glyphs_.clear();
        font_ = font;
        dpi_ = dpi;
        direction_ = painter.layoutDirection();
    }
    for (qsizetype c = 0; c < text.size(); ++c) {
        const int cx = x + static_cast<int>(c) * cellWidth;
        if (cx > right)
            break;
        if (cx + cellWidth < left || text[c] == QLatin1Char(' '))
            continue;
        const std::optional<QList<QGlyphRun>>& glyphs = GlyphsOf(painter, text[c]);
        if (!glyphs) {
            Flush(painter);
            painter.drawText(cx, baseline, QString(text[c]));
            continue;
        }
        const QPointF at(cx, baseline);
        for (const QGlyphRun& run : *glyphs) {
            if (!runIndexes_.isEmpty() && run.rawFont() != runFont_)
                Flush(painter);
            if (runIndexes_.isEmpty())
                runFont_ = run.rawFont();
            runIndexes_ += run.glyphIndexes();
            for (const QPointF& position : run.positions())
                runPositions_.push_back(position + at);
        }
    }
    Flush(painter);
}

const std::optional<QList<QGlyphRun>>& CellText::GlyphsOf(QPainter& painter, QChar character)
{
    const auto found = glyphs_.constFind(character.unicode());
    if (found != glyphs_.constEnd())
        return *found;
    std::optional<QList<QGlyphRun>> glyphs;
    // Controls and separators the text engine treats as more than a glyph: they go to the painter as they come.
    const QChar::Category category = character.category();
    if (character.isPrint() && category != QChar::Separator_Space && category != QChar::Separator_Line &&
        category != QChar::Separator_Paragraph) {
        // Shaped as drawing the character alone shapes it: the painter's font and direction, on its device.
        QTextLayout layout(QString(character), font_, painter.device());
        QTextOption option;
        option.setTextDirection(direction_);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QGlyphRun> runs = line.isValid() ? line.glyphRuns() : QList<QGlyphRun>();
        bool plain = line.isValid();
        for (QGlyphRun& run : runs) {
            // A decorated run (underline, strike-out) would draw its line across all the cells of a merged run.
            plain = plain && run.flags() == QGlyphRun::GlyphRunFlags() && run.rawFont().isValid();
            QList<QPointF> positions = run.positions();
            for (QPointF& position : positions)
                position.ry() -= line.ascent();
            run.setPositions(positions);
        }
        if (plain)
            glyphs = std::move(runs);
    }
    return *glyphs_.insert(character.unicode(), std::move(glyphs));
}

void CellText::Flush(QPainter& painter)
{
    if (runIndexes_.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(runFont_);
    run.setGlyphIndexes(runIndexes_);
    run.setPositions(runPositions_);
    painter.drawGlyphRun(QPointF(), run);
    runIndexes_.clear();
    runPositions_.clear();
}

} // namespace viewer
