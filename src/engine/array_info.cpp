#include "engine/array_info.h"

#include "engine/index_lock.h"
#include "engine/time_summary.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

namespace {

constexpr std::array<DateCandidates, 4> InitialCandidates = {Dc(1), Dc(1) | Dc(2), Dc(1) | Dc(2) | Dc(3),
                                                             Dc(1) | Dc(2) | Dc(3) | Dc(4)};

/// Truncates a part's value into 0..65535, or fails.
std::optional<int> Small(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double truncated = std::trunc(value);
    if (truncated < 0 || truncated > 65535)
        return std::nullopt;
    return static_cast<int>(truncated);
}

} // namespace

int CurrentYear()
{
    return platform::DecodeDate(platform::Now()).year;
}

void TestValue(TestedRecord& record, int field, double value, int year)
{
    // A value that cannot be made an integer fails as one that cannot be read.
    if (!(std::abs(value) < 9.2e18)) {
        FailField(record, field);
        return;
    }
    // Exact, and so is the fraction, as a number that is not whole is below 2^52.
    const auto whole = static_cast<std::int64_t>(value);
    const double fraction = value - static_cast<double>(whole);
    std::int64_t rounded = whole;
    // Halves to even, as platform::Round64.
    if (std::abs(fraction) > 0.5 || (std::abs(fraction) == 0.5 && (whole & 1) != 0))
        rounded += fraction < 0 ? -1 : 1;
    TestField(record, field, rounded, fraction == 0, year);
}

TestedRecord TestRecord(const std::array<double, 4>& values, const std::array<bool, 4>& failed, int year)
{
    TestedRecord record;
    for (int n = 1; n <= 4; ++n)
        if (failed[n - 1])
            FailField(record, n);
        else
            TestValue(record, n, values[n - 1], year);
    return record;
}

void TestedRecords::Reserve(std::size_t count)
{
    fails_.reserve(count);
    counted_.reserve(count);
    rounded_.reserve(count);
}

void TestedRecords::Clear()
{
    fails_.clear();
    counted_.clear();
    rounded_.clear();
}

void TestedRecords::Resize(std::size_t count)
{
    fails_.resize(count);
    counted_.resize(count);
    rounded_.resize(count);
}

void TestedRecords::Set(std::size_t i, const TestedRecord& record)
{
    fails_[i] = record.fails;
    counted_[i] = record.counted;
    rounded_[i] = record.rounded;
}

void TestedRecords::Add(const TestedRecord& record)
{
    fails_.push_back(record.fails);
    counted_.push_back(record.counted);
    rounded_.push_back(record.rounded);
}

// ---- FieldInfo

FieldUse FieldInfo::Use() const
{
    const ReadLock guard(*lock_);
    return use_;
}

void FieldInfo::SetUse(FieldUse use)
{
    {
        const WriteLock guard(*lock_);
        if (use == use_)
            return;
        use_ = use;
        candidates_ = DcFixed;
    }
    Changed();
}

double FieldInfo::Value() const
{
    const ReadLock guard(*lock_);
    return value_;
}

void FieldInfo::SetValue(double value)
{
    {
        const WriteLock guard(*lock_);
        if (value == value_)
            return;
        value_ = value;
        candidates_ = DcFixed;
    }
    Changed();
}

int FieldInfo::Index() const
{
    const ReadLock guard(*lock_);
    return index_;
}

void FieldInfo::SetIndex(int index)
{
    const WriteLock guard(*lock_);
    index_ = index;
}

DateCandidates FieldInfo::Candidates() const
{
    const ReadLock guard(*lock_);
    return candidates_;
}

void FieldInfo::SetCandidates(DateCandidates candidates)
{
    const WriteLock guard(*lock_);
    candidates_ = candidates;
}

void FieldInfo::BeginUpdate()
{
    const WriteLock guard(*lock_);
    ++updateCount_;
}

void FieldInfo::EndUpdate()
{
    bool notify = false;
    {
        const WriteLock guard(*lock_);
        if (updateCount_ > 0) {
            --updateCount_;
            if (updateCount_ == 0 && changesPending_) {
                changesPending_ = false;
                notify = true;
            }
        }
    }
    if (notify && owner_)
        owner_->NotifyChange(PartChanged);
}

void FieldInfo::Changed()
{
    {
        const WriteLock guard(*lock_);
        if (updateCount_ > 0) {
            changesPending_ = true;
            return;
        }
    }
    if (owner_)
        owner_->NotifyChange(PartChanged);
}

void FieldInfo::Assign(const FieldInfo& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    {
        const WriteLock guard(*lock_);
        SetUse(source.Use());
        SetValue(source.Value());
        SetIndex(source.Index());
        SetCandidates(source.Candidates());
    }
    EndUpdate();
}

double FieldInfo::GetPartValue(std::int64_t arrayLine, double fallback) const
{
    FieldUse use;
    double value;
    int index;
    {
        const ReadLock guard(*lock_);
        use = use_;
        value = value_;
        index = index_;
    }
    switch (use) {
    case FieldUse::None: return fallback;
    case FieldUse::Value: return value;
    case FieldUse::Index: return owner_ && owner_->ValueOf ? owner_->ValueOf(arrayLine, index) : 0;
    }
    return fallback;
}

// ---- ArrayInfo

ArrayInfo::ArrayInfo(IndexLock& lock, int arrayId, std::vector<std::string> headerFieldNames)
    : lock_(lock), arrayId_(arrayId), fieldNames_(std::move(headerFieldNames))
{
    for (FieldInfo& part : parts_) {
        part.lock_ = &lock_;
        part.owner_ = this;
    }
    // Not shared yet: made on first use, perhaps by a thread that reads under the lock, which must not wait to write.
    ResetUnlocked();
}

void ArrayInfo::Reset()
{
    const WriteLock guard(lock_);
    ResetUnlocked();
}

void ArrayInfo::ResetUnlocked()
{
    first_ = true;
    final_ = false;
    resolved_ = false;
    tested_ = 0;
    timeFromFsl_ = false;
    prev_.fill(0);
    diff_.fill(0);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        parts_[i].use_ = FieldUse::None;
        parts_[i].candidates_ = InitialCandidates[i];
    }
}

void ArrayInfo::TakeGuess(const ArrayInfo& from)
{
    prev_ = from.prev_;
    diff_ = from.diff_;
    first_ = from.first_;
    final_ = from.final_;
    resolved_ = from.resolved_;
    tested_ = from.tested_;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        parts_[i].use_ = from.parts_[i].use_;
        parts_[i].value_ = from.parts_[i].value_;
        parts_[i].index_ = from.parts_[i].index_;
        parts_[i].candidates_ = from.parts_[i].candidates_;
    }
}

std::vector<std::string> ArrayInfo::GetFieldNames() const
{
    const ReadLock guard(lock_);
    return fieldNames_;
}

std::string ArrayInfo::GetFieldName(int item) const
{
    const ReadLock guard(lock_);
    if (item < 0 || item >= static_cast<int>(fieldNames_.size()))
        return {};
    return fieldNames_[item];
}

void ArrayInfo::SetFieldName(int itemId, const std::string& name)
{
    if (itemId < 1)
        return;
    const WriteLock guard(lock_);
    while (static_cast<int>(fieldNames_.size()) < itemId)
        fieldNames_.push_back("(Field " + std::to_string(fieldNames_.size()) + ")");
    fieldNames_[itemId - 1] = name;
}

void ArrayInfo::ClearFieldNames()
{
    const WriteLock guard(lock_);
    fieldNames_.clear();
}

bool ArrayInfo::Resolved() const
{
    const ReadLock guard(lock_);
    return resolved_;
}

void ArrayInfo::SetResolved(bool resolved)
{
    const WriteLock guard(lock_);
    resolved_ = resolved;
}

void ArrayInfo::Settle(const std::function<void()>& change)
{
    const WriteLock guard(lock_);
    resolved_ = true;
    change();
}

bool ArrayInfo::Final() const
{
    const ReadLock guard(lock_);
    return final_;
}

void ArrayInfo::SetFinal(bool final)
{
    const WriteLock guard(lock_);
    final_ = final;
}

bool ArrayInfo::TimeFromFsl() const
{
    const ReadLock guard(lock_);
    return timeFromFsl_;
}

void ArrayInfo::SetTimeFromFsl(bool fromFsl)
{
    const WriteLock guard(lock_);
    timeFromFsl_ = fromFsl;
}

std::int64_t ArrayInfo::Tested() const
{
    const ReadLock guard(lock_);
    return tested_;
}

std::int64_t ArrayInfo::Diff(int field) const
{
    const ReadLock guard(lock_);
    return field >= 1 && field <= 4 ? diff_[field] : 0;
}

void ArrayInfo::NotifyChange(int flags)
{
    int pending;
    {
        const WriteLock guard(lock_);
        pendingFlags_ |= flags;
        pending = std::exchange(pendingFlags_, 0);
    }
    if (OnChange)
        OnChange(pending);
}

void ArrayInfo::Remove(TimePart part, bool forward, int field)
{
    const WriteLock guard(lock_);
    TimeGuess guess = GuessLocked();
    guess.Remove(part, forward, field);
    TakeGuessLocked(guess);
}

TimeGuess TimeGuess::Fresh()
{
    TimeGuess guess;
    for (std::size_t p = 0; p < guess.parts.size(); ++p)
        guess.parts[p].candidates = InitialCandidates[p];
    return guess;
}

TimeGuess ArrayInfo::GuessLocked() const
{
    TimeGuess guess;
    for (std::size_t p = 0; p < parts_.size(); ++p)
        guess.parts[p] = {parts_[p].candidates_, parts_[p].use_, parts_[p].index_};
    guess.prev = prev_;
    guess.diff = diff_;
    guess.tested = tested_;
    guess.first = first_;
    guess.final = final_;
    guess.resolved = resolved_;
    return guess;
}

void ArrayInfo::TakeGuessLocked(TimeGuess& guess)
{
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        parts_[p].candidates_ = guess.parts[p].candidates;
        parts_[p].use_ = guess.parts[p].use;
        parts_[p].index_ = guess.parts[p].index;
    }
    prev_ = guess.prev;
    diff_ = guess.diff;
    tested_ = guess.tested;
    first_ = guess.first;
    final_ = guess.final;
    resolved_ = guess.resolved;
    const std::uint8_t changes = std::exchange(guess.changes, 0);
    for (std::uint8_t i = 0; i < changes; ++i)
        parts_[guess.changed[i]].Changed();
}

platform::DateTime ArrayInfo::GetDateTime(std::int64_t arrayLine) const
{
    const double yearValue = GetTimeField(TimePart::Year).GetPartValue(arrayLine, CurrentYear());
    if (!std::isfinite(yearValue) || std::trunc(yearValue) < 0 || std::trunc(yearValue) > 65535)
        throw platform::EConvertError("Range check error");
    const int year = static_cast<int>(std::trunc(yearValue));

    const auto part = [&](TimePart which, double fallback) -> std::optional<double> {
        try {
            return GetTimeField(which).GetPartValue(arrayLine, fallback);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const auto small = [](std::optional<double> value, int fallback) {
        const auto result = value ? Small(*value) : std::nullopt;
        return result ? *result : fallback;
    };
    const int day = small(part(TimePart::Day, 1), 1);
    const int hm = small(part(TimePart::HourMinute, 0), 0);
    const auto secondsValue = part(TimePart::Seconds, 0);
    const int seconds = small(secondsValue, 0);
    int milliseconds = 0;
    if (secondsValue && Small(*secondsValue)) {
        const double fraction = *secondsValue - std::trunc(*secondsValue);
        milliseconds = platform::Round(fraction * 1000);
    }

    const int minute = hm % 100;
    int hour = hm / 100;
    const int extraDays = hour / 24;
    hour %= 24;
    const platform::DateTime date = platform::EncodeDate(year, 1, 1) + day - 1;
    if (minute >= 60 || seconds >= 60 || milliseconds < 0 || milliseconds > 1000)
        return date;
    // A fraction that rounds up to a whole second carries into the time of day.
    const double dayMilliseconds = ((hour * 60.0 + minute) * 60.0 + seconds) * 1000.0 + milliseconds;
    return date + extraDays + dayMilliseconds / platform::MillisecondsPerDay;
}

int ArrayInfo::TestLocked(const TestedRecord& record, bool following)
{
    TimeGuess guess = GuessLocked();
    const int notify = guess.Test(record, following);
    TakeGuessLocked(guess);
    return notify;
}

void ArrayInfo::UpdateCandidates(std::int64_t arrayLine)
{
    if (Resolved())
        return;
    std::array<double, 4> values{};
    std::array<bool, 4> failed{};
    for (int n = 1; n <= 4; ++n) {
        try {
            values[n - 1] = ValueOf ? ValueOf(arrayLine, n) : 0.0;
        } catch (const std::exception&) {
            failed[n - 1] = true;
        }
    }
    const TestedRecord record = TestRecord(values, failed, CurrentYear());
    const bool following = IsFollowing && IsFollowing();
    int notify = 0;
    {
        const WriteLock guard(lock_);
        if (resolved_)
            return; // settled meanwhile
        notify = TestLocked(record, following);
    }
    if (notify)
        NotifyChange(notify);
}

std::size_t ArrayInfo::UpdateCandidates(const TestedRecords& records, std::size_t from, std::size_t to)
{
    // Whether the file is followed is asked once: only the user changes it.
    const bool following = IsFollowing && IsFollowing();
    // The lock is taken for a run of records, not for each: the main thread waits a little longer, once.
    constexpr std::size_t Run = 1 << 16;
    std::size_t at = from;
    while (at < to) {
        int notify = 0;
        {
            const WriteLock guard(lock_);
            if (resolved_)
                return at - from;
            at = TestRunLocked(records, at, std::min(to, at + Run), following, notify);
            if (resolved_ && !notify)
                return at - from;
        }
        if (notify)
            NotifyChange(notify);
    }
    return at - from;
}

std::size_t ArrayInfo::UpdateCandidatesLocked(const TestedRecords& records, std::size_t from, std::size_t to,
                                              bool following, int& notify)
{
    TimeGuess guess = GuessLocked();
    const std::size_t tested = guess.Test(records, from, to, following, notify);
    TakeGuessLocked(guess);
    return tested;
}

std::size_t ArrayInfo::TestRunLocked(const TestedRecords& records, std::size_t at, std::size_t end, bool following,
                                     int& notify)
{
    TimeGuess guess = GuessLocked();
    at = guess.TestRun(records, at, end, following, notify);
    TakeGuessLocked(guess);
    return at;
}

bool ArrayInfo::PassStretch(const TimeStretch& stretch)
{
    const bool following = IsFollowing && IsFollowing();
    const WriteLock guard(lock_);
    TimeGuess guess = GuessLocked();
    if (!guess.PassStretch(stretch, following))
        return false;
    TakeGuessLocked(guess);
    return true;
}

void ArrayInfo::ResolveCandidates()
{
    const bool following = IsFollowing && IsFollowing();
    int notify = 0;
    {
        const WriteLock guard(lock_);
        notify = ResolveLocked(following);
    }
    if (notify)
        NotifyChange(notify);
}

int ArrayInfo::ResolveLocked(bool following)
{
    TimeGuess guess = GuessLocked();
    const int notify = guess.Resolve(following);
    TakeGuessLocked(guess);
    return notify;
}

// ---- TimeGuess

bool TimeGuess::IsCandidate(TimePart part, int field) const
{
    return field >= 0 && field <= 7 && (parts[static_cast<int>(part)].candidates & Dc(field)) != 0;
}

std::uint32_t TimeGuess::CandidateBytes() const
{
    std::uint32_t bytes = 0;
    for (int p = 0; p < 4; ++p)
        bytes |= std::uint32_t{parts[p].candidates} << (8 * p);
    return bytes;
}

void TimeGuess::Remove(TimePart part, bool forward, int field)
{
    if (field < 0 || field > 4)
        return;
    Part& info = parts[static_cast<int>(part)];
    info.candidates = static_cast<DateCandidates>(info.candidates & ~Dc(field));
    const int p = static_cast<int>(part);
    if (forward) {
        if (part != TimePart::Seconds && field < 4)
            Remove(static_cast<TimePart>(p + 1), true, field + 1);
    } else {
        if (part != TimePart::Year && field > 0)
            Remove(static_cast<TimePart>(p - 1), false, field - 1);
    }
}

void TimeGuess::SetUse(TimePart part, FieldUse use)
{
    Part& info = parts[static_cast<int>(part)];
    if (use == info.use)
        return;
    info.use = use;
    info.candidates = DcFixed;
    if (changes < changed.size())
        changed[changes++] = static_cast<std::uint8_t>(part);
}

int TimeGuess::Test(const TestedRecord& record, bool following)
{
    for (int n = 1; n <= 4; ++n) {
        if (!(record.counted & (1u << (n - 1))))
            continue;
        // The first record's later fields add their whole values.
        if (!first || n > 1)
            diff[n] += std::abs(prev[n] - record.rounded[n - 1]);
        prev[n] = record.rounded[n - 1];
    }
    first = false;
    if (record.fails & CandidateBytes()) {
        // In the order of the fields, then of the parts: a field that a cascade took already cascades no further.
        for (int n = 1; n <= 4; ++n)
            for (int p = 0; p < 4; ++p) {
                const auto part = static_cast<TimePart>(p);
                if (IsCandidate(part, n) && (record.fails >> (8 * p) & Dc(n)))
                    Remove(part, true, n);
            }
    }
    // Most records leave the resolution as it is, but for the count: those are told apart by the candidates alone.
    if (Quiet(CandidateBytes(), tested + 1 > 100 || final, following)) {
        ++tested;
        return 0;
    }
    return Resolve(following);
}

bool TimeGuess::Quiet(std::uint32_t candidates, bool enough, bool following)
{
    const auto year = static_cast<DateCandidates>(candidates);
    const auto day = static_cast<DateCandidates>(candidates >> 8);
    const auto hourMinute = static_cast<DateCandidates>(candidates >> 16);
    const auto seconds = static_cast<DateCandidates>(candidates >> 24);
    const bool removes = enough && ((seconds & hourMinute) || (hourMinute & year) || (hourMinute & day));
    const std::uint32_t withFirst = candidates & 0x02020202u;
    const bool settles = (enough || following) && withFirst != 0 && (withFirst & (withFirst - 1)) == 0;
    return !removes && !settles && candidates != 0;
}

std::size_t TimeGuess::Test(const TestedRecords& records, std::size_t from, std::size_t to, bool following, int& notify)
{
    std::size_t at = from;
    while (at < to && !resolved) {
        int flags = 0;
        at = TestRun(records, at, to, following, flags);
        notify |= flags;
    }
    return at - from;
}

std::size_t TimeGuess::TestRun(const TestedRecords& records, std::size_t at, std::size_t end, bool following,
                               int& notify)
{
    while (at < end && !notify) {
        if (resolved)
            return at;
        notify = Test(records.At(at++), following);
        if (notify || at == end || records.counted_[at - 1] != 0xF)
            continue;
        // Then the records that remove nothing and leave the resolution as it is, until one that may: they only add
        // to the changes and to the count, and are added up as they are passed. Each of them and the record before
        // it count all four fields.
        const std::uint32_t candidates = CandidateBytes();
        const bool enough = tested + 1 > 100 || final;
        if (!Quiet(candidates, enough, following))
            continue;
        // The record that makes more than 100 may resolve.
        const std::size_t last = enough ? end : std::min<std::size_t>(end, at + static_cast<std::size_t>(100 - tested));
        std::array<std::int64_t, 4> climbs{};
        std::size_t quiet = at;
        for (; quiet < last && !(records.fails_[quiet] & candidates) && records.counted_[quiet] == 0xF; ++quiet) {
            const std::array<std::int64_t, 4>& record = records.rounded_[quiet];
            const std::array<std::int64_t, 4>& before = records.rounded_[quiet - 1];
            for (int n = 0; n < 4; ++n)
                climbs[n] += std::abs(record[n] - before[n]);
        }
        if (quiet == at)
            continue;
        for (int n = 1; n <= 4; ++n) {
            diff[n] += climbs[n - 1];
            prev[n] = records.rounded_[quiet - 1][n - 1];
        }
        tested += static_cast<std::int64_t>(quiet - at);
        at = quiet;
    }
    return at;
}

bool TimeGuess::PassStretch(const TimeStretch& stretch, bool following)
{
    if (resolved || first || stretch.count <= 0)
        return false;
    const std::uint32_t candidates = CandidateBytes();
    if (stretch.fails & candidates)
        return false;
    const bool enough = tested + 1 > ArrayInfo::TestedOneByOne || final;
    // The record that makes more than 100 may resolve.
    if (!enough && tested + stretch.count > ArrayInfo::TestedOneByOne)
        return false;
    const auto byte = [&](TimePart part) {
        return static_cast<DateCandidates>(candidates >> (8 * static_cast<int>(part)));
    };
    const DateCandidates hourMinute = byte(TimePart::HourMinute);
    const std::uint32_t withFirst = candidates & 0x02020202u;
    const bool settles = (enough || following) && withFirst != 0 && (withFirst & (withFirst - 1)) == 0;
    if (candidates == 0 || settles || (enough && (byte(TimePart::Seconds) & hourMinute)))
        return false;
    // The changes at each record of the stretch: those before it, the one at its start, and those within it so far.
    std::array<std::int64_t, 5> atStart{};
    for (int n = 1; n <= 4; ++n)
        atStart[n] = diff[n] + std::abs(stretch.first[n] - prev[n]);
    if (enough) {
        for (const auto& [other, step] : {std::pair{TimePart::Year, 2}, std::pair{TimePart::Day, 1}}) {
            const DateCandidates both = hourMinute & byte(other);
            for (int n = 0; n + step <= 4; ++n) {
                const int m = n + step;
                if (!(both & Dc(n)) || !(hourMinute & Dc(m)))
                    continue;
                // Diff[m] > 10 x Diff[n] and Diff[m] > 10 at no record: Diff[m] grows, the difference rises and falls.
                const bool small = atStart[m] + stretch.changes[m] <= 10;
                const __int128 most = static_cast<__int128>(atStart[m]) - 10 * static_cast<__int128>(atStart[n]) +
                                      stretch.peaks[static_cast<std::size_t>(ComparedPair(m, n))];
                if (!small && most > 0)
                    return false;
            }
        }
    }
    for (int n = 1; n <= 4; ++n) {
        diff[n] = atStart[n] + stretch.changes[n];
        prev[n] = stretch.last[n];
    }
    tested += stretch.count;
    return true;
}

int TimeGuess::Resolve(bool following)
{
    if (resolved)
        return 0;
    int notify = 0;
    ++tested;
    const bool enough = tested > 100 || final;
    if (enough) {
        // Taken before any is removed.
        const DateCandidates both = parts[static_cast<int>(TimePart::Seconds)].candidates &
                                    parts[static_cast<int>(TimePart::HourMinute)].candidates;
        for (int n = 4; n >= 0; --n)
            if (both & Dc(n))
                Remove(TimePart::HourMinute, false, n);
        const auto byChanges = [&](TimePart other, int step) {
            for (int n = 4; n >= 0; --n) {
                if (!IsCandidate(TimePart::HourMinute, n) || !IsCandidate(other, n))
                    continue;
                const int m = n + step;
                if (m <= 4 && IsCandidate(TimePart::HourMinute, m) && diff[m] > 10 * diff[n] && diff[m] > 10)
                    Remove(TimePart::HourMinute, false, n);
            }
        };
        byChanges(TimePart::Year, 2);
        byChanges(TimePart::Day, 1);
    }
    int withFirst = 0;
    for (int p = 0; p < 4; ++p)
        withFirst += IsCandidate(static_cast<TimePart>(p), 1) ? 1 : 0;
    if ((enough || following) && withFirst == 1) {
        int n = 1;
        const auto settle = [&](TimePart part) {
            if (IsCandidate(part, n)) {
                parts[static_cast<int>(part)].index = n;
                SetUse(part, FieldUse::Index);
                ++n;
            } else {
                SetUse(part, FieldUse::None);
            }
        };
        settle(TimePart::Year);
        settle(TimePart::Day);
        settle(TimePart::HourMinute);
        if (enough) {
            settle(TimePart::Seconds);
            resolved = true;
        }
        notify = ResolutionChanged;
    }
    if (!resolved && parts[0].candidates == 0 && parts[1].candidates == 0 && parts[2].candidates == 0 &&
        parts[3].candidates == 0) {
        resolved = true;
        notify = ResolutionChanged;
    }
    return notify;
}

} // namespace engine
