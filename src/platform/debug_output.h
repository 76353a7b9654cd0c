// Notes for the system's debugger: the logging category tarvex.debug, whose debug messages are off until
// QT_LOGGING_RULES="tarvex.debug.debug=true" turns them on.
#pragma once

#include <string_view>

namespace platform {

void OutputDebugString(std::string_view text);

} // namespace platform
