// The settings file held whole in memory: every read is answered from the copy, and UpdateFile writes back only what
// this object changed, on top of whatever other writers have put into the file meanwhile.
#pragma once

#include "platform/profile.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace controls {

class TLargeIniBase {
public:
    /// Of two sections with one name: true keeps the first, false the later one. Without a handler the first stays.
    using DuplicateHandler = std::function<bool(const std::string& section, const std::vector<std::string>& first,
                                                const std::vector<std::string>& later)>;

    /// Loads the file when the name is not empty; a missing file is an empty copy, an unreadable one raises EFileError.
    explicit TLargeIniBase(std::string fileName = {});
    /// Writes what is still unwritten, but swallows a failure: owners call UpdateFile first, so that it is reported.
    virtual ~TLargeIniBase();
    TLargeIniBase(const TLargeIniBase&) = delete;
    TLargeIniBase& operator=(const TLargeIniBase&) = delete;

    const std::string& FileName() const { return fileName_; }
    /// Writes the old file, then loads the new one.
    void SetFileName(std::string fileName);
    bool Changed() const { return changed_; }

    DuplicateHandler OnDuplicateSection;

    /// How lines are taken in, from the next load on (all off by default): lines that begin with ";" dropped, lines
    /// without "=" dropped, blanks and tabs around the first "=" removed, and one pair of like quotes taken off a
    /// value.
    bool SkipComments = false;
    bool KeyLinesOnly = false;
    bool TrimAroundEquals = false;
    bool StripValueQuotes = false;

    virtual std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    /// An empty key erases the section, or with an empty section and value writes the file. A text that holds a line
    /// break is not stored: it would add lines of its own.
    virtual void WriteString(std::string_view section, std::string_view key, std::string_view value);
    /// Decimal, or hexadecimal after "0x".
    virtual int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    virtual void WriteInteger(std::string_view section, std::string_view key, int value);
    /// Stored as "1" and "0"; any other number is true, and a text that is no number gives the fallback.
    virtual bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    virtual void WriteBool(std::string_view section, std::string_view key, bool value);
    /// The keys of the section in file order; a line without "=" gives an empty one.
    virtual std::vector<std::string> ReadSection(std::string_view section) const;
    /// Every section name in file order, erased ones included.
    virtual std::vector<std::string> ReadSections() const;
    /// The section's lines as they stand.
    virtual std::vector<std::string> ReadSectionValues(std::string_view section) const;
    /// The name stays known, but an empty section is not written.
    virtual void EraseSection(std::string_view section);
    virtual void DeleteKey(std::string_view section, std::string_view key);
    /// The file's lines as UpdateFile would write them.
    virtual std::vector<std::string> GetStrings() const;
    /// When something changed: loads the file again, applies this object's changes to it and replaces it. The copy
    /// then holds what the file holds. A failure raises EFileError, leaves the old file whole and keeps the changes.
    virtual void UpdateFile();

protected:
    using Section = platform::ProfileText::Section;

    /// One change, to be made again on the file as it is at the next update.
    struct Change {
        enum class Kind { SetLine, DeleteKey, ReplaceSection };
        Kind kind;
        std::string section;
        std::string key;
        std::vector<std::string> lines; ///< The key's new line, or the section's lines.
    };

    Section& FindOrAddSection(std::string_view section);
    const Section* FindSection(std::string_view section) const;
    void Record(Change change);

private:
    void Load();
    void ApplyReadingOptions(platform::ProfileText& profile) const;
    void DropDuplicates(platform::ProfileText& profile) const;

    std::string fileName_;
    bool changed_ = false;
    bool droppedDuplicates_ = false;
    platform::ProfileText copy_;
    std::vector<Change> changes_;
};

class TLargeIniFile : public TLargeIniBase {
public:
    using TLargeIniBase::TLargeIniBase;

    /// The section's lines become `lines`; it is marked changed only when the count or a line differs. Lines that
    /// hold a line break are left out.
    void WriteSectionValues(std::string_view section, const std::vector<std::string>& lines);
};

} // namespace controls
