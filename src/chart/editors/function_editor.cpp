#include "chart/editors/function_editor.h"

#include "chart/editors/axis_increment_dialog.h"
#include "chart/editors/editor_routines.h"
#include "chart/editors/page_bindings.h"
#include "chart/editors/series_operations.h"
#include "chart/panel/chart.h"
#include "chart/panel/routines.h"
#include "platform/connect.h"
#include "platform/numbers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace chart::editors {
namespace {

constexpr char CopyFunction[] = "Copy";

} // namespace

SelectListForm::SelectListForm(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    from_ = new QListWidget;
    to_ = new QListWidget;
    for (QListWidget* list : {from_, to_})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* fromLabel = new QLabel("A&vailable:");
    fromLabel->setBuddy(from_);
    auto* toLabel = new QLabel("&Selected: ");
    toLabel->setBuddy(to_);
    auto* buttons = new QVBoxLayout;
    const char* texts[4] = {">", ">>", "<", "<<"};
    for (int i = 0; i < 4; ++i) {
        move_[i] = new QPushButton(texts[i]);
        move_[i]->setAutoDefault(false);
        move_[i]->setFixedWidth(32);
        buttons->addWidget(move_[i]);
    }
    buttons->addStretch();
    up_ = new QToolButton;
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton;
    down_->setArrowType(Qt::DownArrow);
    auto* arrows = new QVBoxLayout;
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    arrows->addStretch();
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(toLabel, 0, 2);
    grid->addWidget(from_, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(to_, 1, 2);
    grid->addLayout(arrows, 1, 3);
    platform::Connect(move_[0], &QPushButton::clicked, this, [this] {
        MoveSelectedItems(*from_, *to_);
        Moved();
    });
    platform::Connect(move_[1], &QPushButton::clicked, this, [this] {
        MoveAllItems(*from_, *to_);
        Moved();
    });
    platform::Connect(move_[2], &QPushButton::clicked, this, [this] {
        MoveSelectedItems(*to_, *from_);
        Moved();
    });
    platform::Connect(move_[3], &QPushButton::clicked, this, [this] {
        MoveAllItems(*to_, *from_);
        Moved();
    });
    platform::Connect(from_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        to_->addItem(from_->takeItem(from_->row(item)));
        Moved();
    });
    platform::Connect(to_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        from_->addItem(to_->takeItem(to_->row(item)));
        Moved();
    });
    auto shift = [this](int by) {
        const int row = to_->currentRow();
        const int target = row + by;
        if (row < 0 || target < 0 || target >= to_->count())
            return;
        QListWidgetItem* item = to_->takeItem(row);
        to_->insertItem(target, item);
        to_->setCurrentRow(target);
        Moved();
    };
    platform::Connect(up_, &QToolButton::clicked, this, [shift] { shift(-1); });
    platform::Connect(down_, &QToolButton::clicked, this, [shift] { shift(1); });
    platform::Connect(to_, &QListWidget::currentRowChanged, this, [this] { EnableButtons(); });
    EnableButtons();
}

void SelectListForm::EnableButtons()
{
    move_[0]->setEnabled(from_->count() > 0);
    move_[1]->setEnabled(from_->count() > 0);
    move_[2]->setEnabled(to_->count() > 0);
    move_[3]->setEnabled(to_->count() > 0);
    const int row = to_->currentRow();
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row < to_->count() - 1);
}

void SelectListForm::Moved()
{
    EnableButtons();
    if (from_->count() == 0)
        to_->setFocus();
    if (OnChange)
        OnChange();
}

FormPeriod::FormPeriod(QWidget* parent, PlotFunction& function, bool sourceDateTime)
    : QWidget(parent), dateTime_(sourceDateTime)
{
    auto* grid = new QGridLayout(this);
    caption_ = new QLabel;
    points_ = new QRadioButton("&Number of points:");
    range_ = new QRadioButton("&Range of values:");
    edit_ = new QLineEdit;
    all_ = new QCheckBox("All &points");
    change_ = new QPushButton("&Change...");
    change_->setAutoDefault(false);
    result_ = new QLabel;
    auto* alignBox = new QGroupBox("Alignment:");
    align_ = MakeRadios(*alignBox, {"&First", "C&enter", "&Last"}, 3);
    grid->addWidget(caption_, 0, 0, 1, 3);
    grid->addWidget(points_, 1, 0);
    grid->addWidget(edit_, 1, 1);
    grid->addWidget(all_, 1, 2);
    grid->addWidget(range_, 2, 0);
    grid->addWidget(result_, 2, 1);
    grid->addWidget(change_, 2, 2);
    grid->addWidget(alignBox, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);

    // Moving windows are counted in points alone.
    const bool rangeAllowed = dynamic_cast<PlotMovingFunction*>(&function) == nullptr;
    range_->setEnabled(rangeAllowed);
    const bool inRange = rangeAllowed && function.PeriodStyle() == FunctionPeriodStyle::psRange;
    (inRange ? range_ : points_)->setChecked(true);
    const double period = function.Period();
    edit_->setText(
        QString::fromStdString(platform::FloatToStr(inRange ? period : std::max(0, platform::Round(period)))));
    if (QAbstractButton* button = align_->button(static_cast<int>(function.PeriodAlign())))
        button->setChecked(true);
    Refresh();
    if (!rangeAllowed)
        change_->setEnabled(false);

    platform::Connect(points_, &QRadioButton::clicked, this, [this] { Changed(); });
    platform::Connect(range_, &QRadioButton::clicked, this, [this] { Changed(); });
    platform::Connect(edit_, &QLineEdit::textEdited, this, [this] { Changed(); });
    platform::Connect(all_, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            edit_->setText("0");
        Changed();
    });
    platform::Connect(change_, &QPushButton::clicked, this, [this] { ChangeRange(); });
    platform::Connect(align_, &QButtonGroup::idClicked, this, [this] { Changed(); });
}

void FormPeriod::SetCaption(const QString& description)
{
    caption_->setText(QString("Calculate %1 every:").arg(description));
}

double FormPeriod::Value() const
{
    return platform::ParseFloat(edit_->text().trimmed().toStdString()).value_or(0);
}

void FormPeriod::Refresh()
{
    const double value = Value();
    result_->setText(QString::fromStdString(GetIncrementText(dateTime_, true, value, "")));
    {
        const QSignalBlocker blocker(all_);
        all_->setChecked(value == 0);
    }
    const bool inRange = range_->isChecked();
    edit_->setEnabled(!inRange);
    all_->setEnabled(!inRange && value != 0);
    change_->setEnabled(inRange || range_->isEnabled());
    if (!range_->isEnabled())
        change_->setEnabled(false);
}

void FormPeriod::Changed()
{
    Refresh();
    if (OnChange)
        OnChange();
}

void FormPeriod::ChangeRange()
{
    range_->setChecked(true);
    AxisIncrement dialog(this);
    dialog.setWindowTitle("Period range");
    dialog.isDateTime = dateTime_;
    dialog.exactDateTime = true;
    dialog.increment = Value();
    dialog.stepIndex = FindDateTimeStep(dialog.increment);
    if (dialog.exec() == QDialog::Accepted) {
        edit_->setText(QString::fromStdString(platform::FloatToStr(dialog.increment)));
        dateTime_ = dialog.isDateTime;
    }
    Changed();
}

void FormPeriod::WriteTo(PlotFunction& function) const
{
    function.BeginUpdate();
    function.SetPeriodAlign(static_cast<FunctionPeriodAlign>(std::max(0, align_->checkedId())));
    function.SetPeriodStyle(range_->isChecked() ? FunctionPeriodStyle::psRange : FunctionPeriodStyle::psNumPoints);
    // A text that is no number leaves the period as it was.
    if (platform::ParseFloat(edit_->text().trimmed().toStdString()))
        function.SetPeriod(Value());
    function.EndUpdate();
}

PlotFuncEditor::PlotFuncEditor(QWidget* parent, ChartSeries& series) : BaseSourceEditor(parent), series_(series)
{
    SetSeries(&series);
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == &SourceList())
            label->setText("&Functions:");
    pages_ = new QTabWidget;
    auto* sourcesTab = new QWidget;
    auto* sourcesLayout = new QVBoxLayout(sourcesTab);
    sourcesLayout->setContentsMargins(0, 0, 0, 0);
    select_ = new SelectListForm;
    sourcesLayout->addWidget(select_);
    options_ = new QWidget;
    auto* optionsLayout = new QVBoxLayout(options_);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    pages_->addTab(sourcesTab, "Source Series");
    pages_->addTab(options_, "Options");
    Body().addWidget(pages_);
    select_->OnChange = [this] { Changed(); };
    platform::Connect(&SourceList(), &QComboBox::activated, this, [this] { FunctionChosen(); });
    platform::Connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            OptionsShown();
    });
    Fill();
}

ChartSeries* PlotFuncEditor::Candidate(int index) const
{
    return index >= 0 && index < static_cast<int>(candidates_.size()) ? candidates_[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

void PlotFuncEditor::Fill()
{
    QStringList names{CopyFunction};
    for (const FunctionType& type : FunctionTypes())
        names << type.description;
    names.sort();
    SourceList().clear();
    SourceList().addItems(names);
    const FunctionType* current = FunctionTypeOf(series_);
    SourceList().setCurrentIndex(SourceList().findText(current ? current->description : CopyFunction));

    candidates_.clear();
    select_->Available().clear();
    select_->Selected().clear();
    const std::vector<ChartSeries*> sources = series_.DataSources();
    Chart* chart = series_.ParentChart();
    if (chart) {
        for (ChartSeries* other : chart->SeriesList())
            if (other != &series_ && chart->IsValidDataSource(series_, *other))
                candidates_.push_back(other);
    }
    auto add = [this](QListWidget& list, ChartSeries* series) {
        const auto found = std::find(candidates_.begin(), candidates_.end(), series);
        if (found == candidates_.end())
            return;
        auto* item = new QListWidgetItem(SeriesTitleOrName(*series));
        item->setData(Qt::UserRole, static_cast<int>(found - candidates_.begin()));
        list.addItem(item);
    };
    for (ChartSeries* source : sources)
        add(select_->Selected(), source);
    for (ChartSeries* other : candidates_)
        if (std::find(sources.begin(), sources.end(), other) == sources.end())
            add(select_->Available(), other);
    select_->EnableButtons();
    pages_->setTabVisible(1, current != nullptr);
    ApplyButton().setEnabled(false);
}

const FunctionType* PlotFuncEditor::ChosenFunction() const
{
    const QString text = const_cast<PlotFuncEditor*>(this)->SourceList().currentText();
    for (const FunctionType& type : FunctionTypes())
        if (text == type.description)
            return &type;
    return nullptr;
}

void PlotFuncEditor::Changed()
{
    ApplyButton().setEnabled(true);
}

void PlotFuncEditor::FunctionChosen()
{
    const FunctionType* chosen = ChosenFunction();
    pages_->setTabVisible(1, chosen != nullptr);
    if (period_ && chosen)
        period_->SetCaption(chosen->description);
    Changed();
}

void PlotFuncEditor::OptionsShown()
{
    if (ApplyButton().isEnabled())
        Apply();
    auto* function = dynamic_cast<PlotFunction*>(series_.Function());
    if (period_ || !function)
        return;
    ChartSeries* source = series_.DataSource();
    period_ = new FormPeriod(options_, *function, source && source->XValues().DateTime());
    if (const FunctionType* type = FunctionTypeOf(series_))
        period_->SetCaption(type->description);
    period_->OnChange = [this] { Changed(); };
    options_->layout()->addWidget(period_);
    ApplyButton().setEnabled(false);
}

void PlotFuncEditor::Apply()
{
    Chart* chart = series_.ParentChart();
    std::vector<ChartSeries*> chosen;
    for (int i = 0; i < select_->Selected().count(); ++i)
        if (ChartSeries* source = Candidate(select_->Selected().item(i)->data(Qt::UserRole).toInt()))
            chosen.push_back(source);
    if (!chosen.empty()) {
        if (chart)
            for (ChartSeries* source : chosen)
                chart->CheckCircularSource(*source, series_);
        for (ChartSeries* old : series_.DataSources())
            series_.RemoveDataSource(old);
        for (ChartSeries* source : chosen)
            series_.AddDataSource(source);
    } else {
        series_.SetDataSource(nullptr);
    }
    // The function first: the period editor then writes to the function that the series holds now.
    const FunctionType* type = ChosenFunction();
    if (!type) {
        series_.SetFunction(nullptr);
        if (period_) {
            delete period_;
            period_ = nullptr;
        }
        series_.CheckDataSource();
    } else if (type == FunctionTypeOf(series_)) {
        series_.CheckDataSource();
    } else {
        CreateSeriesFunction(series_, *type);
    }
    if (period_)
        if (auto* function = dynamic_cast<PlotFunction*>(series_.Function()))
            period_->WriteTo(*function);
    BaseSourceEditor::Apply();
}

} // namespace chart::editors
