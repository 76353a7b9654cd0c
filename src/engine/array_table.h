// The arrays list of a file and the way from an array ID to its place in it. A file whose first field is a counter
// has as many arrays as lines, so an entry costs a word at most: an array of one line is kept as its ID and that line
// until a second line comes or somebody asks for its index, and only then gets an index of its own. Arrays of one line
// whose IDs and lines both count up one by one, as a counter's do, are kept together as one run of (first ID, first
// line, count), which costs nothing an entry. IDs that lie close together find their entry in pages of positions, a
// few bytes each; scattered IDs through a hash, and the IDs of runs by a search of the runs.
//
// Changed under the write side of the engine's lock, read under its read side.
#pragma once

#include "engine/chunked_list.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Index;

class ArrayTable {
public:
    /// An entry as it is read: an index of its own, or the ID and the lines of an array that has no index yet: its
    /// first, and `count` in all, each `step` lines after the one before.
    struct Entry {
        Index* index = nullptr;
        int arrayId = -1;
        std::int64_t line = -1;
        bool readable = false; ///< The line's ID read as a number: the array is seen in the data.
        std::int64_t count = 1;
        std::uint32_t step = 0;

        /// Line `k` of an array without an index.
        std::int64_t LineOf(std::int64_t k) const { return line + k * std::int64_t{step}; }
    };
    /// The last file line that an entry without an index can begin at; arrays whose first line lies past it get an
    /// index.
    static constexpr std::int64_t LastLightLine = (std::int64_t{1} << 30) - 1;
    /// The most lines of an entry without an index where the time check may test its array's records as they come;
    /// the array of the line after them gets one.
    static constexpr std::int64_t MostLightLines = 100;
    /// The most where no time check runs beside the scan, until EndUntested: the thousands of arrays that a counter
    /// comes round through each met an index of their own at every line from their 101st on, a step for each line
    /// that held up the scan's threads.
    static constexpr std::int64_t MostUntestedLines = std::numeric_limits<std::uint16_t>::max();
    /// Lets entries without an index take up to MostUntestedLines lines.
    void BeginUntested() { mostLight_ = MostUntestedLines; }
    /// Back to MostLightLines: the positions of the entries without an index that hold more lines, in order, each
    /// of which is to get one.
    std::vector<std::int64_t> EndUntested();

    std::int64_t Size() const { return size_; }
    Entry At(std::int64_t position) const
    {
        Entry entry = FirstOf(position);
        if (entry.index)
            return entry;
        if (const Steps* steps = StepsOf(position)) {
            entry.count = steps->count;
            entry.step = steps->step;
        }
        return entry;
    }

    /// The lines of an entry without an index that has more than one: how many, at what step, and the low bits of
    /// the last batch of count notifications that took it.
    struct Steps {
        std::uint32_t step;
        std::uint16_t count;
        std::uint16_t told;
    };
    /// Another line of the array without an index at `position`, file line `line`: taken where it comes at the step
    /// of the lines before it (the first two make the step) and makes no more than MostLightLines (or, between
    /// BeginUntested and EndUntested, MostUntestedLines), and then the
    /// entry's steps, which its second line makes with `told`; else null, with nothing changed.
    Steps* GrowLight(std::int64_t position, std::int64_t line, std::uint16_t told);
    /// The next lines of the arrays of the IDs from `firstId` on, one each, from file line `line` on: those without
    /// an index as GrowLight would take them one by one, `taken(id, position, count, steps)` with each stretch of
    /// `count` of them whose IDs and positions follow each other from `id` and `position` on, whose steps are now
    /// all `steps`, and those with one to `indexed(id, line, index)` with the file line of each. Stops at the first
    /// whose ID has no entry or that GrowLight would not take; returns how many it went through. The entries of a run
    /// are walked one after another, as the lines of a counter that comes round reach them, not each looked for.
    template <typename Taken, typename Indexed>
    std::uint32_t GrowLights(int firstId, std::int64_t line, std::uint32_t count, std::uint16_t told, Taken taken,
                             Indexed indexed)
    {
        return Grow<false>(firstId, line, count, 1, told, taken, indexed);
    }
    /// The same for `rounds` rounds of such lines, each round `count` lines after the one before, as a counter that
    /// comes round more than once in a segment has: each ID takes its lines of every round at once,
    /// `taken(id, position, count, steps)` with the entries without an index as GrowLights has it,
    /// `indexed(id, line, index)` with the first line of each with one. Stops at the first ID that would not take all
    /// its lines as GrowLights would take them round by round without an index being made, or whose entry is not in a
    /// run; returns how many took them.
    template <typename Taken, typename Indexed>
    std::uint32_t GrowLightsRounds(int firstId, std::int64_t line, std::uint32_t count, std::uint32_t rounds,
                                   std::uint16_t told, Taken taken, Indexed indexed)
    {
        return Grow<true>(firstId, line, count, rounds, told, taken, indexed);
    }
    /// An index of its own at the end of the list, or in place of an entry without one.
    void Push(Index* index)
    {
        words_.PushBack(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(index)));
        ++size_;
        countingWords_ = 0;
    }
    void Replace(std::int64_t position, Index* index);
    /// A new array of one line, at or before LastLightLine, at the end of the list, where its ID finds it.
    void PushLight(int arrayId, std::int64_t line, bool readable);

    /// New arrays of one line each, of the IDs from `firstId` on and the lines from `firstLine` on, `count` of them
    /// at the end of the list, as PushLight would add them one by one. False, with nothing added, where one of the
    /// IDs has an entry already, or they cannot go into a run.
    bool PushCounting(int firstId, std::int64_t firstLine, std::uint32_t count, bool readable);
    /// Calls `call` with every index of its own in the list.
    template <typename Call>
    void ForEachIndex(Call call) const
    {
        for (std::int64_t i = 0; i < words_.Size(); ++i)
            if (const std::uint64_t word = words_[i]; (word & Light) == 0)
                call(reinterpret_cast<Index*>(static_cast<std::uintptr_t>(word)));
        replaced_.ForEach([&call](std::int64_t, Index* index) { call(index); });
    }

    /// The position of an ID's entry; 0, the place of "All arrays", when it has none.
    std::uint32_t Find(int arrayId) const
    {
        if (arrayId >= 0) {
            const auto page = static_cast<std::size_t>(arrayId) >> PageBits;
            if (page < pages_.size() && pages_[page])
                if (const std::uint32_t found = pages_[page][static_cast<std::size_t>(arrayId) & (PageSize - 1)])
                    return found;
        }
        if (!scattered_.empty())
            if (const auto found = scattered_.find(arrayId); found != scattered_.end())
                return found->second;
        return runs_.Empty() ? 0 : FindInRuns(arrayId);
    }
    /// Asks for the place of an ID's entry, which a scan looks up a few lines on.
    void Prefetch(int arrayId) const
    {
        if (arrayId < 0)
            return;
        const auto page = static_cast<std::size_t>(arrayId) >> PageBits;
        if (page < pages_.size() && pages_[page])
            __builtin_prefetch(&pages_[page][static_cast<std::size_t>(arrayId) & (PageSize - 1)]);
    }
    /// The ID of an entry with an index of its own is found at `position`; those without one find theirs themselves.
    void Bind(int arrayId, std::uint32_t position);
    void Unbind(int arrayId);

    /// Keeps the entries for which `keep(position, keptAt, entry)` holds, in order: `keptAt` is the new position of
    /// each. The IDs find their new places: an entry without an index by its own ID, one with an index by `idOf`.
    void Filter(const std::function<bool(std::int64_t position, std::int64_t keptAt, const Entry& entry)>& keep,
                const std::function<int(const Index& index)>& idOf);
    void Clear();

    /// Bytes held, for the figures of memory use.
    std::int64_t BytesHeld() const;

private:
    /// GrowLights, one round at a time, or GrowLightsRounds.
    template <bool ManyRounds, typename Taken, typename Indexed>
    std::uint32_t Grow(int firstId, std::int64_t line, std::uint32_t count, std::uint32_t rounds, std::uint16_t told,
                       Taken& taken, Indexed& indexed)
    {
        std::uint32_t k = 0;
        typename ByPosition<Steps>::Hint hint;
        typename ByPosition<Index*>::Hint replacedHint;
        // Neither the callbacks nor the entries grown make an index take an entry's place.
        const bool anyReplaced = !replaced_.Empty();
        while (k < count) {
            const std::int64_t id = std::int64_t{firstId} + k;
            if (id > std::numeric_limits<int>::max())
                return k;
            const std::uint32_t position = Find(static_cast<int>(id));
            if (position == 0)
                return k;
            const Place place = Locate(position);
            if (!place.run) {
                if constexpr (ManyRounds)
                    return k;
                if (const std::uint64_t word = words_[place.word]; (word & Light) == 0) {
                    indexed(static_cast<int>(id), line + k,
                            reinterpret_cast<Index*>(static_cast<std::uintptr_t>(word)));
                } else {
                    Steps* steps = GrowLight(position, line + k, told);
                    if (!steps)
                        return k;
                    taken(static_cast<int>(id), std::int64_t{position}, 1u, *steps);
                }
                ++k;
                continue;
            }
            // The IDs of a run lie at its positions one by one.
            const std::int64_t within = position - place.run->position;
            const std::int64_t firstLine = std::int64_t{place.run->firstLine} + within;
            const std::int64_t n = std::min<std::int64_t>(count - k, std::int64_t{place.run->count} - within);
            for (std::int64_t j = 0; j < n;) {
                const std::int64_t at = position + j;
                if (anyReplaced)
                    if (Index* const* index = replaced_.FindNext(at, replacedHint)) {
                        indexed(static_cast<int>(id + j), line + k, *index);
                        ++j;
                        ++k;
                        continue;
                    }
                const std::int64_t wanted = line + k;
                // Of several rounds, every line at the entry's step, which is then the round's. The lines of the
                // entries of a band, and their steps, differ by as much as their positions: what one takes, they all
                // take.
                const auto takes = [&](const Steps& steps) {
                    return std::int64_t{steps.count} + rounds <= mostLight_ && (!ManyRounds || steps.step == count) &&
                           firstLine + j + std::int64_t{steps.count} * steps.step == wanted;
                };
                if (const std::size_t b = BandAt(at); b < bands_.size()) {
                    if (!takes(bands_[b].steps))
                        return k;
                    const std::int64_t span =
                        FreeOfIndexes(at, std::min(n - j, bands_[b].position + bands_[b].count - at));
                    const std::size_t isolated = Isolate(b, at, span);
                    Band& band = bands_[isolated];
                    band.steps.count = static_cast<std::uint16_t>(band.steps.count + rounds);
                    taken(static_cast<int>(id + j), at, static_cast<std::uint32_t>(span), band.steps);
                    JoinNeighbours(isolated);
                    j += span;
                    k += static_cast<std::uint32_t>(span);
                    continue;
                }
                if (Steps* steps = grown_.FindNext(at, hint)) {
                    if (!takes(*steps))
                        return k;
                    steps->count = static_cast<std::uint16_t>(steps->count + rounds);
                    taken(static_cast<int>(id + j), at, 1u, *steps);
                    ++j;
                    ++k;
                    continue;
                }
                const std::int64_t step = wanted - (firstLine + j);
                if (step <= 0 || step > std::numeric_limits<std::uint32_t>::max() ||
                    (ManyRounds && (step != count || std::int64_t{rounds} + 1 > mostLight_)))
                    return k;
                const Steps made{static_cast<std::uint32_t>(step), static_cast<std::uint16_t>(rounds + 1), told};
                // The entries after it that have no steps either take theirs together, in a band.
                const std::int64_t span =
                    BandsGivenUp() || !grown_.InOrderOnly()
                        ? 1
                        : FreeOfIndexes(at, std::min({n - j, NextBandFrom(at) - at, grown_.NextFrom(at) - at}));
                if (span > 1) {
                    const std::size_t madeAt = MakeBand(at, span, made);
                    Band& band = bands_[madeAt];
                    taken(static_cast<int>(id + j), at, static_cast<std::uint32_t>(span), band.steps);
                    JoinNeighbours(madeAt);
                    if (bands_.size() > MostBands) {
                        GiveUpBands();
                        hint = {};
                    }
                    j += span;
                    k += static_cast<std::uint32_t>(span);
                    continue;
                }
                const auto [set, walk] = grown_.SetInWalk(at, made);
                hint = walk;
                taken(static_cast<int>(id + j), at, 1u, *set);
                ++j;
                ++k;
            }
        }
        return k;
    }

    /// Entries of a run at positions that follow each other whose lines are alike: as many, at one step, told in
    /// one batch, as the arrays of a counter are from round to round. A round's lines go to all of them at once, and
    /// their steps cost nothing an entry. Sorted by position; no entry of a band has steps in `grown_`.
    struct Band {
        std::int64_t position;
        std::int64_t count;
        Steps steps;
    };
    /// Past this many bands their entries keep their steps one by one, and no band is made again: a counter's
    /// arrays make a few, and lines that come to them one by one split them.
    static constexpr std::size_t MostBands = 256;
    static constexpr std::size_t NoBand = std::numeric_limits<std::size_t>::max();
    /// The steps of an entry without an index, null while it has one line.
    const Steps* StepsOf(std::int64_t position) const
    {
        if (const std::size_t b = BandAt(position); b < bands_.size())
            return &bands_[b].steps;
        return grown_.Find(position);
    }
    /// The band that holds `position`, or NoBand.
    std::size_t BandAt(std::int64_t position) const
    {
        if (bands_.empty())
            return NoBand;
        const auto after = std::upper_bound(bands_.begin(), bands_.end(), position,
                                            [](std::int64_t at, const Band& band) { return at < band.position; });
        if (after == bands_.begin())
            return NoBand;
        const auto b = static_cast<std::size_t>(after - bands_.begin()) - 1;
        return position < bands_[b].position + bands_[b].count ? b : NoBand;
    }
    /// The first position of a band at or after `position`; the largest there is where none is.
    std::int64_t NextBandFrom(std::int64_t position) const
    {
        const auto found = std::lower_bound(bands_.begin(), bands_.end(), position,
                                            [](const Band& band, std::int64_t at) { return band.position < at; });
        return found == bands_.end() ? std::numeric_limits<std::int64_t>::max() : found->position;
    }
    /// How many of the `most` positions from `position` on come before the first entry of a run with an index of
    /// its own; at least one, which has none.
    std::int64_t FreeOfIndexes(std::int64_t position, std::int64_t most) const
    {
        if (replaced_.Empty())
            return most;
        if (!replaced_.InOrderOnly())
            return 1;
        return std::max<std::int64_t>(1, std::min(most, replaced_.NextFrom(position) - position));
    }
    bool BandsGivenUp() const { return bandsGivenUp_; }
    /// Splits band `b` so that one band holds the `count` positions from `position` on, and returns its place.
    std::size_t Isolate(std::size_t b, std::int64_t position, std::int64_t count);
    /// A band of the `count` entries from `position` on, which have no steps yet; returns its place.
    std::size_t MakeBand(std::int64_t position, std::int64_t count, Steps steps);
    /// Joins band `b` with those beside it whose entries follow it and whose lines are alike.
    void JoinNeighbours(std::size_t b);
    /// The entries of the bands keep their steps one by one from now on.
    void GiveUpBands();

    static constexpr std::uint64_t Light = 1;
    static constexpr std::uint64_t Readable = 2;
    static constexpr int PageBits = 12;
    static constexpr std::size_t PageSize = std::size_t{1} << PageBits;
    /// A page of positions is made once this many IDs of its range are scattered: a page of 4,096 positions then
    /// costs at most 16 bytes an ID more than the hash would.
    static constexpr std::uint32_t PageAt = 1024;
    /// The pages of IDs below 65,536 are made with their first ID: 256 KB at most.
    static constexpr std::size_t ImmediatePages = 16;
    /// Counting entries at the end of the list become a run once there are this many: a run costs four words.
    static constexpr std::uint32_t RunAt = 4;

    /// Arrays of one line at positions, IDs and lines that all count up together. The runs lie in the order of
    /// both their positions and their IDs, so that either finds one by a search.
    struct Run {
        std::int64_t position; ///< Of its first entry.
        std::int64_t word;     ///< Words of entries of their own before it.
        std::int32_t firstId;
        std::uint32_t count;
        std::int32_t firstLine;
        bool readable;
    };
    struct Place {
        const Run* run = nullptr; ///< The run that holds the position, else null.
        std::int64_t word = 0;    ///< Else the position's word.
    };
    Place Locate(std::int64_t position) const
    {
        if (runs_.Empty() || position < runs_[0].position)
            return {nullptr, position};
        // The last run that starts at or before it.
        std::int64_t low = 0;
        std::int64_t high = runs_.Size();
        if (runs_.Back().position <= position) {
            low = high - 1;
        } else {
            while (high - low > 1) {
                const std::int64_t middle = low + (high - low) / 2;
                if (runs_[middle].position <= position)
                    low = middle;
                else
                    high = middle;
            }
        }
        const Run& run = runs_[low];
        const std::int64_t past = position - run.position - run.count;
        if (past < 0)
            return {&run, 0};
        return {nullptr, run.word + past};
    }
    /// The entry at `position` with the first line alone of an array without an index.
    Entry FirstOf(std::int64_t position) const
    {
        const Place place = Locate(position);
        Entry entry;
        if (place.run) {
            if (Index* const* index = replaced_.Find(position))
                return {*index};
            const auto within = static_cast<std::int32_t>(position - place.run->position);
            entry = {nullptr, place.run->firstId + within, place.run->firstLine + within, place.run->readable};
        } else {
            const std::uint64_t word =
                std::atomic_ref(const_cast<std::uint64_t&>(words_[place.word])).load(std::memory_order_acquire);
            if ((word & Light) == 0)
                return {reinterpret_cast<Index*>(static_cast<std::uintptr_t>(word))};
            entry = {nullptr, static_cast<int>(static_cast<std::uint32_t>(word >> 2)),
                     static_cast<std::int64_t>(word >> 34), (word & Readable) != 0};
        }
        return entry;
    }
    std::uint32_t FindInRuns(int arrayId) const;
    /// Whether none of the `count` IDs from `firstId` on has an entry.
    bool NoneBound(int firstId, std::uint32_t count) const;
    /// The last `count` words are counting entries of one line: they become a run, or the one before them grows.
    void MakeRun(std::uint32_t count);

    /// The positions of the entries without an index that hold more than `lines` lines, in order.
    std::vector<std::int64_t> LightAbove(std::int64_t lines) const;

    std::int64_t size_ = 0;
    /// The most lines of an entry without an index, now.
    std::int64_t mostLight_ = MostLightLines;
    ChunkedList<std::uint64_t> words_;
    ChunkedList<Run> runs_;
    /// The last of them, which grows; null while there is none.
    Run* lastRun_ = nullptr;
    /// Something kept of some of the entries, by their positions: those that came in the order of their positions,
    /// as where a counter comes round again, in a list of pairs, and the others in a hash.
    template <typename T>
    class ByPosition {
    public:
        bool Empty() const { return inOrder_.Empty() && others_.empty(); }
        /// Whether each came in the order of their positions.
        bool InOrderOnly() const { return others_.empty(); }
        /// The least position at or above `position` of those that came in order; the largest there is where none
        /// is.
        std::int64_t NextFrom(std::int64_t position) const
        {
            const std::int64_t place = LowerPlace(position);
            return place < inOrder_.Size() ? inOrder_[place].position : std::numeric_limits<std::int64_t>::max();
        }
        const T* Find(std::int64_t position) const
        {
            if (Empty())
                return nullptr;
            if (const std::int64_t place = PlaceInOrder(position); place >= 0)
                return &inOrder_[place].value;
            return FindOther(position);
        }
        struct Pair {
            std::int64_t position;
            T value;
        };
        /// Where a walk over those that came in order stands: the place of the next one, what is left of the chunk
        /// that holds it, and the position of the one before it, below which no position is looked for.
        struct Hint {
            std::int64_t place = -1;
            Pair* at = nullptr;
            Pair* end = nullptr;
            std::int64_t below = 0;
        };
        /// As Find, looking first at the place that `hint` stands at among those that came in order; `hint` then
        /// stands after the position asked for, so that a walk over positions one after another finds each at once,
        /// and passes at once over those that are not held, as the arrays without an index among those that have
        /// one. A hint goes stale where an entry is set.
        [[gnu::always_inline]] T* FindNext(std::int64_t position, Hint& hint)
        {
            if (hint.place >= 0 && position > hint.below) {
                if (hint.at == hint.end && hint.place < inOrder_.Size()) {
                    const std::span<Pair> chunk = inOrder_.ChunkFrom(hint.place);
                    hint.at = chunk.data();
                    hint.end = chunk.data() + chunk.size();
                }
                // Past the last that came in order lies none: the others came below it.
                if (hint.at == hint.end)
                    return nullptr;
                if (hint.at->position == position) {
                    ++hint.place;
                    hint.below = position;
                    return &(hint.at++)->value;
                }
                // Between the one before the hint and the one at it, none came in order.
                if (hint.at->position > position)
                    return const_cast<T*>(FindOther(position));
            }
            const auto [found, searched] = Search(position);
            hint = searched;
            return found;
        }
        /// FindNext's way where the hint does not stand at the position: a search, with the hint that then stands
        /// after it. The hint goes back by value, so that a walk's hint need not be kept in memory.
        [[gnu::noinline]] std::pair<T*, Hint> Search(std::int64_t position)
        {
            if (Empty())
                return {nullptr, {}};
            const std::int64_t place = LowerPlace(position);
            Hint hint;
            hint.place = place;
            hint.below = place > 0 ? inOrder_[place - 1].position : std::numeric_limits<std::int64_t>::min();
            if (place < inOrder_.Size() && inOrder_[place].position == position) {
                hint.place = place + 1;
                hint.below = position;
                return {&inOrder_[place].value, hint};
            }
            return {const_cast<T*>(FindOther(position)), hint};
        }
        /// Sets the entry at `position`, which may be held already.
        T& Set(std::int64_t position, const T& value) { return *SetInWalk(position, value).first; }
        /// The same, with the hint of a walk that sets it: it goes stale no more where the entry comes after every
        /// other, as it then stands past it, as a walk that comes to positions one after another and sets each would
        /// have it.
        std::pair<T*, Hint> SetInWalk(std::int64_t position, const T& value)
        {
            if (T* held = const_cast<T*>(Find(position))) {
                *held = value;
                return {held, {}};
            }
            if (inOrder_.Empty() || inOrder_.Back().position < position) {
                inOrder_.PushBack({position, value});
                return {&inOrder_[inOrder_.Size() - 1].value, {inOrder_.Size(), nullptr, nullptr, position}};
            }
            return {&(others_[position] = value), {}};
        }
        template <typename Call>
        void ForEach(Call call) const
        {
            for (std::int64_t i = 0; i < inOrder_.Size(); ++i)
                call(inOrder_[i].position, inOrder_[i].value);
            for (const auto& [position, value] : others_)
                call(position, value);
        }
        std::int64_t BytesHeld() const
        {
            return inOrder_.Capacity() * static_cast<std::int64_t>(sizeof(Pair)) +
                   static_cast<std::int64_t>(others_.size() * (16 + sizeof(T)) + others_.bucket_count() * 8);
        }

    private:
        /// The first place among those that came in order whose position is `position` or above.
        std::int64_t LowerPlace(std::int64_t position) const
        {
            if (inOrder_.Empty() || position > inOrder_.Back().position)
                return inOrder_.Size();
            if (position <= inOrder_[0].position)
                return 0;
            // Entries that came one after another lie as far into the list as their positions are from the first
            // one's: that place is looked at first, and none lies further on.
            const std::int64_t guess = position - inOrder_[0].position;
            if (guess < inOrder_.Size() && inOrder_[guess].position == position)
                return guess;
            std::int64_t low = 0;
            std::int64_t high = std::min(guess, inOrder_.Size() - 1);
            while (low < high) {
                const std::int64_t middle = low + (high - low) / 2;
                if (inOrder_[middle].position < position)
                    low = middle + 1;
                else
                    high = middle;
            }
            return low;
        }
        /// The place of `position` among those that came in order, or -1.
        std::int64_t PlaceInOrder(std::int64_t position) const
        {
            const std::int64_t place = LowerPlace(position);
            return place < inOrder_.Size() && inOrder_[place].position == position ? place : -1;
        }
        const T* FindOther(std::int64_t position) const
        {
            if (others_.empty())
                return nullptr;
            const auto found = others_.find(position);
            return found == others_.end() ? nullptr : &found->second;
        }
        ChunkedList<Pair> inOrder_;
        std::unordered_map<std::int64_t, T> others_;
    };
    /// Entries of runs that got an index of their own.
    ByPosition<Index*> replaced_;
    /// Of the entries without an index that have more than one line, but for those of the bands.
    ByPosition<Steps> grown_;
    std::vector<Band> bands_;
    bool bandsGivenUp_ = false;
    /// The words at the end of the list that count up from one another: a run in the making.
    std::uint32_t countingWords_ = 0;
    std::vector<std::unique_ptr<std::uint32_t[]>> pages_;
    /// IDs of the scattered hash, by page, until a page is made for them.
    std::vector<std::uint32_t> pageCounts_;
    std::unordered_map<int, std::uint32_t> scattered_;
};

} // namespace engine
