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

std::string QmPageWidget::BaudText() const
{
    return platform::ToAnsi(page_.baud->currentText());
}

std::string QmPageWidget::ComPortText() const
{
    return platform::ToAnsi(page_.comPort->currentText());
}

int QmPageWidget::NamingOption() const
{
    return std::max(0, page_.naming->checkedId());
}

void QmPageWidget::SetNamingOption(int index)
{
    if (QAbstractButton* button = page_.naming->button(index))
        button->setChecked(true);
}

int QmPageWidget::FileFormatIndex() const
{
    return std::max(0, page_.fileFormat->checkedId());
}

bool QmPageWidget::ProgramChecked(int program) const
{
    return program >= 1 && program <= 8 && page_.programs[static_cast<std::size_t>(program - 1)]->isChecked();
}

void QmPageWidget::SetProgramChecked(int program, bool checked)
{
    if (program >= 1 && program <= 8)
        page_.programs[static_cast<std::size_t>(program - 1)]->setChecked(checked);
}

void QmPageWidget::SetConnectLook(modules::ConnectLook look)
{
    static const char* const colours[] = {"#d08000", "#008000", "#a00000"};
    page_.connectButton->setStyleSheet(QString("QPushButton { color: %1; }").arg(colours[static_cast<int>(look)]));
    page_.connectButton->setProperty("look", static_cast<int>(look));
}

void QmPageWidget::SetConnectCaption(const std::string& caption)
{
    page_.connectButton->setText(FromAnsi(caption));
}

void QmPageWidget::SetConnectEnabled(bool enabled)
{
    page_.connectButton->setEnabled(enabled);
}

void QmPageWidget::SetAbortEnabled(bool enabled)
{
    page_.abortButton->setEnabled(enabled);
    if (!enabled)
        page_.abortButton->setDown(false);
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

void QmPageWidget::SetPromSig(const std::string& text)
{
    page_.promSigValue->setText(FromAnsi(text));
}

void QmPageWidget::SetDataFileCaption(const std::string& text)
{
    page_.dataFileName->setText(platform::FromUtf8(text));
}

void QmPageWidget::SetNextFileNameVisible(bool visible)
{
    page_.nextName->setVisible(visible);
    page_.prevName->setVisible(visible);
}

void QmPageWidget::SetAddressControlsVisible(bool visible)
{
    page_.moduleAddress->setVisible(visible);
}

void QmPageWidget::SetEraseEnabled(bool enabled)
{
    page_.eraseData->setEnabled(enabled);
}

void QmPageWidget::SetNotebookEnabled(bool enabled)
{
    page_.pages->setEnabled(enabled);
}

void QmPageWidget::ShowStatus(const modules::QmStatusDisplay& status)
{
    page_.SetStatusValue("Address", FromAnsi(status.address));
    page_.SetStatusValue("Version", FromAnsi(status.version));
    page_.SetStatusValue("Battery", FromAnsi(status.battery));
    page_.SetStatusValue("Chips", FromAnsi(status.chips));
    page_.SetStatusValue("Errors", FromAnsi(status.errors));
    page_.SetStatusValue("Programs", FromAnsi(status.programs));
    page_.SetStatusValue("Free Space", FromAnsi(status.freeSpace));
    page_.SetStatusValue("SRP", FromAnsi(status.srp));
    page_.SetStatusValue("Display Pointer", FromAnsi(status.displayPointer));
    page_.SetStatusValue("Dump Pointer", FromAnsi(status.dumpPointer));
    page_.SetStatusValue("Storage Mode", FromAnsi(status.storageModeText));
    page_.SetStatusValue("Output Mode", FromAnsi(status.outputModeText));
    for (std::size_t i = 0; i < 8; ++i)
        page_.programSlots[i]->setText(FromAnsi(status.programSlots[i]));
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
        const QSignalBlocker dlp(page_.displayPointer);
        page_.displayPointer->setMaximum(std::max(0, status.displayPointerMaximum));
        page_.displayPointer->setValue(platform::FromAnsi(status.displayPointer).trimmed().toInt());
    }
    page_.dumpPointer->setText(FromAnsi(status.dumpPointer));
}

void QmPageWidget::BlankStatus()
{
    page_.ClearStatus();
    for (QLabel* slot : page_.programSlots)
        slot->setText("-");
    page_.dumpPointer->clear();
    if (page_.connectButton->isEnabled() && page_.connectButton->isVisible())
        page_.connectButton->setFocus();
}

void QmPageWidget::ShowSizes(const modules::QmxxSizes& sizes)
{
    page_.SetStatusValue("Data Block Size", FromAnsi(sizes.dataBlockSize));
    page_.SetStatusValue("Data Memory Size", FromAnsi(sizes.dataMemorySize));
    page_.SetStatusValue("Max Prog Size", FromAnsi(sizes.maxProgSize));
    page_.SetStatusValue("Prog Area Size", FromAnsi(sizes.progAreaSize));
}

} // namespace modapp
