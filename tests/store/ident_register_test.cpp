/*
 * Checks the register of identifications in IDENT.DB: opening, lookups, insert and replace, saving
 * an edited entry with its questions, restoring, grouped changes and the ask page. The fixture
 * fixes the clock, scripts the dialogs and opens a fresh register; tests seed rows, act on the
 * table's cursor and compare the rows as text. The central rule is that a serial has at most one
 * valid row (NE), while former rows stay as history (ANO). A lookup leaves its state and the saved
 * station, trafo and battery date behind for the next insert or replace, so the order of calls
 * matters.
 */
#include "store/ident_register.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "support/scripted_ask_page.h"
#include "support/test_support.h"

#include <QFile>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using platform::FakeClock;
using platform::ScopedClock;
using platform::ScopedDialogs;
using platform::ScriptedDialogs;
using platform::TableState;
using namespace platform; // modal results

namespace {

// The day the fake clock shows. The date is part of a row's key, so a row seeded with this day can
// clash with one the register writes during the test, while a row dated kOld cannot.
const QDate kToday(2000, 3, 1);
const QDate kYesterday(2000, 2, 29);
const QDate kOld(1999, 5, 10);

// The defaults describe a valid row without station, trafo or battery date, so a test names just
// what it is about. valid false makes a history row.
struct Seed {
    int serial;
    const char* ident;
    QDate date;
    bool valid = true;
    const char* station = "";
    const char* trafo = "";
    QDate battery = {};
};

QString q(const char* s) { return QString::fromUtf8(s); }

// "serial|identification|date|NE or ANO|station|trafo|battery" of a row.
std::string describe(const RegisterRow& r)
{
    // A missing battery date gives an empty text, so such a row ends in "|", as in
    // "5|A|1999-05-10|NE|||". The texts are handed to arg in one call, which keeps a percent sign
    // with a digit inside an identification from being taken for a place to fill.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(r.serial)
        .arg(r.identification, r.date.toString(Qt::ISODate), r.discarded, r.station, r.trafo,
             r.batteryDate.toString(Qt::ISODate))
        .toStdString();
}

// The helpers are public because the entry functions of SaveCase call them from outside the class.
class RegisterTest : public ::testing::Test {
public:
    RegisterTest() : clock(QDateTime(kToday, QTime(10, 30))), useClock(clock), useDialogs(dialogs) {}

    // The register is empty and open when a test body starts. A derived fixture with a SetUp of
    // its own has to call this one first.
    void SetUp() override { ASSERT_TRUE(reg.OpenRegisterTable()); }

    void seed(std::initializer_list<Seed> rows)
    {
        // Rows go in through the table itself, because the register's own insert would date them
        // today and make them valid. The rules of the file still hold: a key used twice or a
        // second valid row of a serial fails in post. The assertions leave this helper but not the
        // test that called it.
        platform::Table& t = reg.table();
        for (const Seed& s : rows) {
            ASSERT_TRUE(t.append());
            t.setValue(QStringLiteral("VcOXA"), s.serial);
            t.setValue(QStringLiteral("Identifikace"), q(s.ident));
            t.setValue(QStringLiteral("Datum"), s.date);
            t.setValue(QStringLiteral("Nasmazani"), s.valid ? q("NE") : q("ANO"));
            t.setValue(QStringLiteral("Stanice"), q(s.station));
            t.setValue(QStringLiteral("Trafo"), q(s.trafo));
            // Left unset rather than filled with an invalid date, so the column is empty as in a
            // row that has had no battery change.
            if (s.battery.isValid())
                t.setValue(QStringLiteral("Vymenabaterie"), s.battery);
            ASSERT_TRUE(t.post()) << t.errorText().toStdString();
        }
        // The cursor ends on the first row. Tests that call edit straight after seeding one row
        // rely on that.
        ASSERT_TRUE(t.first());
    }

    // Every row, in key order.
    std::vector<std::string> rows()
    {
        // Replaces the browse filter and order, so a test that checks a filter of its own must set
        // it after calling this. The false keeps an empty result from adding a message to those
        // the test compares.
        reg.BrowseFilter = {RegisterSelection::All, 0, {}};
        reg.BrowseOrder = RegisterOrder::BySerial;
        EXPECT_TRUE(reg.RunRegisterQuery(false));
        std::vector<std::string> out;
        for (const RegisterRow& r : reg.browseRows())
            out.push_back(describe(r));
        return out;
    }

    int validRows(int serial)
    {
        // Counts in the file's rows rather than through a lookup, so a second valid row would show
        // as 2. It replaces the browse filter as rows does.
        reg.BrowseFilter = {RegisterSelection::ValidOfSerial, serial, {}};
        EXPECT_TRUE(reg.RunRegisterQuery(false));
        return int(reg.browseRows().size());
    }

    // A new entry on the edit page, as the new-entry button starts it and the user types it.
    void typeNewEntry(std::optional<int> serial, const char* ident, const char* station = "", const char* trafo = "",
                      QDate battery = {})
    {
        // The row is appended but not posted: it stays pending on the cursor, and the test decides
        // how it is saved or left. Without a serial the column stays empty, which is the case the
        // save has to refuse.
        platform::Table& t = reg.table();
        ASSERT_TRUE(t.append());
        t.setValue(QStringLiteral("Nasmazani"), q("NE"));
        t.setValue(QStringLiteral("Identifikace"), q(""));
        t.setValue(QStringLiteral("Datum"), kToday);
        if (serial)
            t.setValue(QStringLiteral("VcOXA"), *serial);
        t.setValue(QStringLiteral("Identifikace"), q(ident));
        t.setValue(QStringLiteral("Stanice"), q(station));
        t.setValue(QStringLiteral("Trafo"), q(trafo));
        if (battery.isValid())
            t.setValue(QStringLiteral("Vymenabaterie"), battery);
        // Marks the pending row as a new entry; editRow sets 0 for a change of a stored row. The
        // save treats the two differently, for instance in which old values the new row takes
        // over.
        reg.NewEntryMode = 1;
    }

    // An existing row put into edit state with a changed identification.
    void editRow(int serial, const char* ident, const QDate& date, const char* newIdent, const char* station,
                 QDate battery = {})
    {
        platform::Table& t = reg.table();
        // The whole key is given, because serial 9 has more than one row and the edit must land on
        // the right one.
        ASSERT_TRUE(t.findKey({serial, q(ident), date}));
        ASSERT_TRUE(t.edit());
        t.setValue(QStringLiteral("Identifikace"), q(newIdent));
        t.setValue(QStringLiteral("Stanice"), q(station));
        // Without a date the column is emptied, as if the user had cleared it. The save then falls
        // back on the remembered date: the case with "Z" and no battery date still ends with
        // 1999-09-09.
        t.setValue(QStringLiteral("Vymenabaterie"), battery.isValid() ? QVariant(battery) : QVariant());
        reg.NewEntryMode = 0;
    }

    testsupport::TempFolder tmp;
    FakeClock clock;
    ScopedClock useClock;
    ScriptedDialogs dialogs;
    ScopedDialogs useDialogs;
    // Declared last, so the clock and the dialogs are in place before the register is built, and
    // the register is gone before they and the folder are taken away.
    IdentRegister reg{tmp.folder()};
};

// ------------------------------------------------------------------ the file

TEST_F(RegisterTest, FileIsCreatedInTheProgramFolderAndKeepsItsRows)
{
    EXPECT_TRUE(QFile::exists(tmp.file(QStringLiteral("IDENT.DB"))));
    seed({{5, "A", kOld}});
    // A second register on the same file, while the first is still open, sees the row, so it has
    // reached the file and does not live in the first object alone.
    IdentRegister again(tmp.folder());
    ASSERT_TRUE(again.OpenRegisterTable());
    EXPECT_EQ(again.table().rowCount(), 1);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(RegisterTest, PrimaryKeyAndOneValidRowPerSerialAreEnforcedByTheFile)
{
    seed({{5, "A", kOld}});
    platform::Table& t = reg.table();
    // The same key again.
    ASSERT_TRUE(t.append());
    t.setValue(QStringLiteral("VcOXA"), 5);
    t.setValue(QStringLiteral("Identifikace"), q("A"));
    t.setValue(QStringLiteral("Datum"), kOld);
    t.setValue(QStringLiteral("Nasmazani"), q("ANO"));
    // The key consists of serial, identification and date. The row is marked ANO, so it is the key
    // that refuses it and not the rule about valid rows.
    EXPECT_FALSE(t.post());
    t.cancel();
    // A second valid row of serial 5.
    ASSERT_TRUE(t.append());
    t.setValue(QStringLiteral("VcOXA"), 5);
    t.setValue(QStringLiteral("Identifikace"), q("B"));
    t.setValue(QStringLiteral("Datum"), kToday);
    t.setValue(QStringLiteral("Nasmazani"), q("NE"));
    // Here the key (5, B, 2000-03-01) is new. What refuses the row is the second NE for serial 5.
    EXPECT_FALSE(t.post());
    t.cancel();
    EXPECT_EQ(rows(), std::vector<std::string>{"5|A|1999-05-10|NE|||"});
}

TEST(RegisterFile, RowsThatBreakTheIndexesAreReportedAndTheTableStillOpens)
{
    struct Case {
        const char* name;
        QStringList inserts;
        bool expect490;
    };
    // Filled in two steps: arg(1) puts in the serial, and the call with three texts fills
    // identification, date and mark. Station and trafo stay empty and the last two columns are
    // NULL.
    const QString ins = QStringLiteral("INSERT INTO ident VALUES (%1, '%2', '%3', '%4', '', '', NULL, NULL)");
    const Case cases[] = {
        {"clean rows", {ins.arg(1).arg("A", "2000-01-01", "NE"), ins.arg(1).arg("B", "2000-01-02", "ANO")}, false},
        {"a key twice", {ins.arg(1).arg("A", "2000-01-01", "NE"), ins.arg(1).arg("A", "2000-01-01", "ANO")}, true},
        {"two valid rows of a serial", {ins.arg(1).arg("A", "2000-01-01", "NE"), ins.arg(1).arg("B", "2000-01-02", "NE")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder tmp;
        // Made by hand without a key or an index, so that rows breaking the rules can get in at
        // all.
        QStringList sql{QStringLiteral(
            "CREATE TABLE ident (\"VcOXA\" INTEGER, \"Identifikace\" VARCHAR(20), \"Datum\" DATE, "
            "\"Nasmazani\" VARCHAR(3), \"Stanice\" VARCHAR(20), \"Trafo\" VARCHAR(20), \"Platny\" BOOLEAN, "
            "\"Vymenabaterie\" DATE)")};
        sql << c.inserts;
        testsupport::runSql(tmp.file(QStringLiteral("IDENT.DB")), sql);

        ScriptedDialogs dialogs;
        ScopedDialogs use(dialogs);
        IdentRegister reg(tmp.folder());
        ASSERT_TRUE(reg.OpenRegisterTable());
        // Both rows are still there: a clash is reported with <490>, and no row is dropped to
        // settle it.
        EXPECT_EQ(reg.table().rowCount(), 2);
        EXPECT_EQ(dialogs.messages(), c.expect490 ? QStringList{QStringLiteral("<490>")} : QStringList{});
    }
}

TEST(RegisterFile, AFileThatIsNoRegisterIsRefusedWithAMessage)
{
    testsupport::TempFolder tmp;
    testsupport::writeFile(tmp.file(QStringLiteral("IDENT.DB")), QByteArray("this is not a database at all", 29));
    ScriptedDialogs dialogs;
    ScopedDialogs use(dialogs);
    IdentRegister reg(tmp.folder());
    EXPECT_FALSE(reg.OpenRegisterTable());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("<492>\n")));
    // The refusal leaves the bytes alone. A file that is not understood may be somebody's data, so
    // it must not be replaced by a new register.
    EXPECT_EQ(testsupport::readFile(tmp.file(QStringLiteral("IDENT.DB"))), QByteArray("this is not a database at all"));
}

TEST(RegisterFile, ADamagedFileOrATriggerInItIsRefusedNamingTheFileAndTheReason)
{
    const QString ins = QStringLiteral("INSERT INTO ident VALUES (%1, '%2', '2000-01-01', 'NE', '', '', NULL, NULL)");
    struct Case {
        const char* what;
        QStringList sql;
        bool swapCells;
        const char* words;
    };
    const Case cases[] = {
        {"an AFTER INSERT trigger",
         {"CREATE TRIGGER keep AFTER INSERT ON ident BEGIN UPDATE ident SET Nasmazani = 'ANO' WHERE rowid = new.rowid; END"},
         false, "trigger \"keep\""},
        {"a view", {"CREATE VIEW v AS SELECT * FROM ident"}, false, "view \"v\""},
        {"the rows' order broken", {}, true, "is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder tmp;
        const QString path = tmp.file(QStringLiteral("IDENT.DB"));
        {
            // The register creates the file itself and is closed at the end of this block, so the
            // changes that follow hit a file in its proper form that nobody holds open.
            ScriptedDialogs dialogs;
            ScopedDialogs use(dialogs);
            IdentRegister made(tmp.folder());
            ASSERT_TRUE(made.OpenRegisterTable());
        }
        // Three rows, so that the page has cells whose order can be broken.
        testsupport::runSql(path, {ins.arg(1).arg("A"), ins.arg(2).arg("B"), ins.arg(3).arg("C")});
        testsupport::runSql(path, c.sql);
        if (c.swapCells) {
            // The first two cells of the rows' page (page 2) swapped.
            QByteArray b = testsupport::readFile(path);
            // SQLite keeps the page size in bytes 16 and 17, high byte first: 0x10 and 0x00 give
            // 4096. Page 2 then starts at byte 4096, and after its header of 8 bytes come the cell
            // pointers, two bytes each, from byte 4104. Swapping the first two leaves the cells
            // whole but puts the rows in the order 2, 1, 3.
            const int pageSize = (std::uint8_t(b[16]) << 8) | std::uint8_t(b[17]);
            const int cells = pageSize + 8;
            std::swap(b[cells], b[cells + 2]);
            std::swap(b[cells + 1], b[cells + 3]);
            testsupport::writeFile(path, b);
        }
        // Read after the damage was done, so the comparison at the end shows that neither the
        // refused opening nor the refused insert wrote anything.
        const QByteArray before = testsupport::readFile(path);
        ScriptedDialogs dialogs;
        ScopedDialogs use(dialogs);
        FakeClock clock(QDateTime(kToday, QTime(10, 30)));
        ScopedClock useClock(clock);
        IdentRegister reg(tmp.folder());
        EXPECT_FALSE(reg.OpenRegisterTable());
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("<492>\n"))) << dialogs.messages()[0].toStdString();
        EXPECT_TRUE(dialogs.messages()[0].contains(path)) << dialogs.messages()[0].toStdString();
        EXPECT_TRUE(dialogs.messages()[0].contains(QString::fromUtf8(c.words))) << dialogs.messages()[0].toStdString();
        EXPECT_FALSE(reg.RegisterInsertIdentification(QStringLiteral("TR NOVA"), 1)) << "no success without the file";
        EXPECT_EQ(testsupport::readFile(path), before);
    }
}

TEST_F(RegisterTest, AnInsertWhoseValidRowDoesNotReadBackIsAFailure)
{
    seed({{1, "TR A", kOld}});
    // Another program adds a trigger while the register is open.
    testsupport::runSql(tmp.file(QStringLiteral("IDENT.DB")),
                        {"CREATE TRIGGER keep AFTER INSERT ON ident BEGIN "
                         "UPDATE ident SET Nasmazani = 'ANO' WHERE rowid = new.rowid; END"});
    // The statement itself succeeds, but the trigger turns the new row into ANO at once. The
    // register has to read the valid row back to notice that serial 1 did not get "TR B", and must
    // report that instead of success.
    EXPECT_FALSE(reg.RegisterInsertIdentification(QStringLiteral("TR B"), 1));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("<492>\n"))) << dialogs.messages()[0].toStdString();
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("IDENT.DB"))) << dialogs.messages()[0].toStdString();
    dialogs.clear();
    // Replacing checks its result in the same way, with one message of its own.
    EXPECT_FALSE(reg.RegisterReplaceIdentification(QStringLiteral("TR C"), 1));
    EXPECT_EQ(dialogs.messages().size(), 1);
}

// ------------------------------------------------------------------ lookups

TEST_F(RegisterTest, LookupSerialOutcomes)
{
    struct Case {
        Seed row;
        int serial;
        bool keep;
        const char* result;
        int state;
    };
    // State 0 is a usable identification, 1 no valid row, 2 an identification that is empty or
    // just the serial. For state 2, keep decides whether the stored text or an empty one comes
    // back. Before the comparison leading zeros and trailing blanks are dropped: "000123  "
    // becomes "123" and equals serial 123, while "1230" and " 123" differ. "000" loses its zeros,
    // leaving an empty text, which is not "0", so serial 0 gets state 0.
    const Case cases[] = {
        {{123, "STANICE 1", kOld}, 123, false, "STANICE 1", 0},
        {{123, "STANICE 1", kOld, false}, 123, true, "", 1}, // a history row only
        {{123, "X", kOld}, 124, true, "", 1},
        {{123, "", kOld}, 123, true, "", 2},
        {{123, "000123  ", kOld}, 123, true, "000123  ", 2},
        {{123, "000123  ", kOld}, 123, false, "", 2},
        {{123, "123", kOld}, 123, true, "123", 2},
        {{123, "1230", kOld}, 123, false, "1230", 0},
        {{123, " 123", kOld}, 123, false, " 123", 0},
        {{0, "000", kOld}, 0, false, "000", 0}, // nothing is left after the zeros
        {{-7, "-7", kOld}, -7, false, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row.ident << " / " << c.serial << " keep " << c.keep);
        // Emptied for each case, as the cases reuse serial 123 with one valid row each and would
        // otherwise clash.
        ASSERT_TRUE(reg.table().emptyTable());
        seed({c.row});
        EXPECT_EQ(reg.RegisterLookupSerial(c.serial, c.keep), q(c.result));
        EXPECT_EQ(reg.RegisterLookupState, c.state);
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(RegisterTest, LookupSerialFillsAndClearsTheSavedValues)
{
    // The history row "A" comes before the valid "B" in key order and has other values. The lookup
    // must not take "OLD" and "100" from it.
    seed({{7, "B", kOld, true, "TS KLADNO", "630", QDate(1998, 4, 2)}, {7, "A", kOld, false, "OLD", "100"}});
    reg.RegisterLookupSerial(7, false);
    EXPECT_EQ(reg.SavedStation, q("TS KLADNO"));
    EXPECT_EQ(reg.SavedTrafo, q("630"));
    EXPECT_EQ(reg.SavedBatteryDate, QDate(1998, 4, 2));

    // Serial 8 is unknown, so the values of serial 7 have to go. If they stayed, the insert below
    // would give the new row the station and battery date of another device.
    reg.RegisterLookupSerial(8, false);
    EXPECT_EQ(reg.RegisterLookupState, 1);
    EXPECT_TRUE(reg.SavedStation.isEmpty());
    EXPECT_TRUE(reg.SavedTrafo.isEmpty());
    EXPECT_FALSE(reg.SavedBatteryDate.isValid());
    // ...so that the next inserted row of serial 8 has no station, rating or battery date.
    ASSERT_TRUE(reg.RegisterInsertIdentification(q("NEW"), 8));
    EXPECT_EQ(rows().back(), "8|NEW|2000-03-01|NE|||");
}

TEST_F(RegisterTest, LookupTransformerOutcomes)
{
    struct Case {
        Seed row;
        const char* ident;
        double kva;
        int state;
    };
    // The rating is read from the trafo text of the valid row. Blanks around the number are
    // allowed, and both "250.5" and "250,5" give 250.5. Zero, an empty text and a number with
    // letters behind it give 0 with state 3. State 1 means no valid row with this identification,
    // state 2 that an empty one was asked for. Leading blanks do make a difference: " T1" is not
    // "T1".
    const Case cases[] = {
        {{1, "T1", kOld, true, "", "400"}, "T1", 400, 0},
        {{1, "T1", kOld, true, "", " 400 "}, "T1", 400, 0},
        {{1, "T1", kOld, true, "", "250.5"}, "T1", 250.5, 0},
        {{1, "T1", kOld, true, "", "250,5"}, "T1", 250.5, 0},
        {{1, "T1", kOld, true, "", "0"}, "T1", 0, 3},
        {{1, "T1", kOld, true, "", "0.0"}, "T1", 0, 3},
        {{1, "T1", kOld, true, "", "kVA"}, "T1", 0, 3},
        {{1, "T1", kOld, true, "", "400kVA"}, "T1", 0, 3},
        {{1, "T1", kOld, true, "", ""}, "T1", 0, 3},
        {{1, "T1", kOld, false, "", "400"}, "T1", 0, 1}, // history only
        {{1, "T1", kOld, true, "", "400"}, "T2", 0, 1},
        {{1, "", kOld, true, "", "400"}, "", 0, 2},
        // Trailing blanks make no other identification (the index keys have none).
        {{1, "T1   ", kOld, true, "", "400"}, "T1", 400, 0},
        {{1, "T1", kOld, true, "", "400"}, "T1 ", 400, 0},
        {{1, " T1", kOld, true, "", "400"}, "T1", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row.trafo << " / " << c.ident);
        ASSERT_TRUE(reg.table().emptyTable());
        seed({c.row});
        EXPECT_DOUBLE_EQ(reg.RegisterLookupTransformer(q(c.ident)), c.kva);
        EXPECT_EQ(reg.RegisterLookupState, c.state);
    }
}

TEST_F(RegisterTest, LookupIdentificationGivesTheFirstSerialAndTheCount)
{
    // Serial 30 is stored before 20, so the answer 20 comes from the order of serials and not from
    // that of storing. Serial 10 is lower still but has history only, so it neither wins nor
    // counts.
    seed({{30, "A", kOld}, {20, "A", kOld}, {10, "A", kOld, false}, {40, "B", kOld}});
    const auto found = reg.RegisterLookupIdentification(q("A"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->serial, 20);
    EXPECT_EQ(found->count, 2);
    EXPECT_FALSE(reg.RegisterLookupIdentification(q("C")).has_value());
}

TEST_F(RegisterTest, FindTodayServices)
{
    seed({{5, "A", kToday, false}, {5, "B", kToday}, {5, "C", kYesterday, false}});
    struct Case {
        const char* ident;
        int serial;
        const char* discarded;
        const char* same;
    };
    // "A" was discarded today and is found by both searches. "B" is valid today, so just the
    // second one finds it. "C" is dated yesterday and is found by neither. The serial must match
    // too, and "a" is not "A".
    const Case cases[] = {
        {"A", 5, "NALEZENA", "NALEZENA"},
        {"B", 5, "", "NALEZENA"},
        {"C", 5, "", ""},
        {"A", 6, "", ""},
        {"a", 5, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ident);
        EXPECT_EQ(reg.RegisterFindDiscardedToday(q(c.ident), c.serial), q(c.discarded));
        EXPECT_EQ(reg.RegisterFindSameToday(q(c.ident), c.serial), q(c.same));
    }
}

TEST_F(RegisterTest, BeginsWithSelectionsMatchTheTypedTextLiterally)
{
    seed({{1, "A%B", kOld}, {2, "AXB", kOld}, {3, "A_C", kOld}, {4, "ABC", kOld}, {5, "abc", kOld},
          {6, "A\\D", kOld}, {7, "O'BRIEN", kOld}, {8, "A%OLD", kOld, false}});
    struct Case {
        RegisterSelection::Kind kind;
        const char* text;
        std::vector<int> serials;
    };
    // The typed text has to be compared as plain characters. Taken as a pattern, "A%" would bring
    // serials 1, 2, 3, 4, 6 and 8, where 1 and 8 are right; "A_" would find more than 3, and "%"
    // would find everything. Case counts, so "a" gives 5 alone. The quote in "O'" must not end the
    // text within the query.
    const Case cases[] = {
        {RegisterSelection::IdentificationBeginning, "A%", {1, 8}},
        {RegisterSelection::ValidIdentificationBeginning, "A%", {1}},
        {RegisterSelection::IdentificationBeginning, "A_", {3}},
        {RegisterSelection::IdentificationBeginning, "A\\", {6}},
        {RegisterSelection::IdentificationBeginning, "a", {5}},
        {RegisterSelection::ValidIdentificationBeginning, "A", {1, 2, 3, 4, 6}},
        {RegisterSelection::IdentificationBeginning, "O'", {7}},
        {RegisterSelection::IdentificationBeginning, "%", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reg.BrowseFilter = {c.kind, 0, q(c.text)};
        reg.BrowseOrder = RegisterOrder::BySerial;
        ASSERT_TRUE(reg.RunRegisterQuery(false));
        std::vector<int> got;
        for (const RegisterRow& r : reg.browseRows())
            got.push_back(r.serial);
        EXPECT_EQ(got, c.serials);
    }
}

TEST_F(RegisterTest, EmptyBrowseQueryWarnsOnlyWhenAsked)
{
    seed({{1, "A", kOld}});
    reg.BrowseFilter = {RegisterSelection::History, 0, {}};
    ASSERT_TRUE(reg.RunRegisterQuery(false));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The result is as empty as before; the argument alone decides whether the user is told.
    ASSERT_TRUE(reg.RunRegisterQuery(true));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("<535>  ")});
}

// ------------------------------------------------------------------ insert and replace

TEST_F(RegisterTest, ReplaceKeepsExactlyOneValidRowAndCarriesTheSavedValues)
{
    seed({{7, "OLD", kOld, true, "TS 1", "400", QDate(1999, 1, 2)}, {7, "OLDER", QDate(1998, 1, 1), false}});
    // The lookup loads station, trafo and battery date of the valid row into the saved values, and
    // the replace writes them into the new row. Without this call there would be nothing for the
    // new row to carry over.
    reg.RegisterLookupSerial(7, true);
    // "OLD" becomes history with its own date and values, and "NEW" is added with today's date.
    // "OLDER" was history before and must come out unchanged.
    ASSERT_TRUE(reg.RegisterReplaceIdentification(q("NEW"), 7));
    EXPECT_EQ(rows(), (std::vector<std::string>{"7|NEW|2000-03-01|NE|TS 1|400|1999-01-02",
                                                "7|OLD|1999-05-10|ANO|TS 1|400|1999-01-02",
                                                "7|OLDER|1998-01-01|ANO|||"}));
    // The cursor stands on the new row afterwards, so whoever shows the current row shows the
    // valid one.
    EXPECT_EQ(reg.table().stringValue(QStringLiteral("Identifikace")), q("NEW"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(RegisterTest, InsertWhileTheSerialStillHasAValidRowMakesThatRowHistory)
{
    seed({{7, "OLD", kOld}});
    // The caller did not say that serial 7 is in use. The file takes one valid row per serial, so
    // the insert has to turn "OLD" into history itself.
    ASSERT_TRUE(reg.RegisterInsertIdentification(q("NEW"), 7));
    EXPECT_EQ(validRows(7), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"7|NEW|2000-03-01|NE|||", "7|OLD|1999-05-10|ANO|||"}));
}

TEST_F(RegisterTest, InsertWarnsWhenAnotherSerialUsesTheIdentificationAndGoesOn)
{
    seed({{20, "SHARED", kOld}, {10, "SHARED", kOld}, {9, "SHARED", kOld, false}});
    reg.RegisterLookupSerial(30, false);
    ASSERT_TRUE(reg.RegisterInsertIdentification(q("SHARED"), 30));
    // The message names the lowest serial that holds the identification as valid, 10, and how many
    // do, 2. The history row of serial 9 is not counted. It is a warning and asks nothing, so the
    // row is stored.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("<521>\n<522> SHARED\n<523> 10\n(2)")});
    EXPECT_EQ(validRows(30), 1);
}

TEST_F(RegisterTest, ReplacingTheSameDayBackIsRefusedWithAClearMessage)
{
    seed({{7, "A", kOld}});
    reg.RegisterLookupSerial(7, false);
    ASSERT_TRUE(reg.RegisterReplaceIdentification(q("B"), 7));
    // Giving "A" back works, because the date belongs to the key: (7, A, 1999-05-10) is history
    // and (7, A, 2000-03-01) is new. The "B" of today becomes history, and its key is what stands
    // in the way below.
    ASSERT_TRUE(reg.RegisterReplaceIdentification(q("A"), 7));
    const auto before = rows();
    // A is valid today; B became a history row today: giving B back clashes with that row.
    EXPECT_FALSE(reg.RegisterReplaceIdentification(q("B"), 7));
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The date as day.month.year, whatever the system's locale.
    EXPECT_EQ(dialogs.messages()[0],
              QStringLiteral("<491>\n7 - B - ") + platform::appClock().now().date().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(validRows(7), 1);
    // The refused replace must not leave serial 7 without a valid row: "A" was not turned into
    // history, or was turned back.
    EXPECT_EQ(reg.RegisterLookupSerial(7, false), q("A"));
}

// ------------------------------------------------------------------ SaveRegisterEntry

struct SaveCase {
    const char* name;
    std::function<void(RegisterTest&)> entry; // puts the pending entry on the cursor
    std::vector<int> answers;                // to the Yes/No questions, in order
    QStringList messages;                    // every message shown, in order
    bool stored;
    std::vector<std::string> rows;           // the register afterwards
};

// googletest uses this to print a failing case by its name instead of as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveEntryTest : public RegisterTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveEntryTest, QuestionsAndOutcome)
{
    const SaveCase& c = GetParam();
    // One serial for each situation: 5 is plain, 9 has a history row as well, 11 is valid but
    // without an identification, and 12 was written today, so the same entry again would have the
    // same key.
    seed({{5, "A", kOld, true, "S5", "250"}, {9, "X", kOld, true, "S9", "400", QDate(1999, 9, 9)},
          {9, "W", QDate(1998, 1, 1), false}, {11, "", kOld, true, "S11"}, {12, "T", kToday}});
    // Taken before the entry is put on the cursor, so it holds stored rows alone.
    const auto before = rows();
    c.entry(*this);
    for (int a : c.answers)
        dialogs.answer(a);
    // Set as if the user had typed something. The save has to clear both marks even when it
    // refuses the entry, which the checks below expect for all cases.
    reg.IdentificationChanged = 1;
    reg.StationChanged = 1;

    EXPECT_EQ(reg.SaveRegisterEntry(true), c.stored);

    EXPECT_EQ(dialogs.messages(), c.messages);
    // Together with allAnswersUsed this pins the number of questions: one too many would be
    // unexpected, one too few would leave an answer over.
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs.allAnswersUsed());
    EXPECT_EQ(reg.table().state(), TableState::Browse);
    EXPECT_EQ(reg.IdentificationChanged, 0);
    EXPECT_EQ(reg.StationChanged, 0);
    EXPECT_EQ(rows(), c.rows.empty() ? before : c.rows);
    // Whatever was answered, these serials must keep their one valid row. A replace that stops
    // halfway would show here as 0.
    for (int serial : {5, 9, 11, 12})
        EXPECT_EQ(validRows(serial), 1) << "serial " << serial;
}

// An empty list tells QuestionsAndOutcome to expect the rows as they were before the entry.
const std::vector<std::string> kUnchanged{};

// An entry can meet two questions. For (9, "A") the first comes because serial 5 uses "A", the
// second because serial 9 has the valid row "X"; after two times Yes "X" is history and "A" is
// valid. No at the first question ends the save, so the second is not asked. Closing the question
// counts as No. A new entry keeps what was typed, so "A" has no trafo, while an edited row goes on
// with its trafo 400.
INSTANTIATE_TEST_SUITE_P(
    Register, SaveEntryTest,
    ::testing::Values(
        SaveCase{"EmptySerialIsRefused",
                 [](RegisterTest& t) { t.typeNewEntry(std::nullopt, "NEW"); },
                 {},
                 {QStringLiteral("<496>\n<497>")},
                 false,
                 kUnchanged},
        SaveCase{"EmptyIdentificationNo",
                 [](RegisterTest& t) { t.typeNewEntry(40, ""); },
                 {mrNo},
                 {QStringLiteral("<498>\n<499>")},
                 false,
                 kUnchanged},
        SaveCase{"EmptyIdentificationYesForANewSerial",
                 [](RegisterTest& t) { t.typeNewEntry(40, "", "ST", "100"); },
                 {mrYes},
                 {QStringLiteral("<498>\n<499>")},
                 true,
                 {"5|A|1999-05-10|NE|S5|250|", "9|W|1998-01-01|ANO|||", "9|X|1999-05-10|NE|S9|400|1999-09-09",
                  "11||1999-05-10|NE|S11||", "12|T|2000-03-01|NE|||", "40||2000-03-01|NE|ST|100|"}},
        // The identification belongs to serial 5: refused there, nothing else is asked
        // and serial 9 keeps its valid row.
        SaveCase{"IdentificationOfAnotherSerialNo",
                 [](RegisterTest& t) { t.typeNewEntry(9, "A"); },
                 {mrNo},
                 {QStringLiteral("<500>\n5 - A\n<499>")},
                 false,
                 kUnchanged},
        SaveCase{"IdentificationOfAnotherSerialYesThenReplaceYes",
                 [](RegisterTest& t) { t.typeNewEntry(9, "A", "NEWST"); },
                 {mrYes, mrYes},
                 {QStringLiteral("<500>\n5 - A\n<499>"), QStringLiteral("<505> \n9 - X\n<506> ")},
                 true,
                 {"5|A|1999-05-10|NE|S5|250|", "9|A|2000-03-01|NE|NEWST||", "9|W|1998-01-01|ANO|||",
                  "9|X|1999-05-10|ANO|S9|400|1999-09-09", "11||1999-05-10|NE|S11||", "12|T|2000-03-01|NE|||"}},
        SaveCase{"ReplaceNo",
                 [](RegisterTest& t) { t.typeNewEntry(9, "Y"); },
                 {mrNo},
                 {QStringLiteral("<505> \n9 - X\n<506> "), QStringLiteral("<507> \n<508> ")},
                 false,
                 kUnchanged},
        SaveCase{"ReplaceClosedWithoutAnAnswer",
                 [](RegisterTest& t) { t.typeNewEntry(9, "Y"); },
                 {mrCancel},
                 {QStringLiteral("<505> \n9 - X\n<506> "), QStringLiteral("<507> \n<508> ")},
                 false,
                 kUnchanged},
        SaveCase{"SameSerialAndIdentificationTwiceOnADay",
                 [](RegisterTest& t) { t.typeNewEntry(12, "T"); },
                 {},
                 {QStringLiteral("<499> 12<502> \n<503> \n<504> ")},
                 false,
                 kUnchanged},
        SaveCase{"ValidRowWithEmptyIdentificationGivesWayWithoutAQuestion",
                 [](RegisterTest& t) { t.typeNewEntry(11, "NAMED"); },
                 {},
                 {},
                 true,
                 {"5|A|1999-05-10|NE|S5|250|", "9|W|1998-01-01|ANO|||", "9|X|1999-05-10|NE|S9|400|1999-09-09",
                  "11||1999-05-10|ANO|S11||", "11|NAMED|2000-03-01|NE|||", "12|T|2000-03-01|NE|||"}},
        // Editing the identification of a stored row: the row keeps its identification
        // and becomes history; the new row has the edited station and the old battery date.
        SaveCase{"EditedIdentificationOfAStoredRow",
                 [](RegisterTest& t) { t.editRow(9, "X", kOld, "Z", "EDITED"); },
                 {mrYes},
                 {QStringLiteral("<505> \n9 - X\n<506> ")},
                 true,
                 {"5|A|1999-05-10|NE|S5|250|", "9|W|1998-01-01|ANO|||", "9|X|1999-05-10|ANO|S9|400|1999-09-09",
                  "9|Z|2000-03-01|NE|EDITED|400|1999-09-09", "11||1999-05-10|NE|S11||", "12|T|2000-03-01|NE|||"}},
        SaveCase{"EditedBatteryDateWinsOverTheRememberedOne",
                 [](RegisterTest& t) { t.editRow(9, "X", kOld, "Z", "EDITED", QDate(2000, 2, 1)); },
                 {mrYes},
                 {QStringLiteral("<505> \n9 - X\n<506> ")},
                 true,
                 {"5|A|1999-05-10|NE|S5|250|", "9|W|1998-01-01|ANO|||", "9|X|1999-05-10|ANO|S9|400|1999-09-09",
                  "9|Z|2000-03-01|NE|EDITED|400|2000-02-01", "11||1999-05-10|NE|S11||", "12|T|2000-03-01|NE|||"}}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(RegisterTest, NewEntryDatedAnotherDayThatClashesIsRefusedWithAClearMessage)
{
    seed({{9, "X", kOld, false}, {9, "Y", kToday}});
    typeNewEntry(9, "X");
    // With the old date the key becomes (9, X, 1999-05-10), which the history row already has.
    // Today's date would have gone through.
    reg.table().setValue(QStringLiteral("Datum"), kOld); // typed before midnight, say
    const auto before = rows();
    dialogs.answer(mrYes); // replace Y
    // The Yes allows "Y" to give way, but the new row then fails on its key. The whole change has
    // to be undone, so "Y" is valid again and the pending entry is gone.
    EXPECT_FALSE(reg.SaveRegisterEntry(false));
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages()[1].startsWith(QStringLiteral("<491>\n9 - X - ")));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(reg.table().state(), TableState::Browse);
}

// ------------------------------------------------------------------ battery date and restore

TEST_F(RegisterTest, BatteryDateReachesEveryRowOfTheSerial)
{
    seed({{5, "A", kOld}, {5, "B", QDate(1998, 1, 1), false}, {6, "C", kOld, true, "", "", QDate(1997, 1, 1)}});
    platform::Table& t = reg.table();
    // The leading part of the key is enough to find a row. The history row is chosen on purpose:
    // the date must also reach the valid one.
    ASSERT_TRUE(t.findKey({5, q("B")}));
    ASSERT_TRUE(t.edit());
    t.setValue(QStringLiteral("Vymenabaterie"), QDate(2000, 2, 20));
    reg.BatteryDateChanged = 1;
    // Takes the date from the pending row on the cursor and stores it in the rows of serial 5. The
    // edit itself is not posted and is dropped right after, so the dates seen below come from the
    // update alone.
    ASSERT_TRUE(reg.UpdateBatteryDate(5));
    t.cancel();
    EXPECT_EQ(reg.BatteryDateChanged, 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"5|A|1999-05-10|NE|||2000-02-20", "5|B|1998-01-01|ANO|||2000-02-20",
                                                "6|C|1999-05-10|NE|||1997-01-01"}));

    // An emptied date changes nothing.
    ASSERT_TRUE(t.findKey({5, q("A")}));
    ASSERT_TRUE(t.edit());
    t.setValue(QStringLiteral("Vymenabaterie"), QVariant());
    ASSERT_TRUE(reg.UpdateBatteryDate(5));
    t.cancel();
    EXPECT_EQ(rows()[0], "5|A|1999-05-10|NE|||2000-02-20");
}

// Leaving a changed row of the edit page: the typed texts go into the row, the question is
// asked, No drops them and Yes stores them by what changed.
TEST_F(RegisterTest, LeavingAChangedRowAsksAndYesStoresWhatWasTyped)
{
    // Bits, so that a case could name several changes at once; the loop turns them into the three
    // marks of the register.
    enum Changed { Identification = 1, Station = 2, Battery = 4 };
    struct Case {
        const char* what;
        TypedRegisterEntry typed;
        int changed;
        std::vector<int> answers; // the question's, then those of the storing
        std::vector<std::string> rows;
    };
    // The mark decides how Yes stores the entry. A station or rating goes into the row itself. A
    // battery date, typed as day.month.year, goes to all rows of the serial, so "2.1.2000" becomes
    // 2000-01-02 in the history row too. A changed identification makes a new row dated today and
    // asks once more before the old one gives way, hence two answers.
    const std::vector<Case> cases = {
        {"a rating, no", {q("5"), q("A"), q(""), q("630"), q("")}, Station, {mrNo},
         {"5|A|1999-05-10|NE|||", "5|B|1998-01-01|ANO|||"}},
        {"a rating, yes", {q("5"), q("A"), q("ST"), q("630"), q("")}, Station, {mrYes},
         {"5|A|1999-05-10|NE|ST|630|", "5|B|1998-01-01|ANO|||"}},
        {"a battery date, yes", {q("5"), q("A"), q(""), q(""), q("2.1.2000")}, Battery, {mrYes},
         {"5|A|1999-05-10|NE|||2000-01-02", "5|B|1998-01-01|ANO|||2000-01-02"}},
        {"an identification, yes", {q("5"), q("NEW"), q(""), q(""), q("")}, Identification, {mrYes, mrYes},
         {"5|A|1999-05-10|ANO|||", "5|B|1998-01-01|ANO|||", "5|NEW|2000-03-01|NE|||"}},
    };
    platform::Table& t = reg.table();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(t.emptyTable());
        seed({{5, "A", kOld}, {5, "B", QDate(1998, 1, 1), false}});
        ASSERT_TRUE(t.findKey({5, q("A")}));
        // The row has to be in edit state, otherwise nothing is pending and the question would not
        // come.
        ASSERT_TRUE(t.edit());
        reg.NewEntryMode = 0;
        reg.IdentificationChanged = (c.changed & Identification) ? 1 : 0;
        reg.StationChanged = (c.changed & Station) ? 1 : 0;
        reg.BatteryDateChanged = (c.changed & Battery) ? 1 : 0;
        dialogs.clear();
        for (const int a : c.answers)
            dialogs.answer(a);
        const EntryLeave left = reg.LeaveChangedEntry(c.typed, q("Q"), false);
        EXPECT_TRUE(left.goOn);
        ASSERT_FALSE(dialogs.messages().isEmpty());
        EXPECT_EQ(dialogs.messages().front(), q("Q"));
        EXPECT_TRUE(dialogs.allAnswersUsed());
        // After No as after Yes nothing may stay pending, or the next move in the table would
        // carry the old entry along.
        EXPECT_FALSE(reg.EntryPending());
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(RegisterTest, LeavingARowWhoseTypedSerialOrDateIsNoValueStaysWithoutAsking)
{
    seed({{5, "A", kOld}});
    platform::Table& t = reg.table();
    ASSERT_TRUE(t.edit());
    reg.StationChanged = 1;
    // 4294967296 is 2 to the power of 32, one more than 32 bits can hold; cut off, it would turn
    // into serial 0. The 31st of February has the form of a date but is none.
    const struct {
        TypedRegisterEntry typed;
        TypedEntryFault fault;
    } cases[] = {{{q("4294967296"), q("A"), q(""), q("630"), q("")}, TypedEntryFault::Serial},
                 {{q("5"), q("A"), q(""), q("630"), q("31.2.2000")}, TypedEntryFault::BatteryDate}};
    for (const auto& c : cases) {
        dialogs.clear();
        const EntryLeave left = reg.LeaveChangedEntry(c.typed, q("Q"), false);
        // The typed texts are checked before the question is asked, since a Yes could not be
        // carried out. The fault tells the page which field to go back to.
        EXPECT_FALSE(left.goOn);
        EXPECT_EQ(left.fault, c.fault);
        EXPECT_EQ(dialogs.messages().size(), 1) << "the value's message, no question";
        // Still in edit state, so the user can correct the value and loses nothing.
        EXPECT_EQ(t.state(), TableState::Edit);
    }
    // Nothing pending: nothing asked, the way goes on.
    t.cancel();
    dialogs.clear();
    EXPECT_TRUE(reg.LeaveChangedEntry({}, q("Q"), false).goOn);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(RegisterTest, ClosingOnANewEntryStoresItOnlyWhenItsSerialOrIdentificationChanged)
{
    // The case without a changed identification comes first, while serial 7 has no row yet. There
    // just the station mark is set, and closing leaves the entry unsaved.
    for (const bool identificationChanged : {false, true}) {
        SCOPED_TRACE(identificationChanged);
        typeNewEntry(7, "N");
        reg.IdentificationChanged = identificationChanged ? 1 : 0;
        reg.StationChanged = 1;
        dialogs.clear();
        dialogs.answer(mrYes);
        EXPECT_TRUE(reg.LeaveChangedEntry({q("7"), q("N"), q(""), q(""), q("")}, q("Q"), true).goOn);
        EXPECT_EQ(reg.NewEntryMode, 0);
        EXPECT_EQ(reg.EntryPending(), !identificationChanged) << "the window's closing drops what is left";
        // Drops the entry that the first round leaves pending, so that the second can append its
        // own.
        reg.table().cancel();
        EXPECT_EQ(validRows(7), identificationChanged ? 1 : 0);
    }
}

TEST_F(RegisterTest, RestoringAHistoryRowLeavesItTheOnlyValidRow)
{
    seed({{5, "A", kOld, false}, {5, "B", kYesterday}, {5, "C", QDate(1998, 1, 1), false}});
    platform::Table& t = reg.table();
    ASSERT_TRUE(t.findKey({5, q("A")}));
    // "B" was valid and has to become history for "A" to be valid again, as the file takes one
    // valid row per serial. The restored row keeps its date of 1999-05-10, and "C" is not touched.
    ASSERT_TRUE(reg.RestoreHistoryRow());
    EXPECT_EQ(t.stringValue(QStringLiteral("Identifikace")), q("A"));
    EXPECT_EQ(t.stringValue(QStringLiteral("Nasmazani")), q("NE"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"5|A|1999-05-10|NE|||", "5|B|2000-02-29|ANO|||",
                                                "5|C|1998-01-01|ANO|||"}));
    // A valid row is left as it is.
    EXPECT_FALSE(reg.RestoreHistoryRow());
    EXPECT_EQ(validRows(5), 1);
}

// ------------------------------------------------------------------ interrupted changes

// A statement that fails in the middle of a change, made by a trigger in the file: the
// first statement of the change succeeds, the next one is refused.
TEST(RegisterInterrupted, AFailingSecondStatementLeavesTheRegisterAsItWas)
{
    struct Case {
        const char* name;
        const char* trigger;
        std::function<bool(IdentRegister&, ScriptedDialogs&)> change;
    };
    // Lets the update that makes the current row history pass and refuses the insert that follows.
    // In SQLite, ABORT takes back the failing statement alone, so undoing the update before it is
    // up to the register.
    const char* failInsert = "CREATE TRIGGER fail BEFORE INSERT ON ident BEGIN SELECT RAISE(ABORT, 'disk gone'); END";
    // A restore consists of updates, so the trigger looks at the new mark: setting ANO on "CUR"
    // passes and setting NE on "OLD" fails.
    const char* failRestore = "CREATE TRIGGER fail BEFORE UPDATE ON ident WHEN NEW.\"Nasmazani\" = 'NE' "
                              "BEGIN SELECT RAISE(ABORT, 'disk gone'); END";
    const Case cases[] = {
        {"replace", failInsert,
         [](IdentRegister& r, ScriptedDialogs&) {
             r.RegisterLookupSerial(5, false);
             return r.RegisterReplaceIdentification(q("NEW"), 5);
         }},
        {"insert", failInsert,
         [](IdentRegister& r, ScriptedDialogs&) { return r.RegisterInsertIdentification(q("NEW"), 5); }},
        {"save an entry", failInsert,
         [](IdentRegister& r, ScriptedDialogs& d) {
             platform::Table& t = r.table();
             t.append();
             t.setValue(QStringLiteral("VcOXA"), 5);
             t.setValue(QStringLiteral("Identifikace"), q("NEW"));
             t.setValue(QStringLiteral("Nasmazani"), q("NE"));
             t.setValue(QStringLiteral("Datum"), kToday);
             r.NewEntryMode = 1;
             // Agrees that "CUR" gives way, which takes the save as far as its statements.
             d.answer(mrYes);
             return r.SaveRegisterEntry(false);
         }},
        {"restore", failRestore,
         [](IdentRegister& r, ScriptedDialogs&) {
             r.table().findKey({5, q("OLD")});
             return r.RestoreHistoryRow();
         }},
        {"ask page answer", failInsert,
         [](IdentRegister& r, ScriptedDialogs&) {
             r.RegisterLookupSerial(6, false);
             // The call hands back an identification even if it could not be stored, so success is
             // judged by a new lookup. With true a stored serial-only text would come back too,
             // and an empty result means that serial 6 has no row.
             r.RegisterAskIdentification(6, q("header")); // no window: Cancel's rule
             return !r.RegisterLookupSerial(6, true).isEmpty();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder tmp;
        FakeClock clock(QDateTime(kToday, QTime(9, 0)));
        ScopedClock useClock(clock);
        ScriptedDialogs dialogs;
        ScopedDialogs useDialogs(dialogs);
        {
            // The rows are written by a register that is closed again before the one under test
            // opens the file.
            IdentRegister setup(tmp.folder());
            ASSERT_TRUE(setup.OpenRegisterTable());
            platform::Table& t = setup.table();
            for (auto [ident, state, date] : {std::tuple{"CUR", "NE", kOld}, std::tuple{"OLD", "ANO", QDate(1998, 1, 1)}}) {
                t.append();
                t.setValue(QStringLiteral("VcOXA"), 5);
                t.setValue(QStringLiteral("Identifikace"), q(ident));
                t.setValue(QStringLiteral("Nasmazani"), q(state));
                t.setValue(QStringLiteral("Datum"), date);
                ASSERT_TRUE(t.post());
            }
        }
        IdentRegister reg(tmp.folder());
        ASSERT_TRUE(reg.OpenRegisterTable());
        // The failure is planted behind the open register (a file with a trigger is not
        // opened at all).
        testsupport::runSql(tmp.file(QStringLiteral("IDENT.DB")), {q(c.trigger)});
        EXPECT_FALSE(c.change(reg, dialogs));
        ASSERT_FALSE(dialogs.messages().isEmpty());
        // The last message is checked because saving an entry has asked its question before the
        // failure.
        EXPECT_TRUE(dialogs.messages().last().startsWith(QStringLiteral("<492>\n"))) << dialogs.messages().last().toStdString();
        EXPECT_TRUE(dialogs.messages().last().contains(QStringLiteral("disk gone")));
        EXPECT_EQ(reg.table().state(), TableState::Browse);

        reg.BrowseFilter = {RegisterSelection::All, 0, {}};
        ASSERT_TRUE(reg.RunRegisterQuery(false));
        std::vector<std::string> after;
        for (const RegisterRow& r : reg.browseRows())
            after.push_back(describe(r));
        // "CUR" still valid and "OLD" still history: the first statement, though it had succeeded,
        // is undone in each case.
        EXPECT_EQ(after, (std::vector<std::string>{"5|CUR|1999-05-10|NE|||", "5|OLD|1998-01-01|ANO|||"}));
    }
}

// ------------------------------------------------------------------ the ask page

using testsupport::ScriptedAskPage;

// Adds a page that plays the user from a list of steps. It is built on the register and registered
// with it, so it is declared here, where it is constructed after the base's register and destroyed
// before it.
class AskPageTest : public RegisterTest {
protected:
    void SetUp() override
    {
        RegisterTest::SetUp();
        reg.setAskPage(&page);
    }
    ScriptedAskPage page{reg};
};

TEST_F(AskPageTest, UnknownSerialOkStoresTheTypedIdentification)
{
    // Set to 1 so that the check below can see the ask put it back to 0.
    reg.RegisterShownByUser = 1;
    // The lookup has to come first: the ask goes by the state it left, here 1 for an unknown
    // serial, and by the saved values, which are empty then.
    reg.RegisterLookupSerial(42, false);
    ASSERT_EQ(reg.RegisterLookupState, 1);
    page.steps = {{ScriptedAskPage::Step::Ok, q("TS NOVA")}};
    EXPECT_EQ(reg.RegisterAskIdentification(42, q("<696>")), q("TS NOVA"));
    EXPECT_EQ(page.header, q("<696>"));
    EXPECT_EQ(page.shownSerial, q("42"));
    // The proposed identification is the serial filled up with zeros to six digits, while the
    // serial itself is shown as it is.
    EXPECT_EQ(page.shownIdent, q("000042"));
    EXPECT_EQ(page.date, platform::appClock().now().date().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(reg.AskSerial, 42);
    EXPECT_EQ(reg.RegisterShownByUser, 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(rows(), std::vector<std::string>{"42|TS NOVA|2000-03-01|NE|||"});
}

TEST_F(AskPageTest, CancelGivesThePaddedSerial)
{
    struct Case {
        const char* name;
        std::deque<ScriptedAskPage::Step> steps;
        std::vector<int> answers;
        int focused;
    };
    const Case cases[] = {
        {"cancel", {{ScriptedAskPage::Step::Cancel, q("TYPED BUT CANCELLED")}}, {}, 0},
        {"ok on an empty edit, no", {{ScriptedAskPage::Step::Ok, q("")}}, {mrNo}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(reg.table().emptyTable());
        dialogs.clear();
        for (int a : c.answers)
            dialogs.answer(a);
        reg.RegisterLookupSerial(42, false);
        page.steps = c.steps;
        page.focused = 0;
        // The serial in six digits, followed by blanks. It is stored in this form with the blanks,
        // and a later lookup still takes it for a serial-only text.
        const QString padded = q("000042              ");
        EXPECT_EQ(reg.RegisterAskIdentification(42, q("h")), padded);
        // What was typed before Cancel is dropped, and the user is told which text was stored
        // instead. An empty edit confirmed with No ends in the same way.
        EXPECT_EQ(dialogs.messages().last(), q("<563>\n<564> ") + padded);
        EXPECT_EQ(rows(), std::vector<std::string>{"42|" + padded.toStdString() + "|2000-03-01|NE|||"});
        EXPECT_EQ(page.focused, c.focused);
    }
}

TEST_F(AskPageTest, OkOnAnEmptyEditAnsweredYesKeepsThePageOpen)
{
    reg.RegisterLookupSerial(42, false);
    // Yes means to go on typing: the page gets the focus back once, and the second step delivers
    // the text that is stored.
    dialogs.answer(mrYes);
    page.steps = {{ScriptedAskPage::Step::Ok, q("")}, {ScriptedAskPage::Step::Ok, q("LATER")}};
    EXPECT_EQ(reg.RegisterAskIdentification(42, q("h")), q("LATER"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("<565>\n<566>")});
    EXPECT_EQ(page.focused, 1);
    EXPECT_EQ(rows(), std::vector<std::string>{"42|LATER|2000-03-01|NE|||"});
}

TEST_F(AskPageTest, SerialOnlyIdentificationIsReplacedOnItsRow)
{
    // OK dates the row today; Cancel keeps its date.
    struct Case {
        ScriptedAskPage::Step step;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{ScriptedAskPage::Step::Ok, q("TS VYCHOD")},
         {"42|FORMER|1998-01-01|ANO|||", "42|TS VYCHOD|2000-03-01|NE|ST|630|"}},
        {{ScriptedAskPage::Step::Cancel, std::nullopt},
         {"42|000042              |1999-05-10|NE|ST|630|", "42|FORMER|1998-01-01|ANO|||"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(reg.table().emptyTable());
        seed({{42, "000042", kOld, true, "ST", "630"}, {42, "FORMER", QDate(1998, 1, 1), false}});
        // State 2 tells the ask that the serial has a valid row whose identification is just its
        // number. That row is changed in place, so "000042" does not turn into history, and
        // station and rating stay with it.
        reg.RegisterLookupSerial(42, false);
        ASSERT_EQ(reg.RegisterLookupState, 2);
        page.steps = {c.step};
        reg.RegisterAskIdentification(42, q("h"));
        EXPECT_EQ(page.shownIdent, q("000042"));
        EXPECT_EQ(page.shownSerial, q("42"));
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(AskPageTest, AnAnswerThatClashesWithAHistoryRowOfTodayKeepsThePageOpen)
{
    // A history row of today: typing the same text again gives the key (42, TS NOVA, 2000-03-01) a
    // second time. The first step is therefore refused with a message, and the page stays open for
    // the second.
    seed({{42, "TS NOVA", kToday, false}});
    reg.RegisterLookupSerial(42, false);
    const auto before = rows();
    page.steps = {{ScriptedAskPage::Step::Ok, q("TS NOVA")}, {ScriptedAskPage::Step::Ok, q("TS NOVA 2")}};
    EXPECT_EQ(reg.RegisterAskIdentification(42, q("h")), q("TS NOVA 2"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("<491>\n42 - TS NOVA - ")));
    EXPECT_EQ(page.focused, 1);
    EXPECT_EQ(validRows(42), 1);
    EXPECT_EQ(reg.RegisterLookupSerial(42, false), q("TS NOVA 2"));
}

TEST_F(RegisterTest, WithoutAWindowTheAskFallsBackToCancel)
{
    reg.RegisterLookupSerial(7, false);
    // No page is set in this fixture, so nobody can be asked. The serial still gets a row, which
    // later calls can find.
    EXPECT_EQ(reg.RegisterAskIdentification(7, q("h")), q("000007              "));
    EXPECT_EQ(reg.RegisterLookupSerial(7, true), q("000007              "));
    // State 2 and not 0, so a later ask can still put a real identification on this row.
    EXPECT_EQ(reg.RegisterLookupState, 2);
}

} // namespace

namespace {

// Grouped changes each succeed alone but reach the disk together: another user of the
// register file sees none of them before the group is committed.
TEST_F(RegisterTest, GroupedChangesReachTheFileTogether)
{
    seed({{5, "OLD", QDate(1999, 1, 1), true}});
    // Opens a register of its own on the same file, so it sees what has been committed and nothing
    // of the first register's open group. "-" stands for a serial without a valid row and cannot
    // be mixed up with an identification used here.
    auto validElsewhere = [&](std::int32_t serial) {
        IdentRegister other(tmp.folder());
        if (!other.OpenRegisterTable())
            return q("unreadable");
        const QString t = other.RegisterLookupSerial(serial, true);
        return other.RegisterLookupState == 1 ? q("-") : t;
    };
    reg.BeginChangeGroup();
    ASSERT_TRUE(reg.inChangeGroup());
    // Looked up before the insert so that the saved values belong to serial 8 and the new row
    // takes nothing over from another serial. The same goes for serial 5 before its replace.
    reg.RegisterLookupSerial(8, true);
    ASSERT_TRUE(reg.RegisterInsertIdentification(q("NEW"), 8));
    reg.RegisterLookupSerial(5, true);
    ASSERT_TRUE(reg.RegisterReplaceIdentification(q("RENAMED"), 5));
    // Within the group the register sees its own changes...
    EXPECT_EQ(reg.RegisterLookupSerial(8, true), q("NEW"));
    EXPECT_EQ(reg.RegisterLookupSerial(5, true), q("RENAMED"));
    // ...the file does not hold them yet.
    EXPECT_EQ(validElsewhere(8), q("-"));
    EXPECT_EQ(validElsewhere(5), q("OLD"));
    // Both changes appear for the other register with this one call. If the insert had been
    // written earlier, the check on serial 8 above would have found "NEW".
    ASSERT_TRUE(reg.CommitChangeGroup());
    EXPECT_FALSE(reg.inChangeGroup());
    EXPECT_EQ(validElsewhere(8), q("NEW"));
    EXPECT_EQ(validElsewhere(5), q("RENAMED"));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(q(" | ")).toStdString();
}

} // namespace
