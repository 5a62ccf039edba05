// The simulated devices, seen from a plain raw terminal: what they answer, byte for byte.
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace oxasim;
using namespace std::chrono_literals;

namespace {

// The program's side of the line, as a bare raw terminal.
class RawLine {
public:
    // The EXPECT inside only records a failed open, because a constructor cannot use ASSERT; the
    // later calls then run on a negative descriptor.
    explicit RawLine(const std::string& path)
    {
        // O_NOCTTY keeps the device from becoming the test's controlling terminal. O_NONBLOCK
        // makes a read with nothing waiting return at once, which receive() needs to keep to its
        // deadline.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd_, 0) << path;
        // Raw mode is needed for a byte-for-byte comparison: in the usual mode the terminal would
        // echo, translate carriage returns, act on control characters and hold input back until a
        // line end.
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    ~RawLine()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A failed ASSERT here leaves only send(), not the calling test, which goes on to its next
    // check.
    void send(const Bytes& b) { ASSERT_EQ(::write(fd_, b.data(), b.size()), ssize_t(b.size())); }
    // Adds the length in front and the sum behind. Tests that need a given sum, such as a wrong
    // one, spell the bytes out with send() instead.
    void sendFrame(const Bytes& data) { send(makeFrame(data)); }
    // n bytes, or what came before the time-out.
    Bytes receive(std::size_t n, std::chrono::milliseconds timeout = 1000ms)
    {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + timeout;
        // A read that fails or brings nothing is simply tried again until the deadline, so a short
        // result is the only sign of trouble and callers must check the size before indexing.
        while (got.size() < n && std::chrono::steady_clock::now() < end) {
            // Waits at most 5 ms per turn, so the deadline is overrun only slightly.
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 5);
            std::uint8_t buf[512];
            // Never takes more than is still wanted. Bytes past n stay in the terminal for the
            // next receive(), which lets the tests read an answer frame by frame.
            const ssize_t k = ::read(fd_, buf, std::min(sizeof buf, n - got.size()));
            if (k > 0)
                got.insert(got.end(), buf, buf + k);
        }
        return got;
    }
    // True when nothing comes within the time.
    bool quiet(std::chrono::milliseconds time = 150ms) { return receive(1, time).empty(); }

private:
    int fd_ = -1;
};

// The answer to a command starts with the acknowledgement byte; the frames that follow in the same
// transfer come without it, so only the first frame is compared through this.
Bytes withAck(const Bytes& frame)
{
    Bytes b{Ack};
    b.insert(b.end(), frame.begin(), frame.end());
    return b;
}

class SimulatorTest : public ::testing::Test {
protected:
    // The simulator has to be started before its path can be opened. A test that needs a special
    // device changes the state first and passes it in. The returned reference lives as long as the
    // fixture.
    Simulator& start(DeviceState state = DeviceState::ammeter(1234))
    {
        sim_ = std::make_unique<Simulator>(std::move(state));
        std::string error;
        EXPECT_TRUE(sim_->start(&error)) << error;
        line_ = std::make_unique<RawLine>(sim_->path());
        return *sim_;
    }
    RawLine& line() { return *line_; }

    // Declared before line_, so it is destroyed after it: the terminal is closed while the
    // simulator still exists.
    std::unique_ptr<Simulator> sim_;
    std::unique_ptr<RawLine> line_;
};

TEST_F(SimulatorTest, TheIdentificationCarriesTypeSerialAndName)
{
    start(DeviceState::ammeter(1234));
    line().send({0x01, 0x06, 0xF9});
    // 32 counts the data bytes: 0xFF, eight zeros, seven serial digits padded with '0', and
    // sixteen characters of name padded with blanks. With acknowledgement, length and sum the
    // answer is 35 bytes, the figure other tests ask for.
    Bytes expected = {Ack, 32, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, '0', '0', '0', '1', '2', '3', '4'};
    for (char c : std::string("OXA-3F          "))
        expected.push_back(std::uint8_t(c));
    // The sum covers the length byte and the data but not the leading acknowledgement, hence the
    // start at index 1.
    expected.push_back(sumByte(expected.data() + 1, expected.size() - 1));
    EXPECT_EQ(line().receive(expected.size()), expected);
}

TEST_F(SimulatorTest, TheClockKeepsWhatWasSetAndRunsOnAcrossMidnight)
{
    DeviceState state = DeviceState::ammeter(1);
    // A standing clock makes the reading exact, whatever time passes between setting and asking.
    state.clockRuns = false;
    Simulator& sim = start(state);
    // 23:30:59, Saturday; 31.12.(20)24 with the leap byte.
    line().sendFrame({1, 136 + 2 * 59, 0x30, 0x23, 6});
    EXPECT_EQ(line().receive(1), Bytes{Ack});
    line().sendFrame({2, 0x31, 0x12, 0x24, 0x11});
    EXPECT_EQ(line().receive(1), Bytes{Ack});
    line().sendFrame({5});
    // Seconds go in as 136 + 2 * 59 = 254 but come back as 0x59, two decimal digits in a byte like
    // the other fields. In 0x16 the low half is weekday 6 and the 0x10 is the leap flag. The
    // weekday is the one that was sent; it is not worked out from the date.
    EXPECT_EQ(line().receive(10), withAck(makeFrame({0x59, 0x30, 0x23, 0x16, 0x31, 0x12, 0x24})));

    // Without the leap byte the flag stays as it was unless the device is told otherwise.
    sim.withState([](DeviceState& s) { s.dateSetsLeapFlag = false; });
    line().sendFrame({2, 0x01, 0x01, 0x25, 0x00});
    EXPECT_EQ(line().receive(1), Bytes{Ack});
    line().sendFrame({4, 0x20, 0x46});
    const Bytes flags = line().receive(11);
    ASSERT_EQ(flags.size(), 11u);
    // Still weekday 6 with the 0x10 flag, although the date just sent ended in 0x00.
    EXPECT_EQ(flags[2], 0x16);

    sim.withState([](DeviceState& s) {
        s.clockRuns = true;
        s.setClock({2024, 12, 31, 23, 59, 59, 2}); // Tuesday
    });
    // Long enough for one second to pass and carry 23:59:59 over midnight. The seconds are not
    // checked below, since a slow run may read them later.
    std::this_thread::sleep_for(1200ms);
    line().sendFrame({5});
    const Bytes c = line().receive(10);
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[3], 0x00); // minutes
    EXPECT_EQ(c[4], 0x00); // hours
    // The mask drops the leap flag, leaving the weekday.
    EXPECT_EQ(c[5] & 0x0F, 3); // Wednesday
    EXPECT_EQ(Bytes(c.begin() + 6, c.begin() + 9), (Bytes{0x01, 0x01, 0x25}));
}

TEST_F(SimulatorTest, MemoryIsWrittenAndReadBack)
{
    Simulator& sim = start();
    // The address goes high byte first and the data follows it: 0x00 lands at 0x408C and 0x50 at
    // 0x408D, which is the cell looked at in the state below.
    line().sendFrame({3, 0x40, 0x8C, 0x00, 0x50});
    EXPECT_EQ(line().receive(1), Bytes{Ack});
    line().sendFrame({4, 0x40, 0x8C});
    const Bytes r = line().receive(11);
    ASSERT_EQ(r.size(), 11u); // "O" and a frame of eight bytes
    EXPECT_EQ(r[1], 8);
    EXPECT_EQ(r[2], 0x00);
    EXPECT_EQ(r[3], 0x50);
    EXPECT_EQ(sim.withState([](DeviceState& s) { return s.memory[0x408D]; }), 0x50);
}

TEST_F(SimulatorTest, TheImageComesOneFramePerAcknowledgement)
{
    Simulator& sim = start();
    const std::array<Bytes, 4> image = sim.withState([](DeviceState& s) { return s.image; });
    line().sendFrame({7});
    EXPECT_EQ(line().receive(1 + ImageFrameBytes), withAck(image[0]));
    // Each acknowledgement releases exactly one frame, so three of them fetch frames 1 to 3 and
    // the fourth, after the loop, must bring nothing.
    for (int i = 1; i < 4; ++i) {
        line().send({Ack});
        EXPECT_EQ(line().receive(ImageFrameBytes), image[std::size_t(i)]);
    }
    line().send({Ack});
    EXPECT_TRUE(line().quiet());
}

TEST_F(SimulatorTest, TheReaderSendsItsDirectoryAndRecordsBlockByBlock)
{
    start(DeviceState::reader(310, 2));
    line().sendFrame({11, 1});
    const Bytes first = line().receive(1 + ImageFrameBytes);
    ASSERT_EQ(first.size(), std::size_t(1 + ImageFrameBytes));
    // Two records: the first map byte marks the six free places of eight.
    EXPECT_EQ(first[2], 0xFC);
    // In 0xFC the two lowest bits are clear for the two records; 0xFF means the next eight places
    // are all free.
    EXPECT_EQ(first[3], 0xFF);
    std::vector<Bytes> frames;
    // Twelve frames in all with the one already read: four of the directory, then four for each of
    // the two records. A bad frame ends the test at once, as the frames after it would no longer
    // be in their expected places.
    for (int i = 0; i < 11; ++i) {
        line().send({Ack});
        frames.push_back(line().receive(ImageFrameBytes));
        ASSERT_TRUE(frameIsGood(frames.back())) << i;
    }
    line().send({Ack}); // the last "O" gets nothing
    EXPECT_TRUE(line().quiet());
    // frames[3] is the first record's header frame: serial 1000 right-aligned after 0xFF.
    const Bytes& header = frames[3];
    EXPECT_EQ(Bytes(header.begin() + 10, header.begin() + 17), (Bytes{0xFF, 0xFF, 0xFF, '1', '0', '0', '0'}));
    EXPECT_EQ(header[32], 0);
    const Bytes image1 = sampleImage(1000)[0];
    // The record's own 32 header bytes fill indexes 1 to 32, so only the first 96 data bytes of
    // the image fit into this 128-byte frame.
    EXPECT_EQ(Bytes(header.begin() + 33, header.begin() + 129), Bytes(image1.begin() + 1, image1.begin() + 97));

    // Block 2 is the directory group only.
    line().sendFrame({11, 2});
    EXPECT_EQ(line().receive(1 + ImageFrameBytes).size(), std::size_t(1 + ImageFrameBytes));
    for (int i = 0; i < 3; ++i) {
        line().send({Ack});
        EXPECT_EQ(line().receive(ImageFrameBytes).size(), std::size_t(ImageFrameBytes));
    }
    line().send({Ack});
    EXPECT_TRUE(line().quiet());
}

TEST_F(SimulatorTest, TheReaderAnswersTheEraseAfterItsWork)
{
    DeviceState state = DeviceState::reader(310, 5);
    state.eraseDelayMs = 300;
    Simulator& sim = start(state);
    // Taken before sending, so the measured time cannot come out shorter than the device's delay.
    const auto sent = std::chrono::steady_clock::now();
    line().send({0x01, 0x0D, 0xF2});
    EXPECT_EQ(line().receive(1, 2000ms), Bytes{Ack});
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 300ms);
    EXPECT_EQ(sim.withState([](DeviceState& s) { return s.allocationMap(); }), allocationMapFor(0));
}

TEST_F(SimulatorTest, BadSumsUnknownAndUnsupportedCommands)
{
    start(DeviceState::ammeter(1));
    // The right sum would be 0xF9, as 0x01 + 0x06 + 0xF9 = 0x100, which is zero in one byte. A bad
    // sum asks for a repeat, while a well-formed command the device cannot serve gets an error.
    line().send({0x01, 0x06, 0x00});
    EXPECT_EQ(line().receive(1), Bytes{Repeat});
    line().sendFrame({12});
    EXPECT_EQ(line().receive(1), Bytes{Error});
    line().sendFrame({11, 1}); // an ammeter has no reader blocks
    EXPECT_EQ(line().receive(1), Bytes{Error});
    EXPECT_TRUE(line().quiet());
}

TEST_F(SimulatorTest, FaultsSpoilTheStepsTheyName)
{
    Simulator& sim = start();
    const std::array<Bytes, 4> image = sim.withState([](DeviceState& s) { return s.image; });
    Fault sum;
    sum.kind = Fault::WrongSum;
    sum.command = 7;
    sum.firstStep = sum.lastStep = 2;
    sim.addFault(sum);
    // Silence begins at step 4. A frame sent again keeps its step number: the repeat of image[1]
    // is still step 2 and image[2] is step 3, so both get through and only image[3] is held back.
    sim.addFault(*parseFault("stop-after=3,cmd=7"));

    line().sendFrame({7});
    EXPECT_EQ(line().receive(1 + ImageFrameBytes), withAck(image[0]));
    line().send({Ack});
    const Bytes spoiled = line().receive(ImageFrameBytes);
    EXPECT_FALSE(frameIsGood(spoiled));
    // A spoiled frame is sent again on the next "O".
    line().send({Ack});
    EXPECT_EQ(line().receive(ImageFrameBytes), image[1]);
    line().send({Ack});
    EXPECT_EQ(line().receive(ImageFrameBytes), image[2]);
    line().send({Ack});
    EXPECT_TRUE(line().quiet());
}

// A device that cannot tell a repeat from an acknowledgement: the "O" after a spoiled
// frame gets the next one.
TEST_F(SimulatorTest, WithAckAlwaysNextTheOAfterASpoiledFrameGetsTheNextOne)
{
    DeviceState state = DeviceState::ammeter(1234);
    state.ackAlwaysGetsNextFrame = true;
    Simulator& sim = start(state);
    const std::array<Bytes, 4> image = sim.withState([](DeviceState& s) { return s.image; });
    // The same fault as the one filled in by hand in the test above. Here image[1] is never sent
    // again, so the transfer ends one good frame short.
    sim.addFault(*parseFault("sum,cmd=7,step=2"));

    line().sendFrame({7});
    EXPECT_EQ(line().receive(1 + ImageFrameBytes), withAck(image[0]));
    line().send({Ack});
    EXPECT_FALSE(frameIsGood(line().receive(ImageFrameBytes)));
    line().send({Ack});
    EXPECT_EQ(line().receive(ImageFrameBytes), image[2]);
    line().send({Ack});
    EXPECT_EQ(line().receive(ImageFrameBytes), image[3]);
    line().send({Ack});
    EXPECT_TRUE(line().quiet());
}

TEST_F(SimulatorTest, PacedBytesTakeTheirTimeOnTheLine)
{
    Simulator& sim = start();
    sim.setPaced(true);
    const auto sent = std::chrono::steady_clock::now();
    line().sendFrame({7});
    EXPECT_EQ(line().receive(1 + ImageFrameBytes, 2000ms).size(), std::size_t(1 + ImageFrameBytes));
    const auto took = std::chrono::steady_clock::now() - sent;
    // Three bytes in, 131 out, 10 bits each at 4800 baud.
    const auto wire = std::chrono::microseconds((3 + 131) * 10'000'000LL / 4800);
    // 134 bytes of 10 bits at 4800 baud take about 279 ms. The lower bound proves the pacing; the
    // upper one leaves 150 ms for scheduling.
    EXPECT_GE(took, wire);
    EXPECT_LT(took, wire + 150ms);
}

TEST_F(SimulatorTest, TheLogHoldsEveryByteEachWayWithItsTime)
{
    Simulator& sim = start();
    line().send({0x01, 0x06, 0xF9});
    const Bytes answer = line().receive(35);
    line_.reset(); // the program closes the port
    // The simulator notices the close in its own time, so this waits up to a second (200 times 5
    // ms). Reading the log earlier could miss the closing note.
    for (int i = 0; i < 200 && sim.portCloses() == 0; ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(sim.portCloses(), 1);

    Bytes in, out;
    std::int64_t last = 0;
    bool opened = false, closed = false;
    for (const LogEntry& e : sim.log()) {
        EXPECT_GE(e.micros, last);
        last = e.micros;
        if (e.direction == LogEntry::FromProgram)
            in.insert(in.end(), e.bytes.begin(), e.bytes.end());
        if (e.direction == LogEntry::ToProgram)
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        opened |= e.note == "the program opened the port";
        closed |= e.note == "the program closed the port";
    }
    EXPECT_EQ(in, (Bytes{0x01, 0x06, 0xF9}));
    EXPECT_EQ(out, answer);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closed);
    EXPECT_NE(sim.logText().find("PC  -> 01 06 F9"), std::string::npos);
}

// What a text leaves out keeps its default: command -1, steps 1 to LastStep, one time. "step=3"
// sets both ends of the range, "from-step=2" only the first, and "stop-after=2" becomes silence
// from step 3 on, forever.
TEST(FaultText, ReadsWhatTheProgramsOptionsSay)
{
    struct Case {
        const char* text;
        Fault::Kind kind;
        int command, firstStep, lastStep, times, count, delayMs;
        std::uint8_t byte;
    } cases[] = {
        {"silence", Fault::Silence, -1, 1, Fault::LastStep, 1, 0, 0, 0},
        {"answer=R,times=2", Fault::AnswerByte, -1, 1, Fault::LastStep, 2, 0, 0, 'R'},
        {"answer=0x00,cmd=9", Fault::AnswerByte, 9, 1, Fault::LastStep, 1, 0, 0, 0},
        {"sum,cmd=7,step=3", Fault::WrongSum, 7, 3, 3, 1, 0, 0, 0},
        {"short=10,times=forever", Fault::ShortFrame, -1, 1, Fault::LastStep, Fault::Forever, 10, 0, 0},
        {"late-body=2000", Fault::LateBody, -1, 1, Fault::LastStep, 1, 0, 2000, 0},
        {"length=250", Fault::LengthByte, -1, 1, Fault::LastStep, 1, 0, 0, 250},
        {"hangup=20,from-step=2", Fault::HangUp, -1, 2, Fault::LastStep, 1, 20, 0, 0},
        {"stop-after=2", Fault::Silence, -1, 3, Fault::LastStep, Fault::Forever, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Fault> f = parseFault(c.text);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->kind, c.kind);
        EXPECT_EQ(f->command, c.command);
        EXPECT_EQ(f->firstStep, c.firstStep);
        EXPECT_EQ(f->lastStep, c.lastStep);
        EXPECT_EQ(f->times, c.times);
        EXPECT_EQ(f->count, c.count);
        EXPECT_EQ(f->delayMs, c.delayMs);
        EXPECT_EQ(f->byte, c.byte);
    }
    // Refused are unknown kinds, missing or malformed values, a value where none belongs and a
    // count of zero. Each refusal must also fill in the error text.
    for (const char* bad : {"", "noise", "answer", "answer=RR", "short=x", "silence=3", "sum,times=0", "sum,cmd"}) {
        std::string error;
        EXPECT_FALSE(parseFault(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(SimulatorProgram, RunsByItselfAndAnswersOnThePathItPrints)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child's standard output becomes the pipe. If the program cannot be started, _exit ends
    // the child without running the test framework's exit code.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(OXA_SIM_PROGRAM, OXA_SIM_PROGRAM, "--quiet", "--serial", "777", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string path;
    char c;
    // The program prints its path as one line. The parent has closed its own write end, so a child
    // that dies early ends this loop with an empty path instead of blocking it.
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        path += c;
    ::close(out[0]);
    ASSERT_FALSE(path.empty());
    {
        // The inner scope closes the port before the program is told to stop.
        RawLine line(path);
        line.send({0x01, 0x06, 0xF9});
        const Bytes answer = line.receive(35);
        ASSERT_EQ(answer.size(), 35u);
        // The digits start at 11, after the acknowledgement, the length, 0xFF and eight zeros.
        EXPECT_EQ(std::string(answer.begin() + 11, answer.begin() + 18), "0000777");
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A process killed by the signal would not count as exited, so this shows that the program
    // handles SIGTERM and leaves with code 0.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
