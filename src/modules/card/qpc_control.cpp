#include "modules/card/qpc_control.h"

#include "platform/debug_output.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/scope.h"
#include "platform/wait.h"

#include <algorithm>
#include <vector>

namespace modules {

namespace {

/// Sets a flag for the life of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = before_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

} // namespace

QpcControl::QpcControl(ModuleHost& host, QpcPage& page, CardServices& services, const CardServicesState& state)
    : GenericPcControl(host, page, services, state), layout_(services)
{
    platform::OutputDebugString("TQPC Create");
    RegisterClient();
    helpName_ = "PCCardMainScreen";
    moduleWord_ = "Card";
}

bool QpcControl::CheckCard(int socket)
{
    return layout_.CheckCard(clientHandle_, socket);
}

void QpcControl::CsNotPresent()
{
    page_.SetServicesTexts("Card Services not found", "Card Services 2.1 or greater required");
}

void QpcControl::SelectedCardInserted()
{
    // The read position of the card before is no position on this one.
    layout_.ResetDisplayPointerOutside(clientHandle_, Slot());
}

void QpcControl::CardWriteProgress()
{
    ReadGauge().AddProgress(256);
    if (layout_.KeepMessagesFlowing)
        layout_.KeepMessagesFlowing();
}

void QpcControl::CardReadProgress()
{
    CardWriteProgress();
}

void QpcControl::WriteData(StreamFile& file)
{
    ProgressGauge& gauge = ReadGauge();
    gauge.SetVisible(true);
    gauge.SetText("Writing Data");
    gauge.SetMinValue(0);
    gauge.SetMaxValue(static_cast<int>(std::min<std::int64_t>(file.Size() - 2, INT32_MAX)));
    platform::WithCleanUp([&] { layout_.StoreData(clientHandle_, Slot(), file, [this] { CardWriteProgress(); }); },
                          [&] {
                              GetStatus();
                              gauge.SetVisible(false);
                          });
}

void QpcControl::PipeDeadProg(StreamFile& file)
{
    ProgressGauge& gauge = ReadGauge();
    gauge.SetVisible(true);
    gauge.SetText("Viewing Program " + std::to_string(progNumber_));
    gauge.SetMinValue(0);
    platform::WithCleanUp(
        [&] {
            layout_.ReadProgramAt(
                clientHandle_, Slot(), file, [this] { CardReadProgress(); },
                LocationToOffset(layout_.DisplayPointer()));
        },
        [&] {
            gauge.SetVisible(false);
            Shake();
        });
}

void QpcControl::ScrollVendorLabel()
{
    const int left = page_.VendorLabelLeft();
    page_.SetVendorLabelLeft(left < page_.VendorParentWidth() / 2 - page_.VendorLabelWidth() ? 0 : left - 1);
}

void QpcControl::RequestBlock(int byteCount)
{
    requestDlp_ = dlp_;
    requestSize_ = byteCount;
}

bool QpcControl::ReadBlock()
{
    blockBuffer_.Reset();
    blockWords_.resize(static_cast<std::size_t>(BlockSize()));
    const int count = layout_.ReadDataBlock(clientHandle_, Slot(), blockWords_.data(), BlockSize() / 2);
    dlp_ = layout_.DisplayPointer();
    for (int index = 0; index < 2 * count; ++index)
        blockBuffer_.Append(static_cast<char>(blockWords_[static_cast<std::size_t>(index)]));
    return count != 0;
}

void QpcControl::LoadBlock()
{
    if (!ReadBlock()) {
        streamEnded_ = true;
        return;
    }
    GetStatus();
    RequestBlock(BlockSize());
}

void QpcControl::SetSrp(int location)
{
    layout_.SetStoragePointer(clientHandle_, Slot(), location);
}

void QpcControl::WakeUp()
{
    const int count = page_.SocketCountSetting(services_.SocketCount());
    while (page_.SocketItemCount() > std::max(count, 0))
        page_.DeleteLastSocketItem();
    page_.SetStyleText(state_.styleName);
    if (registered_)
        page_.SetServicesTexts("Version: " + BcdVersionText(state_.Level()) +
                                   " Release: " + BcdVersionText(state_.Revision()),
                               state_.Vendor());
    else
        CsNotPresent();
}

void QpcControl::MakeDir()
{
    const auto waitWhileMinimized = [&] {
        while (host_.Minimized())
            platform::ProcessMessages();
    };
    try {
        MDirForm();
        dirForm_->Show();
        G(1);
        bool underMark = false;
        for (;;) {
            if (!dirForm_->IsVisible())
                SetAbort(true);
            if (CheckAbort())
                AbortProc();
            const int loc = dlp_;
            int location = loc;
            const CardObject kind = layout_.NextObject(clientHandle_, Slot(), location, true);
            layout_.SetDisplayPointer(clientHandle_, Slot(), location);
            dlp_ = layout_.DisplayPointer();
            if (kind == CardObject::End)
                break;
            if (kind == CardObject::FileMark) {
                dirForm_->AddEntry(std::to_string(loc) + " File Mark", false);
                underMark = true;
            } else if (kind == CardObject::Program) {
                int number = 0;
                for (int program = 1; program <= ProgramSlots; ++program)
                    if (ProgLoc(program) == loc)
                        number = program;
                dirForm_->AddEntry(std::to_string(loc) +
                                       (number != 0 ? " Program " + std::to_string(number) : " Deleted Program"),
                                   underMark);
            } else {
                dirForm_->AddEntry(std::to_string(loc) + " Data", underMark);
            }
            // A walk that cannot move on has reached its end.
            if (dlp_ == loc)
                break;
        }
        dirForm_->AddEntry(std::to_string(srp_) + " Storage Ref. Pointer", underMark);
    } catch (...) {
        waitWhileMinimized();
        if (dirForm_)
            dirForm_->Hide();
        dirForm_.reset();
        throw;
    }
    waitWhileMinimized();
    dirForm_->Hide();
    if (CheckAbort())
        AbortProc();
}

void QpcControl::PutFm()
{
    layout_.InsertFileMark(clientHandle_, Slot());
    GetStatus();
}

std::int64_t QpcControl::MRead(StreamFile& file, std::int64_t count)
{
    if (streamState_ != StreamState::ReadProg)
        return GenericControl::MRead(file, count);
    ProgressGauge& gauge = ReadGauge();
    gauge.SetVisible(true);
    gauge.SetText("Retrieving Program " + std::to_string(progNumber_));
    gauge.SetMinValue(0);
    platform::WithCleanUp(
        [&] { layout_.ReadProgram(clientHandle_, Slot(), file, [this] { CardReadProgress(); }, progNumber_); },
        [&] { gauge.SetVisible(false); });
    return 0;
}

void QpcControl::ProgWrite(StreamFile& file, bool /*verifyFollows*/)
{
    ProgressGauge& gauge = ReadGauge();
    gauge.SetVisible(true);
    gauge.SetText("Storing Program " + std::to_string(progNumber_));
    gauge.SetMinValue(0);
    gauge.SetMaxValue(static_cast<int>(std::min<std::int64_t>(file.Size() - 2, INT32_MAX)));
    platform::WithCleanUp(
        [&] { layout_.StoreProgram(clientHandle_, Slot(), progNumber_, [this] { CardWriteProgress(); }, file); },
        [&] {
            GetStatus();
            gauge.SetVisible(false);
        });
}

bool QpcControl::CheckFormat()
{
    const int socket = Slot();
    if (socket < 0 || !services_.CardPresent(socket))
        return false;
    return layout_.IsCardMarked(clientHandle_, socket) && layout_.ReadCardHeader(clientHandle_, socket).Usable();
}

void QpcControl::BlankStatus()
{
    statusRunning_ = true;
    platform::WithCleanUp(
        [&] {
            page_.BlankStatus();
            page_.SetDisplayPointerVisible(false);
        },
        [&] { statusRunning_ = false; });
    if (!registered_)
        CsNotPresent();
}

void QpcControl::GetProgramInfo()
{
    const CardHeader header = layout_.ReadCardHeader(clientHandle_, Slot());
    for (int program = 1; program <= ProgramSlots; ++program)
        progLoc_[static_cast<std::size_t>(program - 1)] = header.ProgramSlot(program);
}

int QpcControl::ProgLocation(int program)
{
    return static_cast<int>(OffsetToLocation(layout_.ProgramOffset(clientHandle_, Slot(), program)));
}

void QpcControl::StatusLineUpdate()
{
    if (statusRunning_)
        throw platform::Exception("Nested Status Call");
    statusRunning_ = true;
    page_.SetNotebookEnabled(false);
    platform::WithCleanUp(
        [&] {
            page_.SetDisplayPointerVisible(true);
            QpcStatusDisplay display;
            display.style = state_.styleName + " - " + services_.Mtd();
            page_.SetStyleText(display.style);
            const CardStatus status = layout_.ReadCardStatus(clientHandle_, Slot());
            srp_ = status.srp;
            dlp_ = status.displayPointer;
            dp_ = status.dp;
            batteryLevel_ = status.battery;
            memSize_ = std::max(status.pages * 8192 - 128, 0);
            display.format = formatValid_ ? std::to_string(status.format) : "Invalid";
            display.formatRed = !formatValid_;
            const bool writeProtected = services_.IsWriteProtect(Slot());
            display.writeProtect = writeProtected ? "Enabled" : "Not Enabled";
            display.writeProtectRed = writeProtected;
            display.pages = std::to_string(status.pages);
            display.battery = BatteryLevelText(status.battery);
            display.batteryRed = status.battery != 2;
            display.errors = std::to_string(status.errorCount);
            display.programs = std::to_string(status.programs);
            free_ = status.free;
            display.space = status.free == 0 ? "Card Full" : std::to_string(status.free);
            display.spaceRed = status.free == 0;
            display.srp = std::to_string(srp_);
            display.displayPointerValue = dlp_;
            display.displayPointerMaximum = srp_;
            display.dlp = std::to_string(dlp_);
            display.dp = std::to_string(dp_);
            for (int program = 1; program <= ProgramSlots; ++program)
                display.programSlots[static_cast<std::size_t>(program - 1)] = ProgToStr(ProgLoc(program));
            // A header that cannot be read gives no sizes or pointers: zeros there would call the card empty and
            // full at once.
            if (!status.headerUsable) {
                for (std::string* value : {&display.pages, &display.errors, &display.programs, &display.space,
                                           &display.srp, &display.dlp, &display.dp})
                    *value = "Unknown";
                display.spaceRed = false;
            }
            page_.ShowStatus(display);
        },
        [&] {
            statusRunning_ = false;
            page_.SetNotebookEnabled(true);
        });
}

void QpcControl::Busy()
{
    GenericControl::Busy();
    if (CheckBusy())
        page_.SetSocketEnabled(false);
}

void QpcControl::NotBusy()
{
    GenericControl::NotBusy();
    if (!CheckBusy())
        page_.SetSocketEnabled(true);
}

bool QpcControl::ProgramSelected(int program)
{
    if (program < 1 || program > ProgramSlots)
        throw EProgramException("Tried to check if program " + std::to_string(program) + " existed");
    return page_.ProgramChecked(program);
}

void QpcControl::ResetOneProgramSelector(int program)
{
    if (program < 1 || program > ProgramSlots)
        throw EProgramException("Hey! Tried to reset program selector " + std::to_string(program));
    page_.SetProgramChecked(program, false);
}

DataOutputFormat QpcControl::GetFileFormat()
{
    static constexpr DataOutputFormat Formats[] = {DataOutputFormat::Comma, DataOutputFormat::Printable,
                                                   DataOutputFormat::Raw};
    const int index = page_.FileFormatIndex();
    if (index < 0 || index > 2)
        throw platform::Exception("Unknown output format selected");
    return Formats[index];
}

void QpcControl::RefreshDataFileName()
{
    page_.SetDataFileCaption(platform::ExtractFileName(dataFileName_.FileName()));
}

void QpcControl::G(int location)
{
    layout_.SetDisplayPointer(clientHandle_, Slot(), location);
    GetStatus();
}

void QpcControl::DpG(int location)
{
    if (location == -1)
        location = dlp_;
    // A write-protected card is collected all the same; it only keeps its dump pointer.
    if (!(collecting_ && services_.IsWriteProtect(Slot())))
        layout_.SetDumpPointer(clientHandle_, Slot(), location);
    GetStatus();
}

void QpcControl::Nfm()
{
    layout_.NextFileMark(clientHandle_, Slot());
    GetStatus();
}

void QpcControl::ClearProgram(int program)
{
    layout_.ClearProgramSlot(clientHandle_, Slot(), program);
    GetStatus();
}

void QpcControl::C1248K()
{
    ProgressGauge& gauge = ReadGauge();
    gauge.SetVisible(true);
    gauge.SetText("Testing Card " + std::to_string(Slot()));
    gauge.SetMinValue(0);
    gauge.SetMaxValue(255);
    gauge.SetProgress(0);
    gauge.SetDigits(false);
    platform::WithCleanUp([&] { layout_.EraseAndTestCard(clientHandle_, Slot(), gauge); },
                          [&] {
                              gauge.SetVisible(false);
                              formatValid_ = CheckCard(Slot());
                              WhenConnected();
                              GetFullStatus();
                          });
}

void QpcControl::C1249K()
{
    layout_.FormatCard(clientHandle_, Slot());
    formatValid_ = CheckCard(Slot());
    WhenConnected();
    GetFullStatus();
}

bool QpcControl::ProgExist(int program)
{
    return layout_.ProgramExists(clientHandle_, Slot(), program);
}

void QpcControl::DataFileNameChange(DataFileName& name, int /*argument*/)
{
    page_.SetNextFileNameVisible(name.Numbered());
}

void QpcControl::CardGetFrom()
{
    const platform::ScopedValue walking(walkingSections_, true);
    for (;;) {
        if (dlp_ >= srp_)
            break;
        Get1From();
        if (CheckAbort())
            AbortProc();
        if (dlp_ >= srp_)
            break;
        // The section ended at a file mark: step over it, unless the walk cannot move on.
        const int at = dlp_;
        G(dlp_ + 1);
        if (dlp_ == at)
            break;
        DpG(dlp_);
    }
}

void QpcControl::RequireReadableHeader()
{
    // Without its header the card's pointers are unknown: a walk over them would find nothing to collect, and the
    // command would end as if the card were empty.
    if (layout_.ReadCardHeader(clientHandle_, Slot()).Usable())
        return;
    host_.ShowStatusMessage("Nothing collected: the card header is corrupted");
    throw EModuleError("Nothing was collected: the header of the card in socket " + std::to_string(Slot()) +
                       " is corrupted, so where its data lies is not known.\rThe card is left as it is; erase it only "
                       "once it holds nothing that you need.");
}

void QpcControl::GetNew()
{
    Log("GetNew");
    const FlagScope collecting(collecting_);
    RequireReadableHeader();
    GetStatus();
    FinishDumpPointerMove();
    G(dp_);
    if (dlp_ >= srp_) {
        host_.ShowStatusMessage("No new data to collect");
        return;
    }
    CardGetFrom();
}

void QpcControl::GetAll()
{
    Log("GetAll");
    const FlagScope collecting(collecting_);
    RequireReadableHeader();
    GotoStart();
    if (free_ != 0)
        DpG(dlp_);
    CardGetFrom();
    G(srp_);
    DpG(-1);
}

void QpcControl::GetOne()
{
    Log("GetOne");
    const FlagScope collecting(collecting_);
    RequireReadableHeader();
    const int start = dlp_;
    try {
        for (;;) {
            if (dlp_ >= srp_) {
                host_.ShowStatusMessage("No more data to retrieve");
                break;
            }
            if (Get1From())
                break;
            const int before = dlp_;
            Nfm();
            if (dlp_ == before || dlp_ >= srp_) {
                host_.ShowStatusMessage("No more data to retrieve");
                break;
            }
        }
    } catch (...) {
        try {
            G(start);
        } catch (...) { // NOLINT(bugprone-empty-catch): the first failure is the one to show
        }
        throw;
    }
}

} // namespace modules
