// The serial line as the module controllers open it, here on a pseudo-terminal whose far end stays open throughout,
// as the module simulator's does.
#include "platform/descriptor.h"
#include "platform/serial_device.h"
#include "support/faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

/// A pseudo-terminal whose far end stays open, as the module simulator's does.
struct PseudoTerminal {
    PseudoTerminal() : master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        std::array<char, 64> name{};
        if (!master || ::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0 ||
            ::ptsname_r(master.Get(), name.data(), name.size()) != 0)
            throw std::runtime_error("no pseudo-terminal");
        path = name.data();
        farEnd = Descriptor(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    }

    Descriptor master;
    std::string path;
    Descriptor farEnd;
};

SerialOpenFailure OpenFailureOf(const std::string& path)
{
    try {
        OpenSerialDevice(path, 9600);
    } catch (const ESerialError& error) {
        EXPECT_EQ(error.Device(), path) << error.what();
        return error.OpenFailure();
    }
    ADD_FAILURE() << path << " opened";
    return SerialOpenFailure::None;
}

TEST(SerialDevice, KeepsASecondUserOutAndLetsTheNextOneInOnceClosed)
{
    const PseudoTerminal line;
    // As root and as any other user: root gets past TIOCEXCL, but not past the lock that every Modrex takes.
    for (const bool privileged : {true, false}) {
        std::optional<support::Unprivileged> user;
        if (!privileged)
            user.emplace();
        for (int round = 0; round < 2; ++round) {
            const std::unique_ptr<SerialDevice> device = OpenSerialDevice(line.path, 9600);
            EXPECT_EQ(OpenFailureOf(line.path), SerialOpenFailure::InUse)
                << "round " << round << (privileged ? " as root" : " as a user");
        }
    }
}

TEST(SerialDevice, SaysWhyItCannotOpen)
{
    const PseudoTerminal line;
    ASSERT_EQ(::chmod(line.path.c_str(), 0), 0);
    const support::Unprivileged user;
    EXPECT_EQ(OpenFailureOf(line.path), SerialOpenFailure::NoPermission);
    EXPECT_EQ(OpenFailureOf(line.path + "-gone"), SerialOpenFailure::NotFound);
}

} // namespace
} // namespace platform
