/*
 * Opens serial lines through termios and files them in a process-wide table, so that callers work
 * with small integer ids. commOpen turns the name into a path, runs the installed opener or
 * openTermiosDevice, and stores the device; commClose takes it out and destroys it. No background
 * thread watches the line: refresh looks at the device when commGetEventMask or
 * commWaitNotification is called and turns the change since the last look into events and pending
 * notifications. The registry mutex covers lookups and table changes, not the device work that
 * follows, so a port must stay open until calls using it have returned.
 */
#include "serial_port.h"

#include "clock.h"
#include "log.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString portLabel(const QString& name, const QString& path)
{
    return QStringLiteral("%1 (%2)").arg(name, path);
}

// ---------------------------------------------------------------- termios device

struct BaudEntry {
    std::uint32_t rate;
    speed_t code;
};
constexpr BaudEntry baudTable[] = {
    {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

// Owns the descriptor and closes it at the end. The descriptor need not be a terminal: then
// getState and setState fail with ENOTTY and flush returns false, while read and write still go to
// it.
class TermiosDevice final : public SerialDevice {
public:
    TermiosDevice(int fd, bool tty, const termios& saved)
        : fd_(fd), tty_(tty), saved_(saved)
    {
        // The driver's error counters may have run before this open, so their present values
        // become the baseline and takeLineErrors reports what is added later. A device that
        // refuses the ioctl leaves haveCounters_ false.
        serial_icounter_struct c{};
        if (tty_ && ::ioctl(fd_, TIOCGICOUNT, &c) == 0) {
            counters_ = c;
            haveCounters_ = true;
        }
    }

    ~TermiosDevice() override
    {
        // Exclusive mode and line settings belong to the terminal, so both are put back while the
        // descriptor is still open.
        if (tty_) {
            ::ioctl(fd_, TIOCNXCL);
            ::tcsetattr(fd_, TCSANOW, &saved_);
        }
        ::close(fd_); // also releases the lock
    }

    bool getState(CommState& state) override
    {
        termios t{};
        if (!tty_ || ::tcgetattr(fd_, &t) != 0)
            return fail(tty_ ? errno : ENOTTY);
        // Stays 0 when the line runs at a speed that baudTable does not list.
        state.baudRate = 0;
        const speed_t speed = ::cfgetospeed(&t);
        for (const BaudEntry& b : baudTable)
            if (b.code == speed)
                state.baudRate = b.rate;
        switch (t.c_cflag & CSIZE) {
        case CS5: state.byteSize = 5; break;
        case CS6: state.byteSize = 6; break;
        case CS7: state.byteSize = 7; break;
        default: state.byteSize = 8; break;
        }
        state.parity = (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? parityOdd : parityEven) : parityNone;
        state.stopBits = (t.c_cflag & CSTOPB) ? stopTwo : stopOne;
        return true;
    }

    bool setState(const CommState& state) override
    {
        termios t{};
        if (!tty_ || ::tcgetattr(fd_, &t) != 0)
            return fail(tty_ ? errno : ENOTTY);
        const BaudEntry* baud = nullptr;
        for (const BaudEntry& b : baudTable)
            if (b.rate == state.baudRate)
                baud = &b;
        // All values are checked before the line is touched, so a refused state changes nothing.
        // The size check also guards the array below: 8 gives index 3, its last entry, and 9 would
        // run past it.
        if (!baud || state.byteSize < 5 || state.byteSize > 8 || state.parity > parityEven
            || state.stopBits == stopOneAndHalf || state.stopBits > stopTwo)
            return fail(EINVAL);
        // Must come before the size and parity bits are filled in: cfmakeraw sets eight data bits
        // and turns parity off, and would undo them if it ran later.
        makeRaw(t);
        ::cfsetispeed(&t, baud->code);
        ::cfsetospeed(&t, baud->code);
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB);
        constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        t.c_cflag |= sizes[state.byteSize - 5];
        if (state.parity != parityNone)
            t.c_cflag |= PARENB | (state.parity == parityOdd ? PARODD : 0);
        if (state.stopBits == stopTwo)
            t.c_cflag |= CSTOPB;
        if (::tcsetattr(fd_, TCSANOW, &t) != 0)
            return fail(errno);
        return true;
    }

    // A full driver buffer is not a failure: it gives 0 or a smaller count, which commWrite turns
    // into ceTxFull. An interrupted call is simply repeated.
    int write(const std::uint8_t* bytes, int count) override
    {
        for (;;) {
            const ssize_t n = ::write(fd_, bytes, std::size_t(count));
            if (n >= 0)
                return int(n);
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            fail(errno);
            return -1;
        }
    }

    int read(std::uint8_t* bytes, int count) override
    {
        if (count <= 0)
            return 0;
        for (;;) {
            // The line is set to wait for one byte, and the descriptor does not block:
            // "nothing there" is EAGAIN, and 0 is the end of the line (a hang-up).
            const ssize_t n = ::read(fd_, bytes, std::size_t(count));
            if (n > 0)
                return int(n);
            if (n == 0) {
                lastError_ = QStringLiteral("the other side hung up");
                return -1;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            fail(errno);
            return -1;
        }
    }

    int available() override
    {
        int n = 0;
        // poll reports hang-up and error bits without being asked for them; the zero timeout makes
        // this a look without waiting.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) < 0)
            return 0;
        const bool hungUp = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (::ioctl(fd_, FIONREAD, &n) != 0)
            return hungUp ? -1 : 0;
        // Queued bytes come before the hang-up: a dead line with 3 bytes left gives 3, and -1
        // follows once they are read.
        if (n > 0)
            return n;
        return hungUp ? -1 : 0;
    }

    int outputPending() override
    {
        int n = 0;
        // A device that cannot tell its queue length counts as drained, so a write to it is taken
        // as sent at the next refresh.
        if (::ioctl(fd_, TIOCOUTQ, &n) != 0)
            return 0;
        if (n == 0 && haveLsr_) {
            // The queue is empty; on a UART the last byte may still be in the shifter.
            unsigned int lsr = 0;
            if (::ioctl(fd_, TIOCSERGETLSR, &lsr) == 0) {
                // The 1 stands for the byte in the shifter. It keeps txArmed set in the port, so
                // evTxEmpty waits for that byte too.
                if (!(lsr & TIOCSER_TEMT))
                    return 1;
            } else {
                // One refusal is remembered, which spares the extra ioctl on later looks.
                haveLsr_ = false;
            }
        }
        return n;
    }

    void waitInput(std::uint32_t ms) override
    {
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, int(ms));
    }

    bool flush(int queue) override
    {
        if (!tty_)
            return false;
        return ::tcflush(fd_, queue == cqTransmit ? TCOFLUSH : TCIFLUSH) == 0;
    }

    std::uint16_t takeLineErrors() override
    {
        if (!haveCounters_)
            return 0;
        serial_icounter_struct c{};
        if (::ioctl(fd_, TIOCGICOUNT, &c) != 0)
            return 0;
        std::uint16_t w = 0;
        // Counters are tested for a difference, not a size: three framing errors since the last
        // call set the same single bit as one.
        if (c.frame != counters_.frame)
            w |= ceFrame;
        if (c.parity != counters_.parity)
            w |= ceRxParity;
        if (c.overrun != counters_.overrun)
            w |= ceOverrun;
        if (c.buf_overrun != counters_.buf_overrun)
            w |= ceRxOver;
        if (c.brk != counters_.brk)
            w |= ceBreak;
        counters_ = c;
        return w;
    }

    bool setDtr(bool on) override
    {
        int bits = TIOCM_DTR;
        if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0)
            return true;
        // A pseudo-terminal has no modem-control lines; nothing to switch.
        if (errno == ENOTTY || errno == EINVAL)
            return true;
        return fail(errno);
    }

    QString lastError() const override { return lastError_; }

    // Works on a termios value and leaves tcsetattr to the caller, so openTermiosDevice can use it
    // before a device object exists.
    static void makeRaw(termios& t)
    {
        ::cfmakeraw(&t);
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
        // CLOCAL lets the line work without a carrier signal; CREAD turns the receiver on.
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~tcflag_t(CRTSCTS);
        // With VMIN 0 an empty line could make the read call return 0, which read takes for a
        // hang-up.
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
    }

private:
    bool fail(int err)
    {
        lastError_ = systemError(err);
        return false;
    }

    int fd_;
    bool tty_;
    termios saved_;
    bool haveCounters_ = false;
    bool haveLsr_ = true;
    serial_icounter_struct counters_{};
    QString lastError_;
};

QString permissionHint(const QString& path)
{
    // Names the group of the device file. If the file or the group cannot be looked up, the hint
    // is empty and the log line goes out without it.
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const group* g = ::getgrgid(st.st_gid);
    if (!g)
        return {};
    return QStringLiteral("; the user must be a member of the group \"%1\" that owns the device "
                          "(on Debian: dialout), then log in again")
        .arg(QString::fromLocal8Bit(g->gr_name));
}

// Permission errors (EACCES, EPERM) take the default branch, because the device is there but
// cannot be used.
int openResultFromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return coNoSuchPort;
    case EBUSY:
    case EWOULDBLOCK:
        return coInUse;
    default:
        return coNotAvailable;
    }
}

// ---------------------------------------------------------------- the ports

struct Port {
    QString name;
    std::unique_ptr<SerialDevice> device;
    // Caps what a single commWrite may pass on; it does not count bytes still queued from earlier
    // writes.
    int outQueueSize = 0;
    std::uint16_t eventMask = 0;
    std::uint16_t events = 0;
    // Notification bits wait here until commWaitNotification takes them. They are separate from
    // events: taking cnEvent leaves evRxChar or evTxEmpty for commGetEventMask to report.
    std::uint16_t pending = 0;
    std::uint16_t errorWord = 0;
    bool notify = false;
    // A threshold of zero or less switches its notification off.
    int receiveThreshold = -1;
    int transmitThreshold = -1;
    int lastAvailable = 0;  // bytes waiting when the port last looked
    bool txArmed = false;   // a write has not yet been seen to leave the queue
    // Lets a hang-up raise cnReceive once instead of at every look.
    bool hangUpSeen = false;
};

// The mutex guards ports, paths and opener. Ports are held by pointer, so a Port keeps its address
// while other ids are added or removed.
struct Registry {
    std::mutex mutex;
    std::map<int, std::unique_ptr<Port>> ports;
    QHash<QString, QString> paths;
    SerialOpener opener;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The lock is released before the caller uses the pointer, which stays valid until commClose
// removes the id.
Port* findPort(int id)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.ports.find(id);
    return it == r.ports.end() ? nullptr : it->second.get();
}

// Brings the port's events and notifications up to what the device shows now.
void refresh(Port& p)
{
    int avail = p.device->available();
    if (avail < 0) {
        if (!p.hangUpSeen) {
            p.hangUpSeen = true;
            // A hang-up is announced whatever receiveThreshold says, as long as notifications are
            // enabled.
            if (p.notify)
                p.pending |= cnReceive;
        }
        avail = 0;
    } else if (avail > p.lastAvailable) {
        // Growth is what counts as arrival. With lastAvailable 3, a look that finds 5 sets
        // evRxChar, and a threshold of 4 also raises cnReceive; a second look that still finds 5
        // raises nothing new.
        if (p.eventMask & evRxChar) {
            p.events |= evRxChar;
            if (p.notify)
                p.pending |= cnEvent;
        }
        if (p.notify && p.receiveThreshold > 0 && avail >= p.receiveThreshold)
            p.pending |= cnReceive;
    }
    p.lastAvailable = avail;
    if (p.txArmed) {
        // Asked just while a write is outstanding. With a transmitThreshold of 10, a queue of 5
        // raises cnTransmit but leaves txArmed set; at 0 the port is disarmed and evTxEmpty
        // follows.
        const int out = p.device->outputPending();
        if (out <= 0) {
            p.txArmed = false;
            if (p.eventMask & evTxEmpty) {
                p.events |= evTxEmpty;
                if (p.notify)
                    p.pending |= cnEvent;
            }
        }
        if (p.notify && p.transmitThreshold > 0 && out < p.transmitThreshold)
            p.pending |= cnTransmit;
    }
}

int availableAfterRead(Port& p)
{
    const int a = p.device->available();
    return a < 0 ? 0 : a;
}

} // namespace

std::unique_ptr<SerialDevice> openTermiosDevice(const QString& name, const QString& path, int& openResult)
{
    const QString label = portLabel(name, path);
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
    // at once. O_NOCTTY stops the line from becoming the controlling terminal, and O_CLOEXEC keeps
    // started programs from inheriting the descriptor and its lock.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the calls that build the message may change errno.
        const int err = errno;
        openResult = openResultFromErrno(err);
        QString line = QStringLiteral("%1 cannot be opened: %2").arg(label, systemError(err));
        if (err == EACCES || err == EPERM)
            line += permissionHint(path);
        else if (err == EBUSY)
            line += QStringLiteral(" (the port is in use by another program)");
        logLine(line);
        return nullptr;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        openResult = coNoSuchPort;
        logLine(QStringLiteral("%1 cannot be opened: not a serial device").arg(label));
        return nullptr;
    }
    // The lock also works inside one process: a second open of the same device has its own
    // descriptor and is refused with EWOULDBLOCK.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        openResult = err == EWOULDBLOCK ? coInUse : coNotAvailable;
        logLine(err == EWOULDBLOCK ? QStringLiteral("%1 cannot be opened: the port is in use").arg(label)
                                   : QStringLiteral("%1 cannot be locked: %2").arg(label, systemError(err)));
        return nullptr;
    }
    termios saved{};
    const bool tty = ::tcgetattr(fd, &saved) == 0;
    if (tty) {
        ::ioctl(fd, TIOCEXCL); // other openers (apart from the superuser) are refused
        // The changes go into a copy, so saved still holds the old settings for the destructor to
        // restore.
        termios raw = saved;
        TermiosDevice::makeRaw(raw);
        ::tcsetattr(fd, TCSANOW, &raw);
        ::tcflush(fd, TCIOFLUSH);
    }
    openResult = 0;
    return std::make_unique<TermiosDevice>(fd, tty, saved);
}

QString serialPortPath(const QString& name)
{
    // Accepts COM1 to COM99 in any letter case; COM0, COM01 and COM100 give an empty path.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]?)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    if (!m.hasMatch())
        return {};
    const QString key = name.toUpper();
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.paths.constFind(key);
        if (it != r.paths.constEnd())
            return it.value();
    }
    const QString env = qEnvironmentVariable(("OXA_" + key).toLatin1().constData());
    if (!env.isEmpty())
        return env;
    // COM3 becomes /dev/ttyS2, as the device numbers start at zero.
    return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
}

void setSerialPortPath(const QString& name, const QString& path)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (path.isEmpty())
        r.paths.remove(name.toUpper());
    else
        r.paths.insert(name.toUpper(), path);
}

SerialOpener setSerialOpener(SerialOpener opener)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    SerialOpener old = std::move(r.opener);
    r.opener = std::move(opener);
    return old;
}

int commOpen(const QString& name, int inQueueSize, int outQueueSize)
{
    const QString path = serialPortPath(name);
    if (path.isEmpty()) {
        logLine(QStringLiteral("%1 is no serial port name").arg(name));
        return coNoSuchPort;
    }
    if (inQueueSize <= 0 || outQueueSize <= 0) {
        logLine(QStringLiteral("%1: queue sizes %2 and %3 cannot be used").arg(portLabel(name, path)).arg(inQueueSize).arg(outQueueSize));
        return coNotAvailable;
    }
    // Copied under the lock and called after it is released, so an opener may itself use functions
    // that take the same mutex.
    SerialOpener opener;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        opener = r.opener;
    }
    int result = coNotAvailable;
    std::unique_ptr<SerialDevice> device = opener ? opener(name, path, result) : openTermiosDevice(name, path, result);
    // An opener that returns no device but leaves a result of 0 or more must not look like a valid
    // id.
    if (!device)
        return result < 0 ? result : coNotAvailable;

    auto port = std::make_unique<Port>();
    port->name = name.toUpper();
    port->device = std::move(device);
    port->outQueueSize = outQueueSize;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    int id = 0;
    // Takes the lowest free id: with 0 and 2 open, the next port gets 1. Ids are therefore reused
    // after commClose.
    while (r.ports.count(id))
        ++id;
    r.ports.emplace(id, std::move(port));
    return id;
}

bool commGetState(int id, CommState& state)
{
    Port* p = findPort(id);
    return p && p->device->getState(state);
}

bool commSetState(int id, const CommState& state)
{
    Port* p = findPort(id);
    if (!p)
        return false;
    if (p->device->setState(state))
        return true;
    logLine(QStringLiteral("%1: the line cannot be set to %2 baud, %3 data bits: %4")
                .arg(p->name, QString::number(state.baudRate), QString::number(state.byteSize), p->device->lastError()));
    return false;
}

bool commSetEventMask(int id, std::uint16_t mask)
{
    Port* p = findPort(id);
    if (!p)
        return false;
    p->eventMask = mask;
    // Events that are no longer enabled are forgotten, even if they had already occurred.
    p->events &= mask;
    return true;
}

std::uint16_t commGetEventMask(int id, std::uint16_t clear)
{
    Port* p = findPort(id);
    if (!p)
        return 0;
    refresh(*p);
    const std::uint16_t events = p->events;
    p->events &= std::uint16_t(~clear);
    return events;
}

bool commEnableNotification(int id, int receiveThreshold, int transmitThreshold)
{
    Port* p = findPort(id);
    if (!p)
        return false;
    p->notify = true;
    p->receiveThreshold = receiveThreshold;
    p->transmitThreshold = transmitThreshold;
    return true;
}

std::uint16_t commWaitNotification(int id, std::uint16_t wanted, std::uint32_t maxWaitMs)
{
    Port* p = findPort(id);
    if (!p)
        return 0;
    refresh(*p);
    // There is one wait and one more look, not a loop: a byte that arrives but stays below
    // receiveThreshold ends the wait early with 0.
    if (!(p->pending & wanted) && maxWaitMs > 0) {
        // poll() would return at once for bytes already seen or a dead line; sleep instead.
        if (p->hangUpSeen || p->lastAvailable > 0)
            appClock().sleepMs(maxWaitMs);
        else
            p->device->waitInput(maxWaitMs);
        refresh(*p);
    }
    const std::uint16_t got = p->pending & wanted;
    p->pending &= std::uint16_t(~got);
    return got;
}

int commWrite(int id, const void* bytes, int count)
{
    Port* p = findPort(id);
    if (!p || count < 0)
        return -1;
    int n = count;
    // With a queue size of 1024, a write of 1500 bytes passes on at most 1024 and sets ceTxFull;
    // the caller has to send the rest again.
    if (n > p->outQueueSize) {
        n = p->outQueueSize;
        p->errorWord |= ceTxFull;
    }
    const int written = n > 0 ? p->device->write(static_cast<const std::uint8_t*>(bytes), n) : 0;
    if (written < 0) {
        p->errorWord |= ceIo;
        return -1;
    }
    if (written < n)
        p->errorWord |= ceTxFull;
    if (written > 0)
        p->txArmed = true;
    return written;
}

int commRead(int id, void* bytes, int count)
{
    Port* p = findPort(id);
    if (!p)
        return -1;
    if (count <= 0)
        return 0;
    const int n = p->device->read(static_cast<std::uint8_t*>(bytes), count);
    if (n < 0)
        p->errorWord |= ceIo;
    // Lowers the mark that refresh compares with. After 5 waiting bytes are read it is 0, so one
    // new byte counts as an arrival. Bytes left unread raise nothing by themselves.
    p->lastAvailable = availableAfterRead(*p);
    return n;
}

bool commFlush(int id, int queue)
{
    Port* p = findPort(id);
    if (!p)
        return false;
    const bool ok = p->device->flush(queue);
    // The discarded bytes must not be announced later, so their notification and event go too,
    // even when the device reports that the flush failed.
    if (queue == cqReceive) {
        p->lastAvailable = availableAfterRead(*p);
        p->pending &= std::uint16_t(~cnReceive);
        p->events &= std::uint16_t(~evRxChar);
    }
    return ok;
}

std::uint16_t commGetError(int id)
{
    Port* p = findPort(id);
    if (!p)
        return 0;
    const std::uint16_t w = p->errorWord | p->device->takeLineErrors();
    p->errorWord = 0;
    return w;
}

bool commEscape(int id, int function)
{
    Port* p = findPort(id);
    if (!p)
        return false;
    switch (function) {
    case escSetDtr:
        return p->device->setDtr(true);
    case escClrDtr:
        return p->device->setDtr(false);
    default:
        return false;
    }
}

int commClose(int id)
{
    // Declared outside the locked block, so the device is closed after the mutex is released and a
    // slow close does not hold up other ports.
    std::unique_ptr<Port> port;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.ports.find(id);
        if (it == r.ports.end())
            return -1;
        port = std::move(it->second);
        r.ports.erase(it);
    }
    return 0; // the device closes as the port goes
}

} // namespace platform
