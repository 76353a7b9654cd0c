// The controller of modules on a serial line: waking a module with the handshake lines and finding its prompt,
// commands with a character-by-character echo check, block reading with recovery, program and data transfers on the
// wire, the erase-and-test reading and the terminal. The serial families add their command sets.
#pragma once

#include "modules/generic_control.h"
#include "modules/serial/com_port.h"

#include <optional>
#include <vector>

namespace modules {

/// A family's reading of what a module prints while it erases and tests its memory, one character at a time.
class FormatParser {
public:
    virtual ~FormatParser() = default;
    /// The next character, or none once the module has fallen silent.
    virtual std::optional<char> Next(ComPort& port);
    /// `previous` is the character before `c`, 0 at first.
    virtual void Take(char c, char previous) = 0;
    /// The items counted, for the closing log line.
    virtual int GoodItems() const = 0;
    /// After the last character, before the status is read.
    virtual void Finish() {}

    /// A chip failed the test.
    bool errors = false;
    /// The gauge is set back to its start at the end, rather than only hidden.
    bool resetGauge = false;
};

class GenericComControl : public GenericControl {
public:
    GenericComControl(ModuleHost& host, ComPort::DeviceOpener opener = {});

    ComPort& Port() { return port_; }
    int GetBaudRate() const;
    void SetBaudRate(int baud);
    int GetComPort() const;
    void SetComPort(int number);
    char Prompt() const { return prompt_; }
    const ModuleFlags& ModulePresent() const { return modulePresent_; }

    /// Text to the module as it stands.
    void Send(const std::string& text);
    using GenericControl::Send;

    /// Brings the module to its prompt now and resets the receive signature; answers 0.
    virtual int GetPrompt();
    virtual void ReadStatus();
    virtual void WaitReadStatus(int timeOut);
    void MbWrite(char byte);
    /// Reads a datalogger's presence string, last character first: '1' present, '0' absent.
    void ProcessModulesString(const std::string& text);
    void ResetModules();
    /// The addresses that a module may take: free ones and its own.
    std::vector<int> SetModules();
    void SoftAssert();

    void Shake() override;
    void LoadBlock() override;
    void RequestFirstBlock() override;
    int MustGetPrompt() override;
    void SetAbort(bool abort) override;
    void Terminal() override;
    void NewTerminal() override;
    void Assert() override;
    void PutFm() override;
    void Connect(bool quick = false) override;
    void Disconnect() override;
    bool LinkLost() const override { return connected_ && !port_.Failure().empty(); }
    void DropAbortedExchange() override { CancelTypedCommand(); }
    void GetStatus() override;
    void Command(const std::string& text) override;
    void StatusCommand(const std::string& text, int timeOut) override;
    void Open(StreamState state, int argument) override;
    std::int64_t Pipe(StreamFile& file) override;
    void ReceiveData() override;
    void Close() override;
    std::int64_t MRead(StreamFile& file, std::int64_t count) override;
    void MWrite(StreamFile& file) override;
    void ProgWrite(StreamFile& file, bool verifyFollows) override;
    int BlockSize() override;
    void WhenConnected() override;
    void DpG(int location) override;
    void Do1248K(char endA, char endB, int itemsPerLine, int lines, const std::string& caption) override;

    void TerminalQuickConnect();
    void TerminalDisconnect();
    void TerminalKeyPress(char key);
    void PortBufChanged();

protected:
    /// Sends with the echo check. A command that fails it is cancelled with ^C, so that no later CR runs what the
    /// module holds of it.
    void EchoCommand(std::string_view text, int ms);
    void CancelTypedCommand();
    /// The wake-up on DTR and RTS.
    void WakeUpLines();
    /// The read gauge, shown for the format characters of an erase and test: `maximum` of them, none read yet.
    ProgressGauge& StartFormatGauge(int maximum, const std::string& caption);
    /// Reads the format characters until `endA` and `endB` in a row, the prompt or silence; an abort reconnects
    /// before it unwinds. Afterwards, also on failure, the gauge goes, the full status is read and errors are shown.
    void ReadFormat(char endA, char endB, int maximum, const std::string& caption, FormatParser& parser);
    /// Up to 40 carriage returns; true when a printable character answered.
    bool SeekPrompt();
    void EDelay(int ms);
    std::int64_t ReadProgramBytes(StreamFile& file);
    void LogCom(const std::string& text);

    char prompt_ = '%';
    ModuleFlags modulePresent_{};
    ComPort port_;
    std::unique_ptr<TerminalWindow> terminal_;
};

} // namespace modules
