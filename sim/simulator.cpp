/*
 * Plays the device on the master side of a pseudo-terminal, with one thread that does all reading
 * and writing. Each round of run() moves bytes from the terminal into in_, parses those that have
 * arrived into frames, zeros and lone "O"s, lets respond() put the answer into out_ with a due
 * time per byte, and writes what is due. Handlers make the answers, and at most one fault spoils
 * each response. The queues, the transfer, the logs and the device state are shared under mutex_:
 * public members take it themselves, while the private helpers from readMaster() on expect it to
 * be held. A pipe wakes the thread from its sleep when another thread wants something.
 */
#include "sim/simulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace oxasim {

namespace {

using namespace std::chrono_literals;

// A frame whose next byte does not come within this time is given up.
constexpr auto FrameByteGap = 200ms;
// While the program has the port closed the line is looked at this often.
constexpr auto ClosedLook = 2ms;
// Upper limit of one sleep in run(), used when nothing queued is due earlier.
constexpr auto LongestSleep = 100ms;
// A hang-up after part of a response waits this long, so that the part gets read.
constexpr int HangUpAfterPartMs = 50;

std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

Simulator::Simulator(DeviceState state) : state_(std::move(state)), handlers_(defaultHandlers()) {}

Simulator::~Simulator() { stop(); }

// Must not be called while the thread runs, since assigning to a joinable std::thread ends the
// program. Each failure goes through fail, which closes the master again, so a failed start leaves
// no descriptor open.
bool Simulator::start(std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return fail(systemError("posix_openpt"));
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail(systemError("grantpt/unlockpt"));
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        return fail(systemError("ptsname_r"));
    path_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Opening and closing the other side once makes every later open and close of the
    // program visible on this side.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        return fail(systemError("open the terminal"));
    ::close(slave);
    // Both ends are non-blocking: run() can empty the pipe until a read fails, and wake() does not
    // hang on a full one.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0)
        return fail(systemError("pipe2"));
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // Zero point of the times in both logs; micros() counts from here.
    started_ = Clock::now();
    stopping_ = false;
    thread_ = std::thread(&Simulator::run, this);
    return true;
}

// The thread is joined before the lock is taken, because it needs that lock to finish its round;
// the other order would deadlock. The descriptors are closed after the join, when the thread no
// longer polls them. A second call finds no thread and descriptors of -1, so it does nothing,
// which lets the destructor follow an explicit stop.
void Simulator::stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        wake();
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    for (int* fd : {&wakeRead_, &wakeWrite_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

void Simulator::setPaced(bool on, int baudRate)
{
    std::lock_guard lock(mutex_);
    paced_ = on && baudRate > 0;
    // A byte takes ten bit times on the line. At 4800 baud that is 10,000,000,000 / 4800 =
    // 2,083,333 ns, about 2.08 ms.
    byteTime_ = paced_ ? std::chrono::nanoseconds(10'000'000'000LL / baudRate) : std::chrono::nanoseconds{};
}

// Faults are tried in the order they were added, and the first that applies is taken for a
// response.
void Simulator::addFault(const Fault& fault)
{
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

void Simulator::clearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// An empty handler removes the entry, after which respond() answers the command with "E".
void Simulator::setHandler(std::uint8_t command, Handler handler)
{
    std::lock_guard lock(mutex_);
    if (handler)
        handlers_[command] = std::move(handler);
    else
        handlers_.erase(command);
}

void Simulator::hangUp()
{
    {
        std::lock_guard lock(mutex_);
        scheduleHangUp(Clock::now());
    }
    // Without this the thread would notice the hang-up only at the end of its current sleep.
    wake();
}

std::vector<LogEntry> Simulator::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<Received> Simulator::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

// Only frames with a good sum are returned; bad and incomplete ones are in received() under their
// own sorts.
std::vector<Bytes> Simulator::framesReceived() const
{
    std::lock_guard lock(mutex_);
    std::vector<Bytes> frames;
    for (const Received& r : received_)
        if (r.sort == Received::Frame)
            frames.push_back(r.bytes);
    return frames;
}

void Simulator::clearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
    received_.clear();
}

std::string Simulator::formatLogEntry(const LogEntry& e)
{
    char stamp[32];
    // 1234567 microseconds become "  1.234567 ", so that the columns line up.
    std::snprintf(stamp, sizeof stamp, "%10.6f ", double(e.micros) / 1e6);
    switch (e.direction) {
    case LogEntry::FromProgram:
        return stamp + std::string("PC  -> ") + hex(e.bytes);
    case LogEntry::ToProgram:
        return stamp + std::string("OXA -> ") + hex(e.bytes);
    case LogEntry::Note:
        break;
    }
    return stamp + std::string("       ") + e.note;
}

std::string Simulator::logText() const
{
    // log() returns a copy, so the formatting runs without holding up the thread.
    std::string text;
    for (const LogEntry& e : log())
        text += formatLogEntry(e) + '\n';
    return text;
}

void Simulator::setLogCallback(std::function<void(const LogEntry&)> callback)
{
    std::lock_guard lock(mutex_);
    logCallback_ = std::move(callback);
}

// pred is tested at once and then after each change that record() or a further zero byte
// announces. It runs with the lock held, so it must look only at the list it is given and not call
// locking members. The result is false when the time runs out with pred still false.
bool Simulator::waitUntil(const std::function<bool(const std::vector<Received>&)>& pred, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(received_); });
}

int Simulator::portOpens() const
{
    std::lock_guard lock(mutex_);
    return opens_;
}

int Simulator::portCloses() const
{
    std::lock_guard lock(mutex_);
    return closes_;
}

bool Simulator::isPortOpen() const
{
    std::lock_guard lock(mutex_);
    return slaveOpen_;
}

bool Simulator::isHungUp() const
{
    std::lock_guard lock(mutex_);
    return hungUp_;
}

// ---------------------------------------------------------------- the thread

void Simulator::run()
{
    // One round works under the lock and then sleeps without it, which is when other threads get
    // to add faults or read the logs.
    while (!stopping_) {
        std::chrono::nanoseconds wait;
        bool watchMaster;
        {
            std::lock_guard lock(mutex_);
            const TimePoint now = Clock::now();
            // The order lets a command be read, parsed and answered in one round. Reading and
            // parsing share one now, so unpaced bytes count as arrived at once; sending takes a
            // fresh time to include what fell due meanwhile.
            readMaster(now);
            processInput(now);
            sendDue(Clock::now());
            wait = nextWait(Clock::now());
            // A master whose other side is closed reports a hang-up at every poll, and polling it
            // would make this loop spin. It is left out until the port is open, and the ClosedLook
            // sleep finds the next open instead.
            watchMaster = master_ >= 0 && slaveOpen_;
            if (master_ >= 0 && !slaveOpen_)
                wait = std::min<std::chrono::nanoseconds>(wait, ClosedLook);
        }
        pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {master_, POLLIN, 0}};
        const timespec ts{time_t(wait.count() / 1'000'000'000), long(wait.count() % 1'000'000'000)};
        ::ppoll(fds, watchMaster ? 2 : 1, &ts, nullptr);
        if (fds[0].revents & POLLIN) {
            char buf[64];
            while (::read(wakeRead_, buf, sizeof buf) > 0) {
            }
        }
    }
}

void Simulator::wake()
{
    // The byte's value has no meaning. A write that fails on a full pipe loses nothing, as the
    // bytes already there wake the thread.
    if (wakeWrite_ >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &c, 1);
    }
}

void Simulator::readMaster(TimePoint now)
{
    if (master_ < 0)
        return;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return;
    if (p.revents & POLLIN) {
        std::uint8_t buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            // The program can open the port and write between two looks, so data may be the first
            // sign of an open.
            if (!slaveOpen_)
                portOpened();
            addLog({0, LogEntry::FromProgram, Bytes(buf, buf + n), {}});
            for (ssize_t i = 0; i < n; ++i) {
                TimePoint at = now;
                if (paced_) {
                    // Bytes read in one go are spread out as the line would carry them: on a free
                    // line the first arrives 2.08 ms after now, the second 4.17 ms.
                    inLineFree_ = std::max(inLineFree_, now) + byteTime_;
                    at = inLineFree_;
                }
                in_.push_back({at, buf[i]});
            }
            // Data goes before a hang-up reported by the same poll, so bytes written just before a
            // close are still taken in; the next round sees the close.
            return;
        }
        if (n < 0 && errno == EAGAIN)
            return;
    }
    // POLLIN counts here too, since this point is reached with it only when the read gave no data
    // and did not fail with EAGAIN.
    if (p.revents & (POLLHUP | POLLERR | POLLIN)) {
        if (slaveOpen_)
            portClosed();
    } else if (!slaveOpen_) {
        portOpened();
    }
}

void Simulator::portOpened()
{
    slaveOpen_ = true;
    ++opens_;
    note("the program opened the port");
}

void Simulator::portClosed()
{
    slaveOpen_ = false;
    ++closes_;
    note("the program closed the port");
    // What was under way goes nowhere now.
    in_.clear();
    // A hang-up waiting in the queue is dropped together with the bytes.
    out_.clear();
    collecting_ = false;
    frame_.clear();
    transferCommand_ = -1;
    transfer_.clear();
}

void Simulator::processInput(TimePoint now)
{
    while (!in_.empty() && in_.front().at <= now) {
        const In in = in_.front();
        in_.pop_front();
        parseByte(in.byte, in.at);
    }
    // Tested after the arrived bytes are parsed, because each of them moves lastByteAt_ on.
    if (collecting_ && now - lastByteAt_ > FrameByteGap) {
        collecting_ = false;
        record(Received::Incomplete, frame_, lastByteAt_);
        note("an incomplete frame was given up");
    }
}

// The first byte decides: 0 is a wake-up byte, "O" an acknowledgement, anything else the length L
// of a frame. Inside a frame these values are plain data. The frame is complete at L + 2 bytes: 01
// 06 F9 has L = 1 and ends with the third.
void Simulator::parseByte(std::uint8_t byte, TimePoint at)
{
    if (collecting_) {
        frame_.push_back(byte);
        lastByteAt_ = at;
        if (frame_.size() == std::size_t(frame_[0]) + 2) {
            collecting_ = false;
            finishFrame(at);
        }
        return;
    }
    if (byte == 0) {
        // Zeros less than 50 ms apart form one record, whose time is that of the last zero. With
        // asleepUntilZeros at 3, the third zero wakes the device.
        if (!received_.empty() && received_.back().sort == Received::Zeros && at - lastByteAt_ < 50ms) {
            received_.back().bytes.push_back(0);
            received_.back().micros = micros(at);
            changed_.notify_all();
        } else {
            record(Received::Zeros, {0}, at);
        }
        lastByteAt_ = at;
        if (state_.asleepUntilZeros > 0 && --state_.asleepUntilZeros == 0)
            note("woken up");
        return;
    }
    if (byte == Ack) {
        record(Received::Ack, {Ack}, at);
        handleAck(at);
        return;
    }
    collecting_ = true;
    frame_ = {byte};
    lastByteAt_ = at;
}

// Since 0 does not start a frame, L is at least 1 and f[1], the command number, exists. A good
// frame ends the transfer under way, but a bad one leaves it, so a later "O" can still continue
// it.
void Simulator::finishFrame(TimePoint at)
{
    const Bytes f = frame_;
    if (!frameIsGood(f)) {
        record(Received::BadFrame, f, at);
        if (state_.asleepUntilZeros == 0 && state_.badSumAnswer != 0)
            schedule({state_.badSumAnswer}, at);
        return;
    }
    record(Received::Frame, f, at);
    if (state_.asleepUntilZeros > 0) {
        note("asleep: the frame is not answered");
        return;
    }
    transferCommand_ = -1;
    transfer_.clear();
    transferNext_ = 0;
    respond(f[1], f, 1, at);
}

void Simulator::handleAck(TimePoint at)
{
    // transferNext_ is an index from 0 and steps count from 1: after an intact first frame it is
    // 1, and "O" asks for step 2.
    if (transferCommand_ >= 0 && transferNext_ < transfer_.size()) {
        respond(transferCommand_, {}, int(transferNext_) + 1, at);
        return;
    }
    // An acknowledgement, or the last "O" of a transfer.
    transferCommand_ = -1;
    transfer_.clear();
    transferNext_ = 0;
}

std::optional<Fault> Simulator::takeFault(int command, int step, const Bytes& frame)
{
    for (Fault& f : faults_) {
        if (!f.appliesTo(command, step))
            continue;
        // The address follows the command number, high byte first: frame bytes 12 34 at positions
        // 2 and 3 give 0x1234. Later steps carry no command frame to compare.
        if (f.kind == Fault::IgnoreWrite && f.address >= 0) {
            if (step != 1 || frame.size() < 4 || ((frame[2] << 8) | frame[3]) != f.address)
                continue;
        }
        // Forever is negative and is not counted down. A spent fault stays in the list with 0,
        // which appliesTo() refuses.
        if (f.times > 0)
            --f.times;
        note("fault: " + describeFault(f));
        return f;
    }
    return std::nullopt;
}

// Builds one response in stages: pick a fault, get the answer and data, damage the data, then
// queue the bytes. Silence and AnswerByte return before the handler is called, so the command has
// no effect on the device state, and a transfer under way stays at the same step.
void Simulator::respond(int command, const Bytes& frame, int step, TimePoint at)
{
    const std::optional<Fault> fault = takeFault(command, step, frame);
    const auto is = [&](Fault::Kind k) { return fault && fault->kind == k; };
    const auto delay = [&](Fault::Kind k) { return is(k) ? std::chrono::milliseconds(fault->delayMs) : 0ms; };
    if (is(Fault::Silence))
        return;
    if (is(Fault::AnswerByte)) {
        schedule({fault->byte}, at);
        return;
    }

    std::optional<std::uint8_t> answer;
    Bytes data;
    TimePoint start = at;
    if (step == 1) {
        Response r;
        // Tested before the handlers, so that the write is acknowledged without reaching the
        // state.
        if (is(Fault::IgnoreWrite)) {
            r.answer = Ack;
        } else if (state_.unsupported.count(command)) {
            r.answer = Error;
        } else if (auto h = handlers_.find(std::uint8_t(command)); h != handlers_.end()) {
            r = h->second(state_, frame);
        } else {
            r.answer = Error;
        }
        answer = r.answer;
        start += std::chrono::milliseconds(r.delayMs);
        if (!r.frames.empty()) {
            data = r.frames.front();
            transferCommand_ = command;
            transfer_ = std::move(r.frames);
            transferNext_ = 0;
        }
    } else {
        data = transfer_[std::size_t(step - 1)];
    }

    // Stays true for the late kinds, which change the timing but not the bytes.
    bool intact = true;
    if (!data.empty() && fault) {
        switch (fault->kind) {
        case Fault::WrongSum:
            // Adding 1, with 0xFF wrapping to 0, makes the total 1 modulo 256 in place of 0.
            data.back() = std::uint8_t(data.back() + 1);
            intact = false;
            break;
        case Fault::ShortFrame:
            data.resize(std::min<std::size_t>(data.size(), std::size_t(fault->count)));
            intact = false;
            break;
        case Fault::LengthByte: {
            // The new frame gets a matching sum, so only its length is wrong. With length=4 a
            // 130-byte frame shrinks to 6 bytes: 4, the first four data bytes and the sum. A
            // larger length is filled up with zeros.
            Bytes d(fault->byte, 0);
            std::copy_n(data.begin() + 1, std::min(d.size(), data.size() - 2), d.begin());
            data = makeFrame(d);
            intact = false;
            break;
        }
        default:
            break;
        }
    }

    // count covers the answer byte too: hangup=3 sends the answer and two bytes of the frame. The
    // handler has already run, so what it did to the state stands.
    if (is(Fault::HangUp)) {
        Bytes all(data.size() + (answer ? 1 : 0));
        if (answer)
            all[0] = *answer;
        std::copy(data.begin(), data.end(), all.end() - long(data.size()));
        all.resize(std::min<std::size_t>(all.size(), std::size_t(fault->count)));
        TimePoint end = all.empty() ? start : schedule(all, start);
        scheduleHangUp(end + std::chrono::milliseconds(all.empty() ? fault->delayMs : std::max(fault->delayMs, HangUpAfterPartMs)));
        return;
    }

    // Each part starts from the time the one before it ends, so a delay also moves all that
    // follows it.
    TimePoint t = start + delay(Fault::LateAnswer);
    if (answer)
        t = schedule({*answer}, t);
    if (!data.empty()) {
        t = schedule({data.front()}, t + delay(Fault::LateLength));
        schedule(Bytes(data.begin() + 1, data.end()), t + delay(Fault::LateBody));
    }
    // A damaged frame does not move the transfer on: if step 2 was spoiled, transferNext_ stays 1
    // and the next "O" asks for step 2 again.
    if (!data.empty() && (intact || state_.ackAlwaysGetsNextFrame))
        transferNext_ = std::size_t(step);
}

// Returns when the last byte is due. Paced bytes queue behind outLineFree_, so two responses
// cannot overlap on the line; unpaced ones all get the time earliest.
Simulator::TimePoint Simulator::schedule(const Bytes& bytes, TimePoint earliest)
{
    TimePoint t = earliest;
    for (std::uint8_t b : bytes) {
        if (paced_) {
            t = std::max(t, outLineFree_) + byteTime_;
            outLineFree_ = t;
        }
        insertOut({t, b, false});
    }
    return t;
}

void Simulator::scheduleHangUp(TimePoint at) { insertOut({at, 0, true}); }

void Simulator::insertOut(const Out& out)
{
    // Inserting before the first later entry keeps entries with equal times in the order they
    // came. Unpaced bytes depend on this, and a hang-up follows bytes due at the same moment.
    auto it = std::find_if(out_.begin(), out_.end(), [&](const Out& o) { return o.due > out.due; });
    out_.insert(it, out);
}

void Simulator::sendDue(TimePoint now)
{
    while (!out_.empty() && out_.front().due <= now) {
        if (out_.front().hangUp) {
            out_.pop_front();
            closeMaster();
            return;
        }
        Bytes chunk;
        // A chunk ends at a hang-up, so the bytes queued before it are written first.
        for (auto it = out_.begin(); it != out_.end() && it->due <= now && !it->hangUp; ++it)
            chunk.push_back(it->byte);
        if (master_ < 0 || !slaveOpen_) {
            out_.erase(out_.begin(), out_.begin() + long(chunk.size()));
            note("dropped " + std::to_string(chunk.size()) + " bytes: the port is closed");
            continue;
        }
        const ssize_t n = ::write(master_, chunk.data(), chunk.size());
        if (n <= 0)
            return; // the terminal takes nothing now; later
        // The terminal may take only part of a chunk; the rest stays at the front of the queue for
        // a later round.
        out_.erase(out_.begin(), out_.begin() + n);
        addLog({0, LogEntry::ToProgram, Bytes(chunk.begin(), chunk.begin() + n), {}});
        if (std::size_t(n) < chunk.size())
            return;
    }
}

// The thread goes on after this with master_ at -1, which the other members test, until stop()
// ends it.
void Simulator::closeMaster()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    hungUp_ = true;
    slaveOpen_ = false;
    in_.clear();
    out_.clear();
    note("hung up: the line is dead");
}

std::chrono::nanoseconds Simulator::nextWait(TimePoint now) const
{
    TimePoint next = now + LongestSleep;
    if (!in_.empty())
        next = std::min(next, in_.front().at);
    if (!out_.empty())
        next = std::min(next, out_.front().due);
    // The extra millisecond takes the wake-up past the gap, since processInput() gives a frame up
    // only when more than FrameByteGap has gone by.
    if (collecting_)
        next = std::min(next, lastByteAt_ + FrameByteGap + 1ms);
    // Something already overdue gives 0 and not a negative time.
    return std::max<std::chrono::nanoseconds>(next - now, std::chrono::nanoseconds{0});
}

void Simulator::note(const std::string& text) { addLog({0, LogEntry::Note, {}, text}); }

void Simulator::addLog(LogEntry entry)
{
    // Stamped as it is written, so that the log reads in the order of time.
    entry.micros = micros(Clock::now());
    log_.push_back(std::move(entry));
    if (logCallback_)
        logCallback_(log_.back());
}

// Unlike a log entry, this carries the arrival time of the byte, which in paced mode differs from
// the time it was read.
void Simulator::record(Received::Sort sort, Bytes bytes, TimePoint at)
{
    received_.push_back({micros(at), sort, std::move(bytes)});
    changed_.notify_all();
}

std::int64_t Simulator::micros(TimePoint t) const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t - started_).count();
}

} // namespace oxasim
