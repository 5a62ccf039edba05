// The packed date-time of the records (kronlib's MPACKTIME and MUNPACKTIME) and the
// calendar's arithmetic on it. Input: [packed: 4 bytes, little-endian][n: 4 bytes][layout].
// Unpacking and packing again gives the same word; a real date-time moved by n seconds
// forwards, backwards or by days lands where the Gregorian calendar says (from 1901 to
// 2099, where the devices' leap rule is right), with its weekday.
#include "fuzz_support.h"

#include "core/calendar.h"
#include "kronlib.h"

#include <QDateTime>
#include <cstring>

using fuzzsupport::Check;

namespace {

std::uint32_t le32(const std::uint8_t* b)
{
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

bool isRealDateTime(const DateTimeParts& d)
{
    return d.Month >= 1 && d.Month <= 12 && d.Day >= 1 && int(d.Day) <= DaysInMonth(d.Month, d.Year) && d.Hour < 24
        && d.Min < 60 && d.Sec < 60 && d.Year <= 2099;
}

QDateTime asUtc(const DateTimeParts& d)
{
    return QDateTime(QDate(d.Year, d.Month, d.Day), QTime(d.Hour, d.Min, d.Sec), Qt::UTC);
}

// The moved date-time matches expected wherever the calendar rule holds.
void checkMoved(const vseocase& moved, const QDateTime& expected, const char* what)
{
    const QDate e = expected.date();
    if (e.year() < 1901 || e.year() > 2099)
        return;
    const DateTimeParts got = moved.Get();
    const QTime t = expected.time();
    Check(got.Year == e.year() && got.Month == e.month() && got.Day == e.day() && got.Hour == t.hour()
              && got.Min == t.minute() && got.Sec == t.second(),
          what);
    if (e.year() >= 1980)
        Check(moved.DayOfWeek == e.dayOfWeek() % 7, "a moved date-time has the wrong weekday");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return 0;
    const PackedDateTime packed = le32(data);
    std::int32_t n = 0;
    const std::uint32_t raw = le32(data + 4);
    std::memcpy(&n, &raw, sizeof n);
    const int layout = data[8] % 8;

    DateTimeParts parts{};
    MUNPACKTIME(packed, &parts);
    PackedDateTime again = 0;
    MPACKTIME(&parts, &again);
    Check(again == packed, "unpacking and packing again gives another word");

    const QString text = FormatPackedDateTime(packed, layout);
    static const int widths[] = {19, 9, 10, -1, -1, 19, 0, 0};
    if (widths[layout] >= 0)
        Check(text.size() == widths[layout], "a date-time text has another width than its layout");

    // Any parts, however wrong, move without a fault.
    {
        vseocase v(parts);
        v.AddSeconds(n & 0x7FFFFFFF);
        vseocase w(parts);
        w.AddSecondsBackward(n);
        vseocase d(parts);
        d.StepBackDays(std::int32_t(raw % 100000));
    }
    if (!isRealDateTime(parts))
        return 0;
    const QDateTime start = asUtc(parts);
    Check(CalcDayOfWeek(parts.Day, parts.Month, parts.Year) == start.date().dayOfWeek() % 7,
          "the weekday of a date is wrong");

    vseocase forward(parts);
    forward.AddSeconds(n & 0x7FFFFFFF);
    checkMoved(forward, start.addSecs(n & 0x7FFFFFFF), "moving forwards lands elsewhere");

    vseocase backward(parts);
    backward.AddSecondsBackward(n);
    checkMoved(backward, start.addSecs(n), "moving by seconds lands elsewhere");

    const std::int32_t days = std::int32_t(raw % 100000);
    vseocase back(parts);
    back.StepBackDays(days);
    checkMoved(back, start.addDays(-days), "stepping back days lands elsewhere");
    return 0;
}
