// The viewer's one settings file, Lumo.ini in the settings folder of the working folder. Every part of the viewer
// reads and writes it through this object. A write that fails is reported once; it blocks neither opening nor closing.
#pragma once

#include "controls/large_ini_file.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

inline constexpr std::string_view ViewerWindowSection = "ViewerWindow";
inline constexpr std::string_view RecentFilesSection = "RecentFiles";
inline constexpr std::string_view AssociationsSection = "FSLAssociations";

class ViewerSettings {
public:
    /// Opens the file; one that cannot be read is reported and taken as empty.
    explicit ViewerSettings(std::string path);
    ~ViewerSettings();
    ViewerSettings(const ViewerSettings&) = delete;
    ViewerSettings& operator=(const ViewerSettings&) = delete;

    const std::string& Path() const { return path_; }
    controls::TLargeIniFile& File() { return *file_; }
    const controls::TLargeIniFile& File() const { return *file_; }

    /// False when the file could not be read: then nothing is written to it either.
    bool Usable() const { return !file_->FileName().empty(); }
    /// Writes what changed. False when it failed; the first failure is shown, later ones are not.
    bool Update();

private:
    std::string path_;
    std::unique_ptr<controls::TLargeIniFile> file_;
    bool reported_ = false;
};

/// The folder for settings: `workFolder` + "sys/inifiles/", made when missing (a failure leaves it to the write).
std::string IniFolder(const std::string& workFolder);

} // namespace viewer
