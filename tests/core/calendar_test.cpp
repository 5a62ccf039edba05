/*
 * Checks the weekday calculation, the carrying of seconds and days through a date and time, and
 * the text layouts for packed dates. The helpers build each input from plain numbers: parts makes
 * the six fields, pack turns them into the packed form, and expectAt compares a stepped date with
 * its expected fields. Weekdays count from Sunday as 0, so every step must keep the weekday in
 * line with the date. Several cases use values no calendar has, such as month 13 or day 0, to pin
 * down what happens to damaged data.
 */
#include "core/calendar.h"

#include <gtest/gtest.h>

#include <climits>

#include <chrono>

namespace {

// Nothing is checked for range here, so tests can build month 13, day 0 or hour 200. The explicit
// casts are needed because brace initialisation refuses to narrow an unsigned to 16 bits.
DateTimeParts parts(unsigned y, unsigned mo, unsigned d, unsigned h = 0, unsigned mi = 0, unsigned s = 0)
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

struct Moment {
    unsigned y, mo, d, h, mi, s, dow;
};

void expectAt(const vseocase& v, const Moment& m)
{
    EXPECT_EQ(v.Year, m.y);
    EXPECT_EQ(v.Month, m.mo);
    EXPECT_EQ(v.Day, m.d);
    EXPECT_EQ(v.Hour, int(m.h));
    EXPECT_EQ(v.Min, int(m.mi));
    EXPECT_EQ(v.Sec, int(m.s));
    EXPECT_EQ(v.DayOfWeek, m.dow);
}

TEST(CalcDayOfWeek, KnownDates)
{
    EXPECT_EQ(CalcDayOfWeek(1, 1, 2000), 6);
    EXPECT_EQ(CalcDayOfWeek(29, 2, 2000), 2);
    EXPECT_EQ(CalcDayOfWeek(1, 3, 1998), 0);
}

// The expected weekday comes from std::chrono, independent of the function under test. ASSERT
// stops at the first wrong day; otherwise one mistake could report up to 43830 failures.
TEST(CalcDayOfWeek, EveryDayFrom1980To2099MatchesTheCalendar)
{
    using namespace std::chrono;
    for (sys_days day = sys_days(year{1980} / January / 1); day <= sys_days(year{2099} / December / 31); day += days{1}) {
        const year_month_day ymd(day);
        const unsigned expected = weekday(day).c_encoding(); // Sunday 0
        ASSERT_EQ(CalcDayOfWeek(unsigned(ymd.day()), unsigned(ymd.month()), int(ymd.year())), expected)
            << int(ymd.year()) << "-" << unsigned(ymd.month()) << "-" << unsigned(ymd.day());
    }
}

// Only the range of the result matters here; which weekday an impossible month gives is left open.
TEST(CalcDayOfWeek, MonthOutsideTheTableGivesAWeekdayAndNoCrash)
{
    for (unsigned m : {0u, 13u, 15u, 255u, 65535u})
        EXPECT_LT(CalcDayOfWeek(1, m, 2000), 7);
}

TEST(Vseocase, AddSecondsCarriesIntoTheNextYear)
{
    vseocase v(parts(1999, 12, 31, 23, 30, 0));
    EXPECT_EQ(v.DayOfWeek, 5); // Friday
    v.AddSeconds(3600);
    // 23:30 plus one hour passes midnight, and the carry runs through day 31 and month 12 into the
    // year. The weekday goes from 5 to 6, and the next step wraps it to 0.
    expectAt(v, {2000, 1, 1, 0, 30, 0, 6});
    v.AddSeconds(24 * 3600);
    expectAt(v, {2000, 1, 2, 0, 30, 0, 0});
}

TEST(Vseocase, AddSecondsAcrossTheEndOfFebruary)
{
    vseocase leap(parts(2000, 2, 28, 23, 10, 0));
    leap.AddSeconds(3600);
    EXPECT_EQ(leap.Month, 2);
    EXPECT_EQ(leap.Day, 29);
    vseocase common(parts(1999, 2, 28, 23, 10, 0));
    common.AddSeconds(3600);
    EXPECT_EQ(common.Month, 3);
    EXPECT_EQ(common.Day, 1);
}

TEST(Vseocase, AddSecondsCarriesSecondsAndMinutes)
{
    vseocase v(parts(2005, 6, 30, 23, 59, 59));
    v.AddSeconds(1);
    expectAt(v, {2005, 7, 1, 0, 0, 0, 5});
    // 61 * 60 + 1 is 3661 seconds, so hour, minute and second each go up by exactly one.
    v.AddSeconds(61 * 60 + 1);
    expectAt(v, {2005, 7, 1, 1, 1, 1, 5});
}

// The count is passed as a negative number. Going back over the first of a month must find the
// length of the month before: 29 days for February 2000, 31 for July.
TEST(Vseocase, AddSecondsBackwardAcrossMonthEnds)
{
    vseocase march(parts(2000, 3, 1, 0, 20, 0));
    march.AddSecondsBackward(-3600);
    expectAt(march, {2000, 2, 29, 23, 20, 0, 2});
    vseocase august(parts(2003, 8, 1, 0, 20, 0));
    august.AddSecondsBackward(-3600);
    expectAt(august, {2003, 7, 31, 23, 20, 0, 4});
    vseocase newYear(parts(2001, 1, 1, 0, 0, 30));
    newYear.AddSecondsBackward(-31);
    expectAt(newYear, {2000, 12, 31, 23, 59, 59, 0});
}

TEST(Vseocase, AddSecondsBackwardOneDayKeepsTheTime)
{
    vseocase v(parts(2004, 3, 1, 13, 14, 15));
    v.AddSecondsBackward(-86400);
    expectAt(v, {2004, 2, 29, 13, 14, 15, 0});
}

TEST(Vseocase, AddSecondsBackwardTakesTheMostNegativeCount)
{
    // 2^31 seconds are 24855 days, 3 hours, 14 minutes and 8 seconds; a second count below
    // 8 needs the borrow of a minute.
    vseocase v(parts(2000, 1, 1, 0, 0, 0));
    // This count has no positive counterpart in 32 bits, so it cannot simply be negated as an int.
    // The whole days lead to 14 December 1931, and the remaining 3:14:08 before midnight give
    // 20:45:52 on the 13th.
    v.AddSecondsBackward(INT32_MIN);
    expectAt(v, {1931, 12, 13, 20, 45, 52, 0});
    vseocase w(parts(2000, 1, 1, 0, 0, 30));
    // Starting at 30 seconds, the 8 can be taken without a borrow: 22 seconds remain, and the
    // minute is 46 instead of 45.
    w.AddSecondsBackward(INT32_MIN);
    expectAt(w, {1931, 12, 13, 20, 46, 22, 0});
}

TEST(Vseocase, StepBackFiveYearsOfDays)
{
    vseocase v(parts(2000, 1, 1, 8, 0, 0));
    // 1825 is 5 * 365, but the span holds the leap day of 1996, so the walk ends on 2 January and
    // not on the 1st.
    v.StepBackDays(1825);
    expectAt(v, {1995, 1, 2, 8, 0, 0, 1});
}

TEST(Vseocase, MonthOutsideOneToTwelveGetsNoMonthCarry)
{
    vseocase fwd(parts(2000, 13, 31, 23, 0, 0));
    fwd.AddSeconds(3600);
    EXPECT_EQ(fwd.Month, 13);
    EXPECT_EQ(fwd.Day, 1);
    vseocase back(parts(2000, 0, 1, 0, 0, 0));
    back.AddSecondsBackward(-1);
    EXPECT_EQ(back.Month, 0);
    EXPECT_EQ(back.Hour, 23);
    // Impossible hours from a device are carried, not looped on forever.
    vseocase hour(parts(2000, 5, 5, 200, 99, 99));
    // Adding zero seconds still runs the carry, which brings the 200 hours below 24.
    hour.AddSeconds(0);
    EXPECT_LT(hour.Hour, 24);
}

TEST(Vseocase, GetGivesBackTheParts)
{
    const DateTimeParts in = parts(2010, 10, 10, 10, 10, 10);
    const DateTimeParts out = vseocase(in).Get();
    EXPECT_EQ(pack(in), pack(out));
}

struct LayoutCase {
    int layout;
    const char* withDate;
    const char* withoutDate;
};

class FormatPackedDateTimeTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FormatPackedDateTimeTest, Layout)
{
    const LayoutCase& c = GetParam();
    const PackedDateTime friday = pack(parts(1998, 4, 3, 7, 5, 8));
    // Day 0 alone makes the value count as no date: month, year and time are filled in, yet every
    // layout that prints anything must show dashes throughout.
    const PackedDateTime noDay = pack(parts(1998, 4, 0, 7, 5, 8));
    EXPECT_EQ(FormatPackedDateTime(friday, c.layout).toStdString(), c.withDate);
    EXPECT_EQ(FormatPackedDateTime(noDay, c.layout).toStdString(), c.withoutDate);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FormatPackedDateTimeTest,
    ::testing::Values(LayoutCase{0, "03.04.'98  07:05:08", "--.--.'--  --:--:--"},
                      LayoutCase{1, "03.04.'98", "--.--.'--"},
                      LayoutCase{2, "03.04.1998", "--.--.----"},
                      LayoutCase{3, "Pat 03.04.'98  07:05", "-----.--.'--  --:--"},
                      LayoutCase{4, "Pat 03.04.'98", "-----.--.'--"},
                      LayoutCase{5, "03.04.1998 07:05:08", "--.--.---- --:--:--"},
                      LayoutCase{6, "", ""},
                      LayoutCase{7, "", ""}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return "layout" + std::to_string(info.param.layout); });

TEST(FormatPackedDateTime, MonthZeroIsNoDateAndWeekdayNamesAreUsed)
{
    EXPECT_EQ(FormatPackedDateTime(0, 0).toStdString(), "--.--.'--  --:--:--");
    // WeekdayNames is shared by all tests, so it is put back below. EXPECT lets the test go on
    // after a mismatch, so the names are restored even then.
    const auto saved = WeekdayNames;
    WeekdayNames[5] = QStringLiteral("Fri");
    EXPECT_EQ(FormatPackedDateTime(pack(parts(1998, 4, 3, 7, 5, 8)), 4).toStdString(), "Fri 03.04.'98");
    WeekdayNames = saved;
    // A month of 13..15 from a damaged record is shown, not refused.
    EXPECT_EQ(FormatPackedDateTime(pack(parts(2001, 14, 2, 0, 0, 0)), 2).toStdString(), "02.14.2001");
}

} // namespace
