#include "engine/data_file.h"

#include "engine/block_reader.h"

#include "engine/final_storage.h"
#include "engine/format_sniff.h"
#include "engine/segment_scan.h"
#include "engine/task_pool.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/wait.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

/// The time check's buffer for a block of lines, grown as a block needs; filled by each read alone.
struct CheckBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
};

namespace {

constexpr std::size_t BlockSize = 65536;
/// Below this the scan reads for itself.
constexpr std::int64_t ReadAheadMinimum = 1 << 20;
constexpr std::size_t SniffSize = 65536;
constexpr std::size_t StructureMinimum = 500;
constexpr platform::Milliseconds SniffPause{500};
constexpr platform::Milliseconds PollPause{1000};
constexpr platform::Milliseconds RetryPause{1000};
/// In a batch of count notifications, the marks of a word that is no Index pointer: the ID of an array without an
/// index in the bits above them, and with the second the word after it counts the arrays of the IDs from it on.
constexpr std::uint64_t LightGrew = 1;
constexpr std::uint64_t LightsGrew = 2;
/// The time check reads the lines of an array this much at a time, and parses the fields from the block. Each of its
/// helpers holds a block and the tested records of a stretch: a few MB in all, whatever the size of the file.
constexpr std::int64_t CheckBlock = 1 << 18;
/// The lines of an array that one helper of the time check reads and tests at a time.
constexpr std::int64_t CheckStretch = 1 << 14;
/// The most lines of an array that the time check takes before it turns to the next array.
constexpr std::int64_t CheckTurn = 1 << 22;
/// The most threads that read and test records for the time check, the check's own among them: as many as the scan
/// has, as the check of thousands of arrays, which comes after the scan, is most of the time until it has ended.
constexpr unsigned MostCheckHelpers = 13;
/// A block of the time check beyond this holds at least a quarter of lines of its array.
constexpr std::int64_t CheckShare = 1 << 16;
/// Whether a block of the time check that reaches `span` bytes, `held` of them in lines that it reads, is still read
/// whole.
constexpr bool JoinsBlock(std::int64_t span, std::int64_t held)
{
    return span <= CheckBlock && (span <= CheckShare || span <= 8 * held);
}
/// The reader of the records of `year` on this thread: its tables are made once, not for every block.
const FoldedReader& RecordReader(int year)
{
    thread_local std::unique_ptr<FoldedReader> reader;
    if (!reader || reader->Year() != year)
        reader = std::make_unique<FoldedReader>(year);
    return *reader;
}
/// Reads the lines at `places`, which lie in file order and make one block, in one read, and gives each line's
/// tested record to `take(place, record)`: none where the line is read as the viewer reads it instead, as a line with
/// quotes or one that the file no longer holds whole.
template <typename Place, typename Take>
void ReadBlockOfLines(const platform::File& file, std::span<const Place> places, int year, CheckBuffer& buffer,
                      Take take)
{
    const std::int64_t blockStart = places.front().start;
    const auto wanted = static_cast<std::size_t>(places.back().start + places.back().length - blockStart);
    if (wanted > buffer.capacity) {
        buffer.capacity = std::max(wanted, static_cast<std::size_t>(CheckBlock));
        buffer.bytes = std::make_unique_for_overwrite<char[]>(buffer.capacity);
    }
    const std::string_view block(buffer.bytes.get(), file.ReadAt(blockStart, buffer.bytes.get(), wanted));
    const FoldedReader& reader = RecordReader(year);
    // A block without a quote, as most are, has its usual lines read where they lie.
    const bool quoteFree = std::memchr(block.data(), '"', block.size()) == nullptr;
    TestedRecord record;
    for (const Place& place : places) {
        const auto at = static_cast<std::size_t>(place.start - blockStart);
        record = {};
        const bool read =
            at + static_cast<std::size_t>(place.length) <= block.size() &&
            reader.Read(block.substr(at, static_cast<std::size_t>(place.length)), block, record, quoteFree);
        take(place, read ? &record : nullptr);
    }
}
/// As many arrays as this or more whose records are read from the file are read in one pass over the file lines.
constexpr std::size_t CheckedTogether = 3;
/// The file lines of a window of that pass: 2 to this power; and the most whose starts are looked up at once.
constexpr int TogetherShift = 14;
/// The most file lines of a window of a share of such a pass whose arrays hold few of them: 2 to this power.
constexpr int MostTogetherShift = 16;
/// A pass of that many arrays and more is shared out among several threads, each with this many arrays at least.
constexpr std::size_t FewestInGroup = 256;
/// Shares of such a pass for each of those threads.
constexpr std::size_t SharesEach = 3;
/// A share of that many arrays, and no more where there are more shares: its thread holds a guess of each, and their
/// records of a window.
constexpr std::size_t MostInShare = 128;
/// The same for arrays whose lines are found by their IDs, which come in one share for each thread up to this many.
constexpr std::size_t MostFoundInShare = 256;
constexpr std::string_view AllArrays = "All arrays";
constexpr std::string_view BadLines = "Bad lines";
/// The bytes at the start of a followed file that must stay as they were read for the index to hold.
constexpr std::int64_t KeptHead = 4096;

/// What a followed file must still hold for its index to hold: the start of it as it was read, and its length.
class ReadSoFar {
public:
    /// `bytes` were read at `offset`.
    void Took(std::int64_t offset, std::string_view bytes)
    {
        const auto have = static_cast<std::int64_t>(head_.size());
        if (offset > have || have >= KeptHead || offset + static_cast<std::int64_t>(bytes.size()) <= have)
            return;
        const auto from = static_cast<std::size_t>(have - offset);
        head_.append(bytes.substr(from, static_cast<std::size_t>(KeptHead - have)));
    }

    /// Whether the file is still the one read up to `read`: not cut shorter, its start not written again, no other
    /// file put in its place.
    bool Holds(const platform::File& file, std::int64_t read) const
    {
        return file.Size() >= read && file.IsAtItsPath() && file.ReadAt(0, head_.size()) == head_;
    }

private:
    std::string head_;
};

std::string EntryName(int arrayId)
{
    return arrayId == -1 ? std::string(BadLines) : std::to_string(arrayId);
}

std::string HexLine(std::int64_t offset, std::string_view bytes)
{
    char head[32];
    std::snprintf(head, sizeof head, "%8.8" PRIx64 "  ", static_cast<std::uint64_t>(offset));
    std::string line = head;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i < bytes.size()) {
            char pair[8];
            std::snprintf(pair, sizeof pair, "%2.2x ", static_cast<unsigned char>(bytes[i]));
            line += pair;
        } else {
            line += "   ";
        }
    }
    line += ' ';
    for (std::size_t i = 0; i < 16; ++i) {
        if (i >= bytes.size())
            line += ' ';
        else {
            const auto b = static_cast<unsigned char>(bytes[i]);
            line += b >= 32 && b <= 126 ? static_cast<char>(b) : '.';
        }
    }
    return line;
}

} // namespace

void RaiseIfFalse(bool condition, const std::string& message)
{
    if (!condition)
        throw platform::Exception(message);
}

/// The time check's own stop request, which the file's stop request also makes.
struct DataFile::Worker {
    explicit Worker(std::stop_token fileStop)
        : link(std::move(fileStop), std::function<void()>([this] { own.request_stop(); }))
    {}
    std::stop_source own;
    std::stop_callback<std::function<void()>> link;
};

DataFile::DataFile(IndexLock& lock, DataFileOwner* owner, const ManualDefinitions* definitions)
    : lock_(lock), owner_(owner), definitions_(definitions)
{
    labels_.OnReset = [this] { FslReset(); };
    labels_.OnNewArray = [this](const std::string& name) { return FslNewArray(name); };
    labels_.OnNewArrayItem = [this](int handle, int item, const std::string& name) {
        FslNewArrayItem(handle, item, name);
    };
    fileStop_.request_stop();
    ClearArrays();
}

DataFile::~DataFile()
{
    destroying_ = true;
    StopWork();
    try {
        ResetFile(false, false);
    } catch (...) { // NOLINT(bugprone-empty-catch): a destructor reports nothing
    }
}

// ---- Opening and closing

void DataFile::SetFilename(const std::string& filename)
{
    const bool reopenTemporary = isTemporary_ && filename == filename_;
    const std::exception_ptr labelError = ResetFile(true, reopenTemporary);
    // Opening the temporary file again keeps it, and it stays temporary.
    isTemporary_ = reopenTemporary || pendingTemporary_;
    pendingTemporary_ = false;
    filename_ = filename;
    StartIndexing();
    if (labelError)
        std::rethrow_exception(labelError);
}

void DataFile::Reset(bool stopWork)
{
    if (const std::exception_ptr labelError = ResetFile(stopWork, false))
        std::rethrow_exception(labelError);
}

std::exception_ptr DataFile::ResetFile(bool stopWork, bool keepTemporary)
{
    std::exception_ptr labelError;
    platform::WithCleanUp(
        [&] {
            if (stopWork && owner_)
                owner_->StopBackgroundWork();
            StopWork();
            ++generation_;
            scanPosition_ = 0;
            isAscii_ = false;
            state_ = DataState::Closed;
            try {
                ClearArrays();
            } catch (const platform::Exception&) {
                labelError = std::current_exception();
            }
            if (isTemporary_ && !keepTemporary && !filename_.empty())
                platform::DeleteFile(filename_);
            checkTimesLater_ = nextTimeLater_;
            nextTimeLater_ = true;
            isTemporary_ = false;
            if (!destroying_ && OnChange)
                OnChange(FcRange | FcFormat | FcCount | FcReset, -1);
        },
        [&] {
            if (owner_ && !destroying_)
                owner_->EnableViewerPainting();
        });
    return labelError;
}

void DataFile::Reindex(std::uint64_t generation)
{
    if (generation != generation_ || filename_.empty())
        return;
    // The same file stays open: it keeps its temporary mark and the way its times are checked, and a temporary file
    // is not deleted by the reset.
    const bool temporary = isTemporary_;
    const bool nextLater = nextTimeLater_;
    nextTimeLater_ = checkTimesLater_;
    const bool ascii = isAscii_;
    if (owner_)
        owner_->FileRewritten();
    const std::exception_ptr labelError = ResetFile(true, true);
    isTemporary_ = temporary;
    nextTimeLater_ = nextLater;
    StartIndexing(ascii);
    // The labels were read when the file was opened; one that no longer reads is told, and the file shown without.
    if (labelError)
        platform::Guarded([&] { std::rethrow_exception(labelError); });
}

void DataFile::ClearArrays()
{
    {
        const WriteLock guard(lock_);
        arrays_.ForEachIndex([](Index* index) { index->listPosition = -1; });
        arrays_.Clear();
        indexed_.clear();
        knownArrays_.clear();
        knownIds_.Tell(nullptr);
        knownTold_ = 0;
        setups_.clear();
        fileIndex_->Clear();
        // The file index goes on to the next file: a batch of this one that is still undelivered must not keep the
        // next file's first count waiting, as its delivery finds the generation changed and tells nobody.
        fileIndex_->countBatch = static_cast<std::uint32_t>(countsDelivered_.load(std::memory_order_acquire));
        cache_.Clear();
        header_.Clear();
        arraySetup_.reset();
        extraTimeStampFields_.clear();
        file_.reset();
        fileSize_ = 0;
        bytesSniffed_ = 0;
        if (destroying_)
            return;
        fileIndex_->listPosition = 0;
        arrays_.Push(fileIndex_.get());
    }
    labels_.Load();
}

void DataFile::StopWork()
{
    fileStop_.request_stop();
    if (indexThread_.joinable())
        indexThread_.join();
    {
        const std::lock_guard guard(workersMutex_);
        if (checkWorker_)
            checkWorker_->own.request_stop();
        if (checkThread_.joinable())
            checkThread_.join();
        checkWorker_.reset();
    }
    checkingTimes_ = false;
    indexRunning_ = false;
    if (indexing_) {
        indexing_ = false;
        if (owner_ && !destroying_)
            owner_->ShowBusy(false);
    }
}

void DataFile::StartIndexing(std::optional<bool> knownAscii)
{
    if (indexing_)
        return;
    fileStop_ = std::stop_source();
    {
        const WriteLock guard(lock_);
        openName_ = filename_;
    }
    indexing_ = true;
    indexRunning_ = true;
    if (owner_)
        owner_->ShowBusy(true);
    indexThread_ = std::thread(&DataFile::IndexThreadBody, this, fileStop_.get_token(), generation_.load(), filename_,
                               indexStyle_, textMode_, knownAscii);
    StartCheckTimes();
}

void DataFile::StartCheckTimes()
{
    bool hasTimeStamp;
    {
        const ReadLock guard(lock_);
        hasTimeStamp = header_.hasTimeStamp;
    }
    if (hasTimeStamp || checkTimesLater_ || indexStyle_ != IndexStyle::DataTime)
        return;
    StartCheckTimesThread();
}

void DataFile::StartCheckTimesThread()
{
    const std::lock_guard guard(workersMutex_);
    if (checkWorker_)
        checkWorker_->own.request_stop();
    if (checkThread_.joinable())
        checkThread_.join();
    checkWorker_ = std::make_unique<Worker>(fileStop_.get_token());
    checkingTimes_ = true;
    checkStartedFor_ = generation_.load();
    checkThread_ = std::thread(&DataFile::CheckTimesBody, this, checkWorker_->own.get_token(), generation_.load());
}

void DataFile::IndexThreadTerminate(std::uint64_t generation)
{
    if (generation != generation_)
        return;
    if (indexThread_.joinable())
        indexThread_.join();
    platform::WithCleanUp(
        [&] {
            if (owner_)
                owner_->CheckArraysFound();
            LoadManualDefinitions();
        },
        [&] {
            // Whatever the definitions hold, the next open must not wait for this one.
            if (indexing_) {
                indexing_ = false;
                if (owner_)
                    owner_->ShowBusy(false);
            }
        });
}

void DataFile::SetFSLFilename(const std::string& filename)
{
    labels_.SetFilename(filename);
    if (!IsActive())
        return;
    // The arrays that the former labels had settled are guessed or defined again.
    LoadManualDefinitions();
    bool hasTimeStamp;
    {
        const ReadLock guard(lock_);
        hasTimeStamp = header_.hasTimeStamp;
    }
    if (!indexing_ && !hasTimeStamp && indexStyle_ == IndexStyle::DataTime)
        StartCheckTimesThread();
}

void DataFile::SetHexMode(bool hex)
{
    if (hexMode_.exchange(hex) != hex && OnChange)
        OnChange(FcFormat, -1);
}

bool DataFile::IsActive() const
{
    const DataState state = state_;
    return state == DataState::Indexing || state == DataState::Indexed;
}

HeaderInfo DataFile::Header() const
{
    const ReadLock guard(lock_);
    return header_;
}

std::vector<int> DataFile::ExtraTimeStampFields() const
{
    const ReadLock guard(lock_);
    return extraTimeStampFields_;
}

// ---- Notifications

void DataFile::Post(std::uint64_t generation, std::function<void()> call)
{
    queue_.Post([this, generation, call = std::move(call)] {
        if (generation == generation_)
            call();
    });
}

void DataFile::PostChange(FileChange changes, int index, std::uint64_t generation)
{
    Post(generation, [this, changes, index] {
        if (OnChange)
            OnChange(changes, index);
    });
}

void DataFile::PostCounts(std::vector<std::uint64_t> grown, std::uint64_t batch, std::uint64_t generation)
{
    // Plain pointers, which a file of many arrays posts by the thousand: an index that grew stays in the arrays list
    // until the file is closed, and closing it changes the generation, so that the indexes are not reached. A batch
    // of a closed file is delivered all the same, so that the indexes of the next one can have theirs. An array
    // without an index is found by its ID, as the labels may have moved it in the list since.
    queue_.Post([this, grown = std::move(grown), batch, generation] {
        countsDelivered_.store(batch, std::memory_order_release);
        if (generation != generation_ || !OnChange)
            return;
        // Positions, or for arrays that came together the first of them and how many: a file whose first field
        // counts its lines tells millions.
        struct Told {
            int position;
            int count;
        };
        std::vector<Told> told;
        told.reserve(grown.size());
        {
            const ReadLock guard(lock_);
            const auto find = [this](std::int64_t id) {
                const std::uint32_t found = arrays_.Find(static_cast<int>(static_cast<std::uint32_t>(id)));
                return found == 0 ? -1 : static_cast<int>(found);
            };
            for (std::size_t i = 0; i < grown.size(); ++i) {
                const std::uint64_t word = grown[i];
                if (!(word & LightGrew)) {
                    told.push_back(
                        {reinterpret_cast<const Index*>(static_cast<std::uintptr_t>(word))->listPosition, 1});
                    continue;
                }
                const auto id =
                    static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(word >> 2)));
                if (!(word & LightsGrew)) {
                    told.push_back({find(id), 1});
                    continue;
                }
                const auto count = static_cast<int>(grown[++i]);
                // They still follow each other unless the labels have moved one of them since.
                const int first = find(id);
                if (first >= 0 && find(id + count - 1) == first + count - 1) {
                    told.push_back({first, count});
                    continue;
                }
                for (int k = 0; k < count; ++k)
                    told.push_back({find(id + k), 1});
            }
        }
        for (const Told& each : told)
            for (int k = 0; each.position >= 0 && k < each.count && OnChange; ++k)
                OnChange(FcCount, each.position + k);
    });
}

// ---- Arrays

std::vector<ArrayEntry> DataFile::GetArrayList() const
{
    std::vector<ArrayEntry> entries;
    // Every entry gets its index.
    auto& self = const_cast<DataFile&>(*this);
    const WriteLock guard(lock_);
    entries.reserve(static_cast<std::size_t>(arrays_.Size()));
    for (std::int64_t i = 0; i < arrays_.Size(); ++i) {
        Index* index = i == 0 ? arrays_.At(0).index : self.IndexOf(i, true);
        entries.push_back({index->IsFileIndex() ? std::string(AllArrays) : engine::EntryName(index->ArrayId()),
                           SharedEntry(static_cast<std::size_t>(i))});
    }
    return entries;
}

int DataFile::ArrayCount() const
{
    const ReadLock guard(lock_);
    return static_cast<int>(arrays_.Size());
}

std::string DataFile::EntryName(int position) const
{
    const ReadLock guard(lock_);
    if (position < 0 || position >= arrays_.Size())
        return {};
    const ArrayTable::Entry entry = arrays_.At(position);
    if (!entry.index)
        return engine::EntryName(entry.arrayId);
    return entry.index->IsFileIndex() ? std::string(AllArrays) : engine::EntryName(entry.index->ArrayId());
}

std::uint8_t DataFile::EntryFlags(int position) const
{
    const ReadLock guard(lock_);
    if (position < 0 || position >= arrays_.Size())
        return 0;
    const ArrayTable::Entry entry = arrays_.At(position);
    if (!entry.index)
        return entry.readable ? SeenInData : 0;
    return entry.index->Flags();
}

std::shared_ptr<Index> DataFile::GetEntry(int position)
{
    {
        const ReadLock guard(lock_);
        if (position < 0 || position >= arrays_.Size())
            return nullptr;
        if (arrays_.At(position).index)
            return SharedEntry(static_cast<std::size_t>(position));
    }
    const WriteLock guard(lock_);
    if (position >= arrays_.Size())
        return nullptr;
    IndexOf(position, true);
    return SharedEntry(static_cast<std::size_t>(position));
}

ArrayIndex* DataFile::IndexOf(std::int64_t position, bool replay)
{
    const ArrayTable::Entry entry = arrays_.At(position);
    if (entry.index)
        return static_cast<ArrayIndex*>(entry.index);
    // Just as the scan would have made it at its lines: seen in the data when its ID read, and no count notification
    // waiting.
    ArrayIndex& made = MakeArray(entry.arrayId);
    // Its lines at their step go in at once, as those of the thousands of arrays that a counter comes round through
    // each get an index in turn.
    if (entry.count > 1 && entry.step > 0) {
        made.AddRun(FileLine{entry.line}, 1);
        made.AddRepeated(FileLine{entry.LineOf(1)}, 1, entry.step, static_cast<std::size_t>(entry.count - 1));
    } else {
        for (std::int64_t k = 0; k < entry.count; ++k)
            made.AddRun(FileLine{entry.LineOf(k)}, 1);
    }
    if (entry.readable)
        made.AddFlags(SeenInData);
    made.countBatch = static_cast<std::uint32_t>(countsDelivered_.load(std::memory_order_acquire));
    made.listPosition.store(static_cast<int>(position), std::memory_order_release);
    arrays_.Replace(position, &made);
    indexed_.push_back(&made);
    if (!replay || checkStartedFor_ != generation_ || LeftToDefinitions(made))
        return &made;
    // Where it is not left to its definitions, which test its lines as they are made: what the time check does to
    // every array, in the order it does it, the test of its lines, and once the check has had its last look, the
    // settling of its parts. The value reads take the lock again, which this thread holds.
    if (made.Info().TimeFromFsl())
        return &made;
    if (made.CheckState() == 2) {
        for (std::int64_t line = made.Checked(); line < made.Count(); ++line)
            made.CheckRecord(ArrayLine{line});
        made.SetChecked(made.Count());
    }
    if (checkFinalFor_ == generation_) {
        ArrayInfo& info = made.Info();
        info.SetFinal(true);
        if (!info.Resolved())
            info.ResolveCandidates();
    }
    return &made;
}

std::int64_t DataFile::ArrayLineLocked(int arrayId, FileLine line) const
{
    const std::uint32_t position = arrays_.Find(arrayId);
    if (position == 0)
        return -1;
    const ArrayTable::Entry entry = arrays_.At(position);
    if (!entry.index) {
        const std::int64_t past = line.value - entry.line;
        if (past == 0)
            return 0;
        return past > 0 && entry.step > 0 && past % entry.step == 0 && past / entry.step < entry.count
                   ? past / entry.step
                   : -1;
    }
    return static_cast<const ArrayIndex*>(entry.index)->GetArrayLineOf(line).value;
}

ArrayIndex& DataFile::MakeArray(int arrayId)
{
    if (!arraySetup_) {
        // Shared by the arrays made until the header changes, which tie their time definitions to the file as they
        // are first asked for.
        arraySetup_ = ArraySetup::Make();
        setups_.push_back(arraySetup_);
        arraySetup_->lock = &lock_;
        if (header_.valid)
            arraySetup_->headerFieldNames = header_.fieldNames;
        else
            arraySetup_->fileIndex = fileIndex_;
        arraySetup_->connect = [this](ArrayIndex& array, ArrayInfo& info) {
            ArrayIndex* raw = &array;
            info.ValueOf = [this, raw](std::int64_t line, int item) { return GetValue(*raw, line, item); };
            info.IsFollowing = [this] { return update_.load(); };
            // Two pointers, which std::function holds without an allocation of its own; the array is alive when it
            // tells.
            info.OnChange = [this, raw](int flags) { TellInfoChange(raw, flags); };
        };
        arraySetup_->replay = [this, generation = generation_.load()](const ArrayIndex& array, ArrayInfo& info,
                                                                      DefinitionsLeft left) {
            return ReplayGuess(generation, array, info, left);
        };
    }
    return arraySetup_->MakeArray(arrayId);
}

// An array without an index is tested as it gets one; one of the most lines that it keeps without is left to its
// definitions as any other of as few.
static_assert(ArrayTable::MostLightLines <= ArrayInfo::TestedOneByOne);

bool DataFile::LeftToDefinitions(const ArrayIndex& array) const
{
    // One that its records settled stays so, followed or not: no record after them is tested.
    return array.LeftSettled() || (isAscii_ && !update_ && checkStartedFor_ == generation_ &&
                                   array.Count() <= ArrayInfo::TestedOneByOne && !array.HasDefinitions());
}

std::int64_t DataFile::ReplayGuess(std::uint64_t generation, const ArrayIndex& array, ArrayInfo& info,
                                   DefinitionsLeft left)
{
    struct Place {
        std::int64_t start;
        std::int64_t length;
    };
    bool final = left == DefinitionsLeft::AtLastLook;
    // The check settled it with the records that come first, of a file not followed: they settle it again so.
    const bool settled = left == DefinitionsLeft::Settled;
    // An array of more records than are tested one by one is tested by the check itself until its last look: known
    // without the lock, as its count only grows, which the definitions of thousands made at once would wait for.
    if (!final && !settled && checkFinalFor_ != generation && array.Count() > ArrayInfo::TestedOneByOne)
        return 0;
    // The records are tested as the check tests them, in order, under a lock of their own: the definitions are seen
    // by nobody else yet, and whoever asked for them may hold the engine's lock.
    IndexLock own;
    ArrayInfo guess(own, array.ArrayId());
    guess.ValueOf = [this, &array](std::int64_t line, int item) { return ReadValue(array, line, item, false); };
    // The check leaves arrays to their definitions only while the file is not followed, and has its last look only
    // then: settled as it had them, the records are tested as of a file not followed.
    guess.IsFollowing = [this, &final, settled] { return !final && !settled && update_.load(); };
    const int year = CurrentYear();
    TestedRecords records;
    std::vector<std::size_t> byValue;
    std::vector<Place> places;
    CheckBuffer buffer;
    // Read a few more than settle most arrays at a time, and twice as many each time after, up to the one that
    // settles it: one of a million records is settled by its first hundred or so.
    std::int64_t read = 0;
    for (std::int64_t round = 2 * ArrayInfo::TestedOneByOne;; round = std::min<std::int64_t>(2 * round, CheckStretch)) {
        std::shared_ptr<const platform::File> file;
        std::int64_t count = 0;
        places.clear();
        {
            const ReadLock guard(lock_);
            // Once the check has begun on the file that is open, and of the arrays that it leaves to their
            // definitions alone: the others it tests itself, from their first record.
            if (generation != generation_ || checkStartedFor_ != generation || !isAscii_ || !file_)
                return 0;
            final = final || checkFinalFor_ == generation;
            count = array.Count();
            if (read == 0 && (count == 0 || (count > ArrayInfo::TestedOneByOne && !final && !settled)))
                return 0;
            file = file_;
            const std::int64_t upTo = std::min(count, read + round);
            places.reserve(static_cast<std::size_t>(upTo - read));
            for (std::int64_t line = read; line < upTo; ++line) {
                const FileLine fileLine = array.FileLineOf(line);
                places.push_back({fileIndex_->GetLineStart(fileLine),
                                  std::max<std::int64_t>(0, fileIndex_->GetLineLength(fileLine))});
            }
        }
        records.Clear();
        byValue.clear();
        for (std::size_t i = 0; i < places.size();) {
            if (places[i].length > CheckBlock) {
                byValue.push_back(records.Size());
                records.Add({});
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            for (std::int64_t held = places[i].length; j < places.size() && places[j].length <= CheckBlock; ++j) {
                held += places[j].length;
                if (!JoinsBlock(places[j].start + places[j].length - places[i].start, held))
                    break;
            }
            ReadBlockOfLines(*file, std::span<const Place>(places.data() + i, j - i), year, buffer,
                             [&](const Place&, const TestedRecord* record) {
                                 if (!record)
                                     byValue.push_back(records.Size());
                                 records.Add(record ? *record : TestedRecord{});
                             });
            i = j;
        }
        std::size_t at = 0;
        for (std::size_t k = 0; k <= byValue.size() && !guess.ResolvedLocked(); ++k) {
            const std::size_t upTo = k < byValue.size() ? byValue[k] : records.Size();
            if (upTo > at && guess.UpdateCandidates(records, at, upTo) < upTo - at)
                break;
            at = upTo;
            if (k < byValue.size())
                guess.UpdateCandidates(read + static_cast<std::int64_t>(at++));
        }
        read += static_cast<std::int64_t>(places.size());
        if (guess.ResolvedLocked() || read >= count)
            break;
    }
    if (final) {
        guess.SetFinal(true);
        if (!guess.Resolved())
            guess.ResolveCandidates();
    }
    info.TakeGuess(guess);
    return read;
}

void DataFile::TellInfoChange(ArrayIndex* array, int flags)
{
    bool post = false;
    {
        const std::lock_guard guard(infoChanges_.mutex);
        std::vector<InfoChanges::Change>& changes = infoChanges_.changes;
        // An array's settling tells several changes in a row: they share an entry, each told in turn.
        if (!changes.empty() && changes.back().array == array && changes.back().count < InfoChanges::PerEntry &&
            flags >= 0 && flags < 16) {
            InfoChanges::Change& last = changes.back();
            last.flags |= static_cast<std::uint32_t>(flags) << (4 * last.count++);
            return;
        }
        ArraySetup* setup = &array->Setup();
        const std::uint64_t generation = generation_.load();
        std::vector<InfoChanges::Holder>& holders = infoChanges_.holders;
        if (holders.empty() || holders.back().raw != setup || holders.back().generation != generation)
            holders.push_back({setup->weak_from_this(), setup, generation, changes.size()});
        if (flags >= 0 && flags < 16)
            changes.push_back({array, static_cast<std::uint32_t>(flags), 1});
        else
            changes.push_back({array, static_cast<std::uint32_t>(flags), 0});
        post = !std::exchange(infoChanges_.posted, true);
    }
    if (post)
        queue_.Post([this] { DeliverInfoChanges(); });
}

void DataFile::DeliverInfoChanges()
{
    std::vector<InfoChanges::Change> changes;
    std::vector<InfoChanges::Holder> holders;
    {
        const std::lock_guard guard(infoChanges_.mutex);
        changes.swap(infoChanges_.changes);
        holders.swap(infoChanges_.holders);
        infoChanges_.posted = false;
    }
    for (std::size_t h = 0; h < holders.size(); ++h) {
        // The arrays live as long as the setup that holds them; those of an earlier file are told of no more.
        const auto setup = holders[h].setup.lock();
        if (!setup || holders[h].generation != generation_)
            continue;
        const std::size_t end = h + 1 < holders.size() ? holders[h + 1].first : changes.size();
        for (std::size_t i = holders[h].first; i < end; ++i) {
            const InfoChanges::Change& change = changes[i];
            const std::shared_ptr<ArrayIndex> array(setup, change.array);
            if (change.count == 0 && OnArrayInfoChange)
                OnArrayInfoChange(array, static_cast<int>(change.flags));
            for (std::uint32_t k = 0; k < change.count && OnArrayInfoChange; ++k)
                OnArrayInfoChange(array, static_cast<int>((change.flags >> (4 * k)) & 0xF));
        }
    }
}

std::shared_ptr<ArrayIndex> DataFile::Shared(ArrayIndex* array)
{
    return array->Setup().Shared(*array);
}

std::shared_ptr<Index> DataFile::SharedEntry(std::size_t position) const
{
    Index* entry = arrays_.At(static_cast<std::int64_t>(position)).index;
    if (entry->IsFileIndex())
        return fileIndex_;
    return Shared(static_cast<ArrayIndex*>(entry));
}

std::shared_ptr<ArrayIndex> DataFile::GetArrayIndexLocked(int arrayId, std::uint64_t generation)
{
    return Shared(FindOrMakeLocked(arrayId, generation));
}

ArrayIndex* DataFile::FindOrMakeLocked(int arrayId, std::uint64_t generation)
{
    if (const std::uint32_t found = arrays_.Find(arrayId))
        return IndexOf(found, true);
    // A file of many arrays makes one every few lines: nothing here waits on another thread.
    ArrayIndex* made = &MakeArray(arrayId);
    const int position = static_cast<int>(arrays_.Size());
    made->listPosition.store(position, std::memory_order_release);
    arrays_.Push(made);
    arrays_.Bind(arrayId, static_cast<std::uint32_t>(position));
    indexed_.push_back(made);
    Announce(position, generation);
    return made;
}

void DataFile::Announce(int position, std::uint64_t generation)
{
    newestArray_.store(position, std::memory_order_release);
    if (!arraysPending_.load(std::memory_order_acquire) && !arraysPending_.exchange(true)) {
        Post(generation, [this] {
            arraysPending_ = false;
            if (OnChange)
                OnChange(FcArrays, newestArray_);
        });
    }
}

std::shared_ptr<ArrayIndex> DataFile::GetArrayIndex(int arrayId)
{
    const WriteLock guard(lock_);
    return GetArrayIndexLocked(arrayId, generation_);
}

std::shared_ptr<ArrayIndex> DataFile::FindArrayIndex(int arrayId) const
{
    std::uint32_t position;
    {
        const ReadLock guard(lock_);
        position = arrays_.Find(arrayId);
        if (position == 0)
            return nullptr;
        if (Index* index = arrays_.At(position).index)
            return Shared(static_cast<ArrayIndex*>(index));
    }
    return std::static_pointer_cast<ArrayIndex>(const_cast<DataFile&>(*this).GetEntry(static_cast<int>(position)));
}

std::shared_ptr<ArrayIndex> DataFile::FindArrayInfo(int arrayId, std::int64_t arrayLine) const
{
    if (arrayLine < 0)
        return nullptr;
    return FindArrayIndex(arrayId);
}

std::shared_ptr<ArrayIndex> DataFile::GetLineArrayInfo(int listIndex, std::int64_t line) const
{
    if (listIndex > 0)
        return std::dynamic_pointer_cast<ArrayIndex>(const_cast<DataFile&>(*this).GetEntry(listIndex));
    int arrayId;
    {
        const ReadLock guard(lock_);
        if (listIndex < 0 || listIndex >= static_cast<int>(arrays_.Size()))
            return nullptr;
        arrayId = fileIndex_->GetArrayId(FileLine{line});
        if (line < 0 || line >= fileIndex_->Count())
            return nullptr;
    }
    return FindArrayIndex(arrayId);
}

// ---- Label files

int DataFile::FslNewArray(const std::string& name)
{
    const int arrayId = platform::StrToInt(name);
    const WriteLock guard(lock_);
    const auto array = GetArrayIndexLocked(arrayId, generation_);
    array->AddFlags(DeclaredByLabels);
    array->Info().SetResolved(true);
    return arrayId;
}

void DataFile::FslNewArrayItem(int handle, int itemId, const std::string& name)
{
    const auto array = FindArrayIndex(handle);
    if (!array)
        throw platform::Exception("Bad array ID for FSL mapping");
    ArrayInfo& info = array->Info();
    const WriteLock guard(lock_);
    info.SetFieldName(itemId, name);
    const auto part = IsTimeFieldName(name);
    if (!part)
        return;
    info.SetTimeFromFsl(true);
    FieldInfo& field = info.GetTimeField(*part);
    field.SetIndex(itemId - 1);
    field.SetUse(FieldUse::Index);
    if (itemId <= 4)
        for (int other = 0; other < 4; ++other)
            if (other != static_cast<int>(*part))
                info.Remove(static_cast<TimePart>(other), true, itemId);
}

void DataFile::FslReset()
{
    int last;
    {
        const WriteLock guard(lock_);
        knownArrays_.clear();
        arrays_.Filter(
            [this](std::int64_t position, std::int64_t keptAt, const ArrayTable::Entry& entry) {
                if (position == 0)
                    return true;
                // An array without an index has no label and no field names yet: it stays.
                if (!entry.index)
                    return true;
                // Out of the list it stays in its setup, for whoever holds it.
                auto* array = static_cast<ArrayIndex*>(entry.index);
                // Definitions not made yet take no names from labels when they are: a file of many arrays is not
                // made to guess each of them here.
                if (array->HasDefinitions())
                    array->Info().ClearFieldNames();
                if (array->Count() == 0) {
                    array->listPosition = -1;
                    std::erase(indexed_, array);
                    return false;
                }
                // What the former labels settled is guessed again.
                if (array->Flags() & DeclaredByLabels) {
                    array->SetFlags(array->Flags() & ~DeclaredByLabels);
                    if (array->HasDefinitions()) {
                        array->Info().Reset();
                        array->SetChecked(0);
                    }
                }
                array->listPosition = static_cast<int>(keptAt);
                return true;
            },
            [](const Index& index) { return index.ArrayId(); });
        last = static_cast<int>(arrays_.Size()) - 1;
    }
    if (OnChange)
        OnChange(FcArrays, last);
}

// ---- Lines and values

std::int64_t DataFile::GetLineCount(int listIndex) const
{
    if (hexMode_)
        return (fileSize_ + 15) / 16;
    const ReadLock guard(lock_);
    if (listIndex < 0 || listIndex >= static_cast<int>(arrays_.Size()))
        return 0;
    const ArrayTable::Entry entry = arrays_.At(listIndex);
    return entry.index ? entry.index->Count() : entry.count;
}

LineContext DataFile::ContextOf(FileLine line)
{
    LineContext context;
    context.file = file_.get();
    context.filename = openName_;
    context.start = fileIndex_->GetLineStart(line);
    context.length = std::max<std::int64_t>(0, fileIndex_->GetLineLength(line));
    context.header = &header_;
    context.extraTimeStampFields = &extraTimeStampFields_;
    return context;
}

LineText DataFile::GetText(const TextRequest& request)
{
    std::shared_ptr<Index> index;
    if (request.autoIndex) {
        index = FindArrayIndex(request.arrayId);
        if (!index)
            throw platform::Exception("Can't auto index id " + std::to_string(request.arrayId) + " with no index");
    } else {
        index = GetEntry(request.index);
        if (!index)
            return {};
    }
    LineText result = GetLineText(*index, request);
    if (request.autoIndex && result.arrayId != request.arrayId)
        throw platform::Exception("Array ID mutated in AutoIndex gettext");
    return result;
}

LineText DataFile::GetLineText(const Index& index, const TextRequest& request)
{
    LineText result;
    const std::int64_t size = std::min<std::int64_t>(request.size, 255);
    const std::int64_t lineNo = request.lineNo;

    if (hexMode_) {
        result.leftSize = request.startPos;
        const std::int64_t lines = (fileSize_ + 15) / 16;
        if (lineNo < 0 || lineNo >= lines) {
            result.text = "Eof";
            return result;
        }
        std::shared_ptr<const platform::File> file;
        {
            const ReadLock guard(lock_);
            file = file_;
        }
        if (!file) {
            result.text = "Cannot open file " + Filename();
            return result;
        }
        const std::string bytes = file->ReadAt(lineNo * 16, 16);
        const std::string line = HexLine(lineNo * 16, bytes);
        const auto from = static_cast<std::size_t>(std::max<std::int64_t>(request.startPos, 1) - 1);
        result.text = from < line.size() ? line.substr(from, static_cast<std::size_t>(std::max<std::int64_t>(size, 0)))
                                         : std::string();
        result.fullSize = HexLineSize;
        return result;
    }

    FileLine fileLine;
    {
        const ReadLock guard(lock_);
        if (lineNo < 0 || lineNo >= index.Count()) {
            result.text = "End of file " + std::to_string(lineNo);
            return result;
        }
        fileLine = index.FileLineOf(lineNo);
    }
    result.globalLineNo = fileLine.value;
    if (size == 0 && isAscii_)
        return result;

    RenderedLine rendered;
    {
        const WriteLock guard(lock_);
        const LineContext context = ContextOf(fileLine);
        const auto fields = cache_.Get(fileLine, isAscii_);
        fields->RescanIfGrown(context);
        rendered = isAscii_ ? RenderAsciiLine(*fields, context, request.startPos, size)
                            : RenderRecord(*fields, context, request.startPos, size);
        result.arrayId = fileIndex_->GetArrayId(fileLine);
        if (index.IsFileIndex()) {
            result.arrayLineNo = ArrayLineLocked(result.arrayId, fileLine);
        } else {
            result.arrayLineNo = lineNo;
        }
    }
    result.text = std::move(rendered.text);
    result.fullSize = rendered.fullSize;
    result.leftSize = rendered.leftSize;
    result.itemMap = std::move(rendered.itemMap);
    result.status = rendered.status;
    return result;
}

double DataFile::GetListValue(int listIndex, std::int64_t line, int item)
{
    const std::shared_ptr<Index> index = GetEntry(listIndex);
    if (!index)
        return 0;
    return GetValue(*index, line, item);
}

double DataFile::GetValue(const Index& index, std::int64_t line, int item)
{
    return ReadValue(index, line, item, true);
}

double DataFile::ReadValue(const Index& index, std::int64_t line, int item, bool cached)
{
    std::shared_ptr<const platform::File> file;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    bool ascii;
    {
        // The cache is changed under the write side; a line scanned apart needs only the read side.
        std::optional<WriteLock> write;
        std::optional<ReadLock> read;
        if (cached)
            write.emplace(lock_);
        else
            read.emplace(lock_);
        if (line < 0 || line >= index.Count() || item < 0)
            return 0;
        const FileLine fileLine = index.FileLineOf(line);
        if (item == 0)
            return fileIndex_->GetArrayId(fileLine);
        ascii = isAscii_;
        const LineContext context = ContextOf(fileLine);
        const auto fields = cached ? cache_.Get(fileLine, ascii) : std::make_shared<LineFields>(fileLine, ascii);
        try {
            fields->RescanIfGrown(context);
            fields->Scan(-item, context);
        } catch (const EFileException&) {
            return 0;
        }
        if (item >= fields->FieldCount())
            return 0;
        file = file_;
        if (ascii) {
            offset = context.start + fields->FieldStart(item) + fields->FieldLead(item);
            length = std::min<std::int64_t>(fields->TextLength(item), 255);
        } else {
            offset = context.start + fields->FieldStart(item);
            length = fields->FieldLength(item);
        }
    }
    if (!file)
        return 0;
    if (ascii) {
        if (length <= 0)
            return 0;
        try {
            return platform::ParseFloat(file->ReadAt(offset, static_cast<std::size_t>(length))).value_or(0);
        } catch (const platform::Exception&) {
            return 0;
        }
    }
    if (length > 13)
        throw platform::Exception("Some FSF fields are too large, file offset " + std::to_string(offset) + " ");
    return DecodeFSFValue(file->ReadAt(offset, static_cast<std::size_t>(length)));
}

std::optional<platform::DateTime> DataFile::GetLineTimeStamp(FileLine line)
{
    const WriteLock guard(lock_);
    if (line.value < 0 || line.value >= fileIndex_->Count() || !isAscii_)
        return std::nullopt;
    const LineContext context = ContextOf(line);
    const auto fields = cache_.Get(line, true);
    try {
        fields->RescanIfGrown(context);
        fields->Scan(-1, context);
    } catch (const EFileException&) {
        return std::nullopt;
    }
    return fields->TimeStamp();
}

std::string DataFile::CopyText(std::int64_t startLine, std::int64_t startCol, std::int64_t endLine, std::int64_t endCol)
{
    std::shared_ptr<const platform::File> file;
    std::int64_t start;
    std::int64_t end;
    {
        const ReadLock guard(lock_);
        const std::int64_t count = fileIndex_->Count();
        if (count == 0 || !file_)
            return {};
        const auto lineEnd = [&](std::int64_t line) {
            return fileIndex_->GetLineStart(FileLine{line}) + fileIndex_->GetLineLength(FileLine{line});
        };
        const auto position = [&](std::int64_t line, std::int64_t column) {
            if (line < 0)
                return fileIndex_->GetLineStart(FileLine{0});
            if (line >= count)
                return lineEnd(count - 1);
            const FileLine at{line};
            return fileIndex_->GetLineStart(at) + std::clamp<std::int64_t>(column, 0, fileIndex_->GetLineLength(at));
        };
        start = position(startLine, startCol);
        end = position(endLine, endCol);
        file = file_;
    }
    if (end <= start)
        return {};
    return file->ReadAt(start, static_cast<std::size_t>(end - start));
}

// ---- Time definitions

void DataFile::LoadManualDefinitions()
{
    if (!definitions_)
        return;
    const std::vector<std::string> keys = definitions_->Keys();
    if (keys.empty())
        return;
    // From the keys to the entries they name, not the other way: a file may have millions of arrays and a few
    // definitions. The entries in the order of the list, each with the first key that names it.
    const std::string prefix = filename_ + ";";
    std::vector<std::pair<std::int64_t, const std::string*>> named;
    {
        const ReadLock guard(lock_);
        for (const std::string& key : keys) {
            if (key.size() < prefix.size() || !platform::StartsWithText(key, prefix))
                continue;
            const std::string_view name = std::string_view(key).substr(prefix.size());
            // Position 0 is "All arrays" alone; for another name it means none.
            std::int64_t position = 0;
            const bool all = platform::SameText(name, AllArrays);
            if (platform::SameText(name, BadLines)) {
                position = arrays_.Find(-1);
            } else if (!all) {
                int id = 0;
                const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
                if (error == std::errc() && end == name.data() + name.size() && id != -1 &&
                    engine::EntryName(id) == name)
                    position = arrays_.Find(id);
            }
            if (all || position > 0)
                named.emplace_back(position, &key);
        }
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    named.erase(
        std::unique(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        named.end());
    for (const auto& [position, key] : named) {
        const std::string value = definitions_->Value(*key);
        const auto array = GetArrayIndex(platform::StrToInt(EntryName(static_cast<int>(position))));
        ParseManualDefinition(value, array->Info());
    }
}

// ---- The index thread

void DataFile::IndexThreadBody(const std::stop_token& stop, std::uint64_t generation, const std::string& filename,
                               IndexStyle style, bool textMode, std::optional<bool> knownAscii)
{
    try {
        while (!stop.stop_requested()) {
            std::shared_ptr<platform::File> file;
            try {
                file = std::make_shared<platform::File>(filename, platform::File::Mode::Read);
            } catch (const platform::EFileError&) {
                state_ = DataState::Closed;
                platform::Sleep(RetryPause, stop);
                PostChange(FcCount, -1, generation);
                continue;
            }
            {
                const WriteLock guard(lock_);
                file_ = file;
            }
            state_ = DataState::Analysing;
            const bool ascii = DetectFormat(*file, stop, textMode, style, generation, knownAscii);
            isAscii_ = ascii;
            state_ = DataState::Indexing;
            bool rewritten = false;
            platform::WithCleanUp([&] { rewritten = !ScanFile(*file, filename, stop, style, textMode, generation); },
                                  [&] { PostChange(FcCount, -1, generation); });
            if (rewritten) {
                // What was indexed is no longer in the file: the main thread indexes it again from the start.
                indexRunning_ = false;
                WakeCheck();
                Post(generation, [this, generation] { Reindex(generation); });
                return;
            }
            state_ = DataState::Indexed;
            break;
        }
        bool hasTimeStamp;
        {
            const ReadLock guard(lock_);
            hasTimeStamp = header_.hasTimeStamp;
        }
        indexRunning_ = false;
        if (!hasTimeStamp && checkTimesLater_ && !stop.stop_requested() && style == IndexStyle::DataTime)
            StartCheckTimesThread();
    } catch (const std::exception& error) {
        indexRunning_ = false;
        fileStop_.request_stop();
        const std::string message = std::string("Exception raised while indexing :") + error.what();
        Post(generation, [this, message] {
            if (owner_)
                owner_->WorkerFailed(message);
        });
    }
    WakeCheck();
    Post(generation, [this, generation] { IndexThreadTerminate(generation); });
}

bool DataFile::DetectFormat(const platform::File& file, const std::stop_token& stop, bool textMode, IndexStyle style,
                            std::uint64_t generation, std::optional<bool> knownAscii)
{
    if (textMode)
        return true;
    const auto sniffed = [&](bool valid) {
        Post(generation, [this, valid] {
            if (owner_)
                owner_->HeaderSniffed(valid);
        });
    };
    const auto takeHeader = [&](HeaderResult& result) {
        const WriteLock guard(lock_);
        header_ = std::move(result.header);
        arraySetup_.reset();
    };
    std::string block;
    while (true) {
        block = file.ReadAt(0, SniffSize);
        bytesSniffed_ = static_cast<std::int64_t>(block.size());
        const bool following = update_;
        if (knownAscii && block.size() < SniffSize && !block.empty()) {
            // A file indexed again keeps the kind that it had, unless it now begins with a header, once its first
            // line is whole: too short for the tests, it would show nothing for as long as it is followed.
            if (!*knownAscii) {
                sniffed(false);
                return false;
            }
            if (block.find_first_of("\r\n") != std::string::npos) {
                HeaderResult header = DetectHeader(block);
                if (header.verdict == HeaderVerdict::Valid) {
                    sniffed(true);
                    takeHeader(header);
                    return true;
                }
                if (header.verdict == HeaderVerdict::None) {
                    sniffed(false);
                    return true;
                }
            }
        } else if (block.size() < SniffSize && block.size() >= StructureMinimum) {
            HeaderResult header = DetectHeader(block);
            if (header.verdict == HeaderVerdict::Valid) {
                sniffed(true);
                takeHeader(header);
                return true;
            }
            // A header that is still being written is waited for.
            if (!(header.verdict == HeaderVerdict::Incomplete && following)) {
                sniffed(false);
                const auto answer = StructureTest(block, textMode);
                if (answer == Sniffed::Records)
                    return false;
                if (answer == Sniffed::Text && PrintableTest(block, style) == Sniffed::Text)
                    return true;
                PostChange(FcFormat, -1, generation);
            }
        }
        if (!(update_ && block.size() != SniffSize && !stop.stop_requested()))
            break;
        platform::Sleep(SniffPause, stop);
    }
    // The last look: a header that is still incomplete now makes a file without one.
    HeaderResult header = DetectHeader(block);
    sniffed(header.verdict == HeaderVerdict::Valid);
    if (header.verdict == HeaderVerdict::Valid) {
        takeHeader(header);
        return true;
    }
    return PrintableTest(block, style) == Sniffed::Text;
}

bool DataFile::ScanFile(const platform::File& file, const std::string& filename, const std::stop_token& stop,
                        IndexStyle style, bool textMode, std::uint64_t generation)
{
    std::int64_t start = 0;
    bool headerValid;
    bool foldStretches;
    {
        const ReadLock guard(lock_);
        headerValid = header_.valid;
        if (header_.valid && !textMode)
            start = header_.dataStart;
        foldStretches = style == IndexStyle::DataTime && !header_.hasTimeStamp;
    }
    summaries_.Clear();
    fileSize_ = file.Size();
    auto scanner = std::make_unique<LineScanner>(style, isAscii_, headerValid, start);
    std::vector<char> buffer(BlockSize);
    std::vector<ScannedLine> lines;
    lines.reserve(2048);
    std::int64_t position = start;
    std::unique_ptr<platform::FileWatch> watch;
    ReadSoFar readSoFar;
    readSoFar.Took(0, file.ReadAt(0, static_cast<std::size_t>(std::min<std::int64_t>(fileSize_, KeptHead))));
    if (fileSize_ - start >= ReadAheadMinimum && isAscii_) {
        // What a text file holds already is scanned in segments on several threads.
        // They pack the lines of each segment for the index as well, which takes them in a few steps.
        SegmentPacking packing;
        // Where no time check runs beside the scan, the arrays whose lines come at one step, as those that a counter
        // comes round through, keep no index until the scan has ended: they all get theirs then, as the check finds
        // them at its start, and no array of a few records is left without one that would not have been.
        const bool untested = checkTimesLater_ || !foldStretches;
        {
            const WriteLock guard(lock_);
            packing = {fileIndex_->Count(), !header_.valid, &knownIds_};
            if (untested)
                arrays_.BeginUntested();
        }
        const auto endUntested = [&] {
            if (!untested)
                return;
            std::vector<std::int64_t> positions;
            {
                const WriteLock guard(lock_);
                positions = arrays_.EndUntested();
            }
            // A few thousand under each hold of the lock, so that the main thread waits no longer for it than for
            // the lines of a segment.
            constexpr std::size_t MadeAtOnce = 4096;
            for (std::size_t from = 0; from < positions.size(); from += MadeAtOnce) {
                const WriteLock guard(lock_);
                for (std::size_t i = from; i < std::min(positions.size(), from + MadeAtOnce); ++i)
                    IndexOf(positions[i], false);
            }
        };
        try {
            scanner = ScanInSegments(
                file, std::move(scanner), fileSize_, style, headerValid, stop, packing,
                [&](std::span<const ScannedLine> found, SegmentPack* pack, std::int64_t indexedEnd, std::int64_t at) {
                    AddLines(found, pack, indexedEnd, generation);
                    scanPosition_ = at;
                },
                foldStretches ? &summaries_ : nullptr, CurrentYear());
        } catch (...) {
            endUntested();
            throw;
        }
        endUntested();
        position = scanner->Position();
    } else if (fileSize_ - start >= ReadAheadMinimum) {
        // The records of a final-storage file are read ahead on another thread.
        BlockReader reader(file, start, fileSize_, isAscii_, stop);
        while (!stop.stop_requested()) {
            scanPosition_ = position;
            const BlockReader::Block block = reader.Next();
            if (block.bytes.empty())
                break;
            scanner->Feed(block.bytes, block.masks, lines);
            position += static_cast<std::int64_t>(block.bytes.size());
            AddLines(lines, scanner->IndexedEnd(), generation);
            lines.clear();
        }
    }
    while (!stop.stop_requested()) {
        scanPosition_ = position;
        const std::size_t read = file.ReadAt(position, buffer.data(), buffer.size());
        if (read == 0) {
            if (update_) {
                // A followed file: the hex dump and the line counts grow with it. A write wakes the scan at once,
                // the poll finds what the notification does not tell (a file on a network share).
                fileSize_ = std::max(fileSize_.load(), file.Size());
                if (!watch) {
                    // A write between the last read and the watch is found by the read after it.
                    watch = std::make_unique<platform::FileWatch>(filename);
                } else if (!watch->Sleep(PollPause, stop)) {
                    continue;
                }
                // A file cut shorter, written again from its start or replaced is found before anything more of it
                // is read, which would be taken for the rest of what was there.
                if (!readSoFar.Holds(file, position)) {
                    scanPosition_ = position;
                    return false;
                }
                continue;
            }
            scanner->Finish(lines);
            AddLines(lines, scanner->IndexedEnd(), generation);
            break;
        }
        scanner->Feed(std::string_view(buffer.data(), read), lines);
        readSoFar.Took(position, std::string_view(buffer.data(), read));
        position += static_cast<std::int64_t>(read);
        if (position > fileSize_)
            fileSize_ = position;
        AddLines(lines, scanner->IndexedEnd(), generation);
        lines.clear();
    }
    scanPosition_ = position;
    return true;
}

void DataFile::AddLines(std::span<const ScannedLine> lines, std::int64_t indexedEnd, std::uint64_t generation)
{
    AddLines(lines, nullptr, indexedEnd, generation);
}

void DataFile::AddLines(std::span<const ScannedLine> lines, SegmentPack* pack, std::int64_t indexedEnd,
                        std::uint64_t generation)
{
    // One lock for all the lines that ended in a block: readers see each line wholly or not at all.
    std::vector<std::uint64_t> grown;
    std::uint64_t batch = 0;
    {
        const WriteLock guard(lock_);
        // Each index that grew gets one notification at a time: one waits while its batch is not delivered.
        batch = countBatch_ + 1;
        const std::uint64_t delivered = countsDelivered_.load(std::memory_order_acquire);
        // An index waits while its batch is one of those after the last delivered; an index last grown so long
        // ago that its count has come round again meets one of them by chance at worst, and is told with the next.
        const auto waiting = static_cast<std::uint32_t>(batch - 1 - delivered);
        const auto grew = [&](Index& index) {
            if (index.countBatch == static_cast<std::uint32_t>(batch))
                return; // told in this batch already
            const std::uint32_t ahead = index.countBatch - static_cast<std::uint32_t>(delivered);
            if (ahead == 0 || ahead > waiting) {
                index.countBatch = static_cast<std::uint32_t>(batch);
                grown.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&index)));
            }
        };
        // An array of one line keeps no index until it needs one, as where the first field counts the lines. Only
        // without a header: the arrays of a table file take their field names from it.
        const bool light = !header_.valid;
        // A file of many arrays grows one for nearly every line: one allocation, not one for each doubling. One of
        // a few arrays grows no more than it has, and a block of lines need not take memory for each.
        const std::size_t packedCount = pack ? pack->PackedCount() : 0;
        const std::size_t lineCount = lines.size() + packedCount;
        grown.reserve(std::min<std::size_t>(lineCount, static_cast<std::size_t>(arrays_.Size()) + 1) + 1);
        // In a file of many arrays each line meets an array that is not in the cache: the array of a line further
        // on is asked for ahead (its place in the table of IDs before that), and nearer on the end of its list, once
        // the array itself has come.
        constexpr std::size_t Far = 16;
        constexpr std::size_t Near = 6;
        // The arrays with an index that were met: the last two whatever their IDs, as lines of a few arrays take
        // turns, and the others by the low bits of their IDs. Twenty arrays taking turns a line each were looked
        // for in the table several times for each of their first runs in every segment; where a segment holds the
        // later runs of thousands, as where a counter comes round through a few thousand IDs, each was looked for
        // twice, for its first line and for its later runs, which were most of the time of its lines.
        std::array<std::pair<int, ArrayIndex*>, 2> recent{};
        constexpr std::size_t FewestKnown = 64;
        constexpr std::size_t MostKnown = 16384;
        // It only grows: one that shrank and grew again with the arrays of each segment would be made anew.
        if (const std::size_t wanted =
                std::bit_ceil(std::clamp<std::size_t>(pack ? 2 * pack->later.size() : 0, FewestKnown, MostKnown));
            knownArrays_.size() < wanted)
            knownArrays_.assign(wanted, {});
        std::vector<std::pair<int, ArrayIndex*>>& known = knownArrays_;
        const auto knownMask = static_cast<std::uint32_t>(known.size() - 1);
        const auto know = [&known, knownMask](int id, ArrayIndex* array) {
            known[static_cast<std::uint32_t>(id) & knownMask] = {id, array};
        };
        const auto met = [&recent, &know](int id, ArrayIndex* array) {
            recent[1] = recent[0];
            recent[0] = {id, array};
            know(id, array);
        };
        const auto recentOf = [&recent, &known, knownMask](int id) -> ArrayIndex* {
            for (const auto& [knownId, array] : recent)
                if (array && knownId == id)
                    return array;
            const auto& [knownId, array] = known[static_cast<std::uint32_t>(id) & knownMask];
            return array && knownId == id ? array : nullptr;
        };
        const auto indexed = [this, &know, &recentOf](int id) -> ArrayIndex* {
            if (ArrayIndex* found = recentOf(id))
                return found;
            const std::uint32_t position = arrays_.Find(id);
            auto* const array = position == 0 ? nullptr : static_cast<ArrayIndex*>(arrays_.At(position).index);
            if (array)
                know(id, array);
            return array;
        };
        // The whole blocks of the file index that the scan's threads packed go in at once, the lines around them
        // one by one.
        // The lines of a packed block are not among those handed on: they go in where the scan's threads packed
        // them, which the order of the segments settles.
        FileLine first;
        const bool packedLines = packedCount > 0;
        if (packedLines) {
            if (pack->firstLine != fileIndex_->Count() || pack->counting != light)
                throw std::logic_error("Lines packed apart came out of their place");
            first = fileIndex_->AddLines(lines.data(), pack->head);
            for (FileIndex::PackedLines& packed : pack->lines)
                fileIndex_->Splice(std::move(packed));
            fileIndex_->AddLines(lines.data() + pack->head, lines.size() - pack->head);
        } else {
            first = fileIndex_->AddLines(lines.data(), lines.size());
        }
        // The lines go in by runs: of one array, or new arrays of one line each whose IDs count up. The scan's
        // threads cut them where they could; else, and from a run that did not go in as it was cut, they are cut
        // here as they come.
        const bool packedRuns = pack && pack->counting == light;
        const std::span<const LineRun> runs =
            packedRuns ? std::span<const LineRun>(pack->runs) : std::span<const LineRun>();
        bool cutting = !packedRuns;
        std::size_t cutFrom = 0; // the line that the next run cut here begins at
        // Where most lines make a new array of one line, as where the first field counts them, there is no index
        // ahead to ask for.
        std::size_t madeLight = 0;
        // New arrays of one line whose IDs count up at positions that follow each other are told together: the
        // first ID and how many.
        int lightId = 0;
        int lightAt = 0;
        std::uint32_t lightCount = 0;
        int newest = -1;
        // Arrays without an index at positions that follow each other, told as the first ID and how many.
        const auto tellIds = [&grown](int id, std::uint32_t count) {
            if (count == 1)
                grown.push_back(std::uint64_t{static_cast<std::uint32_t>(id)} << 2 | LightGrew);
            else if (count > 1)
                grown.insert(grown.end(), {std::uint64_t{static_cast<std::uint32_t>(id)} << 2 | LightGrew | LightsGrew,
                                           std::uint64_t{count}});
        };
        const auto tellLight = [&] {
            tellIds(lightId, lightCount);
            lightCount = 0;
        };
        // `count` new arrays of one line, the IDs from `id` on at the positions from `at` on.
        const auto madeLights = [&](int id, int at, std::uint32_t count) {
            newest = at + static_cast<int>(count) - 1;
            if (lightCount > 0 && std::int64_t{lightId} + lightCount == id &&
                std::int64_t{lightAt} + lightCount == at) {
                lightCount += count;
            } else {
                tellLight();
                lightId = id;
                lightAt = at;
                lightCount = count;
            }
            madeLight += count;
        };
        // Runs at one step that go in as such, from this many on; fewer go in with the array's other runs.
        constexpr std::uint32_t FewAtOneStep = 8;
        // The later runs of each array in the segment, all at once, those that begin before line `before` of it
        // and are not in yet.
        std::span<const SegmentPack::LaterRuns> later;
        if (packedRuns)
            later = pack->later;
        // For each array, the words of its pieces that are in, and the runs in of the piece after them.
        std::vector<std::uint32_t> laterIn(later.size());
        std::vector<std::uint32_t> laterRunsIn(later.size());
        std::vector<std::pair<std::uint32_t, std::uint32_t>> taken;
        // Where the next run to come of each array begins, or past every line once it has none: each call looks at
        // that alone for the arrays that have none before its line, rather than at their pieces, which thousands of
        // arrays in no order made a slow step for each of them at each of the segment's runs.
        constexpr std::uint32_t NoneToCome = std::numeric_limits<std::uint32_t>::max();
        const auto nextLater = [&](std::size_t j) {
            if (laterIn[j] >= later[j].count)
                return NoneToCome;
            const std::uint32_t* const piece = pack->pieces.data() + later[j].from + laterIn[j];
            const std::uint32_t step = (piece[0] & SegmentPack::Repeated) != 0 ? piece[2] : 0;
            return (piece[0] & ~SegmentPack::Repeated) + laterRunsIn[j] * step;
        };
        std::vector<std::uint32_t> laterFrom(later.size());
        // Where there are more than a few, the arrays whose next run to come begins in each stretch of lines of the
        // segment, a list for each through `laterLink`, and those due, a bit each: each call takes the lists of the
        // stretches before its line, and of its own those that begin before it, and the arrays due in the order of
        // `later`, rather than looking at every array, which thousands of arrays in no order made a step of
        // thousands at each of the segment's runs. A stretch holds about as many lines as the segment holds of each
        // array.
        constexpr std::size_t FewLater = 64;
        const int laterShift = later.size() > FewLater ? std::bit_width(lineCount / later.size()) : 0;
        thread_local std::vector<std::uint32_t> laterAt;
        laterAt.assign(later.size() > FewLater ? (lineCount >> laterShift) + 1 : 0, NoneToCome);
        std::vector<std::uint32_t> laterLink(laterAt.empty() ? 0 : later.size());
        std::vector<std::uint64_t> laterDue((laterLink.size() + 63) / 64);
        std::size_t laterCursor = 0; // the stretches before it have no list left
        const auto queueLater = [&](std::uint32_t j) {
            laterFrom[j] = nextLater(j);
            if (laterFrom[j] == NoneToCome || laterAt.empty())
                return;
            const std::size_t at = std::min<std::size_t>(laterFrom[j], lineCount) >> laterShift;
            laterLink[j] = laterAt[at];
            laterAt[at] = j;
        };
        for (std::uint32_t j = 0; j < later.size(); ++j)
            queueLater(j);
        // The index of an array with later runs: its second run gave it one, if it had none.
        const auto laterIndex = [&](int id) {
            ArrayIndex* array = recentOf(id);
            if (!array) {
                const std::uint32_t position = arrays_.Find(id);
                array = position == 0 ? FindOrMakeLocked(id, generation) : IndexOf(position, false);
                know(id, array);
            }
            return array;
        };
        // Where thousands of arrays come in no order, the first runs in the segment of each array with an index wait
        // for its later runs, and go in with them: each array is then met once a segment, not at each of those runs
        // as well, and the end of its lines takes them all at once. Each is one that is not in the cache, and the
        // ends of thousands of arrays kept as runs are megabytes. The runs that wait come before all the later runs
        // of their array, and any other line of the array that goes in first takes them in before it.
        struct Waiting {
            std::uint32_t at; ///< In the segment.
            std::uint32_t count;
            bool readable;
        };
        std::vector<std::array<Waiting, 2>> waitingRuns;
        std::vector<std::uint8_t> waitingCount;
        std::vector<std::uint32_t> waitingArrays; // those that have waited, some of them taken in since
        // Tells of the array that takes the runs that wait, and empties them into `into` where it is given, else
        // adds them.
        const auto takeWaiting = [&](std::uint32_t j, ArrayIndex* array,
                                     std::vector<std::pair<std::uint32_t, std::uint32_t>>* into) {
            if (waitingCount.empty() || waitingCount[j] == 0)
                return std::size_t{0};
            if (!array)
                array = laterIndex(later[j].arrayId);
            grew(*array);
            std::size_t lines = 0;
            for (std::uint8_t k = 0; k < waitingCount[j]; ++k) {
                const Waiting& run = waitingRuns[j][k];
                if (run.readable && !(array->Flags() & SeenInData))
                    array->AddFlags(SeenInData);
                if (into)
                    into->emplace_back(run.at, run.count);
                else
                    array->AddRun(FileLine{first.value + run.at}, run.count);
                lines += run.count;
            }
            waitingCount[j] = 0;
            return lines;
        };
        const auto takeAllWaiting = [&] {
            for (const std::uint32_t j : waitingArrays)
                takeWaiting(j, nullptr, nullptr);
            waitingArrays.clear();
        };
        // Adds the later runs of array `j` that begin before line `before` of the segment, and queues it again.
        const auto addLaterOf = [&](std::uint32_t j, std::uint32_t before) {
            const SegmentPack::LaterRuns& runsOf = later[j];
            const std::uint32_t* const words = pack->pieces.data() + runsOf.from;
            ArrayIndex* array = nullptr;
            const auto arrayOf = [&]() -> ArrayIndex& {
                if (!array) {
                    array = laterIndex(runsOf.arrayId);
                    if (runsOf.readable && !(array->Flags() & SeenInData))
                        array->AddFlags(SeenInData);
                }
                return *array;
            };
            // Of an array whose lines are marked, as those of thousands of arrays in no order are, the runs go in
            // one by one as they are found, with no list of them, and its count is told once.
            ArrayIndex* const marked = [&]() -> ArrayIndex* {
                ArrayIndex* const known = recentOf(runsOf.arrayId);
                if (!known || !known->Marked())
                    return nullptr;
                // As arrayOf() would find it, with no second look.
                array = known;
                if (runsOf.readable && !(known->Flags() & SeenInData))
                    known->AddFlags(SeenInData);
                return known;
            }();
            std::int64_t markedSize = marked ? marked->Count() : 0;
            const auto put = [&](std::uint32_t at, std::uint32_t count) {
                marked->PutMarked(markedSize, first.value + at, count);
                markedSize += count;
            };
            if (marked) {
                // The count of the lines put, whatever way it leaves: a run past the last line that an array can
                // hold raises before it is put.
                const platform::ScopeExit end([&]() noexcept { marked->EndPut(markedSize); });
                // At the end of the segment, where none of them puts a mark, as most of a segment of thousands of
                // arrays do not, its lines are only counted: the scan's threads counted the later ones.
                if (before == NoneToCome && laterIn[j] == 0 && laterRunsIn[j] == 0 &&
                    first.value + static_cast<std::int64_t>(lineCount) - 1 <=
                        std::numeric_limits<std::uint32_t>::max()) {
                    const std::uint8_t held = waitingCount.empty() ? 0 : waitingCount[j];
                    std::int64_t count = runsOf.lines;
                    for (std::uint8_t k = 0; k < held; ++k)
                        count += waitingRuns[j][k].count;
                    if (!ArrayIndex::PutsMark(markedSize, count)) {
                        if (held != 0) {
                            for (std::uint8_t k = 0; k < held; ++k)
                                if (waitingRuns[j][k].readable && !(marked->Flags() & SeenInData))
                                    marked->AddFlags(SeenInData);
                            grew(*marked);
                            waitingCount[j] = 0;
                        }
                        markedSize += count;
                        laterIn[j] = runsOf.count;
                        queueLater(j);
                        return;
                    }
                }
                if (!waitingCount.empty() && waitingCount[j] != 0) {
                    for (std::uint8_t k = 0; k < waitingCount[j]; ++k) {
                        const Waiting& run = waitingRuns[j][k];
                        if (run.readable && !(marked->Flags() & SeenInData))
                            marked->AddFlags(SeenInData);
                        put(run.at, run.count);
                    }
                    grew(*marked);
                    waitingCount[j] = 0;
                }
                while (laterIn[j] < runsOf.count) {
                    const std::uint32_t* const piece = words + laterIn[j];
                    const bool repeated = (piece[0] & SegmentPack::Repeated) != 0;
                    const std::uint32_t at = piece[0] & ~SegmentPack::Repeated;
                    const std::uint32_t step = repeated ? piece[2] : 0;
                    const std::uint32_t more = repeated ? piece[3] : 0;
                    std::uint32_t to = laterRunsIn[j];
                    for (; to <= more && at + to * step < before; ++to)
                        put(at + to * step, piece[1]);
                    laterRunsIn[j] = to;
                    if (to <= more)
                        break;
                    laterIn[j] += repeated ? 4 : 2;
                    laterRunsIn[j] = 0;
                }
                queueLater(j);
                return;
            }
            std::size_t takenLines = 0;
            const auto addTaken = [&] {
                if (taken.empty())
                    return;
                arrayOf().AddRuns(taken.size(), [&](std::size_t k) {
                    return std::pair{first.value + taken[k].first, std::int64_t{taken[k].second}};
                });
                taken.clear();
                takenLines = 0;
            };
            taken.clear();
            if (!waitingCount.empty() && waitingCount[j] != 0)
                takenLines = takeWaiting(j, &arrayOf(), &taken);
            while (laterIn[j] < runsOf.count) {
                const std::uint32_t* const piece = words + laterIn[j];
                const bool repeated = (piece[0] & SegmentPack::Repeated) != 0;
                const std::uint32_t at = piece[0] & ~SegmentPack::Repeated;
                const std::uint32_t step = repeated ? piece[2] : 0;
                const std::uint32_t more = repeated ? piece[3] : 0;
                const std::uint32_t from = laterRunsIn[j];
                std::uint32_t to = from;
                while (to <= more && at + to * step < before)
                    ++to;
                if (to - from >= FewAtOneStep &&
                    !arrayOf().ChainHolds(static_cast<std::int64_t>(takenLines + std::size_t{to - from} * piece[1]))) {
                    // Runs of one count at one step go in as such, after those before them.
                    addTaken();
                    arrayOf().AddRepeated(FileLine{first.value + at + from * step}, piece[1], step, to - from);
                } else if (to - from > 1) {
                    // A few such runs go in with the others, link by link where the array's lines are in its chain:
                    // the later runs of thousands of arrays in no order come in pairs at one step or another, and
                    // each pair took a call of its own, two appends to an array kept as runs.
                    for (std::uint32_t k = from; k < to; ++k)
                        taken.emplace_back(at + k * step, piece[1]);
                    takenLines += std::size_t{to - from} * piece[1];
                } else if (to > from) {
                    taken.emplace_back(at + from * step, piece[1]);
                    takenLines += piece[1];
                }
                laterRunsIn[j] = to;
                if (to <= more)
                    break;
                laterIn[j] += repeated ? 4 : 2;
                laterRunsIn[j] = 0;
            }
            addTaken();
            queueLater(j);
        };
        const auto addLater = [&](std::uint32_t before) {
            // At the end of the segment every array whose runs are not all in is due, in their order: the lists of
            // the stretches need not be walked.
            if (laterAt.empty() || before == NoneToCome) {
                // Each array is asked for ahead, its slot among those met first: where thousands come in no order,
                // each is one that is not in the cache, and most take only a count.
                constexpr std::size_t KnownAhead = 16;
                constexpr std::size_t ArrayAhead = 6;
                constexpr std::size_t MarksAhead = 3;
                for (std::uint32_t j = 0; j < later.size(); ++j) {
                    if (j + KnownAhead < later.size())
                        __builtin_prefetch(
                            &known[static_cast<std::uint32_t>(later[j + KnownAhead].arrayId) & knownMask]);
                    if (j + ArrayAhead < later.size())
                        if (const ArrayIndex* array = recentOf(later[j + ArrayAhead].arrayId))
                            array->PrefetchMembers();
                    // Of a marked array, what holds its marks, and then the end of them: a quarter of the arrays
                    // in no order put a mark in each segment.
                    if (j + MarksAhead < later.size())
                        if (const ArrayIndex* array = recentOf(later[j + MarksAhead].arrayId))
                            array->PrefetchMarks();
                    if (j + 1 < later.size())
                        if (const ArrayIndex* array = recentOf(later[j + 1].arrayId))
                            array->PrefetchMarksEnd();
                    if (laterFrom[j] < before)
                        addLaterOf(j, before);
                }
                return;
            }
            bool any = false;
            const auto due = [&](std::uint32_t j) {
                laterDue[j >> 6] |= std::uint64_t{1} << (j & 63);
                any = true;
            };
            for (const std::size_t whole = std::min<std::size_t>(before >> laterShift, laterAt.size());
                 laterCursor < whole; ++laterCursor)
                for (std::uint32_t j = std::exchange(laterAt[laterCursor], NoneToCome); j != NoneToCome;
                     j = laterLink[j])
                    due(j);
            // The stretch of the line itself.
            if (laterCursor < laterAt.size())
                for (std::uint32_t* link = &laterAt[laterCursor]; *link != NoneToCome;) {
                    const std::uint32_t j = *link;
                    if (laterFrom[j] < before) {
                        *link = laterLink[j];
                        due(j);
                    } else {
                        link = &laterLink[j];
                    }
                }
            if (!any)
                return;
            for (std::size_t word = 0; word < laterDue.size(); ++word)
                for (; laterDue[word] != 0; laterDue[word] &= laterDue[word] - 1)
                    addLaterOf(static_cast<std::uint32_t>(64 * word) +
                                   static_cast<std::uint32_t>(std::countr_zero(laterDue[word])),
                               before);
        };
        // Before a counting run of a few IDs among thousands of arrays in no order, only the later runs of those IDs'
        // arrays go in, found by their IDs: adding those of every array due made a step of each array's for each such
        // run, a line or two at a time. The others wait for a run of theirs, or for the end of the segment.
        std::vector<std::pair<int, std::uint32_t>> laterIds;
        // The place of an ID in that table: its own, or the free one where it would go. The IDs of `later` differ.
        const auto placeOfId = [&laterIds](int id) {
            std::size_t at = (static_cast<std::uint32_t>(id) * 2654435761u) & (laterIds.size() - 1);
            while (laterIds[at].second != NoneToCome && laterIds[at].first != id)
                at = (at + 1) & (laterIds.size() - 1);
            return at;
        };
        const auto laterOfId = [&](int id) {
            if (laterIds.empty()) {
                laterIds.assign(std::bit_ceil(2 * later.size()), {0, NoneToCome});
                for (std::uint32_t j = 0; j < later.size(); ++j)
                    laterIds[placeOfId(later[j].arrayId)] = {later[j].arrayId, j};
            }
            return laterIds[placeOfId(id)].second;
        };
        const auto addLaterOfIds = [&](int firstId, std::uint32_t count, std::uint32_t before) {
            if (laterAt.empty() || std::size_t{count} * 16 > later.size()) {
                takeAllWaiting();
                addLater(before);
                return;
            }
            for (std::uint32_t k = 0; k < count; ++k) {
                const std::int64_t id = std::int64_t{firstId} + k;
                if (id > std::numeric_limits<int>::max())
                    break;
                const std::uint32_t j = laterOfId(static_cast<int>(id));
                if (j == NoneToCome)
                    continue;
                if (laterFrom[j] >= before) {
                    takeWaiting(j, nullptr, nullptr);
                    continue;
                }
                // Out of the list of the stretch where its next run begins, which it is queued again past.
                std::uint32_t* link = &laterAt[std::min<std::size_t>(laterFrom[j], lineCount) >> laterShift];
                while (*link != j)
                    link = &laterLink[*link];
                *link = laterLink[j];
                addLaterOf(j, before);
            }
        };
        // Arrays without an index that took a line are told as an index is, by the low bits of the batches; those
        // whose IDs and positions both follow each other together, as the first ID and how many.
        int toldId = 0;
        std::int64_t toldAt = 0;
        std::uint32_t toldCount = 0;
        const auto tellGrown = [&] {
            tellIds(toldId, toldCount);
            toldCount = 0;
        };
        const auto lightsDelivered = static_cast<std::uint16_t>(delivered);
        // `count` arrays without an index whose IDs and positions follow each other from `id` and `position` on, and
        // whose steps are all `steps`.
        const auto grewLights = [&](int id, std::int64_t position, std::uint32_t count, ArrayTable::Steps& steps) {
            const auto low = static_cast<std::uint16_t>(batch);
            const auto ahead = static_cast<std::uint16_t>(steps.told - lightsDelivered);
            if (steps.told != low && (ahead == 0 || ahead > waiting)) {
                steps.told = low;
                if (toldCount > 0 && std::int64_t{toldId} + toldCount == id && toldAt + toldCount == position) {
                    toldCount += count;
                } else {
                    tellGrown();
                    toldId = id;
                    toldAt = position;
                    toldCount = count;
                }
            }
            madeLight += count;
        };
        // An array with an index that takes lines: told, and seen in the data where they read.
        const auto taking = [&](ArrayIndex& array, bool readable) -> ArrayIndex& {
            grew(array);
            if (readable && !(array.Flags() & SeenInData))
                array.AddFlags(SeenInData);
            return array;
        };
        const auto addToIndex = [&](ArrayIndex& array, std::int64_t line, std::size_t count, bool readable) {
            taking(array, readable).AddRun(FileLine{line}, count);
        };
        // `count` lines of one array from file line `line` on.
        const auto addRun = [&](int id, std::int64_t line, std::size_t count, bool readable) {
            ArrayIndex* array = recentOf(id);
            const std::uint32_t position = array ? 0 : arrays_.Find(id);
            if (!array && position == 0 && light && count == 1 && line <= ArrayTable::LastLightLine) {
                // A new array, which is told as any other.
                madeLights(id, static_cast<int>(arrays_.Size()), 1);
                arrays_.PushLight(id, line, readable);
                return;
            }
            // A few lines at one step, as those of the many arrays of a file that take turns, keep no index either.
            if (!array && position != 0 && count == 1) {
                if (ArrayTable::Steps* steps =
                        arrays_.GrowLight(position, line, static_cast<std::uint16_t>(delivered))) {
                    grewLights(id, position, 1, *steps);
                    return;
                }
            }
            // Another line gives an array its index; the time check tests its lines in turn.
            if (!array) {
                array = position == 0 ? FindOrMakeLocked(id, generation) : IndexOf(position, false);
                met(id, array);
            }
            addToIndex(*array, line, count, readable);
        };
        // Whether the run waits for the later runs of its array: `j` is its place among them, if it has any.
        const auto waitRun = [&](std::uint32_t j, int id, std::uint32_t at, std::size_t count, bool readable) {
            if (j == NoneToCome)
                return false;
            if (waitingRuns.empty()) {
                waitingRuns.resize(later.size());
                waitingCount.assign(later.size(), 0);
            }
            std::uint8_t& held = waitingCount[j];
            if (held == 0 && !recentOf(id))
                return false; // an array without an index, or not among those met, goes in as it comes
            if (held == waitingRuns[j].size()) {
                takeWaiting(j, nullptr, nullptr);
                return false;
            }
            if (held == 0)
                waitingArrays.push_back(j);
            waitingRuns[j][held++] = {at, static_cast<std::uint32_t>(count), readable};
            return true;
        };
        // The places among the later runs of the arrays of the runs ahead, found as far ahead as the first is asked
        // for: the arrays of those that wait are not asked for.
        const bool waits = !laterAt.empty();
        constexpr std::size_t AheadRing = 4 * Far;
        std::array<std::uint32_t, AheadRing> laterAhead;
        laterAhead.fill(NoneToCome);
        std::size_t reached = 0;
        for (std::size_t r = 0;; ++r) {
            if (!cutting && r == runs.size())
                break;
            if (cutting && cutFrom == lines.size())
                break;
            // The IDs of a run further on, by its place among the runs or, where they are cut here, among the lines.
            const auto idAhead = [&](std::size_t ahead, int& id) {
                if (cutting ? cutFrom + ahead >= lines.size() : r + ahead >= runs.size())
                    return false;
                id = cutting ? lines[cutFrom + ahead].arrayId : runs[r + ahead].arrayId;
                return true;
            };
            int ahead = 0;
            if (waits) {
                // Where the scan's threads found them with the runs, as they do, they are not looked for.
                const auto laterOfRun = [&](std::size_t k) {
                    if (!idAhead(k, ahead))
                        return NoneToCome;
                    if (!cutting && pack->runLater.size() == runs.size())
                        return pack->runLater[r + k];
                    return laterOfId(ahead);
                };
                if (r == 0)
                    for (std::size_t k = 0; k < 2 * Far; ++k)
                        laterAhead[k % AheadRing] = laterOfRun(k);
                laterAhead[(r + 2 * Far) % AheadRing] = laterOfRun(2 * Far);
            }
            const auto waitsAhead = [&](std::size_t k) {
                return waits && laterAhead[(r + k) % AheadRing] != NoneToCome;
            };
            if (idAhead(2 * Far, ahead) && !waitsAhead(2 * Far))
                arrays_.Prefetch(ahead);
            if (2 * madeLight <= reached) {
                if (idAhead(Far, ahead) && !waitsAhead(Far))
                    if (const ArrayIndex* array = indexed(ahead))
                        array->PrefetchMembers();
                if (idAhead(Near, ahead) && !waitsAhead(Near))
                    if (const ArrayIndex* array = indexed(ahead))
                        array->PrefetchEnd();
            }
            ++reached;
            const LineRun run = cutting ? NextLineRun(lines, cutFrom, light) : runs[r];
            if (cutting)
                cutFrom = run.at + run.count;
            const int id = run.arrayId;
            const std::int64_t line = first.value + run.at;
            std::size_t count = run.count;
            // A line of a counting run whose array has an index. Such arrays are met again by the counting runs,
            // which find them by their entries: kept among the arrays met, a counter through thousands of IDs wrote
            // a slot a line in a table larger than the cache, for nothing.
            const auto indexedLine = [&](int, std::int64_t at, Index* index) {
                addToIndex(*static_cast<ArrayIndex*>(index), at, 1, run.readable);
            };
            if (run.counting) {
                // Lines whose IDs count up, one line each, as where the first field counts the lines: new arrays
                // of one line each unless one of them is known, which go in together.
                const auto at = static_cast<int>(arrays_.Size());
                if (line + run.count - 1 <= ArrayTable::LastLightLine &&
                    arrays_.PushCounting(id, line, run.count, run.readable)) {
                    madeLights(id, at, run.count);
                    reached += run.count - 1;
                    continue;
                }
                // Else, where the runs were cut on the scan's threads, each line goes to its own array, once the
                // later runs before them are in, and the runs go on as they were cut: arrays taking turns whose IDs
                // follow each other, such as 101 to 120 a line each, meet one of these at the start of every segment.
                // The arrays without an index that take them at their steps, as a counter that comes round has, take
                // them together.
                if (!cutting) {
                    // The same run a round later, and again, as a counter through thousands of IDs comes round a few
                    // times in a segment: each array takes its lines of all those rounds at once, so that each entry
                    // is met once a segment rather than once a round. The rounds follow each other line by line, so
                    // that no later run of their arrays begins among them.
                    std::size_t rounds = 1;
                    while (r + rounds < runs.size() && runs[r + rounds].counting && runs[r + rounds].arrayId == id &&
                           runs[r + rounds].count == run.count && runs[r + rounds].readable == run.readable &&
                           runs[r + rounds].at == run.at + rounds * run.count)
                        ++rounds;
                    addLaterOfIds(id, run.count, run.at);
                    std::uint32_t took = 0;
                    if (rounds > 1) {
                        const auto takenRounds = [&](int lightId, std::int64_t position, std::uint32_t taken,
                                                     ArrayTable::Steps& steps) {
                            grewLights(lightId, position, taken, steps);
                            madeLight += taken * (rounds - 1);
                        };
                        const auto indexedRounds = [&](int, std::int64_t at, Index* index) {
                            taking(*static_cast<ArrayIndex*>(index), run.readable)
                                .AddRepeated(FileLine{at}, 1, run.count, rounds);
                        };
                        took = arrays_.GrowLightsRounds(id, line, run.count, static_cast<std::uint32_t>(rounds),
                                                        lightsDelivered, takenRounds, indexedRounds);
                    }
                    // The IDs that did not take theirs so go round by round, from the first of them.
                    for (std::size_t round = 0; round < rounds; ++round) {
                        const std::int64_t roundLine = line + static_cast<std::int64_t>(round * run.count);
                        for (std::uint32_t k = took; k < run.count;) {
                            k += arrays_.GrowLights(static_cast<int>(std::int64_t{id} + k), roundLine + k,
                                                    run.count - k, lightsDelivered, grewLights, indexedLine);
                            if (k < run.count) {
                                addRun(static_cast<int>(std::int64_t{id} + k), roundLine + k, 1, run.readable);
                                ++k;
                            }
                        }
                    }
                    reached += rounds * run.count - 1;
                    r += rounds - 1;
                    continue;
                }
                if (const std::uint32_t took =
                        arrays_.GrowLights(id, line, run.count, lightsDelivered, grewLights, indexedLine);
                    took > 0) {
                    cutFrom = run.at + took;
                    reached += took - 1;
                    continue;
                }
                // Where they are cut here, the first line goes in by itself, and the lines after it are cut again.
                count = 1;
                cutFrom = run.at + 1;
            }
            if (waits && waitRun(laterAhead[r % AheadRing], id, run.at, count, run.readable))
                continue;
            addRun(id, line, count, run.readable);
        }
        addLater(std::numeric_limits<std::uint32_t>::max());
        // Each that waits has later runs, which have taken them in by now.
        takeAllWaiting();
        // Where the later runs are of many arrays, as where thousands come in no order, the scan's threads are told
        // which arrays stay as they double, so that their runs all go in at once with the later ones: an array with
        // an index and lines stays while the file is scanned, as the labels take none such from the list.
        constexpr std::size_t ManyLater = 256;
        if (later.size() >= ManyLater && indexed_.size() >= 2 * knownTold_) {
            std::vector<int> ids;
            ids.reserve(indexed_.size());
            for (const ArrayIndex* array : indexed_)
                if (array->Count() > 0)
                    ids.push_back(array->ArrayId());
            knownIds_.Tell(std::make_shared<const IdSet>(ids));
            knownTold_ = indexed_.size();
        }
        tellLight();
        tellGrown();
        // The newest of the arrays of one line made here, told once: the notification names the newest array.
        if (newest >= 0 && newest + 1 == static_cast<int>(arrays_.Size()))
            Announce(newest, generation);
        fileIndex_->SetIndexedEnd(indexedEnd);
        if (!lines.empty() || packedLines)
            grew(*fileIndex_);
        if (!grown.empty())
            countBatch_ = batch;
    }
    if (!grown.empty())
        PostCounts(std::move(grown), batch, generation);
    WakeCheck();
}

// ---- The time check

/// The records of a stretch of an array's lines, read from the file and tested.
struct CheckedStretch {
    std::int64_t from = 0;
    std::int64_t to = 0;
    /// One for each line from `from` on, as far as the stretch was read.
    TestedRecords records;
    /// The places in `records` of the lines that are read through the value reader instead: lines with a quote, one
    /// longer than a block, one that the file no longer holds whole, final-storage records.
    std::vector<std::size_t> byValue;
};

/// The records of several arrays that lie among the file lines of one window, read in one pass over those lines.
struct TogetherWindow {
    struct Place {
        std::int64_t start;
        std::int64_t length;
        /// Where its record goes in `records`.
        std::size_t record;
    };
    /// The lines to read, in the order of the file.
    std::vector<Place> places;
    /// For each array that has lines in the window (a slot), in the order of their first lines: its place in the
    /// pass's list of arrays, the array line of its first record here, and where its records begin in `records`
    /// (one more at the end: where the last slot's end).
    std::vector<std::uint32_t> members;
    std::vector<std::int64_t> fromLine;
    std::vector<std::size_t> offsets;
    TestedRecords records;
    /// For each record: 1 where the line is to be read through the value reader instead.
    std::vector<std::uint8_t> byValue;

    /// Holds nothing, keeping its room for the next window.
    void Clear()
    {
        places.clear();
        members.clear();
        fromLine.clear();
        offsets.clear();
        records.Clear();
        byValue.clear();
    }
};

/// The room of the passes that one of the check's threads runs, kept from pass to pass and from one look of the check
/// to the next, whichever helper runs them: each window is a megabyte or so, and the look-ups of a window's lines a
/// few hundred kilobytes, which new passes would each take from the system again, page by page, and passes on other
/// helpers from heaps of their own, all of which stayed the process's.
struct TogetherScratch {
    static constexpr int BlockShift = 6;
    std::vector<std::unique_ptr<TogetherWindow>> spare;
    /// The lines of a window that its arrays hold, each as its place in the window above the slot of its array, as
    /// they are looked up, and then in the order of the file: a pass of a share of thousands of arrays holds a few
    /// hundred lines of each window, where a slot for each line of it cost each thread 64 KB.
    std::vector<std::uint64_t> windowLines;
    std::vector<std::uint64_t> sorted;
    /// How many of those lines each block of the window holds, and then where its first goes among the sorted: where
    /// thousands of arrays are shared out among threads, each pass's lines are a few stretches of each window, and
    /// only the starts of those are looked up.
    std::vector<std::uint32_t> inBlock =
        std::vector<std::uint32_t>((std::size_t{1} << (MostTogetherShift - BlockShift)) + 1);
    /// A bit for each block that holds any of them: the blocks that hold none, most of a window where thousands of
    /// arrays are shared out, are passed over a word of them at a time, rather than each looked at twice.
    std::vector<std::uint64_t> held =
        std::vector<std::uint64_t>(((std::size_t{1} << (MostTogetherShift - BlockShift)) + 63) / 64);
    /// The starts of a stretch of those blocks and the line after it: not cleared, so that only the pages that the
    /// stretches reach are the thread's.
    std::unique_ptr<std::int64_t[]> starts =
        std::make_unique_for_overwrite<std::int64_t[]>((std::size_t{1} << TogetherShift) + 1);
    /// The blocks that a pass of its own reads.
    CheckBuffer buffer;
};

/// An array of the pass that reads the records of several together. Its records are tested against a guess of its
/// own, which goes to the array every few windows and as it settles: a pass of thousands of arrays is shared out
/// among several threads, which need no lock to test.
struct TogetherMember {
    ArrayIndex* array;
    /// Its definitions; null, where nobody had asked for them, until its guess goes to them.
    ArrayInfo* info;
    /// The first array line not taken into a window yet, and the line up to which the pass reads.
    std::int64_t next = 0;
    std::int64_t end = 0;
    /// Where the next stretch that the index folded of its lines begins, or `end`: it is passed over, not read.
    std::int64_t stretchAt = 0;
    /// How many of its lines the last window held: one more are looked up at once for the next, which then finds
    /// where the lines after it begin.
    std::int64_t perWindow = 1;
    /// Of an array whose lines are found by its ID (ArrayIndex::Marked), where the window's walk takes them: the file
    /// line from which on its lines are `next` and those after it, and the window whose walk takes them; else -1.
    std::int64_t walkFrom = -1;
    std::int64_t walkedIn = -1;
    /// Its slot in that window.
    std::uint32_t walkSlot = 0;
    /// Its lines are taken by the walks, from the first on.
    bool walked = false;
    /// Its records are tested as they come: not once it is settled.
    bool active = true;
    /// Its guess is to go to the array at the end of the window.
    bool due = false;
    /// The guess goes to the array's definitions, made for it where they were not, when it is given next, settled
    /// or not.
    bool owed = false;
    /// The array lines tested, and as many as the array was told of.
    std::int64_t tested = 0;
    std::int64_t given = 0;
    /// The guess that its records are tested against, and the array's as it was given or taken.
    TimeGuess guess;
    TimeGuess base;
    /// Resolution flags not yet told.
    int notify = 0;
};

void DataFile::CheckTimesBody(const std::stop_token& stop, std::uint64_t generation)
{
    // The arrays of one line that have no index yet are tested when they get one.
    const auto snapshot = [this] {
        std::vector<std::shared_ptr<ArrayIndex>> arrays;
        const ReadLock guard(lock_);
        arrays.reserve(indexed_.size());
        for (ArrayIndex* array : indexed_)
            arrays.push_back(Shared(array));
        return arrays;
    };
    const auto done = [&] {
        Post(generation, [this] {
            if (OnArrayInfoChange)
                OnArrayInfoChange(nullptr, 0);
        });
    };
    // Reading and testing the records takes most of the time; it is spread over a few threads. Joined before the
    // thread ends.
    TaskPool helpers(std::clamp(std::thread::hardware_concurrency(), 2u, MostCheckHelpers + 1) - 1);
#if defined(__GLIBC__)
    // What the scan's threads held for a while stays in heaps of their own, which the check's threads do not take
    // from: it goes back to the system, on a helper while the check begins, before the check's own memory grows.
    // Where the check starts with the index, there is less to give back.
    helpers.Run([] { malloc_trim(0); });
#endif
    std::vector<std::unique_ptr<TogetherScratch>> scratches;
    try {
        while (!stop.stop_requested() && WaitForWork(stop)) {
            auto arrays = snapshot();
            // One whose lines were all tested has nothing to read, as most of a file of many arrays, and nor has one
            // that is settled: those left are found under one hold of the lock, not two for each array.
            const auto leftOf = [&](std::vector<std::shared_ptr<ArrayIndex>>& checked) {
                const ReadLock guard(lock_);
                std::erase_if(checked, [this](const std::shared_ptr<ArrayIndex>& array) {
                    if (LeftToDefinitions(*array) || array->Checked() >= array->Count())
                        return true;
                    const ArrayInfo& info = array->Info();
                    return info.TimeFromFslLocked() || info.ResolvedLocked();
                });
            };
            CheckTogether(arrays, helpers, scratches, stop);
            leftOf(arrays);
            // Thousands of arrays shared out among threads leave a few unsettled in each share, too few to go on
            // together there: together they go on in one pass more, rather than each reading its lines by itself.
            if (arrays.size() >= CheckedTogether && !stop.stop_requested()) {
                CheckTogether(arrays, helpers, scratches, stop);
                leftOf(arrays);
            }
            for (const auto& array : arrays) {
                if (stop.stop_requested())
                    break;
                CheckRecords(*array, helpers, stop);
            }
            done();
        }
        std::vector<std::shared_ptr<ArrayIndex>> last;
        {
            // From here on an array that gets its index is settled as it gets it.
            const WriteLock guard(lock_);
            if (!stop.stop_requested())
                checkFinalFor_ = generation;
            last = snapshot();
        }
        // Many arrays under one hold of the lock: a file of 100,000 arrays took it a dozen times for each.
        constexpr std::size_t SettledAtOnce = 1024;
        for (std::size_t from = 0; from < last.size() && !stop.stop_requested(); from += SettledAtOnce) {
            const WriteLock guard(lock_);
            for (std::size_t i = from; i < std::min(last.size(), from + SettledAtOnce); ++i) {
                if (stop.stop_requested())
                    break;
                if (LeftToDefinitions(*last[i]) && last[i]->LeaveToDefinitions())
                    continue;
                ArrayInfo& info = last[i]->Info();
                info.SetFinal(true);
                // Settled arrays keep what settled them.
                if (!info.TimeFromFsl() && !info.Resolved())
                    info.ResolveCandidates();
            }
        }
        done();
    } catch (const std::exception& error) {
        const std::string message = std::string("Exception raised while checking times :") + error.what();
        Post(generation, [this, message] {
            if (owner_)
                owner_->WorkerFailed(message);
        });
    }
    checkingTimes_ = false;
}

void DataFile::ReadStretch(const ArrayIndex& array, CheckedStretch& stretch, int year, const std::stop_token& stop,
                           const std::atomic<bool>& cancel) const
{
    struct Place {
        std::int64_t start;
        std::int64_t length;
    };
    std::vector<Place> places;
    CheckBuffer buffer;
    const auto byValue = [&] {
        stretch.byValue.push_back(stretch.records.Size());
        stretch.records.Add({});
    };
    stretch.records.Reserve(static_cast<std::size_t>(stretch.to - stretch.from));
    // The array's file lines and the file's line starts are walked a stretch at a time, where the lines lie close
    // together: walking the starts costs a step a file line, looking one up tens of steps.
    constexpr std::int64_t Stretch = 4096;
    const std::int64_t walk = std::min(Stretch, stretch.to - stretch.from);
    std::vector<std::int64_t> fileLines(static_cast<std::size_t>(walk));
    std::vector<std::int64_t> starts(static_cast<std::size_t>(walk + 1));
    // The array lines whose file lines `fileLines` holds, kept from block to block: an array whose lines lie far
    // apart reads a block for each, and looking up the next 4,096 for each took tens of microseconds.
    std::int64_t walkFrom = 0;
    std::int64_t walked = 0;
    std::int64_t line = stretch.from; // the first array line not read yet
    while (line < stretch.to && !stop.stop_requested() && !cancel.load(std::memory_order_relaxed)) {
        places.clear();
        std::shared_ptr<const platform::File> file;
        {
            const ReadLock guard(lock_);
            if (!(isAscii_ && file_)) {
                // Final-storage records are read field by field.
                for (; line < stretch.to; ++line)
                    byValue();
                return;
            }
            file = file_;
            // A block holds the lines of one array from the first that waits on, however the arrays take turns.
            // It is read whole, so it grows only while its lines are a good share of it.
            std::int64_t held = 0;
            const auto add = [&](const Place& place) {
                const std::int64_t span = places.empty() ? 0 : place.start + place.length - places.front().start;
                if (!places.empty() && !JoinsBlock(span, held + place.length))
                    return false;
                places.push_back(place);
                held += place.length;
                return true;
            };
            std::int64_t windowFirst = 0;
            std::int64_t windowCount = 0;
            std::int64_t previous = -1;
            const std::int64_t fileCount = fileIndex_->Count();
            bool full = false;
            // An array that went meanwhile, as where the file was read again, has none of them any more.
            if (array.Count() < walkFrom + walked)
                walked = 0;
            for (std::int64_t wanted = line; wanted < stretch.to && !full;) {
                if (wanted < walkFrom || wanted >= walkFrom + walked) {
                    walkFrom = wanted;
                    walked = std::min(walk, stretch.to - wanted);
                    array.FileLinesOf(walkFrom, walked, fileLines.data());
                }
                for (; wanted < walkFrom + walked && !full; ++wanted) {
                    const std::int64_t fileLine = fileLines[static_cast<std::size_t>(wanted - walkFrom)];
                    // Its start and the next one's, unless it is the last line of the file.
                    const std::int64_t needed = fileLine + 1 < fileCount ? fileLine + 2 : fileLine + 1;
                    if ((fileLine < windowFirst || needed > windowFirst + windowCount) && previous >= 0 &&
                        fileLine - previous <= 32) {
                        windowFirst = fileLine;
                        windowCount = std::min(walk + 1, fileCount - fileLine);
                        fileIndex_->GetLineStarts(FileLine{windowFirst}, windowCount, starts.data());
                    }
                    previous = fileLine;
                    Place place;
                    if (fileLine >= windowFirst && needed <= windowFirst + windowCount) {
                        const auto at = static_cast<std::size_t>(fileLine - windowFirst);
                        place.start = starts[at];
                        place.length = fileLine + 1 < fileCount
                                           ? starts[at + 1] - place.start
                                           : std::max<std::int64_t>(0, fileIndex_->IndexedEnd() - place.start);
                    } else {
                        place.start = fileIndex_->GetLineStart(FileLine{fileLine});
                        place.length = std::max<std::int64_t>(0, fileIndex_->GetLineLength(FileLine{fileLine}));
                    }
                    full = !add(place);
                }
            }
        }
        if (places.empty())
            return;
        if (places.front().length > CheckBlock) {
            // A line longer than a block is read field by field.
            byValue();
            ++line;
            continue;
        }
        line += static_cast<std::int64_t>(places.size());
        ReadBlockOfLines(*file, std::span<const Place>(places), year, buffer,
                         [&](const Place&, const TestedRecord* record) {
                             if (record)
                                 stretch.records.Add(*record);
                             else
                                 byValue();
                         });
    }
}

bool DataFile::TestStretch(ArrayIndex& array, const CheckedStretch& stretch, const std::stop_token& stop)
{
    return TestRecords(array, stretch.records, 0, stretch.records.Size(), stretch.byValue, stretch.from, stop) &&
           stretch.from + static_cast<std::int64_t>(stretch.records.Size()) == stretch.to;
}

bool DataFile::TestRecords(ArrayIndex& array, const TestedRecords& records, std::size_t begin, std::size_t end,
                           std::span<const std::size_t> byValue, std::int64_t from, const std::stop_token& stop)
{
    ArrayInfo& info = array.Info();
    std::int64_t next = from; // the first line not tested yet
    std::size_t at = begin;
    for (std::size_t k = 0;; ++k) {
        const std::size_t upTo = k < byValue.size() ? byValue[k] : end;
        if (upTo > at) {
            const std::size_t tested = info.UpdateCandidates(records, at, upTo);
            next += static_cast<std::int64_t>(tested);
            array.SetChecked(next);
            if (tested < upTo - at)
                return false;
            at = upTo;
        }
        if (info.Resolved() || stop.stop_requested())
            return false;
        if (k == byValue.size())
            break;
        array.CheckRecord(ArrayLine{next});
        array.SetChecked(++next);
        ++at;
    }
    return true;
}

void DataFile::CheckTogether(std::span<const std::shared_ptr<ArrayIndex>> arrays, TaskPool& helpers,
                             std::vector<std::unique_ptr<TogetherScratch>>& scratches, const std::stop_token& stop)
{
    if (!isAscii_ || arrays.size() < CheckedTogether)
        return;
    // Those with lines that the test has not had: their definitions are made by the pass that takes them.
    std::vector<ArrayIndex*> waiting;
    for (const auto& array : arrays)
        if (!LeftToDefinitions(*array) && array->Checked() < array->Count())
            waiting.push_back(array.get());
    if (waiting.size() < CheckedTogether)
        return;
    std::size_t foundById = 0;
    {
        // Those whose lines are found by their IDs together, in as few shares as they fill: each such share reads
        // the IDs of every line of its windows.
        const ReadLock guard(lock_);
        foundById =
            static_cast<std::size_t>(std::stable_partition(waiting.begin(), waiting.end(),
                                                           [](const ArrayIndex* array) { return array->Marked(); }) -
                                     waiting.begin());
    }
    // Thousands of arrays are shared out among the helpers and this thread, each a pass of its own over the windows:
    // where each array has a record or two in a window, finding and testing them is most of the time, and the
    // making of their definitions before it. A thread for each share of FewestInGroup / SharesEach arrays, as
    // many as there are threads: a counter through 1,000 IDs had three.
    const std::size_t threads =
        waiting.size() < 2 * FewestInGroup
            ? 1
            : std::clamp<std::size_t>(waiting.size() / (FewestInGroup / SharesEach), 1, helpers.Threads() + 1);
    // Each thread's room is the same from look to look, whichever helper takes it.
    while (scratches.size() < threads)
        scratches.push_back(std::make_unique<TogetherScratch>());
    if (threads == 1) {
        CheckGroup(waiting, &helpers, *scratches[0], stop);
        return;
    }
    // A few shares for each thread, each thread taking the next when it is done with one: some threads of a machine
    // come out up to twice as slow as others from run to run, on the same work. Arrays found by their IDs come in one
    // share for each thread: each share walks the IDs of all the lines of its windows and reads the blocks that its
    // lines lie in, whatever its number of arrays, and a few for each thread walked and read as much again.
    const std::size_t groups = foundById == waiting.size()
                                   ? std::max(threads, waiting.size() / MostFoundInShare)
                                   : std::min(waiting.size() / (FewestInGroup / SharesEach),
                                              std::max(threads * SharesEach, waiting.size() / MostInShare));
    std::atomic<std::size_t> taken{0};
    const auto share = [&](TogetherScratch& scratch) {
        for (std::size_t g; (g = taken.fetch_add(1)) < groups && !stop.stop_requested();)
            CheckGroup(std::span<ArrayIndex* const>(waiting.data() + waiting.size() * g / groups,
                                                    waiting.data() + waiting.size() * (g + 1) / groups),
                       nullptr, scratch, stop);
    };
    std::vector<std::future<void>> passes;
    const platform::ScopeExit join([&]() noexcept {
        for (std::future<void>& pass : passes)
            if (pass.valid())
                pass.wait();
    });
    for (std::size_t t = 1; t < threads; ++t)
        passes.push_back(helpers.Run([&share, &scratch = *scratches[t]] { share(scratch); }));
    share(*scratches[0]);
    for (std::future<void>& pass : passes)
        pass.get();
}

void DataFile::CheckGroup(std::span<ArrayIndex* const> arrays, TaskPool* helpers, TogetherScratch& scratch,
                          const std::stop_token& stop)
{
    std::vector<TogetherMember> members;
    members.reserve(arrays.size());
    const bool following = update_.load();
    // The file that the pass reads its windows from, taken once: nine threads that took the lock for it at each
    // read of a window, as thousands of arrays were checked, waited on each other for a sixth of their time.
    std::shared_ptr<const platform::File> file;
    {
        // One hold of the lock for all: passes on several threads that took it for each array waited on each other.
        const ReadLock guard(lock_);
        file = file_;
        for (ArrayIndex* array : arrays) {
            // Of a file not followed, the definitions that nobody has asked for yet are made only for an array that
            // its records do not settle: the others are left to them as they settle.
            if (!following && !array->HasDefinitions()) {
                if (!array->LeftSettled() && array->Count() > 0)
                    members.push_back({array, nullptr});
                continue;
            }
            ArrayInfo& info = array->Info();
            if (!info.TimeFromFslLocked() && !info.ResolvedLocked() && array->Checked() < array->Count())
                members.push_back({array, &info});
        }
    }
    if (members.size() < CheckedTogether)
        return;
    using Member = TogetherMember;
    const int year = CurrentYear();

    // Under the read lock: the array line of the first line of the next stretch of the member's from `next` on, that
    // of `next` itself where one begins there.
    const auto findStretch = [&](Member& member) {
        member.stretchAt = member.end;
        if (summaries_.Empty() || member.next >= member.end)
            return;
        const TimeSummaries::Found found =
            summaries_.Find(member.array->ArrayId(), fileIndex_->GetLineStart(member.array->FileLineOf(member.next)));
        if (found.stretch) {
            if (found.stretch->year == year)
                member.stretchAt = member.next;
            return;
        }
        if (found.next < 0)
            return;
        if (const std::int64_t line = ArrayLineFrom(*member.array, found.next); line > member.next)
            member.stretchAt = std::min(line, member.end);
    };
    // Under the read lock, with the member at the start of a stretch: past it, where the lines to read go on.
    const auto passStretch = [&](Member& member) {
        const TimeSummaries::Found found =
            summaries_.Find(member.array->ArrayId(), fileIndex_->GetLineStart(member.array->FileLineOf(member.next)));
        member.next = found.stretch ? std::min(member.end, member.next + found.stretch->count) : member.end;
        findStretch(member);
    };

    // The file lines of a window: 2 to this power. A pass of its own over arrays that hold a good share of the lines
    // it goes over takes smaller windows, of about this many records of its arrays: the threads that thousands of
    // arrays are shared out among each hold a window's records and look-ups, above the peak of the index. The lines
    // left are counted to the arrays' ends, and most arrays settle on their 101st record: shares of 200 arrays of
    // 800 lines in no order took windows of 2,048 lines at 256, of about 110 records each, and a sixth of the pass
    // went in what each window costs whatever it holds.
    constexpr std::int64_t WindowRecords = 1024;
    // One whose arrays hold few of the lines takes larger windows, of about this many records at least: 50,000 IDs
    // of 150 lines each, 128 arrays a share, took windows of 127 records, and each window costs as much again
    // whatever it holds.
    constexpr std::int64_t FewestWindowRecords = 256;
    int shift = TogetherShift;
    // Each array is put in the bucket of the window that holds its next line to read.
    std::vector<std::vector<std::uint32_t>> buckets;
    const auto putInBucket = [&](std::uint32_t m, std::int64_t fileLine) {
        const auto bucket = static_cast<std::size_t>(fileLine >> shift);
        if (bucket >= buckets.size())
            buckets.resize(bucket + 1);
        buckets[bucket].push_back(m);
    };
    {
        const ReadLock guard(lock_);
        const std::int64_t fileCount = fileIndex_->Count();
        std::int64_t left = 0;
        std::int64_t lowest = fileCount;
        for (const Member& member : members) {
            left += member.array->Count() - member.array->Checked();
            lowest = std::min(lowest, member.array->FileLineOf(member.array->Checked()).value);
        }
        const std::int64_t span = fileCount - lowest;
        while (!helpers && shift > TogetherShift - 4 && (left << shift) > WindowRecords * span)
            --shift;
        while (!helpers && shift < MostTogetherShift && (left << (shift + 1)) <= FewestWindowRecords * span)
            ++shift;
        buckets.resize(static_cast<std::size_t>(fileCount >> shift) + 1);
        for (std::uint32_t m = 0; m < members.size(); ++m) {
            Member& member = members[m];
            member.next = member.array->Checked();
            member.tested = member.next;
            member.given = member.next;
            member.guess = member.info ? member.info->GuessLocked() : TimeGuess::Fresh();
            member.base = member.guess;
            member.end = member.array->Count();
            findStretch(member);
            while (member.next == member.stretchAt && member.next < member.end)
                passStretch(member);
            if (member.next < member.end) {
                const std::int64_t fileLine = member.array->FileLineOf(member.next).value;
                // No stretch folded by the index lies ahead: its lines are taken by the walks of the windows.
                if (member.array->Marked() && member.stretchAt >= member.end) {
                    member.walkFrom = fileLine;
                    member.walked = true;
                }
                putInBucket(m, fileLine);
            }
        }
    }
    std::size_t active = members.size();

    // The members whose lines the windows' walks take, by their array IDs.
    constexpr std::uint32_t NoMember = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::pair<int, std::uint32_t>> walkedById;
    for (std::uint32_t m = 0; m < members.size(); ++m) {
        if (members[m].walkFrom < 0)
            continue;
        if (walkedById.empty()) {
            std::size_t walked = 0;
            for (const Member& member : members)
                walked += member.walkFrom >= 0 ? 1 : 0;
            walkedById.assign(std::bit_ceil(2 * walked), {0, NoMember});
        }
        std::size_t at =
            static_cast<std::uint32_t>(members[m].array->ArrayId()) * 2654435761u & (walkedById.size() - 1);
        while (walkedById[at].second != NoMember)
            at = (at + 1) & (walkedById.size() - 1);
        walkedById[at] = {members[m].array->ArrayId(), m};
    }
    // A bit for each of 65,536 hashes of their IDs, so that the lines of other arrays, most lines where a few arrays
    // are left, are passed over at a look.
    std::vector<std::uint64_t> walkedBits;
    const auto hashOf = [](int id) { return static_cast<std::uint32_t>(id) * 2654435761u >> 16; };
    if (!walkedById.empty()) {
        walkedBits.assign(1024, 0);
        for (const auto& [id, m] : walkedById)
            if (m != NoMember)
                walkedBits[hashOf(id) >> 6] |= std::uint64_t{1} << (hashOf(id) & 63);
    }
    const auto walkedOf = [&walkedById](int id) {
        std::size_t at = static_cast<std::uint32_t>(id) * 2654435761u & (walkedById.size() - 1);
        while (walkedById[at].second != NoMember && walkedById[at].first != id)
            at = (at + 1) & (walkedById.size() - 1);
        return walkedById[at].second;
    };
    std::vector<std::uint32_t> walked;
    std::vector<std::int32_t> windowIds;

    // The lines of each array in window `w`, looked up under the lock on this thread, which then knows where the
    // next window of each begins. The lines of an array that follow a stretch passed over go to a slot of their own.
    std::vector<std::uint64_t>& windowLines = scratch.windowLines;
    std::vector<std::uint64_t>& sorted = scratch.sorted;
    std::vector<std::uint32_t>& inBlock = scratch.inBlock;
    std::vector<std::uint64_t>& heldBlocks = scratch.held;
    const auto holds = [&inBlock, &heldBlocks](std::size_t block) {
        ++inBlock[block];
        heldBlocks[block >> 6] |= std::uint64_t{1} << (block & 63);
    };
    // The first block from `from` on that holds lines, or that holds none; `blocks` where there is none.
    const auto nextHeld = [&heldBlocks](std::size_t from, std::size_t blocks, bool held) {
        for (std::size_t word = from >> 6; (word << 6) < blocks; ++word) {
            std::uint64_t bits = held ? heldBlocks[word] : ~heldBlocks[word];
            if (word == from >> 6)
                bits &= ~std::uint64_t{0} << (from & 63);
            if (bits != 0)
                return std::min(blocks, (word << 6) + static_cast<std::size_t>(std::countr_zero(bits)));
        }
        return blocks;
    };
    constexpr int BlockShift = TogetherScratch::BlockShift;
    std::int64_t* const starts = scratch.starts.get();
    std::vector<std::int64_t> fileLines;
    std::vector<std::size_t> counts;
    // The windows tested are kept for those read after them.
    std::vector<std::unique_ptr<TogetherWindow>>& spare = scratch.spare;
    const auto collect = [&](std::size_t w) {
        std::unique_ptr<TogetherWindow> window;
        if (spare.empty()) {
            window = std::make_unique<TogetherWindow>();
        } else {
            window = std::move(spare.back());
            spare.pop_back();
            window->Clear();
        }
        std::vector<std::uint32_t> list;
        list.swap(buckets[w]);
        const std::int64_t first = static_cast<std::int64_t>(w) << shift;
        const ReadLock guard(lock_);
        const std::int64_t fileCount = fileIndex_->Count();
        const std::int64_t count = std::min(first + (std::int64_t{1} << shift), fileCount) - first;
        counts.clear();
        walked.clear();
        for (const std::uint32_t m : list) {
            Member& member = members[m];
            if (!member.active)
                continue;
            if (member.walkFrom >= 0) {
                walked.push_back(m);
                continue;
            }
            std::int64_t nextLine = -1; // the file line of `next`, past the window
            std::int64_t held = 0;
            while (member.next < member.end && nextLine < 0) {
                const auto slot = static_cast<std::int32_t>(window->members.size());
                window->members.push_back(m);
                window->fromLine.push_back(member.next);
                std::int64_t inSlot = 0;
                for (std::int64_t ask = member.perWindow + 1; member.next < member.stretchAt && nextLine < 0;
                     ask *= 2) {
                    const std::int64_t n = std::min({ask, member.stretchAt - member.next, std::int64_t{1} << shift});
                    fileLines.resize(static_cast<std::size_t>(n));
                    member.array->FileLinesOf(member.next, n, fileLines.data());
                    for (std::int64_t k = 0; k < n; ++k) {
                        const std::int64_t fileLine = fileLines[static_cast<std::size_t>(k)];
                        if (fileLine >= first + count) {
                            nextLine = fileLine;
                            break;
                        }
                        const auto within = static_cast<std::uint64_t>(fileLine - first);
                        windowLines.push_back(within << 32 | static_cast<std::uint32_t>(slot));
                        holds(static_cast<std::size_t>(within >> BlockShift));
                        ++inSlot;
                        ++member.next;
                    }
                }
                counts.push_back(static_cast<std::size_t>(inSlot));
                held += inSlot;
                while (nextLine < 0 && member.next == member.stretchAt && member.next < member.end)
                    passStretch(member);
                if (nextLine < 0 && member.next < member.end) {
                    const std::int64_t fileLine = member.array->FileLineOf(member.next).value;
                    if (fileLine >= first + count)
                        nextLine = fileLine;
                }
            }
            member.perWindow = std::max<std::int64_t>(1, held);
            if (member.next < member.end)
                putInBucket(m, nextLine);
        }
        if (!walked.empty()) {
            // Each line of the window once, its ID telling the member whose line it is: walking the file index for
            // each array's lines by itself would go over every line of the window for each of them.
            for (const std::uint32_t m : walked) {
                members[m].walkedIn = static_cast<std::int64_t>(w);
                members[m].walkSlot = static_cast<std::uint32_t>(counts.size());
                window->members.push_back(m);
                window->fromLine.push_back(members[m].next);
                counts.push_back(0);
            }
            windowIds.resize(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
            fileIndex_->GetArrayIds(FileLine{first}, count, windowIds.data());
            for (std::int64_t i = 0; i < count; ++i) {
                const int id = windowIds[static_cast<std::size_t>(i)];
                if ((walkedBits[hashOf(id) >> 6] >> (hashOf(id) & 63) & 1) == 0)
                    continue;
                const std::uint32_t m = walkedOf(id);
                if (m == NoMember)
                    continue;
                Member& member = members[m];
                if (member.walkedIn != static_cast<std::int64_t>(w) || first + i < member.walkFrom ||
                    member.next >= member.end)
                    continue;
                const std::uint32_t slot = member.walkSlot;
                windowLines.push_back(static_cast<std::uint64_t>(i) << 32 | slot);
                holds(static_cast<std::size_t>(i >> BlockShift));
                ++counts[slot];
                ++member.next;
            }
            for (const std::uint32_t m : walked) {
                Member& member = members[m];
                member.walkFrom = first + count;
                // Its lines are all in the index: one left beyond the lines of the file is not.
                if (member.next < member.end && member.walkFrom < fileCount)
                    putInBucket(m, member.walkFrom);
            }
        }
        window->offsets.resize(counts.size() + 1);
        for (std::size_t i = 0; i < counts.size(); ++i)
            window->offsets[i + 1] = window->offsets[i] + counts[i];
        if (count <= 0)
            return window;
        // Their starts and lengths, in the order of the file: each slot's records in order within it. The lines go
        // to their blocks, and within each block in order; the starts are looked up for each stretch of blocks that
        // holds any, with the one after it.
        const std::int64_t withNext = std::min(count + 1, fileCount - first);
        std::vector<std::size_t> filled(window->offsets.begin(), window->offsets.end() - 1);
        const auto blocks = static_cast<std::size_t>((count + (std::int64_t{1} << BlockShift) - 1) >> BlockShift);
        std::uint32_t before = 0;
        for (std::size_t block = nextHeld(0, blocks, true); block < blocks; block = nextHeld(block + 1, blocks, true))
            before += std::exchange(inBlock[block], before);
        sorted.resize(windowLines.size());
        for (const std::uint64_t line : windowLines)
            sorted[inBlock[static_cast<std::size_t>(line >> (32 + BlockShift))]++] = line;
        windowLines.clear();
        // Each block's lines now end where the next one's begin; each stretch of blocks that hold any in turn.
        std::size_t at = 0;
        // A stretch holds no more lines than the starts looked up at once.
        constexpr std::size_t MostBlocks = std::size_t{1} << (TogetherShift - BlockShift);
        for (std::size_t block = nextHeld(0, blocks, true); block < blocks;) {
            const std::size_t past = std::min(nextHeld(block, blocks, false), block + MostBlocks);
            const std::size_t end = inBlock[past - 1];
            std::fill(inBlock.begin() + static_cast<std::ptrdiff_t>(block),
                      inBlock.begin() + static_cast<std::ptrdiff_t>(past), 0);
            // Those of a block come as their arrays were looked up: they are put in order. Where the arrays were
            // looked up in the order of their lines, as the arrays of a counter are, they come in order already.
            const auto from = sorted.begin() + static_cast<std::ptrdiff_t>(at);
            const auto to = sorted.begin() + static_cast<std::ptrdiff_t>(end);
            if (!std::is_sorted(from, to))
                std::sort(from, to);
            const std::int64_t low = static_cast<std::int64_t>(block) << BlockShift;
            const std::int64_t high = std::min(static_cast<std::int64_t>(past) << BlockShift, count);
            const std::int64_t looked = std::min(high + 1, withNext) - low;
            fileIndex_->GetLineStarts(FileLine{first + low}, looked, starts);
            for (; at < end; ++at) {
                const auto i = static_cast<std::int64_t>(sorted[at] >> 32);
                const auto slot = static_cast<std::uint32_t>(sorted[at]);
                const std::int64_t start = starts[static_cast<std::size_t>(i - low)];
                const std::int64_t next =
                    i + 1 < low + looked ? starts[static_cast<std::size_t>(i + 1 - low)] : fileIndex_->IndexedEnd();
                window->places.push_back({start, std::max<std::int64_t>(0, next - start), filled[slot]++});
            }
            block = nextHeld(past, blocks, true);
        }
        std::fill(heldBlocks.begin(), heldBlocks.begin() + static_cast<std::ptrdiff_t>((blocks + 63) / 64), 0);
        window->records.Resize(window->offsets.back());
        window->byValue.assign(window->offsets.back(), 0);
        return window;
    };

    // Gives the guesses of the members in `due` to their arrays, under one hold of the lock. One whose array was
    // changed meanwhile by another, as by the user's definitions, is left to be checked on its own, and what the pass
    // tested of it is dropped.
    std::vector<std::pair<ArrayInfo*, int>> notified;
    std::vector<std::uint32_t> due;
    const auto give = [&] {
        // Those with nothing new are let go without the lock, which the end of a pass took for all its members
        // again, each given already: every other share waited for it, to no end.
        std::erase_if(due, [&members](std::uint32_t m) {
            Member& member = members[m];
            if (member.tested != member.given || !(member.guess == member.base) || member.notify != 0)
                return false;
            member.due = false;
            return true;
        });
        // One with no definitions yet that its records settled is left to them; one not settled yet keeps its guess
        // until the end of the pass, or until the array is tested on its own, as its definitions are made for it.
        std::erase_if(due, [&members](std::uint32_t m) {
            Member& member = members[m];
            if (member.info)
                return false;
            if (member.guess.resolved && member.array->LeaveSettled()) {
                member.due = false;
                member.given = member.tested;
                member.base = member.guess;
                member.notify = 0;
                return true;
            }
            if (!member.guess.resolved && member.active && !member.owed) {
                member.due = false;
                return true;
            }
            // Made by now where another asked for them.
            member.info = &member.array->Info();
            return false;
        });
        if (due.empty())
            return;
        {
            const WriteLock guard(lock_);
            for (const std::uint32_t m : due) {
                Member& member = members[m];
                member.due = false;
                if (member.array->Checked() != member.given || !(member.info->GuessLocked() == member.base)) {
                    if (member.active) {
                        member.active = false;
                        --active;
                    }
                    continue;
                }
                member.info->TakeGuessLocked(member.guess);
                member.array->SetChecked(member.tested);
                member.given = member.tested;
                member.base = member.guess;
                if (member.notify != 0)
                    notified.emplace_back(member.info, std::exchange(member.notify, 0));
            }
            // Told in order while the lock is held, which they take again at no cost.
            for (const auto& [info, flags] : notified)
                info->Notify(flags);
        }
        notified.clear();
        due.clear();
    };
    const auto makeDue = [&](std::uint32_t m) {
        if (!std::exchange(members[m].due, true))
            due.push_back(m);
    };
    // The guesses of the members still tested go to their arrays every million lines or so, and so do the lines
    // tested.
    constexpr std::size_t GivenEvery = 64;
    std::size_t windowsTested = 0;

    // Tests a window's records in order, against each member's own guess; an array with a line to read through the
    // value reader, or whose lines before these were passed over, is tested at the array itself.
    std::vector<std::uint32_t> alone;
    std::vector<std::size_t> byValue;
    const auto test = [&](TogetherWindow& window) {
        const std::size_t slotCount = window.members.size();
        for (std::size_t slot = 0; slot < slotCount && !stop.stop_requested(); ++slot) {
            const std::uint32_t m = window.members[slot];
            Member& member = members[m];
            const std::size_t begin = window.offsets[slot];
            const std::size_t end = window.offsets[slot + 1];
            if (!member.active || begin == end)
                continue;
            if (member.tested != window.fromLine[slot] ||
                std::find(window.byValue.begin() + static_cast<std::ptrdiff_t>(begin),
                          window.byValue.begin() + static_cast<std::ptrdiff_t>(end),
                          1) != window.byValue.begin() + static_cast<std::ptrdiff_t>(end)) {
                alone.push_back(static_cast<std::uint32_t>(slot));
                member.owed = true;
                makeDue(m);
                continue;
            }
            int notify = 0;
            const std::size_t taken = member.guess.Test(window.records, begin, end, following, notify);
            member.tested += static_cast<std::int64_t>(taken);
            member.notify |= notify;
            if (taken < end - begin || member.guess.resolved) {
                member.active = false;
                --active;
            }
            if (!member.active || member.notify != 0 || member.guess.changes != 0)
                makeDue(m);
        }
        if (++windowsTested % GivenEvery == 0)
            for (std::uint32_t m = 0; m < members.size(); ++m)
                if (members[m].active && members[m].tested != members[m].given)
                    makeDue(m);
        if (stop.stop_requested())
            return;
        give();
        for (const std::uint32_t slot : alone) {
            Member& member = members[window.members[slot]];
            if (!member.active || !member.info)
                continue;
            // The stretches between the lines tested and these are passed over as the index folded them; where one
            // may change more than the count, the array is left to be checked on its own.
            if (member.array->Checked() != window.fromLine[slot])
                PassStretches(*member.array, window.fromLine[slot], year);
            if (member.array->Checked() != window.fromLine[slot]) {
                member.active = false;
                --active;
                continue;
            }
            byValue.clear();
            for (std::size_t k = window.offsets[slot]; k < window.offsets[slot + 1]; ++k)
                if (window.byValue[k])
                    byValue.push_back(k);
            if (!TestRecords(*member.array, window.records, window.offsets[slot], window.offsets[slot + 1], byValue,
                             window.fromLine[slot], stop)) {
                member.active = false;
                --active;
                continue;
            }
            // It goes on against the array's guess as it is now.
            const ReadLock guard(lock_);
            member.tested = member.array->Checked();
            member.given = member.tested;
            member.guess = member.info->GuessLocked();
            member.base = member.guess;
        }
        alone.clear();
    };
    // At the end of the pass, what is left of each guess goes to its array.
    const auto finish = [&] {
        for (std::uint32_t m = 0; m < members.size(); ++m) {
            members[m].owed = true;
            makeDue(m);
        }
        give();
    };
    // Most arrays settle on the record after the first TestedOneByOne, or never: an array whose lines are in the
    // windows read as far as that record, which is not tested yet, waits for its verdict, and no window is read
    // ahead for such arrays alone, which would hold and read what is not tested. The windows still come in order.
    const auto wanted = [&] {
        return std::any_of(members.begin(), members.end(), [](const Member& member) {
            return member.active && member.next < member.end &&
                   !(member.tested <= ArrayInfo::TestedOneByOne && member.next > ArrayInfo::TestedOneByOne);
        });
    };

    // The pass goes on while a few of its arrays are left, or any whose lines its walks take: by itself, after the
    // passes, such an array would walk the IDs of every line again, on one thread, one array after another.
    const auto goesOn = [&] {
        return active >= CheckedTogether ||
               (active > 0 && std::any_of(members.begin(), members.end(),
                                          [](const Member& member) { return member.active && member.walked; }));
    };

    std::atomic<bool> cancel{false};
    std::size_t w = 0;
    const auto nextWindow = [&] {
        while (w < buckets.size() && buckets[w].empty())
            ++w;
        return w < buckets.size();
    };
    if (!helpers) {
        // A pass of its own on a helper reads each window itself, then tests it.
        while (!stop.stop_requested() && goesOn() && nextWindow()) {
            std::unique_ptr<TogetherWindow> window = collect(w++);
            ReadTogether(*window, 0, window->places.size(), year, cancel, file.get(), &scratch.buffer);
            test(*window);
            spare.push_back(std::move(window));
        }
        if (!stop.stop_requested())
            finish();
        return;
    }
    // A few windows are read ahead on the helpers while this thread tests the one before.
    struct Ahead {
        std::unique_ptr<TogetherWindow> window;
        /// A window that the test waits for at once is read in parts on several helpers.
        std::vector<std::future<void>> reads;
    };
    std::deque<Ahead> ahead;
    const platform::ScopeExit drain([&]() noexcept {
        cancel = true;
        for (Ahead& window : ahead)
            for (std::future<void>& read : window.reads)
                if (read.valid())
                    read.wait();
    });
    const auto plan = [&] {
        if (!nextWindow())
            return false;
        auto window = collect(w++);
        TogetherWindow& read = *window;
        // A part of a window is a few thousand lines at least.
        constexpr std::size_t FewestInPart = 2048;
        const std::size_t places = read.places.size();
        const std::size_t parts =
            ahead.empty() ? std::clamp<std::size_t>(places / FewestInPart, 1, helpers->Threads()) : 1;
        Ahead next{std::move(window), {}};
        for (std::size_t part = 0; part < parts; ++part) {
            const std::size_t from = places * part / parts;
            const std::size_t to = places * (part + 1) / parts;
            next.reads.push_back(helpers->Run([this, &read, from, to, year, &cancel, &file] {
                ReadTogether(read, from, to, year, cancel, file.get());
            }));
        }
        ahead.push_back(std::move(next));
        return true;
    };
    // Most arrays settle on their 101st record, or never: the first window is read on its own, so that the helpers
    // do not read, and hold, what would not be tested.
    plan();
    for (bool first = true; !ahead.empty() && !stop.stop_requested() && goesOn(); first = false) {
        for (std::future<void>& read : ahead.front().reads)
            read.get();
        std::unique_ptr<TogetherWindow> window = std::move(ahead.front().window);
        ahead.pop_front();
        test(*window);
        spare.push_back(std::move(window));
        while (ahead.size() <= (first ? 0 : helpers->Threads()) && (ahead.empty() || wanted()) && plan()) {
        }
    }
    if (!stop.stop_requested())
        finish();
}

void DataFile::ReadTogether(TogetherWindow& window, std::size_t from, std::size_t to, int year,
                            const std::atomic<bool>& cancel, const platform::File* file, CheckBuffer* own) const
{
    // The pass's own room for the blocks, or else the thread's, up to a quarter of a megabyte, kept from window to
    // window rather than made for each.
    thread_local CheckBuffer threadBuffer;
    CheckBuffer& buffer = own ? *own : threadBuffer;
    const std::vector<TogetherWindow::Place>& places = window.places;
    for (std::size_t i = from; i < to && !cancel.load(std::memory_order_relaxed);) {
        if (!file || places[i].length > CheckBlock) {
            // A line longer than a block is read field by field.
            window.byValue[places[i].record] = 1;
            ++i;
            continue;
        }
        // As many of the lines that follow as make a block that is read whole.
        std::size_t j = i + 1;
        for (std::int64_t held = places[i].length; j < to; ++j) {
            held += places[j].length;
            if (!JoinsBlock(places[j].start + places[j].length - places[i].start, held))
                break;
        }
        ReadBlockOfLines(*file, std::span<const TogetherWindow::Place>(places.data() + i, j - i), year, buffer,
                         [&](const TogetherWindow::Place& place, const TestedRecord* record) {
                             if (record)
                                 window.records.Set(place.record, *record);
                             else
                                 window.byValue[place.record] = 1;
                         });
        i = j;
    }
}

void DataFile::CheckRecords(ArrayIndex& array, TaskPool& helpers, const std::stop_token& stop)
{
    // A settled array's records would be read to no end.
    if (array.Info().Resolved())
        return;
    const std::int64_t end = std::min(array.Count(), array.Checked() + CheckTurn);
    const int year = CurrentYear();
    while (!stop.stop_requested()) {
        const std::int64_t upTo = PassStretches(array, end, year);
        const std::int64_t from = array.Checked();
        if (from >= end || !CheckRange(array, from, std::min(upTo, end), year, helpers, stop))
            return;
    }
}

std::int64_t DataFile::PassStretches(ArrayIndex& array, std::int64_t end, int year)
{
    if (!isAscii_ || summaries_.Empty())
        return end;
    ArrayInfo& info = array.Info();
    while (true) {
        const std::int64_t from = array.Checked();
        std::int64_t start;
        {
            const ReadLock guard(lock_);
            if (from >= array.Count())
                return end;
            start = fileIndex_->GetLineStart(array.FileLineOf(from));
        }
        const TimeSummaries::Found found = summaries_.Find(array.ArrayId(), start);
        if (!found.stretch) {
            if (found.next < 0)
                return end;
            // The records up to the next stretch are read.
            const ReadLock guard(lock_);
            const std::int64_t next = ArrayLineFrom(array, found.next);
            return next > from ? next : end;
        }
        const TimeStretch& stretch = *found.stretch;
        if (stretch.year != year || !Holds(array, from, stretch) || !info.PassStretch(stretch))
            return from + stretch.count;
        array.SetChecked(from + stretch.count);
    }
}

std::int64_t DataFile::ArrayLineFrom(const ArrayIndex& array, std::int64_t start) const
{
    std::int64_t low = 0;
    std::int64_t high = fileIndex_->Count();
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (fileIndex_->GetLineStart(FileLine{middle}) < start)
            low = middle + 1;
        else
            high = middle;
    }
    return low < fileIndex_->Count() ? array.GetArrayLineOf(FileLine{low}).value : -1;
}

bool DataFile::Holds(const ArrayIndex& array, std::int64_t from, const TimeStretch& stretch) const
{
    const ReadLock guard(lock_);
    const std::int64_t last = from + stretch.count - 1;
    if (last >= array.Count())
        return false;
    const FileLine lastLine = array.FileLineOf(last);
    if (fileIndex_->GetLineStart(lastLine) != stretch.lastStart)
        return false;
    // The last line's bytes reach to the next line's start, as the check reads them, or to the end of the index.
    const std::int64_t lastEnd = lastLine.value + 1 < fileIndex_->Count()
                                     ? fileIndex_->GetLineStart(FileLine{lastLine.value + 1})
                                     : fileIndex_->IndexedEnd();
    return lastEnd == stretch.lastEnd;
}

bool DataFile::CheckRange(ArrayIndex& array, std::int64_t from, std::int64_t end, int year, TaskPool& helpers,
                          const std::stop_token& stop)
{
    if (end <= from)
        return false;
    std::atomic<bool> cancel{false};
    // Most arrays settle on their 101st record, or never: until then one stretch at a time, so that the helpers do
    // not read, and hold, what would not be tested. Final-storage records are all read through the value reader, on
    // this thread: a stretch at a time too, so that the other arrays get their turns.
    if (end - from <= CheckStretch || array.Info().Tested() <= 100 || !isAscii_) {
        CheckedStretch stretch{from, std::min(end, from + CheckStretch)};
        ReadStretch(array, stretch, year, stop, cancel);
        return TestStretch(array, stretch, stop);
    }
    // The stretches are read and tested on the helpers, a few ahead of the one whose results are taken, in order.
    struct Ahead {
        std::unique_ptr<CheckedStretch> stretch;
        std::future<void> read;
    };
    std::deque<Ahead> ahead;
    const platform::ScopeExit drain([&]() noexcept {
        cancel = true;
        for (Ahead& stretch : ahead)
            if (stretch.read.valid())
                stretch.read.wait();
    });
    std::int64_t planned = from;
    const auto plan = [&] {
        auto stretch = std::make_unique<CheckedStretch>(CheckedStretch{planned, std::min(end, planned + CheckStretch)});
        planned = stretch->to;
        CheckedStretch& read = *stretch;
        ahead.push_back({std::move(stretch), helpers.Run([this, &array, &read, year, &stop, &cancel] {
                             ReadStretch(array, read, year, stop, cancel);
                         })});
    };
    while (planned < end && ahead.size() <= helpers.Threads())
        plan();
    while (!ahead.empty()) {
        ahead.front().read.get();
        const std::unique_ptr<CheckedStretch> stretch = std::move(ahead.front().stretch);
        ahead.pop_front();
        if (planned < end)
            plan();
        if (!TestStretch(array, *stretch, stop))
            return false;
    }
    return true;
}

void DataFile::WakeCheck()
{
    const std::lock_guard guard(wakeMutex_);
    ++wakeUps_;
    if (rest_)
        rest_->request_stop();
}

bool DataFile::WaitForWork(const std::stop_token& stop)
{
    while (true) {
        std::uint64_t seen;
        {
            const std::lock_guard guard(wakeMutex_);
            seen = wakeUps_;
        }
        bool waiting = false;
        {
            const ReadLock guard(lock_);
            for (std::size_t i = 0; i < indexed_.size() && !waiting; ++i)
                waiting = !LeftToDefinitions(*indexed_[i]) && indexed_[i]->CheckState() == 2;
        }
        if (waiting)
            return true;
        const DataState state = state_;
        if (!(indexRunning_ || update_ || state == DataState::Analysing || state == DataState::Indexing))
            return false;
        // The rest ends early when lines come or the index ends: the check keeps up with the index, not a second
        // behind it.
        std::stop_source rest;
        const std::stop_callback forward(stop, [&] { rest.request_stop(); });
        {
            const std::lock_guard guard(wakeMutex_);
            if (wakeUps_ != seen)
                continue;
            rest_ = &rest;
        }
        platform::Sleep(PollPause, rest.get_token());
        {
            const std::lock_guard guard(wakeMutex_);
            rest_ = nullptr;
        }
        if (stop.stop_requested())
            return true;
    }
}

} // namespace engine
