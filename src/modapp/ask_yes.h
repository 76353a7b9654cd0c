// The window's yes-or-no question: the text is bytes from the module or its files, and any answer but Yes is a no.
#pragma once

#include "platform/files.h"
#include "platform/gui/dialogs.h"
#include "platform/qt_text.h"
#include "platform/text.h"

#include <string>

namespace modapp {

/// Yes and `no` (No or Cancel) as the buttons.
inline bool AskYes(gui::MessageKind kind, const std::string& text, gui::Answer no)
{
    return gui::Ask({kind, platform::FromAnsi(text), {gui::Answer::Yes, no}}) == gui::Answer::Yes;
}

/// Whether a program file chosen to be written may be: one that is not there yet may, one that is only on Yes.
inline bool MayWriteProgramFile(const std::string& path)
{
    return !platform::FileExists(path) ||
           AskYes(gui::MessageKind::Warning, "File " + platform::Utf8ToAnsi(path) + " already exists\rOverwrite?",
                  gui::Answer::No);
}

} // namespace modapp
