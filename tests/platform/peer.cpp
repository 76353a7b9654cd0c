// The other process of the inter-process tests. It does one thing, named by its arguments, and says by its exit code
// whether that worked: 0 yes, 1 no, 2 it failed with an error.
//
//     platform_peer map NAME OFFSET TEXT     writes TEXT into the named map
//     platform_peer read NAME OFFSET COUNT   prints what the map holds there
//     platform_peer event NAME               sets the named event
//     platform_peer post WINDOW MESSAGE      posts MESSAGE, with wParam 7 and lParam -7, to the window
#include "platform/named_event.h"
#include "platform/named_map.h"
#include "platform/numbers.h"
#include "platform/window_message.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

int Run(int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "map" && argc == 5) {
        platform::NamedMap::OpenOrCreate(argv[2], 64).Write(platform::StrToInt(argv[3]), argv[4]);
        return 0;
    }
    if (command == "read" && argc == 5) {
        const auto map = platform::NamedMap::Open(argv[2]);
        if (!map)
            return 1;
        std::fputs(map->Read(platform::StrToInt(argv[3]), platform::StrToInt(argv[4])).c_str(), stdout);
        return 0;
    }
    if (command == "event" && argc == 3) {
        platform::NamedEvent(argv[2]).Set();
        return 0;
    }
    if (command == "post" && argc == 4) {
        const platform::WindowMessage message{platform::StrToInt(argv[3]), 7, -7};
        return platform::PostMessage(static_cast<platform::WindowId>(platform::StrToInt(argv[2])), message) ? 0 : 1;
    }
    std::fputs("usage: platform_peer map|read|event|post ...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
