#include "chart/editors/series_page.h"

#include "chart/axes/axis.h"
#include "chart/canvas/painter_canvas.h"
#include "chart/editors/editor_routines.h"
#include "chart/editors/function_editor.h"
#include "chart/editors/pen_dialog.h"
#include "chart/editors/series_list_box.h"
#include "chart/editors/series_operations.h"
#include "chart/editors/shape_editor.h"
#include "chart/panel/routines.h"
#include "chart/series/registry.h"
#include "chart/series_icons.h"
#include "platform/connect.h"
#include "platform/gui/colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace chart::editors {
namespace {

enum DataStyle { dsManual, dsRandom, dsFunction };

/// The header's colour button shows the series as the legend does: its line, its marker or its fill.
class SeriesSwatch : public ValueColorButton {
public:
    SeriesSwatch(std::function<ChartSeries*()> series, std::function<void(TColor)> set)
        : ValueColorButton(
              "", [series] { return series() ? series()->SeriesColor() : clNone; }, std::move(set)),
          series_(std::move(series))
    {}

protected:
    void DrawSymbol(QPainter& painter) override
    {
        ChartSeries* series = series_();
        if (!series)
            return;
        const QRect symbol = rect().adjusted(7, 6, -7, -6);
        painter.save();
        PainterCanvas canvas(painter);
        PaintSeriesLegend(*series, canvas, {symbol.left(), symbol.top(), symbol.right() + 1, symbol.bottom() + 1});
        painter.restore();
    }

private:
    std::function<ChartSeries*()> series_;
};

/// The multi-line switch makes sense only for the styles that join two texts.
bool JoinsTexts(SeriesMarksStyle style)
{
    switch (style) {
    case SeriesMarksStyle::smsLabelPercent:
    case SeriesMarksStyle::smsLabelValue:
    case SeriesMarksStyle::smsPercentTotal:
    case SeriesMarksStyle::smsLabelPercentTotal:
    case SeriesMarksStyle::smsXY: return true;
    default: return false;
    }
}

std::vector<ChartAxis*> CustomAxes(Chart& chart, bool horizontal, std::vector<int>* numbers = nullptr)
{
    std::vector<ChartAxis*> found;
    const auto& axes = chart.Axes();
    for (std::size_t i = 5; i < axes.size(); ++i)
        if (axes[i]->Horizontal() == horizontal) {
            found.push_back(axes[i].get());
            if (numbers)
                numbers->push_back(static_cast<int>(i) - 5);
        }
    return found;
}

} // namespace

FormPlotSeries::FormPlotSeries(QWidget* parent, Chart& chart) : QWidget(parent), chart_(chart)
{
    general_.active = false;
    marks_.active = false;
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    swatch_ = new SeriesSwatch([this] { return series_; },
                               [this](TColor value) {
                                   if (series_)
                                       series_->SetSeriesColor(value);
                               });
    swatch_->setCursor(Qt::PointingHandCursor);
    swatch_->setFixedWidth(40);
    title_ = new QLabel;
    title_->setTextFormat(Qt::PlainText);
    selector_ = new QComboBox;
    selector_->setMaxVisibleItems(16);
    selector_->setMinimumWidth(140);
    icon_ = new QLabel;
    icon_->setFixedSize(26, 24);
    icon_->setAlignment(Qt::AlignCenter);
    header->addWidget(icon_);
    header->addWidget(title_, 1);
    header->addWidget(swatch_);
    header->addWidget(selector_);
    layout->addLayout(header);
    pages_ = new QTabWidget;
    format_ = new QWidget;
    auto* formatLayout = new QVBoxLayout(format_);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    generalPage_ = MakeGeneralPage();
    marksPage_ = MakeMarksPage();
    dataPage_ = MakeDataSourcePage();
    pages_->addTab(format_, "Format");
    pages_->addTab(generalPage_, "General");
    pages_->addTab(marksPage_, "Marks");
    pages_->addTab(dataPage_, DataSourceCaption);
    layout->addWidget(pages_, 1);
    platform::Connect(selector_, &QComboBox::activated, this, [this](int index) {
        SetSeries(index >= 0 && index < chart_.SeriesCount() ? &chart_.GetSeries(index) : nullptr);
    });
    platform::Connect(pages_, &QTabWidget::currentChanged, this, [this] { PageActivated(); });
}

FormPlotSeries::~FormPlotSeries()
{
    DropEditors();
}

QWidget* FormPlotSeries::MakeGeneralPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* legend = new QCheckBox("&Show In Legend");
    general_.Check(
        *legend, [this] { return series_->ShowInLegend(); }, [this](bool on) { series_->SetShowInLegend(on); });
    depthBox_ = new QWidget;
    auto* depthRow = new QHBoxLayout(depthBox_);
    depthRow->setContentsMargins(0, 0, 0, 0);
    auto* depth = MakeSpin(0, 1200);
    auto* depthAuto = new QCheckBox("Auto");
    auto* depthLabel = new QLabel("&Depth:");
    depthLabel->setBuddy(depth);
    general_.Spin(
        *depth, [this] { return std::max(0, series_->Depth()); }, [this](int value) { series_->SetDepth(value); });
    general_.Check(
        *depthAuto, [this] { return series_->Depth() == -1; },
        [this, depth](bool on) { series_->SetDepth(on ? -1 : depth->value()); });
    depthRow->addWidget(depthLabel);
    depthRow->addWidget(depth);
    depthRow->addWidget(depthAuto);
    auto* cursor = new QComboBox;
    // The cursors by their names without "cr"; the chart hand comes last.
    const std::vector<std::string> cursors = ChartCursorIdents();
    for (const std::string& ident : cursors)
        cursor->addItem(QString::fromStdString(ident.substr(2)));
    general_.Choice(
        *cursor,
        [this, cursors] {
            const std::optional<std::string> ident = ChartCursorToIdent(series_->cursor);
            const auto found = ident ? std::find(cursors.begin(), cursors.end(), *ident) : cursors.end();
            return found == cursors.end() ? 0 : static_cast<int>(found - cursors.begin());
        },
        [this, cursors](int index) {
            series_->cursor = IdentToChartCursor(cursors[static_cast<std::size_t>(index)]).value_or(0);
        });
    auto* formats = new QGroupBox("Formats:");
    auto* formatsLayout = new QFormLayout(formats);
    auto* values = new QComboBox;
    values->setEditable(true);
    QStringList offered;
    AddValueFormats(offered);
    values->addItems(offered);
    general_.ComboText(
        *values, [this] { return QString::fromStdString(series_->ValueFormat()); },
        [this](const QString& text) { series_->SetValueFormat(text.toStdString()); });
    auto* percents = new QComboBox;
    percents->setEditable(true);
    general_.ComboText(
        *percents, [this] { return QString::fromStdString(series_->PercentFormat()); },
        [this](const QString& text) { series_->SetPercentFormat(text.toStdString()); });
    formatsLayout->addRow("&Values:", values);
    formatsLayout->addRow("&Percents:", percents);

    horizGroup_ = new QGroupBox("Horizontal Axis:");
    auto* horizLayout = new QVBoxLayout(horizGroup_);
    horizAxis_ = new QComboBox;
    auto* xDateTime = new QCheckBox("Dat&eTime");
    horizLayout->addWidget(horizAxis_);
    horizLayout->addWidget(xDateTime);
    vertGroup_ = new QGroupBox("Vertical Axis:");
    auto* vertLayout = new QVBoxLayout(vertGroup_);
    vertAxis_ = new QComboBox;
    auto* yDateTime = new QCheckBox("D&ateTime");
    vertLayout->addWidget(vertAxis_);
    vertLayout->addWidget(yDateTime);
    general_.Check(
        *xDateTime, [this] { return series_->XValues().DateTime(); },
        [this](bool on) { series_->XValues().SetDateTime(on); });
    general_.Check(
        *yDateTime, [this] { return series_->YValues().DateTime(); },
        [this](bool on) { series_->YValues().SetDateTime(on); });
    // Both axis lists: the three standard entries, then the custom axes of that direction.
    for (bool horizontal : {true, false}) {
        general_.Choice(
            horizontal ? *horizAxis_ : *vertAxis_,
            [this, horizontal] {
                const int standard =
                    horizontal ? static_cast<int>(series_->HorizAxis()) : static_cast<int>(series_->VertAxis());
                if (standard < 3)
                    return standard;
                const std::vector<ChartAxis*> custom = CustomAxes(chart_, horizontal);
                const auto found = std::find(custom.begin(), custom.end(),
                                             horizontal ? series_->CustomHorizAxis() : series_->CustomVertAxis());
                return found == custom.end() ? -1 : 3 + static_cast<int>(found - custom.begin());
            },
            [this, horizontal](int index) {
                ChartAxis* custom =
                    index < 3 ? nullptr : CustomAxes(chart_, horizontal)[static_cast<std::size_t>(index - 3)];
                if (horizontal) {
                    if (custom)
                        series_->SetCustomHorizAxis(custom);
                    series_->SetHorizAxis(static_cast<HorizAxis>(std::min(index, 3)));
                } else {
                    if (custom)
                        series_->SetCustomVertAxis(custom);
                    series_->SetVertAxis(static_cast<VertAxis>(std::min(index, 3)));
                }
            });
    }

    sortBox_ = new QWidget;
    auto* sortRow = new QHBoxLayout(sortBox_);
    sortRow->setContentsMargins(0, 0, 0, 0);
    auto* sort = new QComboBox;
    sort->addItems({"Ascending", "Descending", "None"});
    auto* sortLabel = new QLabel("S&ort:");
    sortLabel->setBuddy(sort);
    sortRow->addWidget(sortLabel);
    sortRow->addWidget(sort, 1);
    // The list order is loNone, loAscending, loDescending; the box lists None last.
    general_.Choice(
        *sort,
        [this] {
            switch (series_->NotMandatoryList().Order()) {
            case ChartListOrder::loAscending: return 0;
            case ChartListOrder::loDescending: return 1;
            default: return 2;
            }
        },
        [this](int index) {
            static constexpr ChartListOrder orders[] = {ChartListOrder::loAscending, ChartListOrder::loDescending,
                                                        ChartListOrder::loNone};
            // The points follow the list whose order was chosen; their positions keep their values.
            ChartValueList& list = series_->NotMandatoryList();
            list.SetOrder(orders[index]);
            series_->MandatoryList().SetOrder(ChartListOrder::loNone);
            list.Sort();
            series_->Repaint();
        });
    auto* cursorLabel = new QLabel("&Cursor:");
    cursorLabel->setBuddy(cursor);
    grid->addWidget(legend, 0, 0);
    grid->addWidget(depthBox_, 1, 0);
    grid->addWidget(cursorLabel, 2, 0);
    grid->addWidget(cursor, 2, 1);
    grid->addWidget(sortBox_, 3, 0, 1, 2);
    grid->addWidget(formats, 4, 0, 1, 2);
    grid->addWidget(horizGroup_, 0, 2, 2, 1);
    grid->addWidget(vertGroup_, 2, 2, 2, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* FormPlotSeries::MakeMarksPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    marksTabs_ = new QTabWidget;
    layout->addWidget(marksTabs_);
    marksFormat_ = new QWidget;
    auto* grid = new QGridLayout(marksFormat_);
    auto* style = new QComboBox;
    style->addItems({"Value", "Percent", "Label", "Label and Percent", "Label and Value", "Legend", "Percent Total",
                     "Label && Percent Total", "X value", "X and Y values"});
    marks_.Choice(
        *style, [this] { return static_cast<int>(series_->Marks().Style()); },
        [this](int index) { series_->Marks().SetStyle(static_cast<SeriesMarksStyle>(index)); });
    auto* visible = new QCheckBox("&Visible");
    auto* allVisible = new QCheckBox("All Series Visi&ble");
    marks_.Check(
        *visible, [this] { return series_->Marks().Visible(); }, [this](bool on) { series_->Marks().SetVisible(on); });
    marks_.Check(
        *allVisible,
        [this] {
            const auto& all = chart_.SeriesList();
            return std::all_of(all.begin(), all.end(), [](ChartSeries* s) { return s->Marks().Visible(); });
        },
        [this](bool on) {
            for (ChartSeries* s : chart_.SeriesList())
                s->Marks().SetVisible(on);
        });
    auto* clipped = new QCheckBox("Cl&ipped");
    marks_.Check(
        *clipped, [this] { return series_->Marks().Clip(); }, [this](bool on) { series_->Marks().SetClip(on); });
    auto* angle = MakeSpin(0, 360, 5);
    angle->setWrapping(true);
    marks_.Spin(*angle, [this] { return series_->Marks().Angle(); }, [this](int v) { series_->Marks().SetAngle(v); });
    auto* every = MakeSpin(1, 5000);
    marks_.Spin(
        *every, [this] { return series_->Marks().DrawEvery(); }, [this](int v) { series_->Marks().SetDrawEvery(v); });
    multiLine_ = new QCheckBox("&Multi line");
    marks_.Check(
        *multiLine_, [this] { return series_->Marks().MultiLine(); },
        [this](bool on) { series_->Marks().SetMultiLine(on); });
    auto* arrows = new QGroupBox("Arrows");
    auto* arrowsLayout = new QFormLayout(arrows);
    auto* length = MakeSpin(-1000, 1000);
    marks_.Spin(
        *length, [this] { return series_->Marks().ArrowLength(); },
        [this](int v) { series_->Marks().SetArrowLength(v); });
    auto* arrowPen = new ButtonPen("&Color...");
    arrowPen->setObjectName("ArrowPen");
    arrowsLayout->addRow("&Length:", length);
    arrowsLayout->addRow(arrowPen);
    grid->addWidget(LabelFor("&Style:", style), 0, 0);
    grid->addWidget(style, 0, 1);
    grid->addWidget(visible, 1, 0);
    grid->addWidget(clipped, 1, 1);
    grid->addWidget(LabelFor("&Angle:", angle), 2, 0);
    grid->addWidget(angle, 2, 1);
    grid->addWidget(LabelFor("Draw &every:", every), 3, 0);
    grid->addWidget(every, 3, 1);
    grid->addWidget(multiLine_, 4, 0);
    grid->addWidget(allVisible, 4, 1);
    grid->addWidget(arrows, 0, 2, 4, 1);
    grid->setRowStretch(5, 1);
    marksTabs_->addTab(marksFormat_, "Style");
    // "&Visible" and "All Series Visi&ble" follow one another; the rules show both afresh.
    marks_.OnChanged = [this] { marks_.Fill(); };
    marks_.Rules = [this, arrowPen] {
        if (!series_)
            return;
        multiLine_->setEnabled(JoinsTexts(series_->Marks().Style()));
        if (arrowPen->Pen() != &series_->Marks().Arrow())
            arrowPen->LinkPen(&series_->Marks().Arrow());
    };
    return page;
}

QWidget* FormPlotSeries::MakeDataSourcePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    dataStyle_ = new QComboBox;
    dataStyle_->setMaxVisibleItems(12);
    dataStyle_->addItems({"Manual", "Random", "Function"});
    layout->addWidget(dataStyle_);
    sourceArea_ = new QWidget;
    auto* areaLayout = new QVBoxLayout(sourceArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sourceArea_, 1);
    platform::Connect(dataStyle_, &QComboBox::activated, this, [this](int index) { DataStyleChosen(index); });
    return page;
}

void FormPlotSeries::SetSeries(ChartSeries* series)
{
    series_ = series;
    SelectorChanged(false);
}

void FormPlotSeries::Refresh()
{
    SelectorChanged(false);
}

QWidget* FormPlotSeries::Page(const QString& caption) const
{
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption)
            return pages_->widget(i);
    return nullptr;
}

bool FormPlotSeries::PageVisible(const QString& caption) const
{
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption)
            return pages_->isTabVisible(i);
    return false;
}

void FormPlotSeries::ShowPage(const QString& caption)
{
    if (QWidget* page = Page(caption))
        pages_->setCurrentWidget(page);
}

SeriesEditorPage* FormPlotSeries::Editor(int index) const
{
    return index >= 0 && index < EditorCount() ? editors_[static_cast<std::size_t>(index)] : nullptr;
}

void FormPlotSeries::AddExtraEditorPage(QWidget* editor, int index, const QString& caption)
{
    // At most four editors at a time: the type's own and three pages of its.
    if (editors_.size() >= 4) {
        delete editor;
        return;
    }
    auto* sheet = new QWidget;
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    editor->setParent(sheet);
    sheetLayout->addWidget(editor);
    editor->show();
    pages_->insertTab(index, sheet, caption);
    extraSheets_.push_back(sheet);
    if (auto* page = dynamic_cast<SeriesEditorPage*>(editor))
        editors_.push_back(page);
}

void FormPlotSeries::DropEditors()
{
    const bool former = updating_;
    updating_ = true;
    for (QWidget* sheet : extraSheets_)
        delete sheet;
    extraSheets_.clear();
    if (!editors_.empty() && editors_.front()->parentWidget() == format_)
        delete editors_.front();
    editors_.clear();
    if (sourceEditor_) {
        delete sourceEditor_;
        sourceEditor_ = nullptr;
    }
    sourceStyle_ = -1;
    updating_ = former;
}

void FormPlotSeries::SeriesRemoved(ChartSeries& series)
{
    // The function editor lists the other series as sources; any removal may leave it pointing at one gone.
    if (sourceEditor_) {
        delete sourceEditor_;
        sourceEditor_ = nullptr;
        sourceStyle_ = -1;
    }
    if (&series == series_ || &series == shown_) {
        DropEditors();
        series_ = nullptr;
        shown_ = nullptr;
    }
    if (isVisible())
        SelectorChanged(true);
}

bool FormPlotSeries::CanChange()
{
    return !sourceEditor_ || sourceEditor_->AgreesToClose();
}

void FormPlotSeries::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The chart may have changed behind the page (axes, series): show it afresh.
    SelectorChanged(true);
}

void FormPlotSeries::SelectorChanged(bool force)
{
    updating_ = true;
    {
        const QSignalBlocker blocker(selector_);
        selector_->clear();
        for (ChartSeries* series : chart_.SeriesList())
            selector_->addItem(SeriesTitleOrName(*series));
        if (series_ && chart_.IndexOf(*series_) < 0)
            series_ = nullptr;
        selector_->setCurrentIndex(series_ ? chart_.IndexOf(*series_) : -1);
    }
    const QString remembered = pages_->currentIndex() >= 0 ? pages_->tabText(pages_->currentIndex()) : QString();
    if (!series_) {
        DropEditors();
        shown_ = nullptr;
        title_->clear();
        icon_->hide();
        swatch_->hide();
        pages_->hide();
        updating_ = false;
        return;
    }
    if (series_ != shown_ || force) {
        DropEditors();
        ShowIcon();
        swatch_->setVisible(series_->showsSeriesColor);
        title_->setText(QString::fromStdString(GetSeriesDescription(*series_)) + ": " + SeriesTitleOrName(*series_));
        pages_->show();
        pages_->setTabVisible(pages_->indexOf(generalPage_), showGeneral);
        pages_->setTabVisible(pages_->indexOf(marksPage_), showMarks);
        const bool hideSource = series_->styleFlags & (tssIsTemplate | tssHideDataSource);
        pages_->setTabVisible(pages_->indexOf(dataPage_), showDataSource && !hideSource);
        horizGroup_->setVisible(series_->DrawsOnAxes());
        vertGroup_->setVisible(series_->DrawsOnAxes());
        const bool fewLists = series_->ValueListCount() < 3;
        sortBox_->setVisible(fewLists);
        depthBox_->setVisible(fewLists);
        if (SeriesEditorPage* editor = CreateSeriesEditor(EditorClassName(*series_), format_, *series_, this)) {
            format_->layout()->addWidget(editor);
            editor->show();
            editors_.insert(editors_.begin(), editor);
            pages_->setTabVisible(pages_->indexOf(format_), true);
        } else {
            pages_->setTabVisible(pages_->indexOf(format_), false);
        }
        shown_ = series_;
    }
    QWidget* target = remembered.isEmpty() || (remembered == DataSourceCaption && !PageVisible(DataSourceCaption))
                          ? format_
                          : Page(remembered);
    if (!target || !pages_->isTabVisible(pages_->indexOf(target)))
        target = pages_->isTabVisible(pages_->indexOf(format_)) ? format_ : generalPage_;
    pages_->setCurrentWidget(target);
    updating_ = false;
    swatch_->update();
    PageActivated();
}

void FormPlotSeries::ShowIcon()
{
    // The same picture of the type that the series list shows for the series.
    icon_->setPixmap(SeriesIcon(series_->Type(), icon_->devicePixelRatioF()));
    icon_->show();
}

void FormPlotSeries::FillAxisLists()
{
    const QSignalBlocker blockHoriz(horizAxis_);
    const QSignalBlocker blockVert(vertAxis_);
    horizAxis_->clear();
    horizAxis_->addItems({"Top", "Bottom", "Top and Bottom"});
    vertAxis_->clear();
    vertAxis_->addItems({"Left", "Right", "Left and Right"});
    for (bool horizontal : {true, false}) {
        std::vector<int> numbers;
        CustomAxes(chart_, horizontal, &numbers);
        for (int number : numbers)
            (horizontal ? horizAxis_ : vertAxis_)->addItem(QString("Custom %1").arg(number));
    }
}

void FormPlotSeries::PageActivated()
{
    if (updating_ || !series_)
        return;
    QWidget* page = pages_->currentWidget();
    if (page == generalPage_) {
        FillAxisLists();
        general_.Fill();
        general_.active = true;
    } else if (page == marksPage_) {
        if (!marksShape_)
            marksShape_ = EmbedShapeEditor(*marksTabs_, series_->Marks());
        marksShape_->RefreshControls(series_->Marks());
        marks_.Fill();
        marks_.active = true;
    } else if (page == dataPage_) {
        const int style = DataStyleOf();
        {
            const QSignalBlocker blocker(dataStyle_);
            dataStyle_->setCurrentIndex(style);
        }
        if (style != sourceStyle_ || (!sourceEditor_ && style == dsFunction))
            RecreateSourceEditor();
    }
}

int FormPlotSeries::DataStyleOf() const
{
    if (series_->Function() || series_->DataSource())
        return dsFunction;
    return series_->Count() > 0 ? dsRandom : dsManual;
}

void FormPlotSeries::DataStyleChosen(int index)
{
    if (!series_)
        return;
    if (sourceEditor_)
        sourceEditor_->ApplyButton().setEnabled(false);
    if (index == dsManual || index == dsRandom) {
        // The series holds its own points from now on: no function and no sources.
        const bool hadSource = series_->Function() || series_->DataSource();
        series_->SetFunction(nullptr);
        if (hadSource || index == dsRandom)
            series_->SetDataSource(nullptr);
        if (index == dsRandom)
            series_->FillSampleValues(series_->NumSampleValues());
    }
    sourceStyle_ = -1;
    if (sourceEditor_) {
        delete sourceEditor_;
        sourceEditor_ = nullptr;
    }
    if (index == dsFunction)
        MakeFunctionEditor();
    sourceStyle_ = index;
}

void FormPlotSeries::RecreateSourceEditor()
{
    if (sourceEditor_) {
        if (!sourceEditor_->AgreesToClose())
            return;
        delete sourceEditor_;
        sourceEditor_ = nullptr;
    }
    sourceStyle_ = DataStyleOf();
    if (sourceStyle_ == dsFunction)
        MakeFunctionEditor();
}

void FormPlotSeries::MakeFunctionEditor()
{
    sourceEditor_ = new PlotFuncEditor(sourceArea_, *series_);
    sourceEditor_->setWindowFlags(Qt::Widget);
    sourceArea_->layout()->addWidget(sourceEditor_);
    sourceEditor_->show();
}

} // namespace chart::editors
