// What the engine knows of one array: the names of its fields and where the four parts of its time come from. When
// nobody has said, the parts are guessed from the records: each part keeps the fields that may still hold it, and
// every record tested rules out the fields whose values cannot be that part.
#pragma once

#include "engine/label_file.h"
#include "platform/date_time.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class IndexLock;
struct TimeStretch;

/// A set of fields that may hold a part: bit 0 marks a part set explicitly, bit N field N after the array ID.
using DateCandidates = std::uint8_t;
inline constexpr DateCandidates DcFixed = 1;
constexpr DateCandidates Dc(int field)
{
    return static_cast<DateCandidates>(1u << field);
}

enum class FieldUse : std::uint8_t { None = 0, Value = 1, Index = 2 };

/// Notification flags of an array's time definitions.
inline constexpr int ResolutionChanged = 1;
inline constexpr int PartChanged = 2;

class ArrayInfo;

/// What the guess needs of one record, read and tested against every part already, on any thread: the tests are the
/// same for every array, and what is left to do with their results is little.
struct TestedRecord {
    /// Fields 1 to 4 rounded, where `counted` has their bit (bit N - 1 for field N).
    std::array<std::int64_t, 4> rounded{};
    /// Bit 8 x part + N: field N failed the part's test or could not be read.
    std::uint32_t fails = 0;
    std::uint8_t counted = 0;
};

/// Records tested in advance, in columns: the guess runs through the first two and reads the others where it must.
class TestedRecords {
public:
    void Reserve(std::size_t count);
    void Add(const TestedRecord& record);
    /// Holds `count`, those past the ones held before of no use until they are set.
    void Resize(std::size_t count);
    void Set(std::size_t i, const TestedRecord& record);
    /// Holds none, keeping its room.
    void Clear();
    std::size_t Size() const { return fails_.size(); }
    TestedRecord At(std::size_t i) const { return {rounded_[i], fails_[i], counted_[i]}; }

private:
    friend struct TimeGuess;
    std::vector<std::uint32_t> fails_;
    std::vector<std::uint8_t> counted_;
    std::vector<std::array<std::int64_t, 4>> rounded_;
};

/// The year that the Year part is tested against.
int CurrentYear();

/// For each set of the four parts, a bit in each one's byte.
inline constexpr auto PartBytes = [] {
    std::array<std::uint32_t, 16> table{};
    for (std::uint32_t parts = 0; parts < 16; ++parts)
        for (int p = 0; p < 4; ++p)
            if (parts & (1u << p))
                table[parts] |= 1u << (8 * p);
    return table;
}();

/// Adds field `field` (1 to 4) of a record, which reads: `rounded` as platform::Round64 has it, whole or not.
inline void TestField(TestedRecord& record, int field, std::int64_t rounded, bool whole, int year)
{
    // The tests as integer arithmetic, the parts failed as one bit in each part's byte: every record of a file goes
    // through here.
    record.rounded[field - 1] = rounded;
    record.counted |= static_cast<std::uint8_t>(1u << (field - 1));
    std::uint32_t failedParts = 0xF;
    if (whole) {
        const auto u = static_cast<std::uint64_t>(rounded);
        failedParts = (rounded - year < 25 && year - rounded < 25 ? 0 : 1) | (u - 1 < 366 ? 0 : 2) |
                      (u <= 2400 && rounded % 100 < 60 ? 0 : 4) | (u < 60 ? 0 : 8);
    }
    record.fails |= PartBytes[failedParts] * Dc(field);
}

/// Adds a field that cannot be read, or not be made an integer.
inline void FailField(TestedRecord& record, int field)
{
    record.fails |= PartBytes[0xF] * Dc(field);
}

/// Adds a field that reads `value`.
void TestValue(TestedRecord& record, int field, double value, int year);
/// Tests fields 1 to 4 of a record against the parts, `year` being the current one; a failed field could not be read.
TestedRecord TestRecord(const std::array<double, 4>& values, const std::array<bool, 4>& failed, int year);

/// How far the guess of an array's time has come: the fields that each part may still be, how the fields changed
/// from record to record, and how many records were tested. ArrayInfo keeps its own under the engine's lock; the time
/// check may test records against a copy, on a thread of its own and holding no lock, and give the copy back.
struct TimeGuess {
    struct Part {
        DateCandidates candidates = 0;
        FieldUse use = FieldUse::None;
        int index = 0;
        bool operator==(const Part&) const = default;
    };
    std::array<Part, 4> parts{};
    std::array<std::int64_t, 5> prev{};
    std::array<std::int64_t, 5> diff{};
    std::int64_t tested = 0;
    bool first = true;
    bool final = false;
    bool resolved = false;
    /// The parts whose use changed since the guess was taken, in the order they changed, each to be told of once.
    /// A part becomes an index once at most, as it then holds no field, and ceases to be one before and after that.
    std::uint8_t changes = 0;
    std::array<std::uint8_t, 12> changed{};

    bool operator==(const TimeGuess&) const = default;

    /// The guess of an array whose definitions are new, before any record.
    static TimeGuess Fresh();

    /// Tests records `from` to `to` in turn until the array is settled, as ArrayInfo::UpdateCandidates does; how many
    /// it tested. The flags to notify of are added to `notify`.
    std::size_t Test(const TestedRecords& records, std::size_t from, std::size_t to, bool following, int& notify);
    /// One record against the candidates, and the resolution after it; notification flags.
    int Test(const TestedRecord& record, bool following);
    /// Tests records from `at` on, up to `end`, until one that sets `notify` or the array is settled; the first
    /// record not tested.
    std::size_t TestRun(const TestedRecords& records, std::size_t at, std::size_t end, bool following, int& notify);
    /// As ArrayInfo::PassStretch.
    bool PassStretch(const TimeStretch& stretch, bool following);
    /// Resolution flags to notify.
    int Resolve(bool following);
    /// Takes field `field` from a part's candidates; the neighbouring parts lose the neighbouring fields.
    void Remove(TimePart part, bool forward, int field);
    /// A change of use leaves the part's candidates fixed.
    void SetUse(TimePart part, FieldUse use);
    bool IsCandidate(TimePart part, int field) const;
    /// The candidates of the four parts, a byte each, Year lowest.
    std::uint32_t CandidateBytes() const;
    /// Would Resolve do no more than count the record? `enough`: this record makes more than 100, or Final.
    static bool Quiet(std::uint32_t candidates, bool enough, bool following);
};

/// One part of the time. Its state is guarded by the engine's lock.
class FieldInfo {
public:
    FieldInfo() = default;
    FieldInfo(const FieldInfo&) = delete;
    FieldInfo& operator=(const FieldInfo&) = delete;

    FieldUse Use() const;
    /// A change makes the candidates [fixed] and notifies.
    void SetUse(FieldUse use);
    double Value() const;
    void SetValue(double value);
    /// The field position in the record; the array ID is position 0.
    int Index() const;
    void SetIndex(int index);
    DateCandidates Candidates() const;
    void SetCandidates(DateCandidates candidates);

    /// Collects changes; the last EndUpdate notifies once if anything changed.
    void BeginUpdate();
    void EndUpdate();
    /// Takes use, value, index and candidates of another part, with one notification.
    void Assign(const FieldInfo& source);

    /// The value of this part for an array line: `fallback` when it has none.
    double GetPartValue(std::int64_t arrayLine, double fallback) const;

private:
    friend class ArrayInfo;
    void Changed();

    // In as few bytes as they fit, for every array has four.
    IndexLock* lock_ = nullptr;
    /// The array whose part this is, told of changes and asked for data; a part of its own has none.
    ArrayInfo* owner_ = nullptr;
    double value_ = 0;
    int updateCount_ = 0;
    int index_ = 0;
    bool changesPending_ = false;
    FieldUse use_ = FieldUse::None;
    DateCandidates candidates_ = 0;
};

class ArrayInfo {
public:
    /// `lock` guards this object. `headerFieldNames` are the names of a table file's header, if any.
    ArrayInfo(IndexLock& lock, int arrayId, std::vector<std::string> headerFieldNames = {});
    ArrayInfo(const ArrayInfo&) = delete;
    ArrayInfo& operator=(const ArrayInfo&) = delete;

    /// Notifications (flags ResolutionChanged, PartChanged); they may come from a worker thread.
    std::function<void(int flags)> OnChange;
    /// Reads field `item` of array line `arrayLine`; may throw.
    std::function<double(std::int64_t arrayLine, int item)> ValueOf;
    /// Is the file being followed?
    std::function<bool()> IsFollowing;

    int ArrayId() const { return arrayId_; }
    /// Forgets all that was guessed or defined.
    void Reset();
    /// Takes what `from` has guessed of the parts and how far, as its own, telling nobody: for definitions that no
    /// other thread sees yet, of the same array, guessed apart under another lock.
    void TakeGuess(const ArrayInfo& from);

    FieldInfo& GetTimeField(TimePart part) { return parts_[static_cast<int>(part)]; }
    const FieldInfo& GetTimeField(TimePart part) const { return parts_[static_cast<int>(part)]; }

    std::vector<std::string> GetFieldNames() const;
    /// The name of field position `item`, or an empty text.
    std::string GetFieldName(int item) const;
    /// Names item `itemId` (1-based, 1 being the array ID), padding the list with "(Field n)" names.
    void SetFieldName(int itemId, const std::string& name);
    void ClearFieldNames();

    /// The date and time of a record. Before any part is settled: 1 January of the current year. Raises
    /// platform::EConvertError for a year that is no calendar year.
    platform::DateTime GetDateTime(std::int64_t arrayLine) const;

    /// Tests one record against the candidates, then ResolveCandidates.
    void UpdateCandidates(std::int64_t arrayLine);
    /// Tests records `from` to `to` in turn as UpdateCandidates would, until the array is settled; returns how many
    /// it tested.
    std::size_t UpdateCandidates(const TestedRecords& records, std::size_t from, std::size_t to);
    /// The same under the write side of the lock, which the caller holds, for the records of many arrays in one
    /// hold; the flags that it is to notify of with Notify, in or out of the lock, are added to `notify`.
    std::size_t UpdateCandidatesLocked(const TestedRecords& records, std::size_t from, std::size_t to, bool following,
                                       int& notify);
    void Notify(int flags) { NotifyChange(flags); }
    /// Under either side of the lock.
    bool ResolvedLocked() const { return resolved_; }
    bool TimeFromFslLocked() const { return timeFromFsl_; }
    void ResolveCandidates();
    /// Takes the records of `stretch`, the next ones to test, in one step when they would add no more than their
    /// count and their changes, record by record; false, having done nothing, when they might do more: always
    /// before the first `TestedOneByOne` records are tested, as the record after them may settle the array.
    bool PassStretch(const TimeStretch& stretch);
    static constexpr std::int64_t TestedOneByOne = 100;

    bool Resolved() const;
    void SetResolved(bool resolved);
    /// Settles the array and then makes `change` to its parts, both under the lock, so that a guess that is under
    /// way cannot overwrite what was defined.
    void Settle(const std::function<void()>& change);
    bool Final() const;
    void SetFinal(bool final);
    bool TimeFromFsl() const;
    void SetTimeFromFsl(bool fromFsl);
    std::int64_t Tested() const;
    std::int64_t Diff(int field) const;

    /// Takes field `field` from a part's candidates; the neighbouring parts lose the neighbouring fields.
    void Remove(TimePart part, bool forward, int field);

    /// The guess as far as it has come, with no changes to tell; under either side of the lock.
    TimeGuess GuessLocked() const;
    /// Makes `guess` its own and tells of the parts whose use changed in it, which it then holds no more; under the
    /// write side of the lock. The resolution flags are the caller's to notify of.
    void TakeGuessLocked(TimeGuess& guess);

private:
    friend class FieldInfo;
    void NotifyChange(int flags);
    /// Under the write side of the lock: the guess's own, told of as TakeGuessLocked does.
    int TestLocked(const TestedRecord& record, bool following);
    std::size_t TestRunLocked(const TestedRecords& records, std::size_t at, std::size_t end, bool following,
                              int& notify);
    int ResolveLocked(bool following);
    void ResetUnlocked();

    IndexLock& lock_;
    int arrayId_;
    std::array<std::int64_t, 5> prev_{};
    std::vector<std::string> fieldNames_;
    bool first_ = true;
    bool final_ = false;
    bool resolved_ = false;
    std::int64_t tested_ = 0;
    int pendingFlags_ = 0;
    bool timeFromFsl_ = false;
    std::array<FieldInfo, 4> parts_;
    std::array<std::int64_t, 5> diff_{};
};

} // namespace engine
