#include "engine/line_scanner.h"
#include "engine/segment_scan.h"
#include "platform/files.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <random>

namespace engine {
namespace {

struct Found {
    std::vector<std::int64_t> starts;
    std::vector<int> ids;
    std::int64_t indexedEnd = 0;
    bool operator==(const Found&) const = default;
};

Found OneScan(std::string_view bytes)
{
    LineScanner scanner(IndexStyle::Data, true, false, 0);
    std::vector<ScannedLine> lines;
    scanner.Feed(bytes, lines);
    scanner.Finish(lines);
    Found found;
    for (const auto& line : lines) {
        found.starts.push_back(line.start);
        found.ids.push_back(line.arrayId);
    }
    found.indexedEnd = scanner.IndexedEnd();
    return found;
}

Found InSegments(const std::string& path, std::int64_t size)
{
    const platform::File file(path, platform::File::Mode::Read);
    Found found;
    std::int64_t position = 0;
    auto scanner = ScanInSegments(file, std::make_unique<LineScanner>(IndexStyle::Data, true, false, 0), size,
                                  IndexStyle::Data, false, std::stop_token(),
                                  [&](std::span<const ScannedLine> lines, std::int64_t end, std::int64_t at) {
                                      EXPECT_GE(at, position) << "the stretches come in file order";
                                      position = at;
                                      for (const auto& line : lines) {
                                          found.starts.push_back(line.start);
                                          found.ids.push_back(line.arrayId);
                                      }
                                      found.indexedEnd = end;
                                  });
    EXPECT_EQ(scanner->Position(), size);
    std::vector<ScannedLine> last;
    scanner->Finish(last);
    for (const auto& line : last) {
        found.starts.push_back(line.start);
        found.ids.push_back(line.arrayId);
    }
    found.indexedEnd = scanner->IndexedEnd();
    return found;
}

TEST(SegmentScan, FindsTheLinesThatOneScanFinds)
{
    // Files of some segments whose lines end every way, and whose quoted fields hold line ends, which a cut may fall
    // into: the segments must come to the same lines as one scan from the start.
    const std::vector<std::string> pieces = {"101,2026,152,12.5\r\n",
                                             "102,1,2\n",
                                             "103,\"a\r\nb\",7\r\n",
                                             "104,\"open\n\n\n",
                                             "105,x\"y\n",
                                             "\r\n",
                                             "106,3\n\r",
                                             "  107,4\r\n",
                                             "\"2026-06-01 12:30:00\",5\r\n",
                                             "108,\"q\"\"q\",1\r\n",
                                             "abc\r"};
    // And lines that end in CR alone, where the cuts fall after a CR, into quoted fields as well.
    const std::vector<std::string> crPieces = {
        "101,2026,152,12.5\r", "103,\"a\rb\",7\r", "104,\"open\r\r\r", "\r", "  107,4\r", "abc\r"};
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        std::string text;
        const std::vector<std::string>& from = seed == 4 ? crPieces : pieces;
        while (text.size() < (std::size_t{9} << 20))
            text += from[random() % (seed == 1 ? 3 : from.size())];
        text += "109,no line end";
        const std::string path = support::MakeFile("lines.dat", text);
        const Found expected = OneScan(text);
        ASSERT_GT(expected.starts.size(), 100'000u);
        const Found found = InSegments(path, static_cast<std::int64_t>(text.size()));
        EXPECT_EQ(found.starts.size(), expected.starts.size()) << seed;
        EXPECT_TRUE(found == expected) << seed;
    }
}

TEST(SegmentScan, ScansAStretchWithoutLineEnds)
{
    // Segments with no line end of their own: each goes on from the one before.
    std::string text = "101,1\r\n" + std::string(std::size_t{5} << 20, 'x') + "\r\n102,2\r\n";
    const std::string path = support::MakeFile("wide.dat", text);
    EXPECT_TRUE(InSegments(path, static_cast<std::int64_t>(text.size())) == OneScan(text));
}

} // namespace
} // namespace engine
