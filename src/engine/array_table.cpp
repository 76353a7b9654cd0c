#include "engine/array_table.h"

#include <algorithm>

namespace engine {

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

void ArrayTable::Clear()
{
    words_.Clear();
    pages_.clear();
    pageCounts_.clear();
    scattered_.clear();
}

std::int64_t ArrayTable::BytesHeld() const
{
    std::int64_t bytes =
        words_.Capacity() * 8 + static_cast<std::int64_t>(pages_.capacity() * 8 + pageCounts_.capacity() * 4);
    for (const auto& page : pages_)
        if (page)
            bytes += static_cast<std::int64_t>(PageSize * 4);
    return bytes + static_cast<std::int64_t>(scattered_.size() * 32 + scattered_.bucket_count() * 8);
}

} // namespace engine
