#include "chart/panel/legend.h"

#include "chart/chart_texts.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "platform/numbers.h"

namespace chart {

ChartLegend::ChartLegend(Chart& chart) : PlotShapePosition(ChangeHandler()), chart_(chart), dividingLines_(HiddenPen())
{
    const ChangeHandler repaint = [this] { chart_.Invalidate(); };
    SetOnChange(repaint);
    Font().SetOnChange(repaint);
    dividingLines_.SetOnChange(repaint);
    SetGradientDefaults(GradientDirection::gdRightLeft, clSilver, clWhite);
    Gradient().SetOnChange(repaint);
}

void ChartLegend::SetFirstValue(int value)
{
    if (value < 0)
        throw LegendException(texts::FirstLegendValue);
    ChangeValue(firstValue_, value, onChange_);
}

LegendStyle ChartLegend::ResolvedStyle() const
{
    if (legendStyle_ != LegendStyle::lsAuto)
        return legendStyle_;
    return checkBoxes_ || chart_.ActiveSeriesCount() > 1 ? LegendStyle::lsSeries : LegendStyle::lsValues;
}

ChartSeries* ChartLegend::LegendSeries() const
{
    return series ? series : chart_.FirstActiveSeries();
}

QString ChartLegend::ValueText(ChartSeries* s, int valueIndex) const
{
    if (valueIndex < 0 || !s)
        return {};
    QString text = s->LegendString(valueIndex, textStyle_);
    text.replace(LineSeparator, QChar(' '));
    return text;
}

QString ChartLegend::ItemText(int index) const
{
    switch (ResolvedStyle()) {
    case LegendStyle::lsSeries: return chart_.SeriesTitleForLegend(index, !checkBoxes_);
    case LegendStyle::lsValues: return chart_.ValueLegendText(LegendSeries(), index);
    case LegendStyle::lsLastValues: {
        ChartSeries* s = chart_.SeriesForLegend(index, !checkBoxes_);
        if (!s || s->Count() == 0)
            return {};
        return chart_.ValueLegendText(s, s->Count() - 1);
    }
    default: return {};
    }
}

int ChartLegend::TotalItems() const
{
    int count = 0;
    if (ResolvedStyle() == LegendStyle::lsValues) {
        const ChartSeries* s = LegendSeries();
        count = s && s->ShowInLegend() ? s->ValuesCount() : 0;
    } else {
        for (ChartSeries* s : chart_.SeriesList()) {
            if (s->ShowInLegend() && (s->Active() || checkBoxes_))
                ++count;
        }
    }
    return count;
}

void ChartLegend::DrawLegend(PlotCanvas& canvas)
{
    style_ = ResolvedStyle();
    cells_.clear();
    // Paging moves the first value of this frame only: FirstValue stays what the user set.
    frameFirst_ = firstValue_;
    const bool paged = style_ == LegendStyle::lsValues && currentPage_ && chart_.MaxPointsPerPage() > 0;
    if (paged)
        frameFirst_ = (chart_.Page() - 1) * chart_.MaxPointsPerPage();
    int count = TotalItems();
    total_ = std::max(0, count - frameFirst_);
    if (paged)
        total_ = std::min(total_, chart_.MaxPointsPerPage());
    chart_.legendColor = Color();
    canvas.AssignFont(Font());
    space_ = canvas.TextWidth(QStringLiteral(" "));
    int rowHeight = canvas.FontHeight();
    if (checkBoxes_)
        rowHeight = std::max(rowHeight, 17);
    rowHeight += vertSpacing_;
    if (IsVertical() && dividingLines_.Visible())
        rowHeight += dividingLines_.Width();
    // A row is at least one pixel high, whatever the spacing says.
    rowHeight_ = std::max(1, rowHeight);
    int w = frame_.Visible() ? frame_.Width() : 0;
    if (Bevel() != BevelCut::bvNone)
        w = BevelWidth();
    const int f = frame_.Width();
    const Rect& bounds = chart_.chartBounds;
    Rect& cr = chart_.chartRect;
    Rect r = shapeRect;
    auto fillTexts = [&](int last) {
        texts_.clear();
        columnWidths_[0] = columnWidths_[1] = 0;
        for (int i = frameFirst_; i <= last; ++i) {
            const QString text = chart_.FormattedLegend(i);
            const qsizetype a = text.indexOf(ColumnSeparator);
            std::array<QString, 2> columns;
            if (a < 0) {
                columns[0] = text;
            } else {
                columns[0] = text.left(a);
                const QString rest = text.mid(a + 1);
                const qsizetype b = rest.indexOf(ColumnSeparator);
                columns[1] = b < 0 ? rest : rest.left(b);
            }
            columnWidths_[0] = std::max(columnWidths_[0], canvas.TextWidth(columns[0]));
            columnWidths_[1] = std::max(columnWidths_[1], canvas.TextWidth(columns[1]));
            texts_.push_back(columns);
        }
        textWidth_ = 2 * space_ - 1 + columnWidths_[0] + columnWidths_[1];
    };
    auto symbolWidth = [&](int base) {
        return symbol_.widthUnits == LegendSymbolSize::lcsPixels ? symbol_.width
                                                                 : platform::Round(base * symbol_.width / 100.0);
    };
    if (IsVertical()) {
        if (!CustomPosition())
            r.top = bounds.top + platform::Round(topPos_ * bounds.Height() / 100.0);
        rows_ = r.top >= cr.bottom ? 0 : std::min((chart_.chartHeight - 2 * f - r.top + cr.top) / rowHeight_, total_);
        rows_ = std::max(rows_, 0);
        columns_ = 1;
        lastItem_ = frameFirst_ + std::min(total_, rows_) - 1;
        fillTexts(lastItem_);
    } else {
        lastItem_ = frameFirst_ + total_ - 1;
        fillTexts(lastItem_);
        symbolWidth_ = symbolWidth(textWidth_);
        if (!CustomPosition()) {
            if (alignment_ == LegendAlignment::laBottom)
                r.bottom = cr.bottom - ShadowSize() - w - 1;
            else
                r.top = cr.top + w + 1;
        }
        const int cell = symbolWidth_ + textWidth_ + 8;
        columns_ = 8 >= cr.right || cell <= 0 ? 0 : std::min((chart_.chartWidth - 2 * f - 8) / cell, total_);
        columns_ = std::max(columns_, 0);
        rows_ = columns_ == 0 ? 0 : std::min((total_ + columns_ - 1) / columns_, maxNumRows_);
        lastItem_ = frameFirst_ + std::min(total_, columns_ * rows_) - 1;
    }
    if (lastItem_ < frameFirst_) {
        texts_.clear();
        return;
    }
    const int height = rowHeight_ * rows_ + 2;
    if (alignment_ == LegendAlignment::laBottom && !CustomPosition())
        r.top = r.bottom - height;
    else
        r.bottom = r.top + height;
    int itemsStart = 0;
    if (IsVertical()) {
        const int v0 = textWidth_ + 10;
        symbolWidth_ = symbolWidth(v0);
        const int v = v0 + symbolWidth_;
        if (alignment_ == LegendAlignment::laLeft || CustomPosition()) {
            if (!CustomPosition())
                r.left = cr.left + (frame_.Visible() ? w + 1 : 0);
        } else {
            r.right = cr.right - ShadowSize() - (frame_.Visible() ? w + 1 : 0);
            r.left = r.right - v - (checkBoxes_ ? 15 : 0);
        }
        xCheck_ = r.left + 4;
        itemsStart = checkBoxes_ ? r.left + 15 : r.left;
        r.right = itemsStart + v;
    } else {
        int width = columns_ * (textWidth_ + symbolWidth_) + 12 + 6 * (columns_ - 1);
        if (checkBoxes_)
            width += 13 * columns_ + 4;
        width = std::min(width, chart_.chartWidth);
        const int half = width / 2;
        if (!CustomPosition())
            r.left = chart_.chartXCenter - half + platform::Round(topPos_ * (bounds.Width() - 2 * half) / 100.0);
        r.right = r.left + 2 * half;
        xCheck_ = r.left + 4;
        itemsStart = checkBoxes_ ? r.left + 15 : r.left;
    }
    if (symbol_.position == LegendSymbolPosition::spRight) {
        xText_ = itemsStart + 6;
        xSymbol_ = itemsStart + 6 + textWidth_;
    } else {
        xSymbol_ = itemsStart + 6;
        xText_ = itemsStart + 6 + symbolWidth_ + 4;
    }
    if (chart_.OnGetLegendRect)
        chart_.OnGetLegendRect(r);
    shapeRect = r;
    Draw(canvas);
    canvas.AssignFont(Font());
    int position = 0;
    if (!inverted_) {
        for (int i = frameFirst_; i <= lastItem_; ++i)
            DrawItem(canvas, i, position++);
    } else {
        for (int i = lastItem_; i >= frameFirst_; --i)
            DrawItem(canvas, i, position++);
    }
    if (resizeChart_ && !CustomPosition()) {
        switch (alignment_) {
        case LegendAlignment::laLeft: cr.left = r.right; break;
        case LegendAlignment::laRight: cr.right = r.left; break;
        case LegendAlignment::laTop: cr.top = r.bottom + ShadowSize(); break;
        case LegendAlignment::laBottom: cr.bottom = r.top; break;
        }
    }
    const int margin = IsVertical() ? (horizMargin_ != 0 ? horizMargin_ : platform::MulDiv(3, chart_.chartWidth, 100))
                                    : (vertMargin_ != 0 ? vertMargin_ : platform::MulDiv(4, chart_.chartHeight, 100));
    switch (alignment_) {
    case LegendAlignment::laLeft: cr.left += margin; break;
    case LegendAlignment::laRight: cr.right -= margin; break;
    case LegendAlignment::laTop: cr.top += margin; break;
    case LegendAlignment::laBottom: cr.bottom -= margin; break;
    }
    chart_.RecalcWidthHeight();
    texts_.clear();
}

void ChartLegend::DrawItem(PlotCanvas& canvas, int item, int position)
{
    if (position >= total_)
        return;
    canvas.SetBrushColor(Color());
    canvas.SetBrushStyle(BrushStyle::bsClear);
    int row = position;
    int offset = 0;
    if (!IsVertical()) {
        row = position / std::max(1, columns_);
        offset = (position % std::max(1, columns_)) * (textWidth_ + symbolWidth_ + 6 + (checkBoxes_ ? 15 : 0));
    }
    int x = xText_ + offset;
    int y = shapeRect.top + 1 + rowHeight_ * row + vertSpacing_ / 2;
    int xColor = xSymbol_ + offset;
    if (chart_.OnGetLegendPos)
        chart_.OnGetLegendPos(item, x, y, xColor);
    const QString* columns = texts_[static_cast<std::size_t>(item - frameFirst_)].data();
    ChartSeries* s = nullptr;
    if (style_ == LegendStyle::lsValues)
        s = LegendSeries();
    else
        s = chart_.SeriesForLegend(item, !checkBoxes_);
    canvas.AssignFont(Font());
    if (fontSeriesColor_ && s)
        canvas.Font().color = style_ == LegendStyle::lsValues ? s->LegendItemColor(item) : s->SeriesColor();
    static constexpr LegendTextStyle RightFirst[] = {LegendTextStyle::ltsLeftValue,  LegendTextStyle::ltsLeftPercent,
                                                     LegendTextStyle::ltsXValue,     LegendTextStyle::ltsValue,
                                                     LegendTextStyle::ltsPercent,    LegendTextStyle::ltsXAndValue,
                                                     LegendTextStyle::ltsXAndPercent};
    static constexpr LegendTextStyle RightSecond[] = {LegendTextStyle::ltsRightValue, LegendTextStyle::ltsRightPercent,
                                                      LegendTextStyle::ltsXAndValue, LegendTextStyle::ltsXAndPercent};
    const bool series = style_ == LegendStyle::lsSeries;
    const bool right[2] = {
        !series && std::find(std::begin(RightFirst), std::end(RightFirst), textStyle_) != std::end(RightFirst),
        !series && std::find(std::begin(RightSecond), std::end(RightSecond), textStyle_) != std::end(RightSecond)};
    const int textY = checkBoxes_ ? y + 1 : y;
    const int textLeft = x;
    for (int c = 0; c < 2; ++c) {
        if (!columns[c].isEmpty()) {
            canvas.SetTextAlign(right[c] ? taRight : taLeft);
            canvas.TextOut(right[c] ? x + columnWidths_[c] : x, textY, columns[c]);
        }
        x += columnWidths_[c] + space_;
    }
    canvas.SetTextAlign(taLeft);
    Rect symbol{xColor, y + 2, xColor + symbolWidth_, y + rowHeight_ + 1 - (vertSpacing_ + 3)};
    if (symbol_.continuous) {
        if (position > 0)
            symbol.top = y;
        if (position < total_ - 1)
            symbol.bottom = y + rowHeight_ + 1;
    }
    Rect cell{std::min(symbol.left, textLeft), y, std::max(symbol.right, x), y + rowHeight_};
    if (symbolWidth_ > 0) {
        if (style_ == LegendStyle::lsValues) {
            if (s) {
                s->PaintLegendItem(canvas, s->LegendToValueIndex(item), symbol);
            } else {
                canvas.SetBrushColor(clWhite);
                canvas.SetBrushStyle(BrushStyle::bsSolid);
                canvas.DrawRect(symbol);
            }
        } else if (s) {
            if (checkBoxes_) {
                const int cx = xCheck_ + offset;
                const int cy = y + (rowHeight_ - vertSpacing_ - 11) / 2 - 1;
                canvas.Pen() = DevicePen{};
                canvas.Pen().color = clGray;
                canvas.SetBrushStyle(BrushStyle::bsSolid);
                canvas.SetBrushColor(clWindow);
                canvas.Rectangle(cx, cy, cx + 13, cy + 13);
                if (s->Active()) {
                    canvas.Pen().color = clBlack;
                    canvas.Pen().width = 2;
                    canvas.Line(cx + 3, cy + 6, cx + 5, cy + 9);
                    canvas.Line(cx + 5, cy + 9, cx + 10, cy + 3);
                    canvas.Pen().width = 1;
                }
                cell.left = std::min(cell.left, cx);
            }
            s->PaintLegendItem(canvas, -1, symbol);
        }
    }
    cells_.push_back({cell, item});
    if (position > 0 && dividingLines_.Visible()) {
        canvas.AssignVisiblePen(dividingLines_);
        canvas.SetBackMode(BackMode::Transparent);
        if (IsVertical())
            canvas.HorizontalLine(shapeRect.left, shapeRect.right, y - vertSpacing_ / 2);
        else
            canvas.VerticalLine(shapeRect.left + offset + 2, shapeRect.top, shapeRect.bottom);
    }
}

int ChartLegend::ItemAtPoint(int x, int y) const
{
    if (!shapeRect.Contains(x, y) && !(x == shapeRect.right || y == shapeRect.bottom))
        return -1;
    // The drawn cells: check box, symbol and text of each item, as the last frame laid them out.
    for (const Cell& cell : cells_) {
        if (x >= cell.rect.left && x < cell.rect.right && y >= cell.rect.top && y < cell.rect.bottom)
            return cell.item - frameFirst_;
    }
    return -1;
}

bool ChartLegend::ToggleCheckBox(int x, int y)
{
    if (!HasCheckBoxes())
        return false;
    const int index = ItemAtPoint(x, y);
    if (index < 0)
        return false;
    ChartSeries* s = chart_.SeriesForLegend(index + firstValue_, false);
    if (!s)
        return false;
    s->SetActive(!s->Active());
    return true;
}

void ChartLegend::Assign(const ChartLegend& source)
{
    alignment_ = source.alignment_;
    checkBoxes_ = source.checkBoxes_;
    currentPage_ = source.currentPage_;
    dividingLines_.Assign(source.dividingLines_);
    firstValue_ = source.firstValue_;
    fontSeriesColor_ = source.fontSeriesColor_;
    horizMargin_ = source.horizMargin_;
    inverted_ = source.inverted_;
    legendStyle_ = source.legendStyle_;
    maxNumRows_ = source.maxNumRows_;
    resizeChart_ = source.resizeChart_;
    symbol_ = source.symbol_;
    textStyle_ = source.textStyle_;
    topPos_ = source.topPos_;
    vertMargin_ = source.vertMargin_;
    vertSpacing_ = source.vertSpacing_;
    PlotShapePosition::Assign(source);
}

void ChartLegend::Describe(PropertySink& sink) const
{
    PlotCustomShape::Describe(sink);
    sink.Integer("Alignment", static_cast<int>(alignment_));
    sink.Boolean("CheckBoxes", checkBoxes_);
    sink.Boolean("CurrentPage", currentPage_);
    DescribePosition(sink);
    sink.Nested("DividingLines", dividingLines_);
    sink.Integer("FirstValue", firstValue_);
    sink.Boolean("FontSeriesColor", fontSeriesColor_);
    sink.Integer("HorizMargin", horizMargin_);
    sink.Boolean("Inverted", inverted_);
    sink.Integer("LegendStyle", static_cast<int>(legendStyle_));
    sink.Integer("MaxNumRows", maxNumRows_);
    sink.Boolean("ResizeChart", resizeChart_);
    sink.Begin("Symbol");
    sink.Boolean("Continuous", symbol_.continuous);
    sink.Integer("Position", static_cast<int>(symbol_.position));
    sink.Integer("Width", symbol_.width);
    sink.Integer("WidthUnits", static_cast<int>(symbol_.widthUnits));
    sink.End();
    sink.Integer("TextStyle", static_cast<int>(textStyle_));
    sink.Integer("TopPos", topPos_);
    sink.Integer("VertMargin", vertMargin_);
    sink.Integer("VertSpacing", vertSpacing_);
}

} // namespace chart
