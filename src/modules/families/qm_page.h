// The notebook page of the QM1/QM2 modules, as their controller fills and reads it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace modules {

enum class ConnectLook { Trying, Connected, NotConnected };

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

class QmPage {
public:
    virtual ~QmPage() = default;

    virtual int ViaAddressIndex() const = 0;
    virtual std::string BaudText() const = 0;
    virtual std::string ComPortText() const = 0;
    virtual int NamingOption() const = 0;
    virtual void SetNamingOption(int index) = 0;
    /// 0 comma separated, 1 with array IDs, 2 as stored.
    virtual int FileFormatIndex() const = 0;
    virtual bool ProgramChecked(int program) const = 0;
    virtual void SetProgramChecked(int program, bool checked) = 0;

    virtual void SetConnectLook(ConnectLook look) = 0;
    virtual void SetConnectCaption(const std::string& caption) = 0;
    virtual void SetConnectEnabled(bool enabled) = 0;
    virtual void SetAbortEnabled(bool enabled) = 0;
    virtual void SetViaLoggerFlag(bool viaLogger) = 0;
    virtual void SetLoadedBattery(const std::string& text) = 0;
    virtual void SetPromSig(const std::string& text) = 0;
    virtual void SetDataFileCaption(const std::string& text) = 0;
    virtual void SetNextFileNameVisible(bool visible) = 0;
    virtual void SetAddressControlsVisible(bool visible) = 0;
    virtual void SetEraseEnabled(bool enabled) = 0;
    virtual void SetNotebookEnabled(bool enabled) = 0;
    virtual void ShowStatus(const QmStatusDisplay& status) = 0;
    /// Empties the display, and gives the connect button the focus when it can take it.
    virtual void BlankStatus() = 0;
};

} // namespace modules
