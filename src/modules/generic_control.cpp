#include "modules/generic_control.h"

#include "modules/operation_trace.h"
#include "platform/debug_output.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <atomic>

namespace modules {

namespace {

[[noreturn]] void Placeholder(const std::string& operation)
{
    throw EGenericPlaceHolder("Called Generic " + operation + " function");
}

/// Each controller's trace lines carry an identity of its own.
std::atomic<std::uint32_t> nextTraceId{1};

} // namespace

std::string BatteryLevelText(int level)
{
    static const char* const Texts[] = {"Dead", "Low", "OK", "????"};
    return level >= 0 && level <= 3 ? Texts[level] : "****";
}

GenericControl::GenericControl(ModuleHost& host)
    : host_(host), dataFileName_(&host), dldFileName_(&host), traceId_(nextTraceId++)
{
    // Once per run, when the first controller comes into being.
    static const bool announced = [] {
        platform::OutputDebugString("Generic initialization");
        return true;
    }();
    static_cast<void>(announced);
    dataFileName_.OnChange = [this](DataFileName& name, int argument) { DataFileNameChange(name, argument); };
}

GenericControl::~GenericControl() = default;

bool GenericControl::AskChange()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.askchange");
    return !connected_;
}

bool GenericControl::CheckAbort()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.checkabort");
    return abortFlag_;
}

void GenericControl::WakeUp()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.wakeup");
}

bool GenericControl::CheckFormat()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.checkformat");
    return true;
}

bool GenericControl::CheckBusy() const
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.checkbusy");
    return busyCount_ != 0;
}

bool GenericControl::InStatus() const
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.instatus");
    return statusRunning_;
}

void GenericControl::Log(const std::string& text)
{
    host_.LogMessage("TGenericControl " + ClassName() + " " + text);
}

void GenericControl::PipeDeadProg(StreamFile& /*file*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.pipedeadprog");
    throw EGenericPlaceHolder("Called Generic PipeDeadProg");
}
void GenericControl::WAutoInc(int /*value*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.wautoinc");
    Placeholder("WAutoInc");
}
int GenericControl::RAutoInc()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.rautoinc");
    Placeholder("RAutoInc");
}
void GenericControl::RequestBlock(int /*byteCount*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.requestblock");
    Placeholder("RequestBlock");
}
void GenericControl::ResendBlock()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.resendblock");
    Placeholder("ReSend");
}
void GenericControl::ReceiveProgram(int /*program*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.receiveprogram");
    Placeholder("ReceiveProgram");
}
void GenericControl::RequestProgram(int /*program*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.requestprogram");
    Placeholder("RequestProgram");
}
void GenericControl::TryLoadBlock()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.tryloadblock");
    Placeholder("tryLoadBlock");
}
void GenericControl::LoadBlock()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.loadblock");
    Placeholder("LoadBlock");
}
void GenericControl::SetSrp(int /*location*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.setsrp");
    Placeholder("GetSRP");
}
void GenericControl::GotoStart()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.gotostart");
    Placeholder("GotoStart");
}
void GenericControl::EnableDisconnect()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.enabledisconnect");
    Placeholder("EnableDisconnect");
}
void GenericControl::DisableDisconnect()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.disabledisconnect");
    Placeholder("DisableDisconnect");
}
void GenericControl::EnableAbort()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.enableabort");
    Placeholder("EnableAbort");
}
void GenericControl::DisableAbort()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.disableabort");
    Placeholder("DisableAbort");
}
void GenericControl::Terminal()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.terminal");
    Placeholder("terminal");
}
void GenericControl::NewTerminal()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.newterminal");
    Placeholder("NewTerminal");
}
void GenericControl::MakeDir()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.makedir");
    throw EGenericPlaceHolder("Called Generic MakeDir");
}
void GenericControl::Assert()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.assert");
    Placeholder("Assert");
}
void GenericControl::PutFm()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.putfm");
    Placeholder("PutFM");
}
void GenericControl::Connect(bool /*quick*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.connect");
    Placeholder("Connect");
}
void GenericControl::Disconnect()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.disconnect");
    Placeholder("Disconnect");
}
void GenericControl::GetStatus()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.getstatus");
    Placeholder("GetStatus");
}
void GenericControl::InitState()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.initstate");
    Placeholder("InitState");
}
void GenericControl::Command(const std::string& /*text*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.command");
    Placeholder("Command");
}
void GenericControl::StatusCommand(const std::string& /*text*/, int /*timeOut*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.statuscommand");
    Placeholder("StatusCommand");
}
void GenericControl::ReceiveData()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.receivedata");
    Placeholder("ReceiveData");
}
void GenericControl::Close()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.close");
    Placeholder("Close");
}
void GenericControl::MWrite(StreamFile& /*file*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.mwrite");
    Placeholder("Write");
}
void GenericControl::ProgWrite(StreamFile& /*file*/, bool /*verifyFollows*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.progwrite");
    Placeholder("ProgWrite");
}
int GenericControl::BlockSize()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.blocksize");
    Placeholder("BlockSize");
}
void GenericControl::BlankStatus()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.blankstatus");
    Placeholder("BlankStatus");
}
void GenericControl::GetProgramInfo()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.getprograminfo");
    Placeholder("GetProgramInfo");
}
int GenericControl::ProgLocation(int /*program*/)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.proglocation");
    Placeholder("ProgLocation");
}
void GenericControl::ProcessStatusLine(const std::string& /*text*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.processstatusline");
    Placeholder("ProcessStatusLine");
}
void GenericControl::StatusLineUpdate()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.statuslineupdate");
    Placeholder("StatusLineUpdate");
}
bool GenericControl::ProgramSelected(int /*program*/)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.programselected");
    Placeholder("ProgramSelected");
}
void GenericControl::ResetOneProgramSelector(int /*program*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.resetoneprogramselector");
    Placeholder("ResetOneProgramSelector");
}
DataOutputFormat GenericControl::GetFileFormat()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.getfileformat");
    Placeholder("GetFileFormat");
}
void GenericControl::CheckRingMode()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.checkringmode");
    Placeholder("Checkringmode");
}
void GenericControl::SetRingMode()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.setringmode");
    throw EGenericPlaceHolder("Called Generic SetRingModefunction");
}
void GenericControl::UnsetRingMode()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.unsetringmode");
    Placeholder("UnSetRingMode");
}
void GenericControl::SetAddress(int /*address*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.setaddress");
    Placeholder("SetAddress");
}
int GenericControl::GetAddress()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.getaddress");
    Placeholder("SetAddress");
}
void GenericControl::CheckBattery()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.checkbattery");
    Placeholder("CheckBattery");
}
void GenericControl::LoadBattery()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.loadbattery");
    Placeholder("LoadBattery");
}
void GenericControl::SetAsciiMode()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.setasciimode");
    Placeholder("SetAsciiMode");
}
void GenericControl::UnsetAsciiMode()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.unsetasciimode");
    Placeholder("UnSetAsciiMode");
}
void GenericControl::CheckPromSig()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.checkpromsig");
    Placeholder("CheckPromSig");
}
void GenericControl::RefreshDataFileName()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.refreshdatafilename");
    Placeholder("RefreshDataFileName");
}
void GenericControl::G(int /*location*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.g");
    Placeholder("G");
}
void GenericControl::DpG(int /*location*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.dp_g");
    Placeholder("DP_G");
}
void GenericControl::Nfm()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.nfm");
    Placeholder("NFM");
}
void GenericControl::ClearProgram(int /*program*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.clearprogram");
    Placeholder("ClearProgram");
}
void GenericControl::Do1248K(char, char, int, int, const std::string&)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.do1248k");
    Placeholder("Do1248K");
}
void GenericControl::C1248K()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.c1248k");
    Placeholder("1248K");
}
void GenericControl::C1249K()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.c1249k");
    Placeholder("1249K");
}
bool GenericControl::ProgExist(int /*program*/)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.progexist");
    Placeholder("Progexist");
}
std::string GenericControl::PeBaudAsSText(int /*code*/)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.pebaudasstext");
    Placeholder("PEBaudAsSText");
}
std::string GenericControl::PeBaudAsLText(int /*code*/)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.pebaudasltext");
    Placeholder("PEBaudAsLText");
}
int GenericControl::LTextAsPeBaud(const std::string& /*text*/)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.ltextaspebaud");
    Placeholder("LTextAsPEBAud");
}
void GenericControl::SetPeBaud(const std::string& /*text*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.setpebaud");
    Placeholder("SetPEBaud");
}
void GenericControl::InsertFileMark()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.insertfilemark");
    throw EGenericPlaceHolder("Called Generic InsertFileMark procedure");
}

std::string GenericControl::ProgToStr(int location) const
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.progtostr");
    return location == 0 ? "Free" : std::to_string(location);
}

void GenericControl::AbortProc()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.abortproc");
    throw platform::EAbort();
}

void GenericControl::MDirForm()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.mdirform");
    dirForm_.reset();
    dirForm_ = host_.CreateDirectoryWindow();
}

void GenericControl::CheckNotBusy()
{
    if (busyCount_ == 0)
        return;
    host_.Beep();
    throw platform::EAbort();
}

void GenericControl::Reconnect()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.reconnect");
    Disconnect();
    Connect(false);
}

void GenericControl::Busy()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.busy");
    EnableAbort();
    // The window's cursor is set once for the outermost operation; the one notbusy that ends it puts it back.
    if (busyCount_++ == 0) {
        host_.SetBusyCursor(true);
        collectedFiles_.clear();
        collectionAborted_ = false;
    }
    DisableDisconnect();
}

void GenericControl::NotBusy()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.notbusy");
    if (busyCount_ > 1) {
        --busyCount_;
        return;
    }
    // The outermost operation ends, but the controller stays busy while an abort is told and the status read
    // again: a command that the user starts meanwhile is refused, never run inside that read.
    busyCount_ = 1;
    platform::WithCleanUp(
        [&] {
            if (!CheckAbort())
                return;
            host_.ShowMessage("Operation Aborted" + AbortNote(), Notice::Warning);
            SetAbort(false);
            if (connected_)
                ReadStatusAfterAbort();
        },
        [&] {
            busyCount_ = 0;
            host_.SetBusyCursor(false);
            DisableAbort();
            EnableDisconnect();
        });
}

std::string GenericControl::AbortNote() const
{
    std::string note;
    if (!collectedFiles_.empty()) {
        std::string names;
        for (const std::string& file : collectedFiles_)
            names += (names.empty() ? "" : ", ") + platform::Utf8ToAnsi(file);
        note += "\rThe files completed before the abort are kept: " + names + ".";
    }
    if (collectionAborted_)
        note += "\rNothing of the data set being collected was kept: it is still on the " +
                platform::LowerCase(moduleWord_.empty() ? std::string("Module") : moduleWord_) +
                ", and the next Get New collects it again.";
    return note;
}

void GenericControl::ReadStatusAfterAbort()
{
    // The abort has been told; what the module says now is news of its own, and ends nothing: not the program,
    // not the caller's clean-up. A second Abort during the read only ends the read.
    try {
        DropAbortedExchange();
        GetFullStatus();
    } catch (const platform::EAbort&) { // NOLINT(bugprone-empty-catch): the user's abort shows nothing
    } catch (const std::exception& error) {
        host_.ShowException(error);
    }
    SetAbort(false);
}

void GenericControl::GetFullStatus()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.getfullstatus");
    const std::string state = std::to_string(static_cast<int>(streamState_));
    Log("GetFullStatus");
    Busy();
    platform::WithCleanUp(
        [&] {
            try {
                MustGetPrompt();
                host_.LogMessage("TGenericComControl " + ClassName() + " GetFullStatus got prompt " + state);
                formatOk_ = CheckFormat();
                const auto step = [&](auto&& action) {
                    if (CheckAbort())
                        AbortProc();
                    action();
                };
                step([&] { GetStatus(); });
                step([&] { GetProgramInfo(); });
                step([&] { CheckBattery(); });
                step([&] { CheckRingMode(); });
                step([&] { StatusLineUpdate(); });
                host_.LogMessage("TGenericComControl " + ClassName() + " GetFullStatus DONE " + state);
            } catch (...) {
                host_.LogMessage("TGenericComControl " + ClassName() + " GetFullStatus Failed " + state);
                throw;
            }
        },
        [&] { NotBusy(); });
}

std::array<bool, 8> GenericControl::GetSelectedPrograms()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.getselectedprograms");
    std::array<bool, 8> selected{};
    for (int program = 1; program <= 8; ++program)
        selected[static_cast<std::size_t>(program - 1)] = ProgramSelected(program);
    return selected;
}

namespace {

template <typename Keep>
std::string SelectionText(GenericControl& control, Keep keep)
{
    std::string text;
    for (int program = 1; program <= 8; ++program)
        if (control.ProgramSelected(program) && keep(program))
            text += std::to_string(program) + ",";
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace

std::string GenericControl::GetSelectedProgramsText()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.getselectedprogramstext");
    return SelectionText(*this, [](int) { return true; });
}

std::string GenericControl::GetSelectedExistingProgramsText()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.getselectedexistingprogramstext");
    return SelectionText(*this, [&](int program) { return ProgLoc(program) != 0; });
}

std::string GenericControl::GetSelectedNotExistingProgramsText()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.getselectednotexistingprogramstext");
    return SelectionText(*this, [&](int program) { return ProgLoc(program) == 0; });
}

void GenericControl::ResetProgramSelector()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.resetprogramselector");
    for (int program = 1; program <= 8; ++program)
        ResetOneProgramSelector(program);
}

void GenericControl::SelectedClearProgram()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.selectedclearprogram");
    for (int program = 1; program <= 8; ++program)
        if (ProgramSelected(program)) {
            ClearProgram(program);
            ResetOneProgramSelector(program);
        }
}

void GenericControl::ClearAllPrograms()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.clearallprograms");
    Log("Clearing all programs");
    for (int program = 1; program <= 8; ++program)
        ClearProgram(program);
}

void GenericControl::ToggleRingMode()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.toggleringmode");
    if (ringMode_)
        UnsetRingMode();
    else
        SetRingMode();
}

void GenericControl::ToggleAsciiMode()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.toggleasciimode");
    if (asciiMode_)
        UnsetAsciiMode();
    else
        SetAsciiMode();
}

void GenericControl::WhenConnected()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.whenconnected");
    PutFm();
    batteryLevel_ = 2;
}

void GenericControl::EditDataFileName()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.editdatafilename");
    dataFileName_.SetWorkDir(host_.Options().workDir);
    dataFileName_.EditFileName();
    RefreshDataFileName();
}

bool GenericControl::NextDataFileName(BaseFileName& name)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.nextdatafilename");
    name.SetWorkDir(host_.Options().workDir);
    const bool stepped = name.NextName();
    RefreshDataFileName();
    return stepped;
}

bool GenericControl::ValidateDataFileName(BaseFileName& /*name*/)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.validatedatafilename");
    dataFileName_.SetWorkDir(host_.Options().workDir);
    const bool valid = dataFileName_.Validate();
    RefreshDataFileName();
    return valid;
}

Reply GenericControl::ConfirmTakenDataFileName()
{
    dataFileName_.SetWorkDir(host_.Options().workDir);
    const Reply answer = dataFileName_.ConfirmTaken();
    RefreshDataFileName();
    return answer;
}

void GenericControl::PrevDataFileName()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.prevdatafilename");
    dataFileName_.SetWorkDir(host_.Options().workDir);
    dataFileName_.PrevName();
    RefreshDataFileName();
}

} // namespace modules
