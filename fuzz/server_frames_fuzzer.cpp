// The server's frames: after the client has registered, the server sends the input, in two writes split where the
// input says, and hangs up. The client must take apart what it can, report what it cannot, and see the hang-up.
#include "harness.h"

#include "tvx/test_server.h"

#include "platform/clock.h"
#include "platform/wait.h"
#include "tvx/ipc_client.h"

#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

void WaitOrAbort(const std::function<bool()>& condition)
{
    if (!platform::WaitUntil(condition, platform::TickCount() + 30s))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::Reader input(fuzz::Bytes(data, size));
    const std::size_t split = input.Word();
    const std::string_view bytes = input.Rest();

    TestServer server;
    tvx::TTvxSocketIPCClient client;
    int losses = 0;
    client.OnShow = [](bool& success) { success = true; };
    client.OnDisconnected = [&](std::int32_t, const std::string&) { ++losses; };
    client.OnError = [](std::int32_t, const std::string&) {};
    client.SetIpPort(server.Port());
    client.SetActive(true);
    if (!server.WaitForFrames(1))
        std::abort();

    server.Send(bytes.substr(0, std::min(split, bytes.size())));
    platform::ProcessMessages();
    if (losses == 0 && split < bytes.size())
        server.Send(bytes.substr(split));
    server.Drop();
    WaitOrAbort([&] { return losses > 0 || !client.Active(); });
    return 0;
}
