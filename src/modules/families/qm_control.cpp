#include "modules/families/qm_control.h"

#include "modules/families/directory_walk.h"
#include "modules/families/status_fields.h"

#include "modules/operation_trace.h"

#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/wait.h"

#include <algorithm>
#include <optional>

namespace modules {

namespace {

constexpr char EndOfProgram = 0x05;

void DelayMs(int ms)
{
    platform::Delay(platform::Milliseconds(ms));
}

struct PeripheralBaud {
    const char* shortText;
    const char* longText;
};

constexpr PeripheralBaud PeripheralBauds[] = {
    {"300", "300"}, {"1200", "1200"}, {"9600", "9600"}, {"76800", "76800"}, {"768/96", "76800/9600"}};

} // namespace

QmControl::QmControl(ModuleHost& host, QmPage& page, ComPort::DeviceOpener opener)
    : GenericComControl(host, std::move(opener)), page_(page)
{
    helpName_ = "QM1MainScreen";
    moduleWord_ = "Module";
    prompt_ = '%';
}

const QmControl::ConnectStyle& QmControl::Style() const
{
    static const ConnectStyle Quiet{"", 500, true, false, false, "", ""};
    return Quiet;
}

void QmControl::Note(const std::string& text) const
{
    if (*Style().logPrefix != '\0')
        host_.LogMessage(Style().logPrefix + text);
}

int QmControl::GetPrompt()
{
    try {
        Note("Obtaining prompt");
        port_.PurgeInput();
        Send("\r");
        if (*Style().logPrefix != '\0') {
            platform::Trace([&] { return "ComErr.cbInQue = " + std::to_string(port_.InCount()); });
            platform::Trace([&] { return "ComErr.cbOutQue = " + std::to_string(port_.OutCount()); });
        }
        port_.WaitFor("\r\n%", 1000);
        port_.receiveSignature.Reset();
        return 0;
    } catch (const EModuleError&) {
        Note("No prompt");
        throw ENoPromptError("Cannot connect to Storage Module", viaLogger_ ? viaAddress_ : 0, modulePresent_);
    }
}

void QmControl::StatusCommand(const std::string& text, int timeOut)
{
    MustGetPrompt();
    if (text.size() > 1)
        EchoCommand(std::string_view(text).substr(0, text.size() - 1), 500);
    if (!text.empty())
        EchoCommand(std::string_view(text).substr(text.size() - 1), timeOut);
    if (port_.ReadByte(1000) != '\n')
        throw ECommunicationError("Expected LF after sending command");
    ReadStatus();
}

std::string QmControl::ReadCheckedLine(const CheckedLineTexts& texts)
{
    const auto log = [&](const char* text) {
        if (*text != '\0')
            host_.LogMessage(text);
    };
    try {
        port_.WaitFor(std::string(1, texts.start), 10000);
    } catch (const EModuleError&) {
        log(texts.noStartLog);
        throw ENoStatusLine(texts.noStart);
    }
    log(texts.checksumLog);
    std::string line;
    try {
        line = port_.WaitFor("C", 10000);
    } catch (const EModuleError&) {
        throw ENoStatusLine(texts.noChecksum);
    }
    const int sum = port_.receiveSignature.sum;
    log(texts.promptLog);
    std::string tail;
    try {
        tail = port_.ReadUntil(prompt_, texts.promptMs);
    } catch (const ETimeOut&) {
        throw EStatusLineBad(texts.noPrompt);
    }
    port_.receiveSignature.Reset();
    // A short or garbled sum is a checksum error, which is retried.
    const std::optional<int> number = TrailingSum(tail, texts.afterSum);
    if (!number || *number != sum)
        throw EChecksumError(texts.badSum);
    return line;
}

void QmControl::ReadStatus()
{
    const std::string line =
        ReadCheckedLine({'V', "", "", "", "Cannot get status line", "Could not read checksum on status line",
                         "Cannot get prompt after Status line", "Checksum Error", 500, 4});
    ParseStatusLine([&] { ProcessStatusLine(line); });
}

void QmControl::ProcessStatusLine(const std::string& text)
{
    const std::vector<std::string> fields = TaggedFields(text, 9);
    version_ = fields[0];
    const std::optional<int> switches = platform::ParseInt(fields[1]);
    // Set afresh from each line: one unreadable module does not mark the next.
    switchesUnread_ = !switches;
    switches_ = switches.value_or(1111);
    if (!switches && fields[1].size() != 4)
        throw platform::Exception("Switches in status line was not 4 digits");
    if (switches && fields[1].size() != 4)
        throw platform::Exception("Switches in status line was not 4 digits");
    ringMode_ = fields[1].size() == 4 && fields[1][2] == '0';
    progCount_ = platform::ParseInt(fields[2]).value_or(-1) & 0xFF;
    chips_ = platform::StrToInt(fields[3]);
    errors_ = platform::StrToInt(fields[4]);
    memSize_ = platform::StrToInt(fields[5]);
    used_ = platform::StrToInt(fields[6]);
    free_ = memSize_ - used_;
    srp_ = platform::StrToInt(fields[7]);
    dlp_ = platform::StrToInt(fields[8]);
    StatusLineUpdate();
}

void QmControl::StatusLineUpdate()
{
    page_.SetEraseEnabled(!switchesUnread_);
    if (statusRunning_)
        throw platform::Exception("Nested Status Call");
    const platform::ScopedValue running(statusRunning_, true);
    const platform::ScopeExit enable([&]() noexcept { page_.SetNotebookEnabled(true); });
    page_.SetAddressControlsVisible(true);
    const std::string switches = std::to_string(switches_);
    if (switches.size() != 4)
        throw platform::Exception("Module switches are not 4 digits");
    addressText_ = switches.substr(0, 1);
    QmStatusDisplay status;
    status.address = "Address " + addressText_;
    status.addressChoices = SetModules();
    status.selectedAddress = GetAddress();
    status.ringMode = ringMode_;
    status.storageModeText = ringMode_ ? "Ring Mode" : "Fill and Stop";
    asciiMode_ = switches[3] == '0';
    status.outputModeText = asciiMode_ ? "Binary mode" : "ASCII mode";
    status.encodingIndex = asciiMode_ ? 0 : 1;
    const std::string baud = PeBaudAsLText(switches[1] - '0');
    status.peripheralBaud = baud + " Baud";
    status.peripheralBaudChoice = baud;
    status.version = version_;
    status.chips = std::to_string(chips_);
    status.chipsOk = chips_ == 22 || chips_ == 6;
    status.battery = BatteryLevelText(batteryLevel_);
    status.batteryOk = batteryLevel_ == 2;
    status.errors = std::to_string(errors_);
    status.programs = std::to_string(progCount_);
    status.full = free_ == 0;
    status.freeSpace = status.full ? "Module Full" : std::to_string(free_);
    status.srp = std::to_string(srp_);
    status.displayPointer = std::to_string(dlp_);
    status.displayPointerMaximum = ringMode_ ? memSize_ : srp_;
    status.dumpPointer = std::to_string(dp_);
    for (int program = 1; program <= 8; ++program)
        status.programSlots[static_cast<std::size_t>(program - 1)] = SlotText(ProgLoc(program));
    page_.ShowStatus(status);
}

void QmControl::BlankStatus()
{
    if (statusRunning_)
        throw platform::Exception("Nested Blank/status");
    page_.BlankStatus();
}

void QmControl::GetStatus()
{
    StatusCommand("A\r", 10000);
}

void QmControl::InitState()
{
    const std::string baudText = page_.BaudText();
    const std::optional<int> baud = platform::ParseInt(baudText);
    if (!baud || *baud <= 0)
        throw EModuleError("Bad Baud Rate: '" + baudText + "'");
    port_.SetBaudRate(*baud);
    const std::string number = platform::ReplaceAll(platform::UpperCase(page_.ComPortText()), "COM", "");
    if (const std::optional<int> port = platform::ParseInt(number); port && !port_.IsOpen())
        port_.SetPortNum(*port);
}

void QmControl::RequestBlock(int byteCount)
{
    requestDlp_ = dlp_;
    requestSize_ = byteCount;
    Command(std::to_string(byteCount / 2) + "F\r");
    port_.receiveSignature.Reset();
}

void QmControl::ResendBlock()
{
    Note("Re-requesting block");
    StatusCommand(std::to_string(requestDlp_) + "G\r", 10000);
    RequestBlock(requestSize_);
}

void QmControl::TryLoadBlock()
{
    blockBuffer_.Reset();
    const std::size_t wanted = static_cast<std::size_t>(requestSize_) + 2;
    while (blockBuffer_.FillLen() < wanted) {
        const std::optional<std::uint8_t> byte = port_.TryReadByte(2000);
        if (!byte)
            break;
        blockBuffer_.Append(static_cast<char>(*byte));
        if (blockBuffer_.FillLen() % 256 == 0)
            platform::ProcessMessages();
    }
    // Words come whole and the signature follows them: anything else is a damaged answer, never the end of data.
    if (blockBuffer_.FillLen() < 2 || blockBuffer_.FillLen() % 2 != 0) {
        port_.receiveSignature.Reset();
        blockBuffer_.Reset();
        throw EChecksumError("Bad checksum on READ from stream");
    }
    const auto high = static_cast<std::uint8_t>(blockBuffer_.Back(1));
    const auto low = static_cast<std::uint8_t>(blockBuffer_.Back(0));
    blockBuffer_.DropLast(2);
    if (!port_.receiveSignature.CheckPastTheEnd(high, low)) {
        blockBuffer_.Reset();
        throw EChecksumError("Bad checksum on READ from stream");
    }
    if (blockBuffer_.Filling() == 0)
        throw EStreamEnd("End of Stream in Reload");
}

void QmControl::SetSrp(int location)
{
    const int kept = dlp_;
    platform::WithCleanUp(
        [&] {
            G(location);
            StatusCommand("3H\r", 10000);
        },
        [&] { G(kept); });
}

void QmControl::GotoStart()
{
    if (free_ != 0) {
        G(2);
    } else {
        G(srp_);
        wrapFlag_ = false;
    }
}

void QmControl::G(int location)
{
    try {
        StatusCommand(std::to_string(location) + "G\r", 10000);
    } catch (const EModuleError&) {
        throw EModuleError("Could not set DLP");
    }
}

int QmControl::GetDp()
{
    const int kept = dlp_;
    int answer = 0;
    platform::WithCleanUp(
        [&] {
            StatusCommand("08G\r", 10000);
            answer = dlp_;
        },
        [&] { StatusCommand(std::to_string(kept) + "G\r", 10000); });
    return answer;
}

void QmControl::DpG(int location)
{
    GenericComControl::DpG(location);
    dp_ = GetDp();
    StatusLineUpdate();
}

void QmControl::GetFullStatus()
{
    // The dump pointer belongs to the same status read: within its bracket, so that no command starts between.
    Busy();
    platform::WithCleanUp(
        [&] {
            GenericControl::GetFullStatus();
            if (CheckAbort())
                AbortProc();
            if (switchesUnread_)
                dp_ = -1;
            else
                dp_ = GetDp();
            StatusLineUpdate();
        },
        [&] { NotBusy(); });
}

void QmControl::GetProgramInfo()
{
    for (int program = 1; program <= 8; ++program) {
        progLoc_[static_cast<std::size_t>(program - 1)] = ProgLocation(program);
        if (CheckAbort())
            AbortProc();
    }
}

bool QmControl::ProgramSelected(int program)
{
    return ProgramSelectedOn(page_, program);
}

void QmControl::ResetOneProgramSelector(int program)
{
    ResetProgramSelectorOn(page_, program);
}

DataOutputFormat QmControl::GetFileFormat()
{
    return FileFormatOn(page_);
}

void QmControl::SetAddress(int address)
{
    const int old = GetAddress();
    // The first switch digit may read 9; only addresses 1 to 8 have a flag.
    const auto flag = [&](int at) -> bool* {
        return at >= 1 && at <= 8 ? &modulePresent_[static_cast<std::size_t>(at - 1)] : nullptr;
    };
    const ModuleFlags former = modulePresent_;
    if (bool* own = flag(old))
        *own = false;
    if (bool* next = flag(address))
        *next = true;
    try {
        StatusCommand(std::to_string(address) + "999L\r", 10000);
    } catch (...) {
        modulePresent_ = former;
        throw;
    }
}

int QmControl::GetAddress()
{
    return platform::ParseInt(addressText_).value_or(0);
}

void QmControl::CheckBattery()
{
    Busy();
    platform::WithCleanUp(
        [&] {
            Command("E\r");
            const std::string answer = port_.ReadUntil('\n', 10000);
            int level = !answer.empty() && platform::IsDigit(answer[0]) ? answer[0] - '0' : 3;
            if (level == 1)
                level = 2;
            batteryLevel_ = level;
        },
        [&] { NotBusy(); });
}

void QmControl::LoadBattery()
{
    Busy();
    platform::WithCleanUp(
        [&] {
            CheckBattery();
            Command("100E\r");
            const std::string answer = port_.ReadUntil('\n', 10000);
            int level = !answer.empty() && platform::IsDigit(answer[0]) ? answer[0] - '0' : 3;
            if (level == 1)
                level = 2;
            if (level == 0 && batteryLevel_ == 2)
                level = 1;
            page_.SetLoadedBattery(BatteryLevelText(level));
        },
        [&] { NotBusy(); });
}

void QmControl::CheckPromSig()
{
    Busy();
    platform::WithCleanUp(
        [&] {
            page_.SetPromSig("?????");
            Command("N\r");
            const std::string answer = port_.ReadUntil('\n', 10000);
            page_.SetPromSig(answer.substr(0, answer.size() >= 2 ? answer.size() - 2 : 0));
            ReadStatus();
        },
        [&] { NotBusy(); });
}

void QmControl::WhenConnected()
{
    page_.SetAddressControlsVisible(true);
    batteryLevel_ = 2;
    page_.SetLoadedBattery("????");
    page_.SetPromSig("?????");
    GenericComControl::WhenConnected();
}

void QmControl::RefreshDataFileName()
{
    page_.SetDataFileCaption(platform::ExtractFileName(dataFileName_.FileName()));
}

void QmControl::DataFileNameChange(DataFileName& name, int /*argument*/)
{
    page_.SetNextFileNameVisible(name.Numbered());
}

void QmControl::ClearProgram(int program)
{
    StatusCommand(std::to_string(program) + "0" + std::to_string(program) + "J\r", 10000);
}

bool QmControl::ProgExist(int program)
{
    MustGetPrompt();
    EchoCommand(std::to_string(program) + "I", 10000);
    Send("\r");
    const std::string answer = port_.ReadCount(3, 10000);
    const bool exists = answer != std::string("0\x05\x05");
    if (exists)
        Shake();
    return exists;
}

void QmControl::ReceiveProgram(int program)
{
    try {
        Command(std::to_string(program) + "J\r");
        port_.ReadUntil('<', 10000);
        progNumber_ = program;
    } catch (const platform::EAbort&) {
        throw;
    } catch (...) {
        throw EModuleError("Module won't accept program");
    }
    port_.sendSignature.Reset();
}

void QmControl::RequestProgram(int program)
{
    try {
        Command(std::to_string(program) + "I\r");
        progNumber_ = program;
    } catch (const platform::EAbort&) {
        throw;
    } catch (...) {
        throw EModuleError("Can't request program");
    }
    port_.receiveSignature.Reset();
    port_.receiveSignature.AddString("\r\n");
}

void QmControl::ProgWrite(StreamFile& file, bool /*verifyFollows*/)
{
    port_.sendSignature.Reset();
    platform::WithCleanUp([&] { GenericComControl::ProgWrite(file, true); }, [&] { port_.WaitTransmitted(); });
    const Checksum saved = port_.sendSignature;
    try {
        port_.ReadByte(5000);
        ReadStatus();
    } catch (const EModuleError& error) {
        throw ECommunicationError(std::string(error.what()) + "\rNo status line after write");
    }
    // The read-back is binary: transmit-side XON/XOFF would take its $11 and $13 bytes.
    port_.SetXonXoffOut(false);
    Command(std::to_string(progNumber_) + "I\r");
    port_.receiveSignature.Reset();
    ProgressGauge& gauge = ReadGauge();
    gauge.SetText("Checking Program " + std::to_string(progNumber_));
    gauge.SetMinValue(0);
    char beforeLast = 0;
    char last = 0;
    std::int64_t count = 0;
    // The read-back ends when the module falls silent.
    while (const std::optional<std::uint8_t> byte = port_.TryReadByte(2000)) {
        beforeLast = std::exchange(last, static_cast<char>(*byte));
        if (++count % 256 == 0)
            gauge.AddProgress(256);
    }
    gauge.SetProgress(gauge.MaxValue());
    Checksum sent = saved;
    sent.Add(static_cast<std::uint8_t>(beforeLast));
    sent.Add(static_cast<std::uint8_t>(last));
    if (count < 2 || sent.signature != port_.receiveSignature.signature)
        throw EChecksumError("Checksum Error Transmitting program");
}

void QmControl::ReceiveData()
{
    if (viaLogger_) {
        host_.ShowMessage("Can't use this option when connecting via a data loggger");
        // Else the file's bytes would reach the datalogger's prompt as commands.
        throw platform::EAbort();
    }
    GenericComControl::ReceiveData();
}

char QmControl::TakePromptChar(int ms)
{
    std::optional<OperationTrace> trace;
    if (*Style().promptCheckTrace != '\0')
        trace.emplace(TraceId(), Style().promptCheckTrace);
    if (*Style().logPrefix != '\0')
        host_.LogMessage("QM: Check which prompt");
    Send("\r");
    try {
        port_.ReadUntil('\n', ms);
    } catch (const ETimeOut&) {
        throw ECommunicationError("No prompt from module");
    }
    DelayMs(500);
    const std::string c = port_.PollChar();
    return c.empty() ? '\0' : c[0];
}

void QmControl::Identify()
{
    std::optional<OperationTrace> trace;
    if (*Style().connectTrace != '\0')
        trace.emplace(TraceId(), Style().connectTrace);
    try {
        GetPrompt();
    } catch (const ENoPromptError&) {
        const bool listed =
            viaAddress_ >= 1 && viaAddress_ <= 8 && modulePresent_[static_cast<std::size_t>(viaAddress_ - 1)];
        if (Style().wrongBaudHint && (viaAddress_ == 0 || listed))
            throw EWrongModule("Not responding, perhaps wrong baud rate QM1 module");
        throw;
    }
    Send("A");
    port_.ReadUntil('A', 10000);
    Send("A");
    const char answer = static_cast<char>(port_.ReadByte(10000));
    Shake();
    if (answer != IdentityAnswer())
        throw EWrongModule("Not an QM module");
}

void QmControl::ConnectThroughLogger()
{
    try {
        EchoCommand("5931H\r", 10000);
        port_.ReadUntil('\r', 10000);
        Send("*9\r");
        port_.WaitFor("\r\r\r", 10000);
        Send("9\r");
        port_.ReadUntil('\r', 10000);
        const std::string presence = port_.ReadUntil(0x11, 10000);
        ProcessModulesString(presence.substr(0, presence.size() - 1));
        Send("*0\r");
        port_.ReadUntil('*', 10000);
        if (viaAddress_ != 0) {
            Send(std::to_string(viaAddress_) + "M\r");
            port_.WaitTransmitted();
            if (Style().pauseAfterAddress)
                DelayMs(300);
            if (viaAddress_ == 1) {
                port_.WaitTransmitted();
                GetPrompt();
                port_.Send("A\r");
                port_.ReadUntil('A', 10000);
                port_.ReadUntil('S', 10000);
                const char digit = static_cast<char>(port_.ReadByte(10000));
                port_.ReadUntil('\n', 10000);
                if (digit != '1')
                    throw ENoPromptError("Cannot connect to Storage Module", viaAddress_, modulePresent_);
            }
        } else {
            Send("1M\r");
            if (Style().pauseAfterAddress)
                DelayMs(100);
        }
    } catch (...) {
        // The datalogger is not left relaying.
        try {
            Send("*0\r");
        } catch (...) { // NOLINT(bugprone-empty-catch): the failure of the connect is the one to show
        }
        throw;
    }
}

void QmControl::Connect(bool quick)
{
    std::optional<OperationTrace> trace;
    if (*Style().connectTrace != '\0')
        trace.emplace(TraceId(), Style().connectTrace);
    viaAddress_ = page_.ViaAddressIndex() + 1;
    page_.SetConnectLook(ConnectLook::Trying);
    for (int flush = 0; flush < 7; ++flush)
        platform::ProcessMessages();
    connecting_ = true;
    Note("Connecting");
    const platform::ScopeExit done([&]() noexcept { connecting_ = false; });
    try {
        GenericComControl::Connect(quick);
        if (!quick) {
            Shake();
            char c = TakePromptChar(10000);
            ResetModules();
            if (c == prompt_) {
                Send("*");
                try {
                    c = TakePromptChar(Style().loggerProbeMs);
                } catch (const EModuleError&) {
                    GenericComControl::Connect(false);
                    c = TakePromptChar(10000);
                }
            }
            if (c != '*') {
                const std::string promptText = c != '\0' ? std::string(1, c) : std::string();
                if (c != prompt_) {
                    Note("Unknown prompt detected: " + promptText);
                    throw ECommunicationError("Bad prompt: " + platform::AnsiToUtf8(promptText));
                }
                Note("Standard QMXX prompt detected");
                viaLogger_ = false;
                Identify();
                // Every direct connection ends the module's current data set.
                try {
                    InsertFileMark();
                } catch (const platform::EAbort&) {
                    throw;
                } catch (const platform::Exception&) {
                    if (!Style().fileMarkFailureShown)
                        throw;
                    host_.ShowMessage("Cannot set file mark", Notice::Error);
                }
            } else {
                Note("Detected DL1");
                viaLogger_ = true;
                ConnectThroughLogger();
                Identify();
            }
            page_.SetViaLoggerFlag(viaLogger_);
            Shake();
            if (CheckAbort())
                throw platform::EAbort();
            WhenConnected();
            connecting_ = false;
            if (CheckAbort())
                AbortProc();
            try {
                GetFullStatus();
            } catch (const EModuleError& error) {
                host_.ShowException(error);
            }
            if (CheckAbort())
                throw platform::EAbort();
        }
        page_.SetConnectLook(ConnectLook::Connected);
        page_.SetConnectCaption("Disconnect");
        if (!quick)
            Note("Connected OK");
    } catch (...) {
        page_.SetConnectLook(ConnectLook::NotConnected);
        Note("Failed Connect");
        try {
            Disconnect();
        } catch (...) { // NOLINT(bugprone-empty-catch): the connect's failure is the one to show
        }
        throw;
    }
}

void QmControl::Disconnect()
{
    page_.SetConnectLook(ConnectLook::Trying);
    std::exception_ptr failure;
    if (port_.IsOpen()) {
        Note("Disconnecting");
        try {
            BlankStatus();
            if (connected_ && viaLogger_) {
                Note("Powering down DL1");
                try {
                    port_.Send("*");
                    port_.ReadUntil('*', 10000);
                    Send("E\r");
                    port_.ReadUntil('E', 10000);
                    port_.WaitTransmitted();
                    DelayMs(100);
                } catch (const platform::EAbort&) {
                    throw;
                } catch (...) {
                    throw platform::Exception(
                        "Error disconnecting from datalogger.  Datalogger may not be shut down properly");
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    GenericComControl::Disconnect();
    viaLogger_ = false;
    page_.SetConnectLook(ConnectLook::NotConnected);
    page_.SetConnectCaption("Connect");
    Note("Disconnected");
    if (failure)
        std::rethrow_exception(failure);
}

template <typename Attempt>
void QmControl::Erase(Attempt attempt)
{
    const int address = GetAddress();
    for (int left = 4;; --left) {
        try {
            attempt();
            break;
        } catch (const platform::EAbort&) {
            throw;
        } catch (const std::exception&) {
            if (left == 0)
                throw;
            if (CheckAbort())
                AbortProc();
            host_.ShowStatusMessage("Error Occured, Trying Again " + std::to_string(left) + " more times");
            try {
                Assert();
            } catch (const EModuleError&) { // NOLINT(bugprone-empty-catch): the retry shows what fails
            }
            if (CheckAbort())
                AbortProc();
        }
    }
    if (GetAddress() != address)
        SetAddress(address);
}

void QmControl::C1248K()
{
    Erase([&] {
        Command("1248K\r");
        Do1248K('\n', ' ', chips_, 5, "Testing Module");
        if (chips_ != 22 && chips_ != 6)
            host_.ShowMessage("Errors were detected.\rThe module may have less memory capacity than expected.\r"
                              "Tarvex suggests returning the storage module for repair.");
    });
}

void QmControl::C1249K()
{
    if (version_ == "1") {
        host_.ShowStatusMessage("Quick format not supported by module, using slow format.");
        C1248K();
        return;
    }
    Erase([&] {
        Command("1249K\r");
        host_.ShowStatusMessage("");
        Do1248K('\n', ' ', chips_, 1, "Clearing Module");
    });
}

std::string QmControl::PeBaudAsSText(int code)
{
    return code >= 0 && code <= 4 ? PeripheralBauds[code].shortText : "????";
}

std::string QmControl::PeBaudAsLText(int code)
{
    return code >= 0 && code <= 4 ? PeripheralBauds[code].longText : "????";
}

int QmControl::LTextAsPeBaud(const std::string& text)
{
    for (int code = 0; code <= 4; ++code)
        if (text == PeripheralBauds[code].longText)
            return code;
    return -1;
}

void QmControl::SetPeBaud(const std::string& text)
{
    StatusCommand("9" + std::to_string(LTextAsPeBaud(text)) + "99L\r", 10000);
}

void QmControl::AhfBinRead()
{
    throw EGenericPlaceHolder("No AHFBin Read for QM");
}

void QmControl::PipeDeadProg(StreamFile& file)
{
    ProgressGauge& gauge = ReadGauge();
    gauge.Restart(true);
    gauge.SetText("Viewing Program " + std::to_string(progNumber_));
    gauge.SetMinValue(0);
    platform::WithCleanUp(
        [&] {
            EchoCommand("0F\r", 1000);
            const std::string header = port_.ReadCount(7, 3000);
            std::string written = header.substr(1, 2);
            file.Write(written);
            std::int64_t count = 0;
            while (written.size() < 2 || written[written.size() - 1] != EndOfProgram ||
                   written[written.size() - 2] != EndOfProgram) {
                const char byte = static_cast<char>(port_.ReadByte(1000));
                file.Write(std::string_view(&byte, 1));
                written += byte;
                if (++count % 256 == 0) {
                    gauge.AddProgress(256);
                    if (CheckAbort())
                        AbortProc();
                    platform::ProcessMessages();
                }
                if (written.size() > 4)
                    written.erase(0, written.size() - 2);
            }
        },
        [&] {
            gauge.SetVisible(false);
            Shake();
        });
}

void QmControl::MakeDir()
{
    GetStatus();
    MDirForm();
    if (!dirForm_)
        return;
    DirectoryWalk walk(*dirForm_, host_, memSize_);
    walk.Run(
        [&] {
            if (free_ != 0) {
                G(2);
                walk.Entry(dlp_ - 1, " Start (File Mark)", false);
            } else {
                G(srp_);
                walk.Entry(dlp_ - 1, " Start (Storage Ref. Pointer)", false);
            }
            const int start = dlp_;
            if (free_ != 0 && dlp_ == 2 && srp_ == 2)
                return;
            for (;;) {
                if ((dlp_ == srp_ || dlp_ == start) && walk.Count() > 1)
                    break;
                if (!walk.WindowOpen())
                    SetAbort(true);
                if (CheckAbort())
                    AbortProc();
                const int location = dlp_;
                // Each pass must reach a location not seen before, or the walk would go round for ever.
                if (!walk.FirstVisit(location))
                    break;
                RequestBlock(2);
                try {
                    TryLoadBlock();
                } catch (const EStreamEnd&) { // NOLINT(bugprone-empty-catch): the status tells the rest
                }
                GetStatus();
                if (dlp_ == location) {
                    walk.Entry(location, " File Mark", false);
                    G(dlp_ + 1);
                    if (dlp_ == location)
                        G(1);
                } else if (dlp_ == location + 1 || (dlp_ == 2 && location == memSize_)) {
                    walk.Entry(location, " Data", true);
                    G(location);
                    Nfm();
                    if (dlp_ == start || dlp_ == start + 1)
                        break;
                    walk.Entry(dlp_ - 1, " File Mark", false);
                } else {
                    G(location);
                    EchoCommand("0F\r", 1000);
                    const std::string header = port_.ReadCount(9, 3000);
                    Shake();
                    const auto byte = [&](int index) { return static_cast<std::uint8_t>(header[index]); };
                    if (byte(1) == 0x7D) {
                        walk.Entry(location, byte(3) == 0x80 ? " Program" : " Deleted Program", true);
                        int bank = byte(4) & 7;
                        bank = bank == 1 ? 0 : bank == 2 ? 1 : bank == 4 ? 2 : bank;
                        int address = byte(5) * 256 + byte(6) + ((byte(4) >> 3) & 7) * 32768 + bank * 262144;
                        if (address > 32767)
                            address = address - 160 - (address / 32768) * 40;
                        G(address / 2 - 1691);
                    } else {
                        walk.Entry(location, " Unknown Object", true);
                        Nfm();
                    }
                }
            }
        },
        [&] { return srp_; }, false);
}

} // namespace modules
