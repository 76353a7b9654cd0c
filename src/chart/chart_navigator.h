// A row of small flat buttons that step through something (first, prior, next, last, and the editing buttons of a
// data grid), and the page navigator of a paged chart, which shows only the first four.
#pragma once

#include "chart/panel/chart.h"

#include <QFrame>
#include <QStringList>
#include <QToolButton>

#include <array>
#include <functional>
#include <vector>

namespace chart {

enum class ChartNavigateBtn { cnbFirst, cnbPrior, cnbNext, cnbLast, cnbInsert, cnbDelete, cnbEdit, cnbPost, cnbCancel };
inline constexpr int NavigatorButtonCount = 9;
inline constexpr int NavigatorMinButtonWidth = 20;
inline constexpr int NavigatorMinButtonHeight = 18;

/// Where the visible buttons go in a navigator of the given size.
struct NavigatorLayout {
    int width = 0;  ///< The navigator's own width: shrunk to whole buttons unless it is aligned.
    int height = 0; ///< The buttons' height.
    std::vector<int> widths;
};
/// The rest of the width that does not divide evenly goes, a pixel each, to buttons spread over the row.
NavigatorLayout FitNavigatorButtons(int width, int height, int visibleCount, bool aligned, bool framed);

class CustomChartNavigator;

class ChartNavButton : public QToolButton {
    Q_OBJECT

public:
    ChartNavButton(CustomChartNavigator& navigator, ChartNavigateBtn index);
    ChartNavigateBtn Index() const { return index_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CustomChartNavigator& navigator_;
    ChartNavigateBtn index_;
};

class CustomChartNavigator : public QFrame {
    Q_OBJECT

public:
    explicit CustomChartNavigator(QWidget* parent = nullptr);

    ChartNavButton& Button(ChartNavigateBtn index) { return *buttons_[static_cast<std::size_t>(index)]; }
    int FocusedButton() const { return focused_; }
    /// Non-empty entries replace the default hints of the buttons at the same place.
    void SetCustomHints(const QStringList& hints);
    const QStringList& CustomHints() const { return customHints_; }
    /// An aligned navigator keeps the width it is given; one that is not shrinks to whole buttons.
    void SetAligned(bool aligned);
    bool Aligned() const { return aligned_; }
    /// With a frame the buttons are 4 pixels lower than the navigator.
    void SetFramed(bool framed);

    /// Fires after every click, once the buttons have been enabled again.
    std::function<void(ChartNavigateBtn)> OnButtonClicked;

    void Click(ChartNavigateBtn index);
    /// Enables the buttons by the state of what the navigator moves through.
    virtual void EnableButtons() {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual void BtnClick(ChartNavigateBtn index);
    void FitButtons();
    void InitHints();

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MoveFocus(int step);
    void SetFocusedButton(int index);

    std::array<ChartNavButton*, NavigatorButtonCount> buttons_{};
    QStringList customHints_;
    int focused_ = 0;
    bool aligned_ = false;
    bool fitting_ = false;
};

/// Pages a chart: first and prior are enabled after page 1, next and last before the last page.
class ChartPageNavigator : public CustomChartNavigator, private PlotEventListener {
    Q_OBJECT

public:
    explicit ChartPageNavigator(QWidget* parent = nullptr);
    ~ChartPageNavigator() override;

    /// The navigator listens to the chart's page changes and data refreshes until it is given another chart. It
    /// joins the chart's listeners, so navigators on one chart may come and go in any order. The chart must
    /// outlive it or be replaced first.
    void SetChart(chart::Chart* chart);
    chart::Chart* Chart() const { return chart_; }
    void EnableButtons() override;

protected:
    void BtnClick(ChartNavigateBtn index) override;

private:
    void PlotEvent(chart::Chart& sender, const chart::PlotEvent& event) override;

    chart::Chart* chart_ = nullptr;
};

} // namespace chart
