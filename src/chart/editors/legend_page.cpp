#include "chart/editors/legend_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace chart::editors {
namespace {

QComboBox* MakeList(const QStringList& items)
{
    auto* list = new QComboBox;
    list->addItems(items);
    return list;
}

} // namespace

FormPlotLegend::FormPlotLegend(QWidget* parent, ChartLegend& legend, Chart& chart)
    : QWidget(parent), legend_(legend), chart_(chart)
{
    bindings_.active = false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget;
    layout->addWidget(pages_);
    ChartLegend& l = legend_;

    auto* style = new QWidget;
    auto* styleGrid = new QGridLayout(style);
    struct BoxRow {
        const char* text;
        bool (ChartLegend::*get)() const;
        void (ChartLegend::*set)(bool);
    };
    const BoxRow boxes[] = {
        {"&Visible", &ChartLegend::Visible, &ChartLegend::SetVisible},
        {"&Inverted", &ChartLegend::Inverted, &ChartLegend::SetInverted},
        {"C&heck boxes", &ChartLegend::CheckBoxes, &ChartLegend::SetCheckBoxes},
        {"&Font Series Color", &ChartLegend::FontSeriesColor, &ChartLegend::SetFontSeriesColor},
    };
    int row = 0;
    for (const BoxRow& item : boxes) {
        auto* box = new QCheckBox(item.text);
        bindings_.Check(*box, [&l, item] { return (l.*item.get)(); }, [&l, item](bool on) { (l.*item.set)(on); });
        styleGrid->addWidget(box, row++, 0);
    }
    dividing_ = new ButtonPen("&Dividing Lines...");
    dividing_->LinkPen(&l.DividingLines());
    styleGrid->addWidget(dividing_, row, 0);
    auto* styleForm = new QFormLayout;
    auto* legendStyle = MakeList({"Automatic", "Series Names", "Series Values", "Last Values"});
    bindings_.Choice(
        *legendStyle, [&l] { return static_cast<int>(l.Style()); },
        [&l](int index) { l.SetStyle(static_cast<LegendStyle>(index)); });
    auto* textStyle = MakeList({"Plain", "Left Value", "Right Value", "Left Percent", "Right Percent", "X Value",
                                "Value", "Percent", "X and Value", "X and Percent"});
    bindings_.Choice(
        *textStyle, [&l] { return static_cast<int>(l.TextStyle()); },
        [&l](int index) { l.SetTextStyle(static_cast<LegendTextStyle>(index)); });
    auto* spacing = MakeSpin(-10, 100);
    bindings_.Spin(*spacing, [&l] { return l.VertSpacing(); }, [&l](int value) { l.SetVertSpacing(value); });
    styleForm->addRow("Legend &Style:", legendStyle);
    styleForm->addRow("Text St&yle:", textStyle);
    styleForm->addRow("V&ert. Spacing:", spacing);
    styleGrid->addLayout(styleForm, 0, 1, row + 1, 1);
    styleGrid->setRowStretch(row + 1, 1);
    pages_->addTab(style, "Style");

    auto* position = new QWidget;
    auto* positionGrid = new QGridLayout(position);
    auto* alignBox = new QGroupBox("Position");
    auto* align = MakeRadios(*alignBox, {"&Left", "&Right", "&Top", "&Bottom"});
    bindings_.Radio(
        *align, [&l] { return static_cast<int>(l.Alignment()); },
        [&l](int id) { l.SetAlignment(static_cast<LegendAlignment>(id)); });
    positionGrid->addWidget(alignBox, 0, 0, 3, 1);
    resize_ = new QCheckBox("Resi&ze Chart");
    bindings_.Check(*resize_, [&l] { return l.ResizeChart(); }, [&l](bool on) { l.SetResizeChart(on); });
    offset_ = MakeSpin(-100, 100);
    bindings_.Spin(*offset_, [&l] { return l.TopPos(); }, [&l](int value) { l.SetTopPos(value); });
    margin_ = MakeSpin(-1000, 1000);
    // One edit for the margin across the legend: horizontal beside the chart, vertical above or below it.
    bindings_.Spin(
        *margin_, [&l] { return l.IsVertical() ? l.HorizMargin() : l.VertMargin(); },
        [&l](int value) {
            if (l.IsVertical())
                l.SetHorizMargin(value);
            else
                l.SetVertMargin(value);
        });
    custom_ = new QCheckBox("&Custom:");
    bindings_.Check(*custom_, [&l] { return l.CustomPosition(); }, [&l](bool on) { l.SetCustomPosition(on); });
    left_ = MakeSpin(-100, 1000, 5);
    top_ = MakeSpin(-100, 1000, 5);
    bindings_.Spin(
        *left_, [&l] { return l.Left(); },
        [&l](int value) {
            if (l.CustomPosition())
                l.SetLeft(value);
        });
    bindings_.Spin(
        *top_, [&l] { return l.Top(); },
        [&l](int value) {
            if (l.CustomPosition())
                l.SetTop(value);
        });
    auto* positionForm = new QFormLayout;
    positionForm->addRow(resize_);
    positionForm->addRow("&Position Offset %:", offset_);
    positionForm->addRow("&Margin:", margin_);
    positionForm->addRow(custom_);
    positionForm->addRow("L&eft:", left_);
    positionForm->addRow("T&op:", top_);
    positionGrid->addLayout(positionForm, 0, 1, 3, 1);
    positionGrid->setRowStretch(3, 1);
    pages_->addTab(position, "Position");

    auto* symbols = new QWidget;
    auto* symbolForm = new QFormLayout(symbols);
    LegendSymbol& symbol = l.Symbol();
    auto repaint = [this] { chart_.Invalidate(); };
    auto* width = MakeSpin(0, 1000, 5);
    bindings_.Spin(
        *width, [&symbol] { return symbol.width; },
        [&symbol, repaint](int value) {
            symbol.width = value;
            repaint();
        });
    auto* units = MakeList({"Percent", "Pixels"});
    bindings_.Choice(
        *units, [&symbol] { return static_cast<int>(symbol.widthUnits); },
        [&symbol, repaint](int index) {
            symbol.widthUnits = static_cast<LegendSymbolSize>(index);
            repaint();
        });
    auto* place = MakeList({"Left", "Right"});
    bindings_.Choice(
        *place, [&symbol] { return static_cast<int>(symbol.position); },
        [&symbol, repaint](int index) {
            symbol.position = static_cast<LegendSymbolPosition>(index);
            repaint();
        });
    auto* continuous = new QCheckBox("&Continuous");
    bindings_.Check(
        *continuous, [&symbol] { return symbol.continuous; },
        [&symbol, repaint](bool on) {
            symbol.continuous = on;
            repaint();
        });
    symbolForm->addRow("&Width:", width);
    symbolForm->addRow("Width &Units:", units);
    symbolForm->addRow("&Position:", place);
    symbolForm->addRow(continuous);
    pages_->addTab(symbols, "Symbols");

    shape_ = EmbedShapeEditor(*pages_, legend_);
    bindings_.Rules = [this] {
        const bool custom = legend_.CustomPosition();
        left_->setEnabled(custom);
        top_->setEnabled(custom);
        resize_->setEnabled(!custom);
        margin_->setEnabled(!custom);
        offset_->setEnabled(!custom);
    };
}

void FormPlotLegend::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bindings_.Fill();
    shape_->RefreshControls(legend_);
    bindings_.active = true;
}

} // namespace chart::editors
