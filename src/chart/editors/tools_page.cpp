#include "chart/editors/tools_page.h"

#include "chart/editors/editor_routines.h"
#include "chart/panel/routines.h"
#include "platform/connect.h"
#include "platform/gui/colors.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace chart::editors {
namespace {

/// A tool has no colour of its own: its swatch is the same for all.
QIcon ToolIcon()
{
    return QIcon(SwatchPixmap(gui::ToQColor(clSilver)));
}

} // namespace

std::map<std::string, ToolEditorFactory>& ToolEditors()
{
    static std::map<std::string, ToolEditorFactory> editors;
    return editors;
}

PlotToolsGallery::PlotToolsGallery(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Chart Tools Gallery");
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget;
    list_->setIconSize(QSize(16, 12));
    const auto& types = ChartToolTypes::Instance().Items();
    for (std::size_t i = 0; i < types.size(); ++i) {
        auto* row = new QListWidgetItem(ToolIcon(), types[i].description);
        row->setData(Qt::UserRole, static_cast<qulonglong>(i));
        list_->addItem(row);
    }
    list_->sortItems();
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton("&Add");
    add_->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    platform::Connect(add_, &QPushButton::clicked, this, [this] { accept(); });
    platform::Connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    platform::Connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(300, 320);
}

std::optional<std::size_t> PlotToolsGallery::ChosenType() const
{
    const QListWidgetItem* row = list_->currentItem();
    if (!row)
        return std::nullopt;
    return static_cast<std::size_t>(row->data(Qt::UserRole).toULongLong());
}

std::optional<std::size_t> ShowToolsGallery(QWidget* owner)
{
    PlotToolsGallery gallery(owner);
    const bool added = AnswerToolsGallery ? AnswerToolsGallery(gallery) : gallery.exec() == QDialog::Accepted;
    return added ? gallery.ChosenType() : std::nullopt;
}

FormPlotTools::FormPlotTools(QWidget* parent, Chart& chart) : QWidget(parent), chart_(chart)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    add_ = new QPushButton("&Add...");
    delete_ = new QPushButton("&Delete");
    active_ = new QCheckBox("A&ctive");
    up_ = new QToolButton;
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton;
    down_->setArrowType(Qt::DownArrow);
    top->addWidget(add_);
    top->addWidget(delete_);
    top->addWidget(active_);
    top->addStretch();
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setAutoRaise(true);
        top->addWidget(arrow);
    }
    layout->addLayout(top);
    auto* body = new QHBoxLayout;
    list_ = new QListWidget;
    list_->setIconSize(QSize(16, 12));
    list_->setMaximumWidth(180);
    editorArea_ = new QWidget;
    auto* editorLayout = new QVBoxLayout(editorArea_);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(list_);
    body->addWidget(editorArea_, 1);
    layout->addLayout(body, 1);
    platform::Connect(add_, &QPushButton::clicked, this, [this] { AddTool(); });
    platform::Connect(delete_, &QPushButton::clicked, this, [this] { DeleteTool(); });
    platform::Connect(up_, &QToolButton::clicked, this, [this] { MoveTool(-1); });
    platform::Connect(down_, &QToolButton::clicked, this, [this] { MoveTool(1); });
    platform::Connect(active_, &QCheckBox::clicked, this, [this](bool on) {
        if (ChartTool* tool = CurrentTool())
            tool->SetActive(on);
    });
    platform::Connect(list_, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_)
            ToolSelected();
    });
    UpdateButtons();
}

FormPlotTools::~FormPlotTools()
{
    // The editor may look at its tool while it goes; the tool stays with the chart.
    DropEditor();
}

ChartTool* FormPlotTools::CurrentTool() const
{
    const int row = list_->currentRow();
    return row >= 0 && row < chart_.Tools().Count() ? &chart_.Tools().GetTool(row) : nullptr;
}

void FormPlotTools::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once: later shows of the tab keep the tool that the user chose.
    if (shown_)
        return;
    shown_ = true;
    Fill();
    Select(0);
}

void FormPlotTools::Fill()
{
    filling_ = true;
    list_->clear();
    for (int i = 0; i < chart_.Tools().Count(); ++i)
        list_->addItem(new QListWidgetItem(ToolIcon(), chart_.Tools().GetTool(i).Description()));
    filling_ = false;
}

void FormPlotTools::Select(int row)
{
    {
        const QSignalBlocker blocker(list_);
        list_->setCurrentRow(row >= 0 && row < list_->count() ? row : -1);
    }
    ToolSelected();
}

void FormPlotTools::DropEditor()
{
    delete editor_;
    editor_ = nullptr;
}

void FormPlotTools::ToolSelected()
{
    ChartTool* tool = CurrentTool();
    {
        const QSignalBlocker blocker(active_);
        active_->setChecked(tool && tool->Active());
    }
    DropEditor();
    if (tool) {
        const auto found = ToolEditors().find(tool->EditorClassName());
        if (found != ToolEditors().end())
            editor_ = found->second(editorArea_, *tool);
        if (editor_) {
            editorArea_->layout()->addWidget(editor_);
            editor_->show();
        }
    }
    UpdateButtons();
}

void FormPlotTools::UpdateButtons()
{
    const bool any = chart_.Tools().Count() > 0;
    delete_->setEnabled(any);
    active_->setEnabled(any);
    const int row = list_->currentRow();
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row < list_->count() - 1);
}

void FormPlotTools::AddTool()
{
    const std::optional<std::size_t> chosen = ShowToolsGallery(window());
    const auto& types = ChartToolTypes::Instance().Items();
    if (!chosen || *chosen >= types.size())
        return;
    std::unique_ptr<ChartTool> created = types[*chosen].create();
    created->name = GetNewComponentName(chart_, "ChartTool");
    ChartTool& tool = chart_.Tools().Add(std::move(created));
    Fill();
    Select(chart_.Tools().IndexOf(tool));
}

void FormPlotTools::DeleteTool()
{
    ChartTool* tool = CurrentTool();
    if (!tool || !ConfirmDelete(tool->Description()))
        return;
    const int deleted = list_->currentRow();
    DropEditor();
    chart_.Tools().Remove(*tool).reset();
    Fill();
    // The one above the deleted tool; after the first or the second, the last.
    const int count = chart_.Tools().Count();
    Select(count == 0 ? -1 : deleted <= 1 ? count - 1 : deleted - 1);
}

void FormPlotTools::MoveTool(int step)
{
    const int row = list_->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= chart_.Tools().Count())
        return;
    chart_.Tools().Exchange(row, other);
    filling_ = true;
    QListWidgetItem* moved = list_->takeItem(row);
    list_->insertItem(other, moved);
    filling_ = false;
    Select(other);
}

} // namespace chart::editors
