#include "modapp/qpc_page_widget.h"

#include "controls/large_ini_file.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

namespace modapp {

using platform::FromAnsi;

namespace {

void SetRed(QLabel* label, bool red)
{
    label->setStyleSheet(red ? "color: #c00000;" : "");
}

} // namespace

int QpcPageWidget::SocketIndex() const
{
    return page_.cardLocation->currentIndex();
}

int QpcPageWidget::SocketItemCount() const
{
    return page_.cardLocation->count();
}

void QpcPageWidget::DeleteLastSocketItem()
{
    if (page_.cardLocation->count() > 0)
        page_.cardLocation->removeItem(page_.cardLocation->count() - 1);
}

void QpcPageWidget::SetSocketEnabled(bool enabled)
{
    page_.cardLocation->setEnabled(enabled);
}

int QpcPageWidget::SocketCountSetting(int defaultValue) const
{
    controls::TLargeIniFile* ini = settings_ ? settings_() : nullptr;
    return ini != nullptr ? ini->ReadInteger("PCCard", "SocketCount", defaultValue) : defaultValue;
}

int QpcPageWidget::NamingOption() const
{
    return std::max(0, page_.naming->checkedId());
}

void QpcPageWidget::SetNamingOption(int index)
{
    if (QAbstractButton* button = page_.naming->button(index))
        button->setChecked(true);
}

int QpcPageWidget::FileFormatIndex() const
{
    return std::max(0, page_.fileFormat->checkedId());
}

bool QpcPageWidget::ProgramChecked(int program) const
{
    return program >= 1 && program <= 8 && page_.programs[static_cast<std::size_t>(program - 1)]->isChecked();
}

void QpcPageWidget::SetProgramChecked(int program, bool checked)
{
    if (program >= 1 && program <= 8)
        page_.programs[static_cast<std::size_t>(program - 1)]->setChecked(checked);
}

void QpcPageWidget::SetAbortEnabled(bool enabled)
{
    page_.abortButton->setEnabled(enabled);
    if (!enabled)
        page_.abortButton->setDown(false);
}

void QpcPageWidget::SetServicesTexts(const std::string& version, const std::string& vendor)
{
    page_.SetStatusValue("Card Services", FromAnsi(version));
    page_.vendorLabel->setText(FromAnsi(vendor));
    page_.vendorLabel->adjustSize();
}

void QpcPageWidget::SetStyleText(const std::string& text)
{
    page_.SetStatusValue("Style", FromAnsi(text));
}

void QpcPageWidget::SetDisplayPointerVisible(bool visible)
{
    page_.displayPointer->setVisible(visible);
}

void QpcPageWidget::SetDataFileCaption(const std::string& text)
{
    page_.dataFileName->setText(platform::FromUtf8(text));
}

void QpcPageWidget::SetNextFileNameVisible(bool visible)
{
    page_.nextName->setVisible(visible);
    page_.prevName->setVisible(visible);
}

void QpcPageWidget::SetNotebookEnabled(bool enabled)
{
    page_.pages->setEnabled(enabled);
}

void QpcPageWidget::ShowStatus(const modules::QpcStatusDisplay& status)
{
    page_.SetStatusValue("Style", FromAnsi(status.style));
    page_.SetStatusValue("Format", FromAnsi(status.format));
    page_.SetStatusValue("Write Protect", FromAnsi(status.writeProtect));
    page_.SetStatusValue("Pages", FromAnsi(status.pages));
    page_.SetStatusValue("Battery", FromAnsi(status.battery));
    page_.SetStatusValue("Errors", FromAnsi(status.errors));
    page_.SetStatusValue("Programs", FromAnsi(status.programs));
    page_.SetStatusValue("Free Space", FromAnsi(status.space));
    page_.SetStatusValue("SRP", FromAnsi(status.srp));
    page_.SetStatusValue("Display Pointer", FromAnsi(status.dlp));
    page_.SetStatusValue("Dump Pointer", FromAnsi(status.dp));
    SetRed(page_.StatusLabel("Format"), status.formatRed);
    SetRed(page_.StatusLabel("Write Protect"), status.writeProtectRed);
    SetRed(page_.StatusLabel("Battery"), status.batteryRed);
    SetRed(page_.StatusLabel("Free Space"), status.spaceRed);
    for (std::size_t i = 0; i < 8; ++i)
        page_.programSlots[i]->setText(FromAnsi(status.programSlots[i]));
    const QSignalBlocker dlp(page_.displayPointer);
    page_.displayPointer->setMaximum(std::max(0, status.displayPointerMaximum));
    page_.displayPointer->setValue(status.displayPointerValue);
    page_.dumpPointer->setText(FromAnsi(status.dp));
}

int QpcPageWidget::VendorLabelLeft() const
{
    return page_.vendorLabel->x();
}

int QpcPageWidget::VendorLabelWidth() const
{
    return page_.vendorLabel->width();
}

int QpcPageWidget::VendorParentWidth() const
{
    return page_.vendorLabel->parentWidget()->width();
}

void QpcPageWidget::SetVendorLabelLeft(int left)
{
    page_.vendorLabel->move(left, page_.vendorLabel->y());
}

void QpcPageWidget::BlankStatus()
{
    const QString services = page_.StatusValue("Card Services");
    page_.ClearStatus();
    page_.SetStatusValue("Card Services", services);
    for (QLabel* slot : page_.programSlots)
        slot->setText("-");
    page_.dumpPointer->clear();
}

} // namespace modapp
