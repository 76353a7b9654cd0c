// Notes for the system's debugger: the logging category tarvex.debug, which is off until
// QT_LOGGING_RULES="tarvex.debug=true" turns it on.
#pragma once

#include <string_view>

namespace platform {

void OutputDebugString(std::string_view text);

} // namespace platform
