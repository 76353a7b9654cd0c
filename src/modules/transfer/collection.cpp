// The transfer streams and the collection commands of the generic controller.
#include "modules/generic_control.h"
#include "modules/operation_trace.h"
#include "modules/transfer/collection_file.h"
#include "modules/transfer/ring_location.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/wait.h"

#include <algorithm>
#include <cstdio>

namespace modules {

std::string GenericControl::ExpandState(StreamState state)
{
    switch (state) {
    case StreamState::Free: return "stFree";
    case StreamState::ReadFile: return "stReadFile";
    case StreamState::ReadProg: return "stReadProg";
    case StreamState::WriteProg: return "stWriteProg";
    default: return "* state " + std::to_string(static_cast<int>(state)) + " *";
    }
}

void GenericControl::Open(StreamState state, int argument)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.open");
    Log("Open: " + std::to_string(static_cast<int>(state)));
    if (streamState_ != StreamState::Free)
        throw EStreamOpenException("Cannot open for '" + ExpandState(state) + "'; Stream already open");
    if (static_cast<int>(state) < 1 || static_cast<int>(state) > 6)
        throw EProgramException("Cannot open stream for '" + ExpandState(state) + "'; bad command");
    streamState_ = state;
    try {
        switch (state) {
        case StreamState::ReadFile:
        case StreamState::ReadView:
            GetStatus();
            blockBuffer_.Reset();
            bytesWritten_ = 0;
            wordsRead_ = 0;
            outputFormat_ =
                state == StreamState::ReadView ? DataOutputFormat::Raw : static_cast<DataOutputFormat>(argument);
            converter_.Reset(outputFormat_);
            RequestFirstBlock();
            break;
        case StreamState::ReadProg:
            GetStatus();
            RequestProgram(argument);
            break;
        case StreamState::ReadDeadProg:
            GetStatus();
            G(argument);
            break;
        case StreamState::WriteProg:
            GetStatus();
            ReceiveProgram(argument);
            break;
        case StreamState::WriteData: ReceiveData(); break;
        case StreamState::Free: break;
        }
    } catch (...) {
        streamState_ = StreamState::Free;
        throw;
    }
}

std::int64_t GenericControl::MRead(StreamFile& file, std::int64_t count)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.mread");
    Log("MRead: " + std::to_string(count));
    if (streamState_ != StreamState::ReadFile && streamState_ != StreamState::ReadView)
        throw EStreamNotOpenException("Cannot READ; Stream not open");
    const bool view = streamState_ == StreamState::ReadView;
    const auto closeQuietly = [&] {
        try {
            Close();
        } catch (...) { // NOLINT(bugprone-empty-catch): the read's failure or end is the one that counts
        }
    };
    try {
        if (blockBuffer_.Filling() == 0) {
            host_.LogMessage(view ? " Loading in Lumo" : " about to LoadBlock, DLP=" + std::to_string(dlp_));
            streamEnded_ = false;
            LoadBlock();
            // As an EStreamEnd thrown from here would: the stream closes, and Pipe ends.
            if (streamEnded_) {
                closeQuietly();
                return 0;
            }
            if (!view)
                host_.LogMessage(" Done LOADBLOCK, DLP=" + std::to_string(dlp_));
            ReadGauge().AddProgress(static_cast<int>(blockBuffer_.Filling() / 2));
        }
        if (view)
            host_.LogMessage(" coverting in Lumo: ");
        const std::int64_t answer = CopyFormat(streamState_, file, count);
        if (view)
            host_.LogMessage(" cone coverting in Lumo: " + std::to_string(answer));
        return answer;
    } catch (...) {
        closeQuietly();
        throw;
    }
}

std::int64_t GenericControl::CopyFormat(StreamState /*state*/, StreamFile& file, std::int64_t count)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.copyformat");
    const std::string_view bytes = blockBuffer_.Unread();
    wordsRead_ += static_cast<std::int64_t>(bytes.size() / 2);
    if (converter_.Format() == DataOutputFormat::Raw) {
        file.Write(bytes);
        bytesWritten_ += static_cast<std::int64_t>(bytes.size());
    } else {
        convertedText_.clear();
        for (std::size_t index = 0; index + 1 < bytes.size(); index += 2)
            converter_.ConvertWord(static_cast<std::uint8_t>(bytes[index]), static_cast<std::uint8_t>(bytes[index + 1]),
                                   convertedText_);
        file.Write(convertedText_);
        bytesWritten_ += static_cast<std::int64_t>(convertedText_.size());
    }
    blockBuffer_.Reset();
    return count;
}

void GenericControl::CopyFormatFlush(StreamState /*state*/, StreamFile& file)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.copyformatflush");
    std::string text;
    converter_.FlushLine(text);
    file.Write(text);
    bytesWritten_ += static_cast<std::int64_t>(text.size());
}

std::int64_t GenericControl::Pipe(StreamFile& file)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.pipe");
    Log("Pipe: " + std::to_string(static_cast<int>(streamState_)));
    const StreamState state = streamState_;
    switch (state) {
    case StreamState::Free: throw EStreamNotOpenException("Cannot pipe; Stream not open");
    case StreamState::ReadProg: MRead(file, 0); return 0;
    case StreamState::ReadDeadProg: PipeDeadProg(file); return 0;
    case StreamState::WriteProg: ProgWrite(file, false); return 0;
    case StreamState::WriteData: return 0;
    case StreamState::ReadFile:
    case StreamState::ReadView: break;
    }
    const bool view = state == StreamState::ReadView;
    std::int64_t total = 0;
    streamEnded_ = false;
    try {
        for (;;) {
            if (srp_ == dlp_ && (free_ != 0 || wrapFlag_)) {
                if (!view)
                    host_.LogMessage("Breaking in PIPE before MRead due to SRP=DLP wrap");
                break;
            }
            if (srp_ == dlp_)
                wrapFlag_ = true;
            if (CheckAbort())
                AbortProc();
            if (!view)
                host_.LogMessage(" about to MRead, DLP=" + std::to_string(dlp_));
            total += MRead(file, BlockSize());
            if (streamEnded_)
                break;
            if (!view)
                host_.LogMessage(" Done MREAD, DLP=" + std::to_string(dlp_));
            platform::ProcessMessages();
            if (dlp_ == srp_)
                break;
        }
    } catch (const EStreamEnd&) { // NOLINT(bugprone-empty-catch): what was read is flushed to the file below
    } catch (...) {
        try {
            CopyFormatFlush(state, file);
        } catch (...) { // NOLINT(bugprone-empty-catch): the first failure wins
        }
        throw;
    }
    CopyFormatFlush(state, file);
    return total;
}

std::string GenericControl::Collect1(BaseFileName& name, bool keepName)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.collect1");
    const int autoInc = RAutoInc();
    const bool append = autoInc == static_cast<int>(AutoIncrement::Append);
    if (!append && !ValidateDataFileName(name))
        SetAbort(true);
    if (CheckAbort())
        AbortProc();
    std::string path = name.FileName();
    // The user was asked about a file that stands now, or let every one be replaced; one that appears later was not.
    const bool mayReplace = platform::FileExists(path);
    // A single section asks where the dump pointer stands now, before its stream opens.
    if (!walkingSections_)
        ReadDp();
    CollectionFile file(path, append, mayReplace);
    bytesWritten_ = 0;

    std::exception_ptr failure;
    int sectionStart = 0;
    int dumpPointer = 0;
    try {
        Open(StreamState::ReadFile, static_cast<int>(GetFileFormat()));
        // The pointers as the module gave them when the stream opened.
        sectionStart = dlp_;
        dumpPointer = dp_;
        ReadGauge().SetText("Retrieving " + platform::Utf8ToAnsi(platform::ExtractFileName(path)) + ": ");
        host_.LogMessage(" about to PIPE, DLP=" + std::to_string(dlp_));
        Pipe(file);
        host_.LogMessage(" Done PIPE, DLP=" + std::to_string(dlp_));
    } catch (...) {
        failure = std::current_exception();
    }
    const auto keepFirst = [&](auto&& step) {
        try {
            step();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    ReadGauge().SetVisible(false);
    keepFirst([&] { Close(); });
    bool kept = false;
    if (!failure)
        keepFirst([&] {
            CollectionFile::Outcome outcome = file.Finish();
            // A file of that name appeared while the section was read, most likely from another collection into the
            // same folder: it is never replaced unasked, and the words wait in the draft for a name.
            while (outcome == CollectionFile::Outcome::NameTaken) {
                const Reply answer = ConfirmTakenDataFileName();
                if (answer == Reply::Cancel)
                    AbortProc();
                path = dataFileName_.FileName();
                outcome = file.FinishAs(path, answer == Reply::Yes);
            }
            kept = outcome == CollectionFile::Outcome::Written;
        });
    // After a failure the module still counts the whole section as uncollected, and the next Get New brings it whole
    // under this same name: what was read so far goes to a file of its own that says it is partial, never into the
    // data file, which would then hold those words twice. An abort is the user's own choice and leaves nothing.
    bool aborted = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const platform::EAbort&) {
            aborted = true;
        } catch (...) { // NOLINT(bugprone-empty-catch): any other failure keeps what was read
        }
    }
    std::string partial;
    collectionAborted_ = collectionAborted_ || aborted;
    if (failure)
        keepFirst([&] {
            if (aborted)
                file.Discard();
            else
                partial = file.KeepPartial();
        });
    if (!partial.empty())
        host_.LogMessage(" " + std::to_string(file.Kept()) + " bytes of an unfinished section kept in " +
                         platform::Utf8ToAnsi(partial));
    const std::int64_t bytes = partial.empty() ? file.Written() : file.Kept();

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const EModuleError& error) {
            host_.ShowMessage("error " + platform::Utf8ToAnsi(error.what()) + " in file; " + std::to_string(bytes) +
                                  " bytes retrieved to " + platform::Utf8ToAnsi(partial.empty() ? path : partial),
                              Notice::Error);
            throw;
        }
    }
    if (!kept)
        return {};
    if (std::ranges::find(collectedFiles_, path) == collectedFiles_.end())
        collectedFiles_.push_back(path);
    // Only a complete file moves the name on.
    if (!keepName) {
        if (autoInc == static_cast<int>(AutoIncrement::Increment)) {
            if (!NextDataFileName(name))
                SetAbort(true);
        } else if (autoInc == static_cast<int>(AutoIncrement::NewName)) {
            if (auto* dataName = dynamic_cast<DataFileName*>(&name))
                dataName->SetConfirm();
        }
    }
    // The dump pointer moves last: until the file is on disk, the module holds the only copy. A single section that
    // lies past older uncollected ones leaves it where it is, or Get New would skip those.
    const RingLocations ring(memSize_);
    const bool fromDumpPointer = walkingSections_ || sectionStart == dlp_ ||
                                 ring.Distance(sectionStart, dumpPointer) <= ring.Distance(sectionStart, dlp_);
    std::optional<DumpPointerMove> move;
    if (fromDumpPointer)
        move = DumpPointerMove{dumpPointer, dlp_, srp_, free_, memSize_, ClassName()};
    else
        host_.LogMessage(" DP stays at " + std::to_string(dumpPointer) + ": older data before this section");
    // The settings keep the next name and the move still to be made before the module is asked to make it: a run
    // that ends in between leaves the next Get New to finish the move, not to collect the section again.
    host_.DataFileComplete(dataFileName_, move);
    if (move) {
        unconfirmedDp_ = move;
        DpG(dlp_);
        unconfirmedDp_.reset();
        host_.ForgetDumpPointerMove(dataFileName_);
    }
    return path;
}

bool GenericControl::Get1From()
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.get1from");
    Log("GetOneFrom");
    wordsRead_ = 0;
    if (dlp_ == srp_ && free_ != 0) {
        host_.LogMessage(" GetFrom quits early because DLP=SRP and not full");
        return false;
    }
    platform::ProcessMessages();
    Busy();
    bool wrote = false;
    platform::WithCleanUp(
        [&] {
            const std::string written = Collect1(dataFileName_, false);
            if (!written.empty()) {
                host_.ShowStatusMessage("Retrieved to file " + platform::Utf8ToAnsi(written));
                wrote = true;
            } else {
                host_.ShowStatusMessage("No data in previous section");
            }
        },
        [&] { NotBusy(); });
    return wrote;
}

void GenericControl::GetFrom()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.getfrom");
    host_.LogMessage("TGenericControl " + ClassName() + " GetFrom; DLP=" + std::to_string(dlp_) +
                     " SRP=" + std::to_string(srp_) + " Free=");
    if (dlp_ == srp_ && free_ != 0) {
        host_.LogMessage(" GetFrom quits early because DLP=SRP and not full");
        return;
    }
    const platform::ScopedValue walking(walkingSections_, true);
    // Locations are compared round the ring: the walk ends where the newest data ends, or once it has gone round.
    const RingLocations ring(memSize_);
    std::int64_t travelled = 0;
    try {
        for (bool first = true;; first = false) {
            const int before = dlp_;
            host_.LogMessage(" about to Get1From, DLP=" + std::to_string(dlp_));
            Get1From();
            host_.LogMessage(" done Get1From, DLP=" + std::to_string(dlp_));
            if (CheckAbort())
                AbortProc();
            const int moved = ring.Distance(before, dlp_);
            travelled += moved == 0 && wordsRead_ > 0 ? memSize_ : moved;
            if (dlp_ == srp_ && (free_ != 0 || moved != 0 || wordsRead_ > 0 || !first)) {
                host_.LogMessage("Exiting GetFrom SRP=DLP and not full");
                break;
            }
            if (travelled >= memSize_)
                break;
            host_.LogMessage("GetFrom --> Goloc");
            GoLoc(dlp_ + 1);
            host_.LogMessage("GetFrom --> DP_G");
            DpG(dlp_);
            host_.LogMessage("GetFrom --> DP_G DONE");
            ++travelled;
            if (dlp_ == srp_ || travelled >= memSize_)
                break;
            if (CheckAbort())
                AbortProc();
        }
    } catch (const ENoMoreFileMarks&) { // NOLINT(bugprone-empty-catch): past the last mark, as at the storage pointer
    }
}

void GenericControl::FinishDumpPointerMove()
{
    // A move of this run was made on the module still connected; one kept by an earlier run may meet another module.
    const bool thisRun = unconfirmedDp_.has_value();
    const std::optional<DumpPointerMove> move = thisRun ? unconfirmedDp_ : host_.KeptDumpPointerMove(dataFileName_);
    if (!move)
        return;
    // Where the module still points at the start of a section already on the disk, the move had not reached it. The
    // module may have stored words since (a file mark, new records), which move its storage pointer on by as many as
    // it has fewer free; after a restart any other pointer, size or family says that it was erased or swapped, and it
    // keeps its own.
    const int stored = move->free - free_;
    const bool sameModule = thisRun || (move->family == ClassName() && move->memSize == memSize_ && stored >= 0 &&
                                        (free_ != 0 || stored == 0) &&
                                        RingLocations(memSize_).Distance(move->storagePointer, srp_) == stored);
    if (sameModule && dp_ == move->from && move->from != move->to) {
        host_.LogMessage(" DP moves to " + std::to_string(move->to) + ", past the section already collected");
        DpG(move->to);
    } else if (!sameModule || dp_ != move->to) {
        host_.LogMessage(" A pending DP move from " + std::to_string(move->from) + " to " + std::to_string(move->to) +
                         " is dropped: the module is not as it was left");
    }
    unconfirmedDp_.reset();
    host_.ForgetDumpPointerMove(dataFileName_);
}

void GenericControl::GoLoc(int location)
{
    G(RingLocations(memSize_).Wrap(location));
}

void GenericControl::GetNew()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.getnew");
    Log("GetNew");
    // The pointers of the module now connected, not of one before it.
    GetStatus();
    ReadDp();
    if (dp_ < 1 || (memSize_ > 0 && dp_ > memSize_))
        throw EModuleError("Could not set DLP");
    FinishDumpPointerMove();
    G(dp_);
    if (srp_ == dlp_) {
        host_.ShowStatusMessage("No new data to collect");
        return;
    }
    wrapFlag_ = true;
    GetFrom();
    if (srp_ + 1 == dp_)
        DpG(srp_);
}

void GenericControl::GetAll()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.getall");
    wrapFlag_ = false;
    Log("GetNew");
    GotoStart();
    // On a full ring the oldest data is at SRP, which as a dump pointer would say that nothing is new.
    if (free_ != 0)
        DpG(dlp_);
    GetFrom();
    if (srp_ > memSize_) {
        G(memSize_);
        Nfm();
    } else {
        G(srp_);
    }
    DpG(-1);
}

void GenericControl::GetOne()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.getone");
    Log("GetOne");
    int start = dlp_;
    wrapFlag_ = srp_ != dlp_;
    try {
        for (;;) {
            if (Get1From())
                break;
            start = dlp_;
            Nfm();
            if (std::abs(srp_ - start) <= 1 || srp_ == dlp_) {
                host_.ShowStatusMessage("No more data to retrieve");
                break;
            }
        }
    } catch (...) {
        dlp_ = start;
        try {
            G(start);
        } catch (...) { // NOLINT(bugprone-empty-catch): the first failure is the one to show
        }
        throw;
    }
}

bool GenericControl::View1(StreamFile& file, int format)
{
    const OperationTrace trace(TraceId(), "function tgenericcontrol.view1");
    wrapFlag_ = false;
    if (format == -1)
        format = static_cast<int>(GetFileFormat());
    Open(StreamState::ReadView, format);
    ReadGauge().SetText("Retrieving to Lumo");
    platform::WithCleanUp([&] { Pipe(file); },
                          [&] {
                              ReadGauge().SetVisible(false);
                              Close();
                          });
    return true;
}

void GenericControl::Send()
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.send");
    FileDialogRequest request;
    request.title = "Select File to Store in Module";
    request.filter = OpenDialogFilter;
    request.filterIndex = 2;
    request.folder = platform::ExtractFilePath(lastSentFile_);
    if (request.folder.empty())
        request.folder = host_.Options().workDir;
    request.fileName = platform::ExtractFileName(lastSentFile_);
    if (const std::optional<std::string> chosen = host_.ChooseFile(request)) {
        lastSentFile_ = *chosen;
        Send1(*chosen);
    }
}

void GenericControl::Send1(const std::string& fileName)
{
    const OperationTrace trace(TraceId(), "procedure tgenericcontrol.send1");
    platform::File source(fileName, platform::File::Mode::Read);
    PlainStreamFile file(source);
    Open(StreamState::WriteData, 0);
    platform::WithCleanUp([&] { Pipe(file); }, [&] { Close(); });
}

} // namespace modules
