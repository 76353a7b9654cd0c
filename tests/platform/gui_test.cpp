#include "platform/gui/colors.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/help_window.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QComboBox>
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

// Qt's own file dialog lists its folder on a thread of its own. The Qt that the tests link is not built for the
// thread sanitizer, which then sees that thread's memory without its locks and reports races that are not there; the
// tests of the real dialog run in the other builds.
#if defined(__SANITIZE_THREAD__)
constexpr bool QtThreadsAreHidden = true;
#else
constexpr bool QtThreadsAreHidden = false;
#endif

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

TEST(Dialogs, AFilterNamesTheExtensionThatANameGetsOnce)
{
    const QString filter =
        "Enhanced (*.emf)|*.emf|Native|*.CHT|Data|*.dat;*.DAT|Both|*.dat;*.csv|All|*.*|Any|*|Odd|*.d?t";
    const struct {
        int index;
        const char* extension;
    } filters[] = {{1, "emf"}, {2, "cht"}, {3, "dat"}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {0, ""}, {8, ""}};
    for (const auto& f : filters)
        EXPECT_EQ(FilterExtension(filter, f.index), f.extension) << f.index;
    const struct {
        const char* name;
        const char* extension;
        const char* result;
    } names[] = {{"g4", "wmf", "g4.wmf"},
                 {"g4.x", "wmf", "g4.x.wmf"},
                 {"g4.x.wmf", "wmf", "g4.x.wmf"},
                 {"G4.WMF", "wmf", "G4.WMF"},
                 {"d.csv", "txt", "d.csv.txt"},
                 {"a.b/cwmf", "wmf", "a.b/cwmf.wmf"},
                 {"R\u00E9c\u00B0", "xls", "R\u00E9c\u00B0.xls"},
                 {"plain", "", "plain"}};
    for (const auto& n : names)
        EXPECT_EQ(WithExtension(QString::fromUtf8(n.name), n.extension), QString::fromUtf8(n.result)) << n.name;
}

// Qt's dialog gives a bare name one extension, chosen once; the save dialog's follows the filter that the user picks.
TEST(Dialogs, TheExtensionOfABareNameFollowsTheFilterPicked)
{
    if (QtThreadsAreHidden)
        GTEST_SKIP() << "Qt's file dialog works on a thread that the thread sanitizer cannot follow";
    QFileDialog dialog;
    FileRequest request;
    request.purpose = FileRequest::Purpose::Save;
    request.filter = "Bitmaps (*.bmp)|*.bmp|Enhanced Metafiles (*.emf)|*.emf|All files|*.*";
    request.filterIndex = 2;
    request.defaultExtension = "emf";
    request.extensionFollowsFilter = true;
    ConfigureFileDialog(dialog, request);
    EXPECT_EQ(dialog.defaultSuffix(), "emf");
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_TRUE(types);
    dialog.show();
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Up);
    EXPECT_EQ(dialog.selectedNameFilter(), "Bitmaps (*.bmp)");
    EXPECT_EQ(dialog.defaultSuffix(), "bmp");
    QTest::keyClick(types, Qt::Key_Down);
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(dialog.selectedNameFilter(), "All files (*)");
    EXPECT_EQ(dialog.defaultSuffix(), "emf") << "a filter without an extension gives the one asked for";
}

TEST(Dialogs, AFileDialogShowsTheSizeTypeAndDateOfItsFilesWhole)
{
    if (QtThreadsAreHidden)
        GTEST_SKIP() << "Qt's file dialog works on a thread that the thread sanitizer cannot follow";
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
