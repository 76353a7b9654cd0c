// Collecting a whole card image through the library, as the card layout does: blocks of 2,048 bytes copied from the
// card and stored in a data file. It costs a small multiple of copying the image with a sync, and grows linearly.
#include "cardsvc/library.h"
#include "figures.h"
#include "platform/files.h"
#include "support/sandbox.h"

#include <cstdlib>
#include <random>

namespace {

constexpr std::int32_t Block = 2048;

std::string Image(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

/// A library over the card images of one folder, with a client registered.
struct Cards {
    std::string folder;
    std::unique_ptr<cardsvc::Library> library;
    std::uint16_t client = 0;

    Cards(std::size_t size, int method)
    {
        folder = support::WorkPath("cards" + std::to_string(size) + "-" + std::to_string(method) + "/");
        platform::ForceFolders(folder);
        platform::WriteFileAtomically(folder + "socket0.img", Image(size));
        cardsvc::LibraryOptions options;
        options.openDriver = [this](cardsvc::DriverListener& listener) {
            return cardsvc::OpenImageDriverFor(folder, listener);
        };
        library = std::make_unique<cardsvc::Library>(std::move(options));
        const std::string settings = support::MakeFile("Kardeo" + std::to_string(method) + ".ini",
                                                       "[Options]\r\nUseMTD=" + std::to_string(method) + "\r\n");
        library->ReadIniFile(settings.c_str());
        library->RegisterClient(&client, 9, 0x7FF, 0x210, "V-QC1", "Bench", 0x220, 0, nullptr, 0, 0, nullptr);
    }

    void Collect(std::int64_t size, const std::string& target)
    {
        platform::File file(target, platform::File::Mode::Create);
        std::string block(Block, '\0');
        for (std::int64_t offset = 0; offset < size; offset += Block) {
            if (!library->CopyFromCard(client, 0, block.data(), static_cast<std::int32_t>(offset), Block, nullptr))
                std::abort();
            file.Write(block);
        }
        file.Sync();
    }
};

void CopyWithSync(const std::string& from, const std::string& to)
{
    platform::File file(to, platform::File::Mode::Create);
    file.Write(platform::ReadWholeFile(from));
    file.Sync();
}

FIGURES(CollectingACard)
{
    constexpr std::int64_t Size = 4 << 20;
    for (const int method : {1, 2}) {
        Cards cards(Size, method);
        const double collect = bench::MedianSeconds([&] { cards.Collect(Size, support::WorkPath("collected.dat")); });
        const double copy =
            bench::MedianSeconds([&] { CopyWithSync(cards.folder + "socket0.img", support::WorkPath("copy.img")); });
        bench::Report({method == 1 ? "Collecting a 4 MB card by memory technology drivers"
                                   : "Collecting a 4 MB card through memory windows",
                       collect, "copying its image with a sync", copy, "s", 50});
    }
}

FIGURES(CollectingGrowsLinearly)
{
    constexpr std::int64_t Small = 1 << 20;
    Cards small(Small, 1);
    Cards large(4 * Small, 1);
    const double oneMegabyte = bench::MedianSeconds([&] { small.Collect(Small, support::WorkPath("small.dat")); });
    const double perMegabyte =
        bench::MedianSeconds([&] { large.Collect(4 * Small, support::WorkPath("large.dat")); }) / 4;
    bench::Report(
        {"Collecting a 4 MB card, per megabyte", perMegabyte, "collecting a 1 MB card", oneMegabyte, "s", 1.5});
}

} // namespace
