#pragma once
// Time as the program sees it: a wrapping millisecond tick count for time-outs and
// waits, and the local wall-clock time. Tests replace the clock to run waits instantly
// and to pin "today".
#include <QDateTime>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32 like the old tick count.
    virtual std::uint32_t tickCount() = 0;
    // Local date and time.
    virtual QDateTime now() = 0;
    // Gives the thread away for about ms milliseconds (a fake clock just advances).
    virtual void sleepMs(std::uint32_t ms) = 0;
};

// The monotonic system tick and the real local time.
class SystemClock final : public Clock {
public:
    std::uint32_t tickCount() override;
    QDateTime now() override;
    void sleepMs(std::uint32_t ms) override;
};

// A clock that moves only when told to, or by the time a caller sleeps.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2000, 1, 1), QTime(12, 0)),
                       std::uint32_t startTick = 0);
    std::uint32_t tickCount() override;
    QDateTime now() override;
    void sleepMs(std::uint32_t ms) override;

    void advanceMs(std::uint32_t ms);
    void setNow(const QDateTime& t);
    // Each tickCount() call advances the tick by this many ms (0: ticks move only by
    // advanceMs/sleepMs). Busy loops on the tick count terminate with a step > 0.
    void setAutoStep(std::uint32_t ms) { autoStep_ = ms; }

private:
    QDateTime now_;
    std::uint32_t tick_;
    std::uint32_t autoStep_ = 0;
};

// The clock in use; the system clock unless a test installed another.
Clock& appClock();
// Installs c (not owned) as the clock in use; nullptr restores the system clock.
void setClock(Clock* c);

// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { setClock(&c); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace platform
