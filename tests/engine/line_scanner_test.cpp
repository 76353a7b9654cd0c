#include "engine/line_scanner.h"
#include "support/checks.h"

#include <gmock/gmock.h>

namespace engine {
namespace {

struct Scan {
    std::vector<std::int64_t> starts;
    std::vector<int> ids;
    std::int64_t indexedEnd = 0;
};

/// Feeds the bytes in pieces of `piece` bytes.
Scan ScanBytes(std::string_view bytes, std::size_t piece, bool ascii = true, IndexStyle style = IndexStyle::Data,
               bool headerValid = false)
{
    LineScanner scanner(style, ascii, headerValid, 0);
    std::vector<ScannedLine> lines;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        scanner.Feed(bytes.substr(at, piece), lines);
    scanner.Finish(lines);
    Scan scan;
    for (const auto& line : lines) {
        scan.starts.push_back(line.start);
        scan.ids.push_back(line.arrayId);
    }
    scan.indexedEnd = scanner.IndexedEnd();
    return scan;
}

TEST(LineScanner, SplitsEveryLineEndAndEveryBlockBoundary)
{
    for (const std::string_view end : {"\r\n", "\n", "\r", "\n\r"}) {
        const std::string text = "101,12.5,-3" + std::string(end) + "102,1" + std::string(end) + "abc" +
                                 std::string(end) + "101,7,8" + std::string(end);
        for (std::size_t piece = 1; piece <= text.size(); ++piece) {
            const Scan scan = ScanBytes(text, piece);
            const auto e = static_cast<std::int64_t>(end.size());
            EXPECT_THAT(scan.ids, testing::ElementsAre(101, 102, -1, 101)) << piece;
            EXPECT_THAT(scan.starts, testing::ElementsAre(0, 11 + e, 16 + 2 * e, 19 + 3 * e)) << piece;
            EXPECT_EQ(scan.indexedEnd, static_cast<std::int64_t>(text.size())) << piece;
        }
    }
}

TEST(LineScanner, EndsOfFile)
{
    const std::pair<std::string_view, std::size_t> cases[] = {{"", 0},         {"\r\n", 1},      {"1,2", 1},
                                                              {"1,2\r\n3", 2}, {"1\r\n\r\n", 2}, {"\r", 1}};
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(ScanBytes(text, 3).starts.size(), lines) << support::ToHex(text);
}

TEST(LineScanner, KeepsAnOpenQuoteTogether)
{
    // The CR LF after `,"abc` lies inside a quoted field; after a closed `"abc,"` it ends the line.
    for (std::size_t piece = 1; piece <= 20; ++piece) {
        const Scan open = ScanBytes("1,\"abc\r\ndef\",2\r\n3\r\n", piece);
        EXPECT_THAT(open.starts, testing::ElementsAre(0, 16)) << piece;
        const Scan closed = ScanBytes("1,\"abc,\"\r\n2\r\n", piece);
        EXPECT_THAT(closed.starts, testing::ElementsAre(0, 10)) << piece;
    }
}

TEST(LineScanner, GivesTheSameLinesInPiecesOfAnySize)
{
    // Quotes that pair up, one left open over a line end, time stamps, blanks and both line ends, across the 64-byte
    // steps of the search.
    const std::string text = "\"2024-01-02 03:04:05\",1,\"a b\"\r\n"
                             "1,\"abc\r\ndef\",2\r\n"
                             "  7 x\n"
                             "1,\"abc,\"\r\n" +
                             std::string(80, '9') +
                             ",\"q\"\r\n"
                             "5,\"x\"\"y\"\n"
                             "\"2024-01-02 03:04:06\",\"open\r\nstill\",3\r\n"
                             "12,\"\r\n";
    for (const bool headerValid : {false, true}) {
        const Scan whole = ScanBytes(text, text.size(), true, IndexStyle::Data, headerValid);
        EXPECT_EQ(whole.starts.size(), 8u) << headerValid;
        for (std::size_t piece = 1; piece < text.size(); ++piece) {
            const Scan scan = ScanBytes(text, piece, true, IndexStyle::Data, headerValid);
            EXPECT_EQ(scan.starts, whole.starts) << piece;
            EXPECT_EQ(scan.ids, whole.ids) << piece;
            EXPECT_EQ(scan.indexedEnd, whole.indexedEnd) << piece;
        }
    }
}

TEST(LineScanner, TakesLineEndsTheOtherWayRoundInPiecesOfAnySize)
{
    // After an LF CR pair the LF ends lines, so the CR LF in the open quoted field that follows ends one too; the
    // pair split over two pieces must tell the same.
    const std::string text = "6,3\n\r3,\"a\r\nb\",7\n\r4,5\n\r";
    const Scan whole = ScanBytes(text, text.size());
    EXPECT_THAT(whole.starts, testing::ElementsAre(0, 5, 11, 17));
    for (std::size_t piece = 1; piece < text.size(); ++piece)
        EXPECT_EQ(ScanBytes(text, piece).starts, whole.starts) << piece;
}

TEST(LineScanner, ReadsFirstFields)
{
    const Scan scan = ScanBytes("  7 rest\r\n01+0105. 02+1\r\n02+0012. 03+1\r\n1e2,x\r\n", 5);
    EXPECT_THAT(scan.ids, testing::ElementsAre(7, 105, 100)); // the 02 line is not indexed
    const Scan table = ScanBytes("\"2024-01-02 03:04:05\",1\r\n", 4, true, IndexStyle::Data, true);
    EXPECT_THAT(table.ids, testing::ElementsAre(0));
    const Scan simple = ScanBytes("101,1\r\n102,2\r\n", 4, true, IndexStyle::Simple);
    EXPECT_THAT(simple.ids, testing::ElementsAre(-1, -1));
    std::string wideLine(300, '7');
    wideLine.append("\r\n5\r\n");
    const Scan wide = ScanBytes(wideLine, 64);
    EXPECT_THAT(wide.ids, testing::ElementsAre(-1, 5));
    // A first field is its first 255 bytes at most, however the lines are fed: these are zeros.
    std::string longField(255, '0');
    longField.append("7,1\r\n5,2\r\n");
    for (const std::size_t piece : {longField.size(), std::size_t{64}, std::size_t{7}})
        EXPECT_THAT(ScanBytes(longField, piece).ids, testing::ElementsAre(0, 5)) << piece;
}

TEST(LineScanner, SplitsRecordsAtEvenMarkers)
{
    // FD 2C starts array 300; the FC at an odd distance is the second byte of a value; 20 7B is no ID word.
    const std::string bytes = support::FromHex("FD 2C 20 FC 20 7B FC 05 3C 01 FD 2C 7F 00 20 7B");
    for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
        const Scan scan = ScanBytes(bytes, piece, false);
        EXPECT_THAT(scan.starts, testing::ElementsAre(0, 6, 10)) << piece;
        EXPECT_THAT(scan.ids, testing::ElementsAre(300, 5, 300)) << piece;
    }
    const Scan headless = ScanBytes(support::FromHex("20 7B 20 7B FC 01 20 7B"), 3, false);
    EXPECT_THAT(headless.ids, testing::ElementsAre(-1, 1));
    const Scan odd = ScanBytes(support::FromHex("FC 01 20"), 2, false);
    EXPECT_THAT(odd.starts, testing::ElementsAre(0));
}

TEST(LineScanner, FindsMarkersInLongRecords)
{
    // The fast search looks at four words at a time; a marker may stand in any of them.
    for (std::size_t at = 2; at < 40; at += 2) {
        std::string bytes = support::FromHex("FC 01") + std::string(38, '\x20');
        bytes[at] = '\xFD';
        bytes[at + 1] = '\x02';
        const Scan scan = ScanBytes(bytes, 64, false);
        EXPECT_THAT(scan.starts, testing::ElementsAre(0, static_cast<std::int64_t>(at))) << at;
    }
}

} // namespace
} // namespace engine
