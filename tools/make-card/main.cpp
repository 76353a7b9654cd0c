// make-card: a memory-card image of a card storage module, formatted and holding sample data, for trying the PC
// Card page without a card.
//
//     make-card FILE [--size BYTES] [--records COUNT|full]
//     make-card --help | --version
//
// The card holds a file mark and then COUNT records of array 101: a record number and a temperature. With 0 it is
// empty, as freshly formatted; "full" stores records until the memory ends, the last one cut short there as a
// module's would be, so that the card has no free space left.
#include "modules/card/card_header.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/version.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

/// A command line that cannot be followed; main shows it with the usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Usage(const std::string& why)
{
    throw UsageError(why);
}

/// A two-byte value with one decimal, as a module stores it: sign, decimal locator, 13-bit mantissa.
void PutValue(std::string& bytes, int tenths)
{
    const int magnitude = tenths < 0 ? -tenths : tenths;
    int word = (1 << 13) | (magnitude & 0x1FFF);
    if (tenths < 0)
        word |= 0x8000;
    bytes += static_cast<char>(word >> 8);
    bytes += static_cast<char>(word & 0xFF);
}

constexpr const char* UsageText = "usage: make-card FILE [--size BYTES] [--records COUNT|full]\n"
                                  "       make-card --help | --version\n";

/// Records until the card is full.
constexpr int FullCard = -1;

/// One record of array 101: its number and a temperature.
std::string Record(int record)
{
    std::string bytes = "\xFC\x65";
    PutValue(bytes, (record % 800) * 10);
    PutValue(bytes, 125 + (record % 40) - 20);
    return bytes;
}

int MakeCard(int argc, char** argv)
{
    if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(UsageText, stdout);
        std::fputs("Writes a formatted memory card image of BYTES (256 KiB unless given) holding COUNT sample records "
                   "(500 unless given; 0 for an empty card, full for one without free space).\n",
                   stdout);
        return 0;
    }
    if (argc >= 2 && std::string_view(argv[1]) == "--version") {
        std::fputs("make-card " TARVEX_VERSION "\n", stdout);
        return 0;
    }
    if (argc < 2)
        Usage("no file named");
    const std::string file = argv[1];
    // An option is never taken for the file's name.
    if (file.starts_with('-'))
        Usage("no file named before " + file);
    std::int64_t size = 262144;
    int records = 500;
    for (int index = 2; index < argc; ++index) {
        const std::string option = argv[index];
        if (index + 1 >= argc)
            Usage("no value for " + option);
        const std::string text = argv[++index];
        const std::optional<int> value = platform::ParseInt(text);
        if (option == "--size") {
            if (!value || *value <= 0)
                Usage("not a number for " + option);
            size = *value;
        } else if (option == "--records") {
            if (text == "full")
                records = FullCard;
            else if (!value || *value < 0)
                Usage("not a count for " + option);
            else
                records = *value;
        } else {
            Usage("unknown option " + option);
        }
    }
    if (size % modules::CardPageSize != 0 || size < 2 * modules::CardPageSize)
        Usage("the size is not a whole number of 16 KB pages, at least two");

    std::string image(static_cast<std::size_t>(size), '\0');
    modules::CardHeader header = modules::CardHeader::Fresh(static_cast<int>(size / modules::CardPageSize) - 1);
    std::string data;
    data += static_cast<char>(modules::FileMarkLow);
    data += static_cast<char>(modules::FileMarkHigh);
    // The data may fill the whole card after its header.
    const auto room = static_cast<std::size_t>(size - modules::CardHeaderSize);
    for (int record = 1; records == FullCard ? data.size() < room : record <= records && data.size() <= room; ++record)
        data += Record(record);
    if (records == FullCard)
        data.resize(room);
    if (data.size() > room)
        Usage("too many records for the card");
    image.replace(256, data.size(), data);
    header.SetSrp(1 + static_cast<int>(data.size() / 2));
    image.replace(0, header.bytes.size(), std::string(header.bytes.begin(), header.bytes.end()));
    platform::WriteFileAtomically(file, image);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return MakeCard(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "make-card: %s\n%s", error.what(), UsageText);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-card: %s\n", error.what());
        return 1;
    }
}
