// Two pieces of work timed by turns, one run of each per turn, so that a change in the machine's load falls on
// both alike; processor time leaves out the time that the process waits for a processor.
#pragma once

#include "figures.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace bench {

/// The least processor time of each over `turns` turns.
inline std::pair<double, double> BestByTurns(const std::function<void()>& first, const std::function<void()>& second,
                                             int turns)
{
    double a = std::numeric_limits<double>::infinity(), b = a;
    for (int i = 0; i < turns; ++i) {
        a = std::min(a, ProcessorSeconds(first));
        b = std::min(b, ProcessorSeconds(second));
    }
    return {a, b};
}

} // namespace bench
