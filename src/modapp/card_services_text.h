// The about box's line on Card Services, from the record that the card library fills.
#pragma once

#include <string>
#include <string_view>

namespace modapp {

/// "Card Services version 2.10 found" and the vendor text on the next line, or "No Card Services found". The
/// vendor text ends at its NUL or at the end of the record, whichever comes first.
std::string CardServicesComment(std::string_view info);

/// Why there are no Card Services, where the card images are the cause: the variable `KARDEO_CARDS` names no folder,
/// or another program uses the folder that it names.
struct CardStandInCause {
    std::string text; ///< Empty when neither holds.
    /// The cards are there but another program holds them: nothing is missing from this machine, and the text is all
    /// that the page has to say.
    bool inUse = false;
};
CardStandInCause FindCardStandInCause();

/// The four BCD digits of a level word, with a dot after the second.
std::string BcdLevelText(unsigned level);

} // namespace modapp
