#include "modules/serial/generic_com_control.h"

#include "modules/operation_trace.h"
#include "platform/errors.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/wait.h"

#include <chrono>

namespace modules {

using namespace std::chrono_literals;

namespace {

constexpr char Lf = '\n';
constexpr char Cr = '\r';
constexpr char EndOfProgram = 0x05;

void DelayMs(int ms)
{
    platform::Delay(platform::Milliseconds(ms));
}

/// Runs `work` and drops a failure of the line or the device: used where a part of a sequence may fail alone.
template <typename Work>
void Quietly(Work&& work)
{
    try {
        work();
        // The caller's next step finds the module as it is and reports what still fails; a port that stays lost fails
        // the next command loudly.
    } catch (const EModuleError&) {           // NOLINT(bugprone-empty-catch): see above
    } catch (const platform::ESerialError&) { // NOLINT(bugprone-empty-catch): see above
    }
}

/// What the user can do about a port that would not open, after the box's first line; "%s" stands for the port.
struct OpenAdvice {
    platform::SerialOpenFailure failure;
    const char* text;
};

constexpr OpenAdvice OpenAdvices[] = {
    {platform::SerialOpenFailure::NotFound,
     "There is no such device as %s: plug the adapter in, or choose the port that the module is on."},
    {platform::SerialOpenFailure::NoPermission,
     "This user may not open %s: ask for the account to be added to the dialout group, then log in again."},
    {platform::SerialOpenFailure::InUse,
     "%s is in use by another program, perhaps another Modrex: close the port there, then connect again."},
};

/// Why the port would not open and what to do about it, for the box that says so; in its bytes, as every text that the
/// user is shown from here, while paths and error texts are UTF-8.
std::string OpenAdviceFor(const std::exception& error, int portNum)
{
    const auto* serial = dynamic_cast<const platform::ESerialError*>(&error);
    if (serial != nullptr)
        for (const OpenAdvice& advice : OpenAdvices)
            if (advice.failure == serial->OpenFailure()) {
                std::string port = "COM" + std::to_string(portNum);
                if (!serial->Device().empty())
                    port += " (" + platform::Utf8ToAnsi(serial->Device()) + ")";
                std::string text = advice.text;
                return text.replace(text.find("%s"), 2, port);
            }
    return platform::Utf8ToAnsi(error.what());
}

} // namespace

GenericComControl::GenericComControl(ModuleHost& host, ComPort::DeviceOpener opener)
    : GenericControl(host), port_(std::move(opener))
{
    port_.OnOverflow = [this](const std::string& text) { host_.ShowMessage(text, Notice::Error); };
}

int GenericComControl::GetBaudRate() const
{
    const OperationTrace trace(TraceId(), "function tgenericcomcontrol.getbaudrate");
    return port_.BaudRate();
}

void GenericComControl::SetBaudRate(int baud)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.setbaudrate");
    port_.SetBaudRate(baud);
}

int GenericComControl::GetComPort() const
{
    const OperationTrace trace(TraceId(), "function tgenericcomcontrol.getcomport");
    return port_.PortNum();
}

void GenericComControl::SetComPort(int number)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.setcomport");
    port_.SetPortNum(number);
}

void GenericComControl::Send(const std::string& text)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.send");
    // The option may change while connected; the port's pause before each drain follows it at once.
    port_.SetVirtualPort(host_.Options().virtualPort);
    port_.Send(text);
}

int GenericComControl::BlockSize()
{
    const OperationTrace trace(TraceId(), "function tgenericcomcontrol.blocksize");
    return 1000;
}

void GenericComControl::WhenConnected()
{
    // A serial connect writes no file mark.
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.whenconnected");
}

void GenericComControl::LogCom(const std::string& text)
{
    host_.LogMessage("TGenericComControl " + ClassName() + " " + text);
}

int GenericComControl::GetPrompt()
{
    const OperationTrace trace(TraceId(), "function tgenericcomcontrol.getprompt");
    throw EGenericPlaceHolder("Called GenericCom GetPrompt function");
}

void GenericComControl::ReadStatus()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.readstatus");
    throw EGenericPlaceHolder("Generic ReadStatus called");
}

void GenericComControl::WaitReadStatus(int /*timeOut*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.waitreadstatus");
    throw EGenericPlaceHolder("Called GenericCom WaitReadStatus function");
}

void GenericComControl::GetStatus()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.getstatus");
    throw EGenericPlaceHolder("Called GenericCom GetStatus function");
}

void GenericComControl::EchoCommand(std::string_view text, int ms)
{
    try {
        port_.SendAndEcho(text, ms);
    } catch (const EModuleError&) {
        CancelTypedCommand();
        throw;
    }
}

void GenericComControl::CancelTypedCommand()
{
    Quietly([&] {
        port_.SendChar(ComPort::CtrlC);
        port_.Pause(100);
        port_.PurgeInput();
    });
}

void GenericComControl::Command(const std::string& text)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.command");
    LogCom("Command " + text + ";" + std::to_string(static_cast<int>(streamState_)));
    MustGetPrompt();
    EchoCommand(text, 10000);
    if (port_.ReadByte(10000) != Lf)
        throw ECommunicationError("Expected LF after sending command");
}

void GenericComControl::StatusCommand(const std::string& text, int timeOut)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.statuscommand");
    Command(text);
    WaitReadStatus(timeOut);
}

void GenericComControl::PutFm()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.putfm");
    StatusCommand("9H\r", 10000);
}

void GenericComControl::DpG(int location)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.dp_g");
    host_.LogMessage("TGenericComControl.DP_G __________________");
    if (location == -1) {
        StatusCommand("4H\r", 10000);
        return;
    }
    const int former = dlp_;
    const bool move = dlp_ != location;
    if (move)
        G(location);
    StatusCommand("4H\r", 10000);
    if (move)
        G(former);
}

void GenericComControl::ReceiveData()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.receivedata");
    GetStatus();
    Command("0H\r");
    // No answer is reported as any other answer is.
    if (port_.TryReadByte(10000) != '<')
        throw ECommunicationError("Could not transmit data");
}

void GenericComControl::SetAbort(bool abort)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.setabort");
    GenericControl::SetAbort(abort);
    if (abort)
        port_.SetAbort();
}

void GenericComControl::WakeUpLines()
{
    host_.LogMessage("Gencom: Twiddling handshaking lines");
    DelayMs(20);
    host_.LogMessage("Gencom: Raise DTR");
    port_.SetDTR(true);
    DelayMs(1);
    host_.LogMessage("Gencom: Raise RTS");
    port_.SetRTS(true);
    DelayMs(20);
    host_.LogMessage("Gencom: Lower Both");
    port_.SetDTR(false);
    port_.SetRTS(false);
    DelayMs(20);
    host_.LogMessage("Gencom: Raise DTR");
    port_.SetDTR(true);
    DelayMs(1);
    host_.LogMessage("Gencom: Raise RTS");
    port_.SetRTS(true);
    DelayMs(100);
}

bool GenericComControl::SeekPrompt()
{
    host_.LogMessage("Gencom: Done Twiddling, seeking prompt with up to 40 CR");
    for (int attempt = 0; attempt < 40;) {
        host_.LogMessage("Gencom: Sending CR");
        port_.Send("\r");
        host_.LogMessage("Gencom: Sent CR");
        DelayMs(150);
        if (CheckAbort())
            AbortProc();
        ++attempt;
        std::string c = port_.PollChar();
        if (c == "\r") {
            c = port_.PollChar();
            if (c == "\n")
                c = port_.PollChar();
        }
        if (!c.empty() && c[0] >= 0x20 && c[0] <= 0x7E) {
            host_.LogMessage("Gencom: Got prompt after " + std::to_string(attempt) + " tries");
            return true;
        }
        DelayMs(100);
        port_.PurgeInput();
    }
    return false;
}

void GenericComControl::Connect(bool /*quick*/)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.connect");
    host_.LogMessage("Gencom: Connecting");
    try {
        if (!port_.IsOpen())
            port_.Open();
        port_.SetVirtualPort(host_.Options().virtualPort);
        port_.SetXonXoff(XonXoffSetting::BothDisable);
        port_.SetRTS(false);
        port_.SetDTR(false);
        host_.LogMessage("Gencom: Port has connected OK, now calling logger");
    } catch (const std::exception& error) {
        host_.LogMessage("Gencom: " + platform::Utf8ToAnsi(error.what()));
        try {
            Disconnect();
        } catch (...) { // NOLINT(bugprone-empty-catch): the port could not be opened, which is what the user hears
        }
        connected_ = false;
        host_.SetBusyCursor(false);
        host_.ShowMessage("Cannot open COM port, communications error.\r" + OpenAdviceFor(error, port_.PortNum()),
                          Notice::Error);
        throw platform::EAbort();
    }
    try {
        WakeUpLines();
        if (const ModuleOptions options = host_.Options(); options.virtualPort)
            DelayMs(options.virtualInterval);
        if (!SeekPrompt())
            throw ECommunicationError("Standard prompt not detected\rCheck the cable, that COM" +
                                      std::to_string(port_.PortNum()) +
                                      " is the port that the module is on, and that the module is switched on.");
        DelayMs(20);
        port_.PurgeInput();
        port_.receiveSignature.Reset();
    } catch (...) {
        Quietly([&] {
            port_.PurgeOutput();
            port_.PurgeInput();
        });
        try {
            Disconnect();
        } catch (...) { // NOLINT(bugprone-empty-catch): the first failure is the one to report
        }
        connected_ = false;
        host_.LogMessage("Gencom: Connect FAILURE");
        throw;
    }
    host_.LogMessage("Gencom: Connected");
    connected_ = true;
}

void GenericComControl::Disconnect()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.disconnect");
    host_.LogMessage("Gencom: Disconnect");
    if (port_.IsOpen()) {
        Quietly([&] { port_.WaitTransmitted(); });
        DelayMs(100);
        Quietly([&] {
            port_.SetDTR(false);
            port_.SetRTS(false);
        });
        DelayMs(100);
        Quietly([&] { port_.Close(); });
    }
    connected_ = port_.IsOpen();
}

int GenericComControl::MustGetPrompt()
{
    const OperationTrace trace(TraceId(), "function tgenericcomcontrol.mustgetprompt");
    const std::string state = std::to_string(static_cast<int>(streamState_));
    if (connecting_) {
        LogCom("MustGetPrompt while connecting " + state);
        return GetPrompt();
    }
    LogCom("MustGetPrompt " + state);
    std::exception_ptr first;
    for (int left = 5; left > 0; --left) {
        LogCom("MustGetPrompt Attempt " + std::to_string(left));
        try {
            return GetPrompt();
        } catch (const EModuleError&) {
            if (!first)
                first = std::current_exception();
        }
        if (CheckAbort())
            AbortProc();
        LogCom("MustGetPrompt Error, retry" + state);
        const int answer = GetPrompt();
        if (CheckAbort())
            AbortProc();
        if (answer == 0)
            return 0;
    }
    LogCom("MustGetPrompt FAILED " + state);
    std::rethrow_exception(first);
}

void GenericComControl::Assert()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.assert");
    if (!connected_)
        throw EModuleError("Storage Module Not Connected.");
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            GetPrompt();
            GetStatus();
            return;
        } catch (const EModuleError&) { // NOLINT(bugprone-empty-catch): another attempt follows
        }
        platform::Sleep(500ms);
        Quietly([&] { Reconnect(); });
    }
}

void GenericComControl::SoftAssert()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.softassert");
    if (!connected_)
        throw EModuleError("Storage Module Not Connected.");
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            GetPrompt();
            return;
        } catch (const EModuleError&) { // NOLINT(bugprone-empty-catch): another attempt follows
        }
        platform::Sleep(500ms);
        Quietly([&] {
            port_.SetXonXoff(XonXoffSetting::BothDisable);
            port_.SetRTS(false);
            port_.SetDTR(false);
            WakeUpLines();
            SeekPrompt();
            DelayMs(20);
            port_.PurgeInput();
            port_.receiveSignature.Reset();
        });
    }
}

void GenericComControl::Shake()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.shake");
    host_.LogMessage("GENCOM: Shaking");
    port_.PurgeOutput();
    port_.PurgeInput();
    try {
        port_.SendChar(ComPort::CtrlC);
    } catch (const ECommunicationError& error) {
        throw ECommunicationError(std::string("Error ^C Module; ") + error.what());
    }
    DelayMs(100);
    port_.PurgeInput();
    std::array<char, 256> waste{};
    while (port_.ReadAvailable(waste.data(), waste.size()) > 0) {
    }
    port_.Send(std::string("9\b"));
    port_.ReadUntil('9', 10000);
    port_.ReadByte(10000);
    host_.LogMessage("GENCOM: Done Shake");
}

void GenericComControl::LoadBlock()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.loadblock");
    // The block in hand is never given up: a failed request for the next one is repeated from where the next one
    // starts, and only a block that failed itself is asked for again.
    bool haveBlock = false;
    bool resend = false;
    for (int attempt = 1;; ++attempt) {
        try {
            if (resend) {
                resend = false;
                ResendBlock();
                // With the block in hand, what was asked again is the request for the next one; another request
                // now would leave that answer unread, and its words out of the file.
                if (haveBlock)
                    return;
            }
            if (!haveBlock) {
                TryLoadBlock();
                haveBlock = true;
                requestDlp_ = NoRequest;
            }
            GetStatus();
            if (srp_ == dlp_ && free_ != 0) {
                host_.LogMessage("Exiting LoadBlock before RequestBlock due to SRP=DLP and not full");
                return;
            }
            if (dlp_ == srp_ && wrapFlag_) {
                host_.LogMessage("Exiting LoadBlock before RequestBlock due to SRP=DLP for 2nd time and full");
                return;
            }
            RequestBlock(BlockSize());
            return;
        } catch (const EModuleError&) {
            if (CheckAbort())
                AbortProc();
            // A line that has failed stays failed: another attempt would only hide why.
            if (!port_.Failure().empty())
                throw;
            if (attempt >= 4)
                throw ECommunicationError("Too many Errors");
            host_.Beep();
            SoftAssert();
            resend = !haveBlock || requestDlp_ != NoRequest;
        }
    }
}

void GenericComControl::RequestFirstBlock()
{
    // A request that fails is asked again from where it started, as a block's is.
    for (int attempt = 1;; ++attempt) {
        try {
            if (attempt == 1)
                RequestBlock(BlockSize());
            else
                ResendBlock();
            return;
        } catch (const EModuleError&) {
            if (CheckAbort())
                AbortProc();
            // A line that has failed stays failed: another attempt would only hide why.
            if (!port_.Failure().empty())
                throw;
            if (attempt >= 4)
                throw ECommunicationError("Too many Errors");
            host_.Beep();
            SoftAssert();
        }
    }
}

void GenericComControl::Open(StreamState state, int argument)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.open");
    port_.SetControlRts(ControlRts::Enabled);
    port_.SetControlDtr(ControlDtr::Enabled);
    // Transmit-side XON/XOFF would take every $11 and $13 out of what a binary read brings.
    switch (state) {
    case StreamState::ReadFile: port_.SetXonXoff(XonXoffSetting::RxOnly); break;
    case StreamState::ReadView: port_.SetXonXoffOut(false); break;
    case StreamState::ReadProg:
    case StreamState::ReadDeadProg:
        port_.SetXonXoffOut(false);
        port_.SetXonXoffIn(true);
        break;
    case StreamState::WriteProg: port_.SetXonXoff(XonXoffSetting::BothEnable); break;
    case StreamState::WriteData: port_.SetXonXoffOut(true); break;
    case StreamState::Free: break;
    }
    GenericControl::Open(state, argument);
}

void GenericComControl::Close()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.close");
    if (streamState_ == StreamState::Free)
        return;
    const StreamState state = streamState_;
    LogCom("Close " + std::to_string(static_cast<int>(state)));
    platform::WithCleanUp(
        [&] {
            switch (state) {
            case StreamState::ReadFile: port_.SetXonXoffOut(false); break;
            case StreamState::ReadProg:
            case StreamState::ReadDeadProg: port_.SetXonXoffIn(false); break;
            case StreamState::WriteProg: port_.SetXonXoffOut(false); break;
            case StreamState::WriteData:
                Disconnect();
                // The module returns to its prompt only through a new wake-up.
                if (!abortFlag_)
                    Connect(false);
                break;
            case StreamState::ReadView:
            case StreamState::Free: break;
            }
        },
        [&] {
            streamState_ = StreamState::Free;
            // After an abort the status is read whole once the operation has unwound; one read here would be cut
            // short by the same abort and leave the rest of its answer on the line.
            if (connected_ && !abortFlag_)
                GetStatus();
        });
}

std::int64_t GenericComControl::Pipe(StreamFile& file)
{
    const OperationTrace trace(TraceId(), "function tgenericcomcontrol.pipe");
    if (streamState_ == StreamState::WriteData) {
        MWrite(file);
        return 0;
    }
    return GenericControl::Pipe(file);
}

std::int64_t GenericComControl::MRead(StreamFile& file, std::int64_t count)
{
    const OperationTrace trace(TraceId(), "function tgenericcomcontrol.mread");
    if (streamState_ == StreamState::ReadProg)
        return ReadProgramBytes(file);
    return GenericControl::MRead(file, count);
}

std::int64_t GenericComControl::ReadProgramBytes(StreamFile& file)
{
    ProgressGauge& gauge = ReadGauge();
    gauge.Restart(true);
    gauge.SetText("Retrieving Program " + std::to_string(progNumber_));
    gauge.SetMinValue(0);
    if (progSize_ != 0)
        gauge.SetMaxValue(static_cast<int>(progSize_));
    std::int64_t count = 0;
    std::string pending;
    const auto flush = [&] {
        file.Write(pending);
        pending.clear();
    };
    platform::WithCleanUp(
        [&] {
            char previous = 0;
            for (;;) {
                const char byte = static_cast<char>(port_.ReadByte(10000));
                pending += byte;
                ++count;
                if (count % 256 == 0) {
                    flush();
                    gauge.AddProgress(256);
                    if (CheckAbort())
                        AbortProc();
                    platform::ProcessMessages();
                }
                if (byte == EndOfProgram && previous == EndOfProgram)
                    break;
                previous = byte;
            }
            flush();
            const std::uint16_t expected = port_.receiveSignature.signature;
            const int high = port_.ReadByte(10000);
            const int low = port_.ReadByte(10000);
            if (high * 256 + low != expected)
                throw EChecksumError("Checksum error: Failed getting program");
        },
        [&] {
            gauge.SetVisible(false);
            if (!pending.empty())
                flush();
        });
    return count;
}

void GenericComControl::MbWrite(char byte)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.mbwrite");
    if (!port_.PollChar().empty())
        host_.LogMessage("Gencom: StoreProg: MBWrite: module sent data while receiving prog; abort");
    port_.Send(std::string(1, byte));
}

void GenericComControl::EDelay(int ms)
{
    port_.WaitTransmitted();
    DelayMs(ms);
}

void GenericComControl::ProgWrite(StreamFile& file, bool verifyFollows)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.progwrite");
    host_.LogMessage("Gencom: Writing Prog");
    const ModuleOptions options = host_.Options();
    ProgressGauge& gauge = ReadGauge();
    gauge.Restart(true);
    gauge.SetText("Storing Program " + std::to_string(progNumber_));
    gauge.SetMinValue(0);
    gauge.SetMaxValue(static_cast<int>((file.Size() - 2) * (verifyFollows ? 2 : 1)));
    file.Rewind();
    bool ok = false;
    platform::WithCleanUp(
        [&] {
            MbWrite('}');
            gauge.SetProgress(1);
            bool sentContent = false;
            char last = 0;
            char beforeLast = 0;
            const auto send = [&](char byte) {
                MbWrite(byte);
                beforeLast = std::exchange(last, byte);
                sentContent = true;
            };
            std::optional<char> lastRead = file.ReadByte();
            if (lastRead && *lastRead != '}') {
                send(*lastRead);
                gauge.AddProgress(1);
            }
            if (lastRead) {
                char current = *lastRead;
                for (int sent = 1;; ++sent) {
                    const char previous = current;
                    const std::optional<char> next = file.ReadByte();
                    if (!next)
                        break;
                    lastRead = current = *next;
                    const bool end = current == EndOfProgram && previous == EndOfProgram;
                    if (end)
                        EDelay(options.e1);
                    send(current);
                    if (CheckAbort()) {
                        port_.Send(std::string(2, EndOfProgram));
                        port_.WaitTransmitted();
                        DelayMs(2000);
                        AbortProc();
                    }
                    if (end) {
                        EDelay(options.e2);
                        ok = true;
                        return;
                    }
                    if (sent % 256 == 0) {
                        gauge.AddProgress(256);
                        platform::ProcessMessages();
                    }
                }
            }
            // The file ended before its closing 05 05.
            host_.LogMessage("Gencom: InOut error storing program");
            const bool empty = !sentContent;
            if (empty && lastRead) {
                send(*lastRead);
                host_.LogMessage("Gencom: StoreProg: Faking Program Content");
            }
            if (!(beforeLast == EndOfProgram && last == EndOfProgram)) {
                host_.LogMessage("Gencom: StoreProg: Sending #5#5");
                MbWrite(EndOfProgram);
                EDelay(options.e1);
                MbWrite(EndOfProgram);
                EDelay(options.e2);
                if (empty)
                    throw EModuleError("Program had no content");
            }
            ok = true;
        },
        [&] {
            host_.LogMessage("Gencom: StoreProg: Done ??");
            if (ok)
                host_.LogMessage("Gencom: StoreProg: Done OK");
        });
}

void GenericComControl::MWrite(StreamFile& file)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.mwrite");
    port_.SetXonXoffOut(true);
    ProgressGauge& gauge = ReadGauge();
    gauge.Restart(true);
    gauge.SetText("Writing Data");
    gauge.SetMinValue(0);
    gauge.SetMaxValue(static_cast<int>((file.Size() - 2) / 2));
    file.Rewind();
    platform::WithCleanUp(
        [&] {
            std::int64_t count = 0;
            while (!abortFlag_) {
                const std::optional<char> byte = file.ReadByte();
                if (!byte)
                    break;
                MbWrite(*byte);
                if (++count % 256 == 0) {
                    gauge.AddProgress(128);
                    platform::ProcessMessages();
                    if (CheckAbort())
                        AbortProc();
                }
            }
            port_.WaitTransmitted();
        },
        [&] {
            gauge.SetVisible(false);
            port_.SetXonXoffOut(false);
        });
}

ProgressGauge& GenericComControl::StartFormatGauge(int maximum, const std::string& caption)
{
    host_.LogMessage("GenCom: Reading and parsing format characters");
    ProgressGauge& gauge = ReadGauge();
    gauge.Restart(true);
    gauge.SetMinValue(0);
    gauge.SetMaxValue(maximum);
    gauge.SetProgress(0);
    gauge.SetText(caption);
    gauge.SetDigits(false);
    return gauge;
}

std::optional<char> FormatParser::Next(ComPort& port)
{
    if (const std::optional<std::uint8_t> byte = port.TryReadByte(10000))
        return static_cast<char>(*byte);
    return std::nullopt;
}

namespace {

/// Each line of '+' and '-' gives the width of the gauge's lines; a '-' after '+' starts the count afresh.
class CountingFormat : public FormatParser {
public:
    CountingFormat(ProgressGauge& gauge, ModuleHost& host, int lines) : gauge_(gauge), host_(host), lines_(lines) {}

    void Take(char c, char previous) override
    {
        if (c == Cr) {
            gauge_.SetMaxValue(lines_ * counter_);
            counter_ = 0;
            host_.LogMessage("GenCom: Parse1248K done line " +
                             std::to_string(lines_ != 0 ? gauge_.Progress() / lines_ : 0));
        } else if (c == '+') {
            gauge_.SetProgress(gauge_.Progress() + 1);
            ++counter_;
        } else if (c == '-') {
            if (previous == '+') {
                gauge_.SetMaxValue(lines_ * counter_);
                counter_ = 0;
            }
            gauge_.SetProgress(gauge_.Progress() + 1);
            ++counter_;
        } else if (c == 'X') {
            errors = true;
        }
    }
    int GoodItems() const override { return counter_; }

private:
    ProgressGauge& gauge_;
    ModuleHost& host_;
    int lines_;
    int counter_ = 0;
};

} // namespace

void GenericComControl::ReadFormat(char endA, char endB, int maximum, const std::string& caption, FormatParser& parser)
{
    ProgressGauge& gauge = ReadGauge();
    platform::WithCleanUp(
        [&] {
            try {
                StartFormatGauge(maximum, caption);
                char previous = 0;
                for (;;) {
                    const std::optional<char> next = parser.Next(port_);
                    if (!next)
                        break;
                    const char c = *next;
                    parser.Take(c, previous);
                    platform::ProcessMessages();
                    if (CheckAbort()) {
                        SetAbort(false);
                        Disconnect();
                        Connect(false);
                        SetAbort(true);
                        AbortProc();
                    }
                    if ((c == endB && previous == endA) || c == prompt_)
                        break;
                    previous = c;
                }
                host_.LogMessage("GenCom: Read format characters ok, " + std::to_string(parser.GoodItems()) +
                                 " good items");
                host_.LogMessage("GenCom: Reading Status Line");
                parser.Finish();
            } catch (const std::exception& error) {
                host_.LogMessage("GenCom: Exception in Do1248K: " + platform::Utf8ToAnsi(error.what()));
                throw;
            }
        },
        [&] {
            if (parser.resetGauge)
                gauge.Restart(false);
            else
                gauge.SetVisible(false);
            GetFullStatus();
            if (parser.errors)
                host_.ShowMessage("Errors were detected.\rThe module may have less memory capacity than "
                                  "expected.\rTarvex suggests returning the storage module for repair.");
        });
}

void GenericComControl::Do1248K(char endA, char endB, int itemsPerLine, int lines, const std::string& caption)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.do1248k");
    CountingFormat parser(ReadGauge(), host_, lines);
    ReadFormat(endA, endB, itemsPerLine * lines, caption, parser);
}

void GenericComControl::ProcessModulesString(const std::string& text)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.processmodulesstring");
    std::size_t next = 0;
    for (auto c = text.rbegin(); c != text.rend() && next < modulePresent_.size(); ++c)
        if (*c == '0' || *c == '1')
            modulePresent_[next++] = *c == '1';
}

void GenericComControl::ResetModules()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.resetmodules");
    modulePresent_.fill(false);
}

std::vector<int> GenericComControl::SetModules()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.setmodules");
    std::vector<int> addresses;
    const int own = GetAddress();
    for (int address = 1; address <= 8; ++address)
        if (!modulePresent_[static_cast<std::size_t>(address - 1)] || address == own)
            addresses.push_back(address);
    return addresses;
}

void GenericComControl::Terminal()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.terminal");
    NewTerminal();
}

void GenericComControl::NewTerminal()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.newterminal");
    terminal_ = host_.CreateTerminalWindow();
    TerminalWindow& window = *terminal_;
    const platform::ScopeExit forget([&]() noexcept { terminal_.reset(); });
    platform::WithCleanUp(
        [&] {
            window.SetPort(&port_);
            port_.SetXonXoff(XonXoffSetting::RxOnly);
            port_.SetOnBufferChange([this] { PortBufChanged(); });
            window.OnConnectClick = [this] { TerminalQuickConnect(); };
            window.OnDisconnectClick = [this] { TerminalDisconnect(); };
            window.OnKeyPressed = [this](char key) { TerminalKeyPress(key); };
            window.ClearConsole();
            window.AddText("Connected\r");
            port_.Send("\r");
            window.ShowModal();
        },
        [&] {
            port_.SetOnBufferChange({});
            window.OnConnectClick = {};
            window.OnDisconnectClick = {};
            window.OnKeyPressed = {};
            port_.Send(std::string(1, EndOfProgram));
            port_.Send(std::string(1, EndOfProgram));
            port_.Send(std::string(1, ComPort::CtrlC));
        });
}

void GenericComControl::PortBufChanged()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.portbufchanged");
    if (terminal_)
        terminal_->PostDataWaiting();
}

void GenericComControl::TerminalKeyPress(char key)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.terminalkeypress");
    if (port_.IsOpen())
        port_.Send(std::string(1, platform::UpperCase(key)));
}

void GenericComControl::TerminalQuickConnect()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.terminalquickconnect");
    port_.SetOnBufferChange({});
    try {
        Connect(true);
        if (terminal_) {
            terminal_->ClearConsole();
            terminal_->AddText("Connected\r");
        }
        port_.SetOnBufferChange([this] { PortBufChanged(); });
    } catch (...) {
        if (terminal_)
            terminal_->CloseWindow();
    }
}

void GenericComControl::TerminalDisconnect()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcomcontrol.terminaldisconnect");
    port_.SetOnBufferChange({});
    Disconnect();
    if (terminal_) {
        terminal_->ClearConsole();
        terminal_->AddText("Disconnected\r");
    }
    port_.SetOnBufferChange([this] { PortBufChanged(); });
}

} // namespace modules
