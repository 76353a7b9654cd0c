#include "engine/final_storage.h"
#include "support/checks.h"

#include <gmock/gmock.h>

namespace engine {
namespace {

TEST(FinalStorage, DecodesValues)
{
    const std::pair<const char*, double> cases[] = {{"20 7B", 12.3},
                                                    {"C0 7B", -1.23},
                                                    {"1B 3F", 6975},
                                                    {"60 01", 0.001},
                                                    {"1C 00 3C 01", 1.0},
                                                    {"DC 00 3C 7B", -12.3},
                                                    {"1F FF 3F FF", 0.262143},
                                                    {"9F FF 3F FF", 0.0262143},
                                                    {"FD 2C", 300},
                                                    {"FC 00", 0},
                                                    {"7C 00", -1},
                                                    {"7E 00", -1},
                                                    {"7F 00", -1},
                                                    {"FE 05", -1},
                                                    {"FF FF", -1}};
    for (const auto& [hex, value] : cases)
        EXPECT_DOUBLE_EQ(DecodeFSFValue(support::FromHex(hex)), value) << hex;
}

TEST(FinalStorage, ClassifiesFirstBytes)
{
    EXPECT_EQ(FSFByteClass(0x1F), WordClass::FirstOfFour); // 0x1F 0xFF is no 2-byte 8191
    for (const int b : {0x3C, 0x3F})
        EXPECT_EQ(FSFByteClass(static_cast<unsigned char>(b)), WordClass::SecondOfFour);
    EXPECT_EQ(FSFByteClass(0xFE), WordClass::SpecialOld);
    EXPECT_EQ(FSFArrayID(0xFE, 0x05), 5);
    EXPECT_EQ(FSFArrayID(0x20, 0x05), -1);
}

TEST(FinalStorage, RaisesForFieldsOfTheWrongSize)
{
    const std::pair<const char*, const char*> cases[] = {{"FD 2C 00 00", "Decoding FSF array ID with non 2 size"},
                                                         {"1C 00", "Decoding FSF array ID with non 4 size"},
                                                         {"3C 01", "Can't decode wrong FSF data"},
                                                         {"20 7B 00 00", "Decoding FSF array ID with non 2 size"}};
    for (const auto& [hex, text] : cases)
        EXPECT_EQ(support::ErrorOf([&] { DecodeFSFValue(support::FromHex(hex)); }), text) << hex;
}

TEST(FinalStorage, FormatsTenColumns)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {"9F FF 3F FF", " 0.0262143", 1}, {"DF FF 3F FF", "**********", 0}, {"7F 00", "     #File", 5},
        {"FE 00", "      #Old", 6},       {"7C 00", "      #Err", 6},       {"3C 00", "      #Err", 6},
        {"FD 2C", "       300", 7}};
    for (const auto& [hex, text, pad] : cases) {
        const FieldText field = FormatFSFField(support::FromHex(hex));
        EXPECT_EQ(field.text, text) << hex;
        EXPECT_EQ(field.pad, pad) << hex;
    }
}

} // namespace
} // namespace engine
