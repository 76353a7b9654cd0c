// Reading more of a line than the text provider gives in one call: it answers at most 255 characters at a time, so
// a wide window and a printed line ask again for the rest and join the pieces, item maps and all.
#pragma once

#include "engine/data_file.h"

#include <functional>

namespace viewer {

using TextProvider = std::function<engine::LineText(const engine::TextRequest& request)>;

/// `size` characters of the line from `request.startPos` on (fewer where the line ends), asked piece by piece.
engine::LineText FetchRange(const TextProvider& fetch, engine::TextRequest request, std::int64_t size);

} // namespace viewer
