// Winter-time and leap-day corrections of the times of a decoded record.
#include "device/read_time_corrections.h"
#include "fake_time_table.h"
#include "image_builder.h"
#include "platform/dialogs.h"
#include "core/language_texts.h"
#include "support/numbered_texts.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <map>

using namespace imagetest;

namespace {

using devicetest::FakeTimeTable;

// Day and month of the start, then of the end: summer time from 21 March to 21 October. January,
// November and 1 March are winter in the tests that keep this row.
constexpr DstChangeDates DefaultRow{21, 3, 21, 10};
// Summer time from 1 January 02:00 to 31 December 00:59: none of the stamps of the leap
// tests is moved by the winter rule.
constexpr DstChangeDates AllSummer{1, 1, 31, 12};

// Each test fills a DataRecord, lets CorrectReadTimes change it in place and reads the stamps and
// marks back. The arguments after the record are whether it comes from a device read, the table of
// change dates by year, and the leap flag.
class CorrectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useNumberedTexts();
        // Years outside 1995 to 2030 get no row, which the tests of missing years rely on.
        for (int y = 1995; y <= 2030; ++y)
            table.rows[y] = DefaultRow;
    }
    void TearDown() override { languageTexts().SetLines({}); }

    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs useDialogs{dialogs};
    FakeTimeTable table;
};

TEST_F(CorrectionsTest, TheSummerRuleAroundTheChangeDays)
{
    // Summer begins at 02:00 on the start day and ends at 01:00 on the end day. The fixed minute
    // 30 makes hour 1 on 21 March 01:30, still winter, and hour 0 on 21 October 00:30, still
    // summer.
    const struct {
        int month, day, hour;
        bool summer;
    } cases[] = {
        {3, 20, 23, false}, {3, 21, 0, false}, {3, 21, 1, false}, {3, 21, 2, true},  {3, 22, 0, true},
        {6, 1, 12, true},   {10, 20, 23, true}, {10, 21, 0, true}, {10, 21, 1, false}, {10, 22, 0, false},
        {1, 15, 12, false}, {12, 31, 23, false},
    };
    for (const auto& c : cases) {
        const DateTimeParts p{2025, std::uint16_t(c.month), std::uint16_t(c.day), std::uint16_t(c.hour), 30, 0};
        EXPECT_EQ(IsSummerTime(p, DefaultRow), c.summer) << c.day << "." << c.month << " " << c.hour;
    }
}

// Each stamp in winter time: what moves and which mark it leaves.
TEST_F(CorrectionsTest, EachWinterStampIsMovedBackAnHourAndMarked)
{
    enum Which { End, Start, Diagram, Max1, Max2, Max3, SumMax };
    // PeriodEnd leaves two marks, bit 0x80 and SumActualShift. The sum maximum has no status bit
    // and shows only in SumMaximumShift.
    const struct {
        Which stamp;
        std::uint8_t bits;
        std::uint8_t actualShift, maximumShift;
    } cases[] = {
        {End, 0x80, 1, 0},   {Start, 0x40, 0, 0}, {Diagram, 0x20, 0, 0}, {Max1, 0x08, 0, 0},
        {Max2, 0x04, 0, 0},  {Max3, 0x02, 0, 0},  {SumMax, 0x00, 0, 1},
    };
    const PackedDateTime summer = packed(2025, 7, 1, 10, 20, 30);
    const PackedDateTime winter = packed(2025, 11, 5, 10, 20, 30);
    const PackedDateTime winterMoved = packed(2025, 11, 5, 9, 20, 30);
    for (const auto& c : cases) {
        DataRecord r;
        // Serial 5000 is above the limit of 1250 for the leap-day fix, so only the winter rule can
        // change this record.
        r.setSerialNumber(5000);
        PackedDateTime stamps[7];
        for (auto& s : stamps)
            s = summer;
        stamps[c.stamp] = winter;
        r.setPeriodEnd(stamps[End]);
        r.setPeriodStart(stamps[Start]);
        r.setDailyDiagramDate(stamps[Diagram]);
        r.setPhaseMaximumTime(1, stamps[Max1]);
        r.setPhaseMaximumTime(2, stamps[Max2]);
        r.setPhaseMaximumTime(3, stamps[Max3]);
        r.setSumMaximumTime(stamps[SumMax]);
        CorrectReadTimes(r, false, table, 0);

        // The diagram date gets its bit 0x20 but keeps its value; an hour back from 00:00 would
        // put it on the day before.
        const PackedDateTime moved = c.stamp == Diagram ? winter : winterMoved;
        EXPECT_EQ(r.RecordStatusBits(), c.bits) << c.stamp;
        EXPECT_EQ(r.SumActualShift(), c.actualShift) << c.stamp;
        EXPECT_EQ(r.SumMaximumShift(), c.maximumShift) << c.stamp;
        EXPECT_EQ(r.PeriodEnd(), c.stamp == End ? moved : summer);
        EXPECT_EQ(r.PeriodStart(), c.stamp == Start ? moved : summer);
        EXPECT_EQ(r.DailyDiagramDate(), c.stamp == Diagram ? moved : summer);
        EXPECT_EQ(r.PhaseMaximumTime(1), c.stamp == Max1 ? moved : summer);
        EXPECT_EQ(r.PhaseMaximumTime(2), c.stamp == Max2 ? moved : summer);
        EXPECT_EQ(r.PhaseMaximumTime(3), c.stamp == Max3 ? moved : summer);
        EXPECT_EQ(r.SumMaximumTime(), c.stamp == SumMax ? moved : summer);
    }
}

TEST_F(CorrectionsTest, TheHourBackCrossesDaysMonthsAndYears)
{
    // The borrow runs from the hour up to the year: 1 January 2025 00:30 becomes 31 December 2024
    // 23:30, and 1 March goes to 29 February in 1996 but 28 February in 1997. The last two rows
    // sit on the change hours: 01:00 on 21 October is already winter, 01:59:58 on 21 March still
    // is.
    const struct {
        PackedDateTime before, after;
    } cases[] = {
        {packed(2025, 1, 1, 0, 30), packed(2024, 12, 31, 23, 30)},
        {packed(1996, 3, 1, 0, 30), packed(1996, 2, 29, 23, 30)},
        {packed(1997, 3, 1, 0, 30), packed(1997, 2, 28, 23, 30)},
        {packed(2025, 10, 21, 1, 0), packed(2025, 10, 21, 0, 0)},
        {packed(2025, 3, 21, 1, 59, 58), packed(2025, 3, 21, 0, 59, 58)},
    };
    for (const auto& c : cases) {
        DataRecord r;
        r.setPeriodEnd(c.before);
        CorrectReadTimes(r, false, table, 0);
        EXPECT_EQ(r.PeriodEnd(), c.after);
        EXPECT_EQ(r.RecordStatusBits(), 0x80);
    }
}

TEST_F(CorrectionsTest, StampsWithoutADateAreNeitherLookedUpNorMoved)
{
    DataRecord r;
    // Month 0 or day 0 means no date. December is winter by the default row, so only the zero day
    // keeps PeriodStart at 12:00.
    r.setPeriodEnd(packed(2025, 0, 5, 12));
    r.setPeriodStart(packed(2025, 12, 0, 12));
    CorrectReadTimes(r, true, table, 0);
    EXPECT_EQ(r.PeriodEnd(), packed(2025, 0, 5, 12));
    EXPECT_EQ(r.PeriodStart(), packed(2025, 12, 0, 12));
    EXPECT_EQ(r.RecordStatusBits(), 0);
    EXPECT_TRUE(table.checks.empty());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(CorrectionsTest, EveryStampUsesTheRowOfItsOwnYear)
{
    // By the default row 1 December 2024 10:00 would become 09:00, so an unmoved PeriodStart
    // proves that the row of 2024 was used.
    table.rows[2024] = AllSummer;
    DataRecord r;
    r.setPeriodStart(packed(2024, 12, 1, 10)); // summer by its own row
    r.setPeriodEnd(packed(2025, 1, 10, 10));   // winter by the default row
    CorrectReadTimes(r, false, table, 0);
    EXPECT_EQ(r.PeriodStart(), packed(2024, 12, 1, 10));
    EXPECT_EQ(r.PeriodEnd(), packed(2025, 1, 10, 9));
    EXPECT_EQ(r.RecordStatusBits(), 0x80);
    // Only a device read shows the errors of the year check, and only for PeriodEnd.
    ASSERT_EQ(table.checks.size(), 2u);
    // An entry holds the year and whether errors are shown. PeriodEnd is checked before
    // PeriodStart, so 2025 comes first.
    EXPECT_EQ(table.checks[0], std::make_pair(2025, false));
    EXPECT_EQ(table.checks[1], std::make_pair(2024, false));
    table.checks.clear();
    DataRecord again;
    again.setPeriodStart(packed(2024, 12, 1, 10));
    again.setPeriodEnd(packed(2025, 1, 10, 10));
    CorrectReadTimes(again, true, table, 0);
    EXPECT_EQ(table.checks[0], std::make_pair(2025, true));
    EXPECT_EQ(table.checks[1], std::make_pair(2024, false));
}

TEST_F(CorrectionsTest, MissingYearsAreAskedAboutOnlyForADeviceRead)
{
    table.rows.erase(2031);
    // A row with a zero in it counts as missing, just like 2031, which has no row at all.
    table.rows[2032] = {0, 3, 21, 10}; // a change date missing
    // PeriodEnd and the sum maximum share 2031, so the question has a duplicate to drop. Every run
    // needs a new record because the corrections change the one they are given.
    auto record = [] {
        DataRecord r;
        r.setPeriodEnd(packed(2031, 1, 10, 10));
        r.setPeriodStart(packed(2032, 1, 10, 10));
        r.setSumMaximumTime(packed(2031, 2, 1, 10));
        return r;
    };

    // Not asked: the stamps of the missing years stay as they are, nothing is shown.
    DataRecord quiet = record();
    CorrectReadTimes(quiet, false, table, 0);
    EXPECT_EQ(quiet.PeriodEnd(), packed(2031, 1, 10, 10));
    EXPECT_EQ(quiet.RecordStatusBits(), 0);
    EXPECT_TRUE(dialogs.shown().empty());

    // Asked, No: the same, after the question naming each missing year once.
    dialogs.answer(platform::mrNo);
    DataRecord no = record();
    CorrectReadTimes(no, true, table, 0);
    EXPECT_EQ(no.PeriodEnd(), packed(2031, 1, 10, 10));
    EXPECT_EQ(no.SumMaximumShift(), 0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("T838\nT839 2031,2032,\nT840"));
    EXPECT_EQ(dialogs.shown()[0].buttons, platform::mbYesNo);
    EXPECT_EQ(table.shows, 0);

    // Asked, Yes: the time management window is shown; the user completes the table
    // there, and the corrections start again with the rows.
    dialogs.clear();
    dialogs.answer(platform::mrYes);
    // The rows must be there when the window returns, or the second pass would ask again.
    table.onShow = [this] {
        table.rows[2031] = DefaultRow;
        table.rows[2032] = DefaultRow;
    };
    DataRecord yes = record();
    CorrectReadTimes(yes, true, table, 0);
    EXPECT_EQ(table.shows, 1);
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(yes.PeriodEnd(), packed(2031, 1, 10, 9));
    EXPECT_EQ(yes.PeriodStart(), packed(2032, 1, 10, 9));
    EXPECT_EQ(yes.SumMaximumTime(), packed(2031, 2, 1, 9));
    // 0x80 for PeriodEnd joined with 0x40 for PeriodStart; the sum maximum adds no bit.
    EXPECT_EQ(yes.RecordStatusBits(), 0xC0);
    EXPECT_EQ(yes.SumMaximumShift(), 1);
}

TEST_F(CorrectionsTest, YesAgainAndAgainAsksAgainWhileTheYearStaysMissing)
{
    table.rows.erase(2040);
    // Nothing fills the table on show here, so 2040 stays missing after each Yes. Only No ends the
    // loop: Yes, Yes, No makes three questions and two shows.
    dialogs.answer(platform::mrYes).answer(platform::mrYes).answer(platform::mrNo);
    DataRecord r;
    r.setPeriodEnd(packed(2040, 1, 1, 10));
    CorrectReadTimes(r, true, table, 0);
    EXPECT_EQ(table.shows, 2);
    EXPECT_EQ(dialogs.messages().size(), 3);
    EXPECT_EQ(r.PeriodEnd(), packed(2040, 1, 1, 10));
}

// The leapFlag goes in as the last argument. The moved field tells whether the stamps from 1 March
// on are expected one day earlier.
struct LeapCase {
    const char* name;
    std::int32_t serial;
    PackedDateTime start, end;
    std::uint8_t leapFlag;
    bool moved;
};

TEST_F(CorrectionsTest, TheLeapDayFixOfOldDevices)
{
    for (int y = 1995; y <= 2030; ++y)
        table.rows[y] = AllSummer;
    // The fix needs a serial from 1 to 1250, a start in 1996 before 29 February, an end in the
    // same year and a leap flag of 0, all together. The first two rows meet this at the edges,
    // serials 1250 and 1 and a start on 28 February; each later row breaks one condition.
    const LeapCase cases[] = {
        {"serial 1250", 1250, packed(1996, 1, 15), packed(1996, 3, 10, 12), 0, true},
        {"serial 1", 1, packed(1996, 2, 28), packed(1996, 3, 10, 12), 0, true},
        {"serial 1251", 1251, packed(1996, 1, 15), packed(1996, 3, 10, 12), 0, false},
        {"serial 0", 0, packed(1996, 1, 15), packed(1996, 3, 10, 12), 0, false},
        {"start on 29 February", 1000, packed(1996, 2, 29), packed(1996, 3, 10, 12), 0, false},
        {"start in March", 1000, packed(1996, 3, 1), packed(1996, 3, 10, 12), 0, false},
        {"start in 1997", 1000, packed(1997, 1, 15), packed(1997, 3, 10, 12), 0, false},
        {"end in another year", 1000, packed(1996, 1, 15), packed(1997, 3, 10, 12), 0, false},
        {"leap flag set", 1000, packed(1996, 1, 15), packed(1996, 3, 10, 12), 1, false},
    };
    for (const LeapCase& c : cases) {
        DataRecord r;
        r.setSerialNumber(c.serial);
        r.setPeriodStart(c.start);
        r.setPeriodEnd(c.end);
        // The maxima lie on both sides of the leap day: 20 February stays in every case, while in
        // the moved ones 5 March becomes 4 March and 1 March 00:30 becomes 29 February 00:30.
        r.setPhaseMaximumTime(1, packed(1996, 2, 20, 8));
        r.setPhaseMaximumTime(2, packed(1996, 3, 5, 8));
        r.setPhaseMaximumTime(3, packed(1996, 3, 1, 0, 30));
        r.setSumMaximumTime(packed(1996, 3, 5, 9));
        r.setDailyDiagramDate(packed(1996, 3, 8));
        CorrectReadTimes(r, false, table, c.leapFlag);
        const DataRecord untouched = [&] {
            DataRecord u;
            u.setPeriodEnd(c.end);
            return u;
        }();
        EXPECT_EQ(r.PeriodStart(), c.start) << c.name;
        EXPECT_EQ(r.PhaseMaximumTime(1), packed(1996, 2, 20, 8)) << c.name;
        if (c.moved) {
            DateTimeParts e = parts(c.end);
            // Taking 1 from the day is enough because the moved cases end on 10 March; an end on 1
            // March would give day 0 here.
            EXPECT_EQ(r.PeriodEnd(), packed(e.Year, e.Month, e.Day - 1, e.Hour)) << c.name;
            EXPECT_EQ(r.PhaseMaximumTime(2), packed(1996, 3, 4, 8)) << c.name;
            EXPECT_EQ(r.PhaseMaximumTime(3), packed(1996, 2, 29, 0, 30)) << c.name;
            EXPECT_EQ(r.SumMaximumTime(), packed(1996, 3, 4, 9)) << c.name;
            EXPECT_EQ(r.DailyDiagramDate(), packed(1996, 3, 7)) << c.name;
        } else {
            EXPECT_EQ(r.PeriodEnd(), untouched.PeriodEnd()) << c.name;
            EXPECT_EQ(r.PhaseMaximumTime(2), packed(1996, 3, 5, 8)) << c.name;
            EXPECT_EQ(r.DailyDiagramDate(), packed(1996, 3, 8)) << c.name;
        }
        // Unlike the winter rule, the leap-day fix leaves no mark in the record.
        EXPECT_EQ(r.RecordStatusBits(), 0) << c.name;
    }
}

TEST_F(CorrectionsTest, TheDiagramDateFollowsOnlyAPeriodEndFromMarchOn)
{
    for (int y = 1995; y <= 2030; ++y)
        table.rows[y] = AllSummer;
    DataRecord r;
    r.setSerialNumber(1000);
    r.setPeriodStart(packed(1996, 1, 15));
    // Serial, start and flag meet the fix, but the end lies before March. An end in March would
    // have taken the diagram date to 7 March.
    r.setPeriodEnd(packed(1996, 2, 27, 12));
    r.setDailyDiagramDate(packed(1996, 3, 8));
    CorrectReadTimes(r, false, table, 0);
    EXPECT_EQ(r.PeriodEnd(), packed(1996, 2, 27, 12));
    EXPECT_EQ(r.DailyDiagramDate(), packed(1996, 3, 8));
}

TEST_F(CorrectionsTest, TheLeapDayFixLooksAtTheTimesAfterTheWinterShift)
{
    // 1 March 1996 00:30 in winter time becomes 29 February 23:30 first; the end is then
    // in February, so the diagram date in March stays.
    DataRecord r;
    r.setSerialNumber(1000);
    r.setPeriodStart(packed(1996, 1, 15, 12));
    r.setPeriodEnd(packed(1996, 3, 1, 0, 30));
    r.setDailyDiagramDate(packed(1996, 3, 1));
    // In the reverse order the end would first lose a day, to 29 February 00:30, then an hour, to
    // 28 February 23:30, and the diagram date would fall to 29 February.
    CorrectReadTimes(r, false, table, 0);
    EXPECT_EQ(r.PeriodEnd(), packed(1996, 2, 29, 23, 30));
    EXPECT_EQ(r.PeriodStart(), packed(1996, 1, 15, 11));
    EXPECT_EQ(r.DailyDiagramDate(), packed(1996, 3, 1));
    EXPECT_EQ(r.RecordStatusBits(), 0x80 | 0x40 | 0x20);
}

} // namespace
