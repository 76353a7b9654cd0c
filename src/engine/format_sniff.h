// How the engine tells text from final-storage records by the first bytes of a file.
#pragma once

#include "engine/line_scanner.h"

#include <optional>
#include <string_view>

namespace engine {

enum class Sniffed { Text, Records };

/// For short files that may still grow: do the first bytes read as regular final-storage records? Empty when they
/// do not say yet.
std::optional<Sniffed> StructureTest(std::string_view block, bool textMode);

/// Records when under one byte in 21 is printable text, unless the style is Simple.
Sniffed PrintableTest(std::string_view block, IndexStyle style);

} // namespace engine
