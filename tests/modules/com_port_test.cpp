#include "modules/module_errors.h"
#include "modules/serial/com_port.h"
#include "platform/timer.h"
#include "support/checks.h"
#include "support/virtual_clock.h"
#include "trace_lines.h"

#include <gmock/gmock.h>

namespace modules {
namespace {

using namespace std::chrono_literals;

/// A line whose bytes arrive when the test says.
class ScriptedDevice : public platform::SerialDevice {
public:
    void Arrive(std::string_view bytes)
    {
        waiting += bytes;
        if (onReadable_)
            onReadable_();
    }

    void SetOnReadable(std::function<void()> action) override { onReadable_ = std::move(action); }
    std::size_t Read(char* buffer, std::size_t size) override
    {
        const std::size_t count = std::min(size, waiting.size());
        waiting.copy(buffer, count);
        waiting.erase(0, count);
        return count;
    }
    std::size_t Write(std::string_view bytes) override
    {
        written += bytes;
        return bytes.size();
    }
    std::size_t OutputQueue() override { return 0; }
    std::string Failure() const override { return failure; }
    void SetBaudRate(int baud) override { this->baud = baud; }
    void SetXonXoff(bool out, bool in) override { flow.emplace_back(out, in); }
    void SetLine(platform::SerialLine /*line*/, bool /*on*/) override {}
    void PurgeInput() override { waiting.clear(); }
    void PurgeOutput() override {}

    std::string waiting;
    std::string written;
    std::string failure;
    int baud = 0;
    std::vector<std::pair<bool, bool>> flow;

private:
    std::function<void()> onReadable_;
};

class Port : public testing::Test {
protected:
    Port()
        : port([this](int, int baud) {
              auto made = std::make_unique<ScriptedDevice>();
              made->baud = baud;
              device = made.get();
              return made;
          })
    {
        port.Open();
    }

    /// The bytes arrive after `delay`, from the event loop.
    void ArriveAfter(platform::Milliseconds delay, std::string bytes)
    {
        arrival = std::make_unique<platform::Timer>([this, bytes] { device->Arrive(bytes); });
        arrival->StartOnce(delay);
    }

    support::VirtualClock clock;
    ScriptedDevice* device = nullptr;
    ComPort port;
    std::unique_ptr<platform::Timer> arrival;
};

TEST_F(Port, ReadUntilTakesUpToItsCharacterAndLeavesTheRest)
{
    device->Arrive("AB\rCD");
    EXPECT_EQ(port.ReadUntil('\r', 100), "AB\r");
    EXPECT_EQ(port.InCount(), 2u);

    device->Arrive("E");
    EXPECT_EQ(support::ErrorOf<ETimeOut>([&] { port.ReadUntil('\r', 100); }),
              "Communications Error : Timed out waiting for response.");
    EXPECT_EQ(port.InCount(), 0u);

    device->Arrive("xyz");
    EXPECT_EQ(support::ErrorOf<EPortCannotRead>([&] { port.ReadCount(5, 100); }),
              "COMMS Error: Insufficient Bytes in Input Buffer");
    EXPECT_EQ(port.InCount(), 3u);
    EXPECT_EQ(port.ReadCount(3, 100), "xyz");
}

TEST_F(Port, WaitForTakesEachCharacterInTurn)
{
    device->Arrive("\r\nOK\r\n>");
    EXPECT_EQ(port.WaitFor("\r\n>", 100), "\r\nOK\r\n>");

    // The first character comes just as the time runs out: the second gets no wait without end.
    ArriveAfter(100ms, "A");
    EXPECT_EQ(support::ErrorOf<ETimeOut>([&] { port.WaitFor("AB", 100); }), "Port Timed out waiting for 'B' in AB");
}

TEST_F(Port, TheSignatureCoversWhatIsReadButNotCounts)
{
    device->Arrive("ab");
    port.ReadCount(1, 10);
    EXPECT_EQ(port.receiveSignature.count, 0);
    port.ReadByte(10);
    EXPECT_EQ(port.receiveSignature.count, 1);
    port.Send("xyz");
    EXPECT_EQ(port.sendSignature.count, 3);
    port.SendChar(3);
    EXPECT_EQ(port.sendSignature.count, 3);
    EXPECT_EQ(device->written, "xyz\x03");
}

TEST_F(Port, AnAbortDuringAWaitSendsControlCAndUnwindsSilently)
{
    platform::Timer abort([this] { port.SetAbort(); });
    abort.StartOnce(50ms);
    EXPECT_THROW(port.ReadByte(10000), platform::EAbort);
    EXPECT_EQ(device->written, "\x03");
    EXPECT_LT(clock.Elapsed(), 1000ms);

    // An abort between operations is forgotten by the next one.
    port.SetAbort();
    device->Arrive("k");
    EXPECT_EQ(port.ReadByte(10), 'k');
}

TEST_F(Port, AClosedPortSendsNothingButCannotJumpTheQueue)
{
    port.Close();
    // A developer listening hears of the failed write, and of nothing for the text that was never written.
    EXPECT_THAT(TraceOf([&] {
                    port.Send("lost");
                    EXPECT_EQ(support::ErrorOf<ECommunicationError>([&] { port.SendChar(3); }),
                              "Cannot transmit single queue jumper; error 1");
                }),
                testing::ElementsAre("--# \x03"));
}

TEST_F(Port, FlowControlMovesOneDirectionAtATime)
{
    port.SetXonXoff(XonXoffSetting::BothDisable);
    port.SetXonXoffIn(true);
    EXPECT_EQ(port.XonXoff(), XonXoffSetting::RxOnly);
    port.SetXonXoffOut(true);
    EXPECT_EQ(port.XonXoff(), XonXoffSetting::BothEnable);
    port.SetXonXoffIn(false);
    EXPECT_EQ(port.XonXoff(), XonXoffSetting::TxOnly);
    port.SetXonXoffOut(false);
    EXPECT_EQ(port.XonXoff(), XonXoffSetting::BothDisable);
    EXPECT_EQ(device->flow.back(), std::make_pair(false, false));
}

TEST_F(Port, AnyPositiveBaudRateIsTakenAsGiven)
{
    port.SetBaudRate(76800);
    EXPECT_EQ(device->baud, 76800);
    EXPECT_EQ(port.BaudRate(), 76800);
    EXPECT_THROW(port.SetBaudRate(0), EModuleError);
    EXPECT_THROW(port.SetPortNum(2), platform::ESerialError);
}

TEST_F(Port, AFullBufferRefusesTheChunkWhole)
{
    std::vector<std::string> shown;
    port.OnOverflow = [&](const std::string& text) { shown.push_back(text); };
    device->Arrive(std::string(ComPort::BufferSize - 1, 'x'));
    device->Arrive("yz");
    EXPECT_THAT(shown, testing::ElementsAre("Buffer Overflow!"));
    EXPECT_EQ(port.InCount(), ComPort::BufferSize - 1);
}

} // namespace
} // namespace modules
