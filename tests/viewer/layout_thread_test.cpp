// The layout of the viewed lines on a thread of its own while the engine indexes a file that is still being written.
#include "viewer/printing/text_layout.h"

#include "engine/data_file.h"
#include "engine/index_lock.h"
#include "printpreview/doc_objects.h"

#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

namespace viewer {
namespace {

using support::Eventually;

std::string Lines(int from, int to)
{
    std::string text;
    for (int i = from; i < to; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(LayoutThread, AFollowedFileIsLaidOutWhileItGrowsAndEndsAfterItsLastLine)
{
    const std::string path = support::MakeFile("growing.txt", Lines(0, 300));
    engine::IndexLock lock;
    engine::DataFile file(lock);
    file.SetTextMode(true);
    file.SetIndexStyle(engine::IndexStyle::Simple);
    file.SetUpdate(true);
    file.SetFilename(path);

    LayoutSettings settings;
    LayoutResult result;
    std::atomic<bool> done = false;
    std::atomic<int> pages = 0;
    std::jthread worker([&](std::stop_token stop) {
        result = LayOutText(settings, FileLines(file, 0), std::move(stop), [&](int page) { pages.store(page); });
        done.store(true);
    });
    // The file grows while the layout runs, faster than the layout could end on its own.
    for (int from = 300; from < 3000; from += 300) {
        ASSERT_TRUE(Eventually([&] { return file.GetLineCount(0) >= from; }));
        support::AppendToFile(path, Lines(from, from + 300));
    }
    ASSERT_TRUE(Eventually([&] { return file.GetLineCount(0) == 3000; }));
    EXPECT_FALSE(done.load()) << "a followed file is laid out until it is no longer followed";
    file.SetUpdate(false);
    ASSERT_TRUE(Eventually([&] { return done.load(); }));
    worker.join();

    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(pages.load(), result.pages.PageCount());
    std::vector<std::string> printed;
    for (int page = 1; page <= result.pages.PageCount(); ++page)
        result.pages.Page(page).ForEachObject([&](const printpreview::DocObject& object) {
            if (const auto* text = dynamic_cast<const printpreview::DocTextObject*>(&object))
                printed.push_back(text->text.toStdString());
        });
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i)
        expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(printed, expected);
    file.StopWork();
}

} // namespace
} // namespace viewer
