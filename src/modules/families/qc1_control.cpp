#include "modules/families/qc1_control.h"

#include "modules/families/directory_walk.h"
#include "modules/families/status_fields.h"

#include "modules/card/card_header.h"
#include "modules/helpers.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/wait.h"

#include <algorithm>
#include <climits>

namespace modules {

namespace {

constexpr char EndOfProgram = 0x05;
/// "TVL", the first three bytes of a formatted card.
constexpr int CardMarker = 'T' + 'V' * 256 + 'L' * 65536;

} // namespace

Qc1Control::Qc1Control(ModuleHost& host, Qc1Page& page, ComPort::DeviceOpener opener)
    : GenericComControl(host, std::move(opener)), page_(page)
{
    helpName_ = "QC1MainScreen";
    moduleWord_ = "Card";
    prompt_ = '?';
}

int Qc1Control::GetPrompt()
{
    const auto attempt = [&] {
        port_.PurgeInput();
        Send("\r");
        port_.WaitFor("\r\n?", 5000);
        port_.receiveSignature.Reset();
    };
    try {
        attempt();
    } catch (const EModuleError&) {
        Shake();
        try {
            attempt();
        } catch (const EModuleError&) {
            throw ECommunicationError("Cannot get prompt from QC");
        }
    }
    return 0;
}

void Qc1Control::WaitReadStatus(int timeOut)
{
    const platform::Ticks deadline = platform::TickCount() + platform::Milliseconds(timeOut);
    const auto left = [&] {
        return static_cast<int>(std::max<platform::Ticks>(deadline - platform::TickCount(), platform::Ticks(1)) /
                                platform::Milliseconds(1));
    };
    std::string line;
    std::uint16_t signature = 0;
    try {
        port_.WaitFor("V", left());
        if (CheckAbort())
            AbortProc();
        if (CheckAbort())
            AbortProc();
        line = port_.WaitFor("C", left());
        signature = port_.receiveSignature.signature;
    } catch (const platform::EAbort&) {
        throw;
    } catch (...) {
        if (CheckAbort())
            AbortProc();
        throw ENoStatusLine("Cannot get status line");
    }
    std::string tail;
    try {
        tail = port_.ReadUntil(prompt_, 1000);
    } catch (const ETimeOut&) {
        throw EStatusLineBad("Cannot get checksum from Status line");
    }
    if (CheckAbort())
        AbortProc();
    port_.receiveSignature.Reset();
    // The signature in decimal, CR, LF and the prompt; a short or garbled number is a checksum error, retried.
    const std::optional<int> number = TrailingSum(tail, 3);
    if (!number || *number != signature)
        throw EChecksumError("Checksum Error");
    ParseStatusLine([&] { ProcessStatusLine(line); });
}

void Qc1Control::ProcessStatusLine(const std::string& text)
{
    const std::vector<std::string> fields = TaggedFields(text, 10, '.');
    const int format = StrictInt(fields[1]);
    const int pages = StrictInt(fields[2]);
    if (fields[3].empty() || !platform::IsDigit(fields[3][0]))
        throw platform::Exception("Bad battery field");
    const int battery = fields[3][0] - '0';
    const int errors = StrictInt(fields[4]);
    const int programs = StrictInt(fields[5]);
    const int free = StrictInt(fields[6]);
    const int srp = StrictInt(fields[7]);
    const int dlp = StrictInt(fields[8]);
    const int dp = StrictInt(fields[9]);
    version_ = fields[0];
    format_ = format & 0xFF;
    pages_ = pages & 0xFFFF;
    memSize_ = pages_ * 8192 - 128;
    batteryLevel_ = battery;
    errors_ = errors & 0xFF;
    progCount_ = programs & 0xFF;
    free_ = free;
    srp_ = srp;
    dlp_ = dlp;
    dp_ = dp;
    StatusLineUpdate();
}

void Qc1Control::StatusLineUpdate()
{
    if (statusRunning_)
        throw platform::Exception("Nested Status Call");
    const platform::ScopedValue running(statusRunning_, true);
    page_.SetNotebookEnabled(false);
    const platform::ScopeExit enable([&]() noexcept { page_.SetNotebookEnabled(true); });
    page_.SetDisplayPointerVisible(true);
    Qc1StatusDisplay status;
    status.version = version_;
    status.format = std::to_string(format_);
    status.pages = std::to_string(pages_);
    status.battery = BatteryLevelText(batteryLevel_);
    status.batteryOk = batteryLevel_ == 2;
    status.errors = std::to_string(errors_);
    status.programs = std::to_string(progCount_);
    status.full = free_ == 0;
    status.freeSpace = status.full ? "Card Full" : std::to_string(free_);
    status.srp = std::to_string(srp_);
    status.displayPointer = std::to_string(dlp_);
    status.displayPointerMaximum = srp_;
    status.dumpPointer = std::to_string(dp_);
    for (int program = 1; program <= 8; ++program)
        status.programSlots[static_cast<std::size_t>(program - 1)] = ProgToStr(ProgLoc(program));
    page_.ShowStatus(status);
}

void Qc1Control::BlankStatus()
{
    if (statusRunning_)
        throw platform::Exception("Nested Blank/status");
    page_.BlankStatus();
}

void Qc1Control::InitState()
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

void Qc1Control::Connect(bool quick)
{
    page_.SetConnectLook(ConnectLook::Trying);
    for (int flush = 0; flush < 7; ++flush)
        platform::ProcessMessages();
    connecting_ = true;
    const platform::ScopeExit done([&]() noexcept { connecting_ = false; });
    GenericComControl::Connect(quick);
    if (quick)
        return;
    try {
        WhenConnected();
        if (CheckAbort())
            throw platform::EAbort();
        GetFullStatus();
        if (CheckAbort())
            AbortProc();
        page_.SetConnectLook(ConnectLook::Connected);
        page_.SetConnectCaption("Disconnect");
    } catch (...) {
        page_.SetConnectLook(ConnectLook::NotConnected);
        try {
            Disconnect();
        } catch (...) { // NOLINT(bugprone-empty-catch): the connect's failure is the one to show
        }
        throw;
    }
}

void Qc1Control::Disconnect()
{
    std::exception_ptr failure;
    if (port_.IsOpen()) {
        page_.SetConnectLook(ConnectLook::Trying);
        try {
            BlankStatus();
        } catch (...) {
            failure = std::current_exception();
        }
        platform::ProcessMessages();
    }
    GenericComControl::Disconnect();
    page_.SetConnectLook(ConnectLook::NotConnected);
    page_.SetConnectCaption("Connect");
    if (failure)
        std::rethrow_exception(failure);
}

void Qc1Control::WhenConnected()
{
    page_.SetDisplayPointerVisible(true);
    page_.SetPromSig("?????");
    GenericComControl::WhenConnected();
}

void Qc1Control::RefreshDataFileName()
{
    page_.SetDataFileCaption(platform::ExtractFileName(dataFileName_.FileName()));
}

void Qc1Control::DataFileNameChange(DataFileName& name, int /*argument*/)
{
    page_.SetNextFileNameVisible(name.Numbered());
}

bool Qc1Control::ProgramSelected(int program)
{
    return ProgramSelectedOn(page_, program);
}

void Qc1Control::ResetOneProgramSelector(int program)
{
    ResetProgramSelectorOn(page_, program);
}

DataOutputFormat Qc1Control::GetFileFormat()
{
    return FileFormatOn(page_);
}

void Qc1Control::CheckPromSig()
{
    Busy();
    platform::WithCleanUp(
        [&] {
            page_.SetPromSig("#####");
            Command("N\r");
            const std::string answer = port_.ReadUntil('\n', 10000);
            page_.SetPromSig(answer.substr(0, answer.size() >= 2 ? answer.size() - 2 : 0));
            ReadStatus();
        },
        [&] { NotBusy(); });
}

void Qc1Control::G(int location)
{
    if (location == memSize_ + 1) {
        if (dlp_ == location)
            throw platform::Exception("Can't set DLP past end of memory");
        // The module takes no location beyond its memory: the last one, then past the mark that follows.
        Command(std::to_string(location - 1) + "G\r");
        Nfm();
        return;
    }
    StatusCommand(std::to_string(location) + "G\r", 10000);
}

void Qc1Control::Nfm()
{
    StatusCommand("NFM\r", 360000);
    if (CheckAbort()) {
        // The module only comes back to its prompt after a new wake-up.
        SetAbort(false);
        Disconnect();
        Connect(false);
        SetAbort(true);
        throw platform::EAbort();
    }
}

void Qc1Control::RequestBlock(int byteCount)
{
    requestDlp_ = dlp_;
    requestSize_ = byteCount;
    Command(std::to_string(byteCount / 2) + "F\r");
    port_.receiveSignature.Reset();
}

void Qc1Control::ResendBlock()
{
    StatusCommand(std::to_string(requestDlp_) + "G\r", 10000);
    RequestBlock(requestSize_);
}

void Qc1Control::TryLoadBlock()
{
    blockBuffer_.Reset();
    const std::size_t wanted = static_cast<std::size_t>(std::max(requestSize_, 0));
    // A block that stops short is judged by its signature, as a whole one is.
    while (blockBuffer_.FillLen() < wanted) {
        const platform::Ticks before = platform::TickCount();
        const std::optional<std::uint8_t> byte = port_.TryReadByte(1000);
        if (!byte)
            break;
        blockBuffer_.Append(static_cast<char>(*byte));
        if (platform::TickCount() - before > platform::Milliseconds(100))
            platform::ProcessMessages();
    }
    const std::uint16_t signature = port_.receiveSignature.signature;
    port_.Send("S");
    int high = 0;
    int low = 0;
    try {
        high = port_.ReadByte(1000);
        low = port_.ReadByte(1000);
    } catch (const EPortCannotRead&) {
        port_.receiveSignature.Reset();
        blockBuffer_.Reset();
        throw EChecksumError("Could not read checksum");
    }
    port_.receiveSignature.Reset();
    // The signature comes first: only a block that passes it may end a section by being empty. Words come whole.
    if (signature != high * 256 + low || blockBuffer_.FillLen() % 2 != 0) {
        blockBuffer_.Reset();
        throw EChecksumError("Bad checksum on READ from stream");
    }
    if (blockBuffer_.Filling() == 0)
        throw EStreamEnd("End of Stream in Reload");
}

void Qc1Control::AbsGo(int address)
{
    Command(std::to_string(address) + "AG\r");
    if (port_.TryReadByte(3000) != '?')
        throw ECommunicationError("No prompt for AHF command");
}

int Qc1Control::ReadHexField()
{
    const std::string field = port_.ReadUntil(' ', 10000);
    const std::string_view digits(field.data(), field.empty() ? 0 : field.size() - 1);
    if (digits.empty() || digits.size() > 6)
        throw ECommunicationError("Bad hexadecimal dump");
    int value = 0;
    for (const char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0 || digit > 15)
            throw ECommunicationError("Bad hexadecimal dump");
        value = value * 16 + digit;
    }
    return value;
}

std::vector<std::uint8_t> Qc1Control::AhfRead(int count)
{
    Command(std::to_string(count) + "AHF\r");
    ReadHexField();
    ReadHexField();
    std::vector<std::uint8_t> bytes;
    for (int index = 0; index < count; ++index) {
        const int value = ReadHexField();
        if (value > 255)
            throw ECommunicationError("Bad hexadecimal dump");
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    port_.ReadUntil(prompt_, 10000);
    port_.receiveSignature.Reset();
    return bytes;
}

int Qc1Control::ReadInt24(int address)
{
    AbsGo(address);
    const std::vector<std::uint8_t> bytes = AhfRead(3);
    return bytes[0] + bytes[1] * 256 + bytes[2] * 65536;
}

void Qc1Control::AbsWriteByte(int address, int value)
{
    Command(std::to_string(address) + "AG\r");
    Command(std::to_string(value) + "BYTE\r");
}

void Qc1Control::ClearSrpByte()
{
    // The pointers of the card now in the module: after a swap the last status belongs to another card.
    GetStatus();
    if (platform::ParseInt(version_).value_or(INT_MAX) <= 6 && free_ > 0)
        AbsWriteByte(2 * srp_ + 254, 0);
}

bool Qc1Control::CheckFormat()
{
    return ReadInt24(0) == CardMarker;
}

void Qc1Control::GetProgramInfo()
{
    for (int program = 1; program <= 8; ++program) {
        progLoc_[static_cast<std::size_t>(program - 1)] = ProgLocation(program);
        if (CheckAbort())
            AbortProc();
    }
}

void Qc1Control::GetNew()
{
    ClearSrpByte();
    // A card is no ring: with nothing new the dump pointer may stand one past the memory, where no read starts.
    if (dp_ == srp_) {
        host_.ShowStatusMessage("No new data to collect");
        return;
    }
    GenericControl::GetNew();
}

void Qc1Control::GetAll()
{
    ClearSrpByte();
    GenericControl::GetAll();
}

void Qc1Control::GetOne()
{
    ClearSrpByte();
    GenericControl::GetOne();
}

void Qc1Control::ReceiveProgram(int program)
{
    Command(std::to_string(program) + "SP\r");
    port_.ReadUntil('<', 10000);
    progNumber_ = program;
    port_.sendSignature.Reset();
}

void Qc1Control::RequestProgram(int program)
{
    try {
        Command(std::to_string(program) + "DP\r");
    } catch (const platform::EAbort&) {
        throw;
    } catch (...) {
        throw ECommunicationError("Can't request program");
    }
    progNumber_ = program;
}

void Qc1Control::ProgWrite(StreamFile& file, bool /*verifyFollows*/)
{
    ProgressGauge& gauge = ReadGauge();
    platform::WithCleanUp(
        [&] {
            GenericComControl::ProgWrite(file, false);
            const std::uint16_t sent = port_.sendSignature.signature;
            port_.WaitFor("C", 10000);
            const std::string answer = port_.ReadUntil('\r', 10000);
            ReadStatus();
            const std::optional<int> number = platform::ParseInt(answer.substr(0, answer.size() - 1));
            if (!number || *number != sent)
                throw EChecksumError("Checksum Error Transmitting program");
        },
        [&] {
            port_.WaitTransmitted();
            gauge.SetVisible(false);
        });
}

void Qc1Control::PipeDeadProg(StreamFile& file)
{
    ProgressGauge& gauge = ReadGauge();
    gauge.Restart(true);
    gauge.SetText("Viewing Program " + std::to_string(progNumber_));
    gauge.SetMinValue(0);
    platform::WithCleanUp(
        [&] {
            EchoCommand("1HF\r", 1000);
            const std::string dump = port_.ReadUntil('?', 1000);
            // Two blank-ended fields, then the first two bytes of the record in hexadecimal.
            std::size_t position = 0;
            for (int field = 0; field < 2; ++field) {
                const std::size_t blank = dump.find(' ', position);
                if (blank == std::string::npos)
                    throw ECommunicationError("Bad hexadecimal dump");
                position = blank + 1;
            }
            std::string head;
            for (int index = 0; index < 2; ++index) {
                const std::size_t at = position + 2 * static_cast<std::size_t>(index);
                const int high = at + 1 < dump.size() ? HexDigitValue(dump[at]) : -1;
                const int low = at + 1 < dump.size() ? HexDigitValue(dump[at + 1]) : -1;
                if (high < 0 || high > 15 || low < 0 || low > 15)
                    throw ECommunicationError("Bad hexadecimal dump");
                head += static_cast<char>(high * 16 + low);
            }
            file.Write(head);
            platform::Delay(platform::Milliseconds(100));
            port_.PurgeInput();
            EchoCommand("0F\r", 10000);
            port_.ReadCount(5, 10000);
            char last = 0;
            char beforeLast = 0;
            std::int64_t count = 0;
            while (!(count >= 2 && last == EndOfProgram && beforeLast == EndOfProgram)) {
                const char byte = static_cast<char>(port_.ReadByte(1000));
                file.Write(std::string_view(&byte, 1));
                beforeLast = std::exchange(last, byte);
                if (++count % 256 == 0) {
                    gauge.AddProgress(256);
                    if (CheckAbort())
                        AbortProc();
                    platform::ProcessMessages();
                }
            }
        },
        [&] {
            gauge.SetVisible(false);
            Shake();
        });
}

void Qc1Control::MakeDir()
{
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
            GetStatus();
            // The slots of the card now in the module name the programs.
            GetProgramInfo();
            G(2);
            const int start = dlp_;
            entry(dlp_ - 1, " File Mark", false);
            while (dlp_ != srp_ && (srp_ != start || walk.Count() < 2)) {
                if (!walk.WindowOpen())
                    SetAbort(true);
                abortCheck();
                const int location = dlp_;
                // Each pass must reach a location not seen before, or a damaged card would be walked for ever.
                if (location < 1 || location > memSize_ || location > srp_ || !walk.FirstVisit(location))
                    throw EModuleError("Directory walk stopped at location " + std::to_string(location));
                GotoLocation(location);
                const std::vector<std::uint8_t> head = AhfRead(6);
                if (const std::optional<int> end = ProgramRecordEnd(head.data(), location, srp_)) {
                    int slot = 0;
                    for (int program = 1; program <= 8; ++program)
                        if (ProgLoc(program) == location)
                            slot = program;
                    entry(location, slot != 0 ? " Program " + std::to_string(slot) : " Deleted Program", true);
                    G(*end);
                } else if (head[0] == '|' && head[1] == 1) {
                    entry(location, " File Mark", false);
                    Nfm();
                    abortCheck();
                } else {
                    entry(location, " Data", true);
                    abortCheck();
                    Nfm();
                    int program = INT_MAX;
                    for (int slot = 1; slot <= 8; ++slot)
                        if (ProgLoc(slot) > location && ProgLoc(slot) < dlp_)
                            program = std::min(program, ProgLoc(slot));
                    if (program != INT_MAX)
                        G(program);
                    else
                        entry(dlp_ - 1, " File Mark", false);
                }
            }
        },
        [&] { return srp_; });
}

void Qc1Control::C1248K()
{
    for (int left = 4;; --left) {
        try {
            Command("1248K\r");
            host_.ShowStatusMessage("");
            Do1248K('\n', '\r', pages_, 4, "Testing Card");
            return;
        } catch (const platform::EAbort&) {
            throw;
        } catch (const std::exception&) {
            if (left == 0)
                throw;
            if (CheckAbort())
                AbortProc();
            host_.ShowStatusMessage("Error Occured, Trying Again");
            try {
                Assert();
            } catch (const EModuleError&) { // NOLINT(bugprone-empty-catch): the retry shows what fails
            }
            if (CheckAbort())
                AbortProc();
        }
    }
}

void Qc1Control::C1249K()
{
    StatusCommand("1249K\r", 10000);
    GetFullStatus();
}

} // namespace modules
