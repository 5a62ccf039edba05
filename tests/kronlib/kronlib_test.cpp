/*
 * Tests the packing of date and time into 32 bits, the waiting routine and the setting of the
 * system clock. The packing tests go through pack and unpack; the wait tests drive kron::delayWait
 * with a made-up tick, apart from one that uses real time. The clock tests rely on the
 * clock_settime defined here, which either logs the request in clockSets or fails with
 * clockSetErrno. Both variables are shared, so each clock test sets them before its first call.
 */
#include "kronlib.h"
#include "delay_wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <ctime>
#include <vector>

// The test program stands in for the system's clock setter, so that no test ever
// touches the real clock: the library's call binds to this definition.
namespace {
std::vector<timespec> clockSets;
// 0 lets a call succeed; another value becomes errno and the call returns -1 without being logged.
int clockSetErrno = 0;
} // namespace

// C linkage and global scope give this function the symbol name the library calls; in the unnamed
// namespace it would not replace the real one.
extern "C" int clock_settime(clockid_t id, const timespec* ts)
{
    if (id != CLOCK_REALTIME) {
        errno = EINVAL;
        return -1;
    }
    if (clockSetErrno != 0) {
        errno = clockSetErrno;
        return -1;
    }
    clockSets.push_back(*ts);
    return 0;
}

namespace {

DateTimeParts parts(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s)
{
    return DateTimeParts{std::uint16_t(y), std::uint16_t(mo), std::uint16_t(d),
                         std::uint16_t(h), std::uint16_t(mi), std::uint16_t(s)};
}

PackedDateTime pack(const DateTimeParts& dt)
{
    PackedDateTime p = 0;
    MPACKTIME(&dt, &p);
    return p;
}

DateTimeParts unpack(PackedDateTime p)
{
    DateTimeParts dt{};
    MUNPACKTIME(p, &dt);
    return dt;
}

void expectParts(const DateTimeParts& dt, unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s)
{
    EXPECT_EQ(dt.Year, y);
    EXPECT_EQ(dt.Month, mo);
    EXPECT_EQ(dt.Day, d);
    EXPECT_EQ(dt.Hour, h);
    EXPECT_EQ(dt.Min, mi);
    EXPECT_EQ(dt.Sec, s);
}

TEST(DateTimeParts, IsSixWordsInOrder)
{
    EXPECT_EQ(sizeof(DateTimeParts), 12u);
    EXPECT_EQ(offsetof(DateTimeParts, Year), 0u);
    EXPECT_EQ(offsetof(DateTimeParts, Month), 2u);
    EXPECT_EQ(offsetof(DateTimeParts, Day), 4u);
    EXPECT_EQ(offsetof(DateTimeParts, Hour), 6u);
    EXPECT_EQ(offsetof(DateTimeParts, Min), 8u);
    EXPECT_EQ(offsetof(DateTimeParts, Sec), 10u);
}

TEST(PackTime, LastSecondOf2099)
{
    const PackedDateTime p = pack(parts(2099, 12, 31, 23, 59, 59));
    // The date is the high word, with the year counted from 1980, so 2099 is 119. The time is the
    // low word, with seconds in steps of two: 59 is kept as 29 and comes back as 58.
    EXPECT_EQ(p >> 16, 119u * 512 + 12 * 32 + 31);
    EXPECT_EQ(p & 0xFFFF, 23u * 2048 + 59 * 32 + 29);
    expectParts(unpack(p), 2099, 12, 31, 23, 59, 58);
}

TEST(PackTime, TimeWordComesFirstInMemory)
{
    const PackedDateTime p = pack(parts(1998, 4, 3, 7, 5, 8));
    // The byte order expected here is that of a little-endian machine, where the low word of the
    // value lies first.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
    const unsigned time = 7u * 2048 + 5 * 32 + 4;
    const unsigned date = 18u * 512 + 4 * 32 + 3;
    EXPECT_EQ(bytes[0], time & 0xFF);
    EXPECT_EQ(bytes[1], time >> 8);
    EXPECT_EQ(bytes[2], date & 0xFF);
    EXPECT_EQ(bytes[3], date >> 8);
}

// The parts are added, not OR-ed: 5 * 32 + 32 equals 6 * 32, so the month becomes 6 and the day 0.
// An OR would leave month 5, whose lowest bit is already set.
TEST(PackTime, OutOfRangePartsSpillIntoNeighbours)
{
    // Day 32 raises the month by one; second 64 (32 two-second steps) carries into the minute.
    expectParts(unpack(pack(parts(2001, 5, 32, 0, 0, 0))), 2001, 6, 0, 0, 0, 0);
    expectParts(unpack(pack(parts(2001, 5, 1, 10, 20, 64))), 2001, 5, 1, 10, 21, 0);
    // A year before 1980 wraps the date word: 1979 becomes 1980 + 127.
    EXPECT_EQ(unpack(pack(parts(1979, 1, 1, 0, 0, 0))).Year, 2107);
}

TEST(UnpackTime, ZeroIsNoDate)
{
    expectParts(unpack(0), 1980, 0, 0, 0, 0, 0);
}

TEST(UnpackTime, AllSecondBitsGiveSixtyTwo)
{
    // Five set bits are 31, doubled to 62. Unpacking does not clamp, so the fields below reach
    // values no clock or calendar has.
    EXPECT_EQ(unpack(0x001F).Sec, 62);
    EXPECT_EQ(unpack(0xFFFFFFFFu).Year, 2107);
    EXPECT_EQ(unpack(0xFFFFFFFFu).Month, 15);
    EXPECT_EQ(unpack(0xFFFFFFFFu).Hour, 31);
    EXPECT_EQ(unpack(0xFFFFFFFFu).Min, 63);
}

TEST(PackTime, RoundTripOfEveryDateAndEveryTime)
{
    // The day runs to 31 in every month, 31 February included, as packing knows nothing of month
    // lengths.
    for (unsigned y = 1980; y <= 2107; ++y)
        for (unsigned m = 1; m <= 12; ++m)
            for (unsigned d = 1; d <= 31; ++d) {
                const DateTimeParts dt = parts(y, m, d, 13, 47, 22);
                const DateTimeParts back = unpack(pack(dt));
                ASSERT_TRUE(back.Year == y && back.Month == m && back.Day == d) << y << "-" << m << "-" << d;
            }
    for (unsigned h = 0; h < 24; ++h)
        for (unsigned mi = 0; mi < 60; ++mi)
            for (unsigned s = 0; s < 60; ++s) {
                const DateTimeParts back = unpack(pack(parts(2024, 2, 29, h, mi, s)));
                // An odd second loses its lowest bit, hence the mask in the expected value.
                ASSERT_TRUE(back.Hour == h && back.Min == mi && back.Sec == (s & ~1u)) << h << ":" << mi << ":" << s;
            }
}

TEST(Delay, WrappingTickDoesNotEndTheWaitEarly)
{
    std::uint32_t tick = 0xFFFFFF00u; // wraps 256 ms into the wait
    std::uint32_t looks = 0;
    // The last argument is the idle step and alone moves the made-up clock. The wait ends 8 ms
    // short of the 1000 asked for, after 992 steps, although the tick passes through 0 on the way.
    kron::delayWait(1000, [&] { return tick; }, [&] { tick += 1; ++looks; });
    const std::uint32_t elapsed = tick - 0xFFFFFF00u;
    EXPECT_EQ(elapsed, 992u);
    EXPECT_EQ(looks, 992u);
}

TEST(Delay, ShortAndNegativeWaitsReturnAtOnce)
{
    // Less 8 ms, these all come to 0 or below. INT32_MIN + 7 is the largest value for which that
    // subtraction overflows; wrapped, it would be a huge wait, and since the tick here stands
    // still, the loop would not end.
    for (std::int32_t ms : {8, 1, 0, -1, -1000, INT32_MIN, INT32_MIN + 7}) {
        int looks = 0;
        kron::delayWait(ms, [&] { ++looks; return 0u; }, [] {});
        EXPECT_EQ(looks, 0) << ms;
    }
}

TEST(Delay, RealWaitLastsAtLeastMsMinusEight)
{
    using namespace std::chrono;
    // Counted in whole milliseconds of the monotonic clock, like the library's tick.
    auto tick = [] { return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(); };
    const auto start = tick();
    DELAY(1000);
    const auto waited = tick() - start;
    EXPECT_GE(waited, 992);
    // The upper bound is wide, to leave room for a busy machine.
    EXPECT_LT(waited, 3000);
    const auto again = tick();
    DELAY(8);
    DELAY(-5);
    EXPECT_LT(tick() - again, 5);
}

TEST(SetDateTime, SetsTheLocalTimeAndReportsSuccess)
{
    clockSets.clear();
    clockSetErrno = 0;
    const DateTimeParts dt = parts(2026, 7, 14, 9, 30, 15);
    // A junk value shows that success sets errno to 0 and does not merely leave it alone.
    errno = 12345;
    SETDATETIME(&dt);
    EXPECT_EQ(errno, 0);
    ASSERT_EQ(clockSets.size(), 1u);
    std::tm tm{};
    const std::time_t t = clockSets[0].tv_sec;
    // Converting back to local time makes the check independent of the time zone the test runs in.
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2026);
    EXPECT_EQ(tm.tm_mon + 1, 7);
    EXPECT_EQ(tm.tm_mday, 14);
    EXPECT_EQ(tm.tm_hour, 9);
    EXPECT_EQ(tm.tm_min, 30);
    EXPECT_EQ(tm.tm_sec, 15);
    EXPECT_EQ(clockSets[0].tv_nsec, 0);
}

TEST(SetDateTime, RefusalIsVisibleInErrno)
{
    clockSets.clear();
    // EPERM is what clock_settime reports to a process without the right to set the clock.
    clockSetErrno = EPERM;
    const DateTimeParts dt = parts(2026, 7, 14, 9, 30, 15);
    SETDATETIME(&dt);
    EXPECT_EQ(errno, EPERM);
    clockSetErrno = 0;
}

TEST(SetDateTime, ImpossibleDatesAreNotSet)
{
    clockSets.clear();
    clockSetErrno = 0;
    // One impossible part per case; 2100 is no leap year despite dividing by 4. mktime would roll
    // such dates over, 31 February to 3 March, so they must be refused with EINVAL before the
    // clock is touched.
    for (const DateTimeParts& dt : {parts(2026, 2, 31, 0, 0, 0), parts(2100, 2, 29, 0, 0, 0),
                                    parts(2026, 13, 1, 0, 0, 0), parts(2026, 1, 0, 0, 0, 0),
                                    parts(2026, 1, 1, 24, 0, 0), parts(2026, 1, 1, 0, 60, 0),
                                    parts(2026, 1, 1, 0, 0, 60)}) {
        errno = 0;
        SETDATETIME(&dt);
        EXPECT_EQ(errno, EINVAL) << dt.Year << "-" << dt.Month << "-" << dt.Day;
    }
    EXPECT_TRUE(clockSets.empty());
    // The valid leap day is the counterpart: its single entry in the log also confirms that the
    // refused dates left none.
    const DateTimeParts leap = parts(2024, 2, 29, 0, 0, 0);
    SETDATETIME(&leap);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(clockSets.size(), 1u);
}

} // namespace
