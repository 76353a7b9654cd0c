#include "modules/families/directory_walk.h"

#include "platform/errors.h"
#include "platform/wait.h"

#include <algorithm>

namespace modules {

DirectoryWalk::DirectoryWalk(DirectoryWindow& window, ModuleHost& host, int memSize)
    : window_(window), host_(host), visited_(static_cast<std::size_t>(std::max(memSize, 0)) + 2, false)
{
    window_.Show();
    window_.Clear();
}

void DirectoryWalk::Entry(int location, const std::string& kind, bool child)
{
    window_.AddEntry(std::to_string(location) + kind, child);
}

bool DirectoryWalk::FirstVisit(int location)
{
    if (location < 0 || static_cast<std::size_t>(location) >= visited_.size() ||
        visited_[static_cast<std::size_t>(location)])
        return false;
    visited_[static_cast<std::size_t>(location)] = true;
    return true;
}

void DirectoryWalk::Close()
{
    if (host_.Minimized())
        platform::ProcessMessages();
    window_.Hide();
}

void DirectoryWalk::Run(const std::function<void()>& walk, const std::function<int()>& srp, bool pointerAfterAbort)
{
    const auto pointerLine = [&] { window_.AddEntry(std::to_string(srp()) + " Storage Ref. Pointer", true); };
    try {
        walk();
    } catch (const platform::EAbort&) {
        if (pointerAfterAbort)
            pointerLine();
        Close();
        throw;
    } catch (const std::exception& error) {
        // The list so far stays, and the user hears why it ends there.
        pointerLine();
        Close();
        host_.ShowException(error);
        return;
    }
    pointerLine();
    Close();
}

} // namespace modules
