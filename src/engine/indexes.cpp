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
    : Index(arrayId, 0), info_(lock, arrayId, std::move(headerFieldNames))
{}

FileLine ArrayIndex::FileLineOf(std::int64_t line) const
{
    if (line < 0 || line >= lines_.Size())
        return {};
    return {lines_[line]};
}

ArrayLine ArrayIndex::GetArrayLineOf(FileLine line) const
{
    const ArrayLine found = FindFrom(line);
    if (found.value < 0 || lines_[found.value] != line.value)
        return {};
    return found;
}

ArrayLine ArrayIndex::FindFrom(FileLine line) const
{
    const std::int64_t at = lines_.LowerBound(line.value);
    return at < lines_.Size() ? ArrayLine{at} : ArrayLine{};
}

void ArrayIndex::TooMany()
{
    throw platform::Exception("The file has more lines than can be indexed");
}

void ArrayIndex::Clear()
{
    lines_.Clear();
    count_.store(0);
    info_.Reset();
    checked_.store(0);
}

int ArrayIndex::CheckState() const
{
    if (info_.Resolved())
        return 0;
    return Count() == Checked() ? 1 : 2;
}

void ArrayIndex::CheckRecord(ArrayLine line)
{
    if (!info_.Resolved())
        info_.UpdateCandidates(line.value);
}

} // namespace engine
