/*
 * Supplies real time from the system and simulated time from two counters that move together, and
 * keeps the pointer that selects which clock appClock() returns.
 */
#include "clock.h"

#include <chrono>
#include <thread>

namespace platform {

std::uint32_t SystemClock::tickCount()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Cutting to 32 bits makes the count wrap after about 49.7 days; unsigned differences stay
    // right across one wrap.
    return static_cast<std::uint32_t>(ms);
}

QDateTime SystemClock::now() { return QDateTime::currentDateTime(); }

void SystemClock::sleepMs(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

FakeClock::FakeClock(QDateTime start, std::uint32_t startTick) : now_(std::move(start)), tick_(startTick) {}

std::uint32_t FakeClock::tickCount()
{
    // Returns the value before the step: from 0 with a step of 10, calls give 0, 10, 20, and now()
    // moves along.
    std::uint32_t t = tick_;
    if (autoStep_ != 0)
        advanceMs(autoStep_);
    return t;
}

QDateTime FakeClock::now() { return now_; }

void FakeClock::sleepMs(std::uint32_t ms) { advanceMs(ms); }

void FakeClock::advanceMs(std::uint32_t ms)
{
    tick_ += ms; // wraps like the real counter
    now_ = now_.addMSecs(ms);
}

void FakeClock::setNow(const QDateTime& t) { now_ = t; }

namespace {
SystemClock systemClock;
Clock* current = nullptr;
} // namespace

Clock& appClock() { return current ? *current : systemClock; }

void setClock(Clock* c) { current = c; }

} // namespace platform
