// What the trace lines cost the controllers when nobody listens: they ask before each line, often once a byte sent
// or read. The yardstick is one look at the folder, which is what each question cost before it was watched.
#include "figures.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/trace.h"

#include <cstdlib>

namespace {

constexpr int Questions = 1000000;

} // namespace

FIGURES(TraceQuestions)
{
    int heard = 0;
    const double asked = bench::MedianSeconds([&] {
        for (int question = 0; question < Questions; ++question)
            heard += platform::HasDebugListener(platform::TraceChannel) ? 1 : 0;
    });
    const std::string mailbox = platform::RuntimeFolderName() + platform::DebugMailboxName(platform::TraceChannel);
    const double looked = bench::MedianSeconds([&] {
        for (int question = 0; question < Questions; ++question)
            heard += platform::FileExists(mailbox) ? 1 : 0;
    });
    bench::Report({"Asking whether the trace channel is heard, nobody listening", asked / Questions,
                   "one look at the folder", looked / Questions, "s", 0.2});
    bench::Report(
        {"Asking whether the trace channel is heard, nobody listening", asked / Questions, "10 ns", 10e-9, "s", 1});
    // Nobody listens in the benchmarks' sandbox; the count only keeps the questions from being left out.
    if (heard != 0)
        std::abort();
}
