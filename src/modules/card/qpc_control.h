// The controller of the "PC Card" page: every module operation carried out on the card in the selected socket
// through the card layout, with the page's status display, the directory walk, the gauge and the socket selector.
#pragma once

#include "modules/card/card_layout.h"
#include "modules/card/generic_pc_control.h"

#include <cstdint>
#include <vector>

namespace modules {

class QpcControl : public GenericPcControl {
public:
    QpcControl(ModuleHost& host, QpcPage& page, CardServices& services, const CardServicesState& state);

    std::string ClassName() const override { return "TQPC"; }
    CardLayout& Layout() { return layout_; }

    bool CheckCard(int socket) override;
    int GetSocket() override { return page_.SocketIndex(); }
    void WriteData(StreamFile& file) override;
    void CsNotPresent() override;
    void SelectedCardInserted() override;

    void PipeDeadProg(StreamFile& file) override;
    void WAutoInc(int value) override { page_.SetNamingOption(value); }
    int RAutoInc() override { return page_.NamingOption(); }
    void RequestBlock(int byteCount) override;
    void ReceiveProgram(int program) override { progNumber_ = program; }
    void RequestProgram(int program) override { progNumber_ = program; }
    void LoadBlock() override;
    void SetSrp(int location) override;
    void GotoStart() override { G(1); }
    bool AskChange() override { return !CheckBusy(); }
    void SetAbort(bool abort) override { layout_.SetAbortRequested(abort); }
    bool CheckAbort() override { return layout_.AbortRequested(); }
    void EnableDisconnect() override {}
    void DisableDisconnect() override {}
    void EnableAbort() override { page_.SetAbortEnabled(true); }
    void DisableAbort() override { page_.SetAbortEnabled(false); }
    void WakeUp() override;
    void MakeDir() override;
    void PutFm() override;
    void GetStatus() override { StatusLineUpdate(); }
    void InitState() override {}
    std::int64_t MRead(StreamFile& file, std::int64_t count) override;
    void ProgWrite(StreamFile& file, bool verifyFollows) override;
    int BlockSize() override { return 1000; }
    bool CheckFormat() override;
    void BlankStatus() override;
    void GetProgramInfo() override;
    int ProgLocation(int program) override;
    void StatusLineUpdate() override;
    void Busy() override;
    void NotBusy() override;
    bool ProgramSelected(int program) override;
    void ResetOneProgramSelector(int program) override;
    DataOutputFormat GetFileFormat() override;
    void CheckRingMode() override { ringMode_ = false; }
    void CheckBattery() override {}
    void WhenConnected() override { page_.SetDisplayPointerVisible(true); }
    void RefreshDataFileName() override;
    void G(int location) override;
    void DpG(int location) override;
    void Nfm() override;
    void ClearProgram(int program) override;
    void C1248K() override;
    void C1249K() override;
    bool ProgExist(int program) override;
    void DataFileNameChange(DataFileName& name, int argument) override;
    void GetNew() override;
    void GetAll() override;
    void GetOne() override;

    /// One step of the vendor label's marquee.
    void ScrollVendorLabel();

    /// Advance the gauge by 256 and keep messages flowing.
    void CardWriteProgress();
    void CardReadProgress();

private:
    /// False at the end of the stream, where nothing was read.
    bool ReadBlock();
    /// Collects section after section from the display pointer; a card is no ring, so the walk ends at SRP.
    void CardGetFrom();
    /// Refuses a collection from a card whose header cannot be read, and says so.
    void RequireReadableHeader();
    /// The selected socket, as the library takes it.
    int Slot() { return GetSocket(); }

    CardLayout layout_;
    /// The words of the block being read, kept from block to block.
    std::vector<std::uint8_t> blockWords_;
    /// A collection runs: a write-protected card then keeps its dump pointer.
    bool collecting_ = false;
};

} // namespace modules
