// The "Tools" tab of the chart editor: the chart's tools in their order, adding one of a registered type through a
// small gallery, deleting, switching on and off and reordering them, and the editor that the selected tool names.
#pragma once

#include "chart/panel/chart.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QCheckBox;
class QListWidget;
class QPushButton;
class QToolButton;

namespace chart::editors {

/// Makes the editor of a tool inside `parent`.
using ToolEditorFactory = std::function<QWidget*(QWidget* parent, ChartTool& tool)>;
/// The tool editors by the class names that tools give; whoever registers a tool type registers its editor here.
std::map<std::string, ToolEditorFactory>& ToolEditors();

/// Lists every registered tool type, sorted by description, for picking one.
class PlotToolsGallery : public QDialog {
    Q_OBJECT

public:
    explicit PlotToolsGallery(QWidget* parent = nullptr);

    QListWidget& List() { return *list_; }
    QPushButton& AddButton() { return *add_; }
    /// The index in the tool-type registry of the chosen row; none without a row.
    std::optional<std::size_t> ChosenType() const;

private:
    QListWidget* list_;
    QPushButton* add_;
};

/// Shows the gallery; the registry index of the chosen type, or none when cancelled.
std::optional<std::size_t> ShowToolsGallery(QWidget* owner);
/// Answers the tools gallery in place of the user: it may pick a row and returns true for Add. Null: the user does.
inline std::function<bool(PlotToolsGallery&)> AnswerToolsGallery;

class FormPlotTools : public QWidget {
    Q_OBJECT

public:
    FormPlotTools(QWidget* parent, Chart& chart);
    ~FormPlotTools() override;

    QListWidget& List() { return *list_; }
    QPushButton& AddButton() { return *add_; }
    QPushButton& DeleteButton() { return *delete_; }
    QCheckBox& ActiveBox() { return *active_; }
    QToolButton& UpButton() { return *up_; }
    QToolButton& DownButton() { return *down_; }
    /// The selected tool's editor; null when it names none that is registered.
    QWidget* ToolEditor() const { return editor_; }
    ChartTool* CurrentTool() const;

    /// Shows the selected tool: its state and its editor.
    void ToolSelected();
    void AddTool();
    void DeleteTool();
    /// Exchanges the selected tool with the one above (-1) or below (+1).
    void MoveTool(int step);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void Select(int row);
    void DropEditor();
    void UpdateButtons();

    Chart& chart_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* delete_;
    QCheckBox* active_;
    QToolButton* up_;
    QToolButton* down_;
    QWidget* editorArea_;
    QWidget* editor_ = nullptr;
    bool filling_ = false;
    bool shown_ = false;
};

} // namespace chart::editors
