// The module controller as the main window sees it: one vocabulary of operations for every module family, and the
// algorithms written once on top of it (the operation bracket, the status sequence, the transfer streams,
// collection, program transfer and data-file naming). A family supplies what differs; an operation it does not
// have raises EGenericPlaceHolder.
#pragma once

#include "modules/module_errors.h"
#include "modules/module_host.h"
#include "modules/serial/block_buffer.h"
#include "modules/stream_file.h"
#include "modules/transfer/converter.h"
#include "modules/transfer/data_file_name.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace modules {

enum class StreamState : std::uint8_t {
    Free = 0,
    ReadFile = 1,
    ReadView = 2,
    ReadProg = 3,
    ReadDeadProg = 4,
    WriteProg = 5,
    WriteData = 6,
};

enum class AutoIncrement { Increment = 0, Append = 1, NewName = 2 };

/// "Dead", "Low", "OK", "????" for 0 to 3, else "****".
std::string BatteryLevelText(int level);

class GenericControl {
public:
    /// Not its own: the host outlives the controller.
    explicit GenericControl(ModuleHost& host);
    virtual ~GenericControl();
    GenericControl(const GenericControl&) = delete;
    GenericControl& operator=(const GenericControl&) = delete;

    /// The concrete class, as log lines name it.
    virtual std::string ClassName() const = 0;

    bool Connected() const { return connected_; }
    /// Connected, but the link has failed under it (a hang-up, an adapter pulled out): the next command takes the
    /// module up afresh.
    virtual bool LinkLost() const { return false; }
    int SRP() const { return srp_; }
    int DLP() const { return dlp_; }
    int DP() const { return dp_; }
    int Free() const { return free_; }
    int MemSize() const { return memSize_; }
    int ProgRoom() const { return progRoom_; }
    int ProgLoc(int program) const { return progLoc_.at(static_cast<std::size_t>(program - 1)); }
    int BatteryLevel() const { return batteryLevel_; }
    bool RingMode() const { return ringMode_; }
    bool AsciiMode() const { return asciiMode_; }
    bool WrapFlag() const { return wrapFlag_; }
    StreamState State() const { return streamState_; }
    const std::string& HelpName() const { return helpName_; }
    const std::string& ModuleWord() const { return moduleWord_; }
    DataFileName& DataFile() { return dataFileName_; }
    DldFileName& DldFile() { return dldFileName_; }
    ModuleHost& Host() { return host_; }
    ProgressGauge& ReadGauge() { return host_.Gauge(); }
    void SetNamingChoice(int choice) { namingChoice_ = choice; }
    int NamingChoice() const { return namingChoice_; }

    // The vocabulary. Placeholders raise EGenericPlaceHolder unless a family supplies them.
    virtual void PipeDeadProg(StreamFile& file);
    virtual void Shake() {}
    virtual void WAutoInc(int value);
    virtual int RAutoInc();
    virtual void RequestBlock(int byteCount);
    virtual void ResendBlock();
    virtual void ReceiveProgram(int program);
    virtual void RequestProgram(int program);
    virtual void TryLoadBlock();
    std::int64_t CopyFormat(StreamState state, StreamFile& file, std::int64_t count);
    void CopyFormatFlush(StreamState state, StreamFile& file);
    /// Loads the next block into the block buffer; one that finds the stream's end throws EStreamEnd or sets
    /// `streamEnded_`, which says the same without a throw.
    virtual void LoadBlock();
    virtual std::string ProgToStr(int location) const;
    virtual void SetSrp(int location);
    virtual void GotoStart();
    virtual int MustGetPrompt() { return -1; }
    virtual bool AskChange();
    virtual void SetAbort(bool abort) { abortFlag_ = abort; }
    virtual bool CheckAbort();
    virtual void EnableDisconnect();
    virtual void DisableDisconnect();
    [[noreturn]] virtual void AbortProc();
    virtual void EnableAbort();
    virtual void DisableAbort();
    virtual void Terminal();
    virtual void NewTerminal();
    void MDirForm();
    virtual void WakeUp();
    virtual void MakeDir();
    /// Asks for a data file and stores it in the module.
    void Send();
    void Send1(const std::string& fileName);
    bool Idle() { return true; }
    void CheckNotBusy();
    virtual void Assert();
    virtual void PutFm();
    static std::string ExpandState(StreamState state);
    virtual void Connect(bool quick = false);
    virtual void Disconnect();
    void Reconnect();
    virtual void GetStatus();
    virtual void InitState();
    virtual void Command(const std::string& text);
    virtual void StatusCommand(const std::string& text, int timeOut);
    virtual void Open(StreamState state, int argument);
    virtual std::int64_t Pipe(StreamFile& file);
    virtual void ReceiveData();
    virtual void Close();
    virtual std::int64_t MRead(StreamFile& file, std::int64_t count);
    virtual void MWrite(StreamFile& file);
    virtual void ProgWrite(StreamFile& file, bool verifyFollows);
    virtual int BlockSize();
    virtual void GetFullStatus();
    virtual bool CheckFormat();
    virtual void BlankStatus();
    virtual void GetProgramInfo();
    void EditDataFileName();
    virtual int ProgLocation(int program);
    virtual void ProcessStatusLine(const std::string& text);
    virtual void StatusLineUpdate();
    virtual void Busy();
    bool CheckBusy() const;
    bool InStatus() const;
    virtual void NotBusy();
    std::array<bool, 8> GetSelectedPrograms();
    std::string GetSelectedProgramsText();
    std::string GetSelectedExistingProgramsText();
    std::string GetSelectedNotExistingProgramsText();
    virtual bool ProgramSelected(int program);
    virtual void ResetProgramSelector();
    virtual void ResetOneProgramSelector(int program);
    virtual void GetNew();
    virtual void GetAll();
    virtual void GetOne();
    void GetFrom();
    bool Get1From();
    /// The name of the file written, or empty.
    std::string Collect1(BaseFileName& name, bool keepName);
    /// Reads the data for the viewer into a file that the caller made.
    bool View1(StreamFile& file, int format = -1);
    void TransmitProgram(BaseFileName& name, int program);
    void ReadDeadProgram(BaseFileName& name, int location);
    void ReadProgram(BaseFileName& name, int program);
    /// Reads a program with `read` into a draft beside `path`, which becomes the file only when the read succeeds.
    void ReadProgramInto(const std::string& path, const std::function<void(StreamFile&)>& read);
    virtual DataOutputFormat GetFileFormat();
    virtual void CheckRingMode();
    void ToggleRingMode();
    virtual void SetRingMode();
    virtual void UnsetRingMode();
    virtual void SetAddress(int address);
    virtual int GetAddress();
    virtual void CheckBattery();
    virtual void LoadBattery();
    void ToggleAsciiMode();
    virtual void SetAsciiMode();
    virtual void UnsetAsciiMode();
    virtual void CheckPromSig();
    virtual void WhenConnected();
    virtual void RefreshDataFileName();
    bool NextDataFileName(BaseFileName& name);
    bool ValidateDataFileName(BaseFileName& name);
    /// The data file's name was taken while its section was read (see DataFileName::ConfirmTaken).
    Reply ConfirmTakenDataFileName();
    void PrevDataFileName();
    void SelectedClearProgram();
    virtual void G(int location);
    virtual void DpG(int location);
    virtual void Nfm();
    void ClearAllPrograms();
    virtual void ClearProgram(int program);
    virtual void Do1248K(char endA, char endB, int itemsPerLine, int lines, const std::string& caption);
    virtual void C1248K();
    virtual void C1249K();
    virtual bool ProgExist(int program);
    virtual std::string PeBaudAsSText(int code);
    virtual std::string PeBaudAsLText(int code);
    virtual int LTextAsPeBaud(const std::string& text);
    virtual void SetPeBaud(const std::string& text);
    virtual void InsertFileMark();
    virtual void DataFileNameChange(DataFileName& /*name*/, int /*argument*/) {}

    /// Asks for the first block of a read stream.
    virtual void RequestFirstBlock() { RequestBlock(BlockSize()); }

    /// Reads the module's dump pointer into DP; a family that keeps it elsewhere does nothing.
    virtual void ReadDp() {}

    /// `location` taken round the ring: above MemSize is 1, below 1 is MemSize.
    void GoLoc(int location);

protected:
    void Log(const std::string& text);
    /// After "Operation Aborted": what the aborted collection kept, and that what it did not keep is still to collect.
    std::string AbortNote() const;
    /// The status read that follows a told abort, while the controller is still busy; a failure is shown.
    void ReadStatusAfterAbort();
    /// Ends what an abort cut short on the link, so that no part of its answer is taken for the next one.
    virtual void DropAbortedExchange() {}
    /// Names the object in trace lines.
    std::uint32_t TraceId() const { return traceId_; }
    /// The program file's size on the wire, once '}' and the closing 05 05 are added.
    static std::int64_t ProgramFileSize(StreamFile& file);

    ModuleHost& host_;
    std::uint32_t progSize_ = 0;
    int progRoom_ = -1;
    std::string helpName_ = "Generic";
    bool abortFlag_ = false;
    bool statusRunning_ = false;
    int srp_ = 0;
    int dlp_ = 0;
    std::string moduleWord_;
    int dp_ = 0;
    int batteryLevel_ = 3;
    int busyCount_ = 0;
    BlockBuffer blockBuffer_;
    bool asciiMode_ = false;
    bool ringMode_ = false;
    bool connected_ = false;
    StreamState streamState_ = StreamState::Free;
    DataOutputFormat outputFormat_ = DataOutputFormat::Comma;
    int progNumber_ = 0;
    int requestDlp_ = -1;
    int requestSize_ = 0;
    Converter converter_;
    /// The text of the block being converted, kept from block to block for its room.
    std::string convertedText_;
    /// The last LoadBlock found the end of the stream: a card's section ends so at every file mark.
    bool streamEnded_ = false;
    int progCount_ = 0;
    int free_ = 0;
    int memSize_ = 0;
    bool wrapFlag_ = false;
    bool switchesUnread_ = false;
    bool formatOk_ = true;
    std::unique_ptr<DirectoryWindow> dirForm_;
    std::array<int, 8> progLoc_{};
    bool connecting_ = false;
    int namingChoice_ = 0;
    DataFileName dataFileName_;
    DldFileName dldFileName_;
    /// Bytes that the read stream now open has written to its file, and the words it has read.
    std::int64_t bytesWritten_ = 0;
    std::int64_t wordsRead_ = 0;
    /// Get New and Get All walk the sections from the dump pointer on, so each section they collect ends where the
    /// dump pointer is to go; a single section (Get One, the directory's Save File) may lie past older ones.
    bool walkingSections_ = false;
    /// What the outermost operation has collected so far: the files it completed, and whether an abort cut a data set
    /// short. The abort's message tells the user what is kept and what is still only on the module.
    std::vector<std::string> collectedFiles_;
    bool collectionAborted_ = false;
    /// A section whose file is complete while the module may not have taken the move of its dump pointer: the
    /// next Get New finishes that move, or its words would come a second time.
    std::optional<DumpPointerMove> unconfirmedDp_;
    /// Moves the dump pointer on from an unconfirmed move (this run's, or the one the settings kept), once the module's
    /// own pointers are known and show the same module, its pointer where the move left it; otherwise drops the move.
    void FinishDumpPointerMove();
    /// The last file stored with Send.
    std::string lastSentFile_;

    std::uint32_t traceId_ = 0;

    /// No block has been asked for since the last one was read whole.
    static constexpr int NoRequest = -1;
};

} // namespace modules
