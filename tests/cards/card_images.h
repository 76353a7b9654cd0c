// Tests through libkardeo.so itself, on card image files. The library takes its folder of images when it loads, so
// such a test runs again in a child process that is started with the folder set.
#pragma once

#include <string>

namespace support {

/// In the test's own process: runs the current test again in a child whose card library serves the images of a new
/// folder, expects it to pass, and answers false. In that child: answers true, with the folder in `folder`.
bool InChildWithCardImages(std::string& folder);

/// Writes an image into the folder as socket n, whole at once, so that the library sees one insertion.
void PutCardImage(const std::string& folder, int socket, const std::string& bytes, bool writeProtected = false);

} // namespace support
