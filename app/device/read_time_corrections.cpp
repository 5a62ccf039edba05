/*
 * Corrects the time stamps of a decoded record in two passes. The first sorts the seven stamps
 * into summer and winter by the time table, if need be asking the user to complete the table and
 * sorting again, and then moves the winter stamps back an hour and marks them. The second takes a
 * day off stamps from March on for a range of serial numbers in a leap year. The second pass reads
 * the record again, so it works on stamps the first has already moved.
 */
#include "device/read_time_corrections.h"

#include "core/calendar.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <array>
#include <vector>

namespace {

// Must equal the number of Stamp values, which index the summer array. Max1Stamp to Max3Stamp must
// stay consecutive, because the phase loop computes Max1Stamp + p.
constexpr int StampCount = 7;
constexpr int MaxMissingYears = 7;
// Seven years of four digits with their commas take 35 characters, so the cut in text() does not
// shorten them.
constexpr int MissingYearsTextLength = 80;
constexpr std::int32_t OneHour = 3600;
constexpr std::int32_t OneDay = 86400;

// The stamps in the order they are looked at.
enum Stamp { PeriodEndStamp, PeriodStartStamp, DiagramDateStamp, Max1Stamp, Max2Stamp, Max3Stamp, SumMaxStamp };

PackedDateTime stampOf(const DataRecord& r, int s)
{
    switch (s) {
    case PeriodEndStamp: return r.PeriodEnd();
    case PeriodStartStamp: return r.PeriodStart();
    case DiagramDateStamp: return r.DailyDiagramDate();
    case Max1Stamp: return r.PhaseMaximumTime(1);
    case Max2Stamp: return r.PhaseMaximumTime(2);
    case Max3Stamp: return r.PhaseMaximumTime(3);
    default: return r.SumMaximumTime();
    }
}

void setStamp(DataRecord& r, int s, PackedDateTime p)
{
    switch (s) {
    case PeriodEndStamp: r.setPeriodEnd(p); break;
    case PeriodStartStamp: r.setPeriodStart(p); break;
    case DiagramDateStamp: r.setDailyDiagramDate(p); break;
    case Max1Stamp: r.setPhaseMaximumTime(1, p); break;
    case Max2Stamp: r.setPhaseMaximumTime(2, p); break;
    case Max3Stamp: r.setPhaseMaximumTime(3, p); break;
    default: r.setSumMaximumTime(p); break;
    }
}

// Moves a stamp back by seconds through the calendar, with every borrow. A stamp without
// a date (month or day 0) stays as it is: there is nothing to borrow from. (Impossible
// dates never get here: the decoder stores them as 0.)
void moveBack(DataRecord& r, int s, std::int32_t seconds)
{
    const DateTimeParts before = UnpackDateTime(stampOf(r, s));
    if (before.Month == 0 || before.Day == 0)
        return;
    vseocase scratch(before);
    // The borrow can run through the whole date: 1 January 2023 00:20 less 3600 seconds is 31
    // December 2022 23:20.
    scratch.AddSecondsBackward(-seconds);
    setStamp(r, s, PackDateTime(scratch.Get()));
}

struct MissingYears {
    std::vector<std::uint16_t> years;
    // Keeps each year once, in the order found. With seven stamps there are at most seven
    // different years, so the limit drops none.
    void add(std::uint16_t year)
    {
        for (std::uint16_t y : years)
            if (y == year)
                return;
        if (int(years.size()) < MaxMissingYears)
            years.push_back(year);
    }
    QString text() const
    {
        QString t;
        for (std::uint16_t y : years)
            t += QString::number(y) + QLatin1Char(',');
        return t.left(MissingYearsTextLength);
    }
};

} // namespace

// Only the hour counts on the two change days. With changes on 31 March and 27 October, 31 March
// 01:59 is winter and 02:00 summer, while 27 October 00:59 is summer and 01:00 winter. The first
// term expects the summer change in an earlier month than the winter change.
bool IsSummerTime(const DateTimeParts& stamp, const DstChangeDates& d)
{
    const unsigned M = stamp.Month, D = stamp.Day, H = stamp.Hour;
    const unsigned Ms = d.Mesicletni, Ds = d.Denletni, Mw = d.Mesiczimni, Dw = d.Denzimni;
    return (Ms < M && M < Mw) || (M == Ms && D > Ds) || (M == Mw && D < Dw) || (M == Ms && D == Ds && H >= 2) ||
           (M == Mw && D == Dw && H == 0);
}

void CorrectReadTimes(DataRecord& record, bool ask, DstTimeTable& table, std::uint8_t deviceLeapFlag)
{
    std::array<bool, StampCount> summer{};
    for (;;) {
        // Summer means "do not move", so a stamp without a date or without usable change dates
        // stays as it is. Each round starts afresh because the user may have changed the table.
        summer.fill(true);
        MissingYears missing;
        for (int s = 0; s < StampCount; ++s) {
            const DateTimeParts parts = UnpackDateTime(stampOf(record, s));
            if (parts.Month == 0 || parts.Day == 0)
                continue;
            // This check also puts the table on the year's row, which LoadDstChangeDates reads
            // below, so the two calls must stay in this order for each stamp. Errors are shown for
            // one stamp only, not up to seven times.
            const std::uint8_t flags = table.CheckTimeTableYear(parts.Year, ask && s == PeriodEndStamp);
            if (flags == YearRowMissing || (flags & ChangeDateMissing)) {
                missing.add(parts.Year);
                continue;
            }
            summer[std::size_t(s)] = IsSummerTime(parts, table.LoadDstChangeDates());
        }
        if (missing.years.empty() || !ask)
            break;
        const int answer = ShowMessageBox(lt(838) + QLatin1Char('\n') + lt(839) + QLatin1Char(' ') + missing.text() +
                                              QLatin1Char('\n') + lt(840),
                                          platform::mkWarning, platform::mbYesNo);
        if (answer != platform::mrYes)
            break;
        table.ShowTimeManagement();
    }

    // The winter shift.
    if (!summer[PeriodEndStamp]) {
        moveBack(record, PeriodEndStamp, OneHour);
        record.setRecordStatusBits(record.RecordStatusBits() | rsPeriodEndMoved);
        record.setSumActualShift(1);
    }
    if (!summer[PeriodStartStamp]) {
        moveBack(record, PeriodStartStamp, OneHour);
        record.setRecordStatusBits(record.RecordStatusBits() | rsPeriodStartMoved);
    }
    // The diagram date is marked but not moved by the hour.
    if (!summer[DiagramDateStamp])
        record.setRecordStatusBits(record.RecordStatusBits() | rsDiagramDayWinter);
    static constexpr std::uint8_t maximumBits[3] = {rsPhase1MaxMoved, rsPhase2MaxMoved, rsPhase3MaxMoved};
    for (int p = 0; p < 3; ++p) {
        if (!summer[std::size_t(Max1Stamp + p)]) {
            moveBack(record, Max1Stamp + p, OneHour);
            record.setRecordStatusBits(record.RecordStatusBits() | maximumBits[p]);
        }
    }
    if (!summer[SumMaxStamp]) {
        moveBack(record, SumMaxStamp, OneHour);
        record.setSumMaximumShift(1);
    }

    // The leap-day fix of the devices that do not know 29 February.
    const std::int32_t serial = record.SerialNumber();
    // Read after the winter shift, so the tests below see the moved dates.
    const DateTimeParts start = UnpackDateTime(record.PeriodStart());
    const DateTimeParts end = UnpackDateTime(record.PeriodEnd());
    // The period must start by 28 February and end in the same year; otherwise it does not span
    // the missing day from its start.
    const bool applies = serial >= FirstLeapBlindSerial && serial <= LastLeapBlindSerial && start.Year % 4 == 0 &&
                         start.Year == end.Year && (start.Month == 1 || (start.Month == 2 && start.Day <= 28)) &&
                         deviceLeapFlag == 0;
    if (!applies)
        return;
    // The month before the move decides about the diagram date. A period end on 1 March 2024
    // becomes 29 February, yet a diagram date in March is still moved with it.
    const std::uint16_t endMonthBefore = end.Month;
    if (end.Month >= 3)
        moveBack(record, PeriodEndStamp, OneDay);
    // Each maximum is tested by itself, since one reached in January or February lies before the
    // missing day. A stamp without a date has month 0 and is passed over.
    for (int s : {Max1Stamp, Max2Stamp, Max3Stamp, SumMaxStamp})
        if (UnpackDateTime(stampOf(record, s)).Month >= 3)
            moveBack(record, s, OneDay);
    if (UnpackDateTime(record.DailyDiagramDate()).Month >= 3 && endMonthBefore >= 3)
        moveBack(record, DiagramDateStamp, OneDay);
}
