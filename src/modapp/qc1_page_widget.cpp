#include "modapp/qc1_page_widget.h"

#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace modapp {

using platform::FromAnsi;

std::string Qc1PageWidget::BaudText() const
{
    return platform::ToAnsi(page_.baud->currentText());
}

std::string Qc1PageWidget::ComPortText() const
{
    return platform::ToAnsi(page_.comPort->currentText());
}

int Qc1PageWidget::NamingOption() const
{
    return std::max(0, page_.naming->checkedId());
}

void Qc1PageWidget::SetNamingOption(int index)
{
    if (QAbstractButton* button = page_.naming->button(index))
        button->setChecked(true);
}

int Qc1PageWidget::FileFormatIndex() const
{
    return std::max(0, page_.fileFormat->checkedId());
}

bool Qc1PageWidget::ProgramChecked(int program) const
{
    return program >= 1 && program <= 8 && page_.programs[static_cast<std::size_t>(program - 1)]->isChecked();
}

void Qc1PageWidget::SetProgramChecked(int program, bool checked)
{
    if (program >= 1 && program <= 8)
        page_.programs[static_cast<std::size_t>(program - 1)]->setChecked(checked);
}

void Qc1PageWidget::SetConnectLook(modules::ConnectLook look)
{
    static const char* const colours[] = {"#d08000", "#008000", "#a00000"};
    page_.connectButton->setStyleSheet(QString("QPushButton { color: %1; }").arg(colours[static_cast<int>(look)]));
    page_.connectButton->setProperty("look", static_cast<int>(look));
}

void Qc1PageWidget::SetConnectCaption(const std::string& caption)
{
    page_.connectButton->setText(FromAnsi(caption));
}

void Qc1PageWidget::SetConnectEnabled(bool enabled)
{
    page_.connectButton->setEnabled(enabled);
}

void Qc1PageWidget::SetAbortEnabled(bool enabled)
{
    page_.abortButton->setEnabled(enabled);
    if (!enabled)
        page_.abortButton->setDown(false);
}

void Qc1PageWidget::SetDisplayPointerVisible(bool visible)
{
    page_.displayPointer->setVisible(visible);
}

void Qc1PageWidget::SetPromSig(const std::string& text)
{
    page_.promSigValue->setText(FromAnsi(text));
}

void Qc1PageWidget::SetDataFileCaption(const std::string& text)
{
    page_.dataFileName->setText(platform::FromUtf8(text));
}

void Qc1PageWidget::SetNextFileNameVisible(bool visible)
{
    page_.nextName->setVisible(visible);
    page_.prevName->setVisible(visible);
}

void Qc1PageWidget::SetNotebookEnabled(bool enabled)
{
    page_.pages->setEnabled(enabled);
}

void Qc1PageWidget::ShowStatus(const modules::Qc1StatusDisplay& status)
{
    page_.SetStatusValue("Version", FromAnsi(status.version));
    page_.SetStatusValue("Format", FromAnsi(status.format));
    page_.SetStatusValue("Pages", FromAnsi(status.pages));
    page_.SetStatusValue("Battery", FromAnsi(status.battery));
    page_.SetStatusValue("Errors", FromAnsi(status.errors));
    page_.SetStatusValue("Programs", FromAnsi(status.programs));
    page_.SetStatusValue("Free Space", FromAnsi(status.freeSpace));
    page_.SetStatusValue("SRP", FromAnsi(status.srp));
    page_.SetStatusValue("Display Pointer", FromAnsi(status.displayPointer));
    page_.SetStatusValue("Dump Pointer", FromAnsi(status.dumpPointer));
    for (std::size_t i = 0; i < 8; ++i)
        page_.programSlots[i]->setText(FromAnsi(status.programSlots[i]));
    // The display setting the pointer is no request of the user.
    const QSignalBlocker dlp(page_.displayPointer);
    page_.displayPointer->setMaximum(std::max(0, status.displayPointerMaximum));
    page_.displayPointer->setValue(FromAnsi(status.displayPointer).trimmed().toInt());
    page_.dumpPointer->setText(FromAnsi(status.dumpPointer));
}

void Qc1PageWidget::BlankStatus()
{
    page_.ClearStatus();
    for (QLabel* slot : page_.programSlots)
        slot->setText("-");
    page_.dumpPointer->clear();
    page_.promSigValue->clear();
    page_.displayPointer->setVisible(false);
    if (page_.connectButton->isEnabled() && page_.connectButton->isVisible())
        page_.connectButton->setFocus();
}

} // namespace modapp
