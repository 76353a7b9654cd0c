// The controller of the QM1 and QM2 storage modules: a direct link or one relayed by a datalogger, the status line
// with its four switch digits, pointer commands, blocks with their signature after the data, program slots checked
// by reading back, the directory walk and the module's settings.
#pragma once

#include "modules/families/qm_page.h"
#include "modules/serial/generic_com_control.h"

namespace modules {

class QmControl : public GenericComControl {
public:
    QmControl(ModuleHost& host, QmPage& page, ComPort::DeviceOpener opener = {});

    std::string ClassName() const override { return "TQM"; }

    bool ViaLogger() const { return viaLogger_; }
    const std::string& Version() const { return version_; }
    int Switches() const { return switches_; }
    int Chips() const { return chips_; }
    bool SwitchesUnread() const { return switchesUnread_; }

    void PipeDeadProg(StreamFile& file) override;
    void WAutoInc(int value) override { page_.SetNamingOption(value); }
    int RAutoInc() override { return page_.NamingOption(); }
    void RequestBlock(int byteCount) override;
    void ResendBlock() override;
    void ReceiveProgram(int program) override;
    void RequestProgram(int program) override;
    void TryLoadBlock() override;
    void SetSrp(int location) override;
    void GotoStart() override;
    void EnableDisconnect() override { page_.SetConnectEnabled(true); }
    void DisableDisconnect() override { page_.SetConnectEnabled(false); }
    void EnableAbort() override { page_.SetAbortEnabled(true); }
    void DisableAbort() override { page_.SetAbortEnabled(false); }
    void MakeDir() override;
    void Connect(bool quick = false) override;
    void Disconnect() override;
    void GetStatus() override;
    void InitState() override;
    void StatusCommand(const std::string& text, int timeOut) override;
    void ReceiveData() override;
    void ProgWrite(StreamFile& file, bool verifyFollows) override;
    void GetFullStatus() override;
    void BlankStatus() override;
    void GetProgramInfo() override;
    int ProgLocation(int program) override { return ProgExist(program) ? -1 : 0; }
    void ProcessStatusLine(const std::string& text) override;
    void StatusLineUpdate() override;
    bool ProgramSelected(int program) override;
    void ResetOneProgramSelector(int program) override;
    DataOutputFormat GetFileFormat() override;
    void CheckRingMode() override {}
    void SetRingMode() override { StatusCommand("9909L\r", 10000); }
    void UnsetRingMode() override { StatusCommand("9919L\r", 10000); }
    void SetAddress(int address) override;
    int GetAddress() override;
    void CheckBattery() override;
    void LoadBattery() override;
    void SetAsciiMode() override { StatusCommand("9990L\r", 10000); }
    void UnsetAsciiMode() override { StatusCommand("9991L\r", 10000); }
    void CheckPromSig() override;
    void WhenConnected() override;
    void RefreshDataFileName() override;
    void G(int location) override;
    void DpG(int location) override;
    void Nfm() override { StatusCommand("09G\r", 360000); }
    void ClearProgram(int program) override;
    void C1248K() override;
    void C1249K() override;
    bool ProgExist(int program) override;
    std::string PeBaudAsSText(int code) override;
    std::string PeBaudAsLText(int code) override;
    int LTextAsPeBaud(const std::string& text) override;
    void SetPeBaud(const std::string& text) override;
    void InsertFileMark() override { StatusCommand("9H\r", 10000); }
    void DataFileNameChange(DataFileName& name, int argument) override;
    int GetPrompt() override;
    void ReadStatus() override;
    void ReadDp() override { dp_ = GetDp(); }

    void AhfBinRead();
    /// "Used" or "Free": this family knows only whether a slot holds a program.
    std::string SlotText(int location) const { return location != 0 ? "Used" : "Free"; }
    int GetDp();

protected:
    /// Where the two families' connections differ: what they log and trace on the way, how long the probe for a
    /// datalogger waits, and what follows the choice of a datalogger's address.
    struct ConnectStyle {
        /// Put before each step's log line; empty: the steps are not logged.
        const char* logPrefix;
        int loggerProbeMs;
        /// Waits after the address command, for the datalogger to switch the line over.
        bool pauseAfterAddress;
        /// A module that gives no prompt where one is expected was probably set to another rate.
        bool wrongBaudHint;
        /// A failed file mark is shown and the connection goes on, rather than failing it.
        bool fileMarkFailureShown;
        /// The connection's entry and exit lines, and those of the prompt check; empty: none.
        const char* connectTrace;
        const char* promptCheckTrace;
    };
    virtual const ConnectStyle& Style() const;
    /// A step's log line, for a family that logs its steps.
    void Note(const std::string& text) const;

    /// What a module of this family answers to the second "A" of the identification.
    virtual char IdentityAnswer() const { return prompt_; }

    /// How a checked line of the module is read: its start character, the log lines on the way (empty: none), the
    /// failures, how long the prompt may take, and how many characters follow the sum.
    struct CheckedLineTexts {
        char start;
        const char* noStartLog;
        const char* checksumLog;
        const char* promptLog;
        const char* noStart;
        const char* noChecksum;
        const char* noPrompt;
        const char* badSum;
        int promptMs;
        std::size_t afterSum;
    };
    /// A line from its start character up to 'C', then its decimal sum and the prompt; answers the text after the
    /// start, 'C' included.
    std::string ReadCheckedLine(const CheckedLineTexts& texts);

    /// Sends CR and takes the first character after the line feed.
    char TakePromptChar(int ms);
    void Identify();
    void ConnectThroughLogger();
    template <typename Attempt>
    void Erase(Attempt attempt);

    QmPage& page_;
    int viaAddress_ = 1;
    std::string addressText_ = "1";
    bool viaLogger_ = false;
    std::string version_;
    int chips_ = 0;
    int switches_ = 1111;
    int errors_ = 0;
    int used_ = 0;
};

} // namespace modules
