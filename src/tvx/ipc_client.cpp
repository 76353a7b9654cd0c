#include "tvx/ipc_client.h"

#include "tvx/async_router.h"
#include "tvx/deferred_delete.h"
#include "tvx/router.h"
#include "tvx/session.h"
#include "tvx/sock_connection.h"

#include "platform/numbers.h"
#include "platform/paths.h"

#include <algorithm>

namespace tvx {

namespace {

constexpr std::string_view ServerAddress = "LocalHost";
constexpr std::string_view ToolbarPortVariable = "ToolbarPort";

enum WindowState : std::uint8_t { Hide = 0, Restore = 1, Show = 2 };

} // namespace

std::optional<int> ToolbarPort(int fallback)
{
    const std::string text = platform::GetEnvironmentString(ToolbarPortVariable.data());
    if (text.empty())
        return std::nullopt;
    const std::optional<int> port = platform::ParseInt(text);
    return port && *port >= 0 && *port <= 65535 ? *port : fallback;
}

TTvxSocketIPCClient::TTvxSocketIPCClient()
{
    if (map_.Opened()) {
        ipPort_ = map_.IpcPort();
        serverHost_ = map_.Host();
        serverPort_ = map_.ServerPort();
        workingDirectory_ = map_.WorkingDirectory();
        serverExtraText_ = map_.ExtraText();
    }
}

TTvxSocketIPCClient::~TTvxSocketIPCClient()
{
    SetActive(false);
    FlushAsyncMessages(this);
}

void TTvxSocketIPCClient::SetActive(bool active)
{
    if (active && !router_) {
        router_ =
            std::make_unique<TTvxMsgRouter>(std::make_unique<TSockConnection>(std::string(ServerAddress), ipPort_));
        session_ = std::make_unique<TTvxSession>();
        session_->OnSessionClosed = Counted(&TTvxSocketIPCClient::Disconnected);
        session_->OnMessageRejected = Counted(&TTvxSocketIPCClient::Rejected);
        session_->OnUnhandled = Counted(&TTvxSocketIPCClient::Unhandled);
        session_->AddHandler(IPCM_SetWindowStateCmd, Counted(&TTvxSocketIPCClient::SetWindowState));
        session_->AddHandler(IPCM_RegisterClientAck, Counted(&TTvxSocketIPCClient::RegisterClientAck));
        session_->AddHandler(IPCM_CloseCmd, Counted(&TTvxSocketIPCClient::CloseCommand));
        session_->AddHandler(IPCM_ForwardedMessageNotification, Counted(&TTvxSocketIPCClient::ForwardedMessage));
        session_->AddHandler(IPCM_EnumerateClientsNotification, Counted(&TTvxSocketIPCClient::ClientListNotification));
        session_->AddHandler(IPCM_ForwardMessageAck, Counted(&TTvxSocketIPCClient::ForwardMessageAck));
        active_ = true;
        const std::weak_ptr<bool> alive = alive_;
        session_->Open(*router_);
        if (alive.expired() || !session_ || !session_->IsOpen())
            return;
        TTvxMsg reg(IPCM_RegisterClientCmd);
        reg.WriteString(clientName_);
        reg.WriteString(platform::ProgramPath());
        SendToServer(std::move(reg));
        return;
    }
    if (!active && session_) {
        session_->Close();
        if (router_ && router_->Connection())
            router_->Connection()->Close();
        // From one of the client's handlers both are on the stack below, and go from the event loop.
        if (handlerDepth_ > 0) {
            DeleteLater(std::move(session_));
            DeleteLater(std::move(router_));
        } else {
            session_.reset();
            router_.reset();
        }
        registered_ = false;
    }
    if (!active)
        FlushAsyncMessages(this);
    active_ = active;
}

void TTvxSocketIPCClient::SendToServer(TTvxMsg msg)
{
    if (session_)
        session_->Send(msg);
}

void TTvxSocketIPCClient::SetWindowState(TTvxMsg& msg)
{
    const auto state = static_cast<std::uint8_t>(msg.ReadInt32() & 0xFF);
    const std::function<void(bool&)>* event = state == Hide      ? &OnHide
                                              : state == Restore ? &OnRestore
                                              : state == Show    ? &OnShow
                                                                 : nullptr;
    if (event == nullptr || !*event)
        return;
    bool success = true;
    const auto handler = *event;
    const std::weak_ptr<bool> alive = alive_;
    handler(success);
    if (alive.expired())
        return;
    TTvxMsg ack(IPCM_SetWindowStateAck);
    ack.WriteBoolean(success);
    SendToServer(std::move(ack));
}

void TTvxSocketIPCClient::RegisterClientAck(TTvxMsg& msg)
{
    // Read whole before anything is taken, so that a short answer changes nothing.
    const bool registered = msg.ReadBoolean();
    std::string workingDirectory = msg.ReadString();
    struct ServerPart {
        std::string host;
        std::int32_t port = 0;
        std::u16string wide1;
        std::u16string wide2;
        std::uint8_t flags = 0;
    };
    std::optional<ServerPart> server;
    std::optional<std::string> extra;
    if (msg.Left() > 0) {
        ServerPart part;
        part.host = msg.ReadString();
        part.port = msg.ReadInt32();
        part.wide1 = msg.ReadWideString();
        part.wide2 = msg.ReadWideString();
        part.flags = static_cast<std::uint8_t>(msg.ReadInt32() & 0xFF);
        server = std::move(part);
        if (msg.Left() > 0)
            extra = msg.ReadString();
    }
    registered_ = registered;
    workingDirectory_ = std::move(workingDirectory);
    if (server) {
        serverHost_ = std::move(server->host);
        serverPort_ = server->port;
        serverWideText1_ = std::move(server->wide1);
        serverWideText2_ = std::move(server->wide2);
        serverFlags_ = server->flags;
    }
    if (extra)
        serverExtraText_ = std::move(*extra);
    if (OnReceivedWorkingDirectory) {
        const auto handler = OnReceivedWorkingDirectory;
        const std::weak_ptr<bool> alive = alive_;
        handler();
        if (alive.expired())
            return;
    }
    SendToServer(TTvxMsg(IPCM_EnumerateClientsStartCmd));
}

void TTvxSocketIPCClient::CloseCommand(TTvxMsg& /*msg*/)
{
    const std::weak_ptr<bool> alive = alive_;
    TIPCCloseResponse response = 0;
    if (OnCloseQuery) {
        if (OnRestore) {
            bool ignored = true;
            const auto restore = OnRestore;
            restore(ignored);
            if (alive.expired())
                return;
        }
        const auto query = OnCloseQuery;
        query(response);
        if (alive.expired())
            return;
    }
    if (response == 0 && OnClose) {
        const auto close = OnClose;
        close();
        if (alive.expired())
            return;
    }
    TTvxMsg answer(IPCM_CloseResp);
    answer.WriteInt32(response);
    SendToServer(std::move(answer));
}

void TTvxSocketIPCClient::ForwardedMessage(TTvxMsg& msg)
{
    const std::string source = msg.ReadString();
    const std::int32_t tranNo = msg.ReadInt32();
    TTvxMsg ack(IPCM_ForwardMessageNotificationAck);
    ack.WriteInt32(tranNo);
    SendToServer(std::move(ack));
    TTvxMsg forwarded(msg.MsgType(), msg.SessionNo(), msg.Read(msg.Left()));
    if (OnForwardedMsg) {
        const auto handler = OnForwardedMsg;
        handler(source, forwarded);
    }
}

void TTvxSocketIPCClient::ClientListNotification(TTvxMsg& msg)
{
    const std::int32_t count = msg.ReadInt32();
    // Each name takes at least its count: a larger number than the message can hold is not believed.
    if (count > 0 && static_cast<std::size_t>(count) > msg.Left() / 4)
        throw EMalformedMessage();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i)
        names.push_back(msg.ReadString());
    clientList_ = std::move(names);
    if (OnClientListUpdate) {
        const auto handler = OnClientListUpdate;
        handler();
    }
}

void TTvxSocketIPCClient::ForwardMessageAck(TTvxMsg& msg)
{
    const std::int32_t tranNo = msg.ReadInt32();
    const std::int32_t respCode = msg.ReadInt32();
    if (OnForwardedMessageAck) {
        const auto handler = OnForwardedMessageAck;
        handler(tranNo, respCode);
    }
}

void TTvxSocketIPCClient::Disconnected(std::int32_t code, const std::string& reason)
{
    if (OnDisconnected) {
        const auto handler = OnDisconnected;
        const std::weak_ptr<bool> alive = alive_;
        handler(code, reason);
        if (alive.expired())
            return;
    }
    // Acted on once the failure path that reported it has unwound.
    TTvxMsg notice;
    notice.WriteInt32(code);
    notice.WriteString(reason);
    PostAsyncMessage(this, std::move(notice));
}

void TTvxSocketIPCClient::Receive(TTvxMsg& msg)
{
    const HandlerScope scope(*this);
    RewindStream(msg);
    const std::int32_t code = msg.ReadInt32();
    msg.ReadString();
    if (code == LossConnectFailed)
        SetActive(false);
}

void TTvxSocketIPCClient::Rejected(TTvxMsg& /*msg*/, std::int32_t code, const std::string& reason)
{
    Error(code, reason);
}

void TTvxSocketIPCClient::Unhandled(TTvxMsg& /*msg*/)
{
    Error(0, "Message not handled");
}

void TTvxSocketIPCClient::Error(std::int32_t code, const std::string& reason)
{
    if (OnError) {
        const auto handler = OnError;
        handler(code, reason);
    }
}

} // namespace tvx
