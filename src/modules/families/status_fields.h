// The status lines of the serial families: their tagged fields, their numbers, and the decimal sum after them.
#pragma once

#include "modules/module_errors.h"
#include "platform/errors.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace modules {

/// `count` fields. The first ends at `firstEnd`; each later one ends at the next blank, and the blank and the tag
/// character after it are skipped (after a first end other than a blank, the next field follows at once). A field
/// that never ends raises platform::Exception "Bad status line found".
std::vector<std::string> TaggedFields(const std::string& text, std::size_t count, char firstEnd = ' ');

/// The number, or platform::Exception "'<field>' is not a valid integer value".
int StrictInt(const std::string& field);
/// The number, or 0 for text that is none.
int LenientInt(const std::string& field);

/// The sum that stands before the last `trailing` characters of `tail` (the line end and the prompt); empty when it
/// is missing or no number, which counts as a checksum error.
std::optional<int> TrailingSum(const std::string& tail, std::size_t trailing);

/// Runs `parse` over a line whose sum was right: whatever fails in it, but the silent abort, is EStatusLineBad
/// "Bad status line found".
template <typename Parse>
void ParseStatusLine(Parse&& parse)
{
    try {
        parse();
    } catch (const platform::EAbort&) {
        throw;
    } catch (...) {
        throw EStatusLineBad("Bad status line found");
    }
}

} // namespace modules
