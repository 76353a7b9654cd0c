#include "engine/data_file.h"
#include "engine/index_lock.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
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

/// `count` lines of array `id`, all of one length.
std::string Lines(int id, int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines.append(std::to_string(id)).append(",2026,152,").append(std::to_string(1000 + i)).append(",12.5\r\n");
    return lines;
}

std::vector<std::string> ArrayNames(const DataFile& file)
{
    std::vector<std::string> names;
    for (const ArrayEntry& entry : file.GetArrayList())
        names.push_back(entry.name);
    return names;
}

TEST(Follow, AFollowedFileCutShorterWrittenAgainOrReplacedIsIndexedAgainFromItsStart)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> change;
        std::string now;
        std::vector<std::string> arrays;
    };
    const Case cases[] = {
        {"cut shorter",
         [](const std::string& path) {
             platform::File(path, platform::File::Mode::Update)
                 .Truncate(static_cast<std::int64_t>(Lines(101, 10).size()));
         },
         Lines(101, 10),
         {"All arrays", "101"}},
        {"emptied and written again",
         [](const std::string& path) { platform::File(path, platform::File::Mode::Create).Write(Lines(105, 2)); },
         Lines(105, 2),
         {"All arrays", "105"}},
        {"written again from its start, longer",
         [](const std::string& path) { platform::File(path, platform::File::Mode::Update).WriteAt(0, Lines(103, 45)); },
         Lines(103, 45),
         {"All arrays", "103"}},
        {"replaced by a rename",
         [](const std::string& path) {
             platform::WriteFileAtomically(path + ".new", Lines(104, 3));
             ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         Lines(104, 3),
         {"All arrays", "104"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = support::MakeFile("followed.dat", Lines(101, 40));
        IndexLock lock;
        DataFile file(lock);
        file.SetIndexStyle(IndexStyle::Data);
        file.SetUpdate(true);
        file.SetFilename(path);
        ASSERT_TRUE(support::Eventually([&] { return file.GetLineCount(0) == 40; }));
        c.change(path);
        const auto count = static_cast<std::int64_t>(std::count(c.now.begin(), c.now.end(), '\n'));
        ASSERT_TRUE(support::Eventually([&] { return file.GetLineCount(0) == count && ArrayNames(file) == c.arrays; }))
            << file.GetLineCount(0) << " lines, " << ArrayNames(file).size() << " arrays";
        EXPECT_EQ(file.GetText({.index = 0, .lineNo = 0}).text, c.now.substr(0, c.now.find('\n') + 1));
        EXPECT_EQ(file.GetText({.index = 0, .lineNo = count - 1}).text,
                  c.now.substr(c.now.rfind('\n', c.now.size() - 2) + 1));
        // And it is followed on.
        support::AppendToFile(path, "106,1,2\r\n");
        ASSERT_TRUE(support::Eventually([&] { return file.GetLineCount(0) == count + 1; }));
        EXPECT_EQ(file.GetText({.index = 0, .lineNo = count}).text, "106,1,2\r\n");
        EXPECT_TRUE(file.Update());
        file.StopWork();
    }
}

} // namespace
} // namespace engine
