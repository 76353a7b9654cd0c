#include "modapp/card_services_text.h"

#include "cardsvc/kardeo.h"

#include <cstring>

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

} // namespace modapp
