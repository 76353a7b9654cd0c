#include "engine/line_scanner.h"
#include "engine/segment_scan.h"
#include "platform/files.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <limits>
#include <map>
#include <random>
#include <set>

namespace engine {

void PrintTo(const LineRun& run, std::ostream* out)
{
    *out << run.arrayId << "@" << run.at << "x" << run.count << (run.readable ? " readable" : "")
         << (run.counting ? " counting" : "");
}

namespace {

struct Found {
    std::vector<std::int64_t> starts;
    std::vector<int> ids;
    std::vector<bool> readable;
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
        found.readable.push_back(line.readable);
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
                                          found.readable.push_back(line.readable);
                                      }
                                      found.indexedEnd = end;
                                  });
    EXPECT_EQ(scanner->Position(), size);
    std::vector<ScannedLine> last;
    scanner->Finish(last);
    for (const auto& line : last) {
        found.starts.push_back(line.start);
        found.ids.push_back(line.arrayId);
        found.readable.push_back(line.readable);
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

TEST(SegmentScan, FindsTheLinesOfSegmentsDenseAndSparseInAnyOrder)
{
    // More segments than are in hand at once, each of lines of a few bytes or of hundreds: the memory that the lines
    // of one segment leave goes to another, which holds many more lines or far fewer. Some regions hold more arrays
    // than a segment keeps in its short form, or lines too long for it (one of 70,000 bytes among lines of a few
    // thousand), which a segment meets part of the way; others
    // a counter that comes round through thousands of IDs, which the short form keeps as one more than the line before,
    // from -3 on: the line of ID -1 is one whose ID did not read, as is now and then a line of none.
    std::mt19937 random(7);
    std::string text;
    for (int region = 0; region < 40; ++region) {
        const unsigned kind = random() % 7;
        const std::size_t end = text.size() + (std::size_t{1} << 20) - 1000 + random() % 2000;
        const unsigned ids = 300 + random() % 5000;
        for (unsigned id = random() % ids; text.size() < end; id = (id + 1) % ids) {
            if (kind == 6)
                text += random() % 97 == 0 ? "x,1\n" : std::to_string(static_cast<int>(id) - 3) + ",1\n";
            else if (kind == 4)
                text += std::to_string(random() % 100'000) + (random() % 5 == 0 ? "x,1\n" : ",1\n");
            else if (kind == 5)
                text += "103," + std::string(random() % 40 == 0 ? 70'000 : 2000 + random() % 2500, '7') +
                        (random() % 7 == 0 ? "\n" : "\r\n");
            else if (kind == 0 || kind == 1)
                text += std::to_string(101 + random() % 2) + "," + std::string(100 + random() % 200, '5') + "\r\n";
            else
                text += std::to_string(random() % 4) + ",1\n";
        }
    }
    const std::string path = support::MakeFile("densities.dat", text);
    const Found expected = OneScan(text);
    ASSERT_GT(expected.starts.size(), 2'000'000u);
    EXPECT_TRUE(InSegments(path, static_cast<std::int64_t>(text.size())) == expected);
}

TEST(SegmentScan, KeepsIdsApartThatDifferInTheirTopBitAlone)
{
    // -5 and 2147483643 differ in their top bit alone, and a segment's short form keeps each ID it meets: lines of
    // the two taking turns keep their own.
    std::string text;
    while (text.size() < (std::size_t{3} << 20))
        text += "-5,1\n2147483643,2\n2147483643,3\n-5,4\n";
    const std::string path = support::MakeFile("top-bit.dat", text);
    const Found expected = OneScan(text);
    ASSERT_EQ(expected.ids[0], -5);
    ASSERT_EQ(expected.ids[1], 2147483643);
    EXPECT_TRUE(InSegments(path, static_cast<std::int64_t>(text.size())) == expected);
}

/// Scans `text` in packed segments, and expects each line to go to its array once by the runs and later runs of the
/// segments, the arrays of lines whose ID was read to be those that one scan finds, and the later runs of an array
/// to come only where the runs of the segment have met it twice.
void ExpectPackedAsOneScan(const std::string& text)
{
    const std::string path = support::MakeFile("rounds.dat", text);
    const Found expected = OneScan(text);
    std::vector<int> ids;
    std::set<int> readable;
    std::int64_t packedSegments = 0;
    const platform::File file(path, platform::File::Mode::Read);
    auto scanner = ScanInSegments(
        file, std::make_unique<LineScanner>(IndexStyle::Data, true, false, 0), static_cast<std::int64_t>(text.size()),
        IndexStyle::Data, false, std::stop_token(), SegmentPacking{0, true},
        [&](std::span<const ScannedLine> lines, SegmentPack* pack, std::int64_t, std::int64_t) {
            const auto first = static_cast<std::int64_t>(ids.size());
            if (!pack) {
                for (const ScannedLine& line : lines) {
                    ids.push_back(line.arrayId);
                    if (line.readable)
                        readable.insert(line.arrayId);
                }
                return;
            }
            ++packedSegments;
            ASSERT_EQ(pack->firstLine, first);
            ids.resize(ids.size() + lines.size() + pack->PackedCount(), std::numeric_limits<int>::min());
            const auto put = [&](std::int64_t at, int id, bool isReadable) {
                ASSERT_EQ(ids[static_cast<std::size_t>(first + at)], std::numeric_limits<int>::min()) << first + at;
                ids[static_cast<std::size_t>(first + at)] = id;
                if (isReadable)
                    readable.insert(id);
            };
            std::map<int, int> runsOf;
            for (const LineRun& run : pack->runs) {
                for (std::uint32_t k = 0; k < run.count; ++k) {
                    const int id = run.counting ? static_cast<int>(run.arrayId + k) : run.arrayId;
                    put(run.at + k, id, run.readable && (run.counting || k == 0));
                    if (run.counting || k == 0)
                        ++runsOf[id];
                }
            }
            for (const SegmentPack::LaterRuns& later : pack->later) {
                EXPECT_GE(runsOf[later.arrayId], 2) << later.arrayId;
                if (later.readable)
                    readable.insert(later.arrayId);
                const std::uint32_t* const words = pack->pieces.data() + later.from;
                for (const std::uint32_t* piece = words; piece < words + later.count;) {
                    const bool repeated = (piece[0] & SegmentPack::Repeated) != 0;
                    const std::uint32_t at = piece[0] & ~SegmentPack::Repeated;
                    for (std::uint32_t r = 0; r < (repeated ? piece[3] + 1 : 1); ++r)
                        for (std::uint32_t k = 0; k < piece[1]; ++k)
                            put(at + r * (repeated ? piece[2] : 0) + k, later.arrayId, false);
                    piece += repeated ? 4 : 2;
                }
            }
        });
    std::vector<ScannedLine> last;
    scanner->Finish(last);
    for (const ScannedLine& line : last)
        ids.push_back(line.arrayId);
    EXPECT_GT(packedSegments, 3);
    EXPECT_EQ(ids, expected.ids);
    std::set<int> readableExpected;
    for (std::size_t i = 0; i < expected.ids.size(); ++i)
        if (expected.readable[i])
            readableExpected.insert(expected.ids[i]);
    EXPECT_EQ(readable, readableExpected);
}

TEST(SegmentScan, PacksEachLineToItsArrayAndTheLaterRunsOfArraysItHasMetTwice)
{
    // Counters that come round many times in a segment, which its threads cut into runs and later runs of their
    // arrays: through 600 IDs from -300 on, where the line of -1 is one whose ID did not read; through 2,000 IDs; and
    // over stretches of IDs with a gap between them, then over the gap as well, whose IDs in the gap have met one
    // run only when the next round comes.
    std::mt19937 random(11);
    for (const int kind : {0, 1}) {
        std::string text;
        for (int region = 0; text.size() < (std::size_t{5} << 20); ++region) {
            const std::size_t end = text.size() + (std::size_t{1} << 19) + random() % 100'000;
            while (text.size() < end) {
                if (kind == 0) {
                    for (int i = 0; i < 600; ++i)
                        text += std::to_string(i - 300) + ",1\n";
                } else if (region % 2 == 0) {
                    for (int i = 0; i < 2000; ++i)
                        text += std::to_string(5000 + i) + ",2\n";
                } else {
                    for (const auto& [from, to] : {std::pair{0, 100}, {200, 300}, {0, 300}, {0, 300}, {0, 300}})
                        for (int id = from; id < to; ++id)
                            text += std::to_string(9000 + id) + ",3\n";
                }
            }
        }
        ExpectPackedAsOneScan(text);
    }
}

/// The runs of `lines` as the index took them line by line: where the next ID is one more, the lines whose IDs go on
/// counting with the first one's readability, else the lines of one array.
std::vector<LineRun> RunsOneByOne(const std::vector<ScannedLine>& lines, bool counting)
{
    std::vector<LineRun> runs;
    for (std::size_t from = 0; from < lines.size();) {
        const int id = lines[from].arrayId;
        std::size_t to = from + 1;
        bool readable = lines[from].readable;
        const bool counts = counting && to < lines.size() && lines[to].arrayId == std::int64_t{id} + 1;
        if (counts) {
            while (to < lines.size() && lines[to].arrayId == std::int64_t{id} + static_cast<std::int64_t>(to - from) &&
                   lines[to].readable == readable)
                ++to;
        } else {
            for (; to < lines.size() && lines[to].arrayId == id; ++to)
                readable = readable || lines[to].readable;
        }
        runs.push_back({id, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from), readable, counts});
        from = to;
    }
    return runs;
}

TEST(LineRuns, AreCutAsTheLinesOneByOneWouldBeInPiecesOfAnySizeOrOneAtATime)
{
    // Counters with gaps and repeats, going backwards, next to the largest ID, with readability that changes in
    // the middle of a run, and arrays taking turns; fed in pieces that cut runs anywhere, some of them empty.
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        std::mt19937 random(seed);
        std::vector<ScannedLine> lines;
        int id = seed == 6 ? std::numeric_limits<int>::max() - 40 : 100;
        while (lines.size() < 20'000) {
            switch (random() % 6) {
            case 0: id += 1; break;                                   // counting
            case 1: break;                                            // the same array again
            case 2: id = 100 + static_cast<int>(random() % 3); break; // a few taking turns
            case 3: id -= 1; break;
            case 4: id = static_cast<int>(random() % 200'000) - 100; break;
            default: id += static_cast<int>(random() % 3); break;
            }
            if (seed == 6)
                id = std::max(id, std::numeric_limits<int>::max() - 60);
            const auto repeat = 1 + random() % (seed == 3 ? 1 : 4);
            for (std::uint32_t k = 0; k < repeat; ++k)
                lines.push_back({static_cast<std::int64_t>(lines.size()) * 20, id, random() % 7 != 0});
        }
        for (const bool counting : {false, true}) {
            std::vector<LineRun> runs;
            LineRunCutter cutter(counting);
            for (std::size_t at = 0; at < lines.size();) {
                const std::size_t size = std::min<std::size_t>(lines.size() - at, random() % 40);
                cutter.Add(std::span(lines).subspan(at, size), runs);
                at += size;
            }
            cutter.Finish(runs);
            const std::vector<LineRun> expected = RunsOneByOne(lines, counting);
            ASSERT_EQ(runs, expected) << seed << " " << counting;
            // And one run at a time, from where each begins.
            runs.clear();
            for (std::size_t at = 0; at < lines.size(); at += runs.back().count)
                runs.push_back(NextLineRun(lines, at, counting));
            ASSERT_EQ(runs, expected) << seed << " " << counting;
        }
    }
}

} // namespace
} // namespace engine
