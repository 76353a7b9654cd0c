#include "tvx/collections.h"
#include "tvx/message.h"
#include "tvx/message_catalogue.h"
#include "tvx/stream.h"

#include "platform/text.h"
#include "support/checks.h"

#include <gmock/gmock.h>

namespace {

using support::FromHex;
using support::ToHex;
using testing::ElementsAre;

TEST(Stream, WritesInTheWireEncoding)
{
    const std::pair<std::function<void(tvx::TTvxStream&)>, const char*> cases[] = {
        {[](tvx::TTvxStream& s) { s.WriteInt32(1); }, "00 00 00 01"},
        {[](tvx::TTvxStream& s) { s.WriteInt32(-2); }, "FF FF FF FE"},
        {[](tvx::TTvxStream& s) { s.WriteInt32(INT32_MIN); }, "80 00 00 00"},
        {[](tvx::TTvxStream& s) { s.WriteBoolean(true); }, "FF"},
        {[](tvx::TTvxStream& s) { s.WriteBoolean(false); }, "00"},
        {[](tvx::TTvxStream& s) { s.WriteString("abc"); }, "00 00 00 03 61 62 63"},
        {[](tvx::TTvxStream& s) { s.WriteString(""); }, "00 00 00 00"},
        {[](tvx::TTvxStream& s) { s.WriteByte(0x8A); }, "8A"},
    };
    for (const auto& [write, hex] : cases) {
        tvx::TTvxStream stream;
        write(stream);
        EXPECT_EQ(ToHex(stream.Bytes()), hex);
        EXPECT_EQ(stream.Position(), stream.Size());
    }
}

TEST(Stream, ReadsWhatThePeerWrote)
{
    tvx::TTvxStream stream(FromHex("00 00 1F 45 01 00 FF FF FF FB 00 00 00 02 00 41 00 42 00 00 00 02 68 69 "
                                   "00 00 00 01 20 AC FF FF FF FF"));
    EXPECT_EQ(stream.ReadInt32(), 8005);
    EXPECT_TRUE(stream.ReadBoolean());
    EXPECT_FALSE(stream.ReadBoolean());
    EXPECT_EQ(stream.ReadString(), ""); // a negative count reads only itself
    EXPECT_EQ(stream.Position(), 10u);
    EXPECT_EQ(stream.ReadWideString(), u"AB");
    EXPECT_EQ(stream.ReadString(), "hi");
    EXPECT_EQ(stream.ReadWideString(), u"\u20ac");
    EXPECT_EQ(stream.ReadWideString(), u"");
    EXPECT_EQ(stream.Left(), 0u);
}

TEST(Stream, ShortReadsRaiseAndTakeNothing)
{
    const std::pair<std::function<void(tvx::TTvxStream&)>, const char*> cases[] = {
        {[](tvx::TTvxStream& s) { s.ReadInt32(); }, "00 00 01"},
        {[](tvx::TTvxStream& s) { s.ReadBoolean(); }, ""},
        {[](tvx::TTvxStream& s) { s.ReadString(); }, "00 00 00 04 61 62 63"},
        {[](tvx::TTvxStream& s) { s.ReadString(); }, "7F FF FF FF 61"},
        {[](tvx::TTvxStream& s) { s.ReadWideString(); }, "00 00 00 02 00 41 00"},
        // Doubled in 32 bits this count would be small.
        {[](tvx::TTvxStream& s) { s.ReadWideString(); }, "40 00 00 01 00 41"},
        {[](tvx::TTvxStream& s) { s.ReadWideString(); }, "7F FF FF FF 00 41"},
    };
    for (const auto& [read, hex] : cases) {
        tvx::TTvxStream stream(FromHex(hex));
        EXPECT_EQ(support::ErrorOf<tvx::EMalformedMessage>([&] { read(stream); }), "malformed message") << hex;
        EXPECT_EQ(stream.Position(), 0u) << hex;
    }
}

TEST(Stream, DescribesEveryByteWhereverThePosition)
{
    tvx::TTvxStream stream(FromHex("0A FF"));
    stream.ReadBoolean();
    EXPECT_EQ(stream.Describe(), "0A FF ");
    EXPECT_EQ(tvx::TTvxStream().Describe(), "");
}

TEST(Message, DescribesTypeSessionSizeNameAndPayload)
{
    const tvx::TTvxMsg msg(1503, 1, FromHex("00 00 00 02"));
    const std::string name = "IPCM_SetWindowStateCmd";
    EXPECT_EQ(msg.Describe(), "1503    1    4 " + name + std::string(60 - name.size(), ' ') + ": 00 00 00 02 ");
}

TEST(MessageCatalogue, NamesPaddedToSixty)
{
    EXPECT_EQ(tvx::MessageCatalogueSize(), 375);
    const std::pair<int, const char*> cases[] = {
        {1503, "IPCM_SetWindowStateCmd"},
        {99, "Unknown message"},
        {1, "Heartbeat"},
        {291, "TranName Acknowledgement"},
        {1011, "Device Get Variable Acknowledgement"},
        {912, "Corvane Create Directory Acknowledgement"},
        {1520, "IPCM_RestoreClientAck"},
        {723, "Security2 Announce Access Level"},
    };
    for (const auto& [code, name] : cases) {
        const std::string found = tvx::GetMessageName(code);
        EXPECT_EQ(found.size(), 60u);
        EXPECT_EQ(std::string(platform::Trim(found)), name) << code;
    }
}

} // namespace
