// The time definitions made by hand, in [Manual_Definitions] of the settings file: "file;array=I2;I3;I4;N;". A file
// name may hold "=" itself, so a line is split at its last "=", and a line is never cut. A definition that the user is
// still editing is held here until the window stores it, and reads as if it were stored already: the engine loads the
// definitions again after every index pass, and must not put back what the user has just changed.
#pragma once

#include "engine/manual_definitions.h"
#include "viewer/main_window/viewer_settings.h"

namespace viewer {

class ManualDefinitionsStore : public engine::ManualDefinitions {
public:
    explicit ManualDefinitionsStore(ViewerSettings& settings) : settings_(settings) {}

    std::vector<std::string> Keys() const override;
    std::string Value(const std::string& key) const override;
    /// Replaces the line of that key, compared whole and ignoring case, or adds it; then writes the file.
    void Store(const std::string& key, const std::string& value);
    /// Keeps a definition in memory, in place of what the file holds for that key, until Store writes it.
    void Hold(const std::string& key, const std::string& value);

private:
    const std::pair<std::string, std::string>* Held(const std::string& key) const;

    ViewerSettings& settings_;
    std::vector<std::pair<std::string, std::string>> held_;
};

} // namespace viewer
