// The notebook page of the QC1 and QR1 card storage modules, as their controller fills and reads it.
#pragma once

#include "modules/families/serial_page.h"

#include <array>
#include <string>

namespace modules {

/// Everything the status display shows, as texts.
struct Qc1StatusDisplay {
    std::string version;
    std::string format;
    std::string pages;
    std::string battery;
    bool batteryOk = true;
    std::string errors;
    std::string programs;
    std::string freeSpace; ///< "Card Full" when there is none.
    bool full = false;
    std::string srp;
    std::string displayPointer;
    int displayPointerMaximum = 0;
    std::string dumpPointer;
    std::array<std::string, 8> programSlots; ///< "Free" or the slot's location.
};

class Qc1Page : public SerialPage {
public:
    virtual void SetDisplayPointerVisible(bool visible) = 0;
    virtual void ShowStatus(const Qc1StatusDisplay& status) = 0;
    /// Empties the display, hides the display-pointer edit and gives the connect button the focus when it can take it.
    virtual void BlankStatus() = 0;
};

} // namespace modules
