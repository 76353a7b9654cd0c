#include "viewer/text_view/line_fetch.h"

#include <algorithm>

namespace viewer {

engine::LineText FetchRange(const TextProvider& fetch, engine::TextRequest request, std::int64_t size)
{
    constexpr std::int64_t Limit = 255;
    const std::int64_t startPos = request.startPos;
    request.size = std::min(size, Limit);
    engine::LineText line = fetch(request);
    std::int64_t got = static_cast<std::int64_t>(line.text.size());
    while (got < size && request.size == Limit && got > 0 && startPos + got < line.fullSize) {
        request.startPos = startPos + got;
        request.size = std::min(size - got, Limit);
        engine::LineText more = fetch(request);
        if (more.text.empty())
            break;
        if (more.itemMap.size() > 1) {
            if (line.itemMap.empty())
                line.itemMap.push_back(more.itemMap[0] + (more.itemMap[1] < 0 ? 1 : 0));
            // Each piece maps the item that reaches past its end, so the next one begins with an item already
            // mapped: only items that start further on are new.
            for (std::size_t k = 1; k + 1 < more.itemMap.size(); k += 2) {
                const std::int64_t start = more.itemMap[k] + got;
                if (line.itemMap.size() > 1 && start <= line.itemMap[line.itemMap.size() - 2])
                    continue;
                if (line.itemMap.size() == 1 && more.itemMap[k] < 0)
                    continue;
                line.itemMap.push_back(start);
                line.itemMap.push_back(more.itemMap[k + 1]);
            }
        }
        line.text += more.text;
        got = static_cast<std::int64_t>(line.text.size());
    }
    return line;
}

} // namespace viewer
