// The editors of the series types, one small page per family, shown in the "Format" page of the series page. A
// series type names its editor; some editors add a second page (the pointer, the stacking of bars, the circle of
// pies) through the host.
#pragma once

#include "chart/editors/page_bindings.h"
#include "chart/plot_button.h"
#include "chart/series/series.h"

#include <QWidget>

class QLabel;

#include <functional>
#include <string>

namespace chart {
class SeriesPointer;
}

namespace chart::editors {

/// Where an editor puts the pages that it adds.
class SeriesEditorHost {
public:
    virtual ~SeriesEditorHost() = default;
    /// `editor` becomes a new page with the caption, at the index of the host's pages.
    virtual void AddExtraEditorPage(QWidget* editor, int index, const QString& caption) = 0;
};

/// The base of the type editors: a series, the bindings of its controls, filled whenever the page shows.
class SeriesEditorPage : public QWidget {
    Q_OBJECT

public:
    SeriesEditorPage(QWidget* parent, ChartSeries& series);
    ChartSeries& Series() const { return series_; }
    PageBindings& Bindings() { return bindings_; }
    /// The chart shows in 3D.
    bool Chart3D() const;

protected:
    void showEvent(QShowEvent* event) override;

    ChartSeries& series_;
    PageBindings bindings_;
};

/// A colour button over a getter and a setter.
class ValueColorButton : public ButtonColor {
    Q_OBJECT

public:
    ValueColorButton(const QString& text, std::function<TColor()> get, std::function<void(TColor)> set);

protected:
    void Clicked() override;

private:
    std::function<void(TColor)> set_;
};

/// The pointer of a series: its visibility, 3D, size, style, border and fill.
class SeriesPointerEditor : public SeriesEditorPage {
    Q_OBJECT

public:
    /// `forSeries`: the editor of the series itself, which also offers "&Color Each ".
    SeriesPointerEditor(QWidget* parent, ChartSeries& series, SeriesPointer& pointer, bool forSeries);
    SeriesPointer& Pointer() const { return pointer_; }

private:
    SeriesPointer& pointer_;
};

/// A label whose mnemonic goes to `buddy`.
QLabel* LabelFor(const QString& text, QWidget* buddy);

/// The name of the editor that the series' type asks for; empty for a type without one.
std::string EditorClassName(const ChartSeries& series);
/// The editor of that name for the series, or null when no such editor is registered. `host` takes its extra pages.
SeriesEditorPage* CreateSeriesEditor(const std::string& className, QWidget* parent, ChartSeries& series,
                                     SeriesEditorHost* host);

} // namespace chart::editors
