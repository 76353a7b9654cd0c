// What the first 60 bytes of a file say of it: a quoted file-type marker of a table file, a quoted time stamp, another
// quoted word, or no quote at all.
#pragma once

#include <string>

namespace viewer {

struct SniffResult {
    /// The file carries its own header (one of the five markers) and needs no label file.
    bool newDataFormat = false;
    /// The marker with its quotes, "GoodDate", "BadDate", or empty when the file does not begin with a quote.
    std::string type;
};

SniffResult SniffFile(const std::string& fileName);

/// "YYYY-MM-DD hh:mm:ss" in quotes: 21 characters with a blank at position 11.
bool IsQuotedDate(const std::string& text);

/// The type names a binary table file that wants converting.
inline bool IsBinaryTable(const std::string& type)
{
    return type.find("TOB") != std::string::npos;
}

} // namespace viewer
