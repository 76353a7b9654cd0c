#include "chart/grid/grid_navigator.h"

#include "chart/grid/chart_grid.h"

namespace chart {

ChartGridNavigator::ChartGridNavigator(QWidget* parent) : CustomChartNavigator(parent) {}

ChartGridNavigator::~ChartGridNavigator()
{
    SetGrid(nullptr);
}

void ChartGridNavigator::SetGrid(ChartGrid* grid)
{
    if (grid_) {
        grid_->OnChange = {};
        grid_->OnSelectRow = {};
    }
    grid_ = grid;
    if (grid_) {
        grid_->OnChange = [this] { EnableButtons(); };
        grid_->OnSelectRow = [this](int row) { EnableButtonsAt(row); };
    }
    EnableButtons();
}

void ChartGridNavigator::EnableButtons()
{
    EnableButtonsAt(grid_ ? grid_->Row() : 0);
}

void ChartGridNavigator::EnableButtonsAt(int row)
{
    auto set = [this](ChartNavigateBtn b, bool on) { Button(b).setEnabled(on); };
    if (!grid_) {
        for (int i = 0; i < NavigatorButtonCount; ++i)
            set(static_cast<ChartNavigateBtn>(i), false);
        return;
    }
    const ChartGridModel& model = grid_->Model();
    const int rows = model.RowCount(), headers = model.HeaderRows();
    const bool open = grid_->EditorOpen();
    const bool hasSeries = (model.GetChart() && model.GetChart()->SeriesCount() > 0) || model.Series();
    const bool insert = grid_->Editing() && !open && hasSeries;
    set(ChartNavigateBtn::cnbFirst, row > headers);
    set(ChartNavigateBtn::cnbPrior, row > headers);
    set(ChartNavigateBtn::cnbNext, row < rows - 1);
    set(ChartNavigateBtn::cnbLast, row < rows - 1);
    set(ChartNavigateBtn::cnbInsert, insert);
    set(ChartNavigateBtn::cnbDelete, rows > 1 && insert && model.HasPoints());
    set(ChartNavigateBtn::cnbEdit, insert);
    set(ChartNavigateBtn::cnbPost, open);
    set(ChartNavigateBtn::cnbCancel, open);
}

void ChartGridNavigator::BtnClick(ChartNavigateBtn index)
{
    if (grid_) {
        ChartGrid& g = *grid_;
        const int row = g.Row(), col = g.Col(), headers = g.Model().HeaderRows();
        const int last = g.Model().RowCount() - 1;
        switch (index) {
        case ChartNavigateBtn::cnbFirst:
            if (row > headers)
                g.MoveTo(col, headers);
            break;
        case ChartNavigateBtn::cnbPrior:
            if (row > headers)
                g.MoveTo(col, row - 1);
            break;
        case ChartNavigateBtn::cnbNext:
            if (row < last)
                g.MoveTo(col, row + 1);
            break;
        case ChartNavigateBtn::cnbLast:
            if (row < last)
                g.MoveTo(col, last);
            break;
        case ChartNavigateBtn::cnbInsert: g.InsertRow(); break;
        case ChartNavigateBtn::cnbDelete: g.DeleteRow(); break;
        case ChartNavigateBtn::cnbEdit:
            g.setFocus();
            g.StartEdit();
            break;
        case ChartNavigateBtn::cnbPost: g.StopEdit(false); break;
        case ChartNavigateBtn::cnbCancel: g.StopEdit(true); break;
        }
    }
    CustomChartNavigator::BtnClick(index);
}

} // namespace chart
