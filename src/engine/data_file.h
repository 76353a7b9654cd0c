// The engine's model of the one data file that is open: its header, its label file, the index of every line, one
// index per array ID, the field cache, and the two workers that build and refine the indexes while the user already
// reads the file. It tells of every change through OnChange, always on the main thread.
//
//     engine::IndexLock lock;
//     engine::DataFile file(lock, &owner, &definitions);
//     file.OnChange = [&](engine::FileChange changes, int index) { ... };
//     file.SetFilename("/data/site.dat");
//     ... file.GetLineCount(0), file.GetText({.index = 0, .lineNo = 5, .size = 80}).text ...
//     file.StopWork(); // before the lock, the owner or the definitions go
#pragma once

#include "engine/array_table.h"
#include "engine/index_lock.h"
#include "engine/indexes.h"
#include "engine/label_file.h"
#include "engine/line_fields.h"
#include "engine/line_scanner.h"
#include "engine/manual_definitions.h"
#include "engine/segment_scan.h"
#include "engine/table_header.h"
#include "engine/time_summary.h"
#include "platform/main_thread_queue.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {
class File;
}

namespace engine {

struct CheckedStretch;
struct TogetherWindow;
struct TogetherScratch;
struct CheckBuffer;
struct SegmentPack;
struct LineRun;
class TaskPool;

enum class DataState { Closed = 0, Analysing = 1, Indexing = 2, Indexed = 3 };

/// What changed, as a set of these flags.
using FileChange = std::uint8_t;
inline constexpr FileChange FcRange = 1;
inline constexpr FileChange FcFormat = 2;
inline constexpr FileChange FcCount = 4;
inline constexpr FileChange FcReset = 8;
inline constexpr FileChange FcArrays = 16;

/// What the engine asks of the window that owns it; each runs on the main thread.
class DataFileOwner {
public:
    virtual ~DataFileOwner() = default;
    /// Before a file is closed: stop what reads it, such as graph filling and printing. The engine stops its own
    /// workers itself.
    virtual void StopBackgroundWork() {}
    /// At the end of every reset.
    virtual void EnableViewerPainting() {}
    /// True when indexing starts, false when it ends.
    virtual void ShowBusy(bool /*busy*/) {}
    /// After the header test: a table file has properties, an array-based file time definitions.
    virtual void HeaderSniffed(bool /*valid*/) {}
    /// When the index pass has ended.
    virtual void CheckArraysFound() {}
    /// The followed file no longer holds what was indexed: it is indexed again from its start, just after this.
    virtual void FileRewritten() {}
    /// A worker failed: show the text, then close the main window.
    virtual void WorkerFailed(const std::string& /*message*/) {}
};

struct ArrayEntry {
    std::string name;
    std::shared_ptr<Index> index; ///< The FileIndex for entry 0, else an ArrayIndex.
};

/// A request of the text of one line; see DataFile::GetText.
struct TextRequest {
    bool autoIndex = false; ///< The entry is the array of `arrayId`, not the list entry `index`.
    int index = 0;
    std::int64_t lineNo = 0;
    int arrayId = -1;
    /// A character position, or when negative a field number.
    std::int64_t startPos = 0;
    /// Characters (at most 255), or when negative fields.
    std::int64_t size = 255;
};

/// The full size of a line of the hex dump: its offset, sixteen bytes and their characters, none longer.
inline constexpr std::int64_t HexLineSize = 76;

struct LineText {
    std::string text;
    int arrayId = -1;
    std::int64_t fullSize = 0;
    std::int64_t leftSize = 0;
    std::int64_t arrayLineNo = -1;
    std::int64_t globalLineNo = -1;
    std::vector<std::int64_t> itemMap;
    LineStatus status;
};

/// Raises platform::Exception with `message` unless `condition` holds.
void RaiseIfFalse(bool condition, const std::string& message);

class DataFile {
public:
    /// The lock outlives this object, and so do the owner and the definitions, which may be null.
    explicit DataFile(IndexLock& lock, DataFileOwner* owner = nullptr, const ManualDefinitions* definitions = nullptr);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    /// (changes, position in the arrays list or -1 for the whole file).
    std::function<void(FileChange changes, int index)> OnChange;
    /// An array's time definitions changed; (null, 0) after each pass of the time check. Definitions that nobody has
    /// asked for yet are made when they are, as the check left them, and tell of no change.
    std::function<void(const std::shared_ptr<ArrayIndex>& array, int flags)> OnArrayInfoChange;

    // ---- Opening and closing

    const std::string& Filename() const { return filename_; }
    /// Closes the file that is open and opens this one. Raises a label file's error after the file is open.
    void SetFilename(const std::string& filename);
    /// The file named next is temporary: the next reset deletes it.
    void SetPendingTemporary(bool temporary) { pendingTemporary_ = temporary; }
    bool IsTemporary() const { return isTemporary_; }
    /// Closes the file. With `stopWork` the owner is asked to stop its background work first.
    void Reset(bool stopWork);
    /// Stops and joins the workers. Call it without holding the lock.
    void StopWork();

    bool Update() const { return update_.load(); }
    /// Follows the file while it grows.
    void SetUpdate(bool update) { update_.store(update); }
    IndexStyle GetIndexStyle() const { return indexStyle_; }
    void SetIndexStyle(IndexStyle style) { indexStyle_ = style; }
    bool NextTimeLater() const { return nextTimeLater_; }
    /// Whether the next file opened checks its times only after its first pass.
    void SetNextTimeLater(bool later) { nextTimeLater_ = later; }
    bool CheckTimesLater() const { return checkTimesLater_; }
    bool TextMode() const { return textMode_; }
    /// Opens files as plain text: no format test, the header is not skipped.
    void SetTextMode(bool textMode) { textMode_ = textMode; }
    const std::string& FSLFilename() const { return labels_.Filename(); }
    /// Loads that label file at once; an empty name drops the labels.
    void SetFSLFilename(const std::string& filename);

    bool HexMode() const { return hexMode_.load(); }
    void SetHexMode(bool hex);

    DataState State() const { return state_.load(); }
    /// Indexing or indexed.
    bool IsActive() const;
    bool IsAscii() const { return isAscii_.load(); }
    bool Indexing() const { return indexing_; }
    bool CheckingTimes() const { return checkingTimes_.load(); }
    std::int64_t FileSize() const { return fileSize_.load(); }
    std::int64_t ScanPosition() const { return scanPosition_.load(); }
    std::int64_t BytesSniffed() const { return bytesSniffed_.load(); }
    std::int64_t IndexedEnd() const { return fileIndex_->IndexedEnd(); }
    HeaderInfo Header() const;
    /// Fields other than the first that hold a quoted time stamp.
    std::vector<int> ExtraTimeStampFields() const;

    // ---- Arrays and lines

    IndexLock& Lock() const { return lock_; }
    std::vector<ArrayEntry> GetArrayList() const;
    int ArrayCount() const;
    /// The name and the flags of an entry of the arrays list, as GetArrayList gives them, without making an index
    /// for an array that has none yet: a list of millions of arrays is shown entry by entry.
    std::string EntryName(int position) const;
    std::uint8_t EntryFlags(int position) const;
    /// The index of an entry of the arrays list; null past its end.
    std::shared_ptr<Index> GetEntry(int position);
    /// Its lines are read under the read side of Lock(), as are those of the array indexes.
    std::shared_ptr<FileIndex> GetFileIndex() const { return fileIndex_; }
    /// The lines of an entry of the arrays list; in hex mode the lines of the dump.
    std::int64_t GetLineCount(int listIndex) const;
    /// The text of one line: data, plain text or a hex dump of 16 bytes. Raises "Can't auto index id %d with no
    /// index", "Array ID mutated in AutoIndex gettext", and EFileException when the file cannot be read.
    LineText GetText(const TextRequest& request);
    /// Field `item` (0 is the array ID) of line `line` of an entry.
    double GetListValue(int listIndex, std::int64_t line, int item);
    /// The same for a line of an index.
    double GetValue(const Index& index, std::int64_t line, int item);
    /// The date and time of a table file's line, from its quoted time stamp; empty when it has none that reads.
    std::optional<platform::DateTime> GetLineTimeStamp(FileLine line);

    /// The array of a line of an entry; null when there is none.
    std::shared_ptr<ArrayIndex> GetLineArrayInfo(int listIndex, std::int64_t line) const;
    std::shared_ptr<ArrayIndex> FindArrayInfo(int arrayId, std::int64_t arrayLine) const;
    std::shared_ptr<ArrayIndex> FindArrayIndex(int arrayId) const;
    /// Made when missing.
    std::shared_ptr<ArrayIndex> GetArrayIndex(int arrayId);

    /// The bytes of the file from (startLine, startCol) to (endLine, endCol), for the clipboard.
    std::string CopyText(std::int64_t startLine, std::int64_t startCol, std::int64_t endLine, std::int64_t endCol);

    // ---- Time definitions

    /// Applies the stored definitions of this file's arrays.
    void LoadManualDefinitions();
    /// Starts the time check when this file needs one.
    void StartCheckTimes();

private:
    struct Worker;

    std::exception_ptr ResetFile(bool stopWork, bool keepTemporary);
    void ClearArrays();
    /// `knownAscii`: the file is indexed again, and was of that kind.
    void StartIndexing(std::optional<bool> knownAscii = std::nullopt);
    void StartCheckTimesThread();
    void IndexThreadTerminate(std::uint64_t generation);

    void IndexThreadBody(const std::stop_token& stop, std::uint64_t generation, const std::string& filename,
                         IndexStyle style, bool textMode, std::optional<bool> knownAscii);
    bool DetectFormat(const platform::File& file, const std::stop_token& stop, bool textMode, IndexStyle style,
                      std::uint64_t generation, std::optional<bool> knownAscii);
    /// False when the followed file no longer holds what was read: cut shorter, written again or replaced.
    bool ScanFile(const platform::File& file, const std::string& filename, const std::stop_token& stop,
                  IndexStyle style, bool textMode, std::uint64_t generation);
    /// The followed file changed under its index: the same file is indexed again from the start.
    void Reindex(std::uint64_t generation);
    void AddLines(std::span<const ScannedLine> lines, std::int64_t indexedEnd, std::uint64_t generation);
    /// The same with what the scan's threads packed of them, when they did (else null), which it takes.
    void AddLines(std::span<const ScannedLine> lines, SegmentPack* pack, std::int64_t indexedEnd,
                  std::uint64_t generation);
    void CheckTimesBody(const std::stop_token& stop, std::uint64_t generation);
    /// Tests the records of an array that wait, up to a turn's worth; they are read and tested on `helpers`.
    void CheckRecords(ArrayIndex& array, TaskPool& helpers, const std::stop_token& stop);
    /// Passes over the stretches folded by the index from the array's first record that waits on, as long as they
    /// change nothing but the count and the changes; returns where the records that wait next are to be read up to.
    std::int64_t PassStretches(ArrayIndex& array, std::int64_t end, int year);
    /// Under the read lock: the array line of the first file line that starts at or after file offset `start`, or -1
    /// where that line is not the array's or there is none.
    std::int64_t ArrayLineFrom(const ArrayIndex& array, std::int64_t start) const;
    /// Does `stretch` hold the array's lines from `from` on, their bytes as the check would read them?
    bool Holds(const ArrayIndex& array, std::int64_t from, const TimeStretch& stretch) const;
    /// Reads and tests the records [from, end) of an array; false when it is settled or the check stops.
    bool CheckRange(ArrayIndex& array, std::int64_t from, std::int64_t end, int year, TaskPool& helpers,
                    const std::stop_token& stop);
    /// Reads and tests the records of the array lines of `stretch`, on any thread, until `cancel` or `stop`.
    void ReadStretch(const ArrayIndex& array, CheckedStretch& stretch, int year, const std::stop_token& stop,
                     const std::atomic<bool>& cancel) const;
    /// Takes the records of a stretch in order; false when the array is settled or the check stops.
    bool TestStretch(ArrayIndex& array, const CheckedStretch& stretch, const std::stop_token& stop);
    /// Takes records `begin` to `end` of `records` in order as the array's from line `from` on, those at the places
    /// `byValue` (in order, within them) through the value reader; false when the array is settled or the check
    /// stops.
    bool TestRecords(ArrayIndex& array, const TestedRecords& records, std::size_t begin, std::size_t end,
                     std::span<const std::size_t> byValue, std::int64_t from, const std::stop_token& stop);
    /// Where several arrays have records to read that the index folded none of, reads them in one pass over the
    /// file lines that they lie among, rather than each from all the file's blocks, and tests them. `scratches`: the
    /// room of the passes of each of its threads, kept from look to look.
    void CheckTogether(std::span<const std::shared_ptr<ArrayIndex>> arrays, TaskPool& helpers,
                       std::vector<std::unique_ptr<TogetherScratch>>& scratches, const std::stop_token& stop);
    /// The pass over some of those arrays, those whose time is not settled, on any thread: with `helpers`, which read
    /// the windows ahead, else reading each window itself. `scratch` is the room of the thread's passes.
    void CheckGroup(std::span<ArrayIndex* const> arrays, TaskPool* helpers, TogetherScratch& scratch,
                    const std::stop_token& stop);
    /// Reads the records of places `from` to `to` of one window of that pass from `file` (none: each is to be read
    /// through the value reader), on any thread, until `cancel`, into `buffer` where it is given, else into the
    /// thread's own.
    void ReadTogether(TogetherWindow& window, std::size_t from, std::size_t to, int year,
                      const std::atomic<bool>& cancel, const platform::File* file, CheckBuffer* buffer = nullptr) const;
    bool WaitForWork(const std::stop_token& stop);
    /// New lines, or the end of the index: the time check looks again at once.
    void WakeCheck();

    /// From any thread: `array`'s time definitions changed, which the main thread is told of.
    void TellInfoChange(ArrayIndex* array, int flags);
    void DeliverInfoChanges();

    std::shared_ptr<ArrayIndex> GetArrayIndexLocked(int arrayId, std::uint64_t generation);
    ArrayIndex* FindOrMakeLocked(int arrayId, std::uint64_t generation);
    /// Under the write lock: the index of an entry, made for an array of one line that has none yet. With `replay`
    /// its line goes through what the time check has done to the others by now.
    ArrayIndex* IndexOf(std::int64_t position, bool replay);
    /// Under the write lock: a new entry at the end of the list is told.
    void Announce(int position, std::uint64_t generation);
    /// Under the lock: the position of a line within the array of an ID, or -1.
    std::int64_t ArrayLineLocked(int arrayId, FileLine line) const;
    /// One that the setup of the arrays holds.
    ArrayIndex& MakeArray(int arrayId);
    static std::shared_ptr<ArrayIndex> Shared(ArrayIndex* array);
    /// Under the lock: a shared pointer to entry `position` of the arrays list, which has an index.
    std::shared_ptr<Index> SharedEntry(std::size_t position) const;
    LineContext ContextOf(FileLine line);
    /// GetValue; without `cached`, the line is scanned apart from the line cache under the read side of the lock
    /// alone, which a thread that reads already may take again.
    double ReadValue(const Index& index, std::int64_t line, int item, bool cached);
    /// ArraySetup::replay for the arrays of generation `generation`.
    std::int64_t ReplayGuess(std::uint64_t generation, const ArrayIndex& array, ArrayInfo& info, DefinitionsLeft left);
    /// Whether the time check leaves the array to the making of its definitions (ArrayIndex::LeaveToDefinitions):
    /// one of a few records in a file that is not followed, which nobody has asked for yet, or one that the check
    /// left to them as its records settled it (ArrayIndex::LeaveSettled).
    bool LeftToDefinitions(const ArrayIndex& array) const;
    LineText GetLineText(const Index& index, const TextRequest& request);

    int FslNewArray(const std::string& name);
    void FslNewArrayItem(int handle, int itemId, const std::string& name);
    void FslReset();

    /// Runs `call` on the main thread unless the file has been closed since.
    void Post(std::uint64_t generation, std::function<void()> call);
    /// Batch `batch` of count notifications, one for each index that grew and had none waiting: a big file must not
    /// pile notifications up. Each is an Index pointer, or for an array without an index its ID, shifted and marked
    /// in the lowest bits; arrays without an index whose IDs count up, the first and how many.
    void PostCounts(std::vector<std::uint64_t> grown, std::uint64_t batch, std::uint64_t generation);
    void PostChange(FileChange changes, int index, std::uint64_t generation);

    IndexLock& lock_;
    DataFileOwner* owner_;
    const ManualDefinitions* definitions_;
    platform::MainThreadQueue queue_;

    // Guarded by lock_.
    HeaderInfo header_;
    /// The FileIndex, then the arrays in the order found; their names follow from their IDs. A word at most each in a
    /// file of many arrays: fileIndex_ holds the first, setups_ the indexes of the others.
    ArrayTable arrays_;
    /// The arrays with an index of their own, in the order they got it: the time check walks these.
    std::vector<ArrayIndex*> indexed_;
    /// The arrays with an index that the lines met, by the low bits of their IDs, kept from segment to segment: a
    /// file of thousands of arrays meets each of them in every segment, and looking each up in the table again took
    /// a tenth of the time of its few lines there. Under the write lock; emptied wherever arrays leave the table.
    std::vector<std::pair<int, ArrayIndex*>> knownArrays_;
    /// The arrays with an index and lines, as the scan's threads were last told of them, and how many had an index
    /// then: where a segment's later runs are of many arrays, they are told again as the arrays double. Under the
    /// write lock.
    KnownIds knownIds_;
    std::size_t knownTold_ = 0;
    /// The setups that hold the arrays of the list.
    std::vector<std::shared_ptr<ArraySetup>> setups_;
    /// What the arrays made from now on share; made with the first of them.
    std::shared_ptr<ArraySetup> arraySetup_;
    std::shared_ptr<FileIndex> fileIndex_ = std::make_shared<FileIndex>();
    LineCache cache_;
    /// Of the stretches of the first index pass; they guard themselves.
    TimeSummaries summaries_;
    std::vector<int> extraTimeStampFields_;
    std::shared_ptr<const platform::File> file_;
    std::string openName_;

    // The main thread's.
    std::string filename_;
    LabelFile labels_;
    bool pendingTemporary_ = false;
    bool isTemporary_ = false;
    bool nextTimeLater_ = true;
    bool checkTimesLater_ = true;
    bool textMode_ = false;
    bool destroying_ = false;
    bool indexing_ = false;
    IndexStyle indexStyle_ = IndexStyle::DataTime;

    std::atomic<std::uint64_t> generation_{1};
    /// The changes to arrays' time definitions not yet told on the main thread, in the order they came; told together
    /// in one message, as the arrays of a file may be many and an array's settling alone tells several.
    struct InfoChanges {
        /// Up to PerEntry changes of one array, four bits each, the first lowest; a change of larger flags has an
        /// entry of its own, with `count` 0.
        struct Change {
            ArrayIndex* array;
            std::uint32_t flags;
            std::uint32_t count;
        };
        static constexpr std::uint32_t PerEntry = 8;
        /// The setup that holds the arrays of the changes from `first` on.
        struct Holder {
            std::weak_ptr<ArraySetup> setup;
            const ArraySetup* raw;
            std::uint64_t generation;
            std::size_t first;
        };
        std::mutex mutex;
        std::vector<Change> changes;
        std::vector<Holder> holders;
        /// A message to tell them is on its way.
        bool posted = false;
    };
    InfoChanges infoChanges_;
    std::atomic<DataState> state_{DataState::Closed};
    std::atomic<bool> update_{false};
    std::atomic<bool> hexMode_{false};
    std::atomic<bool> isAscii_{false};
    std::atomic<bool> checkingTimes_{false};
    std::atomic<bool> indexRunning_{false};
    std::atomic<std::int64_t> fileSize_{0};
    std::atomic<std::int64_t> scanPosition_{0};
    std::atomic<std::int64_t> bytesSniffed_{0};
    std::atomic<bool> arraysPending_{false};
    /// The generation whose time check has started, and the one whose check has had its last look: an array of one
    /// line is tested when it gets its index.
    std::atomic<std::uint64_t> checkStartedFor_{0};
    std::atomic<std::uint64_t> checkFinalFor_{0};
    std::atomic<int> newestArray_{0};
    /// The last batch of count notifications posted (under the write lock) and the last delivered.
    std::uint64_t countBatch_ = 0;
    std::atomic<std::uint64_t> countsDelivered_{0};

    // One stop request per opened file, for both workers; the time check has one of its own besides, for restarts.
    std::stop_source fileStop_;
    std::mutex workersMutex_;
    std::thread indexThread_;
    std::thread checkThread_;
    std::unique_ptr<Worker> checkWorker_;
    /// What wakes the time check from its rest: a count of wake-ups, and the rest under way.
    std::mutex wakeMutex_;
    std::uint64_t wakeUps_ = 0;
    std::stop_source* rest_ = nullptr;
};

} // namespace engine
