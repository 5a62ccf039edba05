/*
 * Sets the system clock, converts date and time parts to and from the DOS packed form, and waits
 * on a monotonic millisecond tick. The exported functions have C linkage and share no state. Only
 * the clock setter checks its parts and reports through errno; packing and unpacking are plain bit
 * arithmetic.
 */
#include "kronlib.h"

#include "delay_wait.h"

#include <cerrno>
#include <ctime>

namespace {

// The cut to 32 bits makes the tick wrap after about 49.7 days, which delayWait allows for by
// taking unsigned differences.
std::uint32_t monotonicTick()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u
                                      + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

void shortPause()
{
    // A quarter of a millisecond: the wait stays accurate without burning a core.
    timespec ts{0, 250000};
    // A signal may end the sleep early; delayWait then just looks at the tick again.
    nanosleep(&ts, nullptr);
}

bool isLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool isRealDateTime(const DateTimeParts& dt)
{
    static const unsigned char days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (dt.Year < 1970 || dt.Month < 1 || dt.Month > 12 || dt.Day < 1)
        return false;
    // February 2000 gets 28 + 1 = 29 days, February 1900 would stay at 28.
    unsigned last = days[dt.Month - 1] + ((dt.Month == 2 && isLeap(dt.Year)) ? 1 : 0);
    return dt.Day <= last && dt.Hour < 24 && dt.Min < 60 && dt.Sec < 60;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void SETDATETIME(const DateTimeParts* dt)
{
    const DateTimeParts copy = *dt;
    if (!isRealDateTime(copy)) {
        errno = EINVAL;
        return;
    }
    // Time and date are set in one step; hundredths are 0. The parts are local time;
    // in the hour that occurs twice when summer time ends the system picks one.
    std::tm tm{};
    tm.tm_year = copy.Year - 1900;
    tm.tm_mon = copy.Month - 1;
    tm.tm_mday = copy.Day;
    tm.tm_hour = copy.Hour;
    tm.tm_min = copy.Min;
    tm.tm_sec = copy.Sec;
    tm.tm_isdst = -1;
    errno = 0;
    const std::time_t t = std::mktime(&tm);
    // -1 is also a real time, one second before the epoch, so it counts as a failure only when
    // mktime has set the errno cleared above.
    if (t == static_cast<std::time_t>(-1) && errno != 0)
        return;
    timespec ts{t, 0};
    errno = clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno;
}

__attribute__((visibility("default"))) void MPACKTIME(const DateTimeParts* dt, PackedDateTime* p)
{
    // 15 March 1998 gives (18 << 9) + (3 << 5) + 15 = 9327.
    const auto date = static_cast<std::uint16_t>(((dt->Year - 1980) << 9) + (dt->Month << 5) + dt->Day);
    // Seconds are halved to fit five bits: 13:45:31 gives 26624 + 1440 + 15 = 28079 and unpacks as
    // 13:45:30.
    const auto time = static_cast<std::uint16_t>((dt->Hour << 11) + (dt->Min << 5) + (dt->Sec >> 1));
    *p = (static_cast<PackedDateTime>(date) << 16) | time;
}

__attribute__((visibility("default"))) void MUNPACKTIME(PackedDateTime p, DateTimeParts* dt)
{
    const auto date = static_cast<std::uint16_t>(p >> 16);
    const auto time = static_cast<std::uint16_t>(p & 0xFFFFu);
    // Seven bits of year cover 1980 to 2107.
    dt->Year = static_cast<std::uint16_t>((date >> 9) + 1980);
    dt->Month = static_cast<std::uint16_t>((date >> 5) & 15);
    dt->Day = static_cast<std::uint16_t>(date & 31);
    dt->Hour = static_cast<std::uint16_t>((time >> 11) & 31);
    dt->Min = static_cast<std::uint16_t>((time >> 5) & 63);
    dt->Sec = static_cast<std::uint16_t>((time & 31) * 2);
}

__attribute__((visibility("default"))) void DELAY(std::int32_t ms)
{
    kron::delayWait(ms, monotonicTick, shortPause);
}

} // extern "C"
