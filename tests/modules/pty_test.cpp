// The controller on a real serial device: the simulated module's program on a pseudo-terminal.
#include "platform/text.h"
#include "qm_fixture.h"
#include "support/checks.h"
#include "support/faults.h"

#include <QProcess>
#include <gmock/gmock.h>

namespace modules {
namespace {

class PtyModule {
public:
    explicit PtyModule(const QStringList& arguments)
    {
        process_.start(QString::fromStdString(support::BinaryPath("module-sim")), arguments);
        EXPECT_TRUE(process_.waitForStarted());
        EXPECT_TRUE(support::Eventually([&] { return process_.canReadLine(); }));
        device_ = process_.readLine().trimmed().toStdString();
    }
    ~PtyModule()
    {
        process_.terminate();
        process_.waitForFinished();
    }

    const std::string& Device() const { return device_; }
    QProcess& Process() { return process_; }

private:
    QProcess process_;
    std::string device_;
};

TEST(Pty, CollectsThroughASerialDevice)
{
    PtyModule sim({"--words", "33", "--size", "200", "--baud", "115200", "--log"});
    ASSERT_THAT(sim.Device(), testing::StartsWith("/dev/"));
    FakeHost host;
    FakeQmPage page;
    page.baud = "115200";
    QmControl control(host, page, [&](int, int baud) { return platform::OpenSerialDevice(sim.Device(), baud); });
    control.InitState();
    control.DataFile().SetNumbered(true);
    control.DataFile().NumberedName().SetFileName(support::WorkPath("PTY.DAT"));
    control.Connect();
    control.GetNew();
    control.Disconnect();

    const std::string text = platform::ReadWholeFile(support::WorkPath("PTY000.DAT"));
    const std::vector<std::string_view> lines = platform::SplitLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "101,4372,4373,4374,4375,4376,4377,4371,4372,4373,4374,4375,4376,4377,4371,4372");
    EXPECT_EQ(lines[2], "101");
    EXPECT_TRUE(text.ends_with("\r\n"));
    EXPECT_FALSE(control.Connected());

    // It refuses a second user while the first one has it.
    auto first = platform::OpenSerialDevice(sim.Device(), 9600);
    const support::Unprivileged user;
    EXPECT_EQ(support::ErrorOf([&] { platform::OpenSerialDevice(sim.Device(), 9600); }),
              "Can't open specified device " + sim.Device() + " (Error " + std::to_string(EBUSY) +
                  ", Device or resource busy)");
}

} // namespace
} // namespace modules
