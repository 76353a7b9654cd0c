// The settings of the main window: what a start reads from the settings file into the pages and menus, what the
// end writes back, and what is kept at once (the next data-file name and a dump-pointer move still to be made).
#include "modapp/main_window.h"

#include "controls/large_ini_file.h"
#include "modapp/combo_items.h"
#include "modapp/modrex_settings.h"
#include "platform/com_ports.h"
#include "platform/errors.h"
#include "platform/gui/dialogs.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/text.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace modapp {

using platform::FromAnsi;
using platform::FromUtf8;

namespace {

/// The settings key of a page's dump-pointer move still to be made: "from,to,storage pointer,free,size,family".
constexpr const char* PendingDumpPointerKey = "PendingDumpPointer";

} // namespace

const char* MainWindow::SectionOfDataFile(const modules::DataFileName& name)
{
    for (int index = 0; index < 4; ++index)
        if (controls_[static_cast<std::size_t>(index)] && &ControlOfPage(index).DataFile() == &name)
            return SectionOfPage(index).section;
    return nullptr;
}

void MainWindow::UpdateSettingsNow(const std::string& what, const std::function<void()>& change)
{
    // Whether or not the settings are saved at the end, and however the program ends.
    try {
        change();
        ini_->UpdateFile();
    } catch (const std::exception& error) {
        LogMessage("The " + what + " could not be kept in the settings: " + platform::Utf8ToAnsi(error.what()));
    }
}

void MainWindow::UpdateSettingsFile(bool later)
{
    try {
        ini_->UpdateFile();
    } catch (const platform::EFileError& error) {
        LogMessage("The settings could not be written: " + platform::Utf8ToAnsi(error.what()));
        if (std::exchange(settingsLossTold_, true))
            return;
        // A full disk or a folder that may not be written need not end the program, or keep it from collecting to a
        // folder where there is room.
        const QString text = FromUtf8(std::string(error.what()) +
                                      "\r\rSettings will not be kept. Modrex goes on: data files are written where "
                                      "their names say, so choose a folder with room for them.");
        if (later)
            QTimer::singleShot(0, this, [text] { gui::ShowMessage(text, gui::MessageKind::Warning); });
        else
            gui::ShowMessage(text, gui::MessageKind::Warning);
    }
}

void MainWindow::DataFileComplete(const modules::DataFileName& name,
                                  const std::optional<modules::DumpPointerMove>& pending)
{
    const char* section = SectionOfDataFile(name);
    if (!section)
        return;
    UpdateSettingsNow("next data-file name", [&] {
        ini_->WriteString(section, "DataFileName", name.NumberedName().FileName());
        ini_->WriteString(section, "SingleDataFileName", name.SpecialName().FileName());
        if (pending)
            ini_->WriteString(section, PendingDumpPointerKey,
                              std::to_string(pending->from) + "," + std::to_string(pending->to) + "," +
                                  std::to_string(pending->storagePointer) + "," + std::to_string(pending->free) + "," +
                                  std::to_string(pending->memSize) + "," + pending->family);
        else
            ini_->DeleteKey(section, PendingDumpPointerKey);
    });
}

void MainWindow::ForgetDumpPointerMove(const modules::DataFileName& name)
{
    const char* section = SectionOfDataFile(name);
    if (!section || ini_->ReadString(section, PendingDumpPointerKey, "").empty())
        return;
    UpdateSettingsNow("end of a dump-pointer move", [&] { ini_->DeleteKey(section, PendingDumpPointerKey); });
}

std::optional<modules::DumpPointerMove> MainWindow::KeptDumpPointerMove(const modules::DataFileName& name)
{
    const char* section = SectionOfDataFile(name);
    if (!section)
        return std::nullopt;
    const std::string text = ini_->ReadString(section, PendingDumpPointerKey, "");
    const std::vector<std::string_view> fields = platform::Split(text, ',');
    if (fields.size() != 6)
        return std::nullopt;
    std::array<int, 5> numbers{};
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        const std::optional<int> number = platform::ParseInt(fields[index]);
        if (!number)
            return std::nullopt;
        numbers[index] = *number;
    }
    return modules::DumpPointerMove{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], std::string(fields[5])};
}

void MainWindow::ListPorts()
{
    std::vector<int> ports = platform::PresentComPorts();
    if (ports.empty())
        ports.push_back(1);
    for (FamilyPage* page : pages_) {
        if (page->comPort == nullptr)
            continue;
        page->comPort->clear();
        for (const int port : ports) {
            page->comPort->addItem("COM" + QString::number(port));
            page->comPort->setItemData(page->comPort->count() - 1, FromUtf8(platform::ComPortDevice(port)),
                                       Qt::ToolTipRole);
        }
    }
    for (FamilyPage* page : pages_)
        if (page->baud != nullptr && page->Index() != 3)
            page->baud->addItems({"300", "1200", "9600", "19200", "38400"});
}

void MainWindow::SelectText(QComboBox* combo, const QString& text)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
}

void MainWindow::SelectPort(QComboBox* combo, int number)
{
    const QString text = "COM" + QString::number(number);
    int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0) {
        // A saved port that is gone stays listed and chosen, so that connecting says so.
        combo->addItem(text);
        index = combo->count() - 1;
        combo->setItemData(index, FromUtf8(platform::ComPortDevice(number) + " (not present)"), Qt::ToolTipRole);
    }
    combo->setCurrentIndex(index);
}

std::vector<std::string> MainWindow::ReadList(const char* key, const std::string& fallback)
{
    std::string value = ini_->ReadString("QMXX", key, fallback);
    if (value.empty())
        value = fallback;
    std::vector<std::string> items;
    SplitIntoItems(value, items);
    return items;
}

void MainWindow::ReadFamily(int index)
{
    FamilyPage& page = Page(index);
    const FamilySection& section = SectionOfPage(index);
    modules::GenericControl& control = ControlOfPage(index);
    if (page.baud != nullptr && index != 3) {
        SelectText(page.baud, FromAnsi(ini_->ReadString(section.section, "Baud", section.baud)));
        page.baud->setProperty("tag", page.baud->currentIndex());
    }
    if (page.comPort != nullptr)
        SelectPort(page.comPort, ini_->ReadInteger(section.section, "ComPort", 1));
    if (page.viaAddress != nullptr) {
        page.viaAddress->setCurrentIndex(IndexSetting(ini_->ReadInteger(section.section, "QMAddress", 1), 8, 1));
        page.viaLogger->setChecked(ini_->ReadBool(section.section, "ViaDL1", false));
        page.viaAddress->setEnabled(page.viaLogger->isChecked());
    }
    if (page.cardLocation != nullptr)
        page.cardLocation->setCurrentIndex(IndexSetting(ini_->ReadInteger(section.section, "Socket", 0), 4, 0));
    page.pageTabs->setCurrentIndex(IndexSetting(ini_->ReadInteger(section.section, "Page", 0), 4, 0));
    page.fileFormat->button(IndexSetting(ini_->ReadInteger(section.section, "Format", 0), 3, 0))->setChecked(true);
    modules::DataFileName& name = control.DataFile();
    name.NumberedName().SetFileName(ini_->ReadString(section.section, "DataFileName", section.dataFileName));
    name.SpecialName().SetFileName(ini_->ReadString(section.section, "SingleDataFileName", "DATAFILE.DAT"));
    const int naming = IndexSetting(ini_->ReadInteger(section.section, "AutoAppend", 0), 3, 0);
    page.naming->button(naming)->setChecked(true);
    name.SetNumbered(naming == 0);
    control.SetNamingChoice(naming);
    platform::Guarded([&] { control.RefreshDataFileName(); });
    if (page.dataFileName->text().isEmpty())
        page.dataFileName->setText(FromUtf8(platform::ExtractFileName(name.FileName())));
    control.DldFile().SetFileName(ini_->ReadString(section.section, "DLDFileName", "prog.dld"));
}

void MainWindow::ReadSettings()
{
    showQmxx_ = ini_->ReadBool(OptionsSection, "ShowQMXX", true);
    hintsAction_->setChecked(ini_->ReadBool(OptionsSection, "Hints", false));
    virtualPortAction_->setChecked(ini_->ReadBool(OptionsSection, "VirtualPort", false));
    virtualInterval_ = ini_->ReadInteger(OptionsSection, "VirtualInterval", 6000);
    saveSettingsAction_->setChecked(ini_->ReadBool(OptionsSection, "SaveSettings", true));
    e1_ = ini_->ReadInteger(OptionsSection, "E1", 0);
    e2_ = ini_->ReadInteger(OptionsSection, "E2", 0);
    for (int i = 0; i < 4; ++i)
        platform::Guarded([&] { ControlOfPage(i).BlankStatus(); });
    for (const int index : {1, 0, 2, 3})
        ReadFamily(index);

    // The datalogger lists of the QM3/QM4 page.
    FamilyPage& qmxx = Page(3);
    qmxx.loggers->clear();
    qmxx.loggers->addItems(ToQt(ReadList("Loggers", DefaultLoggers)));
    const int loggerIndex = ini_->ReadInteger("QMXX", "LoggerIndex", 1);
    loggerIndex_ = loggerIndex < 0 ? 1 : std::min(loggerIndex, qmxx.loggers->count() - 1);
    qmxx.loggers->setCurrentIndex(loggerIndex_);
    for (const char* logger : {"DL1", "DL1X", "DL2X", "DL5", "DL51"}) {
        const std::string key = std::string(logger) + "Baud";
        const char* fallback = std::string_view(logger) == "DL2X" ? DefaultDl2xBaud : DefaultLoggerBaud;
        ini_->WriteString("QMXX", key, ini_->ReadString("QMXX", key, fallback));
    }
    ini_->WriteString("QMXX", "QMXXBaud", ini_->ReadString("QMXX", "QMXXBaud", DefaultQmxxBaud));

    if (!showQmxx_) {
        notebook_->setCurrentIndex(0);
        notebook_->removeTab(3);
        qmxx.hide();
        qmxxPageRemoved_ = true;
    }
    const int module = ini_->ReadInteger(OptionsSection, "Module", 0);
    notebook_->setCurrentIndex(module < 0 || module >= notebook_->count() ? 0 : module);
    terminalAction_->setEnabled(CurrentPage() != 2);
    if (!qmxxPageRemoved_) {
        LoggersChange();
        SelectText(qmxx.baud, FromAnsi(ini_->ReadString("QMXX", "Baud", "115200")));
        qmxx.baud->setProperty("tag", qmxx.baud->currentIndex());
    }
}

void MainWindow::WriteFamily(int index)
{
    FamilyPage& page = Page(index);
    const char* section = SectionOfPage(index).section;
    modules::GenericControl& control = ControlOfPage(index);
    if (page.baud != nullptr)
        ini_->WriteString(section, "Baud", platform::ToAnsi(page.baud->currentText()));
    if (page.comPort != nullptr)
        ini_->WriteInteger(section, "ComPort", ComPortNumber(platform::ToAnsi(page.comPort->currentText())));
    if (page.viaAddress != nullptr) {
        ini_->WriteInteger(section, "QMAddress", page.viaAddress->currentIndex());
        ini_->WriteBool(section, "ViaDL1", page.viaLogger->isChecked());
    }
    if (page.cardLocation != nullptr)
        ini_->WriteInteger(section, "Socket", page.cardLocation->currentIndex());
    ini_->WriteInteger(section, "Page", page.pageTabs->currentIndex());
    ini_->WriteInteger(section, "Format", std::max(0, page.fileFormat->checkedId()));
    ini_->WriteString(section, "DataFileName", control.DataFile().NumberedName().FileName());
    ini_->WriteString(section, "SingleDataFileName", control.DataFile().SpecialName().FileName());
    ini_->WriteString(section, "DLDFileName", control.DldFile().FileName());
    ini_->WriteInteger(section, "AutoAppend", std::max(0, page.naming->checkedId()));
    if (index == 2)
        ini_->WriteInteger(section, "ScrollSpeed", ini_->ReadInteger(section, "ScrollSpeed", 0));
    if (index == 3) {
        ini_->WriteString(section, "Loggers", JoinItems(ItemsOf(page.loggers), ","));
        ini_->WriteInteger(section, "LoggerIndex", loggerIndex_);
    }
}

void MainWindow::WriteSettings()
{
    ini_->WriteString(OptionsSection, "REMARK", "Tarvex Modrex");
    ini_->WriteBool(OptionsSection, "SaveSettings", saveSettingsAction_->isChecked());
    ini_->WriteBool(OptionsSection, "Hints", hintsAction_->isChecked());
    ini_->WriteBool(OptionsSection, "VirtualPort", virtualPort_);
    ini_->WriteInteger(OptionsSection, "VirtualInterval", virtualInterval_);
    ini_->WriteInteger(OptionsSection, "Module", notebook_->currentIndex());
    ini_->WriteInteger(OptionsSection, "WindowState", applicationMinimized_ ? 1 : isMaximized() ? 2 : 0);
    for (const int index : {1, 0, 2})
        WriteFamily(index);
    if (!qmxxPageRemoved_)
        WriteFamily(3);
    UpdateSettingsFile();
}

void MainWindow::PostRun()
{
    if (saveSettingsAction_->isChecked()) {
        WriteSettings();
    } else {
        ini_->WriteBool(OptionsSection, "SaveSettings", false);
        UpdateSettingsFile();
    }
}

} // namespace modapp
