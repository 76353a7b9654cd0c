// The strip above the viewer that names the columns of the array shown: from the label file or the table header, else
// "(1)", "(2)", ... A click on a label selects that column.
#pragma once

#include "engine/data_file.h"
#include "viewer/text_view/cell_text.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace viewer {

class BigViewer;

struct HeadingLabel {
    int index = 0; ///< The 1-based field number.
    std::int64_t left = 0;
    std::int64_t right = 0; ///< Pixels of the part that was drawn.
};

class ColumnHeading : public QWidget {
public:
    ColumnHeading(BigViewer& viewer, engine::DataFile& dataFile, QWidget* parent = nullptr);

    /// The heading stays empty (hex or text mode).
    std::function<bool()> IsBlank;
    /// The entries of the arrays box, and the text of the one chosen.
    std::function<int()> EntryCount;
    std::function<std::string()> CurrentEntry;

    /// The labels of the last paint, run together.
    const std::string& HeadingText() const { return headingText_; }
    const std::vector<HeadingLabel>& Labels() const { return labels_; }
    /// Works out the labels as a paint does, without painting.
    void Build();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Piece {
        std::string text;
        std::int64_t column; ///< Where the drawn part starts, in characters from the heading's left edge.
        std::string drawn;
        QColor color;
    };
    std::vector<Piece> Compute();
    std::shared_ptr<engine::ArrayIndex> ArrayShown() const;
    int RealFields(const engine::ArrayIndex& array);

    BigViewer& viewer_;
    engine::DataFile& dataFile_;
    std::string headingText_;
    std::vector<HeadingLabel> labels_;
    CellText cellText_;
};

} // namespace viewer
