// Paths of the exchange that a pseudo-terminal cannot produce (a write that never leaves
// the queue, line errors, a receive notification that brings no byte), on a scripted
// device behind the real port layer, with a clock that moves only as the code looks at it.
#include "device/frame_exchange.h"
#include "device/ovlcom1.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "scripted_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

using testsupport::Forward;
using testsupport::ScriptedDevice;

namespace {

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

// A notification left over from before a write (the answer byte of the cycle before, a
// lone byte written outside the exchange) must not stand for that write's confirmation.
TEST_F(ScriptedPortTest, OnlyTheWritesOwnTransmitEventConfirmsIt)
{
    struct Case {
        const char* name;
        bool loneByteFirst;       // a byte written on the port before the exchange
        std::uint8_t firstAnswer; // the device's answer to the first write (0: none)
    } cases[] = {
        {"after an R", false, 'R'},
        {"after a lone O", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device_->writes.clear();
        device_->drains = true;
        device_->onWrite = nullptr;
        if (c.loneByteFirst) {
            const std::uint8_t o = 'O';
            ASSERT_EQ(platform::commWrite(portId_, &o, 1), 1);
        }
        const std::size_t before = device_->writes.size();
        device_->onWrite = [&](ScriptedDevice& d, int n) {
            if (c.firstAnswer && n == int(before) + 1)
                d.queueAfter(5, {c.firstAnswer}); // after the write has been confirmed
            else
                d.drains = false; // this write stays in the queue for good
        };
        const std::uint32_t start = clock_.tickCount();
        EXPECT_EQ(exchange(FrameWithAnswer, Reset), ExchangeWriteNotConfirmed);
        const std::uint32_t elapsed = clock_.tickCount() - start;
        EXPECT_GT(elapsed, 2000u);
        EXPECT_LT(elapsed, 3000u); // not the answer time-out on top
        EXPECT_EQ(device_->writes.size(), before + (c.firstAnswer ? 2 : 1));
        device_->onWrite = nullptr;
    }
}

TEST_F(ScriptedPortTest, ARefusedFrameLeavesNothingBehindTheAcceptedOne)
{
    // The first answer is a long frame with a bad sum, the second a short good one.
    device_->onWrite = [](ScriptedDevice& d, int n) {
        d.queue({'O'});
        if (n == 1) {
            Bytes bad(22, 0x5A);
            bad[0] = 20;
            d.queue(bad);
        } else {
            d.queue({3, 7, 8, 9, std::uint8_t(-(3 + 7 + 8 + 9))});
        }
    };
    ASSERT_EQ(exchange(FrameWithData, Identify), ExchangeOk);
    EXPECT_EQ(Bytes(buffer_.begin(), buffer_.begin() + 5), (Bytes{3, 7, 8, 9, std::uint8_t(-(3 + 7 + 8 + 9))}));
    for (int i = 5; i < FrameBufferSize; ++i)
        EXPECT_EQ(buffer_[std::size_t(i)], 0) << "byte " << i;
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
