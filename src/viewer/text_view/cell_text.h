// Text drawn one character to a cell, as the viewer and its heading lay it out. Each character drawn by itself would
// be shaped again at every paint, and that was most of a paint's time: here the glyphs that shaping gives a
// character are kept, for the painter's font, and a row of cells goes out as a few runs of them. The picture is the
// same, pixel for pixel, as drawing each character at its cell.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QString>

#include <climits>
#include <optional>
#include <vector>

class QPainter;

namespace viewer {

class CellText {
public:
    /// Draws the characters of `text` but spaces, the one at `c` with its left edge at x + c * cellWidth on the
    /// baseline `baseline`, in the painter's font and pen; it skips cells that end left of `left` and stops at the
    /// first that starts right of `right`.
    void Draw(QPainter& painter, int x, int baseline, int cellWidth, const QString& text, int left = INT_MIN,
              int right = INT_MAX);

private:
    /// What drawing the character alone puts out, positions from its origin on the baseline; none where a character
    /// is left to the painter (controls, decorated fonts).
    const std::optional<QList<QGlyphRun>>& GlyphsOf(QPainter& painter, QChar character);
    void Flush(QPainter& painter);

    QFont font_;
    int dpi_ = 0;
    Qt::LayoutDirection direction_ = Qt::LeftToRight;
    QHash<char16_t, std::optional<QList<QGlyphRun>>> glyphs_;
    // The run being gathered.
    QRawFont runFont_;
    QList<quint32> runIndexes_;
    QList<QPointF> runPositions_;
};

} // namespace viewer
