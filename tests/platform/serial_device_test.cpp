// The serial line as the module controllers open it, here on a pseudo-terminal whose far end stays open throughout,
// as the module simulator's does.
#include "platform/descriptor.h"
#include "platform/serial_device.h"
#include "support/faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <array>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

TEST(SerialDevice, KeepsASecondUserOutAndLetsTheNextOneInOnceClosed)
{
    const Descriptor master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(master);
    ASSERT_EQ(::grantpt(master.Get()), 0);
    ASSERT_EQ(::unlockpt(master.Get()), 0);
    std::array<char, 64> name{};
    ASSERT_EQ(::ptsname_r(master.Get(), name.data(), name.size()), 0);
    const std::string path = name.data();
    const Descriptor farEnd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(farEnd);

    // Root would get past the lock, so the test runs as any user would.
    const support::Unprivileged user;
    for (int round = 0; round < 2; ++round) {
        const std::unique_ptr<SerialDevice> device = OpenSerialDevice(path, 9600);
        EXPECT_THROW(OpenSerialDevice(path, 9600), ESerialError) << "round " << round;
    }
}

} // namespace
} // namespace platform
