#include "modules/serial/block_buffer.h"
#include "modules/serial/checksum.h"
#include "modules/serial/receive_ring.h"
#include "modules/transfer/converter.h"
#include "modules/transfer/ring_location.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace modules {
namespace {

std::string Convert(DataOutputFormat format, const std::vector<std::uint16_t>& words)
{
    Converter converter;
    converter.Reset(format);
    std::string text;
    for (const std::uint16_t word : words)
        converter.ConvertWord(static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF), text);
    converter.FlushLine(text);
    return text;
}

struct ConversionCase {
    const char* what;
    std::vector<std::uint16_t> words;
    const char* comma;
    const char* printable;
};

TEST(Conversion, WordsBecomeCommaAndPrintableText)
{
    const ConversionCase cases[] = {
        {"a record", {0xFC65, 0x207D, 0x8003}, "101,12.5,-3\r\n", "01+101.0  02+12.5   03-3.    \r\n"},
        {"short and long IDs", {0xFC05, 0xFFFF}, "5\r\n1023\r\n", "01+5.000 \r\n01+1023. \r\n"},
        {"zeros keep their sign", {0x2000, 0x8000}, "0,-0\r\n", "01+0.000  02-0.000 \r\n"},
        {"small decimals", {0x6005, 0x000C}, ".005,12\r\n", "01+.005   02+12.   \r\n"},
        {"a 4-byte value", {0xFC01, 0x9D01, 0x3D02}, "1,65.794\r\n", "01+1.000  02+65.794\r\n"},
        {"a 4-byte zero", {0x1C00, 0x3C00}, "0\r\n", "01+0.0000\r\n"},
        {"special words add nothing", {0xFC01, 0x7F00, 0x7C00, 0x0001}, "1,1\r\n", "01+1.000  02+1.    \r\n"},
        {"a one-character line is ended", {0x0005}, "5\r\n", "01+5.    \r\n"},
        {"a wrapped section starts mid-record",
         {0x207D, 0xFC65, 0x0001},
         "12.5\r\n101,1\r\n",
         "01+12.5  \r\n01+101.0  02+1.    \r\n"},
        {"an orphan second half is dropped", {0x3C05, 0xFC02, 0x0003}, "2,3\r\n", "01+2.000  02+3.    \r\n"},
        {"nothing at all", {}, "", ""},
    };
    for (const ConversionCase& test : cases) {
        EXPECT_EQ(Convert(DataOutputFormat::Comma, test.words), test.comma) << test.what;
        EXPECT_EQ(Convert(DataOutputFormat::Printable, test.words), test.printable) << test.what;
    }
}

TEST(Conversion, PrintableRecordsBreakBeforeEveryEighthValue)
{
    std::vector<std::uint16_t> words = {0xFC07};
    for (int value = 1; value <= 9; ++value)
        words.push_back(static_cast<std::uint16_t>(value));
    EXPECT_EQ(Convert(DataOutputFormat::Printable, words),
              "01+7.000  02+1.     03+2.     04+3.     05+4.     06+5.     07+6.     08+7.    "
              "\r\n09+8.     10+9.    \r\n");
    words.resize(100, 0x0001);
    const std::string long_ = Convert(DataOutputFormat::Printable, words);
    EXPECT_NE(long_.find("00+1."), std::string::npos);
}

TEST(Conversion, ANewFileStartsAfresh)
{
    Converter converter;
    converter.Reset(DataOutputFormat::Comma);
    std::string text;
    converter.ConvertWord(0xFC, 0x01, text);
    converter.ConvertWord(0x1C, 0x01, text);
    converter.Reset(DataOutputFormat::Comma);
    converter.ConvertWord(0x3C, 0x02, text);
    converter.ConvertWord(0xFC, 0x02, text);
    converter.FlushLine(text);
    EXPECT_EQ(text, "12\r\n");
}

/// The conversion again, plainly: strings made and joined for every word, as the rules read.
std::string ReferenceConvert(DataOutputFormat format, const std::vector<std::uint16_t>& words)
{
    const bool printable = format == DataOutputFormat::Printable;
    std::string text;
    int count = 0;
    bool lineOpen = false;
    std::uint16_t previous = 0;
    bool previousIsFirstHalf = false;
    const auto number = [&](std::uint32_t mantissa, unsigned decimals, bool negative, const std::string& zero) {
        ++count;
        std::string value = zero;
        if (mantissa != 0) {
            value = std::to_string(mantissa);
            if (value.size() < decimals)
                value.insert(0, decimals - value.size(), '0');
            value.insert(value.size() - decimals, ".");
        }
        if (printable) {
            if (count != 1)
                text += (count - 1) % 8 == 0 ? "\r\n" : " ";
            std::string field = std::to_string(count % 100) + (negative ? "-" : "+") + value;
            if (value.size() < 6)
                field += std::string(6 - value.size(), ' ');
            if (field.size() < 9)
                field.insert(0, 9 - field.size(), '0');
            text += field;
        } else {
            while (!value.empty() && value.back() == '0')
                value.pop_back();
            if (!value.empty() && value.back() == '.')
                value.pop_back();
            text += (count != 1 ? "," : "") + std::string(negative ? "-" : "") + (value.empty() ? "0" : value);
        }
        lineOpen = true;
    };
    for (const std::uint16_t word : words) {
        const std::uint16_t before = previous;
        const bool beforeIsFirstHalf = previousIsFirstHalf;
        previous = word;
        previousIsFirstHalf = false;
        if ((word & 0x1C00) != 0x1C00) {
            number(word & 0x1FFF, (word >> 13) & 3, (word & 0x8000) != 0, "0.000");
        } else if ((word & 0xFC00) == 0x3C00) {
            if (beforeIsFirstHalf)
                number((word & 0x100u) << 8 | (before & 0xFFu) << 8 | (word & 0xFFu),
                       2 * ((before >> 8) & 3u) + (before >> 15), (before & 0x4000) != 0, "0.0000");
        } else if ((word & 0xFC00) == 0xFC00) {
            count = 1;
            if (lineOpen)
                text += "\r\n";
            const std::string id = std::to_string(word & 0x3FF);
            text += printable ? ("01+" + id + ".0000").substr(0, 8) + " " : id;
            lineOpen = true;
        } else {
            previousIsFirstHalf = (word & 0x3C00) == 0x1C00;
        }
    }
    if (lineOpen)
        text += "\r\n";
    return text;
}

TEST(Conversion, AgreesWithThePlainConversionOnRandomWords)
{
    // Words of every kind, the rarer ones (array IDs, the halves of 4-byte values) as often as any other, in files
    // of every length up to a few records.
    std::mt19937 random(27);
    for (int file = 0; file < 400; ++file) {
        std::vector<std::uint16_t> words(random() % 300);
        for (std::uint16_t& word : words) {
            const auto bits = static_cast<std::uint16_t>(random());
            switch (random() % 4) {
            case 0: word = bits; break;
            case 1: word = static_cast<std::uint16_t>(0xFC00 | (bits & 0x3FF)); break;
            case 2: word = static_cast<std::uint16_t>((bits & ~0x2000) | 0x1C00); break;
            default: word = static_cast<std::uint16_t>(0x3C00 | (bits & 0x3FF)); break;
            }
        }
        for (const DataOutputFormat format : {DataOutputFormat::Comma, DataOutputFormat::Printable})
            ASSERT_EQ(Convert(format, words), ReferenceConvert(format, words)) << "file " << file;
    }
}

TEST(Checksum, RunsFromItsStartAndChecksASignatureAfterTheData)
{
    Checksum checksum;
    EXPECT_EQ(checksum.signature, 0xAAAA);
    std::vector<std::uint16_t> seen;
    for (const std::uint8_t byte : {1, 2, 3}) {
        checksum.Add(byte);
        seen.push_back(checksum.signature);
    }
    EXPECT_THAT(seen, testing::ElementsAre(0xAA00, 0x00AC, 0xAC5C));
    EXPECT_EQ(checksum.count, 3);

    Checksum ones;
    for (int count = 0; count < 8192; ++count)
        ones.Add(1);
    EXPECT_EQ(ones.sum, 0);
    EXPECT_EQ(ones.count, 8192);
    ones.AddBuffer("x", 0);
    ones.AddString("");
    EXPECT_EQ(ones.count, 8192);

    // The block and both signature bytes are added before the check.
    const std::string block = "\x11\x13 block";
    for (const std::uint16_t offset : {0, 1, 0x100}) {
        Checksum sender;
        sender.AddString(block);
        const std::uint16_t sent = static_cast<std::uint16_t>(sender.signature ^ offset);
        Checksum receiver;
        receiver.AddString(block);
        receiver.Add(static_cast<std::uint8_t>(sent >> 8));
        receiver.Add(static_cast<std::uint8_t>(sent & 0xFF));
        EXPECT_EQ(receiver.CheckPastTheEnd(static_cast<std::uint8_t>(sent >> 8), static_cast<std::uint8_t>(sent)),
                  offset == 0)
            << offset;
        EXPECT_EQ(receiver.signature, Checksum::Start);
    }
}

TEST(Checksum, TheBlockBufferNeverReadsOutsideItsData)
{
    BlockBuffer buffer;
    EXPECT_EQ(buffer.Filling(), 0u);
    buffer.Append('a');
    buffer.DropLast(2);
    EXPECT_EQ(buffer.Filling(), 0u);
    for (std::size_t count = 0; count < BlockBuffer::Capacity; ++count)
        ASSERT_TRUE(buffer.Append('x'));
    EXPECT_FALSE(buffer.Append('y'));
}

TEST(Checksum, TheReceiveRingRefusesAChunkItCannotHoldWhole)
{
    ReceiveRing ring(8);
    std::string bytes;
    ASSERT_TRUE(ring.Write("abcdef", 6));
    EXPECT_FALSE(ring.Write("ghi", 3));
    EXPECT_EQ(ring.Count(), 6u);
    ASSERT_TRUE(ring.Write("gh", 2));
    EXPECT_EQ(ring.Count(), 8u);
    EXPECT_FALSE(ring.Read(bytes, 9));
    ASSERT_TRUE(ring.Read(bytes, 5));
    EXPECT_EQ(bytes, "abcde");
    ASSERT_TRUE(ring.Write("ijkl", 4));
    ASSERT_TRUE(ring.Read(bytes, 7));
    EXPECT_EQ(bytes, "fghijkl");
}

TEST(Checksum, LocationsGoRoundTheRing)
{
    const RingLocations ring(100);
    EXPECT_EQ(ring.Wrap(101), 1);
    EXPECT_EQ(ring.Wrap(-1), 100);
    EXPECT_EQ(ring.Wrap(50), 50);
    EXPECT_EQ(ring.Distance(98, 3), 5);
    EXPECT_EQ(ring.Distance(3, 3), 0);
    EXPECT_EQ(ring.Next(100), 1);
}

} // namespace
} // namespace modules

#include "modules/helpers.h"
#include "platform/errors.h"

namespace modules {
namespace {

TEST(Helpers, SmallTextRoutines)
{
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a4"));
    EXPECT_EQ(BlanklessStrToInt(" 1 2 "), 12);
    EXPECT_EQ(BlanklessStrToInt("   "), 0);
    EXPECT_THROW(BlanklessStrToInt("1x"), platform::EConvertError);
    EXPECT_EQ(HexDigitValue('b'), 11);
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('g'), -1);
    EXPECT_EQ(BcdToVersionText(0x0210), "02.10");
    EXPECT_EQ(BcdToVersionText(0x0A00), "0:.00");
    EXPECT_EQ(StripExtension("prog.dld"), "prog");
    EXPECT_EQ(StripExtension("prog"), "prog");
    EXPECT_EQ(StripExtension("site.data"), "site.");
    EXPECT_EQ(StripExtension("site.datas"), "site.d");
}

} // namespace
} // namespace modules
