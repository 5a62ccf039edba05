// Paths of the exchange that a pseudo-terminal cannot produce (a write that never leaves
// the queue, line errors, a receive notification that brings no byte), on a scripted
// device behind the real port layer, with a clock that moves only as the code looks at it.
#include "device/frame_exchange.h"
#include "device/ovlcom1.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

class ScriptedDevice : public platform::SerialDevice {
public:
    std::deque<std::uint8_t> input;
    std::vector<std::string> calls; // "W" write, "FT"/"FR" flush of the transmit/receive queue
    std::vector<Bytes> writes;
    // Called after every write, with the count of writes so far.
    std::function<void(ScriptedDevice&, int)> onWrite;
    bool drains = true;
    std::uint16_t lineErrors = 0;
    int phantoms = 0;        // receive notifications that bring no byte, still to come
    int errorAfterReads = -1; // line errors (overrun) appear after this many reads
    int reads = 0;

    bool getState(platform::CommState& s) override
    {
        s = state_;
        return true;
    }
    bool setState(const platform::CommState& s) override
    {
        state_ = s;
        return true;
    }
    int write(const std::uint8_t* bytes, int count) override
    {
        calls.push_back("W");
        writes.emplace_back(bytes, bytes + count);
        if (onWrite)
            onWrite(*this, int(writes.size()));
        return count;
    }
    int read(std::uint8_t* bytes, int count) override
    {
        if (++reads == errorAfterReads)
            lineErrors |= platform::ceOverrun;
        if (input.empty()) {
            if (phantoms > 0)
                --phantoms;
            return 0;
        }
        int n = 0;
        while (n < count && !input.empty()) {
            bytes[n++] = input.front();
            input.pop_front();
        }
        return n;
    }
    int available() override { return int(input.size()) + (phantoms > 0 ? 1 : 0); }
    int outputPending() override { return drains ? 0 : 1; }
    void waitInput(std::uint32_t ms) override { platform::appClock().sleepMs(ms); }
    bool flush(int queue) override
    {
        calls.push_back(queue == platform::cqTransmit ? "FT" : "FR");
        if (queue == platform::cqReceive)
            input.clear();
        return true;
    }
    std::uint16_t takeLineErrors() override
    {
        const std::uint16_t w = lineErrors;
        lineErrors = 0;
        return w;
    }
    bool setDtr(bool) override { return true; }
    QString lastError() const override { return {}; }

    void queue(const Bytes& bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }

private:
    platform::CommState state_;
};

// The port layer owns what the opener gives it; the test keeps the script.
class Forward : public platform::SerialDevice {
public:
    explicit Forward(std::shared_ptr<ScriptedDevice> d) : d_(std::move(d)) {}
    bool getState(platform::CommState& s) override { return d_->getState(s); }
    bool setState(const platform::CommState& s) override { return d_->setState(s); }
    int write(const std::uint8_t* b, int n) override { return d_->write(b, n); }
    int read(std::uint8_t* b, int n) override { return d_->read(b, n); }
    int available() override { return d_->available(); }
    int outputPending() override { return d_->outputPending(); }
    void waitInput(std::uint32_t ms) override { d_->waitInput(ms); }
    bool flush(int q) override { return d_->flush(q); }
    std::uint16_t takeLineErrors() override { return d_->takeLineErrors(); }
    bool setDtr(bool on) override { return d_->setDtr(on); }
    QString lastError() const override { return d_->lastError(); }

private:
    std::shared_ptr<ScriptedDevice> d_;
};

class ScriptedPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_.setAutoStep(1);
        oldOpener_ = platform::setSerialOpener([this](const QString&, const QString&, int& result) {
            result = 0;
            return std::make_unique<Forward>(device_);
        });
        ASSERT_TRUE(OpenSerialPort(portId_, 1, LinkBaudRate));
    }
    void TearDown() override
    {
        CloseSerialPort(portId_);
        platform::setSerialOpener(oldOpener_);
    }
    std::int16_t exchange(int kind, const Bytes& frame)
    {
        std::copy(frame.begin(), frame.end(), buffer_.begin());
        return ExchangeFrame(portId_, buffer_, kind);
    }

    platform::FakeClock clock_;
    platform::ScopedClock useClock_{clock_};
    std::shared_ptr<ScriptedDevice> device_ = std::make_shared<ScriptedDevice>();
    platform::SerialOpener oldOpener_;
    std::int16_t portId_ = -1;
    FrameBytes buffer_{};
};

const Bytes Reset = {0x01, 0x08};
const Bytes Identify = {0x01, 0x06};

TEST_F(ScriptedPortTest, AWriteThatNeverLeavesTheQueueIsNotConfirmed)
{
    device_->drains = false;
    const std::uint32_t start = clock_.tickCount();
    EXPECT_EQ(exchange(FrameWithAnswer, Reset), ExchangeWriteNotConfirmed);
    EXPECT_GT(clock_.tickCount() - start, 2000u);
    EXPECT_EQ(device_->writes.size(), 1u);
}

TEST_F(ScriptedPortTest, ALineErrorAfterTheWriteIsTheResult)
{
    device_->onWrite = [](ScriptedDevice& d, int) { d.lineErrors = platform::ceFrame; };
    EXPECT_EQ(exchange(FrameWithAnswer, Reset), std::int16_t(platform::ceFrame));
    EXPECT_EQ(device_->writes.size(), 1u);
}

TEST_F(ScriptedPortTest, ALineErrorWhileTheBodyIsReadIsTheResult)
{
    device_->onWrite = [](ScriptedDevice& d, int) {
        d.queue({'O', 5, 1, 2}); // answer, length byte, part of the body
        d.errorAfterReads = d.reads + 2;
    };
    EXPECT_EQ(exchange(FrameWithData, Identify), std::int16_t(platform::ceOverrun));
}

TEST_F(ScriptedPortTest, ErrorsPendingBeforeTheExchangeAreClearedFirst)
{
    device_->lineErrors = platform::ceBreak;
    device_->onWrite = [](ScriptedDevice& d, int) { d.queue({'O'}); };
    EXPECT_EQ(exchange(FrameWithAnswer, Reset), ExchangeOk);
}

TEST_F(ScriptedPortTest, ANotificationThatBringsNoByteSendsTheFrameAgainInTheSameCycle)
{
    struct Case {
        int phantoms;
        std::vector<std::string> calls;
    } cases[] = {
        {1, {"FT", "FR", "W", "W"}},
        // At most four sends in a cycle; then a new cycle starts with its flushes.
        {4, {"FT", "FR", "W", "W", "W", "W", "FT", "FR", "W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phantoms);
        device_->calls.clear();
        device_->writes.clear();
        // The first writes are followed by a notification without a byte, the next by "O".
        device_->onWrite = [&](ScriptedDevice& d, int n) {
            if (n <= c.phantoms)
                d.phantoms = 1;
            else
                d.queue({'O'});
        };
        EXPECT_EQ(exchange(FrameWithAnswer, Reset), ExchangeOk);
        EXPECT_EQ(device_->calls, c.calls);
        for (const Bytes& w : device_->writes)
            EXPECT_EQ(w, (Bytes{0x01, 0x08, 0xF7}));
    }
}

} // namespace
