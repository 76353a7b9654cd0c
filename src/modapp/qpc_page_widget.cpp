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
    page_.SetStatusRed("Format", status.formatRed);
    page_.SetStatusRed("Write Protect", status.writeProtectRed);
    page_.SetStatusRed("Battery", status.batteryRed);
    page_.SetStatusRed("Free Space", status.spaceRed);
    page_.SetProgramSlots(status.programSlots);
    page_.ShowDisplayPointer(status.displayPointerValue, status.displayPointerMaximum);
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
    page_.BlankStatus();
    page_.SetStatusValue("Card Services", services);
    for (const char* caption : {"Format", "Write Protect", "Battery", "Free Space"})
        page_.SetStatusRed(caption, false);
}

} // namespace modapp
