#include "modrex_fixture.h"

#include "cards/card_images.h"
#include "cardsvc/kardeo.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/paths.h"
#include "platform/scope.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace modapp {

StartOptions Folders()
{
    // The window makes the working folder current, so these are full paths.
    const std::string work = platform::WithTrailingSlash(platform::HomeFolder()) + "work/";
    return {work, work + "sys/inifiles/"};
}

std::string IniPath()
{
    return Folders().iniDir + "Modrex.INI";
}

void WriteIni(const std::string& text)
{
    platform::ForceFolders(Folders().iniDir);
    platform::WriteFileAtomically(IniPath(), text);
}

void WritePageIni(int page, const std::string& section)
{
    WriteIni("[Options]\r\nModule=" + std::to_string(page) + "\r\n[" + section + "]\r\nComPort=1\r\nBaud=38400\r\n");
}

void LinkCom1(const std::string& device)
{
    const std::string ports = platform::ConfigFolder() + "ports/";
    platform::ForceFolders(ports);
    ::unlink((ports + "COM1").c_str());
    EXPECT_EQ(::symlink(device.c_str(), (ports + "COM1").c_str()), 0);
}

SimulatedModule::SimulatedModule(const QStringList& arguments)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QString::fromStdString(support::BinaryPath("module-sim")), arguments);
    EXPECT_TRUE(process_.waitForStarted());
    EXPECT_TRUE(support::Eventually([&] { return process_.canReadLine(); }));
    LinkCom1(process_.readLine().trimmed().toStdString());
}

SimulatedModule::~SimulatedModule()
{
    process_.terminate();
    process_.waitForFinished();
}

ModuleOnCom1::ModuleOnCom1(modulesim::LineEnd& module, int baud) : link_(module, nullptr, baud, false)
{
    LinkCom1(link_.DevicePath());
}

ConnectedWindow::ConnectedWindow(modulesim::LineEnd& module, int onPage, const std::string& section, int baud)
    : line(module, baud), settings((WritePageIni(onPage, section), true)), window(Folders()), page(window.Page(onPage))
{
    window.show();
    Click(page.connectButton);
}

bool ConnectedWindow::Connected()
{
    return window.CurrentControl().Connected();
}

ViewerStandIn::ViewerStandIn(MainWindow& window)
{
    const std::string viewer = support::MakeFile("viewer.sh", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(::chmod(viewer.c_str(), 0700), 0);
    window.SetViewerProgram(viewer);
    server.OnOpenTempFile = [this](const std::string& name, std::uint8_t asText) {
        file = name;
        calls.push_back("open " + name + " " + std::to_string(asText));
    };
    server.OnCompleteTempFile = [this](const std::string& name) { calls.push_back("complete " + name); };
    server.OnQuit = [this] { calls.push_back("quit"); };
}

bool ViewerStandIn::Holds(std::size_t bytes) const
{
    return !file.empty() && platform::FileExists(file) && platform::ReadWholeFile(file).size() > bytes;
}

void ChoosePage(MainWindow& window, int page, const QString& baud)
{
    ASSERT_TRUE(window.SelectModulePage(page));
    QComboBox* combo = window.Page(page).baud;
    combo->setCurrentIndex(combo->findText(baud));
    ASSERT_EQ(combo->currentText(), baud);
}

std::string AbortedCollectionMessage(int page, const std::vector<std::string>& completed)
{
    std::string text = "Operation Aborted";
    for (std::size_t index = 0; index < completed.size(); ++index)
        text += (index == 0 ? "\rThe files completed before the abort are kept: " : ", ") + completed[index];
    if (!completed.empty())
        text += ".";
    return text + "\rNothing of the data set being collected was kept: it is still on the " +
           (page == 0 || page == 2 ? "card" : "module") + ", and the next Get New collects it again.";
}

void WithRealDialogs(const std::function<void(QDialog&)>& answer, const std::function<void()>& command)
{
    gui::Dialogs* scripted = gui::SetCurrentDialogs(nullptr);
    const platform::ScopeExit back([scripted]() noexcept { gui::SetCurrentDialogs(scripted); });
    QPointer<QDialog> answered;
    QTimer poll;
    poll.setInterval(10);
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || dialog == answered)
            return;
        // A box becomes the active window a moment after it shows, later still on a loaded machine: keys given
        // before then would reach the window behind it, as they would a user's.
        if (QApplication::activeWindow() != dialog && ++waited < 200)
            return;
        waited = 0;
        answered = dialog;
        answer(*dialog);
    });
    poll.start();
    command();
}

bool ConnectOn(MainWindow& window, int page, const QString& baud)
{
    ChoosePage(window, page, baud);
    window.ConnectClick();
    return window.CurrentPage() == page && window.CurrentControl().Connected();
}

bool StoreInSlot2(MainWindow& window, support::ScriptedDialogs& dialogs, int page, std::string_view program)
{
    dialogs.WillChooseFile(support::MakeFile("two.dld", program));
    window.Page(page).programs[1]->setChecked(true);
    window.StoreProgramsClick();
    return window.CurrentControl().ProgExist(2);
}

void Click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    QPoint at = widget->rect().center();
    // A check box that its layout widens takes clicks on its box and text alone.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        at = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
    }
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void ClickTab(QTabBar* tabs, int index)
{
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->isVisible());
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

DirectoryForm* DirectoryAtFirstData(MainWindow& window)
{
    modules::GenericControl& control = window.CurrentControl();
    control.Busy();
    control.MakeDir();
    control.NotBusy();
    DirectoryForm* form = window.LastDirectory();
    EXPECT_NE(form, nullptr);
    if (form == nullptr)
        return nullptr;
    auto* tree = form->findChild<QTreeWidget*>();
    const QList<QTreeWidgetItem*> data = tree->findItems(" Data", Qt::MatchEndsWith | Qt::MatchRecursive);
    EXPECT_FALSE(data.isEmpty());
    if (!data.isEmpty())
        tree->setCurrentItem(data.first());
    return form;
}

std::int64_t DraftSize()
{
    std::int64_t size = -1;
    for (const auto& entry : std::filesystem::directory_iterator(Folders().workDir))
        if (entry.path().filename().string().starts_with(".tarvex-"))
            size = std::max(size, static_cast<std::int64_t>(entry.file_size()));
    return size;
}

PaintCounter::PaintCounter(std::function<bool()> during) : during_(std::move(during))
{
    QCoreApplication::instance()->installEventFilter(this);
}

PaintCounter::~PaintCounter()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType() && during_())
        ++count_;
    return QObject::eventFilter(watched, event);
}

bool AbortWhen(MainWindow& window, int page, const std::function<bool()>& underWay, int pollMs,
               const std::function<void()>& command)
{
    bool pressed = false;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!pressed && underWay()) {
            pressed = true;
            EXPECT_TRUE(window.Page(page).abortButton->isEnabled());
            window.Page(page).abortButton->click();
        }
    });
    poll.start();
    command();
    poll.stop();
    return pressed;
}

bool InChildWithCard(int records, std::string& image)
{
    return InChildWithCard({"--size", "4194304", "--records", QString::number(records)}, image);
}

bool InChildWithCard(const QStringList& makeCardOptions, std::string& image)
{
    // The window's sockets lie below the runtime folder, whose name must stay short: the child starts from the
    // temporary folder that this run itself started from, not from this test's own.
    const std::string temporary = platform::GetEnvironmentString("TMPDIR");
    ::setenv("TMPDIR", temporary.substr(0, temporary.find("/tarvex-test-")).c_str(), 1);
    std::string cards;
    const bool inChild = support::InChildWithCardImages(cards);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    if (!inChild)
        return false;
    QProcess maker;
    maker.start(QString::fromStdString(support::BinaryPath("make-card")),
                QStringList{QString::fromStdString(support::WorkPath("card.img"))} + makeCardOptions);
    EXPECT_TRUE(maker.waitForFinished(60'000));
    EXPECT_EQ(maker.exitCode(), 0);
    // The card goes in whole at once, as the library expects of an insertion.
    support::PutCardImage(cards, 0, platform::ReadWholeFile(support::WorkPath("card.img")));
    image = cards + "socket0.img";
    EXPECT_TRUE(support::Eventually([] { return CardPresent(0); }));
    return true;
}

bool ConnectCard(MainWindow& window, const support::ScriptedDialogs& dialogs)
{
    if (!window.SelectModulePage(2))
        return false;
    // Until the library has seen the card, a connect says that there is none.
    return support::Eventually([&] {
        const auto before = dialogs.Texts().size();
        window.ConnectClick();
        if (window.CurrentControl().Connected() && dialogs.Texts().size() == before)
            return true;
        if (window.CurrentControl().Connected())
            window.ConnectClick();
        return false;
    });
}

std::string ProgramRecord(const std::function<std::uint8_t(std::int64_t)>& byteAt, int location)
{
    const std::int64_t at = 2 * static_cast<std::int64_t>(location) + 254;
    std::string program{static_cast<char>(byteAt(at)), static_cast<char>(byteAt(at + 1))};
    for (std::int64_t offset = at + 6; !program.ends_with("\x05\x05") && program.size() < 65536; ++offset)
        program += static_cast<char>(byteAt(offset));
    return program;
}

} // namespace modapp
