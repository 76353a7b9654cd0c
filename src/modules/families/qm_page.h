// The notebook page of the QM1/QM2 modules, as their controller fills and reads it.
#pragma once

#include "modules/families/serial_page.h"

#include <array>
#include <string>
#include <vector>

namespace modules {

/// Everything the status display shows, as texts.
struct QmStatusDisplay {
    std::vector<int> addressChoices; ///< The addresses the module may be given.
    std::string address;             ///< "Address 3"
    std::string storageModeText;
    std::string outputModeText;       ///< "Binary mode" or "ASCII mode".
    std::string peripheralBaud;       ///< "9600 Baud"
    std::string peripheralBaudChoice; ///< "9600"
    std::string version;
    std::string chips;
    std::string battery;
    std::string errors;
    std::string programs;
    std::string freeSpace; ///< "Module Full" when there is none.
    std::string srp;
    std::string displayPointer;
    std::string dumpPointer;
    std::array<std::string, 8> programSlots; ///< "Used" or "Free".
    int selectedAddress = 0;
    int encodingIndex = 0; ///< 0 "No encoding", 1 "Encode ASCII".
    int displayPointerMaximum = 0;
    bool ringMode = false; ///< "Ring Mode", else "Fill and Stop".
    bool chipsOk = true;
    bool batteryOk = true;
    bool full = false;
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
