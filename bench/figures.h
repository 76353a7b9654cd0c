// How a benchmark states its results: each figure beside its yardstick from the same run, and its target.
//
//     FIGURES(Indexing)
//     {
//         const double ours = bench::MedianSeconds([&] { Index(file); });
//         const double theirs = bench::MedianSeconds([&] { CountLines(file); });
//         bench::Report({"Indexing a 1 GB table file", ours, "wc -l", theirs, "s", 4});
//     }
//
// They run in a sandbox, under a gui::Application on the offscreen platform; --benchmark_filter chooses among them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Figure {
    std::string what;
    double measured;
    std::string yardstick;
    double yardstickValue;
    std::string unit; ///< Of both values; "s" is scaled for reading.
    double mostRatio; ///< The target: measured / yardstickValue is at most this.
};

/// The size of the big generated files: TARVEX_BENCH_BYTES, else 1 GiB.
std::int64_t BigFileSize();

/// Prints the figure as a row of a Markdown table: what, measured, yardstick, ratio, target, and "pass" or "short".
void Report(const Figure& figure);

/// The wall time of one run, and the median of several.
double Seconds(const std::function<void()>& work);
double MedianSeconds(const std::function<void()>& work, int runs = 5);

/// The median of some values.
double Median(std::vector<double> values);

/// The medians of some runs of each of two, taken in turns, so that a change in what else the machine does touches
/// both alike.
std::pair<double, double> MedianInTurns(const std::function<double()>& ours, const std::function<double()>& theirs,
                                        int rounds = 5);

/// The wall time of `wc -l` on a file: the yardstick of every figure that reads a whole file.
double WcSeconds(const std::string& path);

/// The processor time that this process, all threads together, spends on one run.
double ProcessorSeconds(const std::function<void()>& work);

/// Adds a benchmark that takes figures; run before main, where an exception could only end the program.
bool Register(const char* name, void (*measure)()) noexcept;

} // namespace bench

#define FIGURES(name)                                                                                                  \
    static void Measure##name();                                                                                       \
    [[maybe_unused]] static const bool name##Registered = bench::Register(#name, Measure##name);                       \
    static void Measure##name()
