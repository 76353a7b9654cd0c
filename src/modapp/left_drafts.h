// What a run that was killed, or a folder that turned read-only under it, left beside the files it was writing:
// drafts that never took their target's name. At start Modrex removes the empty ones and those of its settings
// file, and keeps every other under a name that says what it is, since one of a data file may hold words that were
// collected nowhere else.
#pragma once

#include <string>
#include <vector>

namespace modapp {

struct DraftOutcome {
    std::string draft;  ///< The draft as it was found.
    std::string keptAs; ///< Its new name; empty when it was removed or could not be kept.
    std::string error;  ///< Why it is still there, when it is.
};

/// Tidies the drafts in each of the folders (each once, however often it is named) and answers what it did.
std::vector<DraftOutcome> TidyLeftDrafts(const std::vector<std::string>& folders, const std::string& settingsFolder);

/// What the user is told of the drafts that were kept or could not be dealt with; empty when there are none.
std::string LeftDraftsNotice(const std::vector<DraftOutcome>& outcomes);

} // namespace modapp
