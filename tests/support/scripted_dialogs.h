// A user who answers message boxes and standard dialogs from a script.
#pragma once

#include "platform/gui/dialogs.h"

#include <deque>

namespace support {

/// The current dialogs for as long as it lives. A box with a single button is just recorded. Anything else takes the
/// next scripted reply of its kind; with none left, the test fails and the dialog is cancelled.
class ScriptedDialogs : public gui::Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    std::deque<gui::Answer> answers;
    std::deque<std::optional<gui::FileChoice>> files;
    std::deque<std::optional<QColor>> colors;
    std::deque<std::optional<QFont>> fonts;
    std::deque<std::optional<QString>> inputs;

    std::vector<gui::Question> questions;
    std::vector<gui::FileRequest> fileRequests;

    void WillChooseFile(const std::string& path, int filterIndex = 1);
    /// The texts of all boxes shown so far, as UTF-8.
    std::vector<std::string> Texts() const;

    gui::Answer Ask(const gui::Question& question) override;
    std::optional<gui::FileChoice> ChooseFile(const gui::FileRequest& request) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    std::optional<QString> InputText(const QString& title, const QString& prompt, const QString& initial) override;

private:
    gui::Dialogs* former_;
};

} // namespace support
