// The notebook page of the QM1/QM2 modules, as their controller fills and reads it.
#pragma once

#include "modules/families/serial_page.h"

#include <array>
#include <string>
#include <vector>

namespace modules {

/// Everything the status display shows, as texts.
struct QmStatusDisplay {
    std::string address;             ///< "Address 3"
    std::vector<int> addressChoices; ///< The addresses the module may be given.
    int selectedAddress = 0;
    bool ringMode = false; ///< "Ring Mode", else "Fill and Stop".
    std::string storageModeText;
    std::string outputModeText;       ///< "Binary mode" or "ASCII mode".
    int encodingIndex = 0;            ///< 0 "No encoding", 1 "Encode ASCII".
    std::string peripheralBaud;       ///< "9600 Baud"
    std::string peripheralBaudChoice; ///< "9600"
    std::string version;
    std::string chips;
    bool chipsOk = true;
    std::string battery;
    bool batteryOk = true;
    std::string errors;
    std::string programs;
    std::string freeSpace; ///< "Module Full" when there is none.
    bool full = false;
    std::string srp;
    std::string displayPointer;
    int displayPointerMaximum = 0;
    std::string dumpPointer;
    std::array<std::string, 8> programSlots; ///< "Used" or "Free".
};

class QmPage : public SerialPage {
public:
    virtual int ViaAddressIndex() const = 0;
    virtual void SetViaLoggerFlag(bool viaLogger) = 0;
    virtual void SetLoadedBattery(const std::string& text) = 0;
    virtual void SetAddressControlsVisible(bool visible) = 0;
    virtual void SetEraseEnabled(bool enabled) = 0;
    virtual void ShowStatus(const QmStatusDisplay& status) = 0;
    /// Empties the display, and gives the connect button the focus when it can take it.
    virtual void BlankStatus() = 0;
};

} // namespace modules
