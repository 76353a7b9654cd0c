// Two pieces of work timed by turns, one run of each per turn, so that a change in the machine's load falls on
// both alike; processor time leaves out the time that the process waits for a processor.
#pragma once

#include "figures.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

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

/// The median processor time of each over `turns` turns.
inline std::pair<double, double> MedianByTurns(const std::function<void()>& first, const std::function<void()>& second,
                                               int turns)
{
    std::vector<double> a, b;
    for (int i = 0; i < turns; ++i) {
        a.push_back(ProcessorSeconds(first));
        b.push_back(ProcessorSeconds(second));
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    return {median(a), median(b)};
}

} // namespace bench
