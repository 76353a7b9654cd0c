#include "engine/data_file.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "support/checks.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

using testing::ElementsAre;
using testing::Pair;

namespace engine {
namespace {

class RecordingOwner : public DataFileOwner {
public:
    void ShowBusy(bool busy) override { busyCalls.push_back(busy); }
    void HeaderSniffed(bool valid) override { headerValid = valid; }
    void WorkerFailed(const std::string& message) override { failures.push_back(message); }
    void EnableViewerPainting() override { ++paintings; }

    std::vector<bool> busyCalls;
    std::optional<bool> headerValid;
    std::vector<std::string> failures;
    int paintings = 0;
};

class Definitions : public ManualDefinitions {
public:
    std::vector<std::string> Keys() const override
    {
        std::vector<std::string> keys;
        for (const auto& [key, value] : values)
            keys.push_back(key);
        return keys;
    }
    std::string Value(const std::string& key) const override { return values.at(key); }
    std::map<std::string, std::string> values;
};

class DataFileTest : public testing::Test {
protected:
    IndexLock lock;
    RecordingOwner owner;
    Definitions definitions;
    std::unique_ptr<DataFile> file = std::make_unique<DataFile>(lock, &owner, &definitions);

    void TearDown() override { file->StopWork(); }

    void Open(const std::string& path, std::chrono::seconds patience = std::chrono::seconds(60))
    {
        file->SetFilename(path);
        ASSERT_TRUE(support::Eventually([&] { return !file->Indexing() && !file->CheckingTimes(); }, patience));
    }

    std::vector<std::pair<std::string, std::int64_t>> Arrays() const
    {
        std::vector<std::pair<std::string, std::int64_t>> arrays;
        for (const ArrayEntry& entry : file->GetArrayList())
            arrays.emplace_back(entry.name, entry.index->Count());
        return arrays;
    }

    std::string Text(int list, std::int64_t line, std::int64_t start = 0, std::int64_t size = 255)
    {
        return file->GetText({.index = list, .lineNo = line, .startPos = start, .size = size}).text;
    }

    /// Every line's start and ID, to compare two indexes.
    std::vector<std::pair<std::int64_t, int>> Lines() const
    {
        std::vector<std::pair<std::int64_t, int>> lines;
        const auto index = file->GetFileIndex();
        const ReadLock guard(file->Lock());
        for (std::int64_t i = 0; i < index->Count(); ++i)
            lines.emplace_back(index->GetLineStart(FileLine{i}), index->GetArrayId(FileLine{i}));
        return lines;
    }
};

TEST_F(DataFileTest, StartsEmpty)
{
    EXPECT_THAT(Arrays(), ElementsAre(Pair("All arrays", 0)));
    EXPECT_FALSE(file->IsActive());
    EXPECT_EQ(Text(0, 0), "End of file 0");
}

TEST_F(DataFileTest, SplitsAFileByArray)
{
    for (const std::string_view end : {"\r\n", "\n", "\r", "\n\r"}) {
        const std::string e(end);
        const std::string path =
            support::MakeFile("site.dat", "101,12.5,-3" + e + "102,1" + e + "abc" + e + "101,7,8" + e);
        std::vector<std::pair<FileChange, int>> changes;
        file->OnChange = [&](FileChange change, int index) { changes.emplace_back(change, index); };
        Open(path);
        EXPECT_THAT(Arrays(), ElementsAre(Pair("All arrays", 4), Pair("101", 2), Pair("102", 1), Pair("Bad lines", 1)));
        EXPECT_EQ(file->State(), DataState::Indexed);
        EXPECT_TRUE(file->IsAscii());
        EXPECT_EQ(owner.headerValid, false);
        EXPECT_EQ(Text(1, 1, 0, 7), "101,7,8");
        EXPECT_EQ(Text(0, 4), "End of file 4");
        EXPECT_DOUBLE_EQ(file->GetListValue(1, 0, 1), 12.5);
        EXPECT_DOUBLE_EQ(file->GetListValue(1, 0, 2), -3);
        EXPECT_DOUBLE_EQ(file->GetListValue(1, 0, 0), 101);
        EXPECT_DOUBLE_EQ(file->GetListValue(1, 0, 9), 0);
        EXPECT_DOUBLE_EQ(file->GetListValue(0, 2, 0), -1);
        const LineText line = file->GetText({.autoIndex = true, .lineNo = 1, .arrayId = 101});
        EXPECT_EQ(line.globalLineNo, 3);
        EXPECT_EQ(line.arrayLineNo, 1);
        EXPECT_EQ(file->GetText({.index = 0, .lineNo = 3}).arrayLineNo, 1);
        EXPECT_EQ(file->GetLineArrayInfo(0, 3)->ArrayId(), 101);
        EXPECT_EQ(file->GetLineArrayInfo(0, 4), nullptr);
        EXPECT_EQ(file->GetLineArrayInfo(3, 0)->ArrayId(), -1);
        // The arrays came one notification each at most, and the pass ended with a count.
        EXPECT_THAT(changes, testing::Contains(Pair(FcCount, -1)));
        EXPECT_THAT(changes, testing::Contains(Pair(FcRange | FcFormat | FcCount | FcReset, -1)));
        file->OnChange = nullptr;
    }
    EXPECT_EQ(support::ErrorOf([&] { file->GetText({.autoIndex = true, .arrayId = 7}); }),
              "Can't auto index id 7 with no index");
}

TEST_F(DataFileTest, KeepsTheArraysThatAreHeldWhenTheFileGoes)
{
    // An array that is held answers after its file is closed and the engine has gone, and so do the others of that
    // file while any one of them is held; they go with the last holder.
    Open(support::MakeFile("held.dat", "101,1\r\n102,2\r\n101,3\r\n"));
    std::shared_ptr<ArrayIndex> held = file->FindArrayIndex(101);
    std::shared_ptr<Index> listed = file->GetArrayList().at(2).index;
    const std::weak_ptr<ArrayIndex> watched = file->GetLineArrayInfo(0, 1);
    file->StopWork();
    file = std::make_unique<DataFile>(lock, &owner, &definitions);
    ASSERT_EQ(held->Count(), 2);
    EXPECT_EQ(held->GetFileLine(ArrayLine{1}), FileLine{2});
    EXPECT_EQ(listed->ArrayId(), 102);
    EXPECT_EQ(listed->FileLineOf(0), FileLine{1});
    held.reset();
    EXPECT_FALSE(watched.expired());
    listed.reset();
    EXPECT_TRUE(watched.expired());
}

TEST_F(DataFileTest, CountsTheNextFileWhenTheLastOneClosedWithItsCountsUndelivered)
{
    // The first file is indexed while nothing is delivered, so that its counts still wait when it closes. The next
    // file is indexed after they were delivered, or before, with the counts of both files waiting at once.
    const std::string first = support::MakeFile("first.dat", "101,1\n102,2\n");
    const std::string second = support::MakeFile("second.dat", "103,1\n");
    const auto indexedUnheard = [&] {
        for (int wait = 0; wait < 10'000 && file->State() != DataState::Indexed; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return file->State() == DataState::Indexed;
    };
    for (const bool deliveredBetween : {true, false}) {
        SCOPED_TRACE(deliveredBetween ? "delivered before the next file" : "undelivered while the next is indexed");
        std::vector<std::pair<FileChange, int>> changes;
        file->OnChange = [&](FileChange change, int index) {
            if (change == FcCount)
                changes.emplace_back(change, index);
        };
        file->SetFilename(first);
        ASSERT_TRUE(indexedUnheard());
        if (deliveredBetween) {
            const std::pair<FileChange, int> counted(FcCount, 0);
            ASSERT_TRUE(support::Eventually([&] { return std::ranges::count(changes, counted) != 0; }));
        }
        changes.clear();
        file->SetFilename(second);
        ASSERT_TRUE(indexedUnheard());
        // Both lists of the next file are told of their counts.
        const auto told = [&](int list) {
            return std::ranges::count(changes, std::pair<FileChange, int>(FcCount, list));
        };
        EXPECT_TRUE(support::Eventually([&] { return told(0) != 0 && told(1) != 0; }, std::chrono::seconds(10)))
            << testing::PrintToString(changes);
        EXPECT_THAT(Arrays(), ElementsAre(Pair("All arrays", 1), Pair("103", 1)));
        file->OnChange = nullptr;
    }
}

TEST_F(DataFileTest, ShowsHexDumps)
{
    Open(support::MakeFile("hex.dat", "0123456789abcdef\x01"));
    file->SetHexMode(true);
    EXPECT_EQ(file->GetLineCount(0), 2);
    EXPECT_EQ(Text(0, 0), "00000000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  0123456789abcdef");
    EXPECT_EQ(Text(0, 1), "00000010  01" + std::string(15 * 3 + 1, ' ') + " ." + std::string(15, ' '));
    EXPECT_EQ(Text(0, 2), "Eof");
    EXPECT_EQ(Text(0, 0, 11, 5), "30 31");
    file->SetHexMode(false);
    EXPECT_EQ(file->GetLineCount(0), 1);

    Open(support::MakeFile("empty.dat", ""));
    file->SetHexMode(true);
    EXPECT_EQ(file->GetLineCount(0), 0);
}

TEST_F(DataFileTest, ReadsTableFiles)
{
    const std::string path = support::MakeFile(
        "table.dat", "\"TOA5\",\"Greenhouse 1\",\"CR1000\"\n\"TIMESTAMP\",\"RECORD\",\"Note\"\n\"TS\",\"RN\",\"\"\n"
                     "\"\",\"\",\"Smp\"\n\"2024-01-02 03:04:05\",1,\"a,b\"\n\"2024-01-02 03:05:05\",2,\"c\"\n" +
                         std::string(600, '\n'));
    Open(path);
    const HeaderInfo header = file->Header();
    ASSERT_TRUE(header.valid);
    EXPECT_EQ(owner.headerValid, true);
    EXPECT_THAT(header.fieldNames, ElementsAre("TIMESTAMP", "RECORD", "Note"));
    EXPECT_THAT(Arrays().at(1), Pair("0", 2));
    EXPECT_EQ(Text(1, 0, 0, 30), "\"2024-01-02 03:04:05\",1,\"a,b\"\n");
    EXPECT_DOUBLE_EQ(file->GetListValue(1, 1, 1), 2);
    EXPECT_DOUBLE_EQ(file->GetListValue(1, 1, 2), 0) << "quoted text reads as 0";
    EXPECT_EQ(file->GetLineTimeStamp(FileLine{1}), platform::EncodeDate(2024, 1, 2) + platform::EncodeTime(3, 5, 5));
    EXPECT_EQ(file->FindArrayIndex(0)->Info().GetFieldName(2), "Note");
}

std::string FinalStorageRecords(int records)
{
    // Arrays 101 and 102 in turn; each value word has a first byte below 0x20, so few bytes are printable.
    std::string bytes;
    for (int i = 0; i < records; ++i) {
        bytes += support::FromHex(i % 2 ? "FC 66" : "FC 65");
        bytes += static_cast<char>(0x01);
        bytes += static_cast<char>(i);
        bytes += support::FromHex("00 90 1C 00 3C 01");
    }
    return bytes;
}

TEST_F(DataFileTest, ReadsFinalStorageFiles)
{
    for (const int records : {30, 6000}) {
        Open(support::MakeFile("fs.dat", FinalStorageRecords(records)));
        EXPECT_FALSE(file->IsAscii()) << records;
        EXPECT_THAT(Arrays(),
                    ElementsAre(Pair("All arrays", records), Pair("101", records / 2), Pair("102", records / 2)));
        EXPECT_EQ(Text(1, 1, 0, 40), "       101       258       144         1");
        EXPECT_DOUBLE_EQ(file->GetListValue(2, 0, 1), 256 + 1);
        EXPECT_DOUBLE_EQ(file->GetListValue(2, 0, 3), 1.0);
    }
}

TEST_F(DataFileTest, RaisesForAFinalStorageValueTooLargeToBeOne)
{
    // A 2-byte value that six special words continue: 14 bytes, more than any value with its special words.
    std::string record = "\xFD\x2C\x20\x7B";
    record += std::string(12, '\xFF');
    record += "\xFD\x2C\x20\x7B";
    Open(support::MakeFile("long.dat", record));
    ASSERT_FALSE(file->IsAscii());
    EXPECT_EQ(support::ErrorOf([&] { file->GetListValue(0, 0, 1); }), "Some FSF fields are too large, file offset 2 ");
    EXPECT_DOUBLE_EQ(file->GetListValue(0, 1, 1), 12.3);
    EXPECT_EQ(Text(0, 0, 0, 20), "       300      #Err");
}

TEST_F(DataFileTest, FollowsAGrowingFile)
{
    std::string all;
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i)
        all += std::to_string(100 + random() % 50) + "," + std::to_string(random() % 1000) + (i % 3 ? "\r\n" : "\n");
    Open(support::MakeFile("whole.dat", all));
    const auto expected = Lines();
    const auto arrays = Arrays();
    ASSERT_EQ(expected.size(), 3000u);

    // The same bytes, appended in pieces of any size while the engine follows.
    const std::string path = support::MakeFile("growing.dat", all.substr(0, 600));
    file->SetUpdate(true);
    file->SetFilename(path);
    for (std::size_t at = 600; at < all.size();) {
        const std::size_t piece = std::min<std::size_t>(1 + random() % 5000, all.size() - at);
        support::AppendToFile(path, all.substr(at, piece));
        at += piece;
    }
    ASSERT_TRUE(support::Eventually([&] { return file->GetLineCount(0) == 3000; }));
    EXPECT_TRUE(file->Indexing()) << "still following";
    file->SetUpdate(false);
    ASSERT_TRUE(support::Eventually([&] { return !file->Indexing(); }));
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Arrays(), arrays);
}

TEST_F(DataFileTest, ReadsABigFileAheadAsTheScanWouldAlone)
{
    // Several megabytes, read ahead on another thread: the same lines as the scan finds in small pieces, with
    // quotes that pair up, quoted fields that hold line ends, blanks and every kind of line end across the blocks.
    std::string all;
    std::mt19937 random(11);
    static constexpr std::string_view Ends[] = {"\r\n", "\n", "\r\n", "\r"};
    while (all.size() < (3u << 20) + 777) {
        all += std::to_string(100 + random() % 40);
        switch (random() % 8) {
        case 0: all += ",\"open\r\nstill\",1"; break;
        case 1: all += ",\"a b\",2"; break;
        case 2: all += " x,3"; break;
        default: all += "," + std::to_string(random() % 100000) + ",12.5,-3";
        }
        all += Ends[random() % 4];
    }
    file->SetTextMode(true);
    file->SetIndexStyle(IndexStyle::Data);
    Open(support::MakeFile("big.dat", all));

    LineScanner scanner(IndexStyle::Data, true, false, 0);
    std::vector<ScannedLine> scanned;
    for (std::size_t at = 0; at < all.size(); at += 1000)
        scanner.Feed(std::string_view(all).substr(at, 1000), scanned);
    scanner.Finish(scanned);
    std::vector<std::pair<std::int64_t, int>> expected;
    for (const ScannedLine& line : scanned)
        expected.emplace_back(line.start, line.arrayId);
    EXPECT_GT(expected.size(), 50'000u);
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(file->GetFileIndex()->IndexedEnd(), scanner.IndexedEnd());
}

TEST_F(DataFileTest, WaitsForTheLastLineEndWhileFollowing)
{
    const std::string path = support::MakeFile("tail.dat", std::string(600, '\n') + "101,1\r\n102,2");
    file->SetUpdate(true);
    file->SetFilename(path);
    ASSERT_TRUE(support::Eventually([&] { return file->GetLineCount(0) == 601; }));
    support::AppendToFile(path, "5\r\n");
    ASSERT_TRUE(support::Eventually([&] { return file->GetLineCount(0) == 602; }));
    EXPECT_EQ(Text(0, 601), "102,25\r\n");
    // The newest line has its real length while the file is followed.
    EXPECT_EQ(Text(0, 600), "101,1\r\n");
    file->StopWork();
    EXPECT_FALSE(file->Indexing());
    EXPECT_THAT(owner.busyCalls, ElementsAre(true, false));
}

TEST_F(DataFileTest, ServesLinesBeyondFourGibibytes)
{
    const std::string path = support::MakeFile("sparse.dat", "A\n");
    {
        const platform::File sparse(path, platform::File::Mode::Update);
        platform::File(path, platform::File::Mode::Update).WriteAt(std::int64_t{9} << 29, "\n101,1,2\n102,3,4\n");
    }
    file->SetTextMode(true);
    file->SetIndexStyle(IndexStyle::Data);
    // The hole is scanned as 4.5 GiB of bytes: under the sanitizers, on a busy machine, that takes minutes.
    Open(path, std::chrono::minutes(5));
    const std::int64_t far = (std::int64_t{9} << 29) + 1;
    EXPECT_EQ(file->GetLineCount(0), 4);
    EXPECT_EQ(Text(0, 2), "101,1,2\n");
    EXPECT_EQ(Text(0, 3, 4, 3), "3,4");
    EXPECT_DOUBLE_EQ(file->GetListValue(0, 3, 2), 4);
    EXPECT_EQ(file->GetFileIndex()->GetLineStart(FileLine{3}), far + 8);
    EXPECT_EQ(file->CopyText(2, 4, 3, 3), "1,2\n102");
}

TEST_F(DataFileTest, IndexesALineOfAHundredMegabytes)
{
    // A hole before the line end: the line costs nothing to write and reads as zero bytes.
    constexpr std::int64_t Wide = std::int64_t{100} << 20;
    const std::string path = support::MakeFile("wide.dat", "");
    platform::File(path, platform::File::Mode::Update).WriteAt(Wide, "\r\n101,1\r\n");
    file->SetTextMode(true);
    file->SetIndexStyle(IndexStyle::Data);
    Open(path);
    EXPECT_EQ(file->GetLineCount(0), 2);
    EXPECT_EQ(file->GetFileIndex()->GetLineLength(FileLine{0}), Wide + 2);
    EXPECT_EQ(Text(0, 1), "101,1\r\n");
    EXPECT_EQ(Text(0, 0, Wide - 2, 10).size(), 4u);
    EXPECT_DOUBLE_EQ(file->GetListValue(0, 1, 1), 1);
    EXPECT_DOUBLE_EQ(file->GetListValue(0, 0, 1), 0);
    EXPECT_TRUE(owner.failures.empty());
    EXPECT_EQ(platform::File(path, platform::File::Mode::Read).Size(), Wide + 9);
}

TEST_F(DataFileTest, ReportsAReadThatFails)
{
    // A named pipe opens, but cannot be read at an offset.
    const std::string path = support::WorkPath("pipe.dat");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    Open(path);
    ASSERT_EQ(owner.failures.size(), 1u);
    EXPECT_THAT(owner.failures[0], testing::StartsWith("Exception raised while indexing :"));
    EXPECT_THAT(owner.failures[0], testing::HasSubstr("pipe.dat"));
    EXPECT_FALSE(file->Indexing());
    EXPECT_EQ(file->GetLineCount(0), 0);
}

TEST_F(DataFileTest, SurvivesBadInput)
{
    std::mt19937 random(3);
    std::string noise(200000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string longLine;
    for (int i = 0; i < 5'000'000; ++i)
        longLine += "12,";
    longLine += "\r\n101,1\r\n";
    const std::pair<const char*, std::string> files[] = {
        {"empty", ""},
        {"noise", noise},
        {"long", longLine},
        {"header only", "\"TOA5\",\"x\"\r\n\"TIMESTAMP\"\r\n\"\"\r\n\"\"\r\n"},
        {"cut header", "\"TOA5\",\"x\"\r\n\"TIMES"}};
    for (const auto& [name, bytes] : files) {
        const std::string path = support::MakeFile(std::string(name) + ".dat", bytes);
        Open(path);
        if (std::string_view(name) == "empty" || std::string_view(name) == "header only") {
            EXPECT_EQ(file->GetLineCount(0), 0) << name;
        }
        for (std::int64_t line = 0; line < std::min<std::int64_t>(file->GetLineCount(0), 50); ++line) {
            Text(0, line);
            Text(0, line, -3, -4);
            file->GetText({.index = 0, .lineNo = line, .startPos = 100, .size = 20});
            try {
                file->GetListValue(0, line, 3);
            } catch (const platform::Exception&) { // a final-storage field may not decode
            }
        }
        EXPECT_EQ(platform::ReadWholeFile(path), bytes) << name;
        EXPECT_TRUE(owner.failures.empty()) << name;
    }
    EXPECT_THAT(Arrays(), ElementsAre(Pair("All arrays", 2), Pair("Bad lines", 2))) << "a cut header is no header";

    const std::string path = support::MakeFile("long.dat", longLine);
    Open(path);
    EXPECT_EQ(Text(0, 0, 0, 9), "12,12,12,");
    EXPECT_DOUBLE_EQ(file->GetListValue(0, 0, 40000), 12);
    EXPECT_EQ(Text(0, 1), "101,1\r\n");
}

TEST_F(DataFileTest, SurvivesAFileThatChangesUnderIt)
{
    std::string lines;
    for (int i = 0; i < 100; ++i)
        lines += "101," + std::to_string(i) + "\r\n";
    const std::string path = support::MakeFile("cut.dat", lines);
    Open(path);
    ASSERT_EQ(::truncate(path.c_str(), 20), 0);
    EXPECT_EQ(Text(0, 1), "101,1\r\n");
    EXPECT_EQ(Text(0, 50), "");
    EXPECT_DOUBLE_EQ(file->GetListValue(0, 50, 1), 0);
    ASSERT_TRUE(platform::DeleteFile(path));
    EXPECT_EQ(Text(0, 1), "101,1\r\n") << "the open descriptor still reads it";

    // A file that is not there yet is waited for.
    const std::string later = support::WorkPath("later.dat");
    file->SetFilename(later);
    ASSERT_TRUE(support::Eventually([&] { return file->State() == DataState::Closed; }));
    // It appears whole, as a file copied in does: made in place, an empty file could be seen between its making and
    // its writing, and an empty file that is not followed is indexed as such.
    ASSERT_EQ(std::rename(support::MakeFile("later.part", "7,1\r\n").c_str(), later.c_str()), 0);
    // Until the worker has seen the new file it is not indexing either, so wait for the line itself.
    EXPECT_TRUE(support::Eventually([&] { return Text(0, 0) == "7,1\r\n"; })) << Text(0, 0);
}

std::string TimeRecords(int count)
{
    const int year = platform::DecodeDate(platform::Now()).year;
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "101," + std::to_string(year) + ",155,1230,15\r\n";
    return text;
}

TEST_F(DataFileTest, GuessesTimesOnItsWorker)
{
    std::vector<int> flags;
    file->OnArrayInfoChange = [&](const std::shared_ptr<ArrayIndex>& array, int f) {
        if (array)
            flags.push_back(f);
    };
    Open(support::MakeFile("times.dat", TimeRecords(150)));
    const auto array = file->FindArrayIndex(101);
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->Info().Resolved());
    const int year = platform::DecodeDate(platform::Now()).year;
    EXPECT_EQ(array->Info().GetDateTime(0), platform::EncodeDate(year, 1, 1) + 154 + platform::EncodeTime(12, 30, 15));
    EXPECT_TRUE(support::Eventually([&] { return std::count(flags.begin(), flags.end(), ResolutionChanged) > 0; }));
}

TEST_F(DataFileTest, LabelsAndDefinitionsWinOverTheGuess)
{
    const std::string path = support::MakeFile("times.dat", TimeRecords(150) + "102,7,8,9\r\n");
    const std::string labels = support::MakeFile(
        "times.fsl", "Labels\r\n\r\n101 Output_Table 60.00 Min\r\n1 ID\r\n2 Batt\r\n3 Day_RTM\r\n4 Hour_Minute_RTM\r\n"
                     "\r\n103 Output_Table\r\n1 ID\r\n");
    file->SetFSLFilename(labels);
    definitions.values[path + ";102"] = "V2001;I2;I3;I4;";
    Open(path);
    const auto labelled = file->FindArrayIndex(101);
    EXPECT_TRUE(labelled->Info().TimeFromFsl());
    EXPECT_EQ(labelled->Info().GetTimeField(TimePart::Year).Use(), FieldUse::None);
    EXPECT_EQ(labelled->Info().GetTimeField(TimePart::Day).Index(), 2);
    EXPECT_THAT(labelled->Info().GetFieldNames(), ElementsAre("ID", "Batt", "Day_RTM", "Hour_Minute_RTM"));
    const int year = platform::DecodeDate(platform::Now()).year;
    EXPECT_EQ(labelled->Info().GetDateTime(0),
              platform::EncodeDate(year, 1, 1) + 154 + platform::EncodeTime(12, 30, 0));
    const auto defined = file->FindArrayIndex(102);
    EXPECT_EQ(defined->Info().GetDateTime(0), platform::EncodeDate(2001, 1, 1) + 6 + platform::EncodeTime(0, 8, 9));
    // Arrays that the labels declare stand in the list before those of the data; 103 has no lines.
    EXPECT_THAT(Arrays(), ElementsAre(Pair("All arrays", 151), Pair("101", 150), Pair("103", 0), Pair("102", 1)));

    // Other labels drop the arrays that only the former ones declared, and the time is guessed again.
    file->SetFSLFilename(support::MakeFile("other.fsl", "x\n\n104 Output_Table\n1 ID\n"));
    ASSERT_TRUE(support::Eventually([&] { return !file->CheckingTimes(); }));
    EXPECT_THAT(Arrays(), ElementsAre(Pair("All arrays", 151), Pair("101", 150), Pair("102", 1), Pair("104", 0)));
    EXPECT_FALSE(labelled->Info().TimeFromFsl());
    EXPECT_EQ(labelled->Info().GetTimeField(TimePart::Year).Use(), FieldUse::Index);
}

TEST_F(DataFileTest, BrokenLabelsStillOpenTheFile)
{
    const std::string labels = support::MakeFile("bad.fsl", "x\n\nabc Output_Table\n1 ID\n\n");
    EXPECT_THROW(file->SetFSLFilename(labels), platform::EConvertError);
    const std::string path = support::MakeFile("site.dat", "101,1\r\n");
    EXPECT_THROW(file->SetFilename(path), platform::EConvertError);
    ASSERT_TRUE(support::Eventually([&] { return !file->Indexing(); }));
    EXPECT_EQ(Text(0, 0), "101,1\r\n");
}

TEST_F(DataFileTest, DeletesTemporaryFiles)
{
    const std::string path = support::MakeFile("view.tmp", "101,1\r\n");
    file->SetPendingTemporary(true);
    file->SetNextTimeLater(false);
    Open(path);
    EXPECT_TRUE(file->IsTemporary());
    Open(path); // opened again, it stays and stays temporary
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_TRUE(file->IsTemporary());
    EXPECT_TRUE(file->NextTimeLater());
    file->SetNextTimeLater(false);
    file->Reset(true);
    EXPECT_FALSE(platform::FileExists(path));
    EXPECT_TRUE(file->NextTimeLater());
    EXPECT_FALSE(file->CheckTimesLater());
}

} // namespace
} // namespace engine
