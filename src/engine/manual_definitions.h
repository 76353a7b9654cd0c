// Time definitions that the user made by hand, stored as "I2;I3;I4;N;" under a key of the file's name, ";" and the
// array ID. The engine reads them through this small interface; the viewer keeps them in its settings file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ProfileFile;
}

namespace engine {

class ArrayInfo;

class ManualDefinitions {
public:
    virtual ~ManualDefinitions() = default;
    /// The keys that have a definition.
    virtual std::vector<std::string> Keys() const = 0;
    virtual std::string Value(const std::string& key) const = 0;
};

/// The section [Manual_Definitions] of a settings file.
class ProfileManualDefinitions : public ManualDefinitions {
public:
    explicit ProfileManualDefinitions(const platform::ProfileFile& profile) : profile_(profile) {}
    std::vector<std::string> Keys() const override;
    std::string Value(const std::string& key) const override;

private:
    const platform::ProfileFile& profile_;
};

inline constexpr std::string_view ManualDefinitionsSection = "Manual_Definitions";

/// Applies a definition to the four parts of an array and settles it. "I" takes a 1-based field number, "V" a
/// value, "N" means no part; other items leave the part alone, and an empty item or a number that does not read
/// raises platform::EConvertError. "I0" names no field and means no part.
void ParseManualDefinition(std::string_view text, ArrayInfo& info);

} // namespace engine
