#include "engine/array_table.h"

#include <algorithm>
#include <limits>

namespace engine {

void ArrayTable::Replace(std::int64_t position, Index* index)
{
    const Place place = Locate(position);
    if (place.run) {
        replaced_.Set(position, index);
        return;
    }
    std::atomic_ref(words_[place.word])
        .store(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(index)), std::memory_order_release);
    // The words after it may still count up from one another.
    const std::int64_t after = words_.Size() - 1 - place.word;
    if (after < countingWords_)
        countingWords_ = static_cast<std::uint32_t>(after);
}

void ArrayTable::PushLight(int arrayId, std::int64_t line, bool readable)
{
    if (lastRun_) {
        Run& last = *lastRun_;
        if (last.position + last.count == size_ && std::int64_t{last.firstId} + last.count == arrayId &&
            std::int64_t{last.firstLine} + last.count == line && last.readable == readable &&
            last.count < std::numeric_limits<std::uint32_t>::max()) {
            ++last.count;
            ++size_;
            return;
        }
    }
    const std::uint64_t word = static_cast<std::uint64_t>(line) << 34 |
                               std::uint64_t{static_cast<std::uint32_t>(arrayId)} << 2 | (readable ? Readable : 0) |
                               Light;
    // Whether it counts on from the word before it: the next ID, the next line, and read alike.
    bool counts = false;
    if (countingWords_ > 0) {
        const std::uint64_t before = words_.Back();
        counts = (before & Readable) == (word & Readable) &&
                 std::int64_t{static_cast<int>(static_cast<std::uint32_t>(before >> 2))} + 1 == arrayId &&
                 static_cast<std::int64_t>(before >> 34) + 1 == line;
    }
    words_.PushBack(word);
    ++size_;
    Bind(arrayId, static_cast<std::uint32_t>(size_ - 1));
    countingWords_ = counts ? countingWords_ + 1 : 1;
    if (countingWords_ == RunAt)
        MakeRun(RunAt);
}

void ArrayTable::MakeRun(std::uint32_t count)
{
    const std::uint64_t first = words_[words_.Size() - count];
    const auto firstId = static_cast<int>(static_cast<std::uint32_t>(first >> 2));
    // The runs stay in the order of their IDs: one whose IDs lie below those of the last run stays as words.
    if (lastRun_ && std::int64_t{lastRun_->firstId} + lastRun_->count > firstId)
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        Unbind(firstId + static_cast<int>(i));
        words_.PopBack();
    }
    runs_.PushBack({size_ - count, words_.Size(), firstId, count, static_cast<std::int32_t>(first >> 34),
                    (first & Readable) != 0});
    lastRun_ = &runs_[runs_.Size() - 1];
    countingWords_ = 0;
}

bool ArrayTable::PushCounting(int firstId, std::int64_t firstLine, std::uint32_t count, bool readable)
{
    if (count == 0 || !NoneBound(firstId, count))
        return false;
    if (lastRun_ && lastRun_->position + lastRun_->count == size_ &&
        std::int64_t{lastRun_->firstId} + lastRun_->count == firstId &&
        std::int64_t{lastRun_->firstLine} + lastRun_->count == firstLine && lastRun_->readable == readable &&
        lastRun_->count <= std::numeric_limits<std::uint32_t>::max() - count) {
        lastRun_->count += count;
        size_ += count;
        return true;
    }
    // A run of its own, after the words that may count up to it: they stay as they are.
    if (count < RunAt || (lastRun_ && std::int64_t{lastRun_->firstId} + lastRun_->count > firstId))
        return false;
    runs_.PushBack({size_, words_.Size(), firstId, count, static_cast<std::int32_t>(firstLine), readable});
    lastRun_ = &runs_[runs_.Size() - 1];
    size_ += count;
    countingWords_ = 0;
    return true;
}

bool ArrayTable::NoneBound(int firstId, std::uint32_t count) const
{
    const std::int64_t end = std::int64_t{firstId} + count;
    // The runs, in the order of their IDs: the last that begins below the end must end at or before the first.
    if (lastRun_ && !(std::int64_t{lastRun_->firstId} + lastRun_->count <= firstId)) {
        std::int64_t low = 0;
        std::int64_t high = runs_.Size();
        while (low < high) {
            const std::int64_t middle = low + (high - low) / 2;
            if (runs_[middle].firstId < end)
                low = middle + 1;
            else
                high = middle;
        }
        if (low > 0 && std::int64_t{runs_[low - 1].firstId} + runs_[low - 1].count > firstId)
            return false;
    }
    for (std::int64_t id = firstId; id < end;) {
        const std::int64_t pageEnd =
            id < 0 ? std::min<std::int64_t>(end, 0)
                   : std::min<std::int64_t>(end, (id | static_cast<std::int64_t>(PageSize - 1)) + 1);
        const auto page = static_cast<std::size_t>(id) >> PageBits;
        if (id >= 0 && page < pages_.size() && pages_[page]) {
            const std::uint32_t* positions = pages_[page].get();
            std::uint32_t any = 0;
            for (std::int64_t at = id; at < pageEnd; ++at)
                any |= positions[static_cast<std::size_t>(at) & (PageSize - 1)];
            if (any != 0)
                return false;
        } else if (!scattered_.empty() &&
                   (id < 0 || (page < pageCounts_.size() && pageCounts_[page] > 0))) { // the hash holds some of them
            for (std::int64_t at = id; at < pageEnd; ++at)
                if (scattered_.contains(static_cast<int>(at)))
                    return false;
        }
        id = pageEnd;
    }
    return true;
}

ArrayTable::Steps* ArrayTable::GrowLight(std::int64_t position, std::int64_t line, std::uint16_t told)
{
    static_assert(MostLightLines <= MostUntestedLines &&
                  MostUntestedLines <= std::numeric_limits<std::uint16_t>::max());
    const Entry entry = FirstOf(position);
    if (entry.index)
        return nullptr;
    if (const std::size_t b = BandAt(position); b < bands_.size()) {
        Steps steps = bands_[b].steps;
        if (steps.count >= mostLight_ || entry.line + std::int64_t{steps.count} * steps.step != line)
            return nullptr;
        // It leaves its band, with steps of its own.
        bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(Isolate(b, position, 1)));
        ++steps.count;
        Steps& own = grown_.Set(position, steps);
        if (bands_.size() > MostBands)
            GiveUpBands();
        return &own;
    }
    if (auto* steps = const_cast<Steps*>(grown_.Find(position))) {
        if (steps->count >= mostLight_ || entry.line + std::int64_t{steps->count} * steps->step != line)
            return nullptr;
        ++steps->count;
        return steps;
    }
    const std::int64_t step = line - entry.line;
    if (step <= 0 || step > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    return &grown_.Set(position, {static_cast<std::uint32_t>(step), 2, told});
}

std::size_t ArrayTable::Isolate(std::size_t b, std::int64_t position, std::int64_t count)
{
    const Band band = bands_[b];
    if (const std::int64_t before = position - band.position; before > 0) {
        bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(b), Band{band.position, before, band.steps});
        ++b;
    }
    bands_[b].position = position;
    bands_[b].count = count;
    if (const std::int64_t after = band.position + band.count - (position + count); after > 0)
        bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(b) + 1, Band{position + count, after, band.steps});
    return b;
}

std::size_t ArrayTable::MakeBand(std::int64_t position, std::int64_t count, Steps steps)
{
    const auto at = std::lower_bound(bands_.begin(), bands_.end(), position,
                                     [](const Band& band, std::int64_t from) { return band.position < from; });
    const auto made = bands_.insert(at, Band{position, count, steps});
    return static_cast<std::size_t>(made - bands_.begin());
}

void ArrayTable::JoinNeighbours(std::size_t b)
{
    const auto alike = [](const Band& first, const Band& next) {
        return first.position + first.count == next.position && first.steps.step == next.steps.step &&
               first.steps.count == next.steps.count && first.steps.told == next.steps.told;
    };
    if (b + 1 < bands_.size() && alike(bands_[b], bands_[b + 1])) {
        bands_[b].count += bands_[b + 1].count;
        bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    }
    if (b > 0 && alike(bands_[b - 1], bands_[b])) {
        bands_[b - 1].count += bands_[b].count;
        bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(b));
    }
}

void ArrayTable::GiveUpBands()
{
    for (const Band& band : bands_)
        for (std::int64_t k = 0; k < band.count; ++k)
            grown_.Set(band.position + k, band.steps);
    bands_ = {};
    bandsGivenUp_ = true;
}

std::uint32_t ArrayTable::FindInRuns(int arrayId) const
{
    // The last run whose first ID is at or below it.
    if (lastRun_->firstId <= arrayId) {
        const std::int64_t within = std::int64_t{arrayId} - lastRun_->firstId;
        return within < lastRun_->count ? static_cast<std::uint32_t>(lastRun_->position + within) : 0;
    }
    std::int64_t low = 0;
    std::int64_t high = runs_.Size();
    {
        if (arrayId < runs_[0].firstId)
            return 0;
        while (high - low > 1) {
            const std::int64_t middle = low + (high - low) / 2;
            if (runs_[middle].firstId <= arrayId)
                low = middle;
            else
                high = middle;
        }
    }
    const Run& run = runs_[low];
    const std::int64_t within = std::int64_t{arrayId} - run.firstId;
    return within < run.count ? static_cast<std::uint32_t>(run.position + within) : 0;
}

void ArrayTable::Bind(int arrayId, std::uint32_t position)
{
    if (arrayId < 0) {
        scattered_[arrayId] = position;
        return;
    }
    const auto page = static_cast<std::size_t>(arrayId) >> PageBits;
    const auto within = static_cast<std::size_t>(arrayId) & (PageSize - 1);
    if (page < pages_.size() && pages_[page]) {
        pages_[page][within] = position;
        return;
    }
    // The first IDs of a range go to the hash; a page is made when its range fills, or at once beside a page, as
    // where IDs count up. The IDs that loggers give their arrays have pages from the first.
    if (page >= pageCounts_.size())
        pageCounts_.resize(std::max(page + 1, pageCounts_.size() * 2));
    if (scattered_.insert_or_assign(arrayId, position).second)
        ++pageCounts_[page];
    const auto made = [this](std::size_t at) { return at < pages_.size() && pages_[at]; };
    if (page >= ImmediatePages && pageCounts_[page] < PageAt && !(page > 0 && made(page - 1)) && !made(page + 1))
        return;
    if (pages_.size() <= page)
        pages_.resize(std::max(page + 1, pages_.size() * 2));
    pages_[page] = std::make_unique<std::uint32_t[]>(PageSize);
    const int from = static_cast<int>(page << PageBits);
    for (std::size_t i = 0; i < PageSize && pageCounts_[page] > 0; ++i) {
        const auto found = scattered_.find(from + static_cast<int>(i));
        if (found == scattered_.end())
            continue;
        pages_[page][i] = found->second;
        scattered_.erase(found);
        --pageCounts_[page];
    }
}

void ArrayTable::Unbind(int arrayId)
{
    if (arrayId >= 0) {
        const auto page = static_cast<std::size_t>(arrayId) >> PageBits;
        if (page < pages_.size() && pages_[page]) {
            pages_[page][static_cast<std::size_t>(arrayId) & (PageSize - 1)] = 0;
            return;
        }
        if (scattered_.erase(arrayId) > 0)
            --pageCounts_[page];
        return;
    }
    scattered_.erase(arrayId);
}

void ArrayTable::Filter(const std::function<bool(std::int64_t position, std::int64_t keptAt, const Entry& entry)>& keep,
                        const std::function<int(const Index& index)>& idOf)
{
    ArrayTable kept;
    for (std::int64_t i = 0; i < size_; ++i) {
        const Entry entry = At(i);
        if (!keep(i, kept.size_, entry))
            continue;
        if (!entry.index) {
            kept.PushLight(entry.arrayId, entry.line, entry.readable);
            if (entry.count > 1)
                kept.grown_.Set(kept.size_ - 1, {entry.step, static_cast<std::uint16_t>(entry.count), 0});
            continue;
        }
        kept.Push(entry.index);
        // "All arrays" is found by its place.
        if (kept.size_ > 1)
            kept.Bind(idOf(*entry.index), static_cast<std::uint32_t>(kept.size_ - 1));
    }
    *this = std::move(kept);
}

std::vector<std::int64_t> ArrayTable::LightAbove(std::int64_t lines) const
{
    // Those of more than one line keep their steps in their band or by themselves; an entry that has an index since
    // may keep them still.
    std::vector<std::int64_t> positions;
    for (const Band& band : bands_)
        if (band.steps.count > lines)
            for (std::int64_t position = band.position; position < band.position + band.count; ++position)
                positions.push_back(position);
    grown_.ForEach([&](std::int64_t position, const Steps& steps) {
        if (steps.count > lines)
            positions.push_back(position);
    });
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::erase_if(positions, [&](std::int64_t position) {
        const Entry entry = At(position);
        return entry.index || entry.count <= lines;
    });
    return positions;
}

std::vector<std::int64_t> ArrayTable::EndUntested()
{
    mostLight_ = MostLightLines;
    return LightAbove(MostLightLines);
}

void ArrayTable::Clear()
{
    *this = ArrayTable();
}

std::int64_t ArrayTable::BytesHeld() const
{
    std::int64_t bytes = words_.Capacity() * 8 + runs_.Capacity() * static_cast<std::int64_t>(sizeof(Run)) +
                         static_cast<std::int64_t>(pages_.capacity() * 8 + pageCounts_.capacity() * 4);
    for (const auto& page : pages_)
        if (page)
            bytes += static_cast<std::int64_t>(PageSize * 4);
    bytes += replaced_.BytesHeld() + grown_.BytesHeld() + static_cast<std::int64_t>(bands_.capacity() * sizeof(Band));
    return bytes + static_cast<std::int64_t>(scattered_.size() * 32 + scattered_.bucket_count() * 8);
}

} // namespace engine
