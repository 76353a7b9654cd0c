// One of the user's operations on a module controller, run as the page runs it.
#pragma once

#include "modules/generic_control.h"
#include "platform/errors.h"

#include <exception>
#include <functional>

namespace fuzz {

/// Busy around `work`; its failure is shown rather than thrown, and the next operation starts afresh.
inline void UserOperation(modules::GenericControl& control, const std::function<void()>& work)
{
    try {
        control.Busy();
        platform::WithCleanUp(work, [&] { control.NotBusy(); });
    } catch (const std::exception&) { // NOLINT(bugprone-empty-catch): the page shows it, and that is all
    }
}

} // namespace fuzz
