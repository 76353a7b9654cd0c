#include "engine/block_reader.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <random>

namespace engine {
namespace {

std::string RandomText(std::size_t size)
{
    static constexpr std::string_view Alphabet = "0123456789,. \"\r\n";
    std::mt19937 random(3);
    std::string text(size, ' ');
    for (char& c : text)
        c = Alphabet[random() % Alphabet.size()];
    return text;
}

TEST(BlockReader, HandsOutTheStretchInOrderWithItsMasks)
{
    const std::string text = RandomText(3'000'001);
    const platform::File file(support::MakeFile("blocks.dat", text), platform::File::Mode::Read);
    for (const auto& [from, to] : {std::pair<std::int64_t, std::int64_t>{0, 3'000'001}, {77, 2'000'000}, {5, 5}}) {
        BlockReader reader(file, from, to, true, {});
        std::string read;
        while (true) {
            const BlockReader::Block block = reader.Next();
            if (block.bytes.empty())
                break;
            ASSERT_NE(block.masks, nullptr);
            BlockMasks own;
            own.Build(block.bytes);
            // The masks are those of this block: the same line ends and quote pairs as a fresh look finds.
            for (std::size_t at = 0; at < block.bytes.size(); at += 997) {
                EXPECT_EQ(block.masks->NextLineEnd(at), own.NextLineEnd(at));
                EXPECT_EQ(block.masks->OddQuotes(at / 2, at), own.OddQuotes(at / 2, at));
            }
            read += block.bytes;
        }
        EXPECT_EQ(read, text.substr(from, to - from)) << from;
    }
}

TEST(BlockReader, EndsAtTheEndOfAFileCutShort)
{
    const platform::File file(support::MakeFile("short.dat", RandomText(1000)), platform::File::Mode::Read);
    BlockReader reader(file, 0, 1 << 30, false, {});
    const BlockReader::Block block = reader.Next();
    EXPECT_EQ(block.bytes.size(), 1000u);
    EXPECT_EQ(block.masks, nullptr);
    EXPECT_TRUE(reader.Next().bytes.empty());
}

TEST(BlockReader, StopsWhenAsked)
{
    const platform::File file(support::MakeFile("stop.dat", RandomText(2'000'000)), platform::File::Mode::Read);
    std::stop_source stop;
    BlockReader reader(file, 0, 2'000'000, true, stop.get_token());
    EXPECT_FALSE(reader.Next().bytes.empty());
    // The thread waits for room; the stop ends it, and what was not taken is not handed out.
    stop.request_stop();
    const auto start = std::chrono::steady_clock::now();
    std::size_t more = 0;
    while (!reader.Next().bytes.empty())
        ++more;
    EXPECT_LE(more, 3u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(BlockReader, RaisesWhatTheReadRaised)
{
    // A named pipe opens, but cannot be read at an offset.
    const std::string path = support::WorkPath("pipe.dat");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const platform::File file(path, platform::File::Mode::Read);
    BlockReader reader(file, 0, 1 << 20, true, {});
    EXPECT_THROW(reader.Next(), platform::Exception);
}

} // namespace
} // namespace engine
