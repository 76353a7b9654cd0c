// The controller of the QC1 and QR1 card storage modules: the module keeps its data on a memory card, and the
// controller reads the card's header and objects through the module's absolute memory commands. The status line is
// checked with the block signature, block signatures are asked for after the data, and a card is never a ring.
#pragma once

#include "modules/families/qc1_page.h"
#include "modules/serial/generic_com_control.h"

#include <cstdint>
#include <vector>

namespace modules {

class Qc1Control : public GenericComControl {
public:
    Qc1Control(ModuleHost& host, Qc1Page& page, ComPort::DeviceOpener opener = {});

    std::string ClassName() const override { return "TQC1"; }

    const std::string& Version() const { return version_; }
    int Pages() const { return pages_; }
    int Format() const { return format_; }
    int Errors() const { return errors_; }

    void PipeDeadProg(StreamFile& file) override;
    void WAutoInc(int value) override { page_.SetNamingOption(value); }
    int RAutoInc() override { return page_.NamingOption(); }
    void RequestBlock(int byteCount) override;
    void ResendBlock() override;
    void ReceiveProgram(int program) override;
    void RequestProgram(int program) override;
    void TryLoadBlock() override;
    void SetSrp(int location) override { StatusCommand(std::to_string(location) + "SRP\r", 10000); }
    void GotoStart() override { G(1); }
    void EnableDisconnect() override { page_.SetConnectEnabled(true); }
    void DisableDisconnect() override { page_.SetConnectEnabled(false); }
    void EnableAbort() override { page_.SetAbortEnabled(true); }
    void DisableAbort() override { page_.SetAbortEnabled(false); }
    void MakeDir() override;
    void Connect(bool quick = false) override;
    void Disconnect() override;
    void GetStatus() override { StatusCommand("A\r", 10000); }
    void InitState() override;
    void ProgWrite(StreamFile& file, bool verifyFollows) override;
    bool CheckFormat() override;
    void BlankStatus() override;
    void GetProgramInfo() override;
    int ProgLocation(int program) override { return ReadInt24(3 * program + 16); }
    void ProcessStatusLine(const std::string& text) override;
    void StatusLineUpdate() override;
    bool ProgramSelected(int program) override;
    void ResetOneProgramSelector(int program) override;
    void GetNew() override;
    void GetAll() override;
    void GetOne() override;
    DataOutputFormat GetFileFormat() override;
    void CheckRingMode() override { ringMode_ = false; }
    void CheckBattery() override {}
    void CheckPromSig() override;
    void WhenConnected() override;
    void RefreshDataFileName() override;
    void G(int location) override;
    void Nfm() override;
    void ClearProgram(int program) override { StatusCommand(std::to_string(program) + "CP\r", 10000); }
    void C1248K() override;
    void C1249K() override;
    bool ProgExist(int program) override { return ProgLocation(program) != 0; }
    void DataFileNameChange(DataFileName& name, int argument) override;
    int GetPrompt() override;
    void ReadStatus() override { WaitReadStatus(10000); }
    void WaitReadStatus(int timeOut) override;

    void AbsGo(int address);
    void GotoLocation(int location) { AbsGo(2 * location + 254); }
    int ReadInt24(int address);
    std::vector<std::uint8_t> AhfRead(int count);
    void AbsWriteByte(int address, int value);
    void ClearSrpByte();

private:
    /// One blank-ended hexadecimal field of a dump.
    int ReadHexField();

    Qc1Page& page_;
    std::string version_;
    int pages_ = 0;
    int format_ = 0;
    int errors_ = 0;
};

} // namespace modules
