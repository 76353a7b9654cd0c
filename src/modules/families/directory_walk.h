// What the serial families' directory walks share: the lines of the window, the check that a walk keeps moving on,
// and its ending, in which the list keeps what was found and the storage pointer comes last.
#pragma once

#include "modules/module_host.h"

#include <functional>
#include <string>
#include <vector>

namespace modules {

class DirectoryWalk {
public:
    /// Shows the window, emptied. A walk of a memory of `memSize` locations.
    DirectoryWalk(DirectoryWindow& window, ModuleHost& host, int memSize);

    void Entry(int location, const std::string& kind, bool child);
    int Count() const { return window_.ItemCount(); }
    bool WindowOpen() const { return window_.IsVisible(); }
    /// False for a location outside 0 to memSize + 1, or one walked before: a damaged memory would be walked for ever.
    bool FirstVisit(int location);

    /// Runs the walk; then the storage pointer's line, which `srp` answers, ends the list and the window closes. A
    /// failure is shown with the list so far; an abort passes on, after the pointer's line when `pointerAfterAbort`.
    void Run(const std::function<void()>& walk, const std::function<int()>& srp, bool pointerAfterAbort = true);

private:
    void Close();

    DirectoryWindow& window_;
    ModuleHost& host_;
    std::vector<bool> visited_;
};

} // namespace modules
