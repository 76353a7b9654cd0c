#include "figures.h"

#include "platform/gui/application.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "support/sandbox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <limits>

namespace bench {

std::int64_t BigFileSize()
{
    if (const auto size = platform::ParseInt64(platform::GetEnvironmentString("TARVEX_BENCH_BYTES")))
        return *size;
    return std::int64_t{1} << 30;
}

namespace {

std::string Quantity(double value, const std::string& unit)
{
    if (unit == "s" && value < 1e-3)
        return Quantity(value * 1e6, "µs");
    if (unit == "s" && value < 1)
        return Quantity(value * 1e3, "ms");
    return platform::FormatFloat(value < 100 ? "0.##" : "#,##0", value) + " " + unit;
}

/// The figures are the report: how long it took to take them is of no interest.
class SilentReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& /*context*/) override { return true; }
    void ReportRuns(const std::vector<Run>& /*runs*/) override {}
};

} // namespace

void Report(const Figure& figure)
{
    const double ratio = figure.measured / figure.yardstickValue;
    std::cout << "| " << figure.what << " | " << Quantity(figure.measured, figure.unit) << " | " << figure.yardstick
              << ": " << Quantity(figure.yardstickValue, figure.unit) << " | " << platform::FormatFloat("0.00#", ratio)
              << " | " << platform::FloatToStr(figure.mostRatio) << " | "
              << (ratio <= figure.mostRatio ? "pass" : "short") << " |\n"
              << std::flush; // each row is out before the next is measured, and before a child adds its own
}

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BestSeconds(const std::function<void()>& work, int runs)
{
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run)
        best = std::min(best, Seconds(work));
    return best;
}

double ProcessorSeconds(const std::function<void()>& work)
{
    const std::clock_t start = std::clock();
    work();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

bool Register(const char* name, void (*measure)()) noexcept
{
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): the library keeps the benchmark it is handed
    benchmark::RegisterBenchmark(name, [measure](benchmark::State& state) {
        while (state.KeepRunning()) {
            const support::Sandbox sandbox;
            measure();
        }
    })->Iterations(1);
    return true;
}

} // namespace bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const support::Sandbox sandbox;
    support::UseOffscreenPlatform();
    const gui::Application application(argc, argv, "Benchmark");
    bench::SilentReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
