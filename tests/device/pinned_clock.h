#pragma once
// A clock for the tests that talk to the simulated devices: the system's tick and sleeps
// (the devices answer in real time), with the PC's date and time set by the test.
#include "platform/clock.h"

namespace devicetest {

class PinnedNowClock final : public platform::Clock {
public:
    explicit PinnedNowClock(const QDateTime& now) : now_(now) {}
    std::uint32_t tickCount() override { return system_.tickCount(); }
    QDateTime now() override { return now_; }
    void sleepMs(std::uint32_t ms) override { system_.sleepMs(ms); }
    void setNow(const QDateTime& t) { now_ = t; }

private:
    platform::SystemClock system_;
    QDateTime now_;
};

} // namespace devicetest
