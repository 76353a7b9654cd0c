#include "engine/time_summary.h"

#include "engine/index_lock.h"
#include "engine/line_fields.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {

/// Values beyond this end a stretch: its sums then stay far from overflowing, whatever its length.
constexpr std::int64_t Widest = std::int64_t{1} << 31;

constexpr std::array<bool, 256> Separators = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'\t', '\n', '\r', ' ', ','})
        table[c] = true;
    return table;
}();

constexpr std::int64_t Powers[] = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};

/// Eight bytes from `at`, the first lowest.
[[gnu::always_inline]] inline std::uint64_t Word(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

constexpr std::uint64_t Bytes(std::uint8_t byte)
{
    return 0x0101010101010101u * byte;
}

/// How many of the eight bytes of `word` are digits before the first that is not, and their value.
struct Digits {
    int count;
    std::uint64_t value;
};

[[gnu::always_inline]] inline Digits LeadingDigits(std::uint64_t word)
{
    // A byte is a digit when it and the byte 6 above it both lie in 0x30..0x3F. A carry of that sum runs only into
    // the bytes after the first that is no digit.
    const std::uint64_t high = 0xF0F0F0F0F0F0F0F0u;
    const std::uint64_t other = ((word & high) ^ Bytes(0x30)) | (((word + Bytes(6)) & high) ^ Bytes(0x30));
    const int count = other == 0 ? 8 : __builtin_ctzll(other) / 8;
    if (count == 0)
        return {0, 0};
    // The digits moved to the end, the first most significant, and added up in pairs, fours and eights.
    std::uint64_t value = ((word - Bytes('0')) << (8 * (8 - count)));
    value = (value * 10 + (value >> 8)) & 0x00FF00FF00FF00FFu;
    value = (value * 100 + (value >> 16)) & 0x0000FFFF0000FFFFu;
    value = (value * 10000 + (value >> 32)) & 0xFFFFFFFFu;
    return {count, value};
}

bool HasQuote(const char* pos, const char* end)
{
    const auto quoted = [](std::uint64_t word) {
        const std::uint64_t x = word ^ Bytes('"');
        return ((x - Bytes(1)) & ~x & Bytes(0x80)) != 0;
    };
    if (end - pos < 8) {
        for (; pos < end; ++pos)
            if (*pos == '"')
                return true;
        return false;
    }
    // A long rest goes to the library's search, which takes many bytes at a time.
    if (end - pos > 32)
        return std::memchr(pos, '"', static_cast<std::size_t>(end - pos)) != nullptr;
    // The last word overlaps the one before it, rather than a byte at a time.
    for (; end - pos > 8; pos += 8)
        if (quoted(Word(pos)))
            return true;
    return quoted(Word(end - 8));
}

} // namespace

FoldedReader::FoldedReader(int year) : year_(year)
{
    for (std::size_t v = 0; v < fails_.size(); ++v) {
        TestedRecord record;
        TestField(record, 1, static_cast<std::int64_t>(v), true, year);
        // Bit 8 x part + 1 of the record, bit part of the table.
        std::uint8_t parts = 0;
        for (int part = 0; part < 4; ++part)
            parts |= static_cast<std::uint8_t>((record.fails >> (8 * part + 1) & 1) << part);
        fails_[v] = parts;
    }
}

std::optional<TestedRecord> FoldedReader::Read(std::string_view line) const
{
    TestedRecord record;
    if (Read(line, record))
        return record;
    return std::nullopt;
}

bool FoldedReader::Read(std::string_view line, TestedRecord& record, bool quoteFree) const
{
    if (quoteFree ? ReadUsual<true>(line, record) : ReadUsual<false>(line, record))
        return true;
    const std::optional<TestedRecord> read = ReadTestedRecord(line, year_);
    if (read)
        record = *read;
    return read.has_value();
}

/// Fields 1 to 4 of the usual line: an array ID, then four numbers of digits, a sign and at most one decimal point,
/// with no quote anywhere. False, with `record` of no use, for any other line. A field is read eight bytes at a time,
/// where the line holds them: every line of a big file comes through here. `QuoteFree`: the line is known to hold
/// none.
template <bool QuoteFree>
bool FoldedReader::ReadUsual(std::string_view line, TestedRecord& record) const
{
    const auto separator = [](char c) { return Separators[static_cast<unsigned char>(c)]; };
    const char* pos = line.data();
    const char* const end = pos + line.size();
    while (pos < end && separator(*pos))
        ++pos;
    while (pos < end && !separator(*pos)) {
        if (!QuoteFree && *pos == '"')
            return false;
        ++pos;
    }
    for (int field = 1; field <= 4; ++field) {
        while (pos < end && separator(*pos))
            ++pos;
        if (end - pos < 8)
            return false;
        const bool negative = *pos == '-';
        pos += negative ? 1 : 0;
        if (end - pos < 8)
            return false;
        const Digits whole = LeadingDigits(Word(pos));
        if (whole.count == 0 || whole.count == 8)
            return false;
        pos += whole.count;
        std::int64_t rounded = static_cast<std::int64_t>(whole.value);
        bool exact = true;
        if (*pos == '.') {
            ++pos;
            if (end - pos < 8)
                return false;
            const Digits fraction = LeadingDigits(Word(pos));
            if (fraction.count == 0 || fraction.count == 8 || whole.count + fraction.count > 15)
                return false;
            pos += fraction.count;
            // Halves to even, as the value reader's double of these digits rounds.
            const auto power = static_cast<std::uint64_t>(Powers[fraction.count]);
            const std::uint64_t twice = 2 * fraction.value;
            // Without a branch: the fractions come in no order.
            rounded += static_cast<std::int64_t>((twice > power) | ((twice == power) & (rounded & 1)));
            exact = fraction.value == 0;
        }
        if (pos < end && !separator(*pos))
            return false;
        const std::int64_t value = negative ? -rounded : rounded;
        record.rounded[field - 1] = value;
        // A number that is negative, not whole or beyond the table fails every part.
        const auto u = static_cast<std::uint64_t>(value);
        const std::uint32_t failed = exact && u < fails_.size() ? fails_[u] : 0xF;
        record.fails |= PartBytes[failed] << field;
    }
    record.counted = 0xF;
    return QuoteFree || !HasQuote(pos, end);
}

namespace {

/// The bytes of a line as the folding finds them: `known` is false where they were too many to keep.
struct LineBytes {
    std::string_view bytes;
    bool known;
    /// They are known to hold no quote.
    bool quoteFree;
};

} // namespace

struct StretchBuilder::Guess {
    /// The records that the first segment holds of an array, that are tested at most.
    static constexpr std::size_t MostRecords = 2048;

    explicit Guess(int arrayId) : info(lock, arrayId) {}
    IndexLock lock;
    ArrayInfo info;
    TestedRecords records;
};

StretchBuilder::StretchBuilder(int year, TimeSummaries* shared) : reader_(year), shared_(shared) {}

StretchBuilder::~StretchBuilder() = default;

void StretchBuilder::Begin(bool first)
{
    guessing_ = first && shared_;
    folding_ = true;
    end_ = -1;
    misses_ = 0;
    freeings_ = 0;
    for (Slot& slot : slots_)
        slot.guess.reset();
    used_ = 0;
    lastSlot_ = 0;
    pending_.reset();
    carry_.clear();
    // Nothing before the segment is kept.
    carryLost_ = true;
    carryFrom_ = 0;
    done_.clear();
}

void StretchBuilder::SetEnd(std::int64_t end)
{
    end_ = end;
}

void StretchBuilder::Add(std::string_view block, std::int64_t blockStart, std::span<const ScannedLine> lines)
{
    if (!folding_) {
        if (!Resumes(lines))
            return;
        // A long run of one array or a few after the many: they are folded again from this block.
        folding_ = true;
        misses_ = 0;
        freeings_ = 0;
        carryLost_ = true;
    }
    const std::int64_t blockEnd = blockStart + static_cast<std::int64_t>(block.size());
    // The bytes [from, to) of the file, from this block or from what was kept of those before it.
    const auto carried = [&](std::int64_t from, std::int64_t to) -> std::optional<std::string_view> {
        if (from >= blockStart)
            return block.substr(static_cast<std::size_t>(from - blockStart), static_cast<std::size_t>(to - from));
        if (carryLost_ || from < carryFrom_)
            return std::nullopt;
        const std::int64_t have = carryFrom_ + static_cast<std::int64_t>(carry_.size());
        if (to > have) {
            if (to - carryFrom_ > static_cast<std::int64_t>(LongestCarried))
                return std::nullopt;
            carry_.append(
                block.substr(static_cast<std::size_t>(have - blockStart), static_cast<std::size_t>(to - have)));
        }
        return std::string_view(carry_).substr(static_cast<std::size_t>(from - carryFrom_),
                                               static_cast<std::size_t>(to - from));
    };
    const std::size_t size = lines.size();
    std::size_t i = 0;
    if (!pending_ && size > 0)
        pending_ = lines[i++];
    // Lines begun in a block before hold bytes that were carried, and that were not searched for a quote.
    while (folding_ && pending_ && pending_->start < blockStart && i < size) {
        Take(&*pending_, 1, lines[i].start, [&](std::int64_t from, std::int64_t to) {
            const std::optional<std::string_view> bytes = carried(from, to);
            return LineBytes{bytes.value_or(std::string_view()), bytes.has_value(), false};
        });
        // A stop leaves no line pending: the one it came at is not taken up with the folding.
        if (!folding_)
            break;
        pending_ = lines[i++];
    }
    if (folding_ && i < size) {
        // From here on every line lies in the block, which is searched for a quote once, in place of each line: the
        // usual file holds none. The lines are taken a run of one array at a time.
        const bool quoteFree = std::memchr(block.data(), '"', block.size()) == nullptr;
        const auto inBlock = [&](std::int64_t from, std::int64_t to) {
            return LineBytes{
                block.substr(static_cast<std::size_t>(from - blockStart), static_cast<std::size_t>(to - from)), true,
                quoteFree};
        };
        Take(&*pending_, 1, lines[i].start, inBlock);
        const ScannedLine* const last = lines.data() + size - 1;
        for (const ScannedLine* run = lines.data() + i; folding_ && run < last;) {
            const ScannedLine* to = run + 1;
            while (to < last && to->arrayId == run->arrayId)
                ++to;
            Take(run, static_cast<std::size_t>(to - run), to->start, inBlock);
            run = to;
        }
        if (folding_)
            pending_ = *last;
    }
    if (!folding_)
        return;
    if (end_ >= 0)
        LookOver(blockEnd);
    if (!folding_ || !pending_)
        return;
    // What the last line holds of this block and those before it, kept for when its end is known.
    const std::int64_t from = pending_->start;
    if (from >= blockStart) {
        carry_.assign(block.substr(static_cast<std::size_t>(from - blockStart)));
        carryLost_ = false;
    } else if (!carryLost_ && from >= carryFrom_) {
        // Kept from the blocks before, up to this one's start at least.
        carry_.erase(0, static_cast<std::size_t>(from - carryFrom_));
        const std::int64_t have = from + static_cast<std::int64_t>(carry_.size());
        if (have < blockEnd)
            carry_.append(block.substr(static_cast<std::size_t>(have - blockStart)));
    } else {
        carryLost_ = true;
    }
    carryFrom_ = from;
    if (carry_.size() > LongestCarried) {
        carry_.clear();
        carryLost_ = true;
    }
}

std::vector<TimeStretch> StretchBuilder::Finish()
{
    if (folding_ && pending_) {
        const ScannedLine line = *pending_;
        const bool kept = !carryLost_ && carryFrom_ == line.start;
        Take(&line, 1, line.start + static_cast<std::int64_t>(carry_.size()),
             [&](std::int64_t, std::int64_t) { return LineBytes{carry_, kept, false}; });
    }
    pending_.reset();
    for (std::size_t i = 0; i < Slots; ++i)
        if (Used(i))
            Close(slots_[i]);
    std::sort(done_.begin(), done_.end(),
              [](const TimeStretch& a, const TimeStretch& b) { return a.firstStart < b.firstStart; });
    return std::move(done_);
}

StretchBuilder::Slot* StretchBuilder::SlotOf(const ScannedLine& line)
{
    if (Used(lastSlot_) && ids_[lastSlot_] == line.arrayId)
        return &slots_[lastSlot_];
    // All the IDs at once, where a line that finds none costs no more than one that does.
    unsigned same = 0;
#ifdef __SSE2__
    static_assert(Slots == 8);
    const __m128i id = _mm_set1_epi32(line.arrayId);
    __m128i low;
    __m128i high;
    std::memcpy(&low, ids_.data(), sizeof low);
    std::memcpy(&high, ids_.data() + 4, sizeof high);
    same = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, id)))) |
           static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(high, id)))) << 4;
#else
    for (std::size_t i = 0; i < Slots; ++i)
        same |= static_cast<unsigned>(ids_[i] == line.arrayId) << i;
#endif
    same &= used_;
    if (same != 0) {
        lastSlot_ = static_cast<std::size_t>(std::countr_zero(same));
        return &slots_[lastSlot_];
    }
    const unsigned free = ~used_ & ((1u << Slots) - 1);
    if (free == 0)
        return nullptr;
    lastSlot_ = static_cast<std::size_t>(std::countr_zero(free));
    used_ |= 1u << lastSlot_;
    ids_[lastSlot_] = line.arrayId;
    Slot& slot = slots_[lastSlot_];
    slot.stretch = TimeStretch{};
    slot.stretch.arrayId = line.arrayId;
    slot.stretch.year = reader_.Year();
    slot.settled = shared_ && shared_->Settled(line.arrayId);
    slot.idle = false;
    slot.failures = 0;
    slot.seen = 0;
    slot.since = line.start;
    slot.guess.reset();
    if (guessing_ && !slot.settled)
        slot.guess = std::make_unique<Guess>(line.arrayId);
    return &slot;
}

template <typename BytesOf>
void StretchBuilder::Take(const ScannedLine* run, std::size_t count, std::int64_t end, BytesOf bytesOf)
{
    Slot* const found = SlotOf(*run);
    if (!found) {
        Missed(count);
        return;
    }
    misses_ = 0;
    Slot& slot = *found;
    slot.seen += static_cast<std::int64_t>(count);
    // Most arrays settle on their 101st record, and the check reads no stretch of them: what they cost here is a
    // look-up a run.
    if (slot.settled || slot.idle)
        return;
    // |value| < Widest, in one comparison.
    const auto narrow = [](std::int64_t value) {
        return static_cast<std::uint64_t>(value) + (Widest - 1) < static_cast<std::uint64_t>(2 * Widest - 1);
    };
    TimeStretch& stretch = slot.stretch;
    for (std::size_t k = 0; k < count; ++k) {
        const ScannedLine& line = run[k];
        const std::int64_t next = k + 1 < count ? run[k + 1].start : end;
        const LineBytes bytes = bytesOf(line.start, next);
        TestedRecord read;
        const TestedRecord* record = bytes.known && reader_.Read(bytes.bytes, read, bytes.quoteFree) ? &read : nullptr;
        if (slot.guess) {
            Guessed(slot, record);
            if (slot.settled)
                return;
        }
        if (!record || record->counted != 0xF ||
            !(narrow(record->rounded[0]) & narrow(record->rounded[1]) & narrow(record->rounded[2]) &
              narrow(record->rounded[3]))) {
            Close(slot);
            // An array whose lines keep failing is left to the check for the rest of the segment.
            if (++slot.failures >= FailuresInARow && !slot.guess) {
                slot.idle = true;
                return;
            }
            continue;
        }
        slot.failures = 0;
        if (stretch.count == 0) {
            stretch.firstStart = line.start;
            stretch.fails = 0;
            stretch.changes.fill(0);
            stretch.peaks.fill(0);
            for (int n = 1; n <= 4; ++n)
                stretch.first[n] = record->rounded[n - 1];
        } else {
            for (int n = 1; n <= 4; ++n)
                stretch.changes[n] += std::abs(record->rounded[n - 1] - stretch.last[n]);
            // Each pair written out, with its fields known. A pair with field 0, which never changes, peaks where
            // the stretch ends, as the changes only grow: it is written when the stretch is closed.
            const auto peak = [&]<std::size_t P>() {
                constexpr int m = ComparedFields[P][0];
                constexpr int n = ComparedFields[P][1];
                if constexpr (n != 0)
                    stretch.peaks[P] = std::max(stretch.peaks[P], stretch.changes[m] - 10 * stretch.changes[n]);
            };
            [&]<std::size_t... P>(std::index_sequence<P...>) {
                (peak.template operator()<P>(), ...);
            }(std::make_index_sequence<ComparedFields.size()>{});
        }
        for (int n = 1; n <= 4; ++n)
            stretch.last[n] = record->rounded[n - 1];
        stretch.lastStart = line.start;
        stretch.lastEnd = next;
        stretch.fails |= record->fails;
        ++stretch.count;
    }
}

void StretchBuilder::Missed(std::size_t count)
{
    // The slots are all taken: an array that takes one from now on may have had lines before, and its guess would
    // not begin at its first record.
    guessing_ = false;
    misses_ += static_cast<std::int64_t>(count);
    if (misses_ < MissesInARow)
        return;
    // None of the arrays followed has come for many lines: the slots go to those that come now, a few times.
    misses_ = 0;
    if (++freeings_ > MostFreeings) {
        Stop();
        return;
    }
    for (std::size_t i = 0; i < Slots; ++i)
        Free(i);
}

void StretchBuilder::LookOver(std::int64_t at)
{
    if (at >= end_)
        return;
    bool hopeful = false;
    bool full = true;
    for (std::size_t i = 0; i < Slots; ++i) {
        Slot& slot = slots_[i];
        if (!Used(i)) {
            full = false;
            continue;
        }
        if (slot.settled || slot.idle)
            continue;
        // The guess of an array goes on however seldom it comes.
        if (slot.guess) {
            hopeful = true;
            continue;
        }
        const std::int64_t wanted = ShortestStretch - slot.stretch.count;
        // As many lines again as the array had of the bytes since it took the slot, for each as many bytes to come.
        const double coming =
            double(slot.seen) * double(end_ - at) / double(std::max<std::int64_t>(1, at - slot.since));
        if (wanted <= 0 || coming >= double(wanted)) {
            hopeful = true;
            continue;
        }
        Close(slot);
        slot.idle = true;
    }
    // No array followed can make a stretch, and none other can take a slot.
    if (full && !hopeful)
        Stop();
}

bool StretchBuilder::Resumes(std::span<const ScannedLine> lines)
{
    // The first lines of the block tell: where most of them are of the array of one of the two lines before, a
    // stretch may come of them. A line of an array of its own costs this look at a few lines a block.
    const std::size_t looked = std::min<std::size_t>(lines.size(), 64);
    if (looked < 2)
        return false;
    int last = lines[0].arrayId;
    int before = last;
    std::size_t again = 0;
    for (std::size_t i = 1; i < looked; ++i) {
        const int id = lines[i].arrayId;
        again += id == last || id == before ? 1 : 0;
        if (id != last) {
            before = last;
            last = id;
        }
    }
    return 2 * again >= looked;
}

void StretchBuilder::Stop()
{
    for (std::size_t i = 0; i < Slots; ++i)
        Free(i);
    folding_ = false;
    pending_.reset();
    carry_.clear();
    carryLost_ = true;
}

void StretchBuilder::Free(std::size_t i)
{
    if (!Used(i))
        return;
    Close(slots_[i]);
    used_ &= ~(1u << i);
    slots_[i].guess.reset();
}

void StretchBuilder::Guessed(Slot& slot, const TestedRecord* record)
{
    Guess& guess = *slot.guess;
    // A line that the value reader must read ends the guess: it only says where folding is of no use.
    if (!record || guess.records.Size() == Guess::MostRecords) {
        slot.guess.reset();
        return;
    }
    guess.records.Add(*record);
    guess.info.UpdateCandidates(guess.records, guess.records.Size() - 1, guess.records.Size());
    if (guess.info.Resolved()) {
        shared_->MarkSettled(slot.stretch.arrayId);
        slot.settled = true;
        slot.stretch.count = 0;
        slot.guess.reset();
    }
}

void StretchBuilder::Close(Slot& slot)
{
    if (slot.stretch.count >= ShortestStretch) {
        for (std::size_t p = 0; p < ComparedFields.size(); ++p)
            if (ComparedFields[p][1] == 0)
                slot.stretch.peaks[p] = slot.stretch.changes[ComparedFields[p][0]];
        done_.push_back(slot.stretch);
    }
    slot.stretch.count = 0;
}

// ---- TimeSummaries

void TimeSummaries::Clear()
{
    const std::lock_guard guard(mutex_);
    byArray_.clear();
    settled_.clear();
}

void TimeSummaries::MarkSettled(int arrayId)
{
    const std::lock_guard guard(mutex_);
    settled_.insert(arrayId);
}

bool TimeSummaries::Settled(int arrayId) const
{
    const std::lock_guard guard(mutex_);
    return settled_.contains(arrayId);
}

void TimeSummaries::Add(std::vector<TimeStretch> stretches)
{
    if (stretches.empty())
        return;
    const std::lock_guard guard(mutex_);
    for (const TimeStretch& stretch : stretches)
        byArray_[stretch.arrayId].push_back(stretch);
}

bool TimeSummaries::Empty() const
{
    const std::lock_guard guard(mutex_);
    return byArray_.empty();
}

TimeSummaries::Found TimeSummaries::Find(int arrayId, std::int64_t start) const
{
    const std::lock_guard guard(mutex_);
    const auto array = byArray_.find(arrayId);
    if (array == byArray_.end())
        return {};
    const std::vector<TimeStretch>& stretches = array->second;
    const auto at = std::lower_bound(stretches.begin(), stretches.end(), start,
                                     [](const TimeStretch& stretch, std::int64_t s) { return stretch.firstStart < s; });
    if (at == stretches.end())
        return {};
    if (at->firstStart == start)
        return {*at, -1};
    return {std::nullopt, at->firstStart};
}

} // namespace engine
