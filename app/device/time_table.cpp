/*
 * Keeps the yearly summer/winter time rows in a database file and answers questions about them.
 * OpenDstTable opens or creates the file and looks up today's year; CheckTimeTableYear looks up a
 * given year and sets YearCheckFlags. Both note the year and whether it was found, and LookedUpRow
 * and PcRunsWinterTime rely on that note, so a lookup has to come first. CurrentRow follows the
 * table's cursor instead, which browsing can move to another year. The functions at the end work
 * on texts and dates alone and do not touch the table.
 */
#include "device/time_table.h"

#include "platform/clock.h"
#include "platform/file_util.h"
#include "platform/typed_file.h"
#include "platform/log.h"
#include "core/io_messages.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <QFile>

using platform::FieldType;
using platform::TableQuery;
using namespace platform; // message kinds and buttons

namespace {

// Used both for the field and for cutting the two words below, so a language text of more than 10
// characters is compared in the length the field can hold.
constexpr int kPcTimeSize = 10;

QDate today() { return platform::appClock().now().date(); }

// A row from the cursor or from a statement's result: both give a field's value by name.
template <class Values>
TimeTableRow readRow(const Values& v)
{
    TimeTableRow r;
    r.year = v.value(dstfield::Year).toInt();
    r.summerDay = v.value(dstfield::SummerDay).toInt();
    r.summerMonth = v.value(dstfield::SummerMonth).toInt();
    r.winterDay = v.value(dstfield::WinterDay).toInt();
    r.winterMonth = v.value(dstfield::WinterMonth).toInt();
    r.diagramDate = v.value(dstfield::DiagramDate).toDate();
    r.pcTime = v.value(dstfield::PcTime).toString();
    return r;
}

// A text that is no number counts as empty too, because toInt then gives 0.
bool emptyNumber(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty() || v.toInt() == 0; }

void showOpenFailure(const QString& detail)
{
    platform::logLine(QStringLiteral("time table: %1").arg(detail));
    QString text = lt(806) + QLatin1Char('\n') + detail;
    if (const QString log = LogPointerLine(); !log.isEmpty())
        text += QLatin1Char('\n') + log;
    ShowMessageBox(text, mkError, mbOK);
}

} // namespace

platform::TableSchema TimeTableSchema()
{
    return platform::TableSchema{
        QString::fromLatin1(kTimeTableName),
        {
            {dstfield::Year, FieldType::SmallInt},
            {dstfield::SummerDay, FieldType::SmallInt},
            {dstfield::SummerMonth, FieldType::SmallInt},
            {dstfield::WinterDay, FieldType::SmallInt},
            {dstfield::WinterMonth, FieldType::SmallInt},
            {dstfield::DiagramDate, FieldType::Date},
            {dstfield::PcTime, FieldType::String, kPcTimeSize},
        },
        QString::fromLatin1(kTimeTableName),
        {dstfield::Year},
    };
}

ChangeDays DefaultChangeDays(int year)
{
    const auto lastSunday = [year](int month) {
        const QDate last(year, month, QDate(year, month, 1).daysInMonth());
        // The remainder is the number of days since the last Sunday. October 2024 ends on a
        // Thursday (4), which gives 31 - 4 = 27; March 2024 ends on a Sunday, 7 % 7 = 0, which
        // gives 31.
        return last.day() - last.dayOfWeek() % 7; // dayOfWeek: Monday 1 .. Sunday 7
    };
    constexpr int March = 3, September = 9, October = 10;
    const int winterMonth = year <= 1995 ? September : October;
    return {lastSunday(March), March, lastSunday(winterMonth), winterMonth};
}

QString SummerTimeWord() { return lt(799).left(kPcTimeSize); }
QString WinterTimeWord() { return lt(800).left(kPcTimeSize); }

TimeTable::TimeTable(const QString& programFolder)
    : CurrentYearText(today().toString(QStringLiteral("yyyy"))), programFolder_(programFolder),
      table_(std::make_unique<platform::Table>(TimeTableSchema()))
{
}

TimeTable::~TimeTable() = default;

// The two parts are joined without a separator, so programFolder has to end with one.
QString TimeTable::path() const { return programFolder_ + QLatin1String(kTimeTableFileName); }

bool TimeTable::createWithDefaults(QString& error)
{
    // The rows are made in a file of another name, which becomes the table only when it
    // is complete: an interrupted creation never leaves a table without its years.
    const QString fresh = path() + QStringLiteral(".new");
    // A separate table object works on the new file; table_ is opened only after the rename.
    platform::Table t(TimeTableSchema());
    t.setPath(fresh);
    // The first step that fails clears ok, and the loop and the commit are then skipped. All years
    // go into one transaction.
    bool ok = t.createTable() && t.open() && t.transaction();
    for (int year = kTimeTableFirstYear; ok && year <= kTimeTableLastYear; ++year) {
        const ChangeDays days = DefaultChangeDays(year);
        // The diagram date and the PC time are not set here. While they stay empty, a check of
        // such a year gives 4 + 8 + 16 = 28.
        ok = t.append() && t.setValue(dstfield::Year, year) && t.setValue(dstfield::SummerDay, days.summerDay)
             && t.setValue(dstfield::SummerMonth, days.summerMonth) && t.setValue(dstfield::WinterDay, days.winterDay)
             && t.setValue(dstfield::WinterMonth, days.winterMonth) && t.post();
    }
    ok = ok && t.commit();
    if (!ok) {
        // The text is taken before the rollback, which could replace it.
        error = t.errorText();
        t.rollback();
    }
    // Closed before the rename, so that this object no longer uses the file when its name changes.
    t.close();
    // The name on the disk too: a power cut must not bring the missing table back.
    if (ok && platform::renameDurably(fresh, path()) != platform::ioOk) {
        error = QStringLiteral("cannot rename %1 to %2").arg(fresh, path());
        ok = false;
    }
    // This also covers a failed rename, so no half-used ".new" file stays behind.
    if (!ok)
        QFile::remove(fresh);
    return ok;
}

void TimeTable::OpenDstTable()
{
    table_->close();
    table_->setPath(path());
    // The lookup is cleared before anything can fail. After a failed opening LookedUpRow then
    // gives nothing instead of a year from an earlier opening.
    lookedUpYear_ = 0;
    lookedUpFound_ = false;
    if (table_->fileExists()) {
        if (!table_->open()) {
            showOpenFailure(table_->errorText());
            return;
        }
    } else {
        QString error;
        if (!createWithDefaults(error) || !table_->open()) {
            // An empty error means that the creation succeeded and only the opening afterwards
            // failed, so the text comes from table_.
            showOpenFailure(error.isEmpty() ? table_->errorText() : error);
            return;
        }
        platform::logLine(QStringLiteral("time table: %1 made with the years %2 to %3")
                              .arg(path())
                              .arg(kTimeTableFirstYear)
                              .arg(kTimeTableLastYear));
        ShowMessageBox(lt(822) + QStringLiteral(" \n") + lt(823) + QLatin1Char('\n') + lt(824), mkWarning, mbOK);
    }

    const QDate now = today();
    lookedUpYear_ = now.year();
    // findKey also moves the cursor, which is why the PC time can be read from table_ below.
    lookedUpFound_ = table_->findKey({now.year()});
    // Without a row for this year there is nothing to warn about here; the year check
    // of every device operation reports the missing year.
    if (!lookedUpFound_)
        return;
    const QString warning = PcTimeWarning(now, table_->stringValue(dstfield::PcTime));
    if (!warning.isEmpty())
        ShowMessageBox(warning, mkWarning, mbOK);
}

void TimeTable::CheckTimeTableYear(std::uint16_t year, bool showErrors)
{
    YearCheckFlags = 0;
    const QDate now = today();
    const int wanted = year == 0 ? now.year() : year;
    const QString yearText = year == 0 ? now.toString(QStringLiteral("yyyy")) : QString::number(year);
    lookedUpYear_ = wanted;
    // Stays false on each early return below, so a failed check also withdraws the row found by an
    // earlier one.
    lookedUpFound_ = false;

    // The year is read by a statement of its own, so the table's cursor does not move unless the
    // year exists.
    TableQuery q(*table_);
    bool ran = table_->isOpen() && q.prepare(QStringLiteral("SELECT * FROM {table} WHERE \"Prorok\" = :year"));
    if (ran) {
        q.bind(QStringLiteral(":year"), wanted);
        ran = q.exec();
    }
    if (!ran) {
        // The statement has an error to tell only when the table was open; otherwise it was not
        // even prepared.
        const QString detail = table_->isOpen() ? q.errorText() : QStringLiteral("the table %1 is not open").arg(path());
        platform::logLine(QStringLiteral("time table: the year %1 cannot be read: %2").arg(yearText, detail));
        if (showErrors)
            ShowMessageBox(lt(837) + QLatin1Char('\n') + detail, mkError, mbOK);
        YearCheckFlags = YearRowMissing;
        return;
    }
    if (!q.next()) {
        if (showErrors)
            ShowMessageBox(lt(836) + QLatin1Char(' ') + yearText + QStringLiteral(" !"), mkError, mbOK);
        YearCheckFlags = YearRowMissing;
        return;
    }
    if (emptyNumber(q.value(dstfield::SummerDay)) || emptyNumber(q.value(dstfield::SummerMonth))
        || emptyNumber(q.value(dstfield::WinterDay)) || emptyNumber(q.value(dstfield::WinterMonth)))
        YearCheckFlags = ChangeDateMissing;
    const QDate diagram = q.value(dstfield::DiagramDate).toDate();
    if (!diagram.isValid())
        YearCheckFlags |= DiagramDateMissing;
    if (q.value(dstfield::PcTime).toString().isEmpty())
        YearCheckFlags |= PcTimeMissing;
    // A date equal to today is not past. A missing date sets both values, 4 + 8 = 12.
    if (!diagram.isValid() || diagram < now)
        YearCheckFlags |= DiagramDatePast;
    q.finish();

    // Set before the cursor is moved: if findKey fails, that is only logged, and LookedUpRow still
    // gets the row through the statement in rowOfYear.
    lookedUpFound_ = true;
    if (!table_->findKey({wanted}))
        platform::logLine(QStringLiteral("time table: the row of %1 cannot be made current: %2").arg(yearText, table_->errorText()));
}

std::optional<TimeTableRow> TimeTable::rowOfYear(int year) const
{
    if (!table_->isOpen())
        return std::nullopt;
    // The cursor's row is used when it is the wanted one. Otherwise, for example after browsing to
    // another year, a statement reads the row and leaves the cursor alone.
    if (table_->hasRow() && table_->intValue(dstfield::Year) == year)
        return CurrentRow();
    TableQuery q(*table_);
    if (!q.prepare(QStringLiteral("SELECT * FROM {table} WHERE \"Prorok\" = :year")))
        return std::nullopt;
    q.bind(QStringLiteral(":year"), year);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return readRow(q);
}

std::optional<TimeTableRow> TimeTable::LookedUpRow() const
{
    if (lookedUpYear_ == 0 || !lookedUpFound_)
        return std::nullopt;
    // Only the year is kept, not its values, so each call reads the row as it is at that moment.
    return rowOfYear(lookedUpYear_);
}

std::optional<TimeTableRow> TimeTable::CurrentRow() const
{
    if (!table_->isOpen() || !table_->hasRow())
        return std::nullopt;
    return readRow(*table_);
}

bool TimeTable::PcRunsWinterTime() const
{
    const std::optional<TimeTableRow> row = LookedUpRow();
    // The test for an empty field keeps "not chosen" from matching if text 800 itself is empty. A
    // missing row gives false as well.
    return row && !row->pcTime.isEmpty() && row->pcTime == WinterTimeWord();
}

QString PcTimeWarning(const QDate& today, const QString& pcTime)
{
    if (pcTime.isEmpty())
        return lt(825) + QLatin1Char('\n') + lt(826);
    const int day = today.day();
    const int month = today.month();
    // 20 March fails both parts; 21 March passes by the day, 1 April by month > 3, and 1 October
    // is stopped by month < 10. From 1 to 20 March and in October neither range applies, so a
    // chosen time brings no warning.
    const bool summerPart = ((day > 20 && month > 2) || month > 3) && month < 10;
    if (summerPart && pcTime == WinterTimeWord())
        return lt(829) + QLatin1Char('\n') + lt(830) + QLatin1Char('\n') + lt(831);
    const bool winterMonths = month == 1 || month == 2 || month == 11 || month == 12;
    if (winterMonths && pcTime == SummerTimeWord())
        return lt(832) + QLatin1Char('\n') + lt(830) + QLatin1Char('\n') + lt(831);
    return {};
}

std::optional<int> WholeNumber(const QString& text)
{
    bool ok = false;
    // toInt also refuses an empty text, "3.5" and numbers too large for an int, so these give
    // nothing rather than 0.
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

int FirstInvalidChangeEntry(const std::array<QString, 4>& texts)
{
    // The limits follow the order of ChangeEntry, where the winter month comes before the winter
    // day. With "31", "3", "27", "10" the third text is tested as a month, 27 > 12, and the result
    // is 2.
    static constexpr int limits[4] = {31, 12, 12, 31};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> n = WholeNumber(texts[std::size_t(i)]);
        if (!n || *n < 1 || *n > limits[i])
            return i;
    }
    return -1;
}

bool DiagramYearAcceptable(const QString& text)
{
    const std::optional<int> y = WholeNumber(text);
    return y && *y >= kDiagramYearFirst && *y <= kDiagramYearLast;
}

std::optional<QDate> DiagramDateFromEntries(const QString& dayText, const QString& monthText, const QString& yearText)
{
    const std::optional<int> day = WholeNumber(dayText);
    const std::optional<int> month = WholeNumber(monthText);
    const std::optional<int> year = WholeNumber(yearText);
    // The year range needs its own test, because QDate accepts years far outside it. The day and
    // month are left to QDate: 31 April passes here and is refused below.
    if (!day || !month || !year || *year < kDiagramYearFirst || *year > kDiagramYearLast)
        return std::nullopt;
    // QDate knows the month lengths and the Gregorian leap years.
    const QDate d(*year, *month, *day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}
