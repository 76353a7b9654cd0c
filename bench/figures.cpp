#include "figures.h"

#include "platform/gui/application.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "support/sandbox.h"

#include <QProcess>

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
    if (unit == "s" && value < 1e-6)
        return Quantity(value * 1e9, "ns");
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

double WcSeconds(const std::string& path)
{
    return Seconds([&] {
        QProcess wc;
        wc.start("wc", {"-l", QString::fromStdString(path)});
        wc.waitForFinished(-1);
    });
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianSeconds(const std::function<void()>& work, int runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(Seconds(work));
    return Median(std::move(times));
}

std::pair<double, double> MedianInTurns(const std::function<double()>& ours, const std::function<double()>& theirs,
                                        int rounds)
{
    std::vector<double> first;
    std::vector<double> second;
    for (int round = 0; round < rounds; ++round) {
        first.push_back(ours());
        second.push_back(theirs());
    }
    return {Median(std::move(first)), Median(std::move(second))};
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
