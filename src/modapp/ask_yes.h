// The window's yes-or-no question: the text is bytes from the module or its files, and any answer but Yes is a no.
#pragma once

#include "platform/gui/dialogs.h"
#include "platform/qt_text.h"

#include <string>

namespace modapp {

/// Yes and `no` (No or Cancel) as the buttons.
inline bool AskYes(gui::MessageKind kind, const std::string& text, gui::Answer no)
{
    return gui::Ask({kind, platform::FromAnsi(text), {gui::Answer::Yes, no}}) == gui::Answer::Yes;
}

} // namespace modapp
