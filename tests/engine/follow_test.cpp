#include "engine/data_file.h"
#include "engine/index_lock.h"
#include "platform/clock.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>

namespace engine {
namespace {

/// Time that never passes: a wait ends only when it is stopped, so the poll of a followed file never comes.
class StoppedClock : public platform::Clock {
public:
    StoppedClock() { platform::SetCurrentClock(this); }
    ~StoppedClock() override { platform::SetCurrentClock(nullptr); }
    StoppedClock(const StoppedClock&) = delete;
    StoppedClock& operator=(const StoppedClock&) = delete;

    platform::Ticks TickCount() const override { return platform::Ticks(0); }
    platform::DateTime Now() const override { return 46'000; }
    bool Sleep(platform::Milliseconds /*duration*/, const std::stop_token& stop) override
    {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any().wait(lock, stop, [] { return false; });
        return false;
    }
};

TEST(Follow, AWriteToAFollowedFileWakesTheScan)
{
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        lines += i % 2 ? "102" : "101";
        lines += ",2026,152,1000,12.5\r\n";
    }
    const std::string path = support::MakeFile("followed.dat", lines);
    const StoppedClock clock;
    IndexLock lock;
    DataFile file(lock);
    file.SetIndexStyle(IndexStyle::Data);
    file.SetUpdate(true);
    file.SetFilename(path);
    ASSERT_TRUE(support::Eventually([&] { return file.GetLineCount(0) == 40; }));
    // Twice, for the second write comes while the scan already waits.
    for (const int expected : {42, 43}) {
        support::AppendToFile(path, expected == 42 ? "101,2026,152,2000,1\r\n102,2026,152,2000,2\r\n"
                                                   : "101,2026,152,2010,3\r\n");
        ASSERT_TRUE(support::Eventually([&] { return file.GetLineCount(0) == expected; })) << expected;
    }
    EXPECT_EQ(file.GetText({.index = 0, .lineNo = 42}).text, "101,2026,152,2010,3\r\n");
    file.StopWork();
}

} // namespace
} // namespace engine
