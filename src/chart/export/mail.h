// Sending a file by e-mail through the desktop's mail composer. The file goes into a private temporary folder that
// lives until the program ends, since the composer reads the attachment after it has been started.
#pragma once

#include <string>

namespace chart {

/// Whether the desktop's mail helper can be found; without it nothing can be mailed.
bool IsMailAvailable();
/// A fresh private folder for files to be mailed, removed with all in it when the program ends.
std::string MailFolder();
/// Opens a new message with `fileName` attached. Raises "The chart could not be mailed. Error: %d" with the
/// helper's exit status.
void MailFile(const std::string& fileName, const std::string& subject);

} // namespace chart
