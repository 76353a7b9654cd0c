#include "chart/editors/chart_editor.h"
#include "chart/editors/tools_page.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace chart::editors {
namespace {

/// A tool of the test's own, numbered so that rows and places can be told apart.
class NumberedTool : public ChartTool {
public:
    explicit NumberedTool(QString text, bool withEditor) : text_(std::move(text)), withEditor_(withEditor) {}
    QString Description() const override { return text_; }
    std::string EditorClassName() const override { return withEditor_ ? "TNumberedToolEditor" : "TNoSuchEditor"; }

private:
    QString text_;
    bool withEditor_;
};

struct Tools : ::testing::Test {
    support::ScriptedDialogs boxes;
    ChartWidget widget;
    Chart& chart = widget.Chart();

    void SetUp() override
    {
        widget.setObjectName("ToolChart");
        ChartToolTypes::Instance().Add({"Marker", [] { return std::make_unique<NumberedTool>("Marker", true); }});
        ChartToolTypes::Instance().Add({"Cursor", [] { return std::make_unique<NumberedTool>("Cursor", false); }});
        ToolEditors()["TNumberedToolEditor"] = [](QWidget* parent, ChartTool& tool) -> QWidget* {
            auto* editor = new QLabel(parent);
            editor->setObjectName("ToolEditor");
            editor->setText(QString::fromStdString(tool.name));
            return editor;
        };
    }
    void TearDown() override
    {
        AnswerToolsGallery = nullptr;
        ChartToolTypes::Instance().Clear();
        ToolEditors().clear();
    }
    void AddTools(int count)
    {
        for (int i = 1; i <= count; ++i)
            chart.Tools().Add(std::make_unique<NumberedTool>(QString("Tool %1").arg(i), false));
    }
    static QStringList Rows(QListWidget& list)
    {
        QStringList rows;
        for (int i = 0; i < list.count(); ++i)
            rows << list.item(i)->text();
        return rows;
    }
    QStringList ChartOrder() const
    {
        QStringList order;
        for (int i = 0; i < chart.Tools().Count(); ++i)
            order << chart.Tools().GetTool(i).Description();
        return order;
    }
};

TEST_F(Tools, TheTabShowsOnlyOnceAToolTypeIsRegistered)
{
    for (const bool registered : {false, true}) {
        if (!registered)
            ChartToolTypes::Instance().Clear();
        else
            SetUp();
        bool visible = !registered;
        ChartEditor editor;
        editor.SetChart(&widget);
        editor.OnShow = [&](ChartEditForm& form) {
            QTimer::singleShot(0, &form, [&] {
                visible = form.Tabs().isTabVisible(otTools);
                form.CloseButton().click();
            });
        };
        editor.Execute();
        EXPECT_EQ(visible, registered);
    }
}

TEST_F(Tools, TheGalleryListsTheTypesSortedAndAddsTheChosenOne)
{
    PlotToolsGallery gallery;
    EXPECT_EQ(gallery.windowTitle(), "Chart Tools Gallery");
    EXPECT_THAT(Rows(gallery.List()), ElementsAre("Cursor", "Marker"));
    EXPECT_TRUE(gallery.AddButton().isDefault());
    gallery.List().setCurrentRow(1);
    EXPECT_EQ(gallery.ChosenType(), 0u);

    FormPlotTools page(nullptr, chart);
    page.show();
    EXPECT_FALSE(page.DeleteButton().isEnabled());
    EXPECT_FALSE(page.ActiveBox().isEnabled());
    AnswerToolsGallery = [](PlotToolsGallery& shown) {
        shown.List().setCurrentRow(1);
        return true;
    };
    page.AddTool();
    page.AddTool();
    ASSERT_EQ(chart.Tools().Count(), 2);
    EXPECT_EQ(chart.Tools().GetTool(1).name, "ChartTool2");
    EXPECT_EQ(chart.Tools().GetTool(1).ParentChart(), &chart);
    EXPECT_EQ(page.List().currentRow(), 1);
    // The new tool's editor is open on it.
    ASSERT_NE(page.ToolEditor(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(page.ToolEditor())->text(), "ChartTool2");
    EXPECT_TRUE(page.DeleteButton().isEnabled());

    AnswerToolsGallery = [](PlotToolsGallery&) { return false; };
    page.AddTool();
    EXPECT_EQ(chart.Tools().Count(), 2);
}

TEST_F(Tools, SelectingShowsTheStateAndTheEditorThatTheToolNames)
{
    AddTools(2);
    chart.Tools().GetTool(1).SetActive(false);
    chart.Tools().Add(std::make_unique<NumberedTool>("Marker", true)).name = "Pin";
    FormPlotTools page(nullptr, chart);
    page.show();
    EXPECT_THAT(Rows(page.List()), ElementsAre("Tool 1", "Tool 2", "Marker"));
    EXPECT_EQ(page.List().currentRow(), 0);
    EXPECT_TRUE(page.ActiveBox().isChecked());
    EXPECT_FALSE(page.UpButton().isEnabled());
    EXPECT_TRUE(page.DownButton().isEnabled());
    page.List().setCurrentRow(1);
    EXPECT_FALSE(page.ActiveBox().isChecked());
    EXPECT_EQ(page.ToolEditor(), nullptr);
    page.ActiveBox().click();
    EXPECT_TRUE(chart.Tools().GetTool(1).Active());
    page.List().setCurrentRow(2);
    ASSERT_NE(page.ToolEditor(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(page.ToolEditor())->text(), "Pin");
    EXPECT_FALSE(page.DownButton().isEnabled());
    // Showing the page again keeps the choice.
    page.hide();
    page.show();
    EXPECT_EQ(page.List().currentRow(), 2);
}

TEST_F(Tools, DeletingAsksAndSelectsTheToolAboveOrTheLast)
{
    // deleted row -> the row selected afterwards, of the three that stay
    const struct {
        int deleted;
        int selected;
    } cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 2}};
    for (const auto& c : cases) {
        chart.Tools().Clear();
        AddTools(4);
        FormPlotTools page(nullptr, chart);
        page.show();
        page.List().setCurrentRow(c.deleted);
        boxes.answers = {gui::Answer::Yes};
        page.DeleteTool();
        EXPECT_EQ(boxes.questions.back().text, QString("Delete Tool %1 ?").arg(c.deleted + 1));
        ASSERT_EQ(chart.Tools().Count(), 3);
        EXPECT_FALSE(ChartOrder().contains(QString("Tool %1").arg(c.deleted + 1)));
        EXPECT_EQ(Rows(page.List()), ChartOrder());
        EXPECT_EQ(page.List().currentRow(), c.selected) << "deleted " << c.deleted;
    }

    FormPlotTools page(nullptr, chart);
    page.show();
    boxes.answers = {gui::Answer::No};
    page.DeleteTool();
    EXPECT_EQ(chart.Tools().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        boxes.answers = {gui::Answer::Yes};
        page.DeleteTool();
    }
    EXPECT_EQ(chart.Tools().Count(), 0);
    EXPECT_EQ(page.List().count(), 0);
    EXPECT_FALSE(page.DeleteButton().isEnabled());
    EXPECT_FALSE(page.ActiveBox().isEnabled());
    EXPECT_FALSE(page.UpButton().isEnabled());
    EXPECT_FALSE(page.DownButton().isEnabled());
}

TEST_F(Tools, TheArrowsExchangeInTheListAndInTheChart)
{
    AddTools(3);
    FormPlotTools page(nullptr, chart);
    page.show();
    page.List().setCurrentRow(1);
    page.DownButton().click();
    EXPECT_THAT(ChartOrder(), ElementsAre("Tool 1", "Tool 3", "Tool 2"));
    EXPECT_EQ(Rows(page.List()), ChartOrder());
    EXPECT_EQ(page.List().currentRow(), 2);
    EXPECT_FALSE(page.DownButton().isEnabled());
    page.UpButton().click();
    page.UpButton().click();
    EXPECT_THAT(ChartOrder(), ElementsAre("Tool 2", "Tool 1", "Tool 3"));
    EXPECT_EQ(Rows(page.List()), ChartOrder());
    EXPECT_EQ(page.List().currentRow(), 0);
    EXPECT_FALSE(page.UpButton().isEnabled());
}

TEST_F(Tools, TheEditorEmbedsThePageOnTheToolsTab)
{
    AddTools(1);
    ChartEditor editor;
    editor.SetChart(&widget);
    editor.defaultTab = cetTools;
    bool embedded = false;
    editor.OnShow = [&](ChartEditForm& form) {
        QTimer::singleShot(0, &form, [&] {
            embedded = form.Tabs().currentIndex() == otTools && form.ToolsPage() && form.ToolsPage()->isVisible() &&
                       form.ToolsPage()->List().count() == 1;
            form.CloseButton().click();
        });
    };
    editor.Execute();
    EXPECT_TRUE(embedded);

    // Hidden as asked, even with a type registered.
    editor.hideTabs = TabBit(cetTools);
    bool visible = true;
    editor.OnShow = [&](ChartEditForm& form) {
        QTimer::singleShot(0, &form, [&] {
            visible = form.Tabs().isTabVisible(otTools);
            form.CloseButton().click();
        });
    };
    editor.Execute();
    EXPECT_FALSE(visible);
}

} // namespace
} // namespace chart::editors
