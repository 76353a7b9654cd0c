// The controller of the QM3 and QM4 storage modules. It speaks the older family's connection, prompt, block and
// settings exchanges, and adds what these modules do differently: a status line that carries the dump pointer, an
// advanced status with the program presence and area sizes, program slots with their own size query and signature
// reply, a directory walk from the oldest data, and the erase output with its runs of progress characters.
#pragma once

#include "modules/call_stack.h"
#include "modules/families/qm_control.h"
#include "modules/families/qmxx_page.h"

namespace modules {

class QmxxControl : public QmControl {
public:
    QmxxControl(ModuleHost& host, QmxxPage& page, const CallStackSource& callStack, ComPort::DeviceOpener opener = {});

    std::string ClassName() const override { return "TQMXX"; }

    bool Overwriting() const { return overwriting_; }
    bool AdvancedFlag1() const { return advancedFlag1_; }
    int Used() const { return usedLocations_; }
    int DataBlockSize() const { return dataBlockSize_; }
    int DataMemorySize() const { return dataMemorySize_; }
    int ProgAreaSize() const { return progAreaSize_; }
    const std::string& AddressText() const { return addressText_; }

    void RequestBlock(int byteCount) override;
    void ReceiveProgram(int program) override;
    void RequestProgram(int program) override;
    void SetSrp(int location) override;
    void GotoStart() override;
    void MakeDir() override;
    void GetStatus() override;
    void StatusCommand(const std::string& text, int timeOut) override;
    void ProgWrite(StreamFile& file, bool verifyFollows) override;
    int BlockSize() override;
    void GetFullStatus() override;
    void GetProgramInfo() override;
    int ProgLocation(int program) override;
    void ProcessStatusLine(const std::string& text) override;
    void StatusLineUpdate() override;
    void SetRingMode() override;
    void UnsetRingMode() override;
    int GetAddress() override;
    void CheckBattery() override;
    void LoadBattery() override;
    void WhenConnected() override;
    void G(int location) override;
    void DpG(int location) override;
    void Nfm() override;
    void ClearProgram(int program) override;
    void Do1248K(char endA, char endB, int itemsPerLine, int lines, const std::string& caption) override;
    void C1248K() override;
    void C1249K() override;
    bool ProgExist(int program) override;
    void SetPeBaud(const std::string& text) override;
    void ReadStatus() override;
    void ReadDp() override {}

    [[noreturn]] void AhfBinRead();
    /// The connection state, as the base answers it, with the trace lines of this family.
    bool Connected() const;
    void ProcessAdvancedStatusLine(const std::string& text);
    int ProgSize(int program);
    int GetDp() const;
    /// The location that the module reads next after a program whose header holds `h5` to `h7`.
    static int ProgramEnd(std::uint8_t h5, std::uint8_t h6, std::uint8_t h7);

protected:
    const ConnectStyle& Style() const override;
    char IdentityAnswer() const override { return 'A'; }

private:
    template <typename Attempt>
    void EraseAttempts(Attempt attempt, bool countedMessage);
    std::string CallStack() const { return callStack_.GetCallStack(); }

    QmxxPage& page_;
    const CallStackSource& callStack_;
    bool overwriting_ = false;
    bool advancedFlag1_ = false;
    int usedLocations_ = 0;
    int dataBlockSize_ = 0;
    int dataMemorySize_ = 0;
    int progAreaSize_ = 0;
};

} // namespace modules
