#include "controls/form_placement.h"
#include "controls/large_ini_file.h"
#include "controls/spin_edits.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/scope.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <gmock/gmock.h>

namespace controls {
namespace {

/// A window as the programs make them: the placement is a member, so that it goes before the controls do.
class TPreviewForm : public QWidget {
public:
    explicit TPreviewForm(const std::string& file, std::vector<std::string> stored = {})
    {
        tabWidth->setObjectName("TabWidthOld");
        tabWidth->setRange(0, 99);
        details->setObjectName("FullDetails");
        placement.SetIniFileName(file);
        placement.SetStoredProps(std::move(stored));
        resize(300, 200);
    }

    bool refuseClose = false;
    QSpinBox* tabWidth = new QSpinBox(this);
    QCheckBox* details = new QCheckBox(this);
    TFormStorage placement{this};

protected:
    void closeEvent(QCloseEvent* event) override { event->setAccepted(!refuseClose); }
};

std::string Settings(std::string_view text = {})
{
    return support::MakeFile("Lumo.ini", text);
}

std::string Suffix()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen->size() * screen->devicePixelRatio();
    return "(" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ")";
}

TEST(FormPlacement, AWindowReturnsWhereItWas)
{
    const std::string file = Settings();
    {
        TPreviewForm form(file);
        form.show();
        form.setGeometry(40, 50, 320, 240);
        EXPECT_TRUE(form.close());
    }
    const platform::ProfileFile ini(file);
    EXPECT_EQ(ini.ReadString("TPreviewForm", "NormPos", "?"), "40,50,360,290");
    EXPECT_EQ(ini.ReadString("TPreviewForm", "NormPos" + Suffix(), "?"), "40,50,360,290");
    EXPECT_EQ(ini.ReadString("TPreviewForm", "ShowCmd", "?"), "1");
    EXPECT_EQ(ini.ReadString("TPreviewForm", "Flags", "?"), "0");
    EXPECT_EQ(ini.ReadString("TPreviewForm", "Visible", "?"), "0");

    TPreviewForm again(file);
    again.show();
    EXPECT_EQ(again.geometry(), QRect(40, 50, 320, 240));
}

TEST(FormPlacement, RestoresTheStateAndTheSizedKeyFirst)
{
    const std::string file =
        Settings("[TPreviewForm]\r\nNormPos=1,2,301,202\r\nNormPos" + Suffix() + "=10,20,410,320\r\nShowCmd=3\r\n");
    TPreviewForm form(file);
    form.show();
    EXPECT_TRUE(form.isMaximized());
    EXPECT_EQ(form.normalGeometry(), QRect(10, 20, 400, 300));
}

TEST(FormPlacement, ClampsAStoredPlaceToTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = screen.right();
    const int bottom = screen.bottom();
    const std::pair<QRect, QRect> cases[] = {
        {QRect(5000, 5000, 300, 200), QRect(right - 299, bottom - 199, 300, 200)},
        {QRect(-900, 100, 300, 200), QRect(screen.left(), 100, 300, 200)},
        {QRect(100, -150, 300, 200), QRect(100, screen.top(), 300, 200)},
        {QRect(0, 0, 9000, 9000), screen},
        {QRect(100, 100, 300, 200), QRect(100, 100, 300, 200)},
        {QRect(100, 100, 300, 0), QRect()},
        // Partly off the screen, though its title is on it: moved wholly onto it.
        {QRect(right - 250, 100, 300, 200), QRect(right - 299, 100, 300, 200)},
        {QRect(100, bottom - 50, 300, 200), QRect(100, bottom - 199, 300, 200)},
        // Saved at twice the scale, or on a bigger screen: no larger than the screen, and on it.
        {QRect(40, 30, screen.width() + 200, 200), QRect(screen.left(), 30, screen.width(), 200)},
        {QRect(40, 30, 300, screen.height() * 2), QRect(40, screen.top(), 300, screen.height())},
    };
    for (const auto& [stored, placed] : cases)
        EXPECT_EQ(ClampToScreen(stored), placed)
            << stored.x() << "," << stored.y() << " " << stored.width() << "x" << stored.height();

    // Through the settings: a place saved on a bigger screen opens within this one.
    TPreviewForm big(Settings("[TPreviewForm]\r\nNormPos=" + std::to_string(right - 100) + ",40," +
                              std::to_string(right + 300) + ",340\r\n"));
    big.show();
    EXPECT_TRUE(screen.contains(big.geometry())) << big.geometry().x() << "," << big.geometry().width();
    EXPECT_EQ(big.size(), QSize(400, 300));

    TPreviewForm form(Settings("[TPreviewForm]\r\nNormPos=100,100,400,100\r\n"));
    form.move(30, 40);
    form.show();
    EXPECT_EQ(form.pos(), QPoint(30, 40)) << "a rectangle without height is ignored";
}

TEST(FormPlacement, AWindowWithNothingStoredOpensInTheMiddleOfItsOwner)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    main.setGeometry(screen.left() + 40, screen.top() + 30, 500, 400);
    main.show();
    SetMainForm(&main);
    const platform::ScopeExit forget([]() noexcept { SetMainForm(nullptr); });
    QWidget owner;
    owner.setGeometry(screen.left() + 120, screen.top() + 60, 400, 300);
    owner.show();

    struct Case {
        const char* name;
        QWidget* parent;
        QWidget* around;
    };
    for (const Case& c :
         {Case{"a window of its own", &owner, &owner}, Case{"a window of the program", nullptr, &main}}) {
        TPreviewForm form(Settings());
        if (c.parent)
            form.setParent(c.parent, Qt::Window);
        form.resize(200, 100);
        form.show();
        EXPECT_EQ(form.geometry().center(), c.around->frameGeometry().center()) << c.name;
    }

    // Larger than the screen, in its middle: no larger than the screen, and on it.
    TPreviewForm large(Settings());
    large.resize(screen.width() + 300, 150);
    large.show();
    EXPECT_EQ(large.geometry().left(), screen.left());
    EXPECT_EQ(large.geometry().width(), screen.width());
}

TEST(FormPlacement, TakesNoPositionFromAnotherPixelDensity)
{
    TPreviewForm form(Settings("[TPreviewForm]\r\nPixelsPerInch=1\r\nNormPos=10,20,410,320\r\nShowCmd=3\r\n"));
    form.move(30, 40);
    form.show();
    EXPECT_TRUE(form.isMaximized());
    EXPECT_EQ(form.pos(), QPoint(30, 40));
}

TEST(FormPlacement, ANewerVersionIgnoresWhatIsStored)
{
    const std::string file = Settings("[TPreviewForm]\r\nFormVersion=1\r\nNormPos=10,20,410,320\r\n");
    {
        TPreviewForm form(file);
        form.placement.SetVersion(2);
        form.move(30, 40);
        form.show();
        EXPECT_EQ(form.pos(), QPoint(30, 40));
        form.close();
    }
    EXPECT_EQ(platform::ProfileFile(file).ReadInteger("TPreviewForm", "FormVersion", 0), 2);
}

TEST(FormPlacement, WritesNothingForAWindowNeverShownOrNotClosed)
{
    const std::string text = "[TPreviewForm]\r\nNormPos=10,20,410,320\r\n";
    const std::string file = Settings(text);
    {
        TPreviewForm never(file);
        never.move(500, 500);
    }
    EXPECT_EQ(platform::ReadWholeFile(file), text);

    TPreviewForm form(file);
    form.show();
    form.refuseClose = true;
    form.move(60, 70);
    EXPECT_FALSE(form.close());
    EXPECT_EQ(platform::ReadWholeFile(file), text);
}

TEST(FormPlacement, SavesAWindowThatGoesWithoutClosingWhileItsControlsLive)
{
    const std::string file = Settings();
    {
        TPreviewForm form(file, {"TabWidthOld.Value"});
        form.show();
        form.tabWidth->setValue(12);
    }
    const platform::ProfileFile ini(file);
    EXPECT_EQ(ini.ReadString("TPreviewForm", "Visible", "?"), "1");
    EXPECT_EQ(ini.ReadString("TPreviewForm", "TabWidthOld_Value", "?"), "12");
}

TEST(FormPlacement, StoresPropertiesOfTheControls)
{
    const std::string file = Settings();
    {
        TPreviewForm form(file, {"TabWidthOld.Value", " FullDetails . Checked ", "Missing.Value", "NoDot",
                                 "TabWidthOld.NoSuchProperty"});
        form.show();
        form.tabWidth->setValue(12);
        form.details->setChecked(true);
        form.close();
        EXPECT_THAT(form.placement.StoredProps(),
                    testing::ElementsAre("TabWidthOld.Value", " FullDetails . Checked ", "TabWidthOld.NoSuchProperty"));
    }
    const platform::ProfileFile ini(file);
    EXPECT_EQ(ini.ReadString("TPreviewForm", "TabWidthOld_Value", "?"), "12");
    EXPECT_EQ(ini.ReadString("TPreviewForm", "FullDetails_Checked", "?"), "True");
    EXPECT_EQ(ini.ReadString("TPreviewForm", "Missing_Value", "?"), "?");

    const std::pair<const char*, std::pair<int, bool>> stored[] = {
        {"TabWidthOld_Value=15\r\nFullDetails_Checked=false", {15, false}},
        {"TabWidthOld_Value=abc\r\nFullDetails_Checked=maybe", {0, true}},
        {"TabWidthOld_Value= 7 \r\nFullDetails_Checked=TRUE", {7, true}},
    };
    for (const auto& [keys, expected] : stored) {
        ini.EraseSection("TPreviewForm");
        platform::WriteFileAtomically(file, std::string("[TPreviewForm]\r\n") + keys + "\r\n");
        TPreviewForm form(file, {"TabWidthOld.Value", "FullDetails.Checked"});
        form.tabWidth->setValue(3);
        form.details->setChecked(true);
        form.show();
        EXPECT_EQ(form.tabWidth->value(), expected.first) << keys;
        EXPECT_EQ(form.details->isChecked(), expected.second) << keys;
        form.placement.SetActive(false);
    }
}

TEST(FormPlacement, StoresNamedValuesAfterTheProperties)
{
    const std::string file = Settings();
    {
        TPreviewForm form(file, {"TabWidthOld.Value"});
        TStoredValues& values = form.placement.StoredValues();
        values.Add("Folder").Value = QString("/data/run 1");
        TStoredValue& secret = values.Add("Secret");
        secret.Value = 42;
        secret.KeyString = "k";
        secret.OnSave = [](QVariant& value) { value = value.toInt() + 1; };
        values.Add({}).Value = QString("never stored");
        EXPECT_THROW(values.Add("folder"), platform::Exception);
        EXPECT_THROW(secret.SetName("FOLDER"), platform::Exception);
        EXPECT_EQ(secret.Name(), "Secret");
        secret.SetName("secret");
        EXPECT_EQ(values.Count(), 3u);
        form.show();
        form.close();
        EXPECT_EQ(secret.Value, 42) << "the handler changes only what is stored";
    }
    const platform::ProfileText text = platform::ProfileFile(file).Read();
    const auto* section = text.Find("TPreviewForm");
    ASSERT_NE(section, nullptr);
    // "43" XORed with "k" is 0x5F 0x58.
    EXPECT_THAT(section->lines, testing::IsSupersetOf({"Folder=/data/run 1", "secret=5f58"}));
    EXPECT_EQ(section->lines.back(), "secret=5f58");
    EXPECT_EQ(std::ranges::count_if(section->lines, [](const std::string& line) { return line.starts_with("="); }), 0);

    TPreviewForm form(file);
    TStoredValue& folder = form.placement.StoredValues().Add("Folder");
    TStoredValue& secret = form.placement.StoredValues().Add("Secret");
    secret.KeyString = "k";
    TStoredValue& missing = form.placement.StoredValues().Add("Missing");
    missing.Value = 7;
    std::string restored;
    secret.OnRestore = [&](QVariant& value) { restored = value.toString().toStdString(); };
    form.show();
    EXPECT_EQ(folder.Value.toString(), "/data/run 1");
    EXPECT_EQ(restored, "43");
    EXPECT_EQ(secret.Value.toString(), "43");
    EXPECT_EQ(missing.Value.toString(), "7") << "a value not stored keeps its own";
    form.placement.SetActive(false);
}

TEST(FormPlacement, FocusesTheStoredControl)
{
    const std::string file = Settings();
    {
        TPreviewForm form(file);
        form.placement.SetOptions(fpPosition | fpActiveControl);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.details->setFocus();
        form.close();
    }
    EXPECT_EQ(platform::ProfileFile(file).ReadString("TPreviewForm", "ActiveControl", "?"), "FullDetails");
    TPreviewForm form(file);
    form.placement.SetOptions(fpPosition | fpActiveControl);
    form.tabWidth->setFocus();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.details);
}

TEST(FormPlacement, StoresTheNumericSpinEditAsAnInteger)
{
    const std::string file = Settings();
    const auto form = [&] {
        auto window = std::make_unique<TPreviewForm>(file, std::vector<std::string>{"TabWidthOld.Value"});
        window->tabWidth->setObjectName("Other");
        (new TExtSpinEdit(window.get()))->setObjectName("TabWidthOld");
        return window;
    };
    {
        const auto window = form();
        window->show();
        window->findChild<TExtSpinEdit*>()->SetValue(12);
        window->close();
    }
    EXPECT_EQ(platform::ProfileFile(file).ReadString("TPreviewForm", "TabWidthOld_Value", "?"), "12");
    {
        const auto window = form();
        window->show();
        EXPECT_EQ(window->findChild<TExtSpinEdit*>()->Value(), 12);
        window->placement.SetActive(false);
    }
    platform::ProfileFile(file).WriteString("TPreviewForm", "TabWidthOld_Value", "wide");
    const auto window = form();
    window->findChild<TExtSpinEdit*>()->SetValue(5);
    window->show();
    EXPECT_EQ(window->findChild<TExtSpinEdit*>()->Value(), 0) << "text that is no number loads 0";
    window->placement.SetActive(false);
}

TEST(FormPlacement, QuotedValuesReadBackUnchanged)
{
    TPreviewForm form(Settings());
    for (const char* value : {"\"quoted\"", "'single'", "plain", "\"half"}) {
        form.placement.WriteString("Value", value);
        EXPECT_EQ(form.placement.ReadString("Value", "?"), value);
    }
}

TEST(FormPlacement, SharesTheFileWithTheSettingsObject)
{
    const std::string file = Settings("[ViewerWindow]\r\nTabWidth=9\r\n");
    TLargeIniFile settings(file);
    {
        TPreviewForm form(file);
        form.placement.SetIniSection("ViewerWindow");
        form.show();
        form.setGeometry(70, 80, 300, 200);
        form.close();
    }
    settings.WriteString("ViewerWindow", "TabWidth", "12");
    settings.UpdateFile();
    const platform::ProfileFile ini(file);
    EXPECT_EQ(ini.ReadString("ViewerWindow", "NormPos", "?"), "70,80,370,280");
    EXPECT_EQ(ini.ReadString("ViewerWindow", "TabWidth", "?"), "12");
}

TEST(FormPlacement, PreventResizeFixesTheSize)
{
    TPreviewForm form(Settings("[TPreviewForm]\r\nNormPos=10,20,810,620\r\n"));
    form.placement.SetPreventResize(true);
    form.show();
    EXPECT_EQ(form.geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    form.placement.SetPreventResize(false);
    EXPECT_NE(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.isVisible());

    TWinMinMaxInfo limits;
    limits.MinTrackWidth = 200;
    limits.MaxTrackHeight = 400;
    form.placement.SetMinMaxInfo(limits);
    EXPECT_EQ(form.minimumSize(), QSize(200, 0));
    EXPECT_EQ(form.maximumHeight(), 400);

    // The maximised size is the largest one while the window is maximised, within the tracking limit.
    limits.MaxSizeWidth = 500;
    limits.MaxSizeHeight = 450;
    form.placement.SetMinMaxInfo(limits);
    EXPECT_EQ(form.maximumSize(), QSize(QWIDGETSIZE_MAX, 400));
    form.showMaximized();
    EXPECT_EQ(form.maximumSize(), QSize(500, 400));
    form.showNormal();
    EXPECT_EQ(form.maximumSize(), QSize(QWIDGETSIZE_MAX, 400));
}

TEST(FormPlacement, KeepsItsKeysInTheRegistryOnRequest)
{
    const std::string file = Settings();
    {
        TPreviewForm form(file);
        form.placement.SetUseRegistry(true);
        form.placement.SetIniFileName({});
        EXPECT_EQ(form.placement.IniFileName(), "Software\\controls_tests");
        form.placement.SetIniFileName("Software\\Tarvex\\Probe");
        form.show();
        form.setGeometry(40, 50, 320, 240);
        form.placement.WriteString("Quoted", "\"as is\"");
        EXPECT_EQ(form.placement.ReadString("Quoted", "?"), "\"as is\"");
        form.close();
    }
    const platform::ProfileText registry = platform::Registry().Read();
    const std::string key = "Software\\Tarvex\\Probe\\TPreviewForm";
    EXPECT_EQ(registry.Value(key, "NormPos"), "40,50,360,290");
    const auto* section = registry.Find(key);
    ASSERT_NE(section, nullptr);
    EXPECT_THAT(section->lines, testing::Contains("Quoted=\"as is\""));
    EXPECT_EQ(platform::ReadWholeFile(file), "") << "the settings file is left alone";

    TPreviewForm form(file);
    form.placement.SetUseRegistry(true);
    form.placement.SetIniFileName("Software\\Tarvex\\Probe");
    form.show();
    EXPECT_EQ(form.geometry(), QRect(40, 50, 320, 240));
    form.placement.SetActive(false);
}

TEST(FormPlacement, TheMainWindowTakesTheProgramDownAndUpWithIt)
{
    QMainWindow main;
    TFormPlacement placement(&main);
    placement.SetIniFileName(Settings());
    QWidget other;
    QWidget hidden;
    main.show();
    other.show();
    ASSERT_EQ(MainForm(), &main);

    main.showMinimized();
    EXPECT_TRUE(other.isMinimized());
    EXPECT_TRUE(IsApplicationMinimized());
    EXPECT_FALSE(hidden.isVisible());
    main.showNormal();
    EXPECT_FALSE(other.isMinimized());
    EXPECT_FALSE(IsApplicationMinimized());
    main.close();
    EXPECT_EQ(platform::ProfileFile(placement.IniFileName()).ReadString("QMainWindow", "ShowCmd", "?"), "1");
    // What the window system has to say of those changes.
    QCoreApplication::processEvents();
    EXPECT_FALSE(other.isMinimized());

    // Stored minimised, the main window comes up and then takes the whole program down.
    platform::ProfileFile(placement.IniFileName()).WriteString("QMainWindow", "ShowCmd", "2");
    main.show();
    EXPECT_FALSE(main.isMinimized());
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.isMinimized());
    EXPECT_TRUE(other.isMinimized());
    placement.SetActive(false);
}

} // namespace
} // namespace controls
