#include "device/frame_exchange.h"

#include "device/device_timing.h"
#include "platform/busy.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

#include <algorithm>
#include <optional>

std::int32_t AnswerTimeout = 2000;

namespace {

constexpr std::uint32_t WriteConfirmTimeoutMs = 2000;
constexpr std::uint32_t LengthByteTimeoutMs = 1000;
constexpr std::uint32_t LengthByteTimeoutSlowMs = 2000;
constexpr std::int32_t AnswerTimeoutMs = 2000;
constexpr std::int32_t AnswerTimeoutSlowMs = 3000;
constexpr std::uint32_t BodyTimeoutMs = 1500;
constexpr std::uint32_t DrainLimitMs = 1000;
constexpr int MaxCycle = 3;       // cycle counts 0..3: four cycles at most
constexpr int MaxSendsPerCycle = 4;
constexpr int RepeatLimit = 3;
constexpr std::uint32_t PollSliceMs = 1; // how long one look at the port may wait

std::uint32_t Now() { return platform::appClock().tickCount(); }

// Waits for one of the wanted notifications; false after more than limitMs.
bool WaitForNotification(int id, std::uint16_t wanted, std::uint32_t limitMs)
{
    const std::uint32_t start = Now();
    for (;;) {
        platform::PaintPendingWindows();
        if (platform::commWaitNotification(id, wanted, PollSliceMs) & wanted)
            return true;
        if (TicksSince(start) > limitMs)
            return false;
    }
}

// Waits until the bytes of the write just made have left the transmit queue: the port's
// transmit-empty event, cleared before that write, is set again. An event notification
// still pending from before (a byte received, an earlier write that drained) wakes the
// wait but does not end it. False after more than limitMs.
bool WaitForWriteConfirmed(int id, std::uint32_t limitMs)
{
    const std::uint32_t start = Now();
    for (;;) {
        platform::PaintPendingWindows();
        platform::commWaitNotification(id, platform::cnEvent, PollSliceMs);
        if (platform::commGetEventMask(id, platform::evTxEmpty) & platform::evTxEmpty)
            return true;
        if (TicksSince(start) > limitMs)
            return false;
    }
}

class Exchange {
public:
    Exchange(std::int16_t& portId, FrameBytes& frame, int kind) : portId_(portId), frame_(frame), kind_(kind) {}
    int writes() const { return writes_; }

    std::int16_t Run()
    {
        AnswerTimeout = AnswerTimeoutMs;
        lengthTimeout_ = LengthByteTimeoutMs;
        if (kind_ == FrameWithDataSlow) {
            AnswerTimeout = AnswerTimeoutSlowMs;
            lengthTimeout_ = LengthByteTimeoutSlowMs;
            kind_ = FrameWithData;
        }
        platform::commEnableNotification(portId_, 1, 1);
        while (ReadCommError(portId_) != 0) {
        }
        if (kind_ == AckNextFrame)
            frame_[0] = AnswerAccepted;
        else
            AppendFrameChecksum(frame_);

        std::optional<std::int16_t> result;
        while (!result)
            result = Cycle();

        if (*result != ExchangeNoAnswer)
            frame_ = receive_;
        // Notifications of this exchange that are still pending are dropped, until the
        // line is quiet or the limit has passed.
        const std::uint32_t start = Now();
        while (platform::commWaitNotification(portId_, 0xFFFF, 0) != 0 && TicksSince(start) <= DeviceMs(DrainLimitMs)) {
        }
        return *result;
    }

private:
    // One cycle: the result, or nothing when a new cycle is to start.
    std::optional<std::int16_t> Cycle()
    {
        platform::commFlush(portId_, platform::cqTransmit);
        platform::commFlush(portId_, platform::cqReceive);
        if (cycles_ > MaxCycle)
            return ExchangeTooManyCycles;
        readPos_ = 1;
        const int toSend = kind_ == AckNextFrame ? 1 : std::min(int(frame_[0]) + 2, FrameBufferSize);
        int sends = 0;
        // Nothing of an earlier cycle's answer may stay behind a shorter frame of this one.
        receive_.fill(0);

        int n = 0;
        for (;;) {
            platform::commGetEventMask(portId_, platform::evTxEmpty);
            n = platform::commWrite(portId_, frame_.data(), toSend);
            ++writes_;
            if (const std::int16_t e = ReadCommError(portId_); e > 0)
                return e;
            if (!WaitForWriteConfirmed(portId_, DeviceMs(WriteConfirmTimeoutMs)))
                return ExchangeWriteNotConfirmed;
            if (kind_ != SendOnly) {
                platform::commGetEventMask(portId_, platform::evRxChar);
                if (!WaitForNotification(portId_, platform::cnReceive, DeviceMs(std::uint32_t(AnswerTimeout))))
                    return ExchangeNoAnswer;
                n = platform::commRead(portId_, receive_.data(), 1);
            }
            ++sends;
            // A notification that brought no byte: the frame goes again in this cycle.
            if (n <= 0 && sends < MaxSendsPerCycle)
                continue;
            break;
        }
        if (sends == MaxSendsPerCycle && n != 1)
            return NewCycle();
        if (kind_ == SendOnly)
            return ExchangeOk;

        if (kind_ != AckNextFrame) {
            const std::uint8_t answer = receive_[0];
            if (answer == AnswerRepeat) {
                if (++repeats_ == RepeatLimit)
                    return ExchangeThirdRepeat;
                return std::nullopt; // a repeat does not count as a cycle
            }
            if (answer == AnswerError) {
                if (errorSeen_)
                    return ExchangeSecondError;
                errorSeen_ = true;
                return NewCycle();
            }
            if (answer != AnswerAccepted && kind_ != FrameAnyAnswer)
                return NewCycle();
        }
        if (kind_ == FrameWithAnswer || kind_ == FrameAnyAnswer)
            return ExchangeOk;

        if (kind_ == FrameWithData) {
            // The length byte; for AckNextFrame it is the byte already read.
            const std::uint32_t start = Now();
            for (;;) {
                const int m = platform::commRead(portId_, receive_.data(), 1);
                if (TicksSince(start) > DeviceMs(lengthTimeout_))
                    return ExchangeNoLengthByte;
                if (m == 1)
                    break;
                platform::PaintPendingWindows();
                platform::commWaitNotification(portId_, platform::cnReceive, PollSliceMs);
            }
        }
        return ReadBody();
    }

    // The L data bytes and the sum byte after the length byte.
    std::optional<std::int16_t> ReadBody()
    {
        const int length = receive_[0];
        const int needed = length + 1;
        // A length above 198 does not fit the buffers: the bytes that would land beyond
        // them are read and dropped, and the frame is taken like one with a bad sum.
        std::array<std::uint8_t, 256> beyond{};
        int got = 0;
        const std::uint32_t start = Now();
        for (;;) {
            const int missing = needed - got;
            int k;
            if (readPos_ < FrameBufferSize)
                k = platform::commRead(portId_, receive_.data() + readPos_, std::min(missing, FrameBufferSize - readPos_));
            else
                k = platform::commRead(portId_, beyond.data(), std::min(missing, int(beyond.size())));
            if (k > 0) {
                got += k;
                readPos_ += k;
            }
            if (const std::int16_t e = ReadCommError(portId_); e > 0)
                return e;
            if (TicksSince(start) > DeviceMs(BodyTimeoutMs))
                return ExchangeBodyIncomplete;
            if (got >= needed)
                break;
            platform::PaintPendingWindows();
            platform::commWaitNotification(portId_, platform::cnReceive, PollSliceMs);
        }
        if (length > MaxFrameLength)
            return NewCycle();
        std::uint8_t sum = 0;
        for (int i = 0; i <= length + 1; ++i)
            sum = std::uint8_t(sum + receive_[i]);
        if (sum != 0)
            return NewCycle();
        return ExchangeOk;
    }

    std::optional<std::int16_t> NewCycle()
    {
        ++cycles_;
        return std::nullopt;
    }

    std::int16_t& portId_;
    FrameBytes& frame_;
    int kind_;
    std::uint32_t lengthTimeout_ = LengthByteTimeoutMs;
    FrameBytes receive_{};
    int readPos_ = 1;
    int repeats_ = 0;
    int cycles_ = 0;
    bool errorSeen_ = false;
    int writes_ = 0; // the frame or the "O" written, over all cycles
};

} // namespace

std::int16_t ExchangeFrame(std::int16_t& PortId, FrameBytes& frame, int kind, int* writes)
{
    Exchange exchange(PortId, frame, kind);
    const std::int16_t result = exchange.Run();
    if (writes)
        *writes = exchange.writes();
    return result;
}

void AppendFrameChecksum(FrameBytes& buffer)
{
    const int length = buffer[0];
    if (length > MaxFrameLength)
        return;
    std::uint8_t sum = 0;
    for (int i = 0; i <= length; ++i)
        sum = std::uint8_t(sum + buffer[i]);
    buffer[length + 1] = std::uint8_t(-sum);
}

std::int16_t ReadCommError(std::int16_t& PortId)
{
    return static_cast<std::int16_t>(platform::commGetError(PortId));
}

void SetAnswerTimeout(std::int32_t milliseconds) { AnswerTimeout = milliseconds; }

std::uint16_t IntToBcd(std::uint16_t value)
{
    std::uint16_t bcd = 0;
    for (int shift = 0; shift < 16; shift += 4) {
        bcd = std::uint16_t(bcd | ((value % 10) << shift));
        value = std::uint16_t(value / 10);
    }
    return bcd;
}

std::uint16_t BcdToInt(std::uint16_t value)
{
    return std::uint16_t(((value >> 12) & 0xF) * 1000 + ((value >> 8) & 0xF) * 100 + ((value >> 4) & 0xF) * 10 + (value & 0xF));
}
