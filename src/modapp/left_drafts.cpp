#include "modapp/left_drafts.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <filesystem>

namespace modapp {

namespace {

/// The folder as the file system names it, so that two ways of writing it count once.
std::string SameFolder(const std::string& folder)
{
    std::error_code error;
    const auto canonical = std::filesystem::canonical(folder, error);
    return platform::WithTrailingSlash(error ? folder : canonical.string());
}

} // namespace

std::vector<DraftOutcome> TidyLeftDrafts(const std::vector<std::string>& folders, const std::string& settingsFolder)
{
    std::vector<std::string> seen;
    std::vector<DraftOutcome> outcomes;
    const std::string settings = SameFolder(settingsFolder);
    for (const std::string& named : folders) {
        if (named.empty())
            continue;
        const std::string folder = SameFolder(named);
        if (std::ranges::find(seen, folder) != seen.end())
            continue;
        seen.push_back(folder);
        for (const platform::LeftDraft& draft : platform::LeftDrafts(folder)) {
            DraftOutcome outcome{draft.path, {}, {}};
            // The settings file itself is whole: its draft only held the next version of it.
            if (draft.size == 0 || folder == settings) {
                if (!platform::DeleteFile(draft.path))
                    outcome.error = platform::SystemErrorText(errno);
                outcomes.push_back(outcome);
                continue;
            }
            const std::string wanted = draft.target.empty() ? folder + "unfinished.partial" : draft.target + ".partial";
            try {
                outcome.keptAs = platform::RenameToFreeName(draft.path, wanted);
            } catch (const std::exception& error) {
                outcome.error = error.what();
            }
            outcomes.push_back(outcome);
        }
    }
    return outcomes;
}

std::string LeftDraftsNotice(const std::vector<DraftOutcome>& outcomes)
{
    std::string kept;
    std::string stuck;
    for (const DraftOutcome& outcome : outcomes) {
        if (!outcome.keptAs.empty())
            kept += "\r" + outcome.keptAs;
        else if (!outcome.error.empty())
            stuck += "\r" + outcome.draft + ": " + outcome.error;
    }
    std::string notice;
    if (!kept.empty())
        notice = "Modrex ended last time before it had finished writing a file. What it had written is kept as:" + kept;
    if (!stuck.empty())
        notice += std::string(notice.empty() ? "" : "\r\r") +
                  "A file that Modrex left unfinished last time could not be renamed or removed:" + stuck;
    return notice;
}

} // namespace modapp
