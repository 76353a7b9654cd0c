#include "support/scripted_dialogs.h"

#include "platform/qt_text.h"

#include <gtest/gtest.h>

namespace support {

namespace {

template <typename Reply>
Reply TakeReply(std::deque<Reply>& script, const QString& dialog, Reply cancel = {})
{
    if (script.empty()) {
        ADD_FAILURE() << "No reply is scripted for: " << dialog.toStdString();
        return cancel;
    }
    Reply reply = std::move(script.front());
    script.pop_front();
    return reply;
}

} // namespace

ScriptedDialogs::ScriptedDialogs() : former_(gui::SetCurrentDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    gui::SetCurrentDialogs(former_);
}

void ScriptedDialogs::WillChooseFile(const std::string& path, int filterIndex)
{
    files.emplace_back(gui::FileChoice{platform::FromUtf8(path), filterIndex});
}

std::vector<std::string> ScriptedDialogs::Texts() const
{
    std::vector<std::string> texts;
    texts.reserve(questions.size());
    for (const gui::Question& question : questions)
        texts.push_back(platform::ToUtf8(question.text));
    return texts;
}

gui::Answer ScriptedDialogs::Ask(const gui::Question& question)
{
    questions.push_back(question);
    if (question.answers.size() == 1)
        return question.answers.front();
    return TakeReply(answers, question.text, gui::Answer::Cancel);
}

std::optional<gui::FileChoice> ScriptedDialogs::ChooseFile(const gui::FileRequest& request)
{
    fileRequests.push_back(request);
    return TakeReply(files, "the file dialog " + request.title);
}

std::optional<QColor> ScriptedDialogs::ChooseColor(const QColor& /*initial*/)
{
    return TakeReply(colors, "the colour dialog");
}

std::optional<QFont> ScriptedDialogs::ChooseFont(const QFont& /*initial*/)
{
    return TakeReply(fonts, "the font dialog");
}

std::optional<QString> ScriptedDialogs::InputText(const QString& /*title*/, const QString& prompt,
                                                  const QString& /*initial*/)
{
    return TakeReply(inputs, prompt);
}

} // namespace support
