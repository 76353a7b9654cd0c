// The time definitions made by hand, in [Manual_Definitions] of the settings file: "file;array=I2;I3;I4;N;". A file
// name may hold "=" itself, so a line is split at its last "=", and a line is never cut.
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

private:
    ViewerSettings& settings_;
};

} // namespace viewer
