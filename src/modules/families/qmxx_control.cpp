#include "modules/families/qmxx_control.h"

#include "modules/families/directory_walk.h"
#include "modules/families/status_fields.h"

#include "modules/operation_trace.h"

#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/wait.h"

#include <algorithm>

namespace modules {

QmxxControl::QmxxControl(ModuleHost& host, QmxxPage& page, const CallStackSource& callStack,
                         ComPort::DeviceOpener opener)
    : QmControl(host, page, std::move(opener)), page_(page), callStack_(callStack)
{
    helpName_ = "QMXX";
    moduleWord_ = "Module";
    prompt_ = '%';
    addressText_.clear();
}

const QmControl::ConnectStyle& QmxxControl::Style() const
{
    // The connect writes the entry and exit lines of its module check, as the check itself does.
    static const ConnectStyle Logged{"QMXX: ",
                                     1000,
                                     false,
                                     true,
                                     true,
                                     "   function checkmodule : boolean",
                                     "   procedure checkprompt(timeout : longint)"};
    return Logged;
}

void QmxxControl::StatusCommand(const std::string& text, int timeOut)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.statuscommand");
    MustGetPrompt();
    if (text.size() > 1)
        EchoCommand(std::string_view(text).substr(0, text.size() - 1), 5000);
    if (!text.empty())
        EchoCommand(std::string_view(text).substr(text.size() - 1), timeOut);
    if (port_.ReadByte(1000) != '\n')
        throw ECommunicationError("Expected LF after sending command");
    ReadStatus();
}

void QmxxControl::ReadStatus()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.readstatus");
    host_.LogMessage("QMXX: Reading status line");
    const std::string line = ReadCheckedLine({'V', "QMXX: 'V' not found, cannot get status line",
                                              "QMXX: Reading status checksum", "QMXX: Reading status prompt",
                                              "Cannot get status line", "Could not read checksum on status line",
                                              "Cannot get prompt after Status line", "Checksum Error", 1000, 3});
    host_.LogMessage("_TQMXX.ReadStatus Try ProcessStatusLine");
    ParseStatusLine([&] { ProcessStatusLine(line); });
}

void QmxxControl::ProcessStatusLine(const std::string& text)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.processstatusline");
    host_.LogMessage("QMXX: Updating Status Display");
    const std::vector<std::string> fields = TaggedFields(text, 10);
    const int switches = StrictInt(fields[1]);
    const int programs = StrictInt(fields[2]);
    const int chips = StrictInt(fields[3]);
    const int errors = StrictInt(fields[4]);
    const int memSize = StrictInt(fields[5]);
    const int used = StrictInt(fields[6]);
    const int srp = StrictInt(fields[7]);
    const int dlp = StrictInt(fields[8]);
    const int dp = StrictInt(fields[9]);
    version_ = fields[0];
    switches_ = switches;
    switchesUnread_ = false;
    // A switch field of fewer than three characters has no ring digit, and so is no ring.
    ringMode_ = fields[1].size() >= 3 && fields[1][2] == '0';
    progCount_ = programs & 0xFF;
    chips_ = chips & 0xFFFF;
    errors_ = errors & 0xFF;
    memSize_ = memSize;
    usedLocations_ = used;
    srp_ = srp;
    dlp_ = dlp;
    dp_ = dp;
    host_.LogMessage("_TQMXX.ProcessStatusLine Try StatusLineUpdate");
    StatusLineUpdate();
}

void QmxxControl::ProcessAdvancedStatusLine(const std::string& text)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.processadvancedstatusline");
    host_.LogMessage("QMXX: Read advanced status line");
    const std::vector<std::string> fields = TaggedFields(text, 7);
    dataBlockSize_ = LenientInt(fields[0]);
    dataMemorySize_ = LenientInt(fields[1]);
    progRoom_ = LenientInt(fields[2]);
    progAreaSize_ = LenientInt(fields[3]);
    const std::string& presence = fields[4];
    for (int program = 1; program <= 8; ++program) {
        const bool used = static_cast<std::size_t>(program) <= presence.size() &&
                          presence[static_cast<std::size_t>(program - 1)] == static_cast<char>('0' + program);
        progLoc_[static_cast<std::size_t>(program - 1)] = used ? -1 : 0;
    }
    free_ = LenientInt(fields[5]);
    // The two flag digits follow the tag directly; the field before 'C' is "X01".
    const std::string& flags = fields[6];
    advancedFlag1_ = !flags.empty() && flags[0] == '1';
    overwriting_ = flags.size() >= 2 && flags[1] == '1';
}

void QmxxControl::GetProgramInfo()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.getprograminfo");
    Command("AA\r");
    const std::string line =
        ReadCheckedLine({'B', "QMXX: 'B' not found, cannot get advanced status line",
                         "QMXX: Reading advanced status checksum", "QMXX: Reading advanced status prompt",
                         "Cannot get advanced status line", "Could not read checksum on advanced status line",
                         "Cannot get prompt after advanced Status line", "advanced status Checksum Error", 500, 3});
    try {
        ProcessAdvancedStatusLine(line);
    } catch (...) {
        throw EStatusLineBad("Bad advanced status line found");
    }
    host_.LogMessage("QMXX: Got programminfo");
}

void QmxxControl::GetStatus()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.getstatus");
    host_.LogMessage("QMXX: GetStatus");
    port_.WaitTransmitted();
    port_.PurgeInput();
    port_.PurgeOutput();
    StatusCommand("A\r", 10000);
    host_.LogMessage("QMXX: Done GetStatus");
    GetProgramInfo();
}

void QmxxControl::GetFullStatus()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.getfullstatus");
    host_.LogMessage("QMXX: Getting Full Status");
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): this family's base is the serial controller, not the QM
    GenericControl::GetFullStatus();
    if (CheckAbort())
        AbortProc();
    host_.LogMessage("QMXX: Got full status");
}

void QmxxControl::StatusLineUpdate()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.statuslineupdate");
    host_.LogMessage("QMXX: Processing Status Details " + CallStack());
    if (statusRunning_)
        throw platform::Exception("Nested Status Call");
    const platform::ScopedValue running(statusRunning_, true);
    const platform::ScopeExit enable([&]() noexcept { page_.SetNotebookEnabled(true); });
    page_.SetAddressControlsVisible(true);
    const std::string switches = std::to_string(switches_);
    addressText_ = switches.substr(0, 1);
    QmStatusDisplay status;
    status.address = "Address " + addressText_;
    status.addressChoices = SetModules();
    status.selectedAddress = platform::ParseInt(addressText_).value_or(0);
    status.ringMode = ringMode_;
    status.storageModeText = ringMode_ ? "Ring Mode" : "Fill and Stop";
    status.peripheralBaud = switches.size() >= 2 ? PeBaudAsLText(switches[1] - '0') + " Baud" : "?? Baud";
    status.peripheralBaudChoice = switches.size() >= 2 ? PeBaudAsLText(switches[1] - '0') : "";
    status.outputModeText = "";
    status.version = version_;
    status.chips = std::to_string(chips_);
    status.errors = std::to_string(errors_);
    status.programs = std::to_string(progCount_);
    if (overwriting_) {
        status.freeSpace = "(Overwriting Oldest)";
    } else {
        status.full = free_ == 0;
        status.freeSpace = status.full ? "Module Full" : std::to_string(free_);
    }
    status.srp = std::to_string(srp_);
    status.displayPointer = std::to_string(dlp_);
    status.displayPointerMaximum = ringMode_ ? memSize_ : srp_;
    status.dumpPointer = std::to_string(dp_);
    for (int program = 1; program <= 8; ++program)
        status.programSlots[static_cast<std::size_t>(program - 1)] = SlotText(ProgLoc(program));
    QmxxSizes sizes{std::to_string(dataBlockSize_), std::to_string(dataMemorySize_), std::to_string(progRoom_),
                    std::to_string(progAreaSize_)};
    if (srp_ == 0 && dlp_ == 0) {
        // Pointers that are both 0 are corrupt: the labels tell the user what to do.
        sizes = {"QM pointers", "appear corrupt.", "Suggest Erase and", "Test the module."};
        status.full = false;
        status.freeSpace = sizes.dataBlockSize;
        status.srp = sizes.dataMemorySize;
        status.displayPointer = sizes.maxProgSize;
        status.dumpPointer = sizes.progAreaSize;
    }
    page_.ShowStatus(status);
    page_.ShowSizes(sizes);
}

int QmxxControl::GetAddress()
{
    const OperationTrace trace(TraceId(), "function tqmxx.getaddress");
    const std::optional<int> address = platform::ParseInt(addressText_);
    if (!address)
        throw platform::Exception("'" + addressText_ + "' is not a valid integer value");
    return *address;
}

void QmxxControl::SetSrp(int /*location*/)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.setsrp");
    throw platform::Exception("Can't set SRP on QMXX");
}

void QmxxControl::SetRingMode()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.setringmode");
    StatusCommand("9909L\r", 10000);
    GetFullStatus();
}

void QmxxControl::UnsetRingMode()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.unsetringmode");
    StatusCommand("9919L\r", 10000);
    GetFullStatus();
}

void QmxxControl::SetPeBaud(const std::string& text)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.setpebaud");
    // A rate without a code has no command.
    const int code = LTextAsPeBaud(text);
    if (code < 0)
        return;
    StatusCommand("9" + std::to_string(code) + "99L\r", 10000);
}

void QmxxControl::LoadBattery()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.loadbattery");
    Busy();
    platform::WithCleanUp(
        [&] {
            CheckBattery();
            Command("100E\r");
            const std::string answer = port_.ReadUntil('\n', 10000);
            if (answer.empty() || !platform::IsDigit(answer[0]))
                throw platform::Exception("'" + platform::AnsiToUtf8(answer.substr(0, 1)) +
                                          "' is not a valid integer value");
        },
        [&] { NotBusy(); });
}

void QmxxControl::WhenConnected()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.whenconnected");
    page_.SetAddressControlsVisible(true);
    batteryLevel_ = 2;
    page_.SetPromSig("?????");
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): this family's base is the serial controller, not the QM
    GenericComControl::WhenConnected();
}

void QmxxControl::G(int location)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.g");
    host_.LogMessage("QMXX: G ____________________  Set DLP = " + std::to_string(location) + " " + CallStack());
    try {
        StatusCommand(std::to_string(location) + "G\r", 10000);
    } catch (const EModuleError&) {
        throw EModuleError("Could not set DLP");
    }
}

void QmxxControl::DpG(int location)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.dpg");
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): this family's base is the serial controller, not the QM
    GenericComControl::DpG(location);
    dp_ = GetDp();
    host_.LogMessage("_TQMXX.DP_G --> StatusLineUpdate");
    StatusLineUpdate();
}

void QmxxControl::Nfm()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.nfm");
    host_.LogMessage("QMXX: NFM");
    StatusCommand("09G\r", 360000);
}

void QmxxControl::ClearProgram(int program)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.clearprogram");
    StatusCommand(std::to_string(program) + "0" + std::to_string(program) + "J\r", 10000);
    GetProgramInfo();
}

void QmxxControl::RequestBlock(int byteCount)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.requestblock");
    host_.LogMessage("QMXX: Requesting Block");
    requestDlp_ = dlp_;
    requestSize_ = byteCount;
    Command(std::to_string(byteCount / 2) + "FF\r");
    port_.receiveSignature.Reset();
}

int QmxxControl::ProgSize(int program)
{
    const OperationTrace trace(TraceId(), "function tqmxx.progsize");
    Command(std::to_string(program) + "II\r");
    std::string line = port_.ReadUntil('\n', 10000);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const std::size_t blank = line.find(' ');
    const std::optional<int> size =
        line.size() > 1 ? platform::ParseInt(line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1))
                        : std::optional<int>();
    if (!size)
        throw ECommunicationError("'" + platform::AnsiToUtf8(line) + "' is not a valid integer value");
    port_.ReadUntil(prompt_, 10000);
    MustGetPrompt();
    return *size;
}

void QmxxControl::ReceiveProgram(int program)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.receiveprogram");
    host_.LogMessage("QMXX: Preparing to send program");
    try {
        Command(std::to_string(program) + "JJ\r");
        port_.ReadUntil('<', 10000);
    } catch (const platform::EAbort&) {
        throw;
    } catch (...) {
        throw EModuleError("Module won't accept program");
    }
    progNumber_ = program;
    port_.sendSignature.Reset();
}

void QmxxControl::RequestProgram(int program)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.requestprogram");
    progSize_ = static_cast<std::uint32_t>(std::max(ProgSize(program), 0));
    progNumber_ = program;
    try {
        Command(std::to_string(program) + "I\r");
    } catch (const platform::EAbort&) {
        throw;
    } catch (...) {
        throw EModuleError("Can't request program");
    }
    port_.receiveSignature.Reset();
    port_.receiveSignature.AddString("\r\n");
}

void QmxxControl::ProgWrite(StreamFile& file, bool /*verifyFollows*/)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.progwrite");
    ProgressGauge& gauge = ReadGauge();
    platform::WithCleanUp(
        [&] {
            port_.sendSignature.Reset();
            platform::WithCleanUp(
                // NOLINTNEXTLINE(bugprone-parent-virtual-call): this family's base is the serial controller
                [&] { GenericComControl::ProgWrite(file, false); }, [&] { port_.WaitTransmitted(); });
            host_.LogMessage("QMXX: Preparing to verify");
            gauge.SetProgress(gauge.MaxValue());
            const int sent = port_.sendSignature.signature;
            port_.WaitFor("\n", 10000);
            std::string line = port_.ReadUntil('\n', 10000).substr(0, 10);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            if (line.empty() || line[0] != 'C')
                throw platform::Exception("Error reading program checksum");
            const std::optional<int> answer = platform::ParseInt(line.substr(1));
            if (!answer || *answer != sent)
                throw platform::Exception("Error loading program.  Checksum does not match");
            ReadStatus();
        },
        [&] { gauge.Restart(false); });
}

int QmxxControl::ProgramEnd(std::uint8_t h5, std::uint8_t h6, std::uint8_t h7)
{
    std::int64_t a = h7 + h6 * 256 + ((h5 & 0x38) >> 3) * 0x8000;
    int bank = h5 & 7;
    bank = bank == 1 ? 0 : bank == 2 ? 1 : bank == 4 ? 2 : bank;
    a += static_cast<std::int64_t>(bank) * 0x40000;
    if (a > 0x7FFF)
        a = a - 160 - 40 * (a / 0x8000);
    return static_cast<int>(a / 2 - 1691);
}

void QmxxControl::MakeDir()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.makedir");
    GetStatus();
    MDirForm();
    if (!dirForm_)
        return;
    DirectoryWalk walk(*dirForm_, host_, memSize_);
    const auto entry = [&](int location, const std::string& kind, bool child) { walk.Entry(location, kind, child); };
    const auto abortCheck = [&] {
        if (CheckAbort())
            AbortProc();
    };
    walk.Run(
        [&] {
            G(srp_);
            Nfm();
            entry(dlp_ - 1, overwriting_ ? " Start (Oldest Data)" : " Start", false);
            const int start = dlp_;
            if (!(free_ != 0 && dlp_ == 2 && srp_ == 2)) {
                for (;;) {
                    if (!walk.WindowOpen())
                        SetAbort(true);
                    abortCheck();
                    const int prev = dlp_;
                    // A pass that starts where one started before would go round for ever, and a computed end outside
                    // the memory is no place to read.
                    if (prev < 1 || prev > memSize_ || !walk.FirstVisit(prev))
                        throw EModuleError("Directory walk stopped at location " + std::to_string(prev));
                    RequestBlock(2);
                    try {
                        TryLoadBlock();
                    } catch (const EStreamEnd&) { // NOLINT(bugprone-empty-catch): the status tells the rest
                    }
                    GetStatus();
                    if (dlp_ == prev) {
                        entry(dlp_, " File Mark", false);
                        abortCheck();
                        G(dlp_ + 1);
                        if (dlp_ == prev)
                            G(1);
                    } else if (dlp_ == prev + 1 || (dlp_ == 2 && memSize_ == prev)) {
                        entry(prev, " Data", true);
                        abortCheck();
                        G(prev);
                        Nfm();
                        if (dlp_ == start)
                            break;
                        entry(dlp_ - 1, " File Mark", false);
                    } else {
                        abortCheck();
                        G(prev);
                        EchoCommand("0F\r", 1000);
                        const std::string header = port_.ReadCount(9, 3000);
                        Shake();
                        const auto byte = [&](int index) { return static_cast<std::uint8_t>(header[index]); };
                        if (byte(1) != '}') {
                            entry(prev, " Unknown Object", true);
                            Nfm();
                        } else {
                            entry(prev, byte(3) == 0x80 ? " Program" : " Deleted Program", true);
                            const int end = ProgramEnd(byte(4), byte(5), byte(6));
                            if (end < 1 || end > memSize_)
                                throw EModuleError("Program at " + std::to_string(prev) + " ends outside the memory");
                            G(end);
                        }
                    }
                    if ((dlp_ == srp_ || dlp_ == start) && walk.Count() > 1)
                        break;
                }
            }
        },
        [&] { return srp_; });
}

namespace {

/// The module's own count of '+' and '-' runs sets the gauge's span at each line end; other text between them is
/// shown as the module's status message. A CR after each character keeps a relaying line awake, if asked for.
class QmxxFormat : public FormatParser {
public:
    QmxxFormat(QmxxControl& control, ModuleHost& host, int lines)
        : control_(control),
          host_(host),
          gauge_(control.ReadGauge()),
          lines_(lines),
          keepAlive_(host.Options().keepAliveFormat)
    {
        resetGauge = true;
    }

    std::optional<char> Next(ComPort& port) override
    {
        try {
            const char c = static_cast<char>(port.ReadByte(10000));
            if (keepAlive_)
                control_.Send("\r");
            return c;
        } catch (const EModuleError&) {
            // Silence ends the output.
            return std::nullopt;
        }
    }

    void Take(char c, char previous) override
    {
        switch (c) {
        case '+':
            ShowPending();
            plusRuns_ += previous != '+' ? 1 : 0;
            gauge_.SetProgress(gauge_.Progress() + 1);
            ++plus_;
            break;
        case '-':
            ShowPending();
            minusRuns_ += previous != '-' ? 1 : 0;
            gauge_.SetProgress(gauge_.Progress() + 1);
            ++minus_;
            break;
        case '.':
            ShowPending();
            gauge_.SetProgress(gauge_.Progress() + 1);
            break;
        case 'X': errors = true; break;
        case '\n': break;
        case '\r':
            if (plusRuns_ >= 2 && plus_ > 6)
                gauge_.SetMaxValue(lines_ * plus_);
            if (minusRuns_ >= 4)
                gauge_.SetMaxValue((minus_ / 2) * lines_);
            pending_.clear();
            break;
        case '&': pending_ += "&&"; break;
        default: pending_ += c; break;
        }
    }

    int GoodItems() const override { return plus_; }

    void Finish() override
    {
        platform::Delay(platform::Milliseconds(500));
        control_.Port().PurgeInput();
        control_.Port().PurgeOutput();
    }

private:
    void ShowPending()
    {
        if (!pending_.empty())
            host_.ShowStatusMessage(std::exchange(pending_, {}));
    }

    QmxxControl& control_;
    ModuleHost& host_;
    ProgressGauge& gauge_;
    int lines_;
    bool keepAlive_;
    int plus_ = 0;
    int minus_ = 0;
    int plusRuns_ = 0;
    int minusRuns_ = 0;
    std::string pending_;
};

} // namespace

void QmxxControl::Do1248K(char endA, char endB, int itemsPerLine, int lines, const std::string& caption)
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.do1248k");
    QmxxFormat parser(*this, host_, lines);
    ReadFormat(endA, endB, itemsPerLine * lines, caption, parser);
}

template <typename Attempt>
void QmxxControl::EraseAttempts(Attempt attempt, bool countedMessage)
{
    const int saved = GetAddress();
    platform::WithCleanUp(
        [&] {
            // Five attempts; the messages count the later ones down from 4 to 1, and the last failure passes on.
            for (int left = 4;; --left) {
                try {
                    attempt(5 - left);
                    return;
                } catch (const platform::EAbort&) {
                    throw;
                } catch (const std::exception& error) {
                    if (CheckAbort())
                        AbortProc();
                    if (left == 0)
                        throw;
                    host_.LogMessage("QMXX: Error: " + platform::Utf8ToAnsi(error.what()));
                    host_.ShowStatusMessage(countedMessage
                                                ? "Error Occured, Trying Again " + std::to_string(left) + " more times"
                                                : std::string("Error Occured, Trying Again"));
                    try {
                        Assert();
                    } catch (const EModuleError&) { // NOLINT(bugprone-empty-catch): the retry shows what fails
                    }
                    if (CheckAbort())
                        AbortProc();
                }
            }
        },
        [&] {
            if (GetAddress() != saved)
                SetAddress(saved);
        });
}

void QmxxControl::C1248K()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.c1248k");
    host_.LogMessage("QMXX: Doing a 1248K");
    EraseAttempts(
        [&](int attempt) {
            host_.LogMessage("QMXX: Sending 1248K attempt " + std::to_string(attempt));
            Command("1248K\r");
            Do1248K('\n', 'V', chips_ + 8, 4, "Testing Module");
        },
        true);
}

void QmxxControl::C1249K()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.c1249k");
    host_.LogMessage("QMXX: Doing 1249K");
    EraseAttempts(
        [&](int) {
            Command("1249K\r");
            host_.ShowStatusMessage("");
            Do1248K('\n', 'V', chips_ + 8, 1, "Clearing Module");
        },
        false);
}

void QmxxControl::GotoStart()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.gotostart");
    StatusCommand("OD\r", 10000);
}

int QmxxControl::BlockSize()
{
    const OperationTrace trace(TraceId(), "function tqmxx.blocksize");
    return port_.BaudRate() > 50000 ? 10000 : 1000;
}

int QmxxControl::ProgLocation(int program)
{
    const OperationTrace trace(TraceId(), "function tqmxx.proglocation");
    return ProgLoc(program);
}

void QmxxControl::CheckBattery()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.checkbattery");
    batteryLevel_ = 0;
}

bool QmxxControl::ProgExist(int program)
{
    const OperationTrace trace(TraceId(), "function tqmxx.progexist");
    return ProgLoc(program) != 0;
}

void QmxxControl::AhfBinRead()
{
    const OperationTrace trace(TraceId(), "procedure tqmxx.ahfbinread");
    throw EGenericPlaceHolder("No AHFBin Read for QMXX");
}

bool QmxxControl::Connected() const
{
    const OperationTrace trace(TraceId(), "function tqmxx.getconnected");
    return GenericComControl::Connected();
}

int QmxxControl::GetDp() const
{
    const OperationTrace trace(TraceId(), "function tqmxx.getdp");
    return dp_;
}

} // namespace modules
