// The header of a table file, and how the first field of an ASCII line gives its array ID.
//
// A table file starts with a quoted file-type marker and then the field names, and for "TOA5" the units and the
// processing of each field; its data lines start with a quoted time stamp. Array-based files have no header: the first
// field of a line is its array ID, as a plain number or in the printable form "01+0105.".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The quoted file-type markers, quotes included, in their fixed order.
inline constexpr std::array<std::string_view, 5> FileTypeMarkers = {"\"TOA5\"", "\"TOACI1\"", "\"TOB2\"", "\"TOB1\"",
                                                                    "\"TOB3\""};
inline constexpr int Toa5 = 0;
inline constexpr int Toaci1 = 1;
inline constexpr std::array<int, 2> HeaderLineCounts = {4, 2};
inline constexpr std::array<std::string_view, 8> Toa5EnvironmentNames = {"File Type",     "Station Name", "Model Name",
                                                                         "Serial Number", "OS Version",   "DLD Name",
                                                                         "DLD Signature", "Table Name"};
inline constexpr std::array<std::string_view, 3> Toaci1EnvironmentNames = {"File Type", "Station Name", "Table Name"};
inline constexpr std::array<std::string_view, 2> TimeStampFieldNames = {"TIMESTAMP", "TMSTAMP"};

struct HeaderInfo {
    bool valid = false;
    bool hasTimeStamp = false;
    int fileType = 0;
    std::vector<std::string> headerLines;
    std::vector<std::string> environment;
    std::vector<std::string> fieldNames;
    std::vector<std::string> units;
    std::vector<std::string> processing;
    std::int64_t dataStart = 0;
    bool fractionalSeconds = false;

    void Clear() { *this = HeaderInfo(); }
};

enum class HeaderVerdict {
    None,       ///< Not a table file.
    Valid,      ///< Parsed; `header` holds it.
    Incomplete, ///< A table file whose header lines have not all arrived.
};

struct HeaderResult {
    HeaderVerdict verdict = HeaderVerdict::None;
    HeaderInfo header;
};

/// Looks at the first bytes of a file. Header lines may end in CR LF, LF, CR or LF CR. A header whose lines are not
/// all there, or whose first or second line is empty, is Incomplete.
HeaderResult DetectHeader(std::string_view block);

/// Splits `"a","b","c"` into its fields; `from` is the 1-based position just after the first opening quote. A
/// quoted date-time ends the list.
void SplitQuotedFields(std::vector<std::string>& list, std::string line, std::size_t from);

/// "2024-01-02 03:04:05" at `text`, with the quotes around it or not.
bool IsDateTimeText(std::string_view text);

/// The verdict on the first field of an ASCII line.
struct FirstFieldId {
    bool indexed = true; ///< False for a printable line of another element than 01.
    int arrayId = -1;    ///< -1 when it cannot be read.
};
FirstFieldId AsciiArrayId(std::string_view firstField, bool headerValid);

} // namespace engine
