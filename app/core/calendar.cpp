/*
 * Converts between clock times, packed date-times and text, and moves a date-time by seconds or
 * days. Packed values go through kronlib's MPACKTIME and MUNPACKTIME, and the text functions
 * unpack first, then lay out the parts. vseocase takes its weekday from CalcDayOfWeek once, in
 * Assign; after that its steps keep weekday, day, month and year in line by carrying one day at a
 * time. Both directions take month ends from DaysInMonth, so a step forward and the same step back
 * agree.
 */
#include "core/calendar.h"

#include <algorithm>
#include <charconv>

std::array<QString, 7> WeekdayNames = {
    QStringLiteral("Ned"), QStringLiteral("Pon"), QStringLiteral("Ute"), QStringLiteral("Str"),
    QStringLiteral("Ctv"), QStringLiteral("Pat"), QStringLiteral("Sob"),
};

namespace {
constexpr char kMonthCodes[] = "033614625035"; // character m is the code of month m
}

// Milliseconds are dropped: a packed time is built from whole seconds.
DateTimeParts DateTimePartsOf(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime time = t.time();
    return DateTimeParts{std::uint16_t(d.year()), std::uint16_t(d.month()), std::uint16_t(d.day()),
                         std::uint16_t(time.hour()), std::uint16_t(time.minute()), std::uint16_t(time.second())};
}

PackedDateTime PackDateTime(const DateTimeParts& parts)
{
    PackedDateTime p = 0;
    MPACKTIME(&parts, &p);
    return p;
}

DateTimeParts UnpackDateTime(PackedDateTime p)
{
    DateTimeParts parts{};
    MUNPACKTIME(p, &parts);
    return parts;
}

// Adds the day, the month's code and a year term, and takes the rest by 7. Example, 1 March 2024:
// the code is 3, the year term is 10120 / 4 - 63 / 4 = 2530 - 15 = 2515, the sum 1 + 3 - 1 + 2515
// = 2518, and 2518 % 7 = 5, Friday.
std::uint8_t CalcDayOfWeek(std::uint16_t day, std::uint16_t month, std::uint16_t year)
{
    const int c = (month >= 1 && month <= 12) ? kMonthCodes[month - 1] - '0' : 0;
    // January and February come before the leap day. Taking 1 from 5 * y lowers the quotient by 4
    // just when y is divisible by 4, so other years are unaffected.
    const int a = (month == 1 || month == 2) ? 1 : 0;
    const int y = year;
    const int t = (5 * y - a) / 4 - (3 * (y / 100 + 1)) / 4;
    const int r = (day + c - 1 + t) % 7;
    // The rest can be negative, as for day 0 of January in year 0, where it is -1 and becomes 6.
    return static_cast<std::uint8_t>(r < 0 ? r + 7 : r);
}

int DaysInMonth(int month, int year)
{
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return year % 4 == 0 ? 29 : 28;
    default: return 31;
    }
}

// The weekday is worked out here and afterwards only stepped along with the day. Code that writes
// Year, Month or Day directly leaves DayOfWeek as it was.
void vseocase::Assign(const DateTimeParts& dt)
{
    Year = dt.Year;
    Month = dt.Month;
    Day = dt.Day;
    Hour = dt.Hour;
    Min = dt.Min;
    Sec = dt.Sec;
    DayOfWeek = CalcDayOfWeek(Day, Month, Year);
}

void vseocase::Get(DateTimeParts& dt) const
{
    dt.Year = Year;
    dt.Month = Month;
    dt.Day = Day;
    dt.Hour = static_cast<std::uint16_t>(Hour);
    dt.Min = static_cast<std::uint16_t>(Min);
    dt.Sec = static_cast<std::uint16_t>(Sec);
}

// Carries from seconds to minutes to hours, then day by day. Example: 23:59:50 plus 15 gives 65
// seconds, so Sec 5 and carry 1; 60 minutes, so Min 0 and carry 1; Hour 24 becomes 0 of the next
// day. The sum is 64 bits wide because n plus Sec may exceed 32 bits.
void vseocase::AddSeconds(std::int32_t n)
{
    std::int64_t s = static_cast<std::int64_t>(n) + Sec;
    Sec = static_cast<std::int32_t>(s % 60);
    s /= 60;
    s += Min;
    Min = static_cast<std::int32_t>(s % 60);
    s /= 60;
    Hour = static_cast<std::int32_t>(Hour + s);
    while (Hour >= 24) {
        Hour -= 24;
        DayOfWeek = static_cast<std::uint8_t>((DayOfWeek + 1) % 7);
        ++Day;
        if (Day > DaysInMonth(Month, Year)) {
            Day = 1;
            // A month outside 1..12 gets no month carry.
            if (Month >= 1 && Month <= 12) {
                ++Month;
                if (Month > 12) {
                    Month = 1;
                    ++Year;
                }
            }
        }
    }
}

void vseocase::OneDayBack()
{
    // Adding 6 modulo 7 is one weekday back without a negative value: Sunday 0 becomes Saturday 6.
    DayOfWeek = static_cast<std::uint8_t>((DayOfWeek + 6) % 7);
    --Day;
    if (Day != 0 || Month < 1 || Month > 12)
        return;
    if (Month == 1) {
        Day = 31;
        Month = 12;
        --Year;
    } else {
        --Month;
        Day = static_cast<std::uint16_t>(DaysInMonth(Month, Year));
    }
}

void vseocase::AddSecondsBackward(std::int32_t n)
{
    if (n > 0) {
        AddSeconds(n);
        return;
    }
    // In 64 bits: the borrow of a minute must not overflow for the most negative n.
    std::int64_t back = n;
    // The seconds are settled first, borrowing a minute when there are too few. Example: Sec 10
    // and n = -75 give r = -15, so Sec becomes 55, back becomes -135, and back / 60 takes 2
    // minutes off.
    const std::int32_t r = static_cast<std::int32_t>(back % 60); // -59..0
    if (-r <= Sec) {
        Sec += r;
    } else {
        Sec += 60 + r;
        back -= 60;
    }
    Min = static_cast<std::int32_t>(Min + back / 60);
    std::int32_t h = Hour;
    // Borrows one hour per round; passing midnight sets hour 23 and moves the date back through
    // OneDayBack.
    while (Min < 0) {
        Min += 60;
        --h;
        if (h < 0) {
            h = 23;
            OneDayBack();
        }
    }
    Hour = h;
}

void vseocase::StepBackDays(std::int32_t n)
{
    while (n > 0) {
        --n;
        OneDayBack();
    }
}

namespace {

QString twoDigits(int v)
{
    return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

} // namespace

void AppendPackedDateTime(QByteArray& out, PackedDateTime p, int layout)
{
    if (layout < 0 || layout > 5 || layout == 3 || layout == 4)
        return;
    const DateTimeParts dt = UnpackDateTime(p);
    const bool hasDate = dt.Day != 0 && dt.Month != 0;
    auto two = [&](int v) {
        if (v < 10) {
            out += '0';
            out += char('0' + v);
        } else {
            char buf[8];
            const auto r = std::to_chars(buf, buf + sizeof buf, v);
            out.append(buf, r.ptr - buf);
        }
    };
    char year[8];
    const auto yr = std::to_chars(year, year + sizeof year, int(dt.Year));
    const int yearLength = int(yr.ptr - year);
    if (hasDate) {
        two(dt.Day);
        out += '.';
        two(dt.Month);
    } else {
        out += "--.--";
    }
    if (layout == 2 || layout == 5) {
        if (hasDate) {
            out += '.';
            out.append(year, yearLength);
        } else {
            out += ".----";
        }
    } else if (hasDate) {
        out += ".'";
        // Takes the third and fourth digits, so 2024 gives 24. A year of one or two digits adds
        // nothing after the apostrophe, as mid(2, 2) does in FormatPackedDateTime.
        if (yearLength > 2)
            out.append(year + 2, std::min(2, yearLength - 2));
    } else {
        out += ".'--";
    }
    if (layout == 0 || layout == 5) {
        out += layout == 5 ? " " : "  ";
        if (hasDate) {
            two(dt.Hour);
            out += ':';
            two(dt.Min);
            out += ':';
            two(dt.Sec);
        } else {
            out += "--:--:--";
        }
    }
}

QString FormatPackedDateTime(PackedDateTime p, int layout)
{
    if (layout < 0 || layout > 5)
        return {};
    // Layouts without a weekday are built by AppendPackedDateTime, so both functions give the same
    // text for them. Weekday names may hold letters beyond ASCII, so layouts 3 and 4 are built as
    // QString below.
    if (layout != 3 && layout != 4) {
        QByteArray b;
        AppendPackedDateTime(b, p, layout);
        return QString::fromLatin1(b);
    }
    const DateTimeParts dt = UnpackDateTime(p);
    const bool hasDate = dt.Day != 0 && dt.Month != 0;

    QString out;
    if (layout == 3 || layout == 4)
        out += hasDate ? WeekdayNames[CalcDayOfWeek(dt.Day, dt.Month, dt.Year)] + QLatin1Char(' ')
                       : QStringLiteral("---");
    out += hasDate ? twoDigits(dt.Day) : QStringLiteral("--");
    out += hasDate ? QLatin1Char('.') + twoDigits(dt.Month) : QStringLiteral(".--");
    if (layout == 2 || layout == 5)
        out += hasDate ? QLatin1Char('.') + QString::number(dt.Year) : QStringLiteral(".----");
    else
        out += hasDate ? QStringLiteral(".'") + QString::number(dt.Year).mid(2, 2) : QStringLiteral(".'--");
    if (layout == 0 || layout == 3 || layout == 5) {
        out += layout == 5 ? QStringLiteral(" ") : QStringLiteral("  ");
        out += hasDate ? twoDigits(dt.Hour) : QStringLiteral("--");
        out += hasDate ? QLatin1Char(':') + twoDigits(dt.Min) : QStringLiteral(":--");
        if (layout != 3)
            out += hasDate ? QLatin1Char(':') + twoDigits(dt.Sec) : QStringLiteral(":--");
    }
    return out;
}
