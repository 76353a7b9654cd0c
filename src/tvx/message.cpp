#include "tvx/message.h"

#include "tvx/async_router.h"
#include "tvx/message_catalogue.h"

#include "platform/trace.h"

#include <cstdio>
#include <optional>

namespace tvx {

namespace {

thread_local int burstDepth = 0;
thread_local std::optional<bool> burstListening;

} // namespace

MessageTraceBurst::MessageTraceBurst()
{
    ++burstDepth;
}

MessageTraceBurst::~MessageTraceBurst()
{
    if (--burstDepth == 0)
        burstListening.reset();
}

std::string TTvxMsg::Describe() const
{
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, "%4d %4d %4zu ", msgType_, sessionNo_, Size());
    return std::string(numbers) + GetMessageName(msgType_) + ": " + TTvxStream::Describe();
}

void TTvxMsg::Trace(std::string_view prefix) const
{
    if (burstDepth > 0) {
        if (!burstListening)
            burstListening = platform::HasDebugListener(MessageTraceChannel);
        if (!*burstListening)
            return;
    }
    platform::SendDebugText(MessageTraceChannel, [&] { return std::string(prefix) + Describe(); });
}

TTvxMsgHandler::~TTvxMsgHandler()
{
    FlushAsyncMessages(this);
}

void TTvxMsgHandler::Receive(TTvxMsg& msg)
{
    try {
        if (!HandleMessage(msg))
            Unhandled(msg);
    } catch (const EMalformedMessage&) {
        Malformed(msg);
    }
}

bool TTvxMsgHandler::HandleMessage(TTvxMsg& /*msg*/)
{
    return false;
}

void TTvxMsgHandler::Unhandled(TTvxMsg& /*msg*/) {}

void TTvxMsgHandler::Malformed(TTvxMsg& /*msg*/) {}

} // namespace tvx
