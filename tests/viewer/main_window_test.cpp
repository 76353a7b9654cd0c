#include "viewer/main_window/main_window.h"

#include "controls/gradient_caption.h"
#include "controls/speed_button.h"
#include "controls/spin_edits.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/gui/help_window.h"
#include "platform/mailbox.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/scope.h"
#include "platform/trace.h"
#include "platform/wait.h"
#include "platform/window_message.h"
#include "tvx/server_owner.h"
#include "viewer/dialogs/convert_dialog.h"
#include "viewer/dialogs/file_info_dialog.h"
#include "viewer/dialogs/fsl_dialog.h"
#include "viewer/dialogs/fsl_warning.h"
#include "viewer/dialogs/times_form.h"
#include "viewer/graph/graph_controller.h"
#include "viewer/graph/graph_window.h"
#include "viewer/main_window/column_heading.h"
#include "viewer/printing/print_preview_window.h"
#include "viewerlink/lumo_map_client.h"
#include "viewerlink/lumo_map_server.h"

#include "dark_palette.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"
#include "window_rig.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpontaneKeyEvent>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace viewer {
namespace {

using support::Eventually;
using support::MakeFile;
using support::WorkPath;
using testing::HasSubstr;

/// Array 101 with its year, day, hour-minute and seconds in fields 2 to 5.
std::string Records(int count)
{
    const std::string year = std::to_string(QDate::currentDate().year());
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "101," + year + ",155," + std::to_string(1200 + i % 59) + ",15\r\n";
    return text;
}

class MainWindowTest : public testing::Test {
protected:
    std::unique_ptr<MainWindow> Make(CommandLine line = {})
    {
        auto window = std::make_unique<MainWindow>(std::move(line), WorkPath("work/"));
        window->resize(1000, 600);
        window->show();
        return window;
    }

    static void Open(MainWindow& window, const std::string& file, bool asText = false)
    {
        if (asText) {
            window.ChooseTextFile = [file](const std::string&, const std::string&) { return file; };
            window.OpenAsText();
        } else {
            window.ExecOpenDialog = [file](FslDialog& dialog) {
                dialog.WarnNoFsl = [](const std::string&) { return false; };
                return dialog.CanCloseCheck(file);
            };
            window.OpenFile();
        }
    }

    std::string IniText() const
    {
        return platform::FileExists(WorkPath("work/sys/inifiles/Lumo.ini"))
                   ? platform::ReadWholeFile(WorkPath("work/sys/inifiles/Lumo.ini"))
                   : std::string();
    }

    /// Opens a followed file of 30 lines, which show at once, and appends 5 more: the file counts them while the
    /// window still shows 30, as the next count waits for the change timer.
    void OpenFollowedAndAppend(const std::string& name, std::unique_ptr<MainWindow>& window, std::string& path)
    {
        std::string lines;
        for (int i = 0; i < 30; ++i)
            lines += "101,2024,155," + std::to_string(1200 + i) + ",15\r\n";
        path = MakeFile(name, lines);
        window = Make({.follow = true});
        // The open waits 200 ms, well short of the change timer's second: the first count is shown by then.
        Open(*window, path);
        ASSERT_EQ(window->Viewer().LineCount(), 30);
        for (int i = 0; i < 5; ++i)
            support::AppendToFile(path, "101,2024,155,1300,15\r\n");
        ASSERT_TRUE(Eventually([&] { return window->DataFile().GetLineCount(0) == 35; }));
        // The file's notice of the count is handled first, so that the window has had it to show.
        platform::ProcessMessages();
        ASSERT_EQ(window->Viewer().LineCount(), 30) << "the next count waits for the change timer";
    }

    /// With expanded tabs each heading label ends where the values of its column end.
    static void CheckHeadingAligned(MainWindow& main);

    support::ScriptedDialogs user;
};

TEST_F(MainWindowTest, ATableFileNamesItsColumnsAndShowsItsHeader)
{
    const std::string file = MakeFile("table.dat", TableFile);
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    platform::ProcessMessages();
    window->Heading().Build();
    EXPECT_EQ(window->Heading().HeadingText(), "TIMESTAMP, RECORD, BattV, AirT");
    EXPECT_TRUE(window->Action("Properties1")->isEnabled());
    EXPECT_FALSE(window->Button("TimesButton")->isEnabled());
    EXPECT_EQ(window->windowTitle().toStdString(), file);
    EXPECT_EQ(window->FileInfo().windowTitle().toStdString(), file);
    const QTableWidget* environment = window->FileInfo().Environment();
    ASSERT_EQ(environment->columnCount(), 8);
    EXPECT_EQ(environment->item(0, 1)->text(), "Station Name");
    EXPECT_EQ(environment->item(1, 1)->text(), "Station1");
    EXPECT_EQ(window->FileInfo().Fields()->item(1, 3)->text(), "Volts");

    // A file without a header leaves nothing of the last one behind.
    Open(*window, MakeFile("plain.txt", "alpha\r\nbeta\r\n"), true);
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    EXPECT_FALSE(window->Action("Properties1")->isEnabled());
    EXPECT_EQ(window->FileInfo().Environment()->columnCount(), 0);
}

TEST_F(MainWindowTest, TheHeadingNamesEveryFieldOfTheArray)
{
    MakeFile("site.fsl", "h\r\n\r\n101 Output_Table\r\n1 ID\r\n2 Year\r\n3 Day\r\n4 Time\r\n\r\n");
    const std::string file = MakeFile("site.dat", "101,2024,155,1200\r\n101,2024,155,1300\r\n");
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    window->Heading().Build();
    EXPECT_EQ(window->Heading().HeadingText(), "ID, Year, Day, Time, ");
    window->SetExpandTabs(true);
    window->SetTabWidthValue(9);
    window->Heading().Build();
    EXPECT_EQ(window->Heading().HeadingText(), "       ID     Year      Day     Time");
    // A click on a label selects its column.
    const HeadingLabel day = window->Heading().Labels()[2];
    QTest::mouseClick(&window->Heading(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(day.left + day.right) / 2, 2));
    EXPECT_EQ(window->Viewer().GetCurrentSelection().item, 2);
}

TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAreReportedOnceAndBlockNothing)
{
    MakeFile("work/sys", "not a folder");
    const std::string file = MakeFile("data.dat", "101,1,2\r\n");
    auto window = Make();
    Open(*window, file);
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    Open(*window, file, true);
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_LE(user.questions.size(), 1u) << testing::PrintToString(user.Texts());
    EXPECT_TRUE(platform::FileExists(file));
}

TEST_F(MainWindowTest, TheTimeOfTheClickedLineShowsWhileTheButtonIsHeld)
{
    const std::string file = MakeFile("table.dat", TableFile);
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    BigViewer& view = window->Viewer();
    const auto hint = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* label = qobject_cast<QLabel*>(widget);
                label && label->isVisible() && label->windowFlags().testFlag(Qt::ToolTip))
                return label->text();
        return QString();
    };
    const QPoint second(25 * view.CharWidth(), view.LineHeight() + 2);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(hint(), "01/03/24 00:01:00");
    EXPECT_EQ(view.GetCurrentSelection().arrayLine, 1);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(hint(), "");
}

TEST_F(MainWindowTest, TheArraysBoxShowsOneArrayAlone)
{
    const std::string file = MakeFile("two.dat", "101,1,2\r\n102,5\r\n101,3,4\r\n101,5,6\r\n");
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window) && window->ArraysBox().count() == 3; }));
    EXPECT_TRUE(window->ArraysBox().isEnabled());
    EXPECT_EQ(window->Viewer().LineCount(), 4);
    window->ArraysBox().setCurrentIndex(1);
    emit window->ArraysBox().activated(1);
    EXPECT_EQ(window->Viewer().Tag(), 1);
    EXPECT_EQ(window->Viewer().LineCount(), 3);
    EXPECT_EQ(window->Viewer().ShownText(2), "101,5,6");
    // Hex shows all of the file again, sixteen bytes a line.
    window->SetHexMode(true);
    EXPECT_EQ(window->Viewer().Tag(), 0);
    EXPECT_FALSE(window->ArraysBox().isEnabled());
    EXPECT_EQ(window->Viewer().LineCount(), 3);
}

TEST_F(MainWindowTest, TheArraysBoxListsEveryArrayOfACounterAndShowsTheOneChosen)
{
    // The first field counts the lines: every line its own array, each of one line, and "Réc°" no number.
    std::string text;
    for (int line = 1; line <= 5000; ++line)
        text += std::to_string(line) + "," + std::to_string(line % 7) + ".5\r\n";
    text += "R\xe9"
            "c\xb0,1\r\n";
    auto window = Make({.fileName = MakeFile("counter.dat", text)});
    ASSERT_TRUE(Eventually([&] { return Settled(*window) && window->ArraysBox().count() == 5002; }));
    QComboBox& box = window->ArraysBox();
    EXPECT_EQ(box.itemText(0), "All arrays");
    EXPECT_EQ(box.itemText(1), "1");
    EXPECT_EQ(box.itemText(4321), "4321");
    EXPECT_EQ(box.itemText(5001), "Bad lines");
    EXPECT_EQ(box.itemData(4321, Qt::UserRole).toInt(), engine::SeenInData);
    EXPECT_EQ(box.itemData(5001, Qt::UserRole).toInt(), 0);
    // The keys choose an array as the user does: End the last, Up the one before it.
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_End);
    EXPECT_EQ(window->Viewer().Tag(), 5001);
    EXPECT_EQ(window->Viewer().LineCount(), 1);
    EXPECT_EQ(window->Viewer().ShownText(0), "R\xe9"
                                             "c\xb0,1");
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(window->Viewer().Tag(), 5000);
    EXPECT_EQ(window->Viewer().LineCount(), 1);
    EXPECT_EQ(window->Viewer().ShownText(0), "5000,2.5");
    EXPECT_EQ(box.currentText(), "5000");
}

TEST_F(MainWindowTest, TheArraysBoxGoesSilverWhenNoArrayWasFound)
{
    const auto silverShare = [](QWidget& box) {
        const QImage image = box.grab().toImage();
        int silver = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                silver += std::abs(qGray(image.pixel(x, y)) - 0xC0) < 20 &&
                          qAbs(qRed(image.pixel(x, y)) - qBlue(image.pixel(x, y))) < 8;
        return silver * 100 / (image.width() * image.height());
    };
    auto window = Make({.fileName = MakeFile("none.dat", "0,1,2\r\n0,3,4\r\n")});
    ASSERT_TRUE(Eventually([&] { return Settled(*window) && window->ArraysBox().count() == 2; }));
    ASSERT_EQ(window->ArraysBox().itemText(1), "0");
    EXPECT_FALSE(window->ArraysBox().isEnabled());
    EXPECT_GT(silverShare(window->ArraysBox()), 30);
    // A file with arrays gives the box its own colours back.
    Open(*window, MakeFile("two.dat", "101,1,2\r\n102,5\r\n"));
    ASSERT_TRUE(Eventually([&] { return Settled(*window) && window->ArraysBox().count() == 3; }));
    EXPECT_TRUE(window->ArraysBox().isEnabled());
    EXPECT_LT(silverShare(window->ArraysBox()), 5);
}

TEST_F(MainWindowTest, TheFontDialogListsFixedPitchFontsAlone)
{
    auto window = Make({.fileName = MakeFile("two.dat", "101,1,2\r\n102,5\r\n")});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    gui::Dialogs* scripted = gui::SetCurrentDialogs(nullptr);
    QStringList families;
    bool monospaced = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        monospaced = dialog->testOption(QFontDialog::MonospacedFonts);
        if (auto* list = dialog->findChild<QListView*>()) // the first list is the families'
            for (int row = 0; row < list->model()->rowCount(); ++row)
                families << list->model()->index(row, 0).data().toString();
        dialog->reject();
    });
    QTest::mouseClick(window->Button("FontButton"), Qt::LeftButton);
    gui::SetCurrentDialogs(scripted);
    EXPECT_TRUE(monospaced);
    ASSERT_FALSE(families.isEmpty());
    for (const QString& family : families)
        EXPECT_TRUE(QFontDatabase::isFixedPitch(family)) << family.toStdString();
}

TEST_F(MainWindowTest, TheFontDialogKeepsTheFontUntilAnotherIsChosenAndGivesItToViewAndHeadingAlike)
{
    auto window = Make({.fileName = MakeFile("table.dat", TableFile)});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    gui::Dialogs* scripted = gui::SetCurrentDialogs(nullptr);
    // Opens the real dialog with the Font button, lets `change` work on it and presses its OK button.
    const auto choose = [&](const std::function<void(QFontDialog&)>& change) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            change(*dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(window->Button("FontButton"), Qt::LeftButton);
        platform::ProcessMessages();
        return shown;
    };
    const QFont before = window->Viewer().font();
    const QImage lines = window->Viewer().grab().toImage();
    const QImage heading = window->Heading().grab().toImage();
    ASSERT_TRUE(choose([](QFontDialog&) {}));
    EXPECT_FALSE(window->Viewer().font().italic());
    EXPECT_EQ(window->Viewer().font(), before);
    EXPECT_EQ(window->Heading().font(), before);
    EXPECT_TRUE(window->Viewer().grab().toImage() == lines) << "OK without a change leaves the lines as they were";
    EXPECT_TRUE(window->Heading().grab().toImage() == heading) << "and the heading";

    // Another size, clicked in the dialog's list of sizes (its last list), reaches the view and the heading alike.
    const QList<int> standard = QFontDatabase::standardSizes();
    const int larger =
        *std::ranges::find_if(standard, [&](int size) { return size >= QFontInfo(before).pointSize() + 4; });
    ASSERT_TRUE(choose([&](QFontDialog& dialog) {
        auto* sizes = dialog.findChildren<QListView*>().back();
        const auto found = sizes->model()->match(sizes->model()->index(0, 0), Qt::DisplayRole, QString::number(larger),
                                                 1, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        sizes->scrollTo(found.front());
        QTest::mouseClick(sizes->viewport(), Qt::LeftButton, {}, sizes->visualRect(found.front()).center());
    }));
    gui::SetCurrentDialogs(scripted);
    EXPECT_EQ(QFontInfo(window->Viewer().font()).pointSize(), larger);
    EXPECT_EQ(window->Heading().font(), window->Viewer().font());
    EXPECT_FALSE(window->Viewer().font().italic());
    EXPECT_EQ(window->Heading().height(), QFontMetrics(window->Viewer().font()).height() + 2);
}

/// Pixels that are (nearly) black, and pixels that are light.
struct Shades {
    int black = 0;
    int light = 0;
};

Shades ShadesOf(const QImage& image)
{
    Shades shades;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            shades.black += std::max({pixel.red(), pixel.green(), pixel.blue()}) < 24;
            shades.light += qGray(pixel.rgb()) > 170;
        }
    }
    return shades;
}

TEST_F(MainWindowTest, ADarkPaletteSetWhileRunningReachesTheLinesTheHeadingTheHintAndTheDefinitions)
{
    const QPalette light = QApplication::palette();
    const platform::ScopeExit restore([&]() noexcept { QApplication::setPalette(light); });
    auto window = Make({.fileName = MakeFile("table.dat", TableFile)});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    QApplication::setPalette(DarkPalette());
    platform::ProcessMessages();

    BigViewer& view = window->Viewer();
    const QImage lines = view.grab(QRect(0, 0, view.width() - 30, 3 * view.LineHeight())).toImage();
    EXPECT_EQ(ShadesOf(lines).black, 0) << "no black text on the dark ground";
    EXPECT_GT(ShadesOf(lines).light, 40) << "the text is light";
    EXPECT_EQ(view.grab().toImage().pixelColor(view.width() - 30, view.height() - 30), QColor(0x2A, 0x2A, 0x2A));
    const Shades heading = ShadesOf(window->Heading().grab().toImage());
    EXPECT_EQ(heading.black, 0);
    EXPECT_GT(heading.light, 20);

    // The time of a line, while the button is held, in the desktop's hint colours.
    const QPoint second(25 * view.CharWidth(), view.LineHeight() + 2);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, second);
    QLabel* hint = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && label->isVisible() && label->windowFlags().testFlag(Qt::ToolTip))
            hint = label;
    ASSERT_NE(hint, nullptr);
    const QImage tip = hint->grab().toImage();
    EXPECT_EQ(tip.pixelColor(tip.width() / 2, 2), QColor(0x20, 0x20, 0x20));
    EXPECT_GT(ShadesOf(tip).light, 10);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, second);

    // With the Array Definitions open, the strips of the parts not marked take the new face; the marked one stays
    // light grey.
    QApplication::setPalette(light);
    Open(*window, MakeFile("arrays.dat", Records(5)));
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    QTest::mouseClick(window->Button("TimesButton"), Qt::LeftButton);
    TimesForm& times = window->Times();
    ASSERT_TRUE(times.isVisible());
    QApplication::setPalette(DarkPalette());
    platform::ProcessMessages();
    int faces = 0;
    for (int part = 0; part < 4; ++part)
        faces += times.StripColor(part) == QColor(0x35, 0x35, 0x35);
    EXPECT_EQ(faces, 3);
}

TEST_F(MainWindowTest, ExpandTabsRightAlignsEveryValue)
{
    const std::string file = MakeFile("tabs.dat", "101,12.5,-3,1E-05,123456789\r\n101,1,2,3,4\r\n");
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    window->SetExpandTabs(true);
    window->SetTabWidthValue(9);
    EXPECT_EQ(window->Viewer().ShownText(0), "      101     12.5       -3    1E-05*********");
    window->SetTabWidthValue(12);
    EXPECT_EQ(window->Viewer().ShownText(1), "         101           1           2           3           4");
    window->SetExpandTabs(false);
    EXPECT_EQ(window->Viewer().ShownText(0), "101,12.5,-3,1E-05,123456789");
}

TEST_F(MainWindowTest, TextModeCopiesTheBlock)
{
    const std::string file = MakeFile("words.txt", "alpha\r\nbeta\r\ngamma\r\n");
    auto window = Make();
    Open(*window, file, true);
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    EXPECT_TRUE(window->TextMode());
    EXPECT_FALSE(window->ArraysBox().isEnabled());
    EXPECT_FALSE(window->Button("ShowTabbed")->isEnabled());
    EXPECT_FALSE(window->Button("TimesButton")->isEnabled());
    EXPECT_TRUE(window->Action("Copy1")->isEnabled());
    // A drag from column 2 of the first line to column 2 of the second.
    BigViewer& view = window->Viewer();
    const int x = 2 * view.CharWidth() + 1;
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, 1));
    QTest::mouseMove(&view, QPoint(x, view.LineHeight() + 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(x, view.LineHeight() + 1),
                     view.mapToGlobal(QPointF(x, view.LineHeight() + 1)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, view.LineHeight() + 1));
    EXPECT_EQ(view.GetBlock(), (TextBlock{2, 0, 2, 1}));
    window->CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "pha\r\nbe");
    // A block that ends below the last line stops at it.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QMouseEvent below(QEvent::MouseMove, QPointF(x, view.LineHeight() * 10),
                      view.mapToGlobal(QPointF(x, view.LineHeight() * 10)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &below);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, 1));
    EXPECT_LE(view.GetBlock().endLine, 2);
    window->SelectAll();
    window->CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha\r\nbeta\r\ngamma\r\n");
    // The recent entry says how the file was opened.
    EXPECT_EQ(window->Recent().At(0)->kind, 'Q');
}

TEST_F(MainWindowTest, CopyOutsideTextModeIsRefused)
{
    const std::string file = MakeFile("data.dat", "101,1,2\r\n101,3,4\r\n");
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    EXPECT_EQ(support::ErrorOf([&] { window->CopyToClipboard(); }),
              "Copy to clipboard not supported except in simple mode");
}

TEST_F(MainWindowTest, TheArrayDefinitionsWindowIsMadeAsItIsFirstShownWithTheFileAndTheSelection)
{
    const std::string file = MakeFile("R\xC3\xA9"
                                      "c\xC2\xB0.dat",
                                      Records(5));
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window) && window->Viewer().HasSelection(); }));
    const auto made = [&]() -> TimesForm* {
        for (QObject* child : window->children())
            if (auto* times = dynamic_cast<TimesForm*>(child))
                return times;
        return nullptr;
    };
    // The window opens its file without making it.
    EXPECT_EQ(made(), nullptr);
    QTest::mouseClick(window->Button("TimesButton"), Qt::LeftButton);
    TimesForm* times = made();
    ASSERT_NE(times, nullptr);
    EXPECT_TRUE(times->isVisible());
    EXPECT_EQ(times->FileLabel()->text(), QString::fromUtf8("R\xC3\xA9"
                                                            "c\xC2\xB0.dat"));
    EXPECT_FALSE(times->TimeValue()->text().isEmpty());
}

TEST_F(MainWindowTest, ArrayDefinitionsAreStoredAndApplyAtTheNextOpening)
{
    const std::string file = MakeFile("site.dat", Records(101));
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window) && !window->DataFile().CheckingTimes(); }));
    window->Viewer().SetColumnsInView(80);
    window->Button("TimesButton")->setChecked(true);
    window->TimesButtonClick();
    ASSERT_TRUE(Eventually([&] { return window->Viewer().HasSelection(); }));
    ASSERT_TRUE(window->Times().isVisible());
    window->Times().close();
    EXPECT_THAT(IniText(), HasSubstr(file + ";101=I2;I3;I4;I5;"));

    // Seconds taken from no field, stored, and read back when the file is opened again.
    window->Button("TimesButton")->setChecked(true);
    window->TimesButtonClick();
    window->Times().SelectPart(3);
    window->Times().NoValue()->click();
    window->Times().close();
    EXPECT_THAT(IniText(), HasSubstr(file + ";101=I2;I3;I4;N;"));
    window.reset();

    auto again = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*again) && !again->DataFile().CheckingTimes(); }));
    again->DataFile().LoadManualDefinitions();
    const auto array = again->DataFile().FindArrayIndex(101);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->Info().GetTimeField(engine::TimePart::Seconds).Use(), engine::FieldUse::None);
    EXPECT_EQ(array->Info().GetTimeField(engine::TimePart::HourMinute).Index(), 3);
}

TEST_F(MainWindowTest, DefinitionsEditedWhileFollowingOutliveTheTransferAndTheTimeCheck)
{
    // What an earlier session stored, and what the guess would find: the user changes both while the file grows.
    const std::string temporary = MakeFile("module.tmp", Records(40));
    MakeFile("work/sys/inifiles/Lumo.ini", "[Manual_Definitions]\r\n" + temporary + ";101=I2;I3;I4;I5;\r\n");
    auto window = Make();
    viewerlink::LumoMapClient client;
    client.TimeCheck(0);
    client.OpenTempFile(temporary, 0);
    ASSERT_TRUE(Eventually([&] { return window->DataFile().Filename() == temporary && !window->IsOpening(); }));
    ASSERT_TRUE(Eventually([&] { return window->Viewer().LineCount() == 40; }));
    window->Viewer().SetColumnsInView(80);
    QTest::mouseClick(window->Button("TimesButton"), Qt::LeftButton);
    ASSERT_TRUE(window->Times().isVisible());
    ASSERT_TRUE(Eventually([&] { return window->Viewer().HasSelection(); }));
    TimesForm& times = window->Times();
    const auto array = window->DataFile().FindArrayIndex(101);
    ASSERT_TRUE(array);
    const auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, 6)); };
    // Seconds from no field, by a click on its description; the year a fixed one.
    click(times.PartInfo(3));
    ASSERT_EQ(times.PartButton(3)->isChecked(), true);
    click(times.NoValue());
    click(times.PartButton(0));
    click(times.FixedValue());
    times.FixValue()->selectAll();
    QTest::keyClicks(times.FixValue(), "1998");
    EXPECT_TRUE(array->Info().Resolved());
    EXPECT_EQ(times.PartInfo(0)->text(), "1998 (Value)");
    EXPECT_EQ(times.PartInfo(3)->text(), "(Not Used)");

    for (int i = 0; i < 130; ++i)
        support::AppendToFile(temporary, Records(1));
    client.CompleteTempFile(temporary);
    ASSERT_TRUE(Eventually([&] {
        return window->Viewer().LineCount() == 170 && !window->DataFile().Update() && !window->DataFile().Indexing() &&
               !window->DataFile().CheckingTimes();
    }));
    platform::ProcessMessages();
    const engine::ArrayInfo& info = array->Info();
    EXPECT_EQ(info.GetTimeField(engine::TimePart::Seconds).Use(), engine::FieldUse::None);
    EXPECT_EQ(info.GetTimeField(engine::TimePart::Year).Use(), engine::FieldUse::Value);
    EXPECT_EQ(info.GetTimeField(engine::TimePart::Year).Value(), 1998);
    EXPECT_EQ(DefinitionText(info), "V1998;I3;I4;N;");
    EXPECT_EQ(times.PartInfo(3)->text(), "(Not Used)");
    // Nothing reached the file before the window closed.
    EXPECT_THAT(IniText(), HasSubstr(temporary + ";101=I2;I3;I4;I5;"));
    QTest::mouseClick(window->Times().findChild<QWidget*>("CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(times.isVisible());
    EXPECT_THAT(IniText(), HasSubstr(temporary + ";101=V1998;I3;I4;N;"));
    EXPECT_THAT(IniText(), testing::Not(HasSubstr("I5;")));
}

TEST_F(MainWindowTest, TheFieldListNumbersItsEntriesAndF1OpensTheTopic)
{
    MakeFile("site.fsl",
             "h\r\n\r\n101 Output_Table 60.00 Min\r\n1 ID\r\n2 Year\r\n3 Day\r\n4 Hour_Minute\r\n5 Seconds\r\n\r\n");
    const std::string file = MakeFile("site.dat", Records(5));
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    window->Viewer().SetColumnsInView(80);
    QTest::mouseClick(window->Button("TimesButton"), Qt::LeftButton);
    ASSERT_TRUE(Eventually([&] { return window->Viewer().HasSelection(); }));
    TimesForm& times = window->Times();
    QTest::mouseClick(times.PartInfo(1), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(times.PartButton(1)->isChecked());
    EXPECT_FALSE(times.PartButton(2)->isChecked());
    QTest::mouseClick(times.FromFile(), Qt::LeftButton, {}, QPoint(6, 6));
    QListWidget* list = times.FieldNames();
    ASSERT_EQ(list->count(), 5);
    platform::ProcessMessages();
    // Each entry shows its number at the left, and its name starts under the name edit.
    const QImage image = list->viewport()->grab().toImage();
    const QColor base = list->palette().color(QPalette::Base);
    const int nameLeft =
        times.FieldName()->mapTo(&times, QPoint(0, 0)).x() - list->viewport()->mapTo(&times, QPoint(0, 0)).x();
    ASSERT_GT(nameLeft, 20);
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        const auto inked = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    if (image.pixelColor(x * image.width() / list->viewport()->width(),
                                         y * image.height() / list->viewport()->height()) != base)
                        return true;
            return false;
        };
        if (row == list->currentRow())
            continue; // drawn on the highlight
        EXPECT_TRUE(inked(0, 14)) << row;
        EXPECT_FALSE(inked(16, nameLeft)) << row;
        EXPECT_TRUE(inked(nameLeft, nameLeft + 30)) << row;
    }
    QTest::keyClick(&times, Qt::Key_F1);
    const auto help = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<gui::HelpWindow*>(widget); window && window->isVisible())
                return window;
        return static_cast<gui::HelpWindow*>(nullptr);
    };
    ASSERT_TRUE(help());
    EXPECT_EQ(help()->CurrentTopic(), "Array definitions");
    gui::CloseHelp();
}

TEST_F(MainWindowTest, ArrayDefinitionsMarkTheirPartAndCollapseWithoutFullDefinitions)
{
    const std::string file = MakeFile("site.dat", Records(5));
    const auto open = [&] {
        auto window = Make({.fileName = file});
        EXPECT_TRUE(Eventually([&] { return Settled(*window); }));
        window->Button("TimesButton")->setChecked(true);
        window->TimesButtonClick();
        EXPECT_TRUE(window->Times().isVisible());
        return window;
    };
    {
        auto window = open();
        TimesForm& times = window->Times();
        const QColor face = times.palette().color(QPalette::Button);
        EXPECT_TRUE(times.FieldPanel()->isVisible());
        EXPECT_EQ(times.StripColor(2), QColor(0xDDDDDD));
        times.PartButton(0)->click();
        for (int part = 0; part < 4; ++part)
            EXPECT_EQ(times.StripColor(part), part == 0 ? QColor(0xDDDDDD) : face) << part;
        // Hovering takes the mark away; leaving the pressed button puts it back, leaving another does nothing.
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(times.PartButton(0), &enter);
        EXPECT_EQ(times.StripColor(0), face);
        QCoreApplication::sendEvent(times.PartButton(0), &leave);
        EXPECT_EQ(times.StripColor(0), QColor(0xDDDDDD));
        QCoreApplication::sendEvent(times.PartButton(1), &leave);
        EXPECT_EQ(times.StripColor(1), face);
        times.close();
    }
    EXPECT_THAT(IniText(), HasSubstr("FullDetails_Checked=True"));
    {
        // Under a dark palette the marked part's strip stays light grey, and its description dark on it.
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            dark.setColor(role, QColor(0x35, 0x35, 0x35));
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
        QApplication::setPalette(dark);
        auto window = open();
        TimesForm& times = window->Times();
        QTest::mouseClick(times.PartInfo(1), Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(times.StripColor(1), QColor(0xDDDDDD));
        EXPECT_LT(times.PartInfo(1)->palette().color(QPalette::WindowText).lightness(), 100);
        EXPECT_GT(times.PartInfo(0)->palette().color(QPalette::WindowText).lightness(), 150);
        times.close();
        window.reset();
        QApplication::setPalette(before);
    }

    std::string ini = IniText();
    ini.replace(ini.find("FullDetails_Checked=True"), 24, "FullDetails_Checked=False");
    MakeFile("work/sys/inifiles/Lumo.ini", ini);
    auto window = open();
    EXPECT_FALSE(window->Times().FullDetails()->isChecked());
    EXPECT_FALSE(window->Times().FieldPanel()->isVisible());
    EXPECT_TRUE(window->Times().SummaryPanel()->isVisible());
}

TEST_F(MainWindowTest, KeepingTheDataOnTopPausesWhileAWindowIsMinimised)
{
    auto window = Make();
    std::vector<int> graphStyles;
    window->ApplyGraphOnTop = [&](int style) { graphStyles.push_back(style); };
    const auto onTop = [&] { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    window->SetOnTop(1);
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(window->Button("ViewOnTop")->isChecked());
    EXPECT_FALSE(window->Button("ChartOnTop")->isChecked());

    // Minimised, no window stays on top; restored, the choice holds again.
    window->showMinimized();
    ASSERT_TRUE(Eventually([&] { return window->MinimisedFlags() == 1; }));
    ASSERT_FALSE(graphStyles.empty());
    EXPECT_EQ(graphStyles.back(), 0);
    window->showNormal();
    ASSERT_TRUE(Eventually([&] { return window->MinimisedFlags() == 0; }));
    EXPECT_TRUE(onTop());
    EXPECT_EQ(graphStyles.back(), 1);

    // The array definitions mark their own minimising; closing them clears it.
    window->Times().show();
    window->Times().showMinimized();
    ASSERT_TRUE(Eventually([&] { return window->MinimisedFlags() == 4; }));
    window->Times().close();
    EXPECT_EQ(window->MinimisedFlags(), 0);

    // The graph's choice leaves this window normal; with no graph shown it is no choice at all.
    window->SetOnTop(2);
    EXPECT_FALSE(onTop());
    EXPECT_TRUE(window->Button("ChartOnTop")->isChecked());
    EXPECT_FALSE(window->Button("ViewOnTop")->isChecked());
    EXPECT_EQ(graphStyles.back(), 0);
}

TEST_F(MainWindowTest, TypingAFieldNameCompletesIt)
{
    const std::string labels =
        MakeFile("site.fsl", "h\r\n\r\n101 Output_Table 60.00 Min\r\n1 ID\r\n2 Year\r\n3 Battery\r\n4 Temp\r\n\r\n");
    const std::string file = MakeFile("site.dat", "101,2024,12.5,20\r\n101,2024,12.6,21\r\n");
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    ASSERT_EQ(window->DataFile().FSLFilename(), labels);
    window->Viewer().SetColumnsInView(80);
    window->Button("TimesButton")->setChecked(true);
    window->TimesButtonClick();
    ASSERT_TRUE(Eventually([&] { return window->Viewer().HasSelection(); }));
    TimesForm& times = window->Times();
    times.SelectPart(1);
    times.FromFile()->click();
    times.TypeFieldName("bat", false);
    EXPECT_EQ(times.FieldName()->text(), "battery");
    EXPECT_EQ(times.FieldNames()->currentRow(), 2);
    const auto array = window->DataFile().FindArrayIndex(101);
    EXPECT_EQ(array->Info().GetTimeField(engine::TimePart::Day).Index(), 2);
    times.TypeFieldName("xyz", false);
    EXPECT_EQ(array->Info().GetTimeField(engine::TimePart::Day).Index(), 0);
    EXPECT_EQ(times.IndexValue()->text(), "");
    // The first field through the spin edit: the list shows it, the name stays empty.
    times.IndexValue()->SetValue(1);
    EXPECT_EQ(times.FieldNames()->currentRow(), 0);
    EXPECT_EQ(times.FieldName()->text(), "");
}

TEST_F(MainWindowTest, NoFieldPastALineEndCanBeSelected)
{
    // The engine gives a line that ends in CR LF or LF an empty field of those bytes; the last line has none.
    const std::string file = MakeFile("ends.dat", "101,11,22\r\n101,33,44\n101,55,66");
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    BigViewer& view = window->Viewer();
    ASSERT_EQ(view.LineCount(), 3);
    const auto cell = [&](int column, int line) {
        return QPoint(column * view.CharWidth() + view.CharWidth() / 2, line * view.LineHeight() + 2);
    };
    for (const bool tabs : {false, true}) {
        window->SetExpandTabs(tabs);
        platform::ProcessMessages();
        for (int line = 0; line < 3; ++line) {
            SCOPED_TRACE(testing::Message() << "tabs " << tabs << " line " << line);
            // Right of the line, and in the line-end bytes themselves: the last value.
            const int tab = view.TabWidth();
            for (const int column : tabs ? std::vector<int>{2 * tab, 3 * tab, 3 * tab + 4, 7 * tab}
                                         : std::vector<int>{9, 10, 11, 30, 60}) {
                QTest::mouseClick(&view, Qt::LeftButton, {}, cell(column, line));
                EXPECT_EQ(view.GetCurrentSelection().item, 2) << column;
                EXPECT_EQ(view.GetCurrentSelection().arrayLine, line) << column;
            }
            QTest::keyClick(&view, Qt::Key_Right);
            EXPECT_EQ(view.GetCurrentSelection().item, 2);
            QTest::keyClick(&view, Qt::Key_Left);
            EXPECT_EQ(view.GetCurrentSelection().item, 1);
            QTest::keyClick(&view, Qt::Key_Right);
            QTest::keyClick(&view, Qt::Key_Right);
            EXPECT_EQ(view.GetCurrentSelection().item, 2);
            ASSERT_EQ(view.Selections().size(), 1u);
        }
        // Up and down keep to the fields each line has.
        QTest::keyClick(&view, Qt::Key_Up);
        EXPECT_EQ(view.GetCurrentSelection().arrayLine, 1);
        EXPECT_EQ(view.GetCurrentSelection().item, 2);
    }
}

TEST_F(MainWindowTest, TheHexViewGoesToItsEndsWithoutAWord)
{
    const std::string file = MakeFile("site.dat", Records(300));
    auto window = Make({.fileName = file});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    BigViewer& view = window->Viewer();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5 * view.CharWidth(), 2));
    ASSERT_TRUE(view.HasSelection());
    QTest::mouseClick(window->Button("HexMode"), Qt::LeftButton);
    ASSERT_TRUE(window->DataFile().HexMode());
    ASSERT_TRUE(Eventually([&] { return view.LineCount() > 300; }));
    // Any message box would fail the test: none is scripted.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GE(view.BottomIndex(), view.LineCount() - 1);
    EXPECT_FALSE(view.HasSelection());
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.Topindex(), 0);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5 * view.CharWidth(), 2));
    EXPECT_FALSE(view.HasSelection());
    EXPECT_TRUE(user.Texts().empty());
}

TEST_F(MainWindowTest, TheWindowsUseTheirOwnControls)
{
    auto window = std::make_unique<MainWindow>(CommandLine{.fileName = MakeFile("two.dat", "101,1,2\r\n102,5\r\n")},
                                               WorkPath("work/"));
    auto controller = std::make_unique<GraphController>(*window);
    GraphController& graph = *controller;
    window->SetGraph(std::move(controller));
    window->resize(1000, 600);
    window->show();
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    for (const char* name :
         {"Open2", "QuickOpenButton", "RefreshButton", "PrintButton", "FontButton", "HexMode", "ShowTabbed",
          "Graph1YButton", "Graph2YButton", "ChartOnTop", "ViewOnTop", "TimesButton"}) {
        auto* button = dynamic_cast<controls::TExtSpeedButton*>(window->Button(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->Flat()) << name;
    }
    EXPECT_NE(window->findChild<controls::TSpinEditNew*>(), nullptr);
    // A button that stays down comes up again with the next click.
    QToolButton* hex = window->Button("HexMode");
    QTest::mouseClick(hex, Qt::LeftButton);
    EXPECT_TRUE(hex->isChecked());
    QTest::mouseClick(hex, Qt::LeftButton);
    EXPECT_FALSE(hex->isChecked());
    EXPECT_FALSE(window->DataFile().HexMode());

    TimesForm& times = window->Times();
    for (const char* name : {"CloseButton", "HelpButton"})
        EXPECT_NE(dynamic_cast<controls::TExtSpeedButton*>(times.findChild<QWidget*>(name)), nullptr) << name;
    for (int part = 0; part < 4; ++part) {
        auto* button = dynamic_cast<controls::TExtSpeedButton*>(times.PartButton(part));
        ASSERT_NE(button, nullptr) << part;
        EXPECT_EQ(button->GroupIndex(), 1);
        EXPECT_TRUE(button->AllowAllUp());
    }
    EXPECT_NE(times.FslEdit(), nullptr);
    ASSERT_NE(times.Caption(), nullptr);
    EXPECT_EQ(times.Caption()->FormCaption(), "Tarvex - Lumo - Array Definitions");

    // The graph window's tool bar: flat speed buttons, the axes and the windows on top each a group of two in which
    // both may be up.
    GraphWindow& chart = graph.Window();
    const std::vector<std::pair<const char*, int>> graphButtons = {
        {"SpeedButton1", 0},      {"Customise", 0},         {"PrintGraph", 0},     {"UndoZoom", 0},     {"Progress", 0},
        {"FormGraph1YButton", 3}, {"FormGraph2YButton", 3}, {"FormChartOnTop", 5}, {"FormViewOnTop", 5}};
    for (const auto& [name, group] : graphButtons) {
        auto* button = dynamic_cast<controls::TExtSpeedButton*>(chart.Button(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->Flat()) << name;
        EXPECT_EQ(button->GroupIndex(), group) << name;
        EXPECT_EQ(button->AllowAllUp(), group != 0) << name;
    }
    EXPECT_EQ(chart.Button("Progress")->text(), "Max Points To Display");
    QTest::mouseClick(window->Button("Graph1YButton"), Qt::LeftButton);
    ASSERT_TRUE(chart.isVisible());
    QToolButton* one = chart.Button("FormGraph1YButton");
    QToolButton* two = chart.Button("FormGraph2YButton");
    EXPECT_TRUE(one->isChecked());
    QTest::mouseClick(two, Qt::LeftButton);
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(two->isChecked());
    EXPECT_TRUE(window->Button("Graph2YButton")->isChecked());
    QTest::mouseClick(two, Qt::LeftButton);
    EXPECT_FALSE(two->isChecked());
    EXPECT_FALSE(chart.isVisible());

    // The print preview's tool bar.
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "PrintAll", "PrintThisOne",
                             "ZoomWidth", "ZoomFull", "PortraitBtn", "LandscapeBtn", "SpeedButton5", "SpeedButton11"}) {
        auto* button = dynamic_cast<controls::TExtSpeedButton*>(graph.Printing().Button(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->Flat()) << name;
    }

    // "Print...": the two ends are the numeric spin edits, stepped by the arrow keys within the pages there are.
    PrintRangeDialog range(3);
    range.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&range));
    EXPECT_EQ(range.findChildren<controls::TExtSpinEdit*>().size(), 2u);
    EXPECT_TRUE(range.findChildren<QAbstractSpinBox*>().isEmpty());
    range.Last().setFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&range.Last(), Qt::Key_Up);
    EXPECT_EQ(range.Last().text(), "3");
    EXPECT_TRUE(range.Pages().isChecked());
    EXPECT_EQ(range.Range(), std::make_pair(1, 3));
}

TEST_F(MainWindowTest, TheWheelScrollsTheLinesOnceWhereverItTurnsOverTheWindow)
{
    auto window = Make({.fileName = MakeFile("long.dat", Records(300))});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    BigViewer& view = window->Viewer();
    const int lines = QApplication::wheelScrollLines();
    // Delivered as the window system does, to the widget under the mouse, so that Qt hands on what it leaves.
    const auto turn = [&](QWidget& over, int delta) {
        const QPointF at(over.width() / 2, over.height() / 2);
        QWheelEvent wheel(at, over.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(&over, &wheel);
        return view.Topindex();
    };
    // Over the lines a notch scrolls once: the window does not scroll them again.
    EXPECT_EQ(turn(view, -120), lines);
    // Over the heading and the tool bar too, a touchpad's small steps adding up to notches.
    EXPECT_EQ(turn(window->Heading(), -60), lines);
    EXPECT_EQ(turn(window->Heading(), -60), 2 * lines);
    EXPECT_EQ(turn(*window->Button("HexMode"), -40), 2 * lines);
    EXPECT_EQ(turn(*window->Button("HexMode"), -40), 2 * lines);
    EXPECT_EQ(turn(*window->Button("HexMode"), -40), 3 * lines);
    EXPECT_EQ(turn(window->Heading(), 120), 2 * lines);
}

TEST_F(MainWindowTest, TheArraysBoxTakesTheWheelANotchAtATime)
{
    auto window = Make({.fileName = MakeFile("three.dat", "101,1,2\r\n102,5\r\n103,7\r\n")});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    QComboBox& box = window->ArraysBox();
    ASSERT_GE(box.count(), 3);
    const int first = box.currentIndex();
    const auto turn = [&](int delta) {
        const QPointF at(5, 5);
        QWheelEvent wheel(at, box.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(&box, &wheel);
        return box.currentIndex();
    };
    // A touchpad's steps of 40 choose the next entry with the third, and the view follows.
    EXPECT_EQ(turn(-40), first);
    EXPECT_EQ(turn(-40), first);
    EXPECT_EQ(turn(-40), first + 1);
    EXPECT_EQ(window->Viewer().Tag(), box.currentIndex());
    EXPECT_EQ(window->Viewer().Topindex(), 0) << "the lines do not scroll as well";
}

TEST_F(MainWindowTest, WithExpandedTabsTheHeadingEndsWhereItsColumnsEnd)
{
    MakeFile("site.fsl",
             "h\r\n\r\n101 Output_Table 60.00 Min\r\n1 ID\r\n2 Year\r\n3 Day\r\n4 Hour_Minute\r\n5 Battery\r\n\r\n");
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"table.dat", TableFile}, {"site.dat", "101,2024,155,1200,12.5\r\n101,2024,155,1300,12.25\r\n"}}) {
        SCOPED_TRACE(name);
        auto window = Make({.fileName = MakeFile(name, text)});
        ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
        window->SetExpandTabs(true);
        CheckHeadingAligned(*window);
    }
    // A file that Modrex fills and Lumo follows, named by no label file.
    const std::string temporary = MakeFile("module.tmp", Records(40));
    auto window = Make();
    viewerlink::LumoMapClient client;
    client.OpenTempFile(temporary, 0);
    ASSERT_TRUE(Eventually([&] { return window->DataFile().Filename() == temporary && !window->IsOpening(); }));
    ASSERT_TRUE(Eventually([&] { return window->Viewer().LineCount() == 40; }));
    window->SetExpandTabs(true);
    CheckHeadingAligned(*window);
    client.CompleteTempFile(temporary);
    ASSERT_TRUE(Eventually([&] { return !window->DataFile().Update() && !window->DataFile().Indexing(); }));
}

void MainWindowTest::CheckHeadingAligned(MainWindow& window)
{
    platform::ProcessMessages();
    ColumnHeading& heading = window.Heading();
    BigViewer& view = window.Viewer();
    const QImage top = heading.grab().toImage();
    const QImage lines = view.grab().toImage();
    const int shift = heading.mapTo(&window, QPoint()).x() - view.mapTo(&window, QPoint()).x();
    // The rightmost dark ink of a stretch of a picture.
    const auto inkEnd = [](const QImage& image, int from, int to, int rowBottom) {
        const QRgb background = image.pixel(std::max(0, to - 1), 0);
        int end = -1;
        for (int x = std::max(0, from); x < std::min(image.width(), to); ++x)
            for (int y = 0; y < rowBottom; ++y)
                if (image.pixel(x, y) != background && qGray(image.pixel(x, y)) < 128)
                    end = x;
        return end;
    };
    ASSERT_GE(heading.Labels().size(), 3u);
    for (const HeadingLabel& label : heading.Labels()) {
        const int from = static_cast<int>(label.left);
        const int to = static_cast<int>(label.right) + 1;
        const int labelEnd = inkEnd(top, from, to, top.height());
        const int valueEnd = inkEnd(lines, from + shift, to + shift, view.LineHeight()) - shift;
        ASSERT_GE(labelEnd, 0) << label.index;
        ASSERT_GE(valueEnd, 0) << label.index;
        EXPECT_LE(std::abs(labelEnd - valueEnd), view.CharWidth() / 2) << label.index;
    }
}

TEST_F(MainWindowTest, TwelveFilesLeaveTenRecentEntries)
{
    auto window = Make();
    for (int i = 0; i < 12; ++i) {
        Open(*window, MakeFile("f" + std::to_string(i) + ".dat", "\"TOA5\",\"s\"\r\n\"A\"\r\n\"u\"\r\n\"p\"\r\n"));
        ASSERT_FALSE(window->IsOpening());
    }
    window->RebuildRecentMenu();
    ASSERT_EQ(window->RecentMenu().actions().size(), 10);
    EXPECT_THAT(window->RecentMenu().actions().front()->text().toStdString(), HasSubstr("f11.dat"));
    EXPECT_EQ(window->RecentMenu().actions().front()->objectName(), "RecentFile0_TimesButton");
    // Opening one again as text moves it to the top with the other kind.
    Open(*window, WorkPath("f3.dat"), true);
    window->RebuildRecentMenu();
    EXPECT_EQ(window->RecentMenu().actions().front()->objectName(), "RecentFile0_QuickOpenButton");
    EXPECT_EQ(window->RecentMenu().actions().size(), 10);
}

TEST_F(MainWindowTest, AnInvalidDateOffersText)
{
    const std::string file = MakeFile("odd.dat", "\"abc\",1,2\r\n");
    const std::string before = MakeFile("before.dat", "101,1\r\n");
    auto window = Make({.fileName = before});
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    user.answers = {gui::Answer::No, gui::Answer::Yes};
    Open(*window, file);
    EXPECT_EQ(window->DataFile().Filename(), before);
    Open(*window, file);
    EXPECT_EQ(window->DataFile().Filename(), file);
    EXPECT_TRUE(window->TextMode());
    EXPECT_EQ(user.Texts().back(), "Invalid date format found, Open as Text?");
}

TEST_F(MainWindowTest, TheOpenDialogStartsWithTheFileAndFolderThatTheWindowHadForIt)
{
    // The dialog is made when it is first needed: what the window gave it before then is there all the same.
    const std::string data = MakeFile("site/one.dat", "101,1\r\n");
    {
        auto window = Make(CommandLine{.fileName = data});
        ASSERT_TRUE(Eventually([&] { return window->DataFile().State() == engine::DataState::Indexed; }));
        std::string textFolder, textName;
        window->ChooseTextFile = [&](const std::string& folder, const std::string& name) {
            textFolder = folder;
            textName = name;
            return std::nullopt;
        };
        window->OpenAsText();
        EXPECT_EQ(textName, data);
        EXPECT_EQ(textFolder, WorkPath("site/"));
        std::string shown;
        window->ExecOpenDialog = [&](FslDialog& dialog) {
            shown = platform::ToUtf8(dialog.directory().absolutePath());
            return false;
        };
        window->OpenFile();
        EXPECT_EQ(shown, WorkPath("site"));
        EXPECT_EQ(window->OpenDialog().FileName(), data);
        window->FilenameChange(MakeFile("elsewhere/two.dat", "101,2\r\n"), {});
    }
    // The next window's dialog starts in the folder of the last file opened, not where the last dialog was.
    auto next = Make();
    EXPECT_EQ(platform::ToUtf8(next->OpenDialog().directory().absolutePath()), WorkPath("elsewhere"));
    EXPECT_EQ(next->OpenDialog().FileName(), "*.dat");
}

TEST_F(MainWindowTest, TheLabelFileWarningSkipsFilesOpenedBefore)
{
    const std::string data = MakeFile("site.dat", "101,1\r\n");
    const std::string labels = MakeFile("labels/site.fsl", "h\r\n\r\n101 Output_Table\r\n1 ID\r\n2 Value\r\n\r\n");
    auto window = Make();
    FslDialog& dialog = window->OpenDialog();
    // The warning form: the first choice is checked; OK with the second opens without a label file, and closing
    // the window counts as that too.
    const auto answer = [](int choice) {
        QTimer::singleShot(0, [choice] {
            auto* warning = dynamic_cast<FslWarning*>(QApplication::activeModalWidget());
            ASSERT_NE(warning, nullptr);
            EXPECT_EQ(warning->windowTitle(),
                      QString::fromStdString("No FSL file selected for " + WorkPath("site.dat")));
            EXPECT_TRUE(warning->WantFsl()->isChecked());
            if (choice == 2)
                warning->close();
            else {
                if (choice == 1)
                    QTest::mouseClick(warning->NoFslFile(), Qt::LeftButton);
                QTest::mouseClick(warning->OkButton(), Qt::LeftButton);
            }
        });
    };
    // Wanting one keeps the dialog open, and the label file is browsed for at once.
    answer(0);
    user.WillChooseFile(labels);
    EXPECT_FALSE(dialog.CanCloseCheck(data));
    EXPECT_EQ(dialog.fslFile, labels);
    EXPECT_TRUE(dialog.useFsl);
    EXPECT_TRUE(dialog.CanCloseCheck(data));
    // A label file that is not there keeps the dialog open.
    dialog.FslEdit()->setText(QString::fromStdString(WorkPath("none.fsl")));
    EXPECT_FALSE(dialog.CanCloseCheck(data));
    EXPECT_EQ(user.Texts().back(), "The Final Storage Label (FSL) file that has been entered does not exist");
    // Not wanting one opens without one; once opened, the file is not warned about again.
    for (const int choice : {1, 2}) {
        dialog.FslEdit()->clear();
        answer(choice);
        EXPECT_TRUE(dialog.CanCloseCheck(data));
        EXPECT_FALSE(dialog.useFsl);
        EXPECT_TRUE(dialog.fslFile.empty());
    }
    window->Recent().Add('F', data);
    bool warned = false;
    QTimer::singleShot(0, [&warned] {
        if (auto* warning = dynamic_cast<FslWarning*>(QApplication::activeModalWidget())) {
            warned = true;
            warning->close();
        }
    });
    EXPECT_TRUE(dialog.CanCloseCheck(data));
    QCoreApplication::processEvents();
    EXPECT_FALSE(warned);
    // A table file needs no label file, and its row is disabled.
    const std::string table = MakeFile("table.dat", TableFile);
    dialog.SelectionChanged(table);
    EXPECT_FALSE(dialog.FslEdit()->isEnabled());
    EXPECT_TRUE(dialog.CanCloseCheck(table));
}

TEST_F(MainWindowTest, TheLinkShowsAFileThatGrowsAndDeletesIt)
{
    const std::string temporary = MakeFile("module.tmp", "101,2024,155,1200,15\r\n");
    auto window = Make();
    ASSERT_TRUE(window->MapServer()->HasMap());
    viewerlink::LumoMapClient client;
    client.SetFileCaption("Module QM2 - data set 3");
    client.TimeCheck(1);
    client.OpenTempFile(temporary, 0);
    ASSERT_TRUE(Eventually([&] { return window->DataFile().Filename() == temporary && !window->IsOpening(); }));
    EXPECT_EQ(window->windowTitle(), "Module QM2 - data set 3");
    for (int i = 1; i < 50; ++i)
        support::AppendToFile(temporary, "101,2024,155," + std::to_string(1200 + i) + ",15\r\n");
    client.CompleteTempFile(temporary);
    ASSERT_TRUE(Eventually([&] { return window->Viewer().LineCount() == 50 && !window->DataFile().Update(); }));
    EXPECT_EQ(window->Recent().At(0), std::nullopt);
    EXPECT_TRUE(platform::FileExists(temporary));
    // Another program scrolls the viewer by a message to the link's window.
    for (const auto& [posted, top] : {std::pair{5, 5}, {-3, 0}}) {
        platform::PostMessage(window->MapServer()->Window(), {viewerlink::SetTopIndexMessage, posted, 0});
        EXPECT_TRUE(Eventually([&, top = top] { return window->Viewer().Topindex() == top; })) << posted;
    }
    window->close();
    window.reset();
    EXPECT_FALSE(platform::FileExists(temporary));
}

TEST_F(MainWindowTest, TheFirstLinesShowAtOnceAndLaterCountsOnceASecond)
{
    std::unique_ptr<MainWindow> window;
    std::string path;
    OpenFollowedAndAppend("followed.dat", window, path);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(Eventually([&] { return window->Viewer().LineCount() == 35; }));
}

TEST_F(MainWindowTest, TheCountShowsAsSoonAsTheFileIsIndexedToItsEnd)
{
    std::unique_ptr<MainWindow> window;
    std::string path;
    OpenFollowedAndAppend("completed.dat", window, path);
    if (HasFatalFailure())
        return;
    // Once the file is no longer followed its index ends with the last line written, and the count shows at once,
    // well before the timer's second.
    window->DataFile().SetUpdate(false);
    support::AppendToFile(path, "101,2024,155,1301,15\r\n");
    ASSERT_TRUE(Eventually(
        [&] { return window->DataFile().State() == engine::DataState::Indexed && !window->DataFile().Indexing(); }));
    EXPECT_EQ(window->Viewer().LineCount(), 36);
}

/// `count` lines of array `id`, the last field counting them.
std::string Numbered(int id, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text.append(std::to_string(id)).append(",2024,155,1200,").append(std::to_string(i)).append("\r\n");
    return text;
}

std::string LastLine(const std::string& lines)
{
    const std::size_t start = lines.rfind('\n', lines.size() - 2) + 1;
    return lines.substr(start, lines.size() - start - 2);
}

void RenameOver(const std::string& path, const std::string& bytes)
{
    platform::WriteFileAtomically(path + ".new", bytes);
    ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
}

TEST_F(MainWindowTest, AFollowedFileCutOrWrittenAgainShowsWhatItNowHoldsWhereTheViewStood)
{
    struct Case {
        const char* what;
        bool atEnd;
        std::function<void(const std::string& path)> change;
        std::string now;
    };
    const auto cut = [](const std::string& path) {
        platform::File(path, platform::File::Mode::Update)
            .Truncate(static_cast<std::int64_t>(Numbered(101, 30).size()));
    };
    const Case cases[] = {
        {"cut shorter, seen from the top", false, cut, Numbered(101, 30)},
        {"cut shorter, seen from the end", true, cut, Numbered(101, 30)},
        {"written again, seen from the end", true,
         [](const std::string& path) { platform::File(path, platform::File::Mode::Create).Write(Numbered(102, 60)); },
         Numbered(102, 60)},
        {"replaced by a rename, seen from the top", false,
         [](const std::string& path) { RenameOver(path, Numbered(103, 80)); }, Numbered(103, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = MakeFile("followed.dat", Numbered(101, 100));
        auto window = Make({.follow = true});
        window->resize(1000, 300);
        Open(*window, path);
        BigViewer& viewer = window->Viewer();
        ASSERT_TRUE(Eventually([&] { return viewer.LineCount() == 100; }));
        ASSERT_LT(viewer.LinesInview(), 30);
        viewer.setFocus();
        if (c.atEnd)
            QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(viewer.Topindex() > 0, c.atEnd);
        c.change(path);
        const auto count = static_cast<std::int64_t>(std::count(c.now.begin(), c.now.end(), '\n'));
        // Without F5: the view shows the lines that are in the file now, at the top or at the end as before.
        const auto shown = [&] {
            if (viewer.LineCount() != count || viewer.ShownText(count - 1) != LastLine(c.now))
                return false;
            return c.atEnd ? viewer.Topindex() > 0 && viewer.Topindex() + viewer.LinesInview() >= count
                           : viewer.Topindex() == 0 && viewer.ShownText(0) == c.now.substr(0, c.now.find('\r'));
        };
        ASSERT_TRUE(Eventually(shown)) << viewer.LineCount() << " lines from " << viewer.Topindex();
        // The file is followed on as it grows.
        support::AppendToFile(path, "104,1,2\r\n");
        EXPECT_TRUE(Eventually([&] { return viewer.LineCount() == count + 1; }));
        EXPECT_EQ(viewer.ShownText(count), "104,1,2");
    }
}

TEST_F(MainWindowTest, ADataSetFromModrexWrittenAgainIsShownAgainAndStaysTemporary)
{
    const std::string temporary = MakeFile("module.tmp", Numbered(101, 40));
    auto window = Make();
    viewerlink::LumoMapClient client;
    client.OpenTempFile(temporary, 0);
    ASSERT_TRUE(Eventually([&] { return window->DataFile().Filename() == temporary && !window->IsOpening(); }));
    ASSERT_TRUE(Eventually([&] { return window->Viewer().LineCount() == 40; }));
    platform::File(temporary, platform::File::Mode::Create).Write(Numbered(105, 3));
    ASSERT_TRUE(Eventually([&] { return window->Viewer().LineCount() == 3; }));
    EXPECT_EQ(window->Viewer().ShownText(0), "105,2024,155,1200,0");
    EXPECT_TRUE(platform::FileExists(temporary));
    EXPECT_TRUE(window->DataFile().IsTemporary());
    support::AppendToFile(temporary, Numbered(106, 1));
    client.CompleteTempFile(temporary);
    ASSERT_TRUE(Eventually([&] { return window->Viewer().LineCount() == 4 && !window->DataFile().Update(); }));
    window->close();
    window.reset();
    EXPECT_FALSE(platform::FileExists(temporary));
}

TEST_F(MainWindowTest, ASelectionOnLinesOfAFileWrittenAgainIsDroppedAndTheKeysGoOn)
{
    const std::string path = MakeFile("followed.dat", Numbered(101, 100));
    auto window = Make({.follow = true});
    Open(*window, path);
    BigViewer& viewer = window->Viewer();
    ASSERT_TRUE(Eventually([&] { return viewer.LineCount() == 100; }));
    viewer.setFocus();
    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&viewer, Qt::Key_Right);
    ASSERT_TRUE(viewer.HasSelection());
    // The file now holds another array: the selection's lines and its array are gone.
    RenameOver(path, Numbered(104, 20));
    ASSERT_TRUE(Eventually([&] { return viewer.LineCount() == 20; }));
    for (auto key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(&viewer, key);
    QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
    platform::ProcessMessages();
    EXPECT_TRUE(user.questions.empty()) << (user.questions.empty() ? "" : user.Texts()[0]);
    EXPECT_TRUE(!viewer.HasSelection() || viewer.GetCurrentSelection().arrayId == 104);
}

TEST_F(MainWindowTest, AnOpenThatFollowsAnOpenIsNotLost)
{
    // Command 4 posted right after 3 waits for the open, and then completes the file.
    const std::string temporary = MakeFile("module.tmp", "101,1\r\n");
    auto window = Make();
    viewerlink::LumoMapClient client;
    client.OpenTempFile(temporary, 1);
    client.CompleteTempFile(temporary);
    ASSERT_TRUE(Eventually([&] { return window->DataFile().Filename() == temporary && !window->IsOpening(); }));
    ASSERT_TRUE(Eventually([&] { return !window->DataFile().Update(); }));
    EXPECT_TRUE(window->TextMode());
}

TEST_F(MainWindowTest, QuitSkipsTheViewSettingsButDeletesTheTemporaryFile)
{
    const std::string temporary = MakeFile("module.tmp", "101,1\r\n");
    auto window = Make();
    window->SetExpandTabs(true);
    window->OpenTempFile(temporary);
    bool exited = false;
    window->ExitProgram = [&] { exited = true; };
    window->IpcQuit();
    EXPECT_TRUE(exited);
    EXPECT_FALSE(platform::FileExists(temporary));
    EXPECT_THAT(IniText(), testing::Not(HasSubstr("ShowTabbed_Down")));
}

TEST_F(MainWindowTest, TheTemporarySwitchBelongsToTheCommandLineFile)
{
    const std::string later = MakeFile("later.dat", "101,1\r\n");
    auto window = Make({.temporary = true});
    Open(*window, later);
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    EXPECT_FALSE(window->DataFile().IsTemporary());
    window.reset();
    EXPECT_TRUE(platform::FileExists(later));

    const std::string first = MakeFile("first.dat", "101,1\r\n");
    auto second = Make({.temporary = true, .fileName = first});
    ASSERT_TRUE(Eventually([&] { return Settled(*second); }));
    EXPECT_TRUE(second->DataFile().IsTemporary());
    EXPECT_FALSE(second->Recent().Contains(first));
    Open(*second, later);
    EXPECT_FALSE(platform::FileExists(first));
    EXPECT_TRUE(platform::FileExists(later));
}

TEST_F(MainWindowTest, BrokenFilesNeitherCloseNorHangTheViewer)
{
    const std::string random = MakeFile("random.dat", std::string("\x01\xff\x00\x7f\x80 garbage \x1b", 15));
    const std::string broken = MakeFile("broken.fsl", "h\n\n101 Output_Table\nx Letter\n\n");
    const std::string data = MakeFile("data.dat", "101,1,2\r\n");
    auto window = Make();
    Open(*window, WorkPath("missing.dat"));
    Open(*window, random);
    ASSERT_TRUE(Eventually([&] { return !window->IsOpening() && !window->DataFile().Indexing(); }));
    // A folder is no file either.
    platform::ForceFolders(WorkPath("folder.dat/"));
    Open(*window, WorkPath("folder.dat"));
    platform::Delay(std::chrono::milliseconds(500));
    EXPECT_TRUE(window->isVisible());
    window->FilenameChange(data, broken);
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    EXPECT_EQ(window->DataFile().Filename(), data);
    EXPECT_EQ(window->DataFile().FSLFilename(), "");
    EXPECT_TRUE(window->isVisible());
    for (const auto& file : {random, broken, data})
        EXPECT_TRUE(platform::FileExists(file)) << file;
}

TEST_F(MainWindowTest, ConvertsABinaryFileOrSaysThatItCannot)
{
    const std::string binary = MakeFile("site.dat", std::string("\"TOB2\",\"x\"\r\n\x01\x02", 14));
    auto window = Make();
    // Without a converter the user is told, and nothing opens.
    SetConverterFactory(nullptr);
    Open(*window, binary);
    EXPECT_THAT(user.Texts(), testing::Contains(std::string(NoConverterText)));
    EXPECT_EQ(window->DataFile().Filename(), "");

    class FakeConverter : public Converter {
    public:
        void Convert(const std::string& input, const std::string& output, bool) override
        {
            (void)input;
            platform::WriteFileAtomically(output,
                                          "\"TOA5\",\"s\"\r\n\"A\"\r\n\"u\"\r\n\"p\"\r\n\"2024-01-01 00:00:00\",1\r\n");
            OnProgress(0, 0);
            OnProgress(10, 5);
            OnFileNameChange(output);
        }
    };
    SetConverterFactory([] { return std::make_unique<FakeConverter>(); });
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<ConvertDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->StartConversion();
        EXPECT_EQ(dialog->Progress()->value(), 100);
        dialog->accept();
    });
    Open(*window, binary);
    SetConverterFactory(nullptr);
    EXPECT_EQ(window->DataFile().Filename(), WorkPath("TOA5_site.dat")) << testing::PrintToString(user.Texts());
}

TEST_F(MainWindowTest, ThePlugInConvertsAndReportsItsErrors)
{
    const std::string plugIn = support::BinaryPath("test-plugins/libquobex.so");
    ASSERT_TRUE(LoadConverter(plugIn));
    EXPECT_FALSE(LoadConverter(WorkPath("none.so")));
    SetConverterFactory([plugIn] { return LoadConverter(plugIn); });
    const std::string binary = MakeFile("site.dat", "\"TOB3\",\"x\"\r\n");
    // The command-line file opens once the window is up, and the conversion dialog then waits for its user.
    auto window = Make({.fileName = binary});
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<ConvertDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->StartConversion();
        EXPECT_EQ(dialog->Produced()->count(), 1);
        dialog->accept();
    });
    ASSERT_TRUE(Eventually([&] { return Settled(*window); }));
    EXPECT_EQ(window->DataFile().Filename(), WorkPath("TOA5_site.dat"));
    EXPECT_EQ(window->Viewer().LineCount(), 4);
    EXPECT_TRUE(platform::FileExists(binary));

    const std::string broken = MakeFile("broken.dat", "\"TOB1\"\r\n");
    ConvertDialog dialog(LoadConverter(plugIn));
    dialog.SetSourceFile(broken);
    dialog.show();
    dialog.StartConversion();
    EXPECT_EQ(user.Texts().back(), "Error 20009\rTOB data file has an invalid data frame.");
    EXPECT_EQ(dialog.Produced()->count(), 0);
    dialog.close();
    EXPECT_EQ(dialog.OutputFile(), "");
    SetConverterFactory(nullptr);
}

TEST_F(MainWindowTest, TheConversionRefusesTheSourceAsOutput)
{
    class Unused : public Converter {
    public:
        void Convert(const std::string&, const std::string&, bool) override { ADD_FAILURE() << "converted"; }
    };
    const std::string binary = MakeFile("site.dat", "\"TOB1\"\r\n");
    for (const std::string& name : {std::string("site.dat"), binary}) {
        ConvertDialog dialog(std::make_unique<Unused>());
        dialog.SetSourceFile(binary);
        dialog.show();
        EXPECT_EQ(dialog.OutputEdit()->text(), "TOA5_site.dat");
        dialog.OutputEdit()->setText(QString::fromStdString(name));
        user.questions.clear();
        dialog.StartConversion();
        ASSERT_EQ(user.Texts().size(), 1u);
        EXPECT_EQ(user.Texts()[0], "Output file can't be named the same as the Source file");
    }
}

TEST_F(MainWindowTest, AServerOfAnotherUserIsRefusedAndTheTraceSaysSo)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const auto trace = platform::Mailbox::Claim(platform::DebugMailboxName(platform::TraceChannel));
    ASSERT_NE(trace, nullptr);
    const uid_t stranger = ::getuid() + 1000;
    tvx::SetListenerOwnerLookup([stranger](int) { return std::vector<uid_t>{stranger}; });
    const platform::ScopeExit ours([]() noexcept { tvx::SetListenerOwnerLookup({}); });
    ::setenv("ToolbarPort", std::to_string(server.serverPort()).c_str(), 1); // NOLINT(concurrency-mt-unsafe)
    const auto window = Make();
    ::unsetenv("ToolbarPort"); // NOLINT(concurrency-mt-unsafe)
    const std::string refusal = "Server: refused the server (LocalHost): port " + std::to_string(server.serverPort()) +
                                " belongs to another user (uid " + std::to_string(stranger) + ")";
    std::vector<std::string> lines;
    ASSERT_TRUE(support::Eventually([&] {
        while (auto line = trace->Receive())
            lines.push_back(*line);
        return std::ranges::count(lines, refusal) == 1;
    }));
    // The connection went without a byte: nothing was registered, and nothing can be obeyed.
    ASSERT_TRUE(server.waitForNewConnection(0) || server.hasPendingConnections());
    QTcpSocket* const connection = server.nextPendingConnection();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(support::Eventually([&] { return connection->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(connection->readAll().size(), 0);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace viewer
