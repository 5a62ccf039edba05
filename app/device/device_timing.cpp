/*
 * Keeps one process-wide factor for device times and builds the tick-count wait on it, so a factor
 * of 0.5 turns a limit of 2000 ms into 1000.
 */
#include "device/device_timing.h"

#include "platform/busy.h"
#include "platform/clock.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<double> timeFactor{1.0};
}

void SetDeviceTimeFactor(double factor) { timeFactor = factor > 0 ? factor : 1.0; }

double DeviceTimeFactor() { return timeFactor; }

std::uint32_t DeviceMs(std::uint32_t ms)
{
    const double f = timeFactor;
    if (f == 1.0)
        return ms;
    return static_cast<std::uint32_t>(std::llround(double(ms) * f));
}

std::uint32_t TicksSince(std::uint32_t start)
{
    // Unsigned subtraction survives the wrap: start 0xFFFFFFF0 and a count of 0x10 give 32.
    return static_cast<std::uint32_t>(platform::appClock().tickCount() - start);
}

void WaitMoreThan(std::uint32_t ms)
{
    const std::uint32_t limit = DeviceMs(ms);
    const std::uint32_t start = platform::appClock().tickCount();
    while (TicksSince(start) <= limit) {
        platform::PaintPendingWindows();
        platform::appClock().sleepMs(1);
    }
}
