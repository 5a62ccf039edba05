/*
 * Checks a file-backed table with a cursor, its statement object and its grid model against real
 * SQLite files in temporary folders. Fixtures create and open an empty table, fill it through
 * append, set and post, and then read the cursor back as short texts such as "200/B", so that one
 * comparison covers both position and content. The tests share the rule that a table gets its path
 * first, is then created, and is opened before rows are touched. Several close and reopen the
 * table, or read the raw bytes, to tell what reached the file from what was merely held in memory.
 * Others alter the file through a separate SQLite connection and then check what opening makes of
 * it. The last part drives the grid model, whose re-reading partly waits for the Qt event loop.
 */
#include "platform/table.h"
#include "platform/table_model.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using platform::FieldType;
using platform::Table;
using platform::TableQuery;
using platform::TableSchema;
using platform::TableState;

namespace {

// A table shaped like the register: a key of three fields over serial, text and date.
TableSchema registerLike()
{
    // The order of the fields matters beyond creation: insertRow() takes its values by position in
    // this list. The sizes 20 and 3 are the text limits that the cutting and refusal tests count
    // on, and the last list names the key fields in sort order.
    return TableSchema{
        QStringLiteral("ident"),
        {
            {QStringLiteral("VcOXA"), FieldType::Integer},
            {QStringLiteral("Identifikace"), FieldType::String, 20},
            {QStringLiteral("Datum"), FieldType::Date},
            {QStringLiteral("Nasmazani"), FieldType::String, 3},
            {QStringLiteral("Trafo"), FieldType::SmallInt},
            {QStringLiteral("Platny"), FieldType::Boolean},
            {QStringLiteral("Vykon"), FieldType::Float},
        },
        QStringLiteral("ident"),
        {QStringLiteral("VcOXA"), QStringLiteral("Identifikace"), QStringLiteral("Datum")},
    };
}

// A table shaped like an index table: one required text key.
TableSchema indexLike()
{
    // The last value of the text field, true, makes it required: post() then refuses a null text,
    // which the text key of registerLike() accepts. The table name differs from that one's as
    // well, which the opening tests use to get a file holding the wrong table.
    return TableSchema{
        QStringLiteral("idx"),
        {
            {QStringLiteral("Identifikace"), FieldType::String, 20, true},
            {QStringLiteral("Celkem"), FieldType::Integer},
        },
        QStringLiteral("Identifindex"),
        {QStringLiteral("Identifikace")},
    };
}

// Carries just the three key fields, so a row stored from it leaves Nasmazani, Trafo, Platny and
// Vykon without a value.
struct Row {
    int serial;
    const char* ident;
    QDate date;
};

// Gives each test its own folder and an open, empty register table. Cursor position, pending row
// and transaction all live in the one member table, so the order of statements within a test
// matters.
class TableTest : public ::testing::Test {
protected:
    // The path has to be set before the file is created, and the file must exist before it is
    // opened. A failed assertion here keeps the test body from running on a table that is not
    // open.
    void SetUp() override
    {
        table.setPath(tmp.file("IDENT.DB"));
        ASSERT_TRUE(table.createTable()) << table.errorText().toStdString();
        ASSERT_TRUE(table.open()) << table.errorText().toStdString();
    }

    // Goes through the row buffer and leaves the new row current. Outside a transaction the post
    // is a commit of its own. A failed assertion returns from this helper and marks the test
    // failed, but does not stop the caller.
    void put(const Row& r)
    {
        ASSERT_TRUE(table.append());
        ASSERT_TRUE(table.setValue(QStringLiteral("VcOXA"), r.serial));
        ASSERT_TRUE(table.setValue(QStringLiteral("Identifikace"), QString::fromUtf8(r.ident)));
        ASSERT_TRUE(table.setValue(QStringLiteral("Datum"), r.date));
        ASSERT_TRUE(table.post()) << table.errorText().toStdString();
    }

    // "serial/ident" of the current row.
    std::string here() const
    {
        // A missing text shows as nothing after the slash, so serial 150 without an ident reads
        // "150/".
        return (QString::number(table.intValue(QStringLiteral("VcOXA"))) + QLatin1Char('/')
                + table.stringValue(QStringLiteral("Identifikace")))
            .toStdString();
    }

    // Moves the shared cursor and leaves it on the last row with eof() set. Landing on the last
    // row with next() does not yet set eof(); the failing next() after it does, which is why the
    // last row is still collected. As first() is a move, a pending changed row is posted before
    // the walk.
    std::vector<std::string> walk()
    {
        std::vector<std::string> out;
        table.first();
        while (!table.eof()) {
            out.push_back(here());
            table.next();
        }
        return out;
    }

    // Declared before the table, so it is destroyed after it: the table lets go of its file before
    // the folder goes away.
    testsupport::TempFolder tmp;
    Table table{registerLike()};
    // The two dates differ by one day, just enough to tell apart rows whose serial and ident are
    // equal.
    const QDate d1{2001, 5, 1};
    const QDate d2{2001, 5, 2};
};

// Rows are put in mixed order and must come back by serial, then ident, then date. The second half
// pins down the end marks, which tell how the cursor got to a row as well as where it is.
TEST_F(TableTest, RowsComeInKeyOrderWithEndMarks)
{
    // With no rows both marks hold at once, so a loop that runs until eof() does nothing.
    EXPECT_TRUE(table.eof());
    EXPECT_TRUE(table.bof());
    EXPECT_FALSE(table.first()); // empty table
    // 100/A with the later date goes in before 100/A with the earlier one, so order of entry
    // cannot pass for key order.
    for (const Row& r : {Row{300, "C", d1}, Row{100, "B", d1}, Row{200, "A", d1}, Row{100, "A", d2}, Row{100, "A", d1}})
        put(r);
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(walk(), (std::vector<std::string>{"100/A", "100/A", "100/B", "200/A", "300/C"}));
    // The two 100/A rows are ordered by date.
    ASSERT_TRUE(table.first());
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.dateValue(QStringLiteral("Datum")), d1);
    ASSERT_TRUE(table.next());
    EXPECT_EQ(table.dateValue(QStringLiteral("Datum")), d2);

    // Unlike a next() that lands on the last row, last() sets eof() at once, although a row is
    // still current.
    ASSERT_TRUE(table.last());
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(here(), "300/C");
    EXPECT_FALSE(table.next());
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(here(), "300/C"); // stays on the last row
    // Going back from the end clears eof() and moves one row, from 300/C to 200/A.
    ASSERT_TRUE(table.prior());
    EXPECT_FALSE(table.eof());
    EXPECT_EQ(here(), "200/A");
    table.first();
    EXPECT_FALSE(table.prior());
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(here(), "100/A");
}

// Runs both kinds of find over serials 100, 200, 200 and 400. A key may give fewer values than the
// key has fields; the leading ones are then compared, and the first matching row in key order
// wins.
TEST_F(TableTest, FindByKeyExactPartialAndNearest)
{
    for (const Row& r : {Row{100, "A", d1}, Row{200, "B", d1}, Row{200, "C", d2}, Row{400, "D", d1}})
        put(r);

    // The expected result and the expected position are separate fields because a find may return
    // false and still move: findNearest() past the last key does so, while a failed findKey()
    // stays put.
    struct Case {
        const char* what;
        QVariantList key;
        bool nearest;
        bool found;
        std::string at;
        bool eof;
    };
    const Case cases[] = {
        {"exact, whole key", {200, "C", d2}, false, true, "200/C", false},
        {"exact, first field only: the first row of the serial", {200}, false, true, "200/B", false},
        {"exact, two fields", {200, "C"}, false, true, "200/C", false},
        {"exact, missing: the cursor does not move", {300}, false, false, "100/A", false},
        {"nearest between keys", {300}, true, true, "400/D", false},
        {"nearest on a key", {200, "B"}, true, true, "200/B", false},
        {"nearest below every key", {-5}, true, true, "100/A", false},
        {"nearest beyond every key: the last row, end of table", {500}, true, false, "400/D", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts on 100/A with eof() clear. A miss that must not move the cursor can
        // therefore be told by "100/A", and an end mark left by an earlier case cannot leak into
        // this one.
        table.first();
        // For the key 300, findKey() fails, while findNearest() takes the first row not below it,
        // 400/D. For 500 there is no such row, so it returns false and stands on the last row with
        // eof() set.
        EXPECT_EQ(c.nearest ? table.findNearest(c.key) : table.findKey(c.key), c.found);
        EXPECT_EQ(here(), c.at);
        EXPECT_EQ(table.eof(), c.eof);
    }
    // More values than key fields is an error, not a crash.
    EXPECT_FALSE(table.findKey({1, "x", d1, 4}));
    // The key has three fields and four values were given; the refusal has to leave a reason
    // behind, which an ordinary miss is not asked for here.
    EXPECT_FALSE(table.errorText().isEmpty());
}

// A bulk read must give the rows in key order while the cursor stays on its row, so it can be
// called in the middle of other work. The cursor is put on the middle row, where a shift either
// way would show.
TEST_F(TableTest, AllRowsAtOnceInKeyOrderWithoutMovingTheCursor)
{
    for (const Row& r : {Row{300, "C", d1}, Row{100, "B", d1}, Row{200, "A", d2}})
        put(r);
    ASSERT_TRUE(table.findKey({200}));
    // A pending change is stored first, as by any move.
    ASSERT_TRUE(table.edit());
    ASSERT_TRUE(table.setValue(QStringLiteral("Identifikace"), QStringLiteral("Z")));
    std::vector<QVariantList> rows;
    // The values come in the order of the names asked for, not in that of the schema: Identifikace
    // before VcOXA.
    ASSERT_TRUE(table.readAllRows({QStringLiteral("Identifikace"), QStringLiteral("VcOXA"), QStringLiteral("Datum")}, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QVariantList{QStringLiteral("B"), 100, d1}));
    // The new text "Z" is already in the result, so the pending edit was posted before the rows
    // were read.
    EXPECT_EQ(rows[1], (QVariantList{QStringLiteral("Z"), 200, d2}));
    EXPECT_EQ(rows[2], (QVariantList{QStringLiteral("C"), 300, d1}));
    EXPECT_EQ(here(), "200/Z");
    EXPECT_FALSE(table.readAllRows({QStringLiteral("Nope")}, rows));
    // The vector still held three rows from the call before; a failed read empties it, so a caller
    // cannot take old rows for new ones.
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(table.errorText().isEmpty());
}

// Alternates finds with every kind of change: insert, delete, rollback, emptying and recreating. A
// statement that kept an earlier result, or stayed tied to the old file, would give a wrong hit or
// miss at one of these steps.
TEST_F(TableTest, KeptFindStatementsSeeEveryChangeAndSurviveReopening)
{
    // The find statements are prepared once per opening; the rows they find are those
    // of the moment.
    put({100, "A", d1});
    ASSERT_TRUE(table.findKey({100}));
    // This miss runs the same find that must hit after the next put, so a remembered "not found"
    // would show.
    EXPECT_FALSE(table.findKey({200}));
    put({200, "B", d1});
    ASSERT_TRUE(table.findKey({200}));
    EXPECT_EQ(here(), "200/B");
    ASSERT_TRUE(table.findKey({200, "B", d1}));
    ASSERT_TRUE(table.deleteRow());
    EXPECT_FALSE(table.findKey({200}));
    // With 200 gone no key reaches 150, so the find fails and leaves the cursor on the last row,
    // 100/A.
    EXPECT_FALSE(table.findNearest({150}));
    EXPECT_EQ(here(), "100/A");
    ASSERT_TRUE(table.transaction());
    put({300, "C", d1});
    // The same search now hits 300/C, a row that is not committed yet: finds see the changes of
    // the open transaction.
    ASSERT_TRUE(table.findNearest({150}));
    EXPECT_EQ(here(), "300/C");
    ASSERT_TRUE(table.rollback());
    EXPECT_FALSE(table.findKey({300}));
    ASSERT_TRUE(table.emptyTable());
    EXPECT_FALSE(table.findKey({100}));
    // Closed, recreated and opened again: new statements on the new file.
    table.close();
    // Creating over the existing file starts it empty, so 100/A must not be found after reopening,
    // although the same search found it at the start.
    ASSERT_TRUE(table.createTable());
    ASSERT_TRUE(table.open());
    EXPECT_FALSE(table.findKey({100}));
    put({100, "Z", d2});
    ASSERT_TRUE(table.findKey({100, "Z"}));
    EXPECT_EQ(here(), "100/Z");
}

// The statement text is the identity of a kept statement: the same text gives back the same
// object, another text another one. Code that asks again for a text therefore shares bindings and
// result position with whoever holds the earlier pointer.
TEST_F(TableTest, KeptStatementsAreOnePerTextSeeEveryChangeAndSurviveReopening)
{
    put({100, "A", d1});
    put({200, "B", d1});
    put({300, "C", d1});
    // {table} stands for the table's own name and is filled in by the query, so the text itself
    // does not depend on the schema.
    const QString from = QStringLiteral("SELECT \"VcOXA\", \"Identifikace\" FROM {table} WHERE \"VcOXA\" >= :s ORDER BY \"VcOXA\"");
    // Failure and "no rows" both come back as an empty list. That is why the empty result after
    // the reopening is followed by a run that must find a row.
    auto run = [&](int s) {
        std::vector<std::string> out;
        TableQuery* q = table.keptQuery(from);
        if (!q)
            return out;
        q->bind(QStringLiteral(":s"), s);
        if (!q->exec())
            return out;
        while (q->next()) // by name as the result calls it, in any case
            out.push_back(q->value(QStringLiteral("vcoxa")).toString().toStdString() + "/"
                          + q->value(QStringLiteral("Identifikace")).toString().toStdString());
        return out;
    };
    TableQuery* first = table.keptQuery(from);
    ASSERT_NE(first, nullptr);
    first->bind(QStringLiteral(":s"), 100);
    ASSERT_TRUE(first->exec());
    // One of three rows has been read when run(200) takes over the same statement. The new run
    // must start from its own binding and give 200 and 300, not go on with what the first run had
    // left.
    ASSERT_TRUE(first->next()); // left with rows to come
    EXPECT_EQ(table.keptQuery(from), first);
    EXPECT_EQ(run(200), (std::vector<std::string>{"200/B", "300/C"}));

    // A kept change statement; the select sees its changes, inside a transaction too.
    const QString rename = QStringLiteral("UPDATE {table} SET \"Identifikace\" = :t WHERE \"VcOXA\" = :s");
    TableQuery* change = table.keptQuery(rename);
    ASSERT_NE(change, nullptr);
    EXPECT_NE(change, first);
    ASSERT_TRUE(table.transaction());
    // The same savepoint name is used in each round. Rounds 0 and 1 are rolled back, so X0 and X1
    // disappear; round 2 is released, so X2 is what the commit stores and the walk finds.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(table.savepoint("part"));
        change->bind(QStringLiteral(":t"), QStringLiteral("X%1").arg(round));
        change->bind(QStringLiteral(":s"), 200);
        ASSERT_TRUE(change->exec());
        // The select runs before the savepoint is settled, so it has to see a change that may
        // still be undone.
        EXPECT_EQ(run(200), (std::vector<std::string>{"200/X" + std::to_string(round), "300/C"}));
        ASSERT_TRUE(round == 2 ? table.releaseSavepoint("part") : table.rollbackToSavepoint("part"));
    }
    ASSERT_TRUE(table.commit());
    EXPECT_EQ(walk(), (std::vector<std::string>{"100/A", "200/X2", "300/C"}));

    // A text that cannot be prepared gives no statement and says why.
    EXPECT_EQ(table.keptQuery(QStringLiteral("SELECT nothing FROM {table} WHERE")), nullptr);
    EXPECT_FALSE(table.errorText().isEmpty());

    // Closed, recreated and opened again: the same text runs on the new file.
    table.close();
    ASSERT_TRUE(table.createTable());
    ASSERT_TRUE(table.open());
    // The statement is asked for again by its text; the pointers taken before the close are not
    // used any more.
    EXPECT_TRUE(run(0).empty());
    put({400, "D", d2});
    EXPECT_EQ(run(0), (std::vector<std::string>{"400/D"}));
}

// Follows one table through the states of its row buffer: edit, append, cancel, post, and the post
// that a move does by itself.
TEST_F(TableTest, EditPostCancelAndPostOnMove)
{
    put({100, "A", d1});
    put({200, "B", d1});

    // Cancel of an edit restores the stored values.
    ASSERT_TRUE(table.findKey({100}));
    ASSERT_TRUE(table.edit());
    ASSERT_TRUE(table.setValue(QStringLiteral("Nasmazani"), QStringLiteral("ANO")));
    table.cancel();
    EXPECT_EQ(table.state(), TableState::Browse);
    // The field had no value when the row was stored, so after the cancel it must be missing
    // again, not an empty text or "ANO".
    EXPECT_TRUE(table.isNull(QStringLiteral("Nasmazani")));

    // A changed key moves the row to its new place in the order.
    ASSERT_TRUE(table.edit());
    ASSERT_TRUE(table.setValue(QStringLiteral("VcOXA"), 300));
    ASSERT_TRUE(table.post());
    // The cursor goes with the row to its new key: 100/A became 300/A and is still current, now
    // behind 200/B.
    EXPECT_EQ(here(), "300/A");
    EXPECT_EQ(walk(), (std::vector<std::string>{"200/B", "300/A"}));

    // Cancel of an append returns to the row that was current.
    ASSERT_TRUE(table.findKey({200}));
    ASSERT_TRUE(table.append());
    // A row being appended counts as a row although it is not stored yet; the row count after the
    // cancel is still 2.
    EXPECT_TRUE(table.hasRow());
    ASSERT_TRUE(table.setValue(QStringLiteral("VcOXA"), 250));
    table.cancel();
    EXPECT_EQ(here(), "200/B");
    EXPECT_EQ(table.rowCount(), 2);

    // A pending row with changes is stored by moving to another row; one without
    // changes is dropped.
    ASSERT_TRUE(table.append());
    // Identifikace is left unset on purpose: a text key field that is not required may be missing,
    // whereas a missing number in the key would make the post fail.
    ASSERT_TRUE(table.setValue(QStringLiteral("VcOXA"), 150));
    ASSERT_TRUE(table.setValue(QStringLiteral("Datum"), d1));
    // Two steps in one call: the pending row 150 is posted and becomes current, then the cursor
    // goes on from there. Without the post in between, the move would have started from another
    // row.
    ASSERT_TRUE(table.next());
    EXPECT_EQ(table.state(), TableState::Browse);
    EXPECT_EQ(here(), "200/B"); // the stored row 150 was current, next is 200
    ASSERT_TRUE(table.append());
    // The appended row was never touched, so the move drops it instead of trying to post it; the
    // count of 3 comes from 150, 200 and 300.
    ASSERT_TRUE(table.first());
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(walk(), (std::vector<std::string>{"150/", "200/B", "300/A"}));

    // Fields are set only in edit or insert state.
    EXPECT_FALSE(table.setValue(QStringLiteral("VcOXA"), 1));
    // The table is in Browse state after the walk, so there is nothing to post, and that counts as
    // a failure rather than a silent success.
    EXPECT_FALSE(table.post());
}

// A refused post must not lose what was entered: the row stays in the buffer in Insert state, and
// the way out is to change it or to call cancel().
TEST_F(TableTest, KeyViolationIsRefusedAndLeavesTheRowPending)
{
    put({100, "A", d1});
    ASSERT_TRUE(table.append());
    table.setValue(QStringLiteral("VcOXA"), 100);
    table.setValue(QStringLiteral("Identifikace"), QStringLiteral("A"));
    table.setValue(QStringLiteral("Datum"), d1);
    EXPECT_FALSE(table.post());
    EXPECT_TRUE(table.errorText().contains(QStringLiteral("key violation"))) << table.errorText().toStdString();
    EXPECT_EQ(table.state(), TableState::Insert);
    // A move cannot post it either, and does not move.
    EXPECT_FALSE(table.first());
    EXPECT_EQ(table.state(), TableState::Insert);
    table.cancel();
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(here(), "100/A");
}

// Some values are adjusted to fit and others refused: a text that is too long is cut, while a
// number out of range, a text that is no number and an impossible date make setValue() return
// false.
TEST_F(TableTest, FieldValuesAreNormalisedAndChecked)
{
    ASSERT_TRUE(table.append());
    EXPECT_TRUE(table.setValue(QStringLiteral("VcOXA"), 7));
    // Texts are cut to the field's size, keeping trailing blanks and cp1250 letters.
    EXPECT_TRUE(table.setValue(QStringLiteral("Identifikace"), QStringLiteral("Žluťoučký kůň 123456789")));
    EXPECT_TRUE(table.setValue(QStringLiteral("Nasmazani"), QStringLiteral("NE ")));
    EXPECT_TRUE(table.setValue(QStringLiteral("Datum"), QDate(2099, 12, 31)));
    EXPECT_TRUE(table.setValue(QStringLiteral("Platny"), true));
    EXPECT_TRUE(table.setValue(QStringLiteral("Vykon"), 0.5));
    // The lowest value a 16-bit field takes, set before the one just past the top. The refused
    // 32768 must leave -32768 in the buffer, which the read after the reopening confirms.
    EXPECT_TRUE(table.setValue(QStringLiteral("Trafo"), -32768));
    EXPECT_FALSE(table.setValue(QStringLiteral("Trafo"), 32768));
    // 1 << 31 is 2147483648, one more than a signed 32-bit number holds. The shift is done in 64
    // bits, so the value arrives whole and has to be refused, not wrapped round.
    EXPECT_FALSE(table.setValue(QStringLiteral("VcOXA"), qlonglong(1) << 31));
    EXPECT_FALSE(table.setValue(QStringLiteral("VcOXA"), QStringLiteral("12a")));
    EXPECT_FALSE(table.setValue(QStringLiteral("Datum"), QStringLiteral("31.02.2001")));
    EXPECT_FALSE(table.setValue(QStringLiteral("NoSuchField"), 1));
    ASSERT_TRUE(table.post()) << table.errorText().toStdString();

    table.close();
    // Reopening makes the checks below read the file and not the row buffer. The values are read
    // without a move, since opening puts the cursor on the first row.
    ASSERT_TRUE(table.open());
    EXPECT_EQ(table.intValue(QStringLiteral("VcOXA")), 7);
    // The first two words with their blanks take 14 characters, which leaves 6 of the 20 for
    // digits: "123456". The size counts characters, so the accented letters do not shorten the
    // text further.
    EXPECT_EQ(table.stringValue(QStringLiteral("Identifikace")), QStringLiteral("Žluťoučký kůň 123456"));
    EXPECT_EQ(table.stringValue(QStringLiteral("Nasmazani")), QStringLiteral("NE "));
    EXPECT_EQ(table.dateValue(QStringLiteral("Datum")), QDate(2099, 12, 31));
    EXPECT_TRUE(table.boolValue(QStringLiteral("Platny")));
    EXPECT_DOUBLE_EQ(table.floatValue(QStringLiteral("Vykon")), 0.5);
    EXPECT_EQ(table.intValue(QStringLiteral("Trafo")), -32768);

    // A key field without a value: an empty text is a value, a missing number is not.
    ASSERT_TRUE(table.append());
    table.setValue(QStringLiteral("Identifikace"), QStringLiteral("X"));
    table.setValue(QStringLiteral("Datum"), d1);
    // VcOXA was not set, so the post fails. The row stays pending, and the lines below complete it
    // without a new append().
    EXPECT_FALSE(table.post());
    table.setValue(QStringLiteral("VcOXA"), 8);
    table.setValue(QStringLiteral("Identifikace"), QString());
    EXPECT_TRUE(table.post()) << table.errorText().toStdString();
    // A null text satisfies the key here because the field is not required, and it reads back as
    // missing.
    EXPECT_TRUE(table.isNull(QStringLiteral("Identifikace")));
}

// The required text is refused both when it was never set and when it is set to a null text. A
// single blank passes, so blanks count as a value. Each refused post leaves the row pending, so
// one append() serves all three attempts.
TEST(TableRequired, RequiredTextNeedsAValue)
{
    testsupport::TempFolder tmp;
    Table t(indexLike());
    t.setPath(tmp.file("X.DB"));
    ASSERT_TRUE(t.createTable());
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(t.append());
    t.setValue(QStringLiteral("Celkem"), 1);
    EXPECT_FALSE(t.post());
    t.setValue(QStringLiteral("Identifikace"), QString());
    EXPECT_FALSE(t.post());
    t.setValue(QStringLiteral("Identifikace"), QStringLiteral(" "));
    EXPECT_TRUE(t.post());
}

// Rows entered at once are stored as the row buffer stores them: the same file, byte for
// byte, after the same transactions; a row the buffer would refuse is refused and the
// cursor never follows.
TEST(TableInsertRow, StoresWhatAppendAndPostStoreAndRefusesWhatTheyRefuse)
{
    testsupport::TempFolder tmp;
    // The rows mix what the row buffer has to convert: a text over 20 characters, missing values,
    // a date given as text, 1 for a boolean and 2 for a float. insertRow() must reach the same
    // stored form from the same raw values. The last row has the lowest serial, so entry order and
    // key order differ.
    const std::vector<QVariantList> rows = {
        {7, QStringLiteral("Žluťoučký kůň 123456789"), QDate(2099, 12, 31), QStringLiteral("NE "), -32768, true, 0.5},
        {8, QString(), QDate(2001, 5, 1), QVariant(), QVariant(), false, QVariant()},
        {9, QStringLiteral("B"), QStringLiteral("2001-05-02"), QStringLiteral("ANO"), 3, 1, 2},
        {1, QStringLiteral("A  "), QDate(2000, 2, 29), QString(), 0, QVariant(), -1.25},
    };
    // Same order as in the schema, so that row[f] set by name on one side is the value insertRow()
    // takes by position on the other.
    const QStringList fields = {QStringLiteral("VcOXA"), QStringLiteral("Identifikace"), QStringLiteral("Datum"),
                                QStringLiteral("Nasmazani"), QStringLiteral("Trafo"), QStringLiteral("Platny"),
                                QStringLiteral("Vykon")};
    Table posted(registerLike());
    Table inserted(registerLike());
    posted.setPath(tmp.file("POSTED.DB"));
    inserted.setPath(tmp.file("INSERTED.DB"));
    for (Table* t : {&posted, &inserted}) {
        ASSERT_TRUE(t->createTable());
        ASSERT_TRUE(t->open());
        // Both files must see the same number of commits: SQLite counts changing transactions in
        // the file header, so a difference there would make the bytes differ even with equal rows.
        ASSERT_TRUE(t->transaction());
    }
    for (const QVariantList& row : rows) {
        ASSERT_TRUE(posted.append());
        for (int f = 0; f < fields.size(); ++f)
            ASSERT_TRUE(posted.setValue(fields[f], row[f]));
        ASSERT_TRUE(posted.post()) << posted.errorText().toStdString();
        ASSERT_TRUE(inserted.insertRow(row)) << inserted.errorText().toStdString();
    }
    ASSERT_TRUE(posted.commit());
    ASSERT_TRUE(inserted.commit());
    EXPECT_FALSE(inserted.hasRow()); // the cursor stayed where it was: on no row
    // Both tables are closed before their files are read, so the comparison is of finished files
    // that no connection holds open.
    posted.close();
    inserted.close();
    {
        QFile a(tmp.file("POSTED.DB"));
        QFile b(tmp.file("INSERTED.DB"));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE so that a mismatch reports false instead of printing the
        // contents of two whole files.
        EXPECT_TRUE(a.readAll() == b.readAll());
    }
    ASSERT_TRUE(inserted.open());
    ASSERT_TRUE(inserted.last());
    // Remembers the row the cursor stands on by its id; the same id after the refusals shows that
    // a failed insertRow() does not move the cursor either.
    const std::int64_t on = inserted.rowId();

    // Refused as post() refuses them, naming why; nothing is stored.
    struct Refused {
        const char* what;
        QVariantList row;
        const char* error;
    };
    // The first case gives the text already cut to 20 characters, so it meets the key stored from
    // the longer text: the key is compared in its stored form. The others break one condition
    // each, and the short row has 2 values where the schema has 7 fields.
    const Refused refused[] = {
        {"a key taken", {7, QStringLiteral("Žluťoučký kůň 123456"), QDate(2099, 12, 31), QVariant(), 0, false, 0}, "key violation"},
        {"a key number missing", {QVariant(), QStringLiteral("C"), QDate(2001, 5, 1), QVariant(), 0, false, 0}, "needs a value"},
        {"a number out of range", {10, QStringLiteral("C"), QDate(2001, 5, 1), QVariant(), 32768, false, 0}, "no value for"},
        {"a date that is none", {10, QStringLiteral("C"), QStringLiteral("31.02.2001"), QVariant(), 0, false, 0}, "no value for"},
        {"too few values", {10, QStringLiteral("C")}, "values for"},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(inserted.insertRow(r.row)) << r.what;
        EXPECT_TRUE(inserted.errorText().contains(QLatin1String(r.error))) << r.what << ": " << inserted.errorText().toStdString();
    }
    // Four rows went in and five were refused, so the count must still be 4.
    EXPECT_EQ(inserted.rowCount(), qint64(rows.size()));
    EXPECT_EQ(inserted.rowId(), on);
}

// Texts that look like SQL go in through the row buffer, through bound values and through a key
// search, and must come back letter for letter. Both rows still being there at the end shows that
// none of them ran as a statement.
TEST_F(TableTest, ValuesReachStatementsOnlyAsData)
{
    const QString evil = QStringLiteral("x');DROP TABLE ident");
    put({1, "x');DROP TABLE ident", d1});
    put({2, "\"; DELETE FROM ident", d1});

    TableQuery q(table);
    ASSERT_TRUE(q.prepare(QStringLiteral("SELECT VcOXA, Datum FROM {table} WHERE Identifikace = :id")));
    q.bind(QStringLiteral(":id"), evil);
    ASSERT_TRUE(q.exec()) << q.errorText().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("VcOXA")).toInt(), 1);
    EXPECT_EQ(q.value(1).toDate(), d1); // a date field comes back as a date
    // Exactly one row matches the whole text, quote and bracket included.
    EXPECT_FALSE(q.next());

    // An update statement with bound values; the cursor's row is reloaded.
    ASSERT_TRUE(table.findKey({2}));
    TableQuery u(table);
    ASSERT_TRUE(u.prepare(QStringLiteral("UPDATE {table} SET Nasmazani = :v WHERE VcOXA = :s")));
    // The quote is part of the value, and with it the text has exactly the 3 characters that
    // Nasmazani holds.
    u.bind(QStringLiteral(":v"), QStringLiteral("NE'"));
    u.bind(QStringLiteral(":s"), 2);
    ASSERT_TRUE(u.exec());
    EXPECT_EQ(u.rowsAffected(), 1);
    // The update went past the row buffer, yet the cursor shows the new value without a move.
    EXPECT_EQ(table.stringValue(QStringLiteral("Nasmazani")), QStringLiteral("NE'"));
    // A statement cannot put a longer text into a field than the field holds.
    u.bind(QStringLiteral(":v"), QStringLiteral("ANO'--"));
    // "ANO'--" has 6 characters for a field of 3. setValue() would cut such a text, but a
    // statement fails instead, and the stored value stays as it was.
    EXPECT_FALSE(u.exec());
    EXPECT_EQ(table.stringValue(QStringLiteral("Nasmazani")), QStringLiteral("NE'"));

    // A date bound as a date compares with the stored dates.
    TableQuery dq(table);
    ASSERT_TRUE(dq.prepare(QStringLiteral("SELECT count(*) FROM {table} WHERE Datum = :d")));
    dq.bind(QStringLiteral(":d"), d1);
    ASSERT_TRUE(dq.exec());
    ASSERT_TRUE(dq.next());
    // Both rows were stored with the same date, so a count of 2 shows that the bound date has the
    // same form as the stored ones; unlike forms would give 0.
    EXPECT_EQ(dq.value(0).toInt(), 2);

    EXPECT_EQ(table.rowCount(), 2);
    ASSERT_TRUE(table.findKey({1, evil}));
    EXPECT_EQ(table.stringValue(QStringLiteral("Identifikace")), evil);

    // A faulty statement is an error, not a crash.
    TableQuery bad(table);
    EXPECT_FALSE(bad.prepare(QStringLiteral("SELEC nothing")));
    EXPECT_FALSE(bad.errorText().isEmpty());
    // After a failed prepare there is nothing to run, so exec() returns false as well.
    EXPECT_FALSE(bad.exec());
}

// After a delete the cursor needs a new row: it takes the next one, and when the last row was
// deleted the one before. From serials 1, 2, 3, deleting at 2 gives 3, then 1, then no row.
TEST_F(TableTest, DeleteMovesToTheNextRowOrThePrior)
{
    for (int s : {1, 2, 3})
        put({s, "A", d1});
    ASSERT_TRUE(table.findKey({2}));
    ASSERT_TRUE(table.deleteRow());
    EXPECT_EQ(here(), "3/A");
    ASSERT_TRUE(table.deleteRow());
    EXPECT_EQ(here(), "1/A");
    // Falling back to the prior row marks the end of the table, so a loop that deletes until eof()
    // stops here with row 1 still stored.
    EXPECT_TRUE(table.eof());
    ASSERT_TRUE(table.deleteRow());
    EXPECT_FALSE(table.hasRow());
    EXPECT_TRUE(table.eof() && table.bof());
    // Without a current row a delete is refused rather than passed over as done.
    EXPECT_FALSE(table.deleteRow());
    EXPECT_EQ(table.rowCount(), 0);
}

// Covers the three ends of a transaction: rollback, commit and closing the table. Rows put inside
// are counted at once, so the count alone does not tell whether they will last.
TEST_F(TableTest, TransactionsKeepAllOrNothing)
{
    put({1, "A", d1});
    ASSERT_TRUE(table.transaction());
    put({2, "B", d1});
    put({3, "C", d1});
    EXPECT_EQ(table.rowCount(), 3);
    ASSERT_TRUE(table.rollback());
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(here(), "1/A"); // the cursor left the vanished row

    ASSERT_TRUE(table.transaction());
    // The refused second call leaves the first transaction open, as the commit below still
    // succeeds.
    EXPECT_FALSE(table.transaction()); // no nesting
    put({4, "D", d1});
    ASSERT_TRUE(table.commit());
    EXPECT_FALSE(table.commit());

    // A transaction open when the table closes is rolled back.
    ASSERT_TRUE(table.transaction());
    put({5, "E", d1});
    table.close();
    ASSERT_TRUE(table.open());
    EXPECT_EQ(walk(), (std::vector<std::string>{"1/A", "4/D"}));
}

// A savepoint undoes part of a transaction without ending it. Row 2 is lost with its part, row 3
// is kept by the release, and row 1 from before the savepoint is untouched by both.
TEST_F(TableTest, APartOfATransactionIsUndoneAlone)
{
    EXPECT_FALSE(table.savepoint("part")); // only inside a transaction
    ASSERT_TRUE(table.transaction());
    put({1, "A", d1});
    ASSERT_TRUE(table.savepoint("part"));
    put({2, "B", d1});
    ASSERT_TRUE(table.rollbackToSavepoint("part"));
    EXPECT_EQ(table.rowCount(), 1);
    // The same name can be used again after a rollback to it.
    ASSERT_TRUE(table.savepoint("part"));
    put({3, "C", d1});
    ASSERT_TRUE(table.releaseSavepoint("part"));
    // Releasing a savepoint does not commit: the transaction stays open and commit() is still
    // needed.
    EXPECT_TRUE(table.inTransaction());
    ASSERT_TRUE(table.commit());
    table.close();
    ASSERT_TRUE(table.open());
    EXPECT_EQ(walk(), (std::vector<std::string>{"1/A", "3/C"}));
}

// Takes a table through backup, emptying and restoring. Copying needs both tables open and of the
// same fields; a refused copy must leave the target's rows alone.
TEST_F(TableTest, EmptyCopyAndDelete)
{
    put({1, "A", d1});
    put({2, "B", d1});
    Table backup(registerLike());
    backup.setPath(tmp.file("identbak.db"));
    ASSERT_TRUE(backup.createTable());
    ASSERT_TRUE(backup.open());
    ASSERT_TRUE(backup.copyRowsFrom(table));
    EXPECT_EQ(backup.rowCount(), 2);
    ASSERT_TRUE(table.emptyTable());
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_FALSE(table.hasRow());
    ASSERT_TRUE(table.copyRowsFrom(backup));
    EXPECT_EQ(walk(), (std::vector<std::string>{"1/A", "2/B"}));

    Table other(indexLike());
    other.setPath(tmp.file("other.db"));
    ASSERT_TRUE(other.createTable());
    ASSERT_TRUE(other.open());
    EXPECT_FALSE(table.copyRowsFrom(other)); // other fields
    EXPECT_EQ(table.rowCount(), 2);

    // Deleting also closes the open table, so there is no separate close() before it.
    ASSERT_TRUE(backup.deleteTable());
    EXPECT_FALSE(backup.fileExists());
    EXPECT_FALSE(backup.isOpen());
    EXPECT_TRUE(backup.deleteTable()); // nothing to delete
    // Creating over an existing table starts it empty.
    ASSERT_TRUE(table.createTable());
    ASSERT_TRUE(table.open());
    EXPECT_EQ(table.rowCount(), 0);
}

// Builds one file for each way an open can fail and checks the words of the error, since the
// caller has to tell a missing file from a foreign one or from a table with other fields.
TEST(TableOpen, UnfitFilesGiveClearErrors)
{
    testsupport::TempFolder tmp;
    // A table of other fields in a file of the right name.
    {
        Table t(indexLike());
        t.setPath(tmp.file("fields.db"));
        ASSERT_TRUE(t.createTable());
    }
    {
        // A table of the right name but other fields.
        TableSchema s = indexLike();
        // One type differs while the table and field names stay the same, so the mismatch can be
        // found only by comparing types.
        s.fields[1].type = FieldType::SmallInt;
        Table t(s);
        t.setPath(tmp.file("typed.db"));
        ASSERT_TRUE(t.createTable());
    }
    testsupport::writeFile(tmp.file("text.db"), QByteArray("This is a Paradox table, honest.\n").repeated(200));
    // SQLite takes a file of no bytes for an empty database, so this one gets as far as the search
    // for the table and fails there, not at the file format.
    testsupport::writeFile(tmp.file("empty.db"), QByteArray());
    QDir(tmp.path()).mkdir(QStringLiteral("folder.db"));

    struct Case {
        const char* file;
        const char* words;
    };
    const Case cases[] = {
        {"missing.db", "does not exist"},
        {"text.db", "is not a table file"},
        {"empty.db", "holds no table"},
        {"folder.db", "is not a table file"},
        {"fields.db", "holds no table ident"},
        {"typed.db", "other fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TableSchema s = registerLike();
        // typed.db is opened with the schema its table name belongs to, so the name matches and
        // the type is what is left to object to. Under registerLike() it would already fail for
        // lack of a table ident.
        if (std::string(c.file) == "typed.db")
            s = indexLike();
        Table t(s);
        t.setPath(tmp.file(QString::fromLatin1(c.file)));
        EXPECT_FALSE(t.open());
        EXPECT_FALSE(t.isOpen());
        EXPECT_TRUE(t.errorText().contains(QString::fromLatin1(c.words))) << t.errorText().toStdString();
        // After a refused open, moves and appends return false, so a caller that missed the error
        // does not work on a half-open table.
        EXPECT_FALSE(t.first());
        EXPECT_FALSE(t.append());
    }
    // Opening a missing file does not create it.
    EXPECT_FALSE(QFile::exists(tmp.file("missing.db")));
    // Nor does a refused open change the file.
    EXPECT_EQ(testsupport::readFile(tmp.file("text.db")), QByteArray("This is a Paradox table, honest.\n").repeated(200));
}

// The unique index over the key is what makes post() refuse a second row of the same key. Dropping
// it from outside and opening again must bring that refusal back, unless the rows themselves no
// longer allow such an index.
TEST_F(TableTest, AMissingPrimaryIndexIsMadeAgainAtOpening)
{
    put({1, "A", d1});
    table.close();
    // Changes the file through a plain connection of its own, so it must run while the table is
    // closed.
    auto sql = [&](const QString& statement) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(tmp.file("IDENT.DB"));
        ASSERT_TRUE(db.open());
        {
            // The inner block ends the query before the connection is closed. Qt wants no query or
            // database object left when a connection is removed by name, which is also why db is
            // overwritten with an empty one below.
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    };
    sql(QStringLiteral("DROP INDEX key_ident"));
    ASSERT_TRUE(table.open());
    EXPECT_TRUE(table.indexError().isEmpty());
    put({2, "B", d1});
    ASSERT_TRUE(table.append());
    table.setValue(QStringLiteral("VcOXA"), 2);
    table.setValue(QStringLiteral("Identifikace"), QStringLiteral("B"));
    table.setValue(QStringLiteral("Datum"), d1);
    EXPECT_FALSE(table.post()); // the index is back
    table.cancel();
    table.close();

    // Two rows of one key: the index cannot be made, the table still opens.
    sql(QStringLiteral("DROP INDEX key_ident"));
    // With the index gone SQLite accepts a second 1/A of the same date, a row the table itself
    // would refuse.
    sql(QStringLiteral("INSERT INTO ident (VcOXA, Identifikace, Datum) VALUES (1, 'A', '2001-05-01')"));
    ASSERT_TRUE(table.open());
    // The failure is reported through indexError() and does not stop the opening, so the rows stay
    // reachable: 1/A twice and 2/B make 3.
    EXPECT_FALSE(table.indexError().isEmpty());
    EXPECT_EQ(table.rowCount(), 3);
}

// The bytes of a table file with the first two cells of the page of the table's rows
// swapped: the rows' order in the file is broken.
void swapFirstTwoCells(const QString& path, int page)
{
    QByteArray b = testsupport::readFile(path);
    // The page size is stored in the file header with the high byte first: bytes 0x10 and 0x00
    // give 4096. The casts keep a byte above 127 from turning negative where char is signed.
    const int pageSize = (std::uint8_t(b[16]) << 8) | std::uint8_t(b[17]);
    // Pages are numbered from 1, so page 2 starts one page size into the file. Page 1 alone begins
    // with the 100 bytes of the file header, which its own page header follows.
    const int header = (page - 1) * pageSize + (page == 1 ? 100 : 0);
    ASSERT_EQ(std::uint8_t(b[header]), 0x0D) << "a table leaf page";
    // The header of a leaf page takes 8 bytes; behind it lies a list of two-byte cell positions in
    // row order.
    const int cells = header + 8;
    // Swapping the two positions reverses the first two rows while the cells stay intact. Both
    // bytes of each entry have to move, and the page needs at least two rows for this to break
    // anything.
    std::swap(b[cells], b[cells + 2]);
    std::swap(b[cells + 1], b[cells + 3]);
    testsupport::writeFile(path, b);
}

// Each case starts from a good file with two rows and spoils it in one way. The open must fail
// with a text that names both the file and the reason, and must leave the file's bytes as they
// were.
TEST(TableOpen, ADamagedFileOrObjectsTheProgramDidNotMakeAreRefusedNamingFileAndReason)
{
    struct Case {
        const char* what;
        QStringList sql;
        const char* words;
    };
    // An empty list of statements means that the damage is done on the bytes. The last case
    // rewrites the definition of the index but not its entries, so they are still sorted by
    // Identifikace while the schema says Nasmazani.
    const Case cases[] = {
        {"a trigger",
         {"CREATE TRIGGER hide AFTER INSERT ON ident BEGIN UPDATE ident SET Nasmazani = 'AN' WHERE rowid = new.rowid; END"},
         "holds a trigger \"hide\" that the program did not make"},
        {"a view", {"CREATE VIEW ident_view AS SELECT * FROM ident"}, "holds a view \"ident_view\""},
        {"the rows' order broken", {}, "is damaged"},
        // The quick check does not compare an index with the rows; a walk by such an
        // index went back to the row it came from.
        {"an index that disagrees with the rows",
         {"PRAGMA writable_schema = ON",
          "UPDATE sqlite_master SET sql = replace(sql, '\"Identifikace\"', '\"Nasmazani\"') WHERE name = 'key_ident'"},
         "is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder tmp;
        const QString path = tmp.file("IDENT.DB");
        {
            Table t(registerLike());
            t.setPath(path);
            ASSERT_TRUE(t.createTable());
        }
        // Two rows are needed: the byte damage swaps two cells. Nasmazani has a value unlike
        // Identifikace, so the index with the changed definition really disagrees with them.
        testsupport::runSql(path, {"INSERT INTO ident (VcOXA, Identifikace, Datum, Nasmazani) VALUES (1, 'A', '2001-05-01', 'NE')",
                                   "INSERT INTO ident (VcOXA, Identifikace, Datum, Nasmazani) VALUES (2, 'B', '2001-05-01', 'NE')"});
        // Page 1 belongs to SQLite's own schema table, so the first table made in a new file has
        // its rows on page 2.
        if (c.sql.isEmpty())
            swapFirstTwoCells(path, 2);
        else
            testsupport::runSql(path, c.sql);
        // Taken after the damage, so the comparison at the end covers what the refused open did
        // and not the preparation.
        const QByteArray before = testsupport::readFile(path);
        Table t(registerLike());
        t.setPath(path);
        EXPECT_FALSE(t.open());
        EXPECT_FALSE(t.isOpen());
        EXPECT_TRUE(t.errorText().contains(path)) << t.errorText().toStdString();
        EXPECT_TRUE(t.errorText().contains(QString::fromUtf8(c.words))) << t.errorText().toStdString();
        EXPECT_EQ(testsupport::readFile(path), before) << "a refused file is not changed";
    }
}

// The setting belongs to a connection, not to the file, so it is asked through a query on the
// table's own connection. At 0, SQLite keeps views, triggers and other schema parts from calling
// functions that are not marked harmless.
TEST_F(TableTest, TheFilesSchemaIsNotTrusted)
{
    TableQuery q(table);
    ASSERT_TRUE(q.prepare(QStringLiteral("PRAGMA trusted_schema")) && q.exec() && q.next()) << q.errorText().toStdString();
    EXPECT_EQ(q.value(0).toInt(), 0);
}

// A commit is on the disk when it returns, the deletion of its journal too: one file
// per table, so copies and backups of a table stay one file.
TEST_F(TableTest, CommitsAreDurableWithTheJournalDeletedOnTheDisk)
{
    // Asks over the table's connection, since synchronous is a setting of the connection and a
    // second one would report its own.
    auto pragma = [&](const char* name) {
        TableQuery q(table);
        EXPECT_TRUE(q.prepare(QStringLiteral("PRAGMA ") + QLatin1String(name)) && q.exec() && q.next()) << q.errorText().toStdString();
        return q.value(0).toString();
    };
    EXPECT_EQ(pragma("synchronous"), QStringLiteral("3")); // EXTRA: the folder is synced after the journal goes
    EXPECT_EQ(pragma("journal_mode"), QStringLiteral("delete"));
    ASSERT_TRUE(table.transaction());
    put({1, "A", d1});
    ASSERT_TRUE(table.commit());
    // A post outside a transaction commits by itself; the journal must be gone after this kind of
    // commit too.
    put({2, "B", d1});
    EXPECT_FALSE(QFileInfo::exists(tmp.file("IDENT.DB-journal")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("IDENT.DB-wal")));
    // A file left in WAL mode by another program is put back to one file.
    table.close();
    // WAL mode is recorded in the file and outlasts the connection that set it, so the next open
    // really meets it.
    testsupport::runSql(tmp.file("IDENT.DB"), {QStringLiteral("PRAGMA journal_mode = WAL")});
    ASSERT_TRUE(table.open()) << table.errorText().toStdString();
    EXPECT_EQ(pragma("journal_mode"), QStringLiteral("delete"));
    EXPECT_EQ(walk(), (std::vector<std::string>{"1/A", "2/B"}));
}

// Keys that are not valid UTF-8 change when they are turned into a QString. A move that searched
// on from the changed text could land on the wrong row or the same one again, so both directions
// are walked over such keys.
TEST(TableWalk, AKeyThatIsNotUtf8IsPassedBothWaysAndShownWithItsBytesReplaced)
{
    testsupport::TempFolder tmp;
    const QString path = tmp.file("X.DB");
    {
        Table t(indexLike());
        t.setPath(path);
        ASSERT_TRUE(t.createTable());
    }
    // Keys as bytes: "A", 0xFF 'B' (no UTF-8), "C", 0xC3 (cut), "D".
    testsupport::runSql(path, {"INSERT INTO idx VALUES ('A', 1)", "INSERT INTO idx VALUES (CAST(x'ff42' AS TEXT), 2)",
                               "INSERT INTO idx VALUES ('C', 3)", "INSERT INTO idx VALUES (CAST(x'c3' AS TEXT), 4)",
                               "INSERT INTO idx VALUES ('D', 5)"});
    Table t(indexLike());
    t.setPath(path);
    ASSERT_TRUE(t.open()) << t.errorText().toStdString();
    std::vector<int> forwards, backwards;
    // There are five rows; the limit of 10 ends the loop with a failed comparison if a move ever
    // goes round in circles. Rows are told apart by Celkem, because their keys do not survive as
    // text.
    for (t.first(); !t.eof() && forwards.size() < 10; t.next())
        forwards.push_back(t.intValue(QStringLiteral("Celkem")));
    for (t.last(); !t.bof() && backwards.size() < 10; t.prior())
        backwards.push_back(t.intValue(QStringLiteral("Celkem")));
    // Byte order: A C D 0xC3 0xFF.
    EXPECT_EQ(forwards, (std::vector<int>{1, 3, 5, 4, 2}));
    EXPECT_EQ(backwards, (std::vector<int>{2, 4, 5, 3, 1}));
    ASSERT_TRUE(t.findNearest({QStringLiteral("D")}));
    ASSERT_TRUE(t.next());
    // The cut byte reads as one replacement character. In the next key 0xFF is replaced while the
    // valid letter after it is kept.
    EXPECT_EQ(t.stringValue(QStringLiteral("Identifikace")), QString(QChar(0xFFFD)));
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.stringValue(QStringLiteral("Identifikace")), QString(QChar(0xFFFD)) + QLatin1Char('B'));
    // A row deleted under the cursor: the move goes on from the key read back.
    ASSERT_TRUE(t.findKey({QStringLiteral("C")}));
    ASSERT_TRUE(t.deleteRow());
    // C held 3 and the next key in byte order is D, which holds 5.
    EXPECT_EQ(t.intValue(QStringLiteral("Celkem")), 5);
}

// A query may outlive the opening it was prepared in. After the close, running, stepping and
// reading all fail by return value, and the value is an invalid QVariant.
TEST_F(TableTest, QueriesFailCleanlyAfterClose)
{
    put({1, "A", d1});
    TableQuery q(table);
    ASSERT_TRUE(q.prepare(QStringLiteral("SELECT * FROM {table}")));
    table.close();
    EXPECT_FALSE(q.exec());
    EXPECT_FALSE(q.next());
    EXPECT_FALSE(q.value(0).isValid());
}

TEST(TableState, Names)
{
    EXPECT_EQ(platform::tableStateName(TableState::Inactive), QStringLiteral("dsinactive"));
    EXPECT_EQ(platform::tableStateName(TableState::Browse), QStringLiteral("dsbrowse"));
    EXPECT_EQ(platform::tableStateName(TableState::Edit), QStringLiteral("dsedit"));
    EXPECT_EQ(platform::tableStateName(TableState::Insert), QStringLiteral("dsinsert"));
}

// ---------------------------------------------------------------- the grid model

class TableModelTest : public ::testing::Test {
protected:
    // The rows go in as C, A, B, so the model cannot show them in order by chance. The cursor ends
    // on B, the last one posted.
    void SetUp() override
    {
        table.setPath(tmp.file("X.DB"));
        ASSERT_TRUE(table.createTable());
        ASSERT_TRUE(table.open());
        for (const char* id : {"C", "A", "B"})
            add(id, 1);
    }
    // Leaves the new row current, which decides whether a model re-reads at once or waits for the
    // event loop.
    void add(const char* id, int n)
    {
        ASSERT_TRUE(table.append());
        table.setValue(QStringLiteral("Identifikace"), QString::fromLatin1(id));
        table.setValue(QStringLiteral("Celkem"), n);
        ASSERT_TRUE(table.post());
    }
    // Reads through data() in its default role, the text a view would show.
    QString cell(platform::TableModel& m, int r, int c) { return m.data(m.index(r, c)).toString(); }

    // Placed before the table so that the folder outlives the open file.
    testsupport::TempFolder tmp;
    Table table{indexLike()};
};

// Covers both directions of the link between cursor and selection, and the moment at which changed
// rows appear in the model.
TEST_F(TableModelTest, ShowsRowsInKeyOrderAndFollowsTheCursor)
{
    platform::TableModel model(table, {{QStringLiteral("Identifikace"), QStringLiteral("Identifikace")},
                                       {QStringLiteral("Celkem"), QStringLiteral("Celkem")}});
    QItemSelectionModel sel(&model);
    // From here on the selection and the table cursor drive each other: a find selects a row, and
    // a selection moves the cursor.
    model.attachSelection(&sel);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(cell(model, 0, 0), QStringLiteral("A"));
    EXPECT_EQ(cell(model, 2, 0), QStringLiteral("C"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Celkem"));
    model.setColumnTitle(1, QStringLiteral("Total"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Total"));

    // The cursor moves: the grid's current row follows.
    ASSERT_TRUE(table.findKey({QStringLiteral("B")}));
    EXPECT_EQ(sel.currentIndex().row(), 1);
    EXPECT_TRUE(sel.isRowSelected(1));

    // The user picks a row: the cursor follows.
    sel.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(table.stringValue(QStringLiteral("Identifikace")), QStringLiteral("C"));

    // A new row is shown once events are processed, or at once when the cursor is on it.
    add("AA", 5);
    // The keys now run A, AA, B, C, so the new row is number 1. No events were processed yet;
    // asking for the current row is enough to see it.
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(cell(model, 1, 1), QStringLiteral("5"));
    EXPECT_EQ(sel.currentIndex().row(), 1);

    ASSERT_TRUE(table.edit());
    table.setValue(QStringLiteral("Celkem"), 6);
    ASSERT_TRUE(table.post());
    // The key did not change, so the row stays at 1; its new value is looked for once the event
    // loop has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(model, 1, 1), QStringLiteral("6"));

    ASSERT_TRUE(table.emptyTable());
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 0);
    // With no rows left there is no current row, shown as -1.
    EXPECT_EQ(model.currentRow(), -1);
}

// Many posts in a row must cost one re-read, not fifty. No selection is attached, and the model is
// not asked for anything before the events are processed.
TEST_F(TableModelTest, ManyChangesAreReadOnce)
{
    platform::TableModel model(table, {{QStringLiteral("Identifikace"), QString()}});
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    ASSERT_TRUE(table.transaction());
    // The names R0 to R49 are distinct, as the key demands. The temporary byte array lives until
    // add() returns, so the pointer passed to it stays valid for the call.
    for (int i = 0; i < 50; ++i)
        add(QByteArray("R").append(QByteArray::number(i)).constData(), i);
    ASSERT_TRUE(table.commit());
    // The changes are noted but not yet read; the single reset comes with the next round of
    // events, and 3 rows from the set-up plus 50 make 53.
    EXPECT_EQ(resets, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 53);
}

} // namespace
