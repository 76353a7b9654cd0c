#include "modapp/qm_page_widget.h"

#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace modapp {

using platform::FromAnsi;

int QmPageWidget::ViaAddressIndex() const
{
    return page_.viaAddress->currentIndex();
}

void QmPageWidget::SetViaLoggerFlag(bool viaLogger)
{
    page_.viaLogger->setChecked(viaLogger);
    page_.viaAddress->setEnabled(viaLogger);
}

void QmPageWidget::SetLoadedBattery(const std::string& text)
{
    if (page_.loadedBatteryValue != nullptr)
        page_.loadedBatteryValue->setText(FromAnsi(text));
}

void QmPageWidget::SetAddressControlsVisible(bool visible)
{
    page_.moduleAddress->setVisible(visible);
}

void QmPageWidget::SetEraseEnabled(bool enabled)
{
    page_.eraseData->setEnabled(enabled);
}

void QmPageWidget::ShowStatus(const modules::QmStatusDisplay& status)
{
    // Only the older family reports its battery and output mode in the status line.
    const bool older = page_.Features().advancedQm;
    page_.SetStatusValue("Address", FromAnsi(status.address));
    page_.SetStatusValue("Version", FromAnsi(status.version));
    if (older)
        page_.SetStatusValue("Battery", FromAnsi(status.battery));
    page_.SetStatusValue("Chips", FromAnsi(status.chips));
    page_.SetStatusValue("Errors", FromAnsi(status.errors));
    page_.SetStatusValue("Programs", FromAnsi(status.programs));
    page_.SetStatusValue("Free Space", FromAnsi(status.freeSpace));
    page_.SetStatusValue("SRP", FromAnsi(status.srp));
    page_.SetStatusValue("Display Pointer", FromAnsi(status.displayPointer));
    page_.SetStatusValue("Dump Pointer", FromAnsi(status.dumpPointer));
    page_.SetStatusValue("Storage Mode", FromAnsi(status.storageModeText));
    if (older)
        page_.SetStatusValue("Output Mode", FromAnsi(status.outputModeText));
    page_.SetStatusRed("Battery", older && !status.batteryOk);
    page_.SetStatusRed("Chips", !status.chipsOk);
    page_.SetStatusRed("Free Space", status.full);
    page_.SetProgramSlots(status.programSlots);
    {
        // The display setting these is no request of the user.
        const QSignalBlocker ring(page_.ringMode);
        page_.ringMode->button(status.ringMode ? 0 : 1)->setChecked(true);
        if (page_.encoding != nullptr) {
            const QSignalBlocker encoding(page_.encoding);
            page_.encoding->setCurrentIndex(status.encodingIndex);
        }
        if (page_.peBaud != nullptr) {
            const QSignalBlocker pe(page_.peBaud);
            page_.peBaud->setCurrentText(FromAnsi(status.peripheralBaudChoice));
        } else {
            page_.SetStatusValue("Printer Enable Baud", FromAnsi(status.peripheralBaud));
        }
        const QSignalBlocker address(page_.moduleAddress);
        page_.moduleAddress->clear();
        for (const int choice : status.addressChoices)
            page_.moduleAddress->addItem(QString::number(choice));
        page_.moduleAddress->setCurrentText(QString::number(status.selectedAddress));
    }
    page_.ShowDisplayPointer(FromAnsi(status.displayPointer).trimmed().toInt(), status.displayPointerMaximum);
    page_.SetDisplayPointerVisible(true);
    page_.dumpPointer->setText(FromAnsi(status.dumpPointer));
}

void QmPageWidget::BlankStatus()
{
    page_.BlankStatus();
    for (const char* caption : {"Battery", "Chips", "Free Space"})
        page_.SetStatusRed(caption, false);
}

void QmPageWidget::ShowSizes(const modules::QmxxSizes& sizes)
{
    page_.SetStatusValue("Data Block Size", FromAnsi(sizes.dataBlockSize));
    page_.SetStatusValue("Data Memory Size", FromAnsi(sizes.dataMemorySize));
    page_.SetStatusValue("Max Prog Size", FromAnsi(sizes.maxProgSize));
    page_.SetStatusValue("Prog Area Size", FromAnsi(sizes.progAreaSize));
}

} // namespace modapp
