// The summer/winter time table: its creation, the year check, the row the device
// commands read, the entry rules, and the time-management window's rules without the
// window. Texts are "T<n>"; "today" is pinned by a fake clock.
#include "device/time_management.h"
#include "device/time_table.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "core/language_texts.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using platform::FakeClock;
using platform::ScopedClock;
using platform::ScopedDialogs;
using platform::ScriptedDialogs;
using platform::TableState;
using namespace platform; // message kinds and modal results

namespace {

// The two words compared with the Napocitaci column. With the numbered texts in use, text 800
// reads "T800" and text 799 reads "T799", so the SQL literals in the tests below have to match
// these constants.
const QString kWinter = QStringLiteral("T800");
const QString kSummer = QStringLiteral("T799");

// Gives a test its own temporary folder, a clock fixed to a day and dialogs that record messages
// instead of showing them. Member order matters: members are destroyed in reverse, so the table
// goes first, while the dialogs, the clock and its folder still exist.
class TimeTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must run before a table is opened, because the expected messages and the PC-time words
        // are compared as "T<n>" texts.
        testsupport::useNumberedTexts();
    }
    // The language texts are shared by the whole process, so they are emptied again and the
    // numbered ones do not reach the next test.
    void TearDown() override { languageTexts().SetLines({}); }

    // A table opened in the temporary program folder on a given day; the messages of the
    // opening are cleared.
    TimeTable& opened(const QDate& today = QDate(2025, 6, 10))
    {
        // The clock is set before the opening, since OpenDstTable takes both the row it looks up
        // and the PC-time warning from today's date.
        clock_.setNow(QDateTime(today, QTime(9, 30)));
        // A later call replaces the table, so a reference returned by an earlier call must not be
        // used after it. The file in the folder stays, with the rows as they were left.
        table_ = std::make_unique<TimeTable>(folder_.folder());
        table_->OpenDstTable();
        dialogs_.clear();
        return *table_;
    }

    // Changes rows with SQL through a connection of the test's own.
    void sql(const QStringList& statements) { testsupport::runSql(folder_.file(QStringLiteral("sprcas2.db")), statements); }

    // Reads the year from the row under the cursor, which can differ from lookedUpYear(). Needs
    // opened() first, because table_ is null until then.
    int cursorYear() { return table_->table().intValue(dstfield::Year); }

    testsupport::TempFolder folder_;
    FakeClock clock_{QDateTime(QDate(2025, 6, 10), QTime(9, 30))};
    // Takes clock_ in its initialiser, so it has to be declared after it; the same holds for
    // useDialogs_ and dialogs_.
    ScopedClock useClock_{clock_};
    ScriptedDialogs dialogs_;
    ScopedDialogs useDialogs_{dialogs_};
    std::unique_ptr<TimeTable> table_;
};

TEST_F(TimeTableTest, AFreshProgramFolderGetsTheTableWithItsDefaultYears)
{
    clock_.setNow(QDateTime(QDate(2025, 6, 10), QTime(9, 30)));
    TimeTable t(folder_.folder());
    t.OpenDstTable();

    // The first message belongs to the creation of the table, the second to this year's new row,
    // which has no PC time yet. The second opening further down shows only the latter.
    EXPECT_EQ(dialogs_.messages(), (QStringList{QStringLiteral("T822 \nT823\nT824"), QStringLiteral("T825\nT826")}));
    EXPECT_EQ(dialogs_.shown()[0].kind, mkWarning);
    EXPECT_EQ(dialogs_.shown()[1].kind, mkWarning);
    EXPECT_TRUE(QFile::exists(folder_.file(QStringLiteral("sprcas2.db"))));
    EXPECT_FALSE(QFile::exists(folder_.file(QStringLiteral("sprcas2.db.new"))));

    platform::Table& tab = t.table();
    ASSERT_TRUE(tab.isOpen());
    // One row a year from 1995 to 2099: 2099 - 1995 + 1 = 105. The year 2100 has no row, though it
    // is accepted as a diagram year.
    EXPECT_EQ(tab.rowCount(), 105);
    // The current row is this year's.
    EXPECT_EQ(tab.intValue(dstfield::Year), 2025);
    int expectedYear = 1995;
    // Walks the rows in key order and moves the cursor, so the check that the opening stands on
    // 2025 has to come before it.
    for (bool more = tab.first(); more && !tab.eof(); tab.next(), ++expectedYear) {
        SCOPED_TRACE(expectedYear);
        EXPECT_EQ(tab.intValue(dstfield::Year), expectedYear);
        // The real change days: last Sundays of March and October (September in 1995).
        const QDate summer(expectedYear, tab.intValue(dstfield::SummerMonth), tab.intValue(dstfield::SummerDay));
        const QDate winter(expectedYear, tab.intValue(dstfield::WinterMonth), tab.intValue(dstfield::WinterDay));
        EXPECT_EQ(summer.month(), 3);
        EXPECT_EQ(winter.month(), expectedYear == 1995 ? 9 : 10);
        for (const QDate& d : {summer, winter}) {
            EXPECT_EQ(d.dayOfWeek(), Qt::Sunday) << d.toString(Qt::ISODate).toStdString();
            // A Sunday is the last of its month when seven days later is another month: 30 March
            // 2025 + 7 is 6 April.
            EXPECT_NE(d.addDays(7).month(), d.month()) << d.toString(Qt::ISODate).toStdString();
        }
        // A new row has neither a diagram date nor a PC time, so until the user fills them in the
        // year check reports both as lacking.
        EXPECT_TRUE(tab.isNull(dstfield::DiagramDate));
        EXPECT_TRUE(tab.isNull(dstfield::PcTime));
    }
    // The counter ends one past the last row, 1995 + 105 = 2100, which shows that the loop went
    // through the whole table.
    EXPECT_EQ(expectedYear, 2100);
    // Fixed dates that do not depend on the rule tested in the loop. They cover the September
    // change of 1995, the last row, and 31 October 2027, the latest day a last Sunday can fall on.
    const struct {
        int year;
        QDate summer, winter;
    } known[] = {
        {2026, QDate(2026, 3, 29), QDate(2026, 10, 25)},
        {2027, QDate(2027, 3, 28), QDate(2027, 10, 31)},
        {1995, QDate(1995, 3, 26), QDate(1995, 9, 24)},
        {2099, QDate(2099, 3, 29), QDate(2099, 10, 25)},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(k.year);
        // findKey moves the cursor to the year. If it failed, the fields read below would be those
        // of some other row, hence the assertion.
        ASSERT_TRUE(tab.findKey({k.year}));
        EXPECT_EQ(tab.intValue(dstfield::SummerDay), k.summer.day());
        EXPECT_EQ(tab.intValue(dstfield::SummerMonth), k.summer.month());
        EXPECT_EQ(tab.intValue(dstfield::WinterDay), k.winter.day());
        EXPECT_EQ(tab.intValue(dstfield::WinterMonth), k.winter.month());
    }

    // Opened again, the table is kept: only the PC-time warning remains.
    dialogs_.clear();
    // Opened while the first table still has the same file open; the second opening must neither
    // create the rows again nor add to them.
    TimeTable again(folder_.folder());
    again.OpenDstTable();
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T825\nT826")});
    EXPECT_EQ(again.table().rowCount(), 105);
}

TEST_F(TimeTableTest, AFileThatIsNoTableIsReportedAndLeftAsItIs)
{
    const QByteArray garbage("this is not a table\n");
    testsupport::writeFile(folder_.file(QStringLiteral("sprcas2.db")), garbage);
    TimeTable t(folder_.folder());
    t.OpenDstTable();

    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, mkError);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith(QStringLiteral("T806\n")));
    EXPECT_FALSE(t.isOpen());
    // Compared byte by byte: an opening that cannot read the file must not replace it with a new
    // table, or the user's data would be lost.
    EXPECT_EQ(testsupport::readFile(folder_.file(QStringLiteral("sprcas2.db"))), garbage);

    // The check then finds no row and says why; nothing of any row is used.
    dialogs_.clear();
    // Year 0 stands for the current year of the clock. The second argument decides whether
    // problems are shown as messages; the flags are set either way.
    t.CheckTimeTableYear(0, true);
    EXPECT_EQ(t.YearCheckFlags, YearRowMissing);
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith(QStringLiteral("T837\n")));
    EXPECT_FALSE(t.LookedUpRow().has_value());
}

TEST_F(TimeTableTest, TheOpeningWarnsWhenThePcTimeOfThisYearDoesNotFitToday)
{
    // PcTimeWarning gets only the date and the word, so its limits do not come from the row's
    // change days: winter time is warned about from 21 March, although the change in 2025 is on 30
    // March. On the tested days of 15 March and 5 October both words pass.
    struct Case {
        QDate today;
        QString pcTime;
        QString warning;
    } cases[] = {
        {QDate(2025, 3, 15), kWinter, {}},
        {QDate(2025, 3, 15), kSummer, {}},
        {QDate(2025, 3, 20), kWinter, {}},
        {QDate(2025, 3, 21), kWinter, QStringLiteral("T829\nT830\nT831")},
        {QDate(2025, 3, 21), kSummer, {}},
        {QDate(2025, 9, 30), kWinter, QStringLiteral("T829\nT830\nT831")},
        {QDate(2025, 10, 5), kWinter, {}},
        {QDate(2025, 10, 5), kSummer, {}},
        {QDate(2025, 11, 5), kSummer, QStringLiteral("T832\nT830\nT831")},
        {QDate(2025, 11, 5), kWinter, {}},
        {QDate(2025, 1, 2), kSummer, QStringLiteral("T832\nT830\nT831")},
        {QDate(2025, 2, 28), kSummer, QStringLiteral("T832\nT830\nT831")},
        {QDate(2025, 7, 1), kSummer, {}},
        {QDate(2025, 7, 1), {}, QStringLiteral("T825\nT826")},
        // A word of another language is neither summer nor winter time here.
        {QDate(2025, 7, 1), QStringLiteral("ZIMNI"), {}},
    };
    opened();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " " + c.pcTime.toStdString());
        // The rule is tried twice, first as a plain function and then through a real opening that
        // reads the word from the file and the day from the clock.
        EXPECT_EQ(PcTimeWarning(c.today, c.pcTime), c.warning);
        // An empty word is written as NULL, the state of a new row. The cases all lie in 2025 and
        // overwrite the same field, so none depends on the one before.
        sql({QStringLiteral("UPDATE sprcas2 SET Napocitaci = %1 WHERE Prorok = %2")
                 .arg(c.pcTime.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + c.pcTime + QLatin1Char('\''))
                 .arg(c.today.year())});
        dialogs_.clear();
        clock_.setNow(QDateTime(c.today, QTime(8, 0)));
        TimeTable t(folder_.folder());
        t.OpenDstTable();
        EXPECT_EQ(dialogs_.messages(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    }
}

TEST_F(TimeTableTest, NoWarningIsTakenFromAnotherYearWhenThisYearHasNoRow)
{
    opened();
    // The remaining rows all say winter time, which would give a warning on a day in July. If the
    // opening fell back to a neighbouring row, that message would show up here.
    sql({QStringLiteral("UPDATE sprcas2 SET Napocitaci = 'T800'"), QStringLiteral("DELETE FROM sprcas2 WHERE Prorok = 2025")});
    clock_.setNow(QDateTime(QDate(2025, 7, 1), QTime(8, 0)));
    TimeTable t(folder_.folder());
    t.OpenDstTable();
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    // The looked-up year is kept even when it has no row; that is why LookedUpRow() has to be
    // tested for a value before use.
    EXPECT_EQ(t.lookedUpYear(), 2025);
    EXPECT_FALSE(t.LookedUpRow().has_value());
    EXPECT_FALSE(t.PcRunsWinterTime());
}

TEST_F(TimeTableTest, TheYearCheckAddsUpWhatTheRowLacks)
{
    const QDate today(2025, 6, 10);
    // The flags are added up: 2 for an unusable change day or month, 4 for a missing diagram date,
    // 8 for a date that is not today or later, 16 for a missing PC time. A missing date counts as
    // both 4 and 8, so a row lacking everything gives 2 + 4 + 8 + 16 = 30.
    struct Case {
        const char* name;
        QString set; // SQL assignments for the row of 2030
        std::uint8_t flags;
    } cases[] = {
        {"complete, diagram date today", QStringLiteral("DatumprosejmutiDD = '2025-06-10', Napocitaci = 'T799'"), 0},
        {"complete, diagram date later", QStringLiteral("DatumprosejmutiDD = '2030-01-01', Napocitaci = 'T800'"), 0},
        {"diagram date yesterday", QStringLiteral("DatumprosejmutiDD = '2025-06-09', Napocitaci = 'T799'"), 8},
        {"no diagram date", QStringLiteral("DatumprosejmutiDD = NULL, Napocitaci = 'T799'"), 12},
        {"no diagram date, no PC time", QStringLiteral("DatumprosejmutiDD = NULL, Napocitaci = NULL"), 28},
        {"no PC time", QStringLiteral("DatumprosejmutiDD = '2026-02-01', Napocitaci = ''"), 16},
        {"winter day 0", QStringLiteral("Denzimni = 0, DatumprosejmutiDD = '2026-02-01', Napocitaci = 'T799'"), 2},
        {"summer month empty", QStringLiteral("Mesicletni = NULL, DatumprosejmutiDD = '2026-02-01', Napocitaci = 'T799'"), 2},
        {"everything missing", QStringLiteral("Denletni = NULL, DatumprosejmutiDD = NULL, Napocitaci = NULL"), 30},
    };
    TimeTable& t = opened(today);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the four change entries back to good values first, since an earlier case may have
        // left a 0 or NULL there. The diagram date and the PC time need no reset, as each case
        // sets them itself.
        sql({QStringLiteral("UPDATE sprcas2 SET Denletni = 21, Mesicletni = 3, Denzimni = 21, Mesiczimni = 10 WHERE Prorok = 2030"),
             QStringLiteral("UPDATE sprcas2 SET %1 WHERE Prorok = 2030").arg(c.set)});
        // Without this move the cursor would still stand on 2030 from the previous case, and the
        // check below would pass even if CheckTimeTableYear did not move it.
        t.table().first(); // somewhere else
        t.CheckTimeTableYear(2030, true);
        EXPECT_EQ(int(t.YearCheckFlags), int(c.flags));
        // The row becomes the current one in every case, incomplete rows too.
        EXPECT_EQ(cursorYear(), 2030);
        ASSERT_TRUE(t.LookedUpRow().has_value());
        EXPECT_EQ(t.LookedUpRow()->year, 2030);
        EXPECT_TRUE(dialogs_.messages().isEmpty());
    }
}

TEST_F(TimeTableTest, AYearWithoutARowGivesExactlyOneAndLeavesTheCursor)
{
    TimeTable& t = opened(QDate(2025, 6, 10));
    // Completes the row of 2025, with a diagram date after today, so that the first check gives 0
    // and the lookup starts from a usable winter-time row. Only then does losing it for the year
    // 2100 mean something.
    sql({QStringLiteral("UPDATE sprcas2 SET Napocitaci = 'T800', DatumprosejmutiDD = '2025-12-24' WHERE Prorok = 2025")});
    t.CheckTimeTableYear(0, false);
    EXPECT_EQ(t.YearCheckFlags, 0);
    EXPECT_TRUE(t.PcRunsWinterTime());

    t.CheckTimeTableYear(2100, true);
    EXPECT_EQ(t.YearCheckFlags, YearRowMissing);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T836 2100 !")});
    EXPECT_EQ(dialogs_.shown()[0].kind, mkError);
    EXPECT_EQ(cursorYear(), 2025);
    // The row under the cursor belongs to another year: the device commands get no row.
    EXPECT_EQ(t.lookedUpYear(), 2100);
    EXPECT_FALSE(t.LookedUpRow().has_value());
    EXPECT_FALSE(t.PcRunsWinterTime());

    dialogs_.clear();
    // With messages switched off the missing row is still reported through the flag, so a silent
    // caller has to read YearCheckFlags.
    t.CheckTimeTableYear(1994, false);
    EXPECT_EQ(t.YearCheckFlags, YearRowMissing);
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(TimeTableTest, TheLookedUpRowIsTheYearCheckedLastWhereverTheCursorWent)
{
    TimeTable& t = opened(QDate(2025, 6, 10));
    // Neighbouring rows get different words, so the answer of PcRunsWinterTime() shows which of
    // the two rows was read.
    sql({QStringLiteral("UPDATE sprcas2 SET Napocitaci = 'T800' WHERE Prorok = 2025"),
         QStringLiteral("UPDATE sprcas2 SET Napocitaci = 'T799' WHERE Prorok = 2026")});
    t.CheckTimeTableYear(0, false);
    EXPECT_TRUE(t.PcRunsWinterTime());
    t.table().next(); // the user browses to 2026
    EXPECT_EQ(cursorYear(), 2026);
    EXPECT_EQ(t.LookedUpRow()->year, 2025);
    EXPECT_TRUE(t.PcRunsWinterTime());
    // CurrentRow() follows the cursor, while LookedUpRow() stays with the year checked last.
    // Device commands need the latter, or browsing in the window would change what they use.
    EXPECT_EQ(t.CurrentRow()->year, 2026);
}

TEST_F(TimeTableTest, DiagramDatesAreCalendarDatesOfTheYearsTheDeviceTakes)
{
    struct Case {
        const char *day, *month, *year;
        QDate expected; // null: refused
    } cases[] = {
        {"29", "2", "2000", QDate(2000, 2, 29)},
        {"29", "2", "2004", QDate(2004, 2, 29)},
        {"29", "2", "2001", {}},
        {"29", "2", "2100", {}}, // not a leap year
        {"28", "2", "2100", QDate(2100, 2, 28)},
        {"30", "2", "2004", {}},
        {"31", "2", "2025", {}},
        {"31", "4", "2025", {}},
        {"30", "4", "2025", QDate(2025, 4, 30)},
        {"31", "12", "1995", QDate(1995, 12, 31)},
        {"1", "1", "1994", {}},
        {"1", "1", "2101", {}},
        {"0", "1", "2025", {}},
        {"1", "0", "2025", {}},
        {"32", "1", "2025", {}},
        {"1", "13", "2025", {}},
        {"-1", "1", "2025", {}},
        {"x", "1", "2025", {}},
        {"1", "1", "", {}},
        {"1", "1", "20x5", {}},
        {" 5 ", "06", "2025", QDate(2025, 6, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + "." + c.month + "." + c.year);
        // The entries are passed as day, month, year. Blanks around a number and a leading zero
        // are accepted: " 5 " and "06" become 5 and 6.
        const std::optional<QDate> d = DiagramDateFromEntries(QString::fromLatin1(c.day), QString::fromLatin1(c.month),
                                                              QString::fromLatin1(c.year));
        EXPECT_EQ(d.has_value(), c.expected.isValid());
        // A failed expectation does not end the test, so the optional is tested again before it is
        // dereferenced.
        if (d && c.expected.isValid()) {
            EXPECT_EQ(*d, c.expected);
        }
    }
}

TEST_F(TimeTableTest, ChangeEntriesAreCheckedInTheirOrderAndOnlyAgainstTheirRanges)
{
    using A = std::array<QString, 4>; // summer day, summer month, winter month, winter day
    // The result is the index of the first bad text, or -1 when all four pass. The winter month
    // stands before the winter day, so "21", "3", "0", "0" reports the month although the day is
    // wrong too.
    struct Case {
        A texts;
        int firstBad;
    } cases[] = {
        {{"21", "3", "10", "21"}, -1},
        {{"31", "2", "2", "31"}, -1}, // 31 February passes: the day is not compared with the month
        {{"1", "1", "12", "1"}, -1},
        {{"0", "3", "10", "21"}, EntrySummerDay},
        {{"32", "3", "10", "21"}, EntrySummerDay},
        {{"", "3", "10", "21"}, EntrySummerDay},
        {{"21", "13", "10", "21"}, EntrySummerMonth},
        {{"21", "3", "", "21"}, EntryWinterMonth},
        {{"21", "3", "10", "x"}, EntryWinterDay},
        {{"21", "3", "0", "0"}, EntryWinterMonth},
        {{"21", "0", "0", "0"}, EntrySummerMonth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.texts[0] + "|" + c.texts[1] + "|" + c.texts[2] + "|" + c.texts[3]).toStdString());
        EXPECT_EQ(FirstInvalidChangeEntry(c.texts), c.firstBad);
    }
    // A blank inside the number spoils it, while a leading one does not: "19 95" is refused and "
    // 2025" below is accepted.
    for (const char* y : {"1994", "2101", "abc", "", "19 95"})
        EXPECT_FALSE(DiagramYearAcceptable(QString::fromLatin1(y))) << y;
    for (const char* y : {"1995", "2100", " 2025"})
        EXPECT_TRUE(DiagramYearAcceptable(QString::fromLatin1(y))) << y;
}

// ------------------------------------------------------------ the window's rules

class TimeManagementTest : public TimeTableTest {
protected:
    // Starts on the row of 2025, where the opening leaves the cursor; ShowRow then fills the
    // entries from it. Calling it again in one test reopens the same file, so rows stored earlier
    // remain.
    TimeManagement& managed()
    {
        TimeTable& t = opened(QDate(2025, 6, 10));
        tm_ = std::make_unique<TimeManagement>(t);
        tm_->ShowRow();
        return *tm_;
    }
    // The stored row of a year, read through SQL.
    QString stored(int year)
    {
        // Reads through a separate connection, so it shows what has reached the file and not an
        // edit still pending in the window's table.
        const QString name = QStringLiteral("time-table-read");
        QString text;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(folder_.file(QStringLiteral("sprcas2.db")));
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT Denletni, Mesicletni, Denzimni, Mesiczimni, DatumprosejmutiDD, Napocitaci "
                                  "FROM sprcas2 WHERE Prorok = %1")
                       .arg(year));
            // A year without a row gives an empty text. NULL fields come out empty between their
            // separators, so a row without diagram date and PC time ends in "||".
            if (q.next())
                for (int i = 0; i < 6; ++i)
                    text += (i ? QStringLiteral("|") : QString()) + q.value(i).toString();
        }
        // Qt wants no query or database object left on a connection when it is removed, which is
        // why both live in the inner block. Removing it also frees the name for the next call.
        QSqlDatabase::removeDatabase(name);
        return text;
    }
    // Types a date as a user would, entering and leaving each entry, because a change is taken
    // over on leaving. The result of leaving is ignored, so a refused year goes unnoticed here
    // except for its message.
    void typeDate(TimeManagement& m, const char* d, const char* mo, const char* y)
    {
        const std::pair<TimeManagement::Entry, const char*> entries[] = {
            {TimeManagement::DiagramDay, d}, {TimeManagement::DiagramMonth, mo}, {TimeManagement::DiagramYear, y}};
        for (const auto& [e, text] : entries) {
            m.EnterDateEntry(e);
            m.SetDateEntry(e, QString::fromLatin1(text));
            m.LeaveDateEntry(e);
        }
    }

    std::unique_ptr<TimeManagement> tm_;
};

TEST_F(TimeManagementTest, TheEntriesShowTheRowAndAnEmptyDateAsEmptyEntries)
{
    TimeManagement& m = managed();
    EXPECT_EQ(m.entry(TimeManagement::SummerDay), QStringLiteral("30"));
    EXPECT_EQ(m.entry(TimeManagement::SummerMonth), QStringLiteral("3"));
    EXPECT_EQ(m.entry(TimeManagement::WinterDay), QStringLiteral("26"));
    EXPECT_EQ(m.entry(TimeManagement::WinterMonth), QStringLiteral("10"));
    EXPECT_EQ(m.entry(TimeManagement::DiagramDay), QString());
    EXPECT_EQ(m.entry(TimeManagement::DiagramYear), QString());
    EXPECT_FALSE(m.Editing());
    EXPECT_EQ(m.StateText(), QStringLiteral("T835dsbrowse"));
}

TEST_F(TimeManagementTest, OkStoresAnEditedRowThatPassesTheChecks)
{
    TimeManagement& m = managed();
    // Setting a value starts the edit by itself; no separate call is needed before it.
    m.SetPcTime(kWinter);
    EXPECT_TRUE(m.Editing());
    EXPECT_EQ(m.StateText(), QStringLiteral("T835dsedit"));
    m.SetChangeEntry(TimeManagement::SummerDay, QStringLiteral("30"));
    m.SetChangeEntry(TimeManagement::WinterDay, QStringLiteral("26"));
    typeDate(m, "15", "9", "2025");

    EXPECT_TRUE(m.Ok());
    EXPECT_FALSE(m.Editing());
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    // Summer day and month, winter day and month, the diagram date in ISO form, then the PC-time
    // word. The two change days typed above equal the stored ones, so only the last two fields
    // differ from the new row.
    EXPECT_EQ(stored(2025), QStringLiteral("30|3|26|10|2025-09-15|T800"));
    // What the device commands read now.
    table_->CheckTimeTableYear(0, false);
    EXPECT_EQ(table_->YearCheckFlags, 0);
    EXPECT_TRUE(table_->PcRunsWinterTime());
    EXPECT_EQ(table_->LookedUpRow()->diagramDate, QDate(2025, 9, 15));
}

TEST_F(TimeManagementTest, InvalidEntriesAreRefusedAndTheRowStaysBeingEdited)
{
    // A bad change entry is named as the one to get the focus. A date that does not exist involves
    // three entries together, so it gives NoEntry.
    struct Case {
        const char* name;
        TimeManagement::Entry change;
        const char* changeText;
        const char *d, *mo, *y;
        TimeManagement::Entry focus;
    } cases[] = {
        {"summer day 0", TimeManagement::SummerDay, "0", "1", "1", "2026", TimeManagement::SummerDay},
        {"winter month 13", TimeManagement::WinterMonth, "13", "1", "1", "2026", TimeManagement::WinterMonth},
        {"winter day empty", TimeManagement::WinterDay, "", "1", "1", "2026", TimeManagement::WinterDay},
        {"29 February 2100", TimeManagement::SummerDay, "25", "29", "2", "2100", TimeManagement::NoEntry},
        {"31 April", TimeManagement::SummerDay, "25", "31", "4", "2026", TimeManagement::NoEntry},
        {"no date", TimeManagement::SummerDay, "25", "", "", "", TimeManagement::NoEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeManagement& m = managed();
        const QString before = stored(2025);
        m.SetChangeEntry(c.change, QString::fromLatin1(c.changeText));
        typeDate(m, c.d, c.mo, c.y);
        // Drops whatever typing the date may have shown, so that only the message of Ok() is
        // counted.
        dialogs_.clear();

        EXPECT_FALSE(m.Ok());
        EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T834")});
        EXPECT_EQ(dialogs_.shown()[0].kind, mkError);
        EXPECT_EQ(m.FocusRequest(), c.focus);
        EXPECT_TRUE(m.Editing());
        // The store button refuses the same way.
        dialogs_.clear();
        // Store() is judged by its message and by the unchanged row in the file.
        m.Store();
        EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T834")});
        EXPECT_EQ(stored(2025), before);
        // Cancel drops the edit; the entries show the stored row again.
        m.Cancel();
        EXPECT_FALSE(m.Editing());
        EXPECT_EQ(m.entry(TimeManagement::SummerDay), QStringLiteral("30"));
        EXPECT_EQ(stored(2025), before);
    }
}

TEST_F(TimeManagementTest, TheYearEntryRefusesYearsOutsideItsRangeAndTexts)
{
    TimeManagement& m = managed();
    for (const char* y : {"1994", "2101", "abc", "2o25"}) {
        SCOPED_TRACE(y);
        dialogs_.clear();
        m.EnterDateEntry(TimeManagement::DiagramYear);
        m.SetDateEntry(TimeManagement::DiagramYear, QString::fromLatin1(y));
        EXPECT_FALSE(m.LeaveDateEntry(TimeManagement::DiagramYear));
        EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T340 1995..2100")});
        EXPECT_EQ(dialogs_.shown()[0].kind, mkWarning);
        // A refused year is not written to the row, so it does not start an edit either.
        EXPECT_FALSE(m.Editing());
    }
    // Day and month entries have no such check; an unchanged text starts no edit.
    dialogs_.clear();
    m.EnterDateEntry(TimeManagement::DiagramDay);
    m.SetDateEntry(TimeManagement::DiagramDay, QStringLiteral("99"));
    // The text is back to what it was on entering, so leaving finds no change, whatever was typed
    // in between. The month below keeps its 99 and starts an edit without a message; such a value
    // is caught only when the row is stored.
    m.SetDateEntry(TimeManagement::DiagramDay, QString());
    EXPECT_TRUE(m.LeaveDateEntry(TimeManagement::DiagramDay));
    EXPECT_FALSE(m.Editing());
    m.EnterDateEntry(TimeManagement::DiagramMonth);
    m.SetDateEntry(TimeManagement::DiagramMonth, QStringLiteral("99"));
    EXPECT_TRUE(m.LeaveDateEntry(TimeManagement::DiagramMonth));
    EXPECT_TRUE(m.Editing());
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(TimeManagementTest, TheYearButtonsAskBeforeTheyLeaveAnEditedRow)
{
    TimeManagement& m = managed();
    // Not editing: the move happens without a question.
    m.NextYear(true);
    EXPECT_EQ(cursorYear(), 2026);
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    // No: the edit is dropped, the move happens.
    m.SetChangeEntry(TimeManagement::SummerDay, QStringLiteral("28"));
    // The answer has to be set before the move, because the question is asked inside NextYear.
    dialogs_.answer(mrNo);
    m.NextYear(true);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T833")});
    EXPECT_EQ(dialogs_.shown()[0].kind, mkWarning);
    EXPECT_EQ(dialogs_.shown()[0].buttons, mbYesNo);
    EXPECT_EQ(cursorYear(), 2027);
    EXPECT_EQ(stored(2026), QStringLiteral("29|3|25|10||"));

    // Yes with entries that fail: 834, the row stays and is still being edited.
    m.SetChangeEntry(TimeManagement::WinterMonth, QStringLiteral("0"));
    dialogs_.clear();
    dialogs_.answer(mrYes);
    m.PriorYear(true);
    EXPECT_EQ(dialogs_.messages(), (QStringList{QStringLiteral("T833"), QStringLiteral("T834")}));
    EXPECT_EQ(cursorYear(), 2027);
    EXPECT_TRUE(m.Editing());

    // Yes with good entries: the row is stored by the move.
    m.SetChangeEntry(TimeManagement::WinterMonth, QStringLiteral("11"));
    // The date is needed as well as the good month: the checks refuse a row without a diagram
    // date.
    typeDate(m, "1", "12", "2027");
    dialogs_.clear();
    dialogs_.answer(mrYes);
    m.PriorYear(true);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T833")});
    EXPECT_EQ(cursorYear(), 2026);
    EXPECT_FALSE(m.Editing());
    // 31 November is stored, because a change day is only held against 1 to 31 and not against its
    // month. The PC time is still empty, and the checks do not ask for it.
    EXPECT_EQ(stored(2027), QStringLiteral("28|3|31|11|2027-12-01|"));
    EXPECT_EQ(m.entry(TimeManagement::WinterMonth), QStringLiteral("10")); // 2026's row
}

TEST_F(TimeManagementTest, TheButtonsWithoutChecksStoreOnlyWhatTheFieldsCanHold)
{
    TimeManagement& m = managed();
    m.SetChangeEntry(TimeManagement::SummerDay, QStringLiteral("40"));
    // "x" is no number, so the winter day keeps its 26, whereas the 40 above is out of range but
    // fits the field and is stored.
    m.SetChangeEntry(TimeManagement::WinterDay, QStringLiteral("x"));
    m.SetPcTime(kSummer);
    dialogs_.answer(mrYes);
    // Leaving an edited row still asks first, but no 834 follows, and the empty diagram date does
    // not stop the move.
    m.NextYear(false);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T833")});
    EXPECT_EQ(cursorYear(), 2026);
    EXPECT_EQ(stored(2025), QStringLiteral("40|3|26|10||T799"));
}

} // namespace
