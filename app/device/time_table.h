#pragma once
// The summer/winter time table sprcas2 in the program folder: per year the day and month
// of the change to summer time and to winter time, the date on which the devices take
// their daily diagrams, and which time the PC clock runs (the words of texts 799 and 800
// of the language that was active when it was chosen).
//
// One TimeTable lives from the creation of the time-management window to the end of the
// program; its table stays open. The year looked up last (at the opening, the current
// year; afterwards by CheckTimeTableYear) is the row that the device clock set, the
// diagram-date write and the read-time corrections use. When that year has no row,
// there is no such row: nothing of another year is ever used in its place.
#include "platform/table.h"

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

inline constexpr char kTimeTableFileName[] = "sprcas2.db";
inline constexpr char kTimeTableName[] = "sprcas2";
// A new table holds one row for each of these years, with the year's real change days
// (DefaultChangeDays).
inline constexpr int kTimeTableFirstYear = 1995;
inline constexpr int kTimeTableLastYear = 2099;
// The years a daily-diagram date may have.
inline constexpr int kDiagramYearFirst = 1995;
inline constexpr int kDiagramYearLast = 2100;

// Field names of sprcas2.
namespace dstfield {
inline const QString Year = QStringLiteral("Prorok");
inline const QString SummerDay = QStringLiteral("Denletni");
inline const QString SummerMonth = QStringLiteral("Mesicletni");
inline const QString WinterDay = QStringLiteral("Denzimni");
inline const QString WinterMonth = QStringLiteral("Mesiczimni");
inline const QString DiagramDate = QStringLiteral("DatumprosejmutiDD");
inline const QString PcTime = QStringLiteral("Napocitaci");
} // namespace dstfield

platform::TableSchema TimeTableSchema();

// The days on which the clocks change in a year, as a new table fills them in: summer time
// from the last Sunday of March, winter time from the last Sunday of October (1996 on; the
// last Sunday of September in 1995).
struct ChangeDays {
    int summerDay = 0;
    int summerMonth = 0;
    int winterDay = 0;
    int winterMonth = 0;
};
ChangeDays DefaultChangeDays(int year);

// Values that YearCheckFlags adds up.
enum YearCheckValue : std::uint8_t {
    YearRowMissing = 1,      // no row for the year; no other value is set
    ChangeDateMissing = 2,   // a change day or month is empty or 0
    DiagramDateMissing = 4,  // no date for taking the daily diagrams
    DiagramDatePast = 8,     // that date lies before today (an empty date counts as before)
    PcTimeMissing = 16,      // not chosen whether the PC runs summer or winter time
};

// One row as the program reads it; 0 and a null date stand for empty fields.
struct TimeTableRow {
    int year = 0;
    int summerDay = 0;
    int summerMonth = 0;
    int winterDay = 0;
    int winterMonth = 0;
    QDate diagramDate;
    QString pcTime; // Napocitaci
};

class TimeTable {
public:
    explicit TimeTable(const QString& programFolder);
    ~TimeTable();
    TimeTable(const TimeTable&) = delete;
    TimeTable& operator=(const TimeTable&) = delete;

    QString path() const;
    platform::Table& table() { return *table_; }
    const platform::Table& table() const { return *table_; }
    bool isOpen() const { return table_->isOpen(); }

    // Opens the table; a missing file is created with its 105 default rows (and the user
    // told so). Then the row of the current year becomes the current row, and the user
    // is warned when the PC time of that year is not chosen or does not fit today's date.
    // An existing file that cannot be opened is reported and left as it is.
    void OpenDstTable();

    // Sets YearCheckFlags for a year (0: the current year) and makes its row the current
    // one. Without a row the cursor stays where it was and the flags are exactly 1; a
    // table that cannot be read counts as holding no row for the year. Errors are shown
    // only when showErrors is set.
    void CheckTimeTableYear(std::uint16_t year, bool showErrors);
    std::uint8_t YearCheckFlags = 0;

    // The current year "yyyy" when the table object was made.
    QString CurrentYearText;

    // The year looked up last (0 before any lookup), and its row when it has one.
    int lookedUpYear() const { return lookedUpYear_; }
    std::optional<TimeTableRow> LookedUpRow() const;
    // The row under the cursor (what the time-management window shows).
    std::optional<TimeTableRow> CurrentRow() const;
    // The row of the year looked up last says that the PC runs winter time (text 800).
    bool PcRunsWinterTime() const;

private:
    bool createWithDefaults(QString& error);
    std::optional<TimeTableRow> rowOfYear(int year) const;

    QString programFolder_;
    std::unique_ptr<platform::Table> table_;
    int lookedUpYear_ = 0;
    bool lookedUpFound_ = false;
};

// Texts 799 and 800 as the field holds them (cut to its size).
QString SummerTimeWord();
QString WinterTimeWord();

// The warning shown at the opening about the PC time of the current year's row (empty
// when none is due): nothing chosen; winter time chosen between 21 March and 30
// September; summer time chosen in January, February, November or December.
QString PcTimeWarning(const QDate& today, const QString& pcTime);

// The text of an entry as a whole number (blanks around it allowed), or nothing.
std::optional<int> WholeNumber(const QString& text);

// The four change entries in the order they are checked: summer day 1..31, summer
// month 1..12, winter month 1..12, winter day 1..31. The index of the first entry that
// is no whole number in its range, or -1. The day is not compared with the month.
enum ChangeEntry { EntrySummerDay = 0, EntrySummerMonth = 1, EntryWinterMonth = 2, EntryWinterDay = 3 };
int FirstInvalidChangeEntry(const std::array<QString, 4>& texts);

// The year entry of the daily-diagram date is a whole number in 1995..2100.
bool DiagramYearAcceptable(const QString& text);

// The daily-diagram date of three entries, or nothing when they make no date of the
// years 1995..2100 (leap years by the Gregorian rule: 29 February 2100 does not exist).
std::optional<QDate> DiagramDateFromEntries(const QString& day, const QString& month, const QString& year);
