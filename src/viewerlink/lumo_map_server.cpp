#include "viewerlink/lumo_map_server.h"

namespace viewerlink {

LumoMapServer::LumoMapServer()
    : map_(LumoMap::OpenOrCreate()), window_([this](const platform::WindowMessage& message) { Handle(message); })
{
    if (map_)
        map_->SetServerWindow(window_.Id());
}

void LumoMapServer::Handle(const platform::WindowMessage& message)
{
    if (message.message == FileLoadedMessage()) {
        if (OnFileLoaded)
            OnFileLoaded();
        return;
    }
    if (message.message == SetTopIndexMessage) {
        if (OnSetTopIndex)
            OnSetTopIndex(message.wParam);
        return;
    }
    if (message.message != LumoCommandMessage)
        return;
    // Texts are read when the command is handled, not when it was posted: the client writes each before its post.
    switch (static_cast<LumoCommand>(message.wParam)) {
    case LumoCommand::SetActive:
        if (OnSetActive)
            OnSetActive();
        break;
    case LumoCommand::Quit:
        if (OnQuit)
            OnQuit();
        break;
    case LumoCommand::SetFileCaption:
        if (map_ && OnSetFileCaption)
            OnSetFileCaption(map_->Text(LumoMapLayout::FileCaption));
        break;
    case LumoCommand::OpenTempFile:
        if (map_ && OnOpenTempFile)
            OnOpenTempFile(map_->Text(LumoMapLayout::TempFile), map_->Byte(LumoMapLayout::OpenAsText));
        break;
    case LumoCommand::CompleteTempFile:
        if (map_ && OnCompleteTempFile)
            OnCompleteTempFile(map_->Text(LumoMapLayout::CompletedFile));
        break;
    case LumoCommand::TimeCheck:
        if (map_ && OnTimeCheck)
            OnTimeCheck(map_->Byte(LumoMapLayout::TimeCheck));
        break;
    }
}

} // namespace viewerlink
