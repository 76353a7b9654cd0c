// Abort in the middle of every command that reads from a module, clicked in the real window over a module on a
// pseudo-terminal: while the user tries to start another command, and after the module has fallen silent. The program
// says what happened and goes on. And a line that hangs up and comes back is taken up again by the next command.
#include "modrex_fixture.h"

#include "modapp/directory_window.h"
#include "modapp/main_window.h"
#include "module-sim/qc1_module.h"
#include "module-sim/qm_module.h"
#include "module-sim/qmxx_module.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace modapp {
namespace {

using testing::ElementsAre;

constexpr int DataTab = 2;

/// Stands between the line and a module, and can make the module fall silent: it then hears and says nothing, and
/// what it had to say is lost, as on a cable that has come loose.
class Silenceable : public modulesim::LineEnd {
public:
    explicit Silenceable(modulesim::LineEnd& module) : module_(module) {}

    void FallSilent() { silent_ = true; }
    void Speak()
    {
        module_.TakeOutput();
        silent_ = false;
    }

    void Receive(char byte) override
    {
        if (!silent_)
            module_.Receive(byte);
    }
    void SetLines(bool dtr, bool rts) override
    {
        if (!silent_)
            module_.SetLines(dtr, rts);
    }
    std::string TakeOutput(std::size_t most) override { return silent_ ? std::string() : module_.TakeOutput(most); }
    bool HasOutput() const override { return !silent_ && module_.HasOutput(); }

private:
    modulesim::LineEnd& module_;
    bool silent_ = false;
};

/// A module of a serial family in this process, of 1,000 words of the usual pattern.
struct SimulatedFamily {
    template <typename Module>
    explicit SimulatedFamily(std::unique_ptr<Module> made)
    {
        for (int word = 0; word < 1000; ++word)
            made->StoreWord(static_cast<std::uint16_t>(word % 16 == 0 ? 0xFC65 : 0x1113 + word % 7));
        srp = [module = made.get()] { return module->Srp(); };
        store = [module = made.get()](std::uint16_t word) { module->StoreWord(word); };
        module = std::move(made);
    }

    std::unique_ptr<modulesim::LineEnd> module;
    std::function<int()> srp;
    /// Stores a word as the datalogger does.
    std::function<void(std::uint16_t)> store;
};

struct Family {
    const char* name;
    int page;
    const char* section;
    std::function<SimulatedFamily()> make;
    /// What a status read of a silent module says.
    const char* noAnswer;
};

const Family Families[] = {
    {"Qm2", 1, "QM2/QM1", [] { return SimulatedFamily(std::make_unique<modulesim::QmModule>(8000)); },
     "Cannot connect to Storage Module"},
    {"Qm4", 3, "QMXX", [] { return SimulatedFamily(std::make_unique<modulesim::QmxxModule>(8000)); },
     "Cannot connect to Storage Module"},
    {"Qc1", 0, "QC1/QR1", [] { return SimulatedFamily(std::make_unique<modulesim::Qc1Module>(1)); },
     "Communications Error : Timed out waiting for response."},
};

/// The family's module on its page at 38400 baud, connected by a click on Connect, the page's Data tab in front.
struct Scene {
    explicit Scene(const Family& family = Families[0])
        : simulated(family.make()),
          settings((WritePageIni(family.page, family.section), true)),
          page(window.Page(family.page))
    {
        window.show();
        Click(page.connectButton);
        EXPECT_TRUE(window.CurrentControl().Connected()) << testing::PrintToString(dialogs.Texts());
        ClickTab(page.pageTabs, DataTab);
    }

    modules::GenericControl& Control() { return window.CurrentControl(); }
    int Srp() const { return simulated.srp(); }

    SimulatedFamily simulated;
    Silenceable wire{*simulated.module};
    /// Reset, it is the line hung up.
    std::optional<ModuleOnCom1> line{std::in_place, wire, 38400};
    /// The settings come before the window that reads them.
    bool settings;
    support::ScriptedDialogs dialogs;
    MainWindow window{Folders()};
    FamilyPage& page;
    ViewerStandIn viewer{window};
};

/// The directory window that is up, if any.
DirectoryForm* OpenDirectory()
{
    return dynamic_cast<DirectoryForm*>(QApplication::activeModalWidget());
}

/// The button of that caption in the window that is up, if any.
template <typename Button>
Button* ButtonOfModal(const QString& caption, const QString& title = {})
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || (!title.isEmpty() && modal->windowTitle() != title))
        return nullptr;
    for (Button* button : modal->findChildren<Button*>())
        if (button->text() == caption && button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

/// A command as the user gives it, how to tell that it is under way, and the Abort button that ends it.
struct Command {
    const char* name;
    /// Whether Abort cuts a data set short that the command collects into a file.
    bool collects;
    /// A button of the page; none for the commands of the directory window.
    QPushButton* FamilyPage::* pageButton;
    /// The directory window's button, clicked on its first data entry.
    QPushButton* (DirectoryForm::*directoryButton)() const;
    std::function<bool(Scene&)> underWay;
    std::function<QAbstractButton*(Scene&)> abortButton;
};

bool DataFlows(Scene&)
{
    return DraftSize() > 200;
}

bool Busy(Scene& scene)
{
    return scene.Control().CheckBusy();
}

QAbstractButton* PageAbort(Scene& scene)
{
    return scene.page.abortButton;
}

const Command Commands[] = {
    {"GetNew", true, &FamilyPage::getNew, nullptr, DataFlows, PageAbort},
    {"GetAll", true, &FamilyPage::getAll, nullptr, DataFlows, PageAbort},
    {"GetOne", true, &FamilyPage::getOne, nullptr, DataFlows, PageAbort},
    {"ViewFile", false, nullptr, &DirectoryForm::ViewButton, [](Scene& scene) { return scene.viewer.Holds(200); },
     [](Scene&) { return ButtonOfModal<QPushButton>("Abort", "View Data File"); }},
    {"SaveFile", true, nullptr, &DirectoryForm::SaveButton, DataFlows,
     [](Scene&) { return ButtonOfModal<QToolButton>("Abort"); }},
    {"UpdateStatus", false, &FamilyPage::updateStatus, nullptr, Busy, PageAbort},
    {"NextFileMark", false, &FamilyPage::nextFileMark, nullptr, Busy, PageAbort},
};

enum class Disturbance { AnotherCommand, Silence };

struct AbortCase {
    const Family* family;
    const Command* command;
    Disturbance disturbance;
};

/// The user of one case: gives the command, presses Abort once it is under way, and meanwhile either clicks
/// Update Status and Show Directory (and the directory's Save File and View File) again and again, or first lets the
/// module fall silent.
class User {
public:
    User(Scene& scene, const AbortCase& c) : scene_(scene), c_(c)
    {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Tick(); });
        // The directory's commands are given from within its window, which runs its own event loop.
        script_.setInterval(20);
        QObject::connect(&script_, &QTimer::timeout, [this] { InDirectory(); });
    }

    void Run()
    {
        poll_.start();
        script_.start();
        if (c_.command->pageButton != nullptr) {
            running_ = true;
            Click(scene_.page.*c_.command->pageButton);
            running_ = false;
        } else {
            Click(scene_.page.showDirectory);
        }
        script_.stop();
        poll_.stop();
    }

    bool aborted = false;
    /// Whether the controller was busy at each press of another command's button while the command ran.
    std::vector<bool> busyAtPress;
    bool directoryClosed = false;

private:
    void InDirectory()
    {
        DirectoryForm* form = OpenDirectory();
        if (form == nullptr || ButtonOfModal<QPushButton>("Close") == nullptr)
            return;
        // A directory that a click of the user opened in the middle of the command is closed again.
        if (!given_ && c_.command->directoryButton != nullptr) {
            given_ = true;
            auto* tree = form->findChild<QTreeWidget*>();
            const QList<QTreeWidgetItem*> data = tree->findItems(" Data", Qt::MatchEndsWith | Qt::MatchRecursive);
            ASSERT_FALSE(data.isEmpty());
            tree->setCurrentItem(data.first());
            running_ = true;
            Click((form->*c_.command->directoryButton)());
            running_ = false;
        }
        Click(ButtonOfModal<QPushButton>("Close"));
        directoryClosed = given_;
    }

    void Tick()
    {
        if (!running_)
            return;
        if (!aborted && c_.command->underWay(scene_)) {
            if (c_.disturbance == Disturbance::Silence && !silentSince_) {
                scene_.wire.FallSilent();
                silentSince_ = platform::TickCount();
            }
            // Silence that lasts a while: every read under way has begun to wait in vain.
            if (!silentSince_ || platform::TickCount() - *silentSince_ > platform::Milliseconds(300))
                PressAbort();
        }
        if (aborted && c_.disturbance == Disturbance::AnotherCommand)
            StartAnother();
    }

    void PressAbort()
    {
        QAbstractButton* button = c_.command->abortButton(scene_);
        if (button == nullptr || !button->isVisible() || !button->isEnabled())
            return;
        aborted = true;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void StartAnother()
    {
        std::vector<QAbstractButton*> others{scene_.page.updateStatus, scene_.page.showDirectory};
        if (DirectoryForm* form = OpenDirectory())
            others.insert(others.end(), {form->SaveButton(), form->ViewButton()});
        for (QAbstractButton* button : others) {
            if (!button->isVisible() || !button->isEnabled())
                continue;
            if (watched_.insert(button).second)
                QObject::connect(button, &QAbstractButton::pressed, [this] {
                    if (running_)
                        busyAtPress.push_back(scene_.Control().CheckBusy());
                });
            // One click that got through is enough to see the fault.
            if (std::count(busyAtPress.begin(), busyAtPress.end(), false) == 0)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    Scene& scene_;
    const AbortCase& c_;
    QTimer poll_;
    QTimer script_;
    bool running_ = false;
    bool given_ = false;
    std::optional<platform::Ticks> silentSince_;
    std::set<QAbstractButton*> watched_;
};

class AbortDuring : public testing::TestWithParam<AbortCase> {};

TEST_P(AbortDuring, TheCommandSaysSoOnceAndTheProgramGoesOn)
{
    const AbortCase& c = GetParam();
    Scene scene(*c.family);
    ASSERT_TRUE(scene.Control().Connected());
    const std::string name = scene.page.dataFileName->text().toStdString();

    User user(scene, c);
    user.Run();
    ASSERT_TRUE(user.aborted) << testing::PrintToString(scene.dialogs.Texts());
    if (c.command->pageButton == nullptr) {
        EXPECT_TRUE(user.directoryClosed);
    }
    EXPECT_FALSE(scene.Control().CheckBusy());
    // The abort is told once; the status read that follows it, if the module is silent, fails and says so.
    const std::vector<std::string> texts = scene.dialogs.Texts();
    const std::string aborted = c.command->collects ? AbortedCollectionMessage(c.family->page) : "Operation Aborted";
    if (c.disturbance == Disturbance::AnotherCommand) {
        EXPECT_THAT(texts, ElementsAre(aborted));
        // No other command ran inside the aborted one: each click found the controller busy, and was refused.
        EXPECT_FALSE(user.busyAtPress.empty());
        EXPECT_EQ(std::count(user.busyAtPress.begin(), user.busyAtPress.end(), false), 0);
    } else {
        EXPECT_THAT(texts, ElementsAre(aborted, c.family->noAnswer));
    }
    EXPECT_FALSE(platform::FileExists(Folders().workDir + name));

    // The program goes on: with the module speaking again, the next Update Status and Get New do their work.
    scene.wire.Speak();
    Click(scene.page.updateStatus);
    EXPECT_EQ(scene.dialogs.Texts(), texts);
    EXPECT_EQ(scene.page.StatusValue("SRP").toStdString(), std::to_string(scene.Srp()));
    Click(scene.page.getNew);
    EXPECT_EQ(scene.dialogs.Texts(), texts);
    EXPECT_GT(platform::ReadWholeFile(Folders().workDir + name).size(), 1000u);
    EXPECT_FALSE(scene.Control().CheckBusy());
}

std::vector<AbortCase> EveryCommandTwice()
{
    std::vector<AbortCase> cases;
    for (const Family& family : Families)
        for (const Command& command : Commands)
            for (const Disturbance disturbance : {Disturbance::AnotherCommand, Disturbance::Silence})
                cases.push_back({&family, &command, disturbance});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(MainWindow, AbortDuring, testing::ValuesIn(EveryCommandTwice()),
                         [](const testing::TestParamInfo<AbortCase>& info) {
                             return std::string(info.param.family->name) + info.param.command->name +
                                    (info.param.disturbance == Disturbance::Silence ? "WithTheModuleSilent"
                                                                                    : "WhileAnotherIsClicked");
                         });

/// The line hangs up: the test's end of the pseudo-terminal goes, and so does the device. It comes back as another
/// device under the same port.
void HangUp(Scene& scene)
{
    scene.line.reset();
    // The link points at no device while it is gone: the number of the pseudo-terminal that went may be taken by a
    // test that runs beside this one.
    LinkCom1(support::WorkPath("no-device"));
}

void ComeBack(Scene& scene)
{
    scene.line.emplace(scene.wire, 38400);
}

TEST(HangUp, TheNextCommandTakesTheLineUpAgainOnceTheDeviceIsBack)
{
    Scene scene;
    ASSERT_TRUE(scene.Control().Connected());

    // A hang-up while the page is idle; the device is back before the next click.
    HangUp(scene);
    ASSERT_TRUE(support::Eventually([&] { return scene.Control().LinkLost(); }));
    ComeBack(scene);
    scene.simulated.store(0x1113);
    Click(scene.page.updateStatus);
    EXPECT_TRUE(scene.dialogs.Texts().empty()) << testing::PrintToString(scene.dialogs.Texts());
    EXPECT_TRUE(scene.Control().Connected());
    EXPECT_FALSE(scene.Control().LinkLost());
    EXPECT_EQ(scene.page.StatusValue("SRP").toStdString(), std::to_string(scene.Srp()));

    // A hang-up in the middle of Get New, which says so; a click before the device is back says that it cannot open
    // the port, and the first one after it brings the data set.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (scene.line && DataFlows(scene))
            HangUp(scene);
    });
    poll.start();
    Click(scene.page.getNew);
    poll.stop();
    ASSERT_FALSE(scene.line.has_value());
    EXPECT_FALSE(scene.Control().CheckBusy());
    ASSERT_FALSE(scene.dialogs.Texts().empty());
    EXPECT_EQ(scene.dialogs.Texts().back(), "The line was hung up on " + platform::ConfigFolder() + "ports/COM1");

    Click(scene.page.getNew);
    EXPECT_THAT(scene.dialogs.Texts(),
                testing::Contains(testing::StartsWith("Cannot open COM port, communications error.\r")));
    EXPECT_FALSE(scene.Control().Connected());
    const std::size_t told = scene.dialogs.Texts().size();
    ComeBack(scene);
    const std::string name = scene.page.dataFileName->text().toStdString();
    Click(scene.page.getNew);
    EXPECT_EQ(scene.dialogs.Texts().size(), told) << testing::PrintToString(scene.dialogs.Texts());
    EXPECT_TRUE(scene.Control().Connected());
    EXPECT_GT(platform::ReadWholeFile(Folders().workDir + name).size(), 1000u);
}

} // namespace
} // namespace modapp
