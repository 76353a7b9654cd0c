// Where the fields of one line start, found on demand and kept in a small cache; and the text of a line as the
// viewer shows it, in column form.
#pragma once

#include "engine/array_info.h"
#include "engine/indexes.h"
#include "engine/table_header.h"
#include "platform/date_time.h"
#include "platform/errors.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
class File;
}

namespace engine {

/// A file that the engine cannot read; the viewer shows its text in place of the line.
class EFileException : public platform::Exception {
public:
    using platform::Exception::Exception;
};

/// What a scan of a line needs to know of its file.
struct LineContext {
    const platform::File* file = nullptr; ///< The one shared descriptor; null when the file is not open.
    std::string filename;
    std::int64_t start = 0;  ///< Of the line.
    std::int64_t length = 0; ///< Line end included.
    /// Text lines: what the scan learns of time stamps goes here.
    HeaderInfo* header = nullptr;
    std::vector<int>* extraTimeStampFields = nullptr;
};

/// The fields of one line, as far as they are known.
class LineFields {
public:
    explicit LineFields(FileLine line, bool ascii) : line_(line), ascii_(ascii) {}

    FileLine Line() const { return line_; }
    bool IsAscii() const { return ascii_; }
    int FieldCount() const { return static_cast<int>(starts_.size()); }
    /// Relative to the line start; text lines: where the separators before the field begin.
    std::int64_t FieldStart(int field) const { return starts_[field]; }
    /// Text lines: the bytes before the value (separators, printable prefix).
    std::int64_t FieldLead(int field) const { return ascii_ ? extra_[field] : 0; }
    /// Final-storage lines: the bytes of the field.
    std::int64_t FieldLength(int field) const { return ascii_ ? Span(field) : extra_[field]; }
    std::int64_t Span(int field) const;
    std::int64_t TextLength(int field) const { return Span(field) - FieldLead(field); }
    std::int64_t BytesScanned() const { return bytesScanned_; }
    /// The date and time of a quoted time stamp in the first field; empty when there is none or it does not read.
    std::optional<platform::DateTime> TimeStamp() const { return timeStamp_; }
    bool HasTimeStampField() const { return hasTimeStampField_; }

    /// `n` > 0: scan until byte n is covered; `n` < 0: until more than -n fields are known. Text lines are scanned to
    /// their end unless they are very long.
    void Scan(std::int64_t n, const LineContext& context);
    /// Starts again when the line has grown since it was scanned.
    void RescanIfGrown(const LineContext& context);

private:
    bool Satisfied(std::int64_t n) const;
    void ScanAscii(std::int64_t n, const LineContext& context);
    void ScanRecord(std::int64_t n, const LineContext& context);

    FileLine line_;
    bool ascii_;
    std::vector<std::int64_t> starts_;
    std::vector<std::int64_t> extra_;
    std::int64_t bytesScanned_ = 0;
    std::int64_t scannedLength_ = -1;
    std::optional<platform::DateTime> timeStamp_;
    bool hasTimeStampField_ = false;
};

/// Fields 1 to 4 of a text line, whole and with its line end, tested against the parts as TestRecord tests the values
/// that the value reader finds in them: a missing or empty field, or one that is no number, counts 0. Empty for a
/// line with a quote, whose scan can join fields and learn of time stamps: such a line takes the scan itself.
std::optional<TestedRecord> ReadTestedRecord(std::string_view line, int year);

/// At most `Capacity` field lists. A hit moves one place forward, a miss replaces the one at a rotating place, so
/// often used lines drift away from it.
class LineCache {
public:
    static constexpr int Capacity = 3000;

    /// The fields of `line`, made when missing. Under the write lock.
    std::shared_ptr<LineFields> Get(FileLine line, bool ascii);
    void Clear();
    int Live() const { return static_cast<int>(order_.size()); }
    /// For checks: is `line` in the cache, and at which place?
    int PlaceOf(FileLine line) const;

private:
    std::vector<std::shared_ptr<LineFields>> order_;
    std::unordered_map<std::int64_t, int> places_;
    int victim_ = 0;
};

/// The four numbers that the viewer uses to size a line.
struct LineStatus {
    std::int64_t bytesScanned = 0;
    std::int64_t fieldsFound = 0;
    std::int64_t lineLength = 0;
    std::int64_t estimatedFields = 0;
};

struct RenderedLine {
    std::string text;
    std::int64_t fullSize = 0;
    std::int64_t leftSize = 0;
    /// Entry 0: the first field shown; then for each field shown its start in the text and its lead.
    std::vector<std::int64_t> itemMap;
    LineStatus status;
};

/// A window of a text line: `startPos` >= 0 is a character position, < 0 a field number; `size` >= 0 characters (at
/// most 255), < 0 fields. Raises EFileException when the file cannot be read.
RenderedLine RenderAsciiLine(LineFields& fields, const LineContext& context, std::int64_t startPos, std::int64_t size);
/// The same for a final-storage record, every field in 10 columns.
RenderedLine RenderRecord(LineFields& fields, const LineContext& context, std::int64_t startPos, std::int64_t size);

} // namespace engine
