#include "viewerlink/lumo_map_client.h"

#include "platform/errors.h"

namespace viewerlink {

LumoMapClient::LumoMapClient() : map_(LumoMap::OpenOrCreate()) {}

void LumoMapClient::Post(LumoCommand command)
{
    if (map_)
        platform::PostMessage(map_->ServerWindow(), {LumoCommandMessage, static_cast<std::int64_t>(command), 0});
}

void LumoMapClient::SetActive()
{
    if (map_)
        Post(LumoCommand::SetActive);
}

void LumoMapClient::Quit()
{
    if (map_)
        Post(LumoCommand::Quit);
}

void LumoMapClient::SetFileCaption(std::string_view caption)
{
    if (!map_)
        return;
    map_->SetText(LumoMapLayout::FileCaption, caption.substr(0, LumoMapLayout::MaxTextLength));
    Post(LumoCommand::SetFileCaption);
}

bool LumoMapClient::FitsRecord(std::string_view fileName)
{
    return fileName.size() <= LumoMapLayout::MaxTextLength;
}

void LumoMapClient::OpenTempFile(std::string_view fileName, std::uint8_t asText)
{
    if (!map_)
        return;
    if (!FitsRecord(fileName))
        throw platform::Exception("The file name is too long to hand to the viewer: " + std::string(fileName));
    map_->SetText(LumoMapLayout::TempFile, fileName);
    map_->SetByte(LumoMapLayout::OpenAsText, asText);
    Post(LumoCommand::OpenTempFile);
}

void LumoMapClient::CompleteTempFile(std::string_view fileName)
{
    if (!map_)
        return;
    if (!FitsRecord(fileName))
        throw platform::Exception("The file name is too long to hand to the viewer: " + std::string(fileName));
    map_->SetText(LumoMapLayout::CompletedFile, fileName);
    Post(LumoCommand::CompleteTempFile);
}

void LumoMapClient::TimeCheck(std::uint8_t value)
{
    if (!map_)
        return;
    map_->SetByte(LumoMapLayout::TimeCheck, value);
    Post(LumoCommand::TimeCheck);
}

std::uint8_t LumoMapClient::ViewerPresent() const
{
    return map_ ? map_->Byte(LumoMapLayout::ViewerPresent) : 0;
}

} // namespace viewerlink
