#include "engine/indexes.h"

#include "engine/index_lock.h"
#include "platform/errors.h"

#include <limits>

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
    count_.store(0);
    indexedEnd_.store(0);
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
    if (id < MixedBlock)
        return static_cast<int>(id);
    return MixedId(Mixed::Unpacked(id), within);
}

ArrayIndex::ArrayIndex(IndexLock& lock, int arrayId, std::vector<std::string> headerFieldNames)
    : ArrayIndex(arrayId, std::make_shared<ArraySetup>())
{
    setup_->lock = &lock;
    setup_->headerFieldNames = std::move(headerFieldNames);
}

ArrayIndex::ArrayIndex(int arrayId, std::shared_ptr<ArraySetup> setup) : Index(arrayId, 0), setup_(std::move(setup)) {}

ArrayIndex::~ArrayIndex()
{
    delete info_.load();
}

ArrayInfo& ArrayIndex::MadeInfo() const
{
    if (ArrayInfo* info = info_.load(std::memory_order_acquire))
        return *info;
    // Two threads may ask at once: the first to store its definitions wins, the other's go.
    auto made = std::make_unique<ArrayInfo>(*setup_->lock, ArrayId(), setup_->headerFieldNames);
    if (setup_->connect)
        setup_->connect(const_cast<ArrayIndex&>(*this), *made);
    ArrayInfo* expected = nullptr;
    if (info_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *expected;
}

void ArrayIndex::MoveToRuns()
{
    auto runs = std::make_unique<RunList>();
    const std::int64_t size = Count();
    const WordArena& chains = setup_->chains;
    std::uint32_t link = head_;
    for (std::int64_t line = 0; line < size; ++line) {
        const Place place = Locate(line);
        if (place.within == 0 && line > 0)
            link = *chains.At(link);
        runs->Append(chains.At(link)[1 + place.within], 1);
    }
    // The links stay in the arena until the file's arrays go.
    runs_ = std::move(runs);
    head_ = tail_ = WordArena::None;
}

FileLine ArrayIndex::FileLineOf(std::int64_t line) const
{
    if (line < 0 || line >= Count())
        return {};
    if (runs_)
        return {(*runs_)[line]};
    const Place place = Locate(line);
    const WordArena& chains = setup_->chains;
    std::uint32_t link = head_;
    for (int hop = 0; hop < place.link; ++hop)
        link = *chains.At(link);
    return {chains.At(link)[1 + place.within]};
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
    if (runs_) {
        const std::int64_t at = runs_->LowerBound(line.value);
        return at < size ? ArrayLine{at} : ArrayLine{};
    }
    // The link whose last line reaches it, then the line within it.
    const WordArena& chains = setup_->chains;
    std::uint32_t link = head_;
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

std::int64_t ArrayIndex::BytesHeld() const
{
    if (runs_)
        return runs_->BytesHeld();
    if (Count() == 0)
        return 0;
    const Place last = Locate(Count() - 1);
    return static_cast<std::int64_t>(sizeof(std::uint32_t)) *
           (last.link + 1 + FirstLink * ((std::int64_t{2} << last.link) - 1));
}

void ArrayIndex::TooMany()
{
    throw platform::Exception("The file has more lines than can be indexed");
}

void ArrayIndex::Clear()
{
    runs_.reset();
    head_ = tail_ = WordArena::None;
    count_.store(0);
    Info().Reset();
    checked_.store(0);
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
