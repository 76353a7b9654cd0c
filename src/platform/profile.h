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

/// Adds keys to one section of a profile on disk, one after another, as ProfileFile::WriteString would and with the
/// same bytes in the file once they are written. While the file is as this writer left it and the section is its
/// last, the lines kept since the last write cost one write near the file's end, whatever the file's size; otherwise
/// the file is rewritten once, as WriteString does.
class ProfileAppender {
public:
    ProfileAppender(std::string path, std::string section);

    /// Writes the line at once: Add and then Flush. `keyIsNew`: the section holds no such key yet, so that the line
    /// can go at its end.
    void Append(std::string_view key, std::string_view value, bool keyIsNew);
    /// Keeps the line for the next Flush, which comes by itself once a good many bytes are kept.
    void Add(std::string_view key, std::string_view value, bool keyIsNew);
    /// Writes every line kept by Add, in order. Should it fail, those lines are tried again with the next write.
    void Flush();
    /// Flushes and makes sure that every line so far is in the file, even if another writer has replaced it since.
    void Check();

private:
    static constexpr std::size_t FlushBytes = 64 * 1024;
    bool StillTheFile() const;
    void Rewrite();

    std::string path_;
    std::string section_;
    std::optional<File> open_; ///< The file as the last write left it, with the section last; none when unknown.
    std::int64_t size_ = 0;    ///< Of the open file, as this writer left it.
    /// The lines kept for the next write, each with its CR LF; all of them for new keys when `keptAreNew_`.
    std::string kept_;
    bool keptAreNew_ = true;
    /// The lines of the last write in place, each with its CR LF, until the file is seen to be still the same.
    std::string unchecked_;
};

/// Settings that the programs share with their installation: registry.ini in the ConfigFolder. Each key, such as
/// `SOFTWARE\Tarvex\Lumo\3.4`, is a section.
ProfileFile Registry();

} // namespace platform
