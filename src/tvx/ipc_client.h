// The client of the data-collection server's toolbar. A program started from that toolbar registers with the server
// under its name, and obeys the server's requests to hide, show, restore or close its main window.
#pragma once

#include "tvx/ipc_map.h"
#include "tvx/message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

class TTvxMsgRouter;
class TTvxSession;

/// The server's messages to its clients and theirs to it.
enum IpcMessage : std::int32_t {
    IPCM_RegisterClientCmd = 1501,
    IPCM_RegisterClientAck = 1502,
    IPCM_SetWindowStateCmd = 1503,
    IPCM_SetWindowStateAck = 1504,
    IPCM_CloseCmd = 1505,
    IPCM_CloseResp = 1506,
    IPCM_EnumerateClientsStartCmd = 1509,
    IPCM_EnumerateClientsNotification = 1510,
    IPCM_ForwardedMessageNotification = 1516,
    IPCM_ForwardMessageAck = 1517,
    IPCM_ForwardMessageNotificationAck = 1518,
};

/// 0 lets the program close.
using TIPCCloseResponse = std::uint8_t;

/// The port in the environment variable ToolbarPort: none when it is unset or empty, and `fallback` when it is not a
/// number from 0 to 65535.
std::optional<int> ToolbarPort(int fallback);

class TTvxSocketIPCClient final : private ITvxMsgReceiver {
public:
    /// Takes its defaults from the server's map when there is one.
    TTvxSocketIPCClient();
    TTvxSocketIPCClient(const TTvxSocketIPCClient&) = delete;
    TTvxSocketIPCClient& operator=(const TTvxSocketIPCClient&) = delete;
    ~TTvxSocketIPCClient();

    int IpPort() const { return ipPort_; }
    void SetIpPort(int port) { ipPort_ = port; }
    const std::string& ClientName() const { return clientName_; }
    void SetClientName(std::string name) { clientName_ = std::move(name); }

    bool Active() const { return active_; }
    /// True connects to the local host at IpPort, opens a session and registers; False closes both.
    void SetActive(bool active);

    /// The handler may change the success that goes back to the server; it starts true.
    std::function<void(bool& success)> OnHide;
    std::function<void(bool& success)> OnRestore;
    std::function<void(bool& success)> OnShow;
    std::function<void()> OnClose;
    /// A response other than 0 keeps the program open.
    std::function<void(TIPCCloseResponse& closeResponse)> OnCloseQuery;
    std::function<void()> OnReceivedWorkingDirectory;
    std::function<void(const std::string& sourceClient, TTvxMsg& msg)> OnForwardedMsg;
    std::function<void()> OnClientListUpdate;
    std::function<void(std::int32_t code, const std::string& reason)> OnDisconnected;
    std::function<void(std::int32_t tranNo, std::int32_t respCode)> OnForwardedMessageAck;
    std::function<void(std::int32_t code, const std::string& reason)> OnError;

    const std::string& WorkingDirectory() const { return workingDirectory_; }
    const std::string& ServerHost() const { return serverHost_; }
    std::int32_t ServerPort() const { return serverPort_; }
    const std::string& ServerExtraText() const { return serverExtraText_; }
    const std::u16string& ServerWideText1() const { return serverWideText1_; }
    const std::u16string& ServerWideText2() const { return serverWideText2_; }
    std::uint8_t ServerFlags() const { return serverFlags_; }
    bool Registered() const { return registered_; }
    const std::vector<std::string>& ClientList() const { return clientList_; }
    TTvxMsgRouter* Router() const { return router_.get(); }
    TTvxSession* Session() const { return session_.get(); }

private:
    void Receive(TTvxMsg& msg) override;

    void SetWindowState(TTvxMsg& msg);
    void RegisterClientAck(TTvxMsg& msg);
    void CloseCommand(TTvxMsg& msg);
    void ForwardedMessage(TTvxMsg& msg);
    void ClientListNotification(TTvxMsg& msg);
    void ForwardMessageAck(TTvxMsg& msg);
    void Disconnected(std::int32_t code, const std::string& reason);
    void Rejected(TTvxMsg& msg, std::int32_t code, const std::string& reason);
    void Unhandled(TTvxMsg& msg);
    void Error(std::int32_t code, const std::string& reason);

    /// Counts the client's handlers on the stack, for as long as the client lives.
    class HandlerScope {
    public:
        explicit HandlerScope(TTvxSocketIPCClient& client) : client_(client), alive_(client.alive_)
        {
            ++client_.handlerDepth_;
        }
        ~HandlerScope()
        {
            if (!alive_.expired())
                --client_.handlerDepth_;
        }
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        TTvxSocketIPCClient& client_;
        std::weak_ptr<bool> alive_;
    };

    template <typename... Arguments>
    std::function<void(Arguments...)> Counted(void (TTvxSocketIPCClient::*member)(Arguments...))
    {
        return [this, member](Arguments... arguments) {
            const HandlerScope scope(*this);
            (this->*member)(std::forward<Arguments>(arguments)...);
        };
    }
    void SendToServer(TTvxMsg msg);

    int ipPort_ = 8005;
    std::string clientName_ = "Client";
    bool active_ = false;

    std::string workingDirectory_;
    std::string serverHost_ = "Localhost";
    std::int32_t serverPort_ = 6789;
    std::string serverExtraText_;
    std::u16string serverWideText1_;
    std::u16string serverWideText2_;
    std::uint8_t serverFlags_ = 0;
    bool registered_ = false;
    std::vector<std::string> clientList_;

    TTvxIPCMap map_{false};
    std::unique_ptr<TTvxMsgRouter> router_;
    std::unique_ptr<TTvxSession> session_;
    int handlerDepth_ = 0;
    /// Goes with the client, so that a handler can tell whether the event that it fired destroyed it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tvx
