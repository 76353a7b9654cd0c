// Apart from the rest, since this alone has the checkout's path compiled in.
#include "support/sandbox.h"

#include "platform/paths.h"

namespace support {

std::string SourcePath(const std::string& name)
{
    return TARVEX_SOURCE_DIR "/" + name;
}

std::string BinaryPath(const std::string& name)
{
    return platform::ProgramFolder() + name;
}

} // namespace support
