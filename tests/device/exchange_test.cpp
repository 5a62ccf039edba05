/*
 * Runs ExchangeFrame through an open port against a simulated device and checks the result code,
 * what is left in the buffer and what the device received. A test gets its device and faults from
 * freshDevice, sends a command with exchange and then reads buffer_, which carries the command out
 * and the answer back. The port has to be closed before its device is replaced. The last tests
 * need no device: they check the sum byte and the BCD conversions by themselves.
 */
#include "device/frame_exchange.h"
#include "device_fixture.h"
#include "platform/clock.h"

#include <functional>

using oxasim::Bytes;
using oxasim::DeviceState;
using oxasim::Fault;

namespace {

// The rest of the buffer is zero, so checks on the bytes after a short answer have a known start.
// The bytes must fit, since std::copy does not check the room.
FrameBytes frameOf(const Bytes& bytes)
{
    FrameBytes f{};
    std::copy(bytes.begin(), bytes.end(), f.begin());
    return f;
}

// Copies the first n bytes, so that a comparison ignores the unused end of the buffer; n must not
// exceed its size.
Bytes head(const FrameBytes& f, std::size_t n) { return Bytes(f.begin(), f.begin() + long(n)); }

// The data frame a buffer holds: [L][L bytes][sum].
Bytes frameIn(const FrameBytes& f) { return head(f, std::size_t(f[0]) + 2); }

class ExchangeTest : public DeviceTest {
protected:
    void TearDown() override
    {
        // The port is closed before the device side is torn down, the reverse of the order in
        // which they were set up.
        CloseSerialPort(portId_);
        DeviceTest::TearDown();
    }

    // A fresh device on COM1 with the faults, and the port open to it.
    oxasim::Simulator& freshDevice(const std::vector<Fault>& faults = {}, DeviceState state = DeviceState::ammeter(1234))
    {
        // Also runs before the first open, when portId_ is still -1, so closing must accept a port
        // that was never opened.
        CloseSerialPort(portId_);
        oxasim::Simulator& sim = device(QStringLiteral("COM1"), std::move(state));
        for (const Fault& f : faults)
            sim.addFault(f);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a reference. A failed open is reported, but the test goes on.
        EXPECT_TRUE(OpenSerialPort(portId_, 1, LinkBaudRate));
        return sim;
    }

    std::int16_t exchange(int kind, const Bytes& frame)
    {
        // The whole buffer is replaced, so nothing of an earlier answer can pass for part of the
        // new one.
        buffer_ = frameOf(frame);
        return ExchangeFrame(portId_, buffer_, kind);
    }

    static Fault delayed(Fault::Kind kind, int ms)
    {
        Fault f = fault(kind);
        f.delayMs = ms;
        return f;
    }
    // The bytes are counted from the length byte on, after the answer byte: cut(0) gives
    // ExchangeNoLengthByte and not ExchangeNoAnswer, and cut(10) stops inside the body.
    static Fault cut(int bytes, int times = 1)
    {
        Fault f = fault(Fault::ShortFrame, times);
        f.count = bytes;
        return f;
    }
    static Fault lengthByte(std::uint8_t l, int times)
    {
        Fault f = fault(Fault::LengthByte, times);
        f.byte = l;
        return f;
    }

    std::int16_t portId_ = -1;
    FrameBytes buffer_{};
};

// Commands are given as length byte and data; the exchange appends the sum, so {1, 6} goes out as
// 1, 6, 0xF9.
const Bytes Reset = {0x01, 0x08};
const Bytes Identify = {0x01, 0x06};
const Bytes Control = {0x01, 0x09};

// Two limits apply together. A third R or a second E ends the exchange at once, and four failed
// cycles end it as well. An E uses up a cycle: after one E, three wrong bytes are enough to give
// up, with four frames sent.
TEST_F(ExchangeTest, AnswersRetriesAndTimeOutsGiveTheirResults)
{
    // The identity frame a fault-free device would send, compared below with what arrives after
    // the faulty attempts.
    const Bytes identity = oxasim::makeFrame(DeviceState::ammeter(1234).identity.answerData());
    struct Case {
        const char* what;
        int kind;
        Bytes frame;
        std::vector<Fault> faults;
        std::int16_t result;
        std::string received; // what the device got: F one frame each time it was sent
        // May be left empty when the result and the received frames say enough.
        std::function<void(const FrameBytes&, oxasim::Simulator&)> check;
    } cases[] = {
        {"R R O", FrameWithAnswer, Reset, {answer('R', 2)}, ExchangeOk, "FFF",
         [](const FrameBytes& b, oxasim::Simulator& sim) {
             // The answer byte lies in the first place and the next byte is cleared, so the 0x08
             // of the command is gone.
             EXPECT_EQ(head(b, 2), (Bytes{'O', 0}));
             EXPECT_EQ(sim.withState([](DeviceState& s) { return s.resets; }), 1);
         }},
        {"R R R", FrameWithAnswer, Reset, {answer('R', 3)}, ExchangeThirdRepeat, "FFF",
         [](const FrameBytes&, oxasim::Simulator& sim) { EXPECT_EQ(sim.withState([](DeviceState& s) { return s.resets; }), 0); }},
        {"E O", FrameWithAnswer, Reset, {answer('E', 1)}, ExchangeOk, "FF", {}},
        {"E E", FrameWithAnswer, Reset, {answer('E', 2)}, ExchangeSecondError, "FF", {}},
        {"four wrong answer bytes", FrameWithAnswer, Reset, {answer('X', 4)}, ExchangeTooManyCycles, "FFFF", {}},
        // Repeats are not counted as cycles: two of them and three wrong bytes leave one cycle.
        {"R R, three wrong bytes, O", FrameWithAnswer, Reset, {answer('R', 2), answer('X', 3)}, ExchangeOk, "FFFFFF", {}},
        {"E and three wrong bytes", FrameWithAnswer, Reset, {answer('E', 1), answer('X', 3)}, ExchangeTooManyCycles, "FFFF", {}},
        {"0x00 to any answer", FrameAnyAnswer, Reset, {answer(0x00, 1)}, ExchangeOk, "F",
         [](const FrameBytes& b, oxasim::Simulator&) { EXPECT_EQ(head(b, 2), (Bytes{0x00, 0x00})); }},
        {"wrong sum, then a good frame", FrameWithData, Identify, {fault(Fault::WrongSum)}, ExchangeOk, "FF",
         [&](const FrameBytes& b, oxasim::Simulator& sim) {
             EXPECT_EQ(frameIn(b), identity);
             // The same command frame, with its sum, went out again.
             EXPECT_EQ(sim.framesReceived(), (std::vector<Bytes>{{1, 6, 0xF9}, {1, 6, 0xF9}}));
         }},
        {"four wrong sums", FrameWithData, Identify, {fault(Fault::WrongSum, 4)}, ExchangeTooManyCycles, "FFFF", {}},
        {"silence", FrameWithData, Identify, {fault(Fault::Silence)}, ExchangeNoAnswer, "F",
         [](const FrameBytes& b, oxasim::Simulator&) { EXPECT_EQ(head(b, 4), (Bytes{1, 6, 0xF9, 0})); }},
        {"no length byte", FrameWithData, Identify, {cut(0)}, ExchangeNoLengthByte, "F", {}},
        {"a late length byte", FrameWithData, Identify, {delayed(Fault::LateLength, 600)}, ExchangeNoLengthByte, "F", {}},
        {"the slow kind waits for it", FrameWithDataSlow, Control, {delayed(Fault::LateLength, 250)}, ExchangeOk, "F",
         [](const FrameBytes& b, oxasim::Simulator&) { EXPECT_EQ(head(b, 5), (Bytes{3, 100, 120, 90, std::uint8_t(-313)})); }},
        {"the normal kind does not", FrameWithData, Control, {delayed(Fault::LateLength, 250)}, ExchangeNoLengthByte, "F", {}},
        {"a late body", FrameWithData, Identify, {delayed(Fault::LateBody, 700)}, ExchangeBodyIncomplete, "F", {}},
        {"a short body", FrameWithData, Identify, {cut(10)}, ExchangeBodyIncomplete, "F", {}},
        {"a length above 198, then a good frame", FrameWithData, Identify, {lengthByte(0xF0, 1)}, ExchangeOk, "FF",
         [&](const FrameBytes& b, oxasim::Simulator&) { EXPECT_EQ(frameIn(b), identity); }},
        {"a length above 198 every time", FrameWithData, Identify, {lengthByte(0xFF, Fault::Forever)}, ExchangeTooManyCycles, "FFFF", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own device, so unused faults and recorded frames do not carry over to
        // the next.
        oxasim::Simulator& sim = freshDevice(c.faults);
        EXPECT_EQ(exchange(c.kind, c.frame), c.result);
        EXPECT_EQ(receivedSorts(sim), c.received);
        if (c.check)
            c.check(buffer_, sim);
    }
}

TEST_F(ExchangeTest, SendOnlyWritesTheFrameAndLeavesTwoZeroBytes)
{
    oxasim::Simulator& sim = freshDevice();
    EXPECT_EQ(exchange(SendOnly, {0x02, 0x0A, 0x01}), ExchangeOk);
    EXPECT_EQ(head(buffer_, 2), (Bytes{0, 0}));
    // SendOnly waits for no answer, so the frame may still be under way when the call returns; the
    // device gets up to a second to receive it.
    EXPECT_TRUE(sim.waitUntil([](const auto& r) { return !r.empty(); }, 1000));
    // 0x02 + 0x0A + 0x01 is 0x0D, and 0xF3 brings the sum to 0x100, which is 0 in one byte.
    EXPECT_EQ(sim.framesReceived(), (std::vector<Bytes>{{0x02, 0x0A, 0x01, 0xF3}}));
}

TEST_F(ExchangeTest, TheMemoryImageComesAsFourFramesAndAckNextFrameTakesAnyFirstByteAsLength)
{
    DeviceState state = DeviceState::ammeter(1234);
    // Frame 2 is 82 data bytes long: its length byte is the value of "R".
    Bytes data(82);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i * 3);
    state.image[1] = oxasim::makeFrame(data);
    // Guards the point of the test: only with this length byte could the frame be mistaken for a
    // request to repeat.
    ASSERT_EQ(state.image[1][0], 0x52);
    oxasim::Simulator& sim = freshDevice({}, state);

    ASSERT_EQ(exchange(FrameWithData, {0x01, 0x07}), ExchangeOk);
    EXPECT_EQ(frameIn(buffer_), state.image[0]);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        // There is no command to send: the device gets a single O, which confirms the last frame
        // and asks for the next.
        ASSERT_EQ(exchange(AckNextFrame, {}), ExchangeOk);
        EXPECT_EQ(frameIn(buffer_), state.image[std::size_t(i)]);
    }
    // One command and three confirmations. A length byte taken for an R would have changed this
    // sequence.
    EXPECT_EQ(receivedSorts(sim), "FOOO");
}

TEST_F(ExchangeTest, LineFeedReturnXonAndXoffPassInsideFramesBothWays)
{
    // These values are control characters for a terminal or for flow control; a port that acted on
    // them would lose or change bytes.
    oxasim::Simulator& sim = freshDevice();
    // Write four bytes at 0x0A0D, then at 0x1113, and read them back.
    const Bytes special = {0x11, 0x13, 0x0A, 0x0D};
    for (const std::uint16_t address : {std::uint16_t(0x0A0D), std::uint16_t(0x1113)}) {
        SCOPED_TRACE(address);
        // The length 7 covers the command byte, two address bytes with the high one first, and
        // four data bytes. The address 0x0A0D thus puts a line feed and a return into the frame as
        // well.
        Bytes write = {7, 3, std::uint8_t(address >> 8), std::uint8_t(address)};
        write.insert(write.end(), special.begin(), special.end());
        ASSERT_EQ(exchange(FrameWithAnswer, write), ExchangeOk);
        // Looks into the device's memory directly, so an error on the way out cannot be hidden by
        // the same error on the way back.
        EXPECT_EQ(sim.withState([&](DeviceState& s) { return s.readMemory(address, 4); }), special);
        ASSERT_EQ(exchange(FrameWithData, {3, 4, std::uint8_t(address >> 8), std::uint8_t(address)}), ExchangeOk);
        // The data starts after the length byte, at index 1.
        EXPECT_EQ(Bytes(buffer_.begin() + 1, buffer_.begin() + 5), special);
    }
}

TEST_F(ExchangeTest, AHangUpIsReportedAsACommError)
{
    struct Case {
        const char* what;
        int bytesBefore; // of the response, before the line goes dead
    } cases[] = {{"in the middle of the frame", 20}, {"before the answer", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fault f = fault(Fault::HangUp);
        f.count = c.bytesBefore;
        freshDevice({f});
        // Even with no byte received the result is the line error and not ExchangeNoAnswer, so a
        // dead line can be told from a silent device.
        EXPECT_EQ(exchange(FrameWithData, Identify), std::int16_t(platform::ceIo));
    }
}

TEST_F(ExchangeTest, TheRealAnswerTimeOuts)
{
    // The limits below are real milliseconds, so the factor has to be 1 for the whole test.
    ScopedDeviceTimeFactor realTime(1.0);
    // A silent device: no answer 2000 ms after the write.
    freshDevice({fault(Fault::Silence)});
    const std::uint32_t start = platform::appClock().tickCount();
    EXPECT_EQ(exchange(FrameWithAnswer, Reset), ExchangeNoAnswer);
    // The unsigned difference stays right even if the tick count wraps between the two readings.
    const std::uint32_t elapsed = platform::appClock().tickCount() - start;
    EXPECT_GE(elapsed, 2000u);
    // The extra 600 ms leave room for a busy machine but would still show a second full wait.
    EXPECT_LT(elapsed, 2600u);

    // The slow kind waits up to 3000 ms for the answer byte.
    Fault late = fault(Fault::LateAnswer);
    // 2500 ms lies between the 2000 ms limit seen above and the 3000 ms of the slow kind, so only
    // the longer wait can succeed.
    late.delayMs = 2500;
    freshDevice({late});
    EXPECT_EQ(exchange(FrameWithDataSlow, Control), ExchangeOk);
    EXPECT_EQ(head(buffer_, 4), (Bytes{3, 100, 120, 90}));
}

// The sum byte is the two's complement of the sum of the bytes before it: 0x03 + 0x04 + 0x40 +
// 0x8C is 0xD3, and 0x100 - 0xD3 is 0x2D.
TEST(FrameSums, TheSumByteMakesTheFrameAddUpToZero)
{
    struct Case {
        Bytes frame;
        std::uint8_t sum;
    } cases[] = {
        {{0x01, 0x06}, 0xF9},
        {{0x03, 0x04, 0x40, 0x8C}, 0x2D},
        {{0x05, 0x03, 0x40, 0x8C, 0x00, 0x50}, 0xDC},
        {{0x02, 0xFE, 0x00}, 0x00}, // already adds up to 0
    };
    for (const Case& c : cases) {
        FrameBytes f = frameOf(c.frame);
        // The place of the sum follows from the length byte: for {1, 6} it is index 2, right after
        // the data.
        AppendFrameChecksum(f);
        EXPECT_EQ(f[c.frame.size()], c.sum) << oxasim::hex(c.frame);
    }
    // A length that does not fit the buffer writes nothing.
    FrameBytes big{};
    big[0] = 199;
    // A marker in the last byte shows whether a sum was written at the end of the buffer after
    // all.
    big.back() = 0xAA;
    AppendFrameChecksum(big);
    EXPECT_EQ(big.back(), 0xAA);
}

// Each decimal digit takes four bits, so 1997 becomes 0x1997 and 9999 is the largest number that
// fits 16 bits.
TEST(Bcd, DigitsPerNibble)
{
    EXPECT_EQ(IntToBcd(1997), 0x1997);
    EXPECT_EQ(IntToBcd(56), 0x56);
    EXPECT_EQ(IntToBcd(5), 0x05);
    // The low byte holds the last two digits, here the year within its century.
    EXPECT_EQ(IntToBcd(2024) & 0xFF, 0x24);
    EXPECT_EQ(IntToBcd(9999), 0x9999);
    EXPECT_EQ(BcdToInt(0x1997), 1997);
    EXPECT_EQ(BcdToInt(0x07), 7);
    EXPECT_EQ(BcdToInt(0x99), 99);
    // There and back must give the same number, including 0 and the steps to one more digit, such
    // as 99 and 100.
    for (std::uint16_t v : {0, 1, 10, 99, 100, 1410, 9999})
        EXPECT_EQ(BcdToInt(IntToBcd(v)), v);
}

} // namespace
