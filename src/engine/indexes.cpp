#include "engine/indexes.h"

#include "engine/index_lock.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace engine {

void FileIndex::TooBig()
{
    throw platform::Exception("The file is too big to be indexed");
}

void FileIndex::Clear()
{
    starts_.Clear();
    blockIds_.Clear();
    idBytes_.Clear();
    recentTwoIds_ = {};
    count_.store(0);
    indexedEnd_.store(0);
}

FileIndex::PackedLines FileIndex::PackApart(std::size_t blocks,
                                            const std::function<const ScannedLine*(std::size_t)>& block)
{
    PackedLines packed;
    if (blocks == 0)
        return packed;
    // Each block's lines are read once for their starts and their IDs. As the starts, the bytes of the IDs go first
    // into room for the widest, then into an allocation of their size.
    constexpr std::size_t Slack = sizeof(std::uint32_t);
    PackedList::Packer starts(blocks);
    thread_local std::unique_ptr<std::uint8_t[]> room;
    thread_local std::size_t roomSize = 0;
    if (roomSize < blocks * sizeof tailIds_) {
        roomSize = blocks * sizeof tailIds_;
        room = std::make_unique_for_overwrite<std::uint8_t[]>(roomSize);
    }
    std::size_t used = 0;
    const auto take = [&used](std::size_t bytes, std::size_t) {
        std::uint8_t* at = room.get() + used;
        std::memset(at, 0, bytes);
        used += bytes;
        return at;
    };
    RecentPatterns recent;
    std::array<std::int64_t, PackedList::BlockSize + 1> entries;
    std::array<std::int32_t, PackedList::BlockSize> ids;
    packed.blockIds_.reserve(blocks);
    for (std::size_t k = 0; k < blocks; ++k) {
        const ScannedLine* const from = block(k);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            entries[i] = from[i].start;
            ids[i] = from[i].arrayId;
        }
        packed.lastStart_ = entries[PackedList::BlockSize - 1];
        entries[PackedList::BlockSize] = entries[PackedList::BlockSize - 1] + 1;
        starts.Add(entries.data());
        packed.blockIds_.push_back(PackIds(ids, take, recent));
    }
    packed.starts_ = starts.Finish();
    if (used > 0) {
        packed.idByteCount_ = used + Slack;
        packed.idBytes_ = std::make_unique<std::uint8_t[]>(packed.idByteCount_);
        std::memcpy(packed.idBytes_.get(), room.get(), used);
        for (std::int64_t& entry : packed.blockIds_) {
            if (entry < MixedBlock)
                continue;
            Mixed mixed = Mixed::Unpacked(entry);
            mixed.data = packed.idBytes_.get() + (mixed.data - room.get());
            entry = mixed.Packed();
        }
    }
    return packed;
}

FileLine FileIndex::Splice(PackedLines&& packed)
{
    const FileLine first{starts_.Size()};
    if (packed.Size() == 0)
        return first;
    if (first.value % PackedList::BlockSize != 0)
        throw std::logic_error("Lines packed apart go in at a whole block");
    if (packed.lastStart_ >= std::int64_t{1} << 48)
        TooBig();
    // The bytes of the IDs move to memory of this thread's own, as those of the starts.
    std::unique_ptr<std::uint8_t[]> bytes;
    const std::uint8_t* from = packed.idBytes_.get();
    if (from) {
        bytes = std::make_unique_for_overwrite<std::uint8_t[]>(packed.idByteCount_);
        std::memcpy(bytes.get(), from, packed.idByteCount_);
    }
    const std::vector<std::int64_t>& ids = packed.blockIds_;
    blockIds_.Append(static_cast<std::int64_t>(ids.size()), [&](std::int64_t i) {
        const std::int64_t entry = ids[static_cast<std::size_t>(i)];
        if (entry < MixedBlock)
            return entry;
        Mixed mixed = Mixed::Unpacked(entry);
        mixed.data = bytes.get() + (mixed.data - from);
        return mixed.Packed();
    });
    if (bytes)
        idBytes_.Adopt(std::move(bytes), packed.idByteCount_);
    starts_.Splice(std::move(packed.starts_));
    count_.store(starts_.Size(), std::memory_order_release);
    return first;
}

std::int64_t FileIndex::GetLineStart(FileLine line) const
{
    if (line.value < 0 || line.value >= starts_.Size())
        return -1;
    return starts_[line.value];
}

std::int64_t FileIndex::GetLineLength(FileLine line) const
{
    if (line.value < 0 || line.value >= starts_.Size())
        return -1;
    const std::int64_t start = starts_[line.value];
    if (line.value + 1 == starts_.Size())
        return std::max<std::int64_t>(0, IndexedEnd() - start);
    return starts_[line.value + 1] - start;
}

int FileIndex::GetArrayId(FileLine line) const
{
    if (line.value < 0 || line.value >= starts_.Size())
        return -1;
    const std::int64_t block = line.value / PackedList::BlockSize;
    const std::int64_t within = line.value % PackedList::BlockSize;
    if (block == blockIds_.Size())
        return tailIds_[static_cast<std::size_t>(within)];
    const std::int64_t id = blockIds_[block];
    if (id < CountingBlock)
        return static_cast<int>(id);
    if (id < MixedBlock)
        return static_cast<int>(static_cast<std::uint32_t>(id)) + static_cast<int>(within);
    return MixedId(Mixed::Unpacked(id), within);
}

void FileIndex::GetArrayIds(FileLine first, std::int64_t count, std::int32_t* out) const
{
    constexpr std::int64_t Block = PackedList::BlockSize;
    for (std::int64_t line = first.value; line < first.value + count;) {
        const std::int64_t block = line / Block;
        const std::int64_t from = block * Block;
        const std::int64_t end = std::min(first.value + count, from + Block);
        if (block == blockIds_.Size()) {
            for (; line < end; ++line)
                *out++ = tailIds_[static_cast<std::size_t>(line - from)];
            continue;
        }
        const std::int64_t id = blockIds_[block];
        if (id < CountingBlock) {
            out = std::fill_n(out, end - line, static_cast<std::int32_t>(id));
            line = end;
        } else if (id < MixedBlock) {
            for (; line < end; ++line)
                *out++ =
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(id)) + static_cast<std::int32_t>(line - from);
        } else {
            const Mixed mixed = Mixed::Unpacked(id);
            for (; line < end; ++line)
                *out++ = MixedId(mixed, line - from);
        }
    }
}

ArrayIndex::ArrayIndex(IndexLock& lock, int arrayId, std::vector<std::string> headerFieldNames)
    : ArrayIndex(arrayId, ArraySetup::Make())
{
    setup_->lock = &lock;
    setup_->headerFieldNames = std::move(headerFieldNames);
}

ArrayIndex::ArrayIndex(int arrayId, const std::shared_ptr<ArraySetup>& setup) : Index(arrayId, 0), setup_(setup.get())
{
    setup_->Retain();
    holdsSetup_ = true;
}

ArrayIndex::ArrayIndex(Held, int arrayId, ArraySetup& setup) : Index(arrayId, 0), setup_(&setup) {}

ArrayIndex& ArraySetup::MakeArray(int arrayId)
{
    const std::size_t within = arraysMade_ % ArraysPerChunk;
    if (within == 0)
        arrayChunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(ArraysPerChunk * sizeof(ArrayIndex)));
    auto* made =
        new (arrayChunks_.back().get() + within * sizeof(ArrayIndex)) ArrayIndex(ArrayIndex::Held{}, arrayId, *this);
    ++arraysMade_;
    return *made;
}

ArraySetup::~ArraySetup()
{
    // The arrays first: their lines lie in the chains.
    for (std::size_t i = arraysMade_; i-- > 0;)
        std::launder(reinterpret_cast<ArrayIndex*>(arrayChunks_[i / ArraysPerChunk].get() +
                                                   i % ArraysPerChunk * sizeof(ArrayIndex)))
            ->~ArrayIndex();
}

struct ArrayIndex::Definitions {
    Definitions(IndexLock& lock, int arrayId, std::vector<std::string> headerFieldNames)
        : info(lock, arrayId, std::move(headerFieldNames))
    {}
    ArrayInfo info;
    std::atomic<std::int64_t> checked{0};
};

ArrayIndex::Definitions* ArrayIndex::LeftAtLastLook()
{
    // An address that no object has.
    return reinterpret_cast<Definitions*>(alignof(std::max_align_t));
}

ArrayIndex::Definitions* ArrayIndex::LeftAsSettled()
{
    return reinterpret_cast<Definitions*>(2 * alignof(std::max_align_t));
}

ArrayIndex::~ArrayIndex()
{
    if (HasRuns())
        delete runs_;
    else if (marked_)
        delete marks_;
    if (Definitions* definitions = definitions_.load(); IsMade(definitions))
        delete definitions;
    if (holdsSetup_)
        setup_->Release();
}

ArrayIndex::Definitions& ArrayIndex::MadeDefinitions() const
{
    Definitions* expected = definitions_.load(std::memory_order_acquire);
    if (IsMade(expected))
        return *expected;
    // Two threads may ask at once: the first to store its definitions wins, the other's go.
    while (true) {
        auto made = std::make_unique<Definitions>(*setup_->lock, ArrayId(), setup_->headerFieldNames);
        if (setup_->connect)
            setup_->connect(const_cast<ArrayIndex&>(*this), made->info);
        if (setup_->replay)
            made->checked.store(setup_->replay(*this, made->info,
                                               expected == LeftAtLastLook()  ? DefinitionsLeft::AtLastLook
                                               : expected == LeftAsSettled() ? DefinitionsLeft::Settled
                                                                             : DefinitionsLeft::No));
        if (definitions_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
            return *made.release();
        if (IsMade(expected))
            return *expected;
        // The check settled it, or had its last look, meanwhile: made again as it left it.
    }
}

bool ArrayIndex::HasDefinitions() const
{
    return IsMade(definitions_.load(std::memory_order_acquire));
}

bool ArrayIndex::LeaveToDefinitions()
{
    // One that it left as settled is settled at the last look as it was.
    Definitions* expected = definitions_.load(std::memory_order_acquire);
    while (expected == nullptr || expected == LeftAsSettled())
        if (definitions_.compare_exchange_weak(expected, LeftAtLastLook(), std::memory_order_acq_rel))
            return true;
    return expected == LeftAtLastLook();
}

bool ArrayIndex::LeaveSettled()
{
    Definitions* expected = nullptr;
    return definitions_.compare_exchange_strong(expected, LeftAsSettled(), std::memory_order_acq_rel);
}

bool ArrayIndex::LeftSettled() const
{
    return definitions_.load(std::memory_order_acquire) == LeftAsSettled();
}

ArrayInfo& ArrayIndex::MadeInfo() const
{
    return MadeDefinitions().info;
}

std::int64_t ArrayIndex::Checked() const
{
    // None were checked before the definitions were made.
    const Definitions* definitions = definitions_.load(std::memory_order_acquire);
    return IsMade(definitions) ? definitions->checked.load() : 0;
}

void ArrayIndex::SetChecked(std::int64_t checked)
{
    MadeDefinitions().checked.store(checked);
}

bool ArrayIndex::MarkFarApart(FileLine first, std::size_t count)
{
    const std::int64_t size = Count();
    if (!setup_->fileIndex || size == 0)
        return false;
    const std::int64_t from = FileLineOf(0).value;
    const std::int64_t last = first.value + static_cast<std::int64_t>(count) - 1;
    if (last - from < MarkedApart * (size + static_cast<std::int64_t>(count) - 1))
        return false;
    auto marks = std::make_unique<Marks>();
    marks->marks.reserve(static_cast<std::size_t>((size + static_cast<std::int64_t>(count)) / MarkEvery + 1));
    for (std::int64_t line = 0; line < size; line += MarkEvery)
        marks->marks.push_back(static_cast<std::uint32_t>(FileLineOf(line).value));
    // Nothing fails from here on.
    GiveChain();
    stepped_ = false;
    marked_ = true;
    marks_ = marks.release();
    AddMarked(size, first, count);
    return true;
}

void ArrayIndex::MoveToRuns(FileLine first, std::size_t count)
{
    const std::int64_t size = Count();
    if (MarkFarApart(first, count))
        return;
    auto runs = std::make_unique<RunList>();
    const WordArena& chains = setup_->chains;
    std::uint32_t link = chain_.head;
    if (stepped_ && size > 0) {
        // Lines in a row make one run; lines at a wider step, runs of one line at it.
        if (steps_.step <= 1)
            runs->Append(steps_.first, size);
        else
            runs->AppendRepeated(steps_.first, 1, steps_.step, size);
    }
    for (std::int64_t line = 0; line < size && !stepped_; ++line) {
        const Place place = Locate(line);
        if (place.within == 0 && line > 0)
            link = *chains.At(link);
        runs->Append(chains.At(link)[1 + place.within], 1);
    }
    runs->Append(first.value, static_cast<std::int64_t>(count));
    // Nothing fails from here on: the count tells which of the two the lines are in.
    GiveChain();
    stepped_ = false;
    runs_ = runs.release();
    count_.store(runs_->Size(), std::memory_order_release);
}

FileLine ArrayIndex::FileLineOf(std::int64_t line) const
{
    if (line < 0 || line >= Count())
        return {};
    if (HasRuns())
        return {(*runs_)[line]};
    if (marked_) {
        std::int64_t found = 0;
        MarkedLines(line, 1, &found);
        return {found};
    }
    if (stepped_)
        return {steps_.first + line * std::int64_t{steps_.step}};
    const Place place = Locate(line);
    const WordArena& chains = setup_->chains;
    std::uint32_t link = chain_.head;
    for (int hop = 0; hop < place.link; ++hop)
        link = *chains.At(link);
    return {chains.At(link)[1 + place.within]};
}

void ArrayIndex::FileLinesOf(std::int64_t from, std::int64_t count, std::int64_t* out) const
{
    if (HasRuns()) {
        runs_->Copy(from, count, out);
        return;
    }
    if (marked_) {
        MarkedLines(from, count, out);
        return;
    }
    if (stepped_) {
        for (std::int64_t i = 0; i < count; ++i)
            out[i] = steps_.first + (from + i) * std::int64_t{steps_.step};
        return;
    }
    // Along the chain once, to the link of `from` and then link by link: each line looked up by itself would walk
    // it from its head, a hop a link, which the time check's windows did for the lines of thousands of arrays.
    const std::int64_t held = from < 0 ? 0 : std::clamp<std::int64_t>(Count() - from, 0, count);
    std::int64_t i = 0;
    if (held > 0) {
        Place place = Locate(from);
        const WordArena& chains = setup_->chains;
        std::uint32_t link = chain_.head;
        for (int hop = 0; hop < place.link; ++hop)
            link = *chains.At(link);
        while (true) {
            const std::uint32_t* const words = chains.At(link);
            const std::uint32_t size = FirstLink << place.link;
            for (std::uint32_t k = place.within; k < size && i < held; ++k)
                out[i++] = words[1 + k];
            if (i == held)
                break;
            link = words[0];
            ++place.link;
            place.within = 0;
        }
    }
    for (; i < count; ++i)
        out[i] = FileLine{}.value;
}

ArrayLine ArrayIndex::GetArrayLineOf(FileLine line) const
{
    const ArrayLine found = FindFrom(line);
    if (found.value < 0 || FileLineOf(found.value) != line)
        return {};
    return found;
}

ArrayLine ArrayIndex::FindFrom(FileLine line) const
{
    const std::int64_t size = Count();
    if (HasRuns()) {
        const std::int64_t at = runs_->LowerBound(line.value);
        return at < size ? ArrayLine{at} : ArrayLine{};
    }
    if (marked_) {
        const std::int64_t at = MarkedFrom(line.value);
        return at < size ? ArrayLine{at} : ArrayLine{};
    }
    if (stepped_) {
        if (line.value <= std::int64_t{steps_.first})
            return size > 0 ? ArrayLine{0} : ArrayLine{};
        if (steps_.step == 0)
            return {};
        const std::int64_t at = (line.value - steps_.first + steps_.step - 1) / steps_.step;
        return at < size ? ArrayLine{at} : ArrayLine{};
    }
    // The link whose last line reaches it, then the line within it.
    const WordArena& chains = setup_->chains;
    std::uint32_t link = chain_.head;
    for (int k = 0; k < Links; ++k) {
        const std::int64_t first = FirstLink * ((std::int64_t{1} << k) - 1);
        if (first >= size)
            break;
        const std::int64_t held = std::min<std::int64_t>(FirstLink << k, size - first);
        const std::uint32_t* lines = chains.At(link) + 1;
        if (std::int64_t{lines[held - 1]} >= line.value) {
            const auto value = static_cast<std::uint32_t>(std::max<std::int64_t>(line.value, 0));
            return ArrayLine{first + (std::lower_bound(lines, lines + held, value) - lines)};
        }
        link = *chains.At(link);
    }
    return {};
}

std::pair<std::int64_t, std::int64_t> ArrayIndex::MarkBefore(std::int64_t line) const
{
    const std::int64_t mark = line / MarkEvery;
    std::pair<std::int64_t, std::int64_t> from{mark * MarkEvery, marks_->marks[static_cast<std::size_t>(mark)]};
    // The last line looked up, where it lies between the mark and the line.
    if (const std::uint64_t hint = marks_->hint.load(std::memory_order_relaxed); hint != 0) {
        const auto hinted = static_cast<std::int64_t>(hint >> 32) - 1;
        if (hinted > from.first && hinted <= line)
            from = {hinted, static_cast<std::int64_t>(hint & 0xFFFFFFFF)};
    }
    return from;
}

void ArrayIndex::MarkedLines(std::int64_t from, std::int64_t count, std::int64_t* out) const
{
    const std::int64_t held = from < 0 ? 0 : std::clamp<std::int64_t>(Count() - from, 0, count);
    std::int64_t i = 0;
    if (held > 0) {
        const auto [at, atLine] = MarkBefore(from);
        if (at == from)
            out[i++] = atLine;
        // The lines of its ID after the one walked from are its next lines, one by one.
        std::int64_t next = at + 1;
        const FileIndex& file = *setup_->fileIndex;
        if (i < held)
            file.ForLinesOf(ArrayId(), atLine + 1, std::numeric_limits<std::int64_t>::max(), [&](std::int64_t line) {
                if (next++ >= from)
                    out[i++] = line;
                return i < held;
            });
        if (i > 0)
            marks_->hint.store(static_cast<std::uint64_t>(from + i) << 32 | static_cast<std::uint64_t>(out[i - 1]),
                               std::memory_order_relaxed);
    }
    for (; i < count; ++i)
        out[i] = FileLine{}.value;
}

std::int64_t ArrayIndex::MarkedFrom(std::int64_t line) const
{
    const std::vector<std::uint32_t>& marks = marks_->marks;
    if (line <= std::int64_t{marks.front()})
        return 0;
    // The last mark before it: the lines up to the next mark are walked at most.
    const auto value =
        static_cast<std::uint32_t>(std::min<std::int64_t>(line, std::numeric_limits<std::uint32_t>::max()));
    const auto mark = std::upper_bound(marks.begin(), marks.end(), value) - marks.begin() - 1;
    std::int64_t from = mark * MarkEvery;
    std::int64_t fromLine = marks[static_cast<std::size_t>(mark)];
    // The last line looked up, where it lies between the mark and the line.
    if (const std::uint64_t hint = marks_->hint.load(std::memory_order_relaxed); hint != 0) {
        const auto hinted = static_cast<std::int64_t>(hint >> 32) - 1;
        const auto hintedLine = static_cast<std::int64_t>(hint & 0xFFFFFFFF);
        if (hinted > from && hintedLine <= line)
            std::tie(from, fromLine) = std::pair{hinted, hintedLine};
    }
    if (fromLine == line)
        return from;
    std::int64_t between = 0;
    setup_->fileIndex->ForLinesOf(ArrayId(), fromLine + 1, line, [&](std::int64_t) {
        ++between;
        return true;
    });
    return std::min(Count(), from + 1 + between);
}

std::int64_t ArrayIndex::BytesHeld() const
{
    if (HasRuns())
        return runs_->BytesHeld();
    if (marked_)
        return static_cast<std::int64_t>(sizeof(Marks) + marks_->marks.capacity() * sizeof(std::uint32_t));
    if (Count() == 0 || stepped_)
        return 0;
    const Place last = Locate(Count() - 1);
    return static_cast<std::int64_t>(sizeof(std::uint32_t)) *
           (last.link + 1 + FirstLink * ((std::int64_t{2} << last.link) - 1));
}

void ArrayIndex::TooMany()
{
    throw platform::Exception("The file has more lines than can be indexed");
}

void ArrayIndex::GiveChain()
{
    const std::int64_t size = Count();
    if (stepped_ || marked_ || size == 0 || size > ChainLines)
        return;
    WordArena& chains = setup_->chains;
    std::uint32_t link = chain_.head;
    for (int k = 0; k <= Locate(size - 1).link; ++k) {
        const std::uint32_t next = *chains.At(link);
        chains.Give(link, 1 + (FirstLink << k));
        link = next;
    }
    chain_ = Chain{};
}

void ArrayIndex::Clear()
{
    if (HasRuns())
        delete runs_;
    else if (marked_)
        delete marks_;
    else
        GiveChain();
    marked_ = false;
    chain_ = Chain{};
    stepped_ = false;
    count_.store(0);
    // Definitions not made yet, or left to be made settled, are made afresh when asked for.
    if (Definitions* definitions = definitions_.load(); IsMade(definitions)) {
        definitions->info.Reset();
        definitions->checked.store(0);
    } else {
        definitions_.store(nullptr);
    }
}

int ArrayIndex::CheckState() const
{
    if (Info().Resolved())
        return 0;
    return Count() == Checked() ? 1 : 2;
}

void ArrayIndex::CheckRecord(ArrayLine line)
{
    ArrayInfo& info = Info();
    if (!info.Resolved())
        info.UpdateCandidates(line.value);
}

} // namespace engine
