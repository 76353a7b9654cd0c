// The list of files opened lately, newest first, and the label file that each data file was opened with. Both live in
// the settings file: [RecentFiles] holds "F=name" (opened as data) or "Q=name" (opened as text), at most ten lines;
// [FSLAssociations] holds "data file=label file".
#pragma once

#include "viewer/main_window/viewer_settings.h"

#include <functional>
#include <string>
#include <vector>

namespace viewer {

struct RecentEntry {
    char kind = 0; ///< 'F' or 'Q', or another letter of a hand-edited line.
    std::string fileName;
};

class RecentFiles {
public:
    static constexpr int MaxEntries = 10;

    explicit RecentFiles(ViewerSettings& settings) : settings_(settings) {}

    /// Puts the file at the top, whatever kind it had before, and writes the file.
    void Add(char kind, const std::string& fileName);
    /// The lines that still name a file; those that do not are dropped from the settings.
    std::vector<RecentEntry> Prune();
    /// The entry at a menu position, read afresh; empty when there is none.
    std::optional<RecentEntry> At(int position) const;
    /// Whether any line holds the name, compared in upper case.
    bool Contains(const std::string& fileName) const;

    /// The recent-files list changed since the menu was built.
    bool dirty = true;

    // ---- Label files

    int MaxAssociations() const;
    /// Drops the file's association; with `record` puts "file=label" at the top. At most MaxAssociations + 1 lines.
    void AddAssociation(const std::string& fileName, const std::string& fslFile, bool record);
    /// The stored label file of a data file, else a same-named ".fsl" or ".FSL" beside it, else empty.
    std::string FindAssociation(const std::string& fileName) const;

private:
    ViewerSettings& settings_;
};

/// The entry of a [RecentFiles] line; lines shorter than 2 characters have none.
std::optional<RecentEntry> ParseRecentLine(const std::string& line);

} // namespace viewer
