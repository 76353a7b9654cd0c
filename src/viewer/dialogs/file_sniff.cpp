#include "viewer/dialogs/file_sniff.h"

#include "engine/table_header.h"
#include "platform/files.h"

#include <algorithm>

namespace viewer {

bool IsQuotedDate(const std::string& text)
{
    return text.size() == 21 && text.front() == '"' && text.back() == '"' && text[11] == ' ';
}

SniffResult SniffFile(const std::string& fileName)
{
    SniffResult result;
    if (fileName.empty() || fileName.find('*') != std::string::npos)
        return result;
    std::string bytes;
    try {
        const platform::File file(fileName, platform::File::Mode::Read);
        bytes = file.ReadAt(0, 60);
    } catch (...) { // NOLINT(bugprone-empty-catch): a file that cannot be read is one without a quote
    }
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.empty() || bytes[0] != '"')
        return result;
    const auto closing = bytes.find('"', 1);
    if (closing == std::string::npos)
        return result;
    const std::string token = bytes.substr(0, closing + 1);
    if (std::find(engine::FileTypeMarkers.begin(), engine::FileTypeMarkers.end(), token) !=
        engine::FileTypeMarkers.end()) {
        result.newDataFormat = true;
        result.type = token;
    } else {
        result.type = IsQuotedDate(token) ? "GoodDate" : "BadDate";
    }
    return result;
}

} // namespace viewer
