// The card image: any bytes as the card in the PC's slot, taken in, shown, listed and collected as the user would.
#include "harness.h"
#include "user_operation.h"

#include "cards/fake_qpc_page.h"
#include "cards/memory_cards.h"
#include "modules/card/qpc_control.h"
#include "modules/fake_host.h"
#include "platform/errors.h"
#include "platform/paths.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::Reader input(fuzz::Bytes(data, size));
    const std::uint8_t options = input.Byte();
    std::string image(input.Rest());
    // Cards come in pages; a short input is the start of a card of one to four of them, the rest blank.
    const std::int64_t cardSize = modules::CardPageSize * (1 + (options & 3));
    image.resize(static_cast<std::size_t>(cardSize), '\0');

    static const std::string folder = platform::ExpandFileName("card/");
    std::filesystem::remove_all(folder);
    platform::ForceFolders(folder);

    support::MemoryCardServices cards;
    const modules::CardServicesState state = modules::CheckCardServices(cards, nullptr);
    modules::FakeHost host;
    // The questions on the way (format this card? overwrite?) answered by the input.
    for (int i = 0; i < 8; ++i)
        host.replies.push_back((options >> (2 + i % 6) & 1) != 0 ? modules::Reply::Yes : modules::Reply::No);
    support::FakeQpcPage page;
    page.fileFormat = options >> 6;
    modules::QpcControl control(host, page, cards, state);
    control.Layout().KeepMessagesFlowing = {};
    control.DataFile().SetNumbered(true);
    control.DataFile().NumberedName().SetFileName(folder + "DATA.DAT");

    cards.Insert(0, std::move(image));
    fuzz::UserOperation(control, [&] { control.CardEvent(modules::GenericPcControl::EventCardInsertion, 0); });
    fuzz::UserOperation(control, [&] { control.Connect(); });
    fuzz::UserOperation(control, [&] { control.MakeDir(); });
    fuzz::UserOperation(control, [&] { control.GetNew(); });
    fuzz::UserOperation(control, [&] { control.GetAll(); });
    fuzz::UserOperation(control, [&] { control.GetProgramInfo(); });
    fuzz::UserOperation(control, [&] { control.Disconnect(); });
    return 0;
}
