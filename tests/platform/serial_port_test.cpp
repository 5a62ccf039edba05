/*
 * Runs the serial port layer against pseudo-terminals, so that line settings, byte transfer,
 * locking, hang-ups and notifications are exercised without hardware. The fixture maps COM1 to the
 * path of its own terminal pair and collects the log lines. Bytes written to the master side
 * arrive at commRead, and what commWrite sends is read back from the master. Path mappings and the
 * log sink outlive a single test, so TearDown closes the open ports first and then resets both.
 */
#include "platform/log.h"
#include "platform/serial_port.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <sys/file.h>
#include <unistd.h>

using namespace platform;

namespace {

// A pseudo-terminal whose other side the test holds: the port layer opens its path.
class Pty {
public:
    Pty()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        // The grant and unlock calls that follow must come before anyone opens the other side.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        ::grantpt(master_);
        ::unlockpt(master_);
        char name[128];
        ::ptsname_r(master_, name, sizeof name);
        path_ = QString::fromLocal8Bit(name);
    }
    ~Pty() { hangUp(); }

    const QString& path() const { return path_; }
    int master() const { return master_; }
    // Setting master_ to -1 makes a second call do nothing. The hang-up test calls this and the
    // destructor then calls it again; closing the old number twice could hit a descriptor that has
    // been reused since.
    void hangUp()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }
    void write(const std::vector<std::uint8_t>& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Everything that arrives within ms.
    std::vector<std::uint8_t> read(int ms)
    {
        std::vector<std::uint8_t> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // There is no early exit: the loop runs for the full time even after bytes have come, so
        // read(200) costs 200 ms. That is what lets a caller prove that nothing more arrives.
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{master_, POLLIN, 10};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                std::uint8_t buf[512];
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n > 0)
                    got.insert(got.end(), buf, buf + n);
            }
        }
        return got;
    }
    termios settings() const
    {
        // On Linux both sides of a pseudo-terminal share one set of line settings, so asking the
        // master shows what the port layer set through the path.
        termios t{};
        EXPECT_EQ(::tcgetattr(master_, &t), 0);
        return t;
    }

private:
    int master_ = -1;
    QString path_;
};

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink captures this, so it must be taken out again before the fixture is destroyed;
        // the previous one is kept for that.
        oldSink_ = setLogSink([this](const QString& line) { log_ << line; });
        setSerialPortPath(QStringLiteral("COM1"), pty_.path());
    }
    void TearDown() override
    {
        // Calls commClose directly, because the fixture's close() erases from open_ and would
        // invalidate this loop.
        for (int id : open_)
            commClose(id);
        // An empty path removes the mapping, so the next test does not inherit a terminal that is
        // gone.
        setSerialPortPath(QStringLiteral("COM1"), {});
        setSerialPortPath(QStringLiteral("COM2"), {});
        setLogSink(oldSink_);
    }
    int open(const QString& name = QStringLiteral("COM1"))
    {
        const int id = commOpen(name, 200, 200);
        // Only ids from 0 up are remembered for TearDown; any other result goes back to the test
        // to be compared.
        if (id >= 0)
            open_.push_back(id);
        return id;
    }
    void close(int id)
    {
        commClose(id);
        // Forgetting the id keeps TearDown from closing it a second time.
        std::erase(open_, id);
    }
    static CommState line4800()
    {
        CommState s;
        s.baudRate = 4800;
        s.byteSize = 8;
        s.parity = parityNone;
        s.stopBits = stopOne;
        return s;
    }
    std::vector<std::uint8_t> readAll(int id, int ms)
    {
        std::vector<std::uint8_t> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::uint8_t buf[300];
        while (std::chrono::steady_clock::now() < end) {
            // A negative result is waited out just like an empty read, so a failing port shows up
            // as missing bytes in the caller's comparison, not as an error here.
            const int n = commRead(id, buf, sizeof buf);
            if (n > 0)
                got.insert(got.end(), buf, buf + n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got;
    }

    Pty pty_;
    QStringList log_;
    LogSink oldSink_;
    std::vector<int> open_;
};

TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays)
{
    const int id = open();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(commSetState(id, line4800()));

    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[std::size_t(i)] = std::uint8_t(i);
    // Two writes of 128 bytes, each of which must be accepted whole; the comparison then covers
    // the joined 256 values in order.
    ASSERT_EQ(commWrite(id, all.data(), 128), 128);
    ASSERT_EQ(commWrite(id, all.data() + 128, 128), 128);
    EXPECT_EQ(pty_.read(200), all);

    // Line feed, carriage return, XON, XOFF, interrupt and end-of-file characters
    // reach the program as they are, and nothing is echoed back.
    const std::vector<std::uint8_t> controls = {0x0A, 0x0D, 0x11, 0x13, 0x03, 0x04, 0x1A, 0x7F, 0x00, 0xFF, 0x0D, 0x0A};
    // With the default line settings 0x0D would become 0x0A, 0x03 would raise an interrupt and
    // input would be held until a line end. Equality therefore shows that all this processing is
    // off.
    pty_.write(controls);
    EXPECT_EQ(readAll(id, 200), controls);
    EXPECT_TRUE(pty_.read(100).empty());

    // A pseudo-terminal passes bytes whatever speed and parity are set, so these can be checked
    // only in the settings themselves.
    const termios t = pty_.settings();
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B4800));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP));
    EXPECT_FALSE(t.c_oflag & OPOST);

    CommState back;
    ASSERT_TRUE(commGetState(id, back));
    EXPECT_EQ(back.baudRate, 4800u);
    EXPECT_EQ(back.byteSize, 8);
    EXPECT_EQ(back.parity, parityNone);
    EXPECT_EQ(back.stopBits, stopOne);
}

TEST_F(SerialPortTest, TheOldSettingsComeBackWhenThePortCloses)
{
    const termios before = pty_.settings();
    // Without this precondition the comparison below would prove little: a terminal already in raw
    // mode would look restored even if nothing had been put back.
    ASSERT_TRUE(before.c_lflag & ICANON); // a fresh terminal is in line mode
    const int id = open();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(commSetState(id, line4800()));
    close(id);
    const termios after = pty_.settings();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
}

TEST_F(SerialPortTest, ASecondOpenerIsRefusedUntilThePortCloses)
{
    const int first = open();
    ASSERT_GE(first, 0);
    EXPECT_EQ(open(), coInUse);
    ASSERT_FALSE(log_.isEmpty());
    EXPECT_TRUE(log_.last().contains(pty_.path()));
    EXPECT_TRUE(log_.last().contains(QStringLiteral("in use")));

    // Another program that takes the same lock is refused as well.
    const int other = ::open(pty_.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    // flock locks belong to the open file description, so this separate open conflicts within one
    // process just as another program would.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    close(first);
    // Success here shows that closing released the lock as well as the id.
    EXPECT_GE(open(), 0);
}

TEST_F(SerialPortTest, APortThatCannotBeOpenedNamesTheReasonInTheLog)
{
    testsupport::TempFolder dir;
    testsupport::writeFile(dir.file(QStringLiteral("plain")), "x");
    struct Case {
        const char* what;
        QString name;
        QString path; // set for the name when not empty
        int result;
        QStringList logged;
    } cases[] = {
        {"no such device", QStringLiteral("COM1"), dir.file(QStringLiteral("ttyUSB9")), coNoSuchPort,
         {dir.file(QStringLiteral("ttyUSB9")), QStringLiteral("No such file or directory")}},
        {"a plain file", QStringLiteral("COM1"), dir.file(QStringLiteral("plain")), coNoSuchPort,
         {dir.file(QStringLiteral("plain")), QStringLiteral("not a serial device")}},
        {"no port name", QStringLiteral("LPT1"), {}, coNoSuchPort, {QStringLiteral("LPT1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the size check below counts the lines of this one
        // attempt: exactly one line per failure.
        log_.clear();
        // The LPT1 case has no path and goes in without a mapping. The COM1 mappings made here
        // replace the terminal's path, and TearDown removes them.
        if (!c.path.isEmpty())
            setSerialPortPath(c.name, c.path);
        EXPECT_EQ(open(c.name), c.result);
        ASSERT_EQ(log_.size(), 1);
        for (const QString& part : c.logged)
            EXPECT_TRUE(log_[0].contains(part)) << log_[0].toStdString();
    }
}

TEST_F(SerialPortTest, ADeviceWithoutLineSettingsOpensButCannotBeSetUp)
{
    // The null device is a character device but not a terminal: opening it works, while asking for
    // line settings fails. This separates the check at opening from the one at setup.
    setSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/dev/null"));
    const int id = open(QStringLiteral("COM2"));
    ASSERT_GE(id, 0);
    CommState s;
    EXPECT_FALSE(commGetState(id, s));
    EXPECT_FALSE(commSetState(id, line4800()));
    ASSERT_FALSE(log_.isEmpty());
    EXPECT_TRUE(log_.last().contains(QStringLiteral("COM2")));
}

TEST_F(SerialPortTest, AHangUpIsAnErrorNeverAnEndlessRunOfEmptyReads)
{
    const int id = open();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(commSetState(id, line4800()));
    ASSERT_TRUE(commEnableNotification(id, 1, 1));
    std::uint8_t buf[8];
    // A return of 0 with error word 0 means an idle line. The hang-up below must differ from it in
    // both values.
    EXPECT_EQ(commRead(id, buf, sizeof buf), 0); // nothing there yet: no error
    EXPECT_EQ(commGetError(id), 0);

    pty_.hangUp();
    // The hang-up raises a receive notification, so that a waiting reader looks and
    // learns of it.
    EXPECT_EQ(commWaitNotification(id, cnReceive, 200), cnReceive);
    // Reading the error word clears it, so each round shows that the failed read sets ceIo anew
    // and that the condition lasts.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(commRead(id, buf, sizeof buf), -1);
        EXPECT_EQ(commGetError(id), ceIo);
    }
    EXPECT_EQ(commWrite(id, buf, 1), -1);
    EXPECT_EQ(commGetError(id), ceIo);
    EXPECT_EQ(commGetError(id), 0); // reading the word cleared it
}

TEST_F(SerialPortTest, ModemControlOnAPseudoTerminalIsNoError)
{
    const int id = open();
    ASSERT_GE(id, 0);
    // The terminal pair has no modem lines to switch, yet both calls must report success; false is
    // kept for an id that is not open.
    EXPECT_TRUE(commEscape(id, escSetDtr));
    EXPECT_TRUE(commEscape(id, escClrDtr));
    EXPECT_FALSE(commEscape(id + 100, escSetDtr)); // no such port
}

TEST_F(SerialPortTest, NotificationsComeForNewBytesAndTheEmptiedTransmitQueue)
{
    const int id = open();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(commSetState(id, line4800()));
    ASSERT_TRUE(commSetEventMask(id, evRxChar | evTxEmpty));
    ASSERT_TRUE(commEnableNotification(id, 1, 1));
    EXPECT_EQ(commWaitNotification(id, cnReceive, 20), 0);

    pty_.write({1, 2});
    EXPECT_EQ(commWaitNotification(id, cnReceive, 500), cnReceive);
    // The bytes are still there, but nothing new came.
    EXPECT_EQ(commWaitNotification(id, cnReceive, 30), 0);
    // The call returns the pending events and then clears those named in its mask. A mask of 0
    // clears nothing, so the next line only looks.
    EXPECT_TRUE(commGetEventMask(id, evRxChar) & evRxChar);
    EXPECT_FALSE(commGetEventMask(id, 0) & evRxChar); // cleared by the call before
    std::uint8_t b = 0;
    EXPECT_EQ(commRead(id, &b, 1), 1);
    EXPECT_EQ(b, 1);
    // Byte 2 is still unread at this point, so the notification below shows that new bytes are
    // announced even when the queue was not empty.
    pty_.write({3});
    EXPECT_EQ(commWaitNotification(id, cnReceive, 500), cnReceive);

    // Flushing the receive queue drops the bytes and their notification.
    pty_.write({4});
    // Gives byte 4 time to arrive. A flush that came too early would miss it, and it would then
    // turn up in the read below.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(commFlush(id, cqReceive));
    EXPECT_EQ(commWaitNotification(id, cnReceive, 30), 0);
    // Bytes 2, 3 and 4 had all been waiting; none may be left.
    EXPECT_EQ(commRead(id, &b, 1), 0);

    // A write raises the transmit-empty event once its bytes have left.
    commGetEventMask(id, evTxEmpty);
    ASSERT_EQ(commWrite(id, "\x4F", 1), 1);
    EXPECT_EQ(commWaitNotification(id, cnEvent, 500), cnEvent);
    EXPECT_TRUE(commGetEventMask(id, evTxEmpty) & evTxEmpty);
    EXPECT_EQ(pty_.read(50), std::vector<std::uint8_t>{0x4F});
}

TEST(SerialPortNames, ComNamesMapToTheSettingTheEnvironmentOrTheBuiltInPorts)
{
    // Variables set on the developer's machine would otherwise hide the built-in paths.
    qunsetenv("OXA_COM1");
    qunsetenv("OXA_COM2");
    EXPECT_EQ(serialPortPath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serialPortPath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));

    qputenv("OXA_COM2", "/dev/ttyUSB0");
    EXPECT_EQ(serialPortPath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    // A path set by the program wins over the environment variable, which wins over the built-in
    // path. The lookup below also shows that the case of the name does not matter.
    setSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/tmp/oxa-com2"));
    EXPECT_EQ(serialPortPath(QStringLiteral("com2")), QStringLiteral("/tmp/oxa-com2"));
    // Removing the setting uncovers the environment's value again, not the built-in one.
    setSerialPortPath(QStringLiteral("COM2"), {});
    EXPECT_EQ(serialPortPath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    qunsetenv("OXA_COM2");

    EXPECT_TRUE(serialPortPath(QStringLiteral("LPT1")).isEmpty());
    EXPECT_TRUE(serialPortPath(QStringLiteral("COM")).isEmpty());
}

} // namespace
