// A home of its own for a test or benchmark, so that they run side by side and never touch the user's settings.
#pragma once

#include "platform/files.h"

#include <string>

namespace support {

/// Points HOME, TMPDIR, the XDG folders and the current folder into a scratch folder. Child processes inherit them.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();

private:
    std::string formerFolder_;
    std::string formerTemporary_;
    platform::ScratchFolder root_;
};

/// Has the application that is made next use no display, and nothing of the user's desktop theme.
void UseOffscreenPlatform();

/// The full name of a file in the current test's working folder.
std::string WorkPath(const std::string& name);
/// Writes such a file, and the folders to it, and returns its full name.
std::string MakeFile(const std::string& name, std::string_view bytes);
void AppendToFile(const std::string& path, std::string_view bytes);

/// The full name of a file of the repository, such as "samples/station.dat".
std::string SourcePath(const std::string& name);
/// The full name of a built program or library, such as "Lumo".
std::string BinaryPath(const std::string& name);

} // namespace support
