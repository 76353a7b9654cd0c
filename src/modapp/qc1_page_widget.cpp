#include "modapp/qc1_page_widget.h"

#include "platform/qt_text.h"

#include <QLabel>
#include <QSpinBox>

namespace modapp {

using platform::FromAnsi;

void Qc1PageWidget::ShowStatus(const modules::Qc1StatusDisplay& status)
{
    page_.SetStatusValue("Version", FromAnsi(status.version));
    page_.SetStatusValue("Format", FromAnsi(status.format));
    page_.SetStatusValue("Pages", FromAnsi(status.pages));
    page_.SetStatusValue("Battery", FromAnsi(status.battery));
    page_.SetStatusRed("Battery", !status.batteryOk);
    page_.SetStatusValue("Errors", FromAnsi(status.errors));
    page_.SetStatusValue("Programs", FromAnsi(status.programs));
    page_.SetStatusValue("Free Space", FromAnsi(status.freeSpace));
    page_.SetStatusRed("Free Space", status.full);
    page_.SetStatusValue("SRP", FromAnsi(status.srp));
    page_.SetStatusValue("Display Pointer", FromAnsi(status.displayPointer));
    page_.SetStatusValue("Dump Pointer", FromAnsi(status.dumpPointer));
    page_.SetProgramSlots(status.programSlots);
    page_.ShowDisplayPointer(FromAnsi(status.displayPointer).trimmed().toInt(), status.displayPointerMaximum);
    page_.dumpPointer->setText(FromAnsi(status.dumpPointer));
}

void Qc1PageWidget::BlankStatus()
{
    page_.BlankStatus();
    page_.SetStatusRed("Battery", false);
    page_.SetStatusRed("Free Space", false);
    page_.promSigValue->clear();
    page_.displayPointer->setVisible(false);
}

} // namespace modapp
