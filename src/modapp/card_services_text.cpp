#include "modapp/card_services_text.h"

#include "cardsvc/kardeo.h"
#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace modapp {

std::string BcdLevelText(unsigned level)
{
    std::string text;
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += static_cast<char>('0' + ((level >> shift) & 0xF));
        if (shift == 8)
            text += '.';
    }
    return text;
}

std::string CardServicesComment(std::string_view info)
{
    if (info.size() < KardeoInfoVendor || info.substr(KardeoInfoSignature, 2) != "CS")
        return "No Card Services found";
    const unsigned level = static_cast<unsigned char>(info[KardeoInfoLevel]) |
                           static_cast<unsigned>(static_cast<unsigned char>(info[KardeoInfoLevel + 1])) << 8;
    std::string_view vendor = info.substr(KardeoInfoVendor);
    vendor = vendor.substr(0, vendor.find('\0'));
    return "Card Services version " + BcdLevelText(level) + " found\r" + std::string(vendor);
}

CardStandInCause FindCardStandInCause()
{
    const std::string folder = platform::GetEnvironmentString("KARDEO_CARDS");
    if (folder.empty() || !platform::FolderExists(folder))
        return {"Memory cards are read here from card images: set KARDEO_CARDS to the folder that holds them "
                "(see \"Card images\" in the guide)."};
    // The card library keeps a lock on this file of the folder for as long as it uses the cards there.
    const platform::Descriptor lock(
        ::open((platform::WithTrailingSlash(folder) + ".kardeo.lock").c_str(), O_RDWR | O_CLOEXEC));
    if (lock && ::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return {"The cards in " + platform::WithTrailingSlash(folder) +
                    " are in use by another program, perhaps another Modrex.\nClose it, then start Modrex again to "
                    "use them here.",
                true};
    return {};
}

} // namespace modapp
