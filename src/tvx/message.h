// A message: a stream with a type and a session number. And what takes messages in: the receiver interface and the
// handler base that sessions and the server client build on.
#pragma once

#include "tvx/stream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

/// The trace channel of every message sent and received.
inline constexpr std::string_view MessageTraceChannel = "msgtrace";

class TTvxMsg : public TTvxStream {
public:
    explicit TTvxMsg(std::int32_t msgType = 0, std::int32_t sessionNo = 0) : msgType_(msgType), sessionNo_(sessionNo) {}
    TTvxMsg(std::int32_t msgType, std::int32_t sessionNo, std::string payload)
        : TTvxStream(std::move(payload)), msgType_(msgType), sessionNo_(sessionNo)
    {}

    std::int32_t MsgType() const { return msgType_; }
    std::int32_t SessionNo() const { return sessionNo_; }
    void SetSessionNo(std::int32_t sessionNo) { sessionNo_ = sessionNo; }

    /// "1503    1    4 IPCM_SetWindowStateCmd ...: 00 00 00 01 "
    std::string Describe() const override;

    /// To the trace channel, after the prefix.
    void Trace(std::string_view prefix) const;
    void TraceReceived() const { Trace("--> "); }
    void TraceSent() const { Trace("<-- "); }

private:
    std::int32_t msgType_;
    std::int32_t sessionNo_;
};

/// While one lives, the message traces of this thread ask only once whether anyone listens: a burst of reads then
/// costs no more to trace than one message when nobody does.
class MessageTraceBurst {
public:
    MessageTraceBurst();
    ~MessageTraceBurst();
    MessageTraceBurst(const MessageTraceBurst&) = delete;
    MessageTraceBurst& operator=(const MessageTraceBurst&) = delete;
};

/// What a message, or a queued notice, can be handed to.
class ITvxMsgReceiver {
public:
    virtual void Receive(TTvxMsg& msg) = 0;

protected:
    ~ITvxMsgReceiver() = default;
};

class TTvxMsgHandler : public ITvxMsgReceiver {
public:
    TTvxMsgHandler() = default;
    TTvxMsgHandler(const TTvxMsgHandler&) = delete;
    TTvxMsgHandler& operator=(const TTvxMsgHandler&) = delete;
    /// Drops what is still queued for this handler.
    virtual ~TTvxMsgHandler();

    /// HandleMessage, else Unhandled. A message too short for what it should hold goes to Malformed instead, however
    /// far its handling got.
    void Receive(TTvxMsg& msg) override;

    virtual bool HandleMessage(TTvxMsg& msg);
    virtual void Unhandled(TTvxMsg& msg);
    virtual void Malformed(TTvxMsg& msg);
    virtual void SessionClosed(std::int32_t code, const std::string& reason) = 0;
};

} // namespace tvx
