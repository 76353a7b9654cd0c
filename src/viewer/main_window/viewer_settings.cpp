#include "viewer/main_window/viewer_settings.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace viewer {

ViewerSettings::ViewerSettings(std::string path) : path_(std::move(path))
{
    try {
        file_ = std::make_unique<controls::TLargeIniFile>(path_);
    } catch (const std::exception& error) {
        gui::ShowError(platform::FromUtf8(error.what()));
        reported_ = true;
        file_ = std::make_unique<controls::TLargeIniFile>();
    }
}

ViewerSettings::~ViewerSettings()
{
    try {
        if (!file_->FileName().empty())
            file_->UpdateFile();
    } catch (...) { // NOLINT(bugprone-empty-catch): a failed last write was, or will not be, reported
    }
}

bool ViewerSettings::Update()
{
    if (file_->FileName().empty())
        return false;
    try {
        file_->UpdateFile();
        return true;
    } catch (const std::exception& error) {
        if (!reported_) {
            reported_ = true;
            gui::ShowError("The settings cannot be saved.\n" + platform::FromUtf8(error.what()));
        }
        return false;
    }
}

std::string IniFolder(const std::string& workFolder)
{
    const std::string folder = platform::WithTrailingSlash(workFolder) + "sys/inifiles/";
    try {
        platform::ForceFolders(folder);
    } catch (...) { // NOLINT(bugprone-empty-catch): the write reports it
    }
    return folder;
}

} // namespace viewer
