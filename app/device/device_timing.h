#pragma once
// Time-outs and waits of the device link. They are written in the milliseconds the
// devices were built for; tests shrink all of them by one factor so that the same
// sequences run faster. Waits are busy loops on the tick count of platform::appClock()
// that give the CPU away briefly between looks; meanwhile the windows only paint
// (platform::PaintPendingWindows) and no other work is done.
#include <cstdint>

// 1.0 (the default) gives the real times.
void SetDeviceTimeFactor(double factor);
double DeviceTimeFactor();

// ms milliseconds scaled by the factor.
std::uint32_t DeviceMs(std::uint32_t ms);

// Milliseconds on the tick count since start, correct across the wrap of the counter.
std::uint32_t TicksSince(std::uint32_t start);

// Waits until more than ms milliseconds (scaled) have passed.
void WaitMoreThan(std::uint32_t ms);

// Sets the factor for the lifetime of the guard (tests).
class ScopedDeviceTimeFactor {
public:
    explicit ScopedDeviceTimeFactor(double factor) : old_(DeviceTimeFactor()) { SetDeviceTimeFactor(factor); }
    ~ScopedDeviceTimeFactor() { SetDeviceTimeFactor(old_); }
    ScopedDeviceTimeFactor(const ScopedDeviceTimeFactor&) = delete;
    ScopedDeviceTimeFactor& operator=(const ScopedDeviceTimeFactor&) = delete;

private:
    double old_;
};
