#pragma once
// Calendar arithmetic shared by the whole program: the weekday of a date, a date-time
// that moves by seconds or days with every carry, and the six texts of a packed time.
#include "kronlib.h"

#include <QDateTime>
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The parts of a date and time (the clock's local time, say).
DateTimeParts DateTimePartsOf(const QDateTime& t);
// The packed date-time of the records, and back (kronlib's MPACKTIME and MUNPACKTIME).
PackedDateTime PackDateTime(const DateTimeParts& parts);
DateTimeParts UnpackDateTime(PackedDateTime p);

// Weekday abbreviations, index 0 = Sunday .. 6 = Saturday, at most 3 characters each;
// replaced from the language texts when they are applied.
extern std::array<QString, 7> WeekdayNames;

// Weekday of a date, 0..6 with Sunday 0, true for every date from 1980 to 2099. A month
// outside 1..12 has no month code; it is computed with code 0 so that nothing is read
// outside the table.
std::uint8_t CalcDayOfWeek(std::uint16_t day, std::uint16_t month, std::uint16_t year);

// Days of a month: February has 29 days in every year divisible by 4 (the devices'
// rule, right from 1901 to 2099). 31 for a month outside 1..12.
int DaysInMonth(int month, int year);

// A calendar date-time that moves by seconds or days with correct carries.
class vseocase {
public:
    explicit vseocase(const DateTimeParts& dt) { Assign(dt); }

    void Assign(const DateTimeParts& dt);
    void Get(DateTimeParts& dt) const;
    DateTimeParts Get() const
    {
        DateTimeParts dt{};
        Get(dt);
        return dt;
    }

    void AddSeconds(std::int32_t n);          // n >= 0: moves n seconds forward
    void AddSecondsBackward(std::int32_t n);  // n <= 0: moves |n| seconds back (n > 0: forward)
    void StepBackDays(std::int32_t n);        // moves the date n days back, time unchanged

    std::uint16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
    std::int32_t Hour = 0;
    std::int32_t Min = 0;
    std::int32_t Sec = 0;
    std::uint8_t DayOfWeek = 0;

private:
    void OneDayBack();
};

// Text of a packed date-time in one of six layouts:
//   0 dd.mm.'yy  hh:mm:ss   1 dd.mm.'yy   2 dd.mm.yyyy
//   3 Www dd.mm.'yy  hh:mm  4 Www dd.mm.'yy   5 dd.mm.yyyy hh:mm:ss
// A day or month of 0 means no date: every number is shown as dashes. A layout above 5
// gives an empty text.
QString FormatPackedDateTime(PackedDateTime p, int layout);
// The same text appended to out as ASCII bytes, for the layouts without a weekday (0, 1,
// 2 and 5; other layouts append nothing). For writers of many lines.
void AppendPackedDateTime(QByteArray& out, PackedDateTime p, int layout);
