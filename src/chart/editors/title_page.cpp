#include "chart/editors/title_page.h"

#include "platform/connect.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace chart::editors {
namespace {

// The radio buttons read left, centre, right; the chart numbers the alignments otherwise.
constexpr Alignment AlignmentOfButton[3] = {Alignment::taLeftJustify, Alignment::taCenter, Alignment::taRightJustify};

int ButtonOfAlignment(Alignment alignment)
{
    for (int i = 0; i < 3; ++i)
        if (AlignmentOfButton[i] == alignment)
            return i;
    return 1;
}

} // namespace

FormPlotTitle::FormPlotTitle(QWidget* parent, ChartTitle& title, Chart& chart)
    : QWidget(parent), chart_(chart), title_(&title)
{
    bindings_.active = false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    selector_ = new QComboBox;
    selector_->addItems({"Title", "SubTitle", "SubFoot", "Foot"});
    layout->addWidget(selector_, 0, Qt::AlignLeft);
    pages_ = new QTabWidget;
    layout->addWidget(pages_, 1);

    auto* style = new QWidget;
    auto* grid = new QGridLayout(style);
    auto* visible = new QCheckBox("&Visible");
    bindings_.Check(*visible, [this] { return title_->Visible(); }, [this](bool on) { title_->SetVisible(on); });
    auto* adjust = new QCheckBox("&Adjust Frame");
    bindings_.Check(*adjust, [this] { return title_->AdjustFrame(); }, [this](bool on) { title_->SetAdjustFrame(on); });
    auto* alignBox = new QGroupBox("Alignment:");
    auto* align = MakeRadios(*alignBox, {"&Left", "&Center", "&Right"});
    bindings_.Radio(
        *align, [this] { return ButtonOfAlignment(title_->Alignment()); },
        [this](int id) { title_->SetAlignment(AlignmentOfButton[id]); });
    memo_ = new QPlainTextEdit;
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Text is replaced only when its lines differ, so that refilling the memo notifies nothing.
    bindings_.Lines(
        *memo_, [this] { return title_->Text().join('\n'); },
        [this](const QString& text) {
            const QStringList lines = text.split('\n');
            if (lines != title_->Text())
                title_->SetText(lines);
        });
    auto* memoLabel = new QLabel("&Text:");
    memoLabel->setBuddy(memo_);
    grid->addWidget(memoLabel, 0, 0);
    grid->addWidget(memo_, 1, 0, 4, 1);
    grid->addWidget(visible, 1, 1);
    grid->addWidget(adjust, 2, 1);
    grid->addWidget(alignBox, 3, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    pages_->addTab(style, "Style");

    auto* position = new QWidget;
    auto* form = new QFormLayout(position);
    auto* custom = new QCheckBox("&Custom:");
    bindings_.Check(
        *custom, [this] { return title_->CustomPosition(); }, [this](bool on) { title_->SetCustomPosition(on); });
    left_ = MakeSpin(-1000, 1000, 5);
    top_ = MakeSpin(-1000, 1000, 5);
    bindings_.Spin(
        *left_, [this] { return title_->Left(); },
        [this](int value) {
            if (value != title_->Left())
                title_->SetLeft(value);
        });
    bindings_.Spin(
        *top_, [this] { return title_->Top(); },
        [this](int value) {
            if (value != title_->Top())
                title_->SetTop(value);
        });
    form->addRow(custom);
    form->addRow("L&eft:", left_);
    form->addRow("T&op:", top_);
    pages_->addTab(position, "Position");
    shape_ = EmbedShapeEditor(*pages_, *title_);
    bindings_.Rules = [this] {
        left_->setEnabled(title_->CustomPosition());
        top_->setEnabled(title_->CustomPosition());
    };
    platform::Connect(selector_, &QComboBox::activated, this, [this](int index) { Select(index); });
}

ChartTitle& FormPlotTitle::TitleAt(int index)
{
    switch (index) {
    case 1: return chart_.SubTitle();
    case 2: return chart_.SubFoot();
    case 3: return chart_.Foot();
    default: return chart_.Title();
    }
}

void FormPlotTitle::Select(int index)
{
    title_ = &TitleAt(index);
    {
        const QSignalBlocker blocker(selector_);
        selector_->setCurrentIndex(index);
    }
    Refresh();
}

void FormPlotTitle::Refresh()
{
    bindings_.Fill();
    shape_->RefreshControls(*title_);
}

void FormPlotTitle::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    for (int i = 0; i < 4; ++i)
        if (&TitleAt(i) == title_)
            Select(i);
    bindings_.active = true;
}

} // namespace chart::editors
