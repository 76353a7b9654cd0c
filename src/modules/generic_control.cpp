#include "modules/generic_control.h"

#include "modules/operation_trace.h"
#include "platform/debug_output.h"
#include "platform/errors.h"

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

void GenericControl::Log(const std::string& text)
{
    host_.LogMessage("TGenericControl " + ClassName() + " " + text);
}

void GenericControl::PipeDeadProg(StreamFile& /*file*/)
{
    throw EGenericPlaceHolder("Called Generic PipeDeadProg");
}
void GenericControl::WAutoInc(int /*value*/)
{
    Placeholder("WAutoInc");
}
int GenericControl::RAutoInc()
{
    Placeholder("RAutoInc");
}
void GenericControl::RequestBlock(int /*byteCount*/)
{
    Placeholder("RequestBlock");
}
void GenericControl::ResendBlock()
{
    Placeholder("ReSend");
}
void GenericControl::ReceiveProgram(int /*program*/)
{
    Placeholder("ReceiveProgram");
}
void GenericControl::RequestProgram(int /*program*/)
{
    Placeholder("RequestProgram");
}
void GenericControl::TryLoadBlock()
{
    Placeholder("tryLoadBlock");
}
void GenericControl::LoadBlock()
{
    Placeholder("LoadBlock");
}
void GenericControl::SetSrp(int /*location*/)
{
    Placeholder("GetSRP");
}
void GenericControl::GotoStart()
{
    Placeholder("GotoStart");
}
void GenericControl::EnableDisconnect()
{
    Placeholder("EnableDisconnect");
}
void GenericControl::DisableDisconnect()
{
    Placeholder("DisableDisconnect");
}
void GenericControl::EnableAbort()
{
    Placeholder("EnableAbort");
}
void GenericControl::DisableAbort()
{
    Placeholder("DisableAbort");
}
void GenericControl::Terminal()
{
    Placeholder("terminal");
}
void GenericControl::NewTerminal()
{
    Placeholder("NewTerminal");
}
void GenericControl::MakeDir()
{
    throw EGenericPlaceHolder("Called Generic MakeDir");
}
void GenericControl::Assert()
{
    Placeholder("Assert");
}
void GenericControl::PutFm()
{
    Placeholder("PutFM");
}
void GenericControl::Connect(bool /*quick*/)
{
    Placeholder("Connect");
}
void GenericControl::Disconnect()
{
    Placeholder("Disconnect");
}
void GenericControl::GetStatus()
{
    Placeholder("GetStatus");
}
void GenericControl::InitState()
{
    Placeholder("InitState");
}
void GenericControl::Command(const std::string& /*text*/)
{
    Placeholder("Command");
}
void GenericControl::StatusCommand(const std::string& /*text*/, int /*timeOut*/)
{
    Placeholder("StatusCommand");
}
void GenericControl::ReceiveData()
{
    Placeholder("ReceiveData");
}
void GenericControl::Close()
{
    Placeholder("Close");
}
void GenericControl::MWrite(StreamFile& /*file*/)
{
    Placeholder("Write");
}
void GenericControl::ProgWrite(StreamFile& /*file*/, bool /*verifyFollows*/)
{
    Placeholder("ProgWrite");
}
int GenericControl::BlockSize()
{
    Placeholder("BlockSize");
}
void GenericControl::BlankStatus()
{
    Placeholder("BlankStatus");
}
void GenericControl::GetProgramInfo()
{
    Placeholder("GetProgramInfo");
}
int GenericControl::ProgLocation(int /*program*/)
{
    Placeholder("ProgLocation");
}
void GenericControl::ProcessStatusLine(const std::string& /*text*/)
{
    Placeholder("ProcessStatusLine");
}
void GenericControl::StatusLineUpdate()
{
    Placeholder("StatusLineUpdate");
}
bool GenericControl::ProgramSelected(int /*program*/)
{
    Placeholder("ProgramSelected");
}
void GenericControl::ResetOneProgramSelector(int /*program*/)
{
    Placeholder("ResetOneProgramSelector");
}
DataOutputFormat GenericControl::GetFileFormat()
{
    Placeholder("GetFileFormat");
}
void GenericControl::CheckRingMode()
{
    Placeholder("Checkringmode");
}
void GenericControl::SetRingMode()
{
    throw EGenericPlaceHolder("Called Generic SetRingModefunction");
}
void GenericControl::UnsetRingMode()
{
    Placeholder("UnSetRingMode");
}
void GenericControl::SetAddress(int /*address*/)
{
    Placeholder("SetAddress");
}
int GenericControl::GetAddress()
{
    Placeholder("SetAddress");
}
void GenericControl::CheckBattery()
{
    Placeholder("CheckBattery");
}
void GenericControl::LoadBattery()
{
    Placeholder("LoadBattery");
}
void GenericControl::SetAsciiMode()
{
    Placeholder("SetAsciiMode");
}
void GenericControl::UnsetAsciiMode()
{
    Placeholder("UnSetAsciiMode");
}
void GenericControl::CheckPromSig()
{
    Placeholder("CheckPromSig");
}
void GenericControl::RefreshDataFileName()
{
    Placeholder("RefreshDataFileName");
}
void GenericControl::G(int /*location*/)
{
    Placeholder("G");
}
void GenericControl::DpG(int /*location*/)
{
    Placeholder("DP_G");
}
void GenericControl::Nfm()
{
    Placeholder("NFM");
}
void GenericControl::ClearProgram(int /*program*/)
{
    Placeholder("ClearProgram");
}
void GenericControl::Do1248K(char, char, int, int, const std::string&)
{
    Placeholder("Do1248K");
}
void GenericControl::C1248K()
{
    Placeholder("1248K");
}
void GenericControl::C1249K()
{
    Placeholder("1249K");
}
bool GenericControl::ProgExist(int /*program*/)
{
    Placeholder("Progexist");
}
std::string GenericControl::PeBaudAsSText(int /*code*/)
{
    Placeholder("PEBaudAsSText");
}
std::string GenericControl::PeBaudAsLText(int /*code*/)
{
    Placeholder("PEBaudAsLText");
}
int GenericControl::LTextAsPeBaud(const std::string& /*text*/)
{
    Placeholder("LTextAsPEBAud");
}
void GenericControl::SetPeBaud(const std::string& /*text*/)
{
    Placeholder("SetPEBaud");
}
void GenericControl::InsertFileMark()
{
    throw EGenericPlaceHolder("Called Generic InsertFileMark procedure");
}

std::string GenericControl::ProgToStr(int location) const
{
    return location == 0 ? "Free" : std::to_string(location);
}

void GenericControl::AbortProc()
{
    throw platform::EAbort();
}

void GenericControl::MDirForm()
{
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
    if (busyCount_++ == 0)
        host_.SetBusyCursor(true);
    DisableDisconnect();
}

void GenericControl::NotBusy()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.notbusy");
    if (busyCount_ > 0)
        --busyCount_;
    if (busyCount_ > 0)
        return;
    host_.SetBusyCursor(false);
    platform::WithCleanUp(
        [&] {
            if (CheckAbort()) {
                host_.ShowMessage("Operation Aborted", Notice::Warning);
                SetAbort(false);
                if (connected_)
                    GetFullStatus();
            }
        },
        [&] {
            DisableAbort();
            EnableDisconnect();
        });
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
    return SelectionText(*this, [](int) { return true; });
}

std::string GenericControl::GetSelectedExistingProgramsText()
{
    return SelectionText(*this, [&](int program) { return ProgLoc(program) != 0; });
}

std::string GenericControl::GetSelectedNotExistingProgramsText()
{
    return SelectionText(*this, [&](int program) { return ProgLoc(program) == 0; });
}

void GenericControl::ResetProgramSelector()
{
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
    if (ringMode_)
        UnsetRingMode();
    else
        SetRingMode();
}

void GenericControl::ToggleAsciiMode()
{
    if (asciiMode_)
        UnsetAsciiMode();
    else
        SetAsciiMode();
}

void GenericControl::WhenConnected()
{
    PutFm();
    batteryLevel_ = 2;
}

void GenericControl::EditDataFileName()
{
    dataFileName_.SetWorkDir(host_.Options().workDir);
    dataFileName_.EditFileName();
    RefreshDataFileName();
}

bool GenericControl::NextDataFileName(BaseFileName& name)
{
    name.SetWorkDir(host_.Options().workDir);
    const bool stepped = name.NextName();
    RefreshDataFileName();
    return stepped;
}

bool GenericControl::ValidateDataFileName(BaseFileName& /*name*/)
{
    dataFileName_.SetWorkDir(host_.Options().workDir);
    const bool valid = dataFileName_.Validate();
    RefreshDataFileName();
    return valid;
}

void GenericControl::PrevDataFileName()
{
    dataFileName_.SetWorkDir(host_.Options().workDir);
    dataFileName_.PrevName();
    RefreshDataFileName();
}

} // namespace modules
