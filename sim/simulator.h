#pragma once
// A simulated OXA ammeter or portable reader on a pseudo-terminal. The program opens the
// terminal's path as its serial port; the simulator answers on the other side from its
// own thread: wake-up, identification, the command set, multi-frame transfers, with the
// faults it is asked to inject. It keeps a timestamped log of every byte each way and
// can pace its bytes at the real line speed.
#include "sim/commands.h"
#include "sim/device_state.h"
#include "sim/faults.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace oxasim {

struct LogEntry {
    enum Direction { FromProgram, ToProgram, Note };
    std::int64_t micros = 0; // since the simulator started
    Direction direction = Note;
    Bytes bytes;
    std::string note;
};

// What the program sent, as the device understood it.
struct Received {
    enum Sort {
        Frame,      // a frame with a good sum
        BadFrame,   // a frame with a bad sum
        Ack,        // a lone "O"
        Zeros,      // a run of zero bytes (the wake-up)
        Incomplete, // the start of a frame whose rest never came
    };
    std::int64_t micros = 0; // when its last byte came
    Sort sort = Frame;
    Bytes bytes;
};

class Simulator {
public:
    explicit Simulator(DeviceState state = DeviceState::ammeter(1234));
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the pseudo-terminal and starts answering. False (and *error) when it cannot.
    bool start(std::string* error = nullptr);
    void stop();
    // The terminal's path, for the program's port setting.
    const std::string& path() const { return path_; }

    // Sends (and takes) every byte in its time at the baud rate, 10 bits a byte.
    void setPaced(bool on, int baudRate = 4800);
    void addFault(const Fault& fault);
    void clearFaults();
    void setHandler(std::uint8_t command, Handler handler);

    // Runs f on the device state, with the simulator's thread held off.
    template <class F>
    auto withState(F&& f)
    {
        std::lock_guard lock(mutex_);
        return f(state_);
    }

    // The line goes dead now, as when a cable is pulled: the terminal is closed.
    void hangUp();

    std::vector<LogEntry> log() const;
    std::vector<Received> received() const;
    // The good frames received, in order.
    std::vector<Bytes> framesReceived() const;
    void clearLog();
    std::string logText() const;
    static std::string formatLogEntry(const LogEntry& entry);
    // Called from the simulator's thread for every new log entry; it must not call back
    // into the simulator.
    void setLogCallback(std::function<void(const LogEntry&)> callback);

    // Waits until pred holds for what was received, or the time-out passed.
    bool waitUntil(const std::function<bool(const std::vector<Received>&)>& pred, int timeoutMs) const;

    int portOpens() const;
    int portCloses() const;
    bool isPortOpen() const;
    bool isHungUp() const;

private:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    struct Out {
        TimePoint due;
        std::uint8_t byte = 0;
        bool hangUp = false;
    };
    struct In {
        TimePoint at;
        std::uint8_t byte = 0;
    };

    void run();
    void readMaster(TimePoint now);
    void portOpened();
    void portClosed();
    void processInput(TimePoint now);
    void parseByte(std::uint8_t byte, TimePoint at);
    void finishFrame(TimePoint at);
    void handleAck(TimePoint at);
    void respond(int command, const Bytes& frame, int step, TimePoint at);
    std::optional<Fault> takeFault(int command, int step, const Bytes& frame);
    TimePoint schedule(const Bytes& bytes, TimePoint earliest);
    void scheduleHangUp(TimePoint at);
    void insertOut(const Out& out);
    void sendDue(TimePoint now);
    void closeMaster();
    std::chrono::nanoseconds nextWait(TimePoint now) const;
    void note(const std::string& text);
    void addLog(LogEntry entry);
    void record(Received::Sort sort, Bytes bytes, TimePoint at);
    std::int64_t micros(TimePoint t) const;
    void wake();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    DeviceState state_;
    std::map<std::uint8_t, Handler> handlers_;
    std::vector<Fault> faults_;
    std::vector<LogEntry> log_;
    std::vector<Received> received_;
    std::function<void(const LogEntry&)> logCallback_;

    std::deque<In> in_;
    std::deque<Out> out_;
    bool paced_ = false;
    std::chrono::nanoseconds byteTime_{};
    TimePoint inLineFree_{};
    TimePoint outLineFree_{};

    bool collecting_ = false;
    Bytes frame_;
    TimePoint lastByteAt_{};

    int transferCommand_ = -1;
    std::vector<Bytes> transfer_;
    std::size_t transferNext_ = 0;

    int master_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    bool slaveOpen_ = false;
    int opens_ = 0;
    int closes_ = 0;
    bool hungUp_ = false;
    std::string path_;
    TimePoint started_{};
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

} // namespace oxasim
