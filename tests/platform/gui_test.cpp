#include "platform/gui/colors.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gmock/gmock.h>

namespace gui {
namespace {

TEST(Colors, StoredColoursAreBlueGreenRedAndSystemRolesFollowTheTheme)
{
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(FromQColor(QColor(0x99, 0x66, 0x33)), 0x00336699);
    EXPECT_EQ(ToQColor(clNone).alpha(), 0);
    EXPECT_EQ(ToQColor(clWindow), QApplication::palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(ColorToRgb(clBtnFace), FromQColor(QApplication::palette().color(QPalette::Button)));
    EXPECT_EQ(ColorToRgb(clTeal), clTeal);
}

TEST(Dialogs, FiltersBecomeQtNameFilters)
{
    EXPECT_THAT(ToNameFilters("Data files (*.dat)|*.dat;*.csv|All files (*.*)|*.*"),
                testing::ElementsAre("Data files (*.dat *.csv)", "All files (*)"));
    EXPECT_THAT(ToNameFilters("Programs|*.DLD"), testing::ElementsAre("Programs (*.DLD)"));
    EXPECT_THAT(ToNameFilters(""), testing::IsEmpty());
    EXPECT_THAT(ToNameFilters("Dangling description"), testing::IsEmpty());
}

TEST(Dialogs, AFileDialogShowsTheSizeTypeAndDateOfItsFilesWhole)
{
    const std::string file = support::MakeFile("files/a rather long name of a data file, 2024.dat", "1,2\r\n");
    support::MakeFile("files/site.fsl", "h\r\n");
    QFileDialog dialog;
    ConfigureFileDialog(dialog, {.title = "Open",
                                 .filter = "All files (*.*)|*.*",
                                 .folder = QString::fromStdString(support::WorkPath("files"))});
    dialog.show();
    auto* list = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(list, nullptr);
    QHeaderView* header = list->header();
    // Each column as wide as its widest text, and the list as wide as its columns.
    const auto whole = [&] {
        if (list->model()->rowCount(list->rootIndex()) < 2)
            return false;
        const QFontMetrics metrics(list->font());
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            for (int column = 1; column < header->count(); ++column)
                if (header->sectionSize(column) <
                    metrics.horizontalAdvance(list->model()->index(row, column, list->rootIndex()).data().toString()))
                    return false;
        return header->length() <= list->viewport()->width();
    };
    EXPECT_TRUE(support::Eventually(whole))
        << "the list is " << list->viewport()->width() << " wide for columns of " << header->length();
}

TEST(HelpWindow, OpensAtTheTopicAskedFor)
{
    HelpWindow help("# Guide\n\nIntro\n\n## Opening files\n\nText\n\n## Printing\n\nMore\n", nullptr);
    EXPECT_TRUE(help.ShowTopic("printing"));
    EXPECT_EQ(help.CurrentTopic(), "Printing");
    EXPECT_FALSE(help.ShowTopic("Nowhere"));
    EXPECT_EQ(help.CurrentTopic(), "Guide");
}

TEST(HelpWindow, F1OnAQuestionWithHelpOpensItsTopicAndLeavesTheQuestionOpen)
{
    // The real box, whose keys are the subject.
    Dialogs* scripted = SetCurrentDialogs(nullptr);
    SetHelpFile(QString::fromStdString(support::MakeFile("guide.md", "# Guide\n\nIntro\n\n## Erasing\n\nText\n")));
    QString topic;
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_F1);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* help = qobject_cast<HelpWindow*>(top); help != nullptr && help->isVisible())
                topic = help->CurrentTopic();
        CloseHelp();
        stillOpen = QApplication::activeModalWidget() == box;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(Ask({MessageKind::Information, "Erase it first.", {Answer::Ok}, {}, "Erasing"}), Answer::Ok);
    EXPECT_EQ(topic, "Erasing");
    EXPECT_TRUE(stillOpen);
    SetCurrentDialogs(scripted);
}

} // namespace
} // namespace gui
