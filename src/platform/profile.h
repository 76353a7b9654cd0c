// Profile (INI) files: "[Section]" lines, each followed by "Key=Value" lines. Texts have no length limit.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// Keys and section names ignore case, except keys that begin with "/": those are paths.
bool SameProfileKey(std::string_view a, std::string_view b);

/// A profile in memory. Lines are kept as they were read, comments included; blank ones are dropped.
struct ProfileText {
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };

    std::vector<std::string> preamble; ///< What stands before the first section.
    std::vector<Section> sections;     ///< In file order. Of two with one name, lookups find the first.

    static ProfileText Parse(std::string_view bytes);
    /// A file that doesn't exist is empty; one that can't be read raises EFileError.
    static ProfileText Load(const std::string& path);
    /// With CR LF, and a blank line after each section. Sections without lines are left out.
    std::string Format() const;

    const Section* Find(std::string_view section) const;
    Section* Find(std::string_view section);
    Section& FindOrAdd(std::string_view section);

    /// The value without the blanks, and then the pair of quotes, around it.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    /// Stores nothing when a text holds a line break, which would smuggle in lines of its own.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);
};

/// A profile on disk. Each call reads the file afresh, so several objects and processes can share one. Reading never
/// fails: it gives the default. Writing raises EFileError and leaves the old file whole.
class ProfileFile {
public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    /// All of it, for reading many keys at once.
    ProfileText Read() const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    /// Loads, changes and, if anything differs, replaces the file, while other writers wait.
    void Update(const std::function<void(ProfileText&)>& change) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    void WriteInteger(std::string_view section, std::string_view key, int value) const;
    void WriteBool(std::string_view section, std::string_view key, bool value) const;
    void DeleteKey(std::string_view section, std::string_view key) const;
    void EraseSection(std::string_view section) const;

private:
    std::string path_;
};

/// Adds new keys to one section of a profile on disk, one after another, as ProfileFile::WriteString would and with
/// the same bytes in the file. While the file is as this writer left it and the section is its last, a key costs one
/// write near the file's end, whatever the file's size; otherwise the file is rewritten once, as WriteString does.
class ProfileAppender {
public:
    ProfileAppender(std::string path, std::string section);

    /// `keyIsNew`: the section holds no such key yet, so that the line can go at its end.
    void Append(std::string_view key, std::string_view value, bool keyIsNew);
    /// Makes sure that every line appended so far is in the file, even if another writer has replaced it since.
    void Check();

private:
    static constexpr std::size_t Batch = 64;
    bool StillTheFile() const;
    void Rewrite(const std::optional<std::pair<std::string, std::string>>& added);

    std::string path_;
    std::string section_;
    std::optional<File> open_; ///< The file as the last write left it, with the section last; none when unknown.
    std::int64_t size_ = 0;    ///< Of the open file, as this writer left it.
    /// The lines written since the file was last seen to be the same, each with its CR LF.
    std::string unchecked_;
    std::size_t uncheckedCount_ = 0;
};

/// Settings that the programs share with their installation: registry.ini in the ConfigFolder. Each key, such as
/// `SOFTWARE\Tarvex\Lumo\3.4`, is a section.
ProfileFile Registry();

} // namespace platform
