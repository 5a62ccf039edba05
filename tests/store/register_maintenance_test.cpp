// The register's purge and merge: the end states, the refusals, and processes killed on
// the way.
#include "store/register_maintenance.h"

#include "register_files.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QDir>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using namespace platform;
using storetest::RegRow;
using storetest::registerFileRows;
using storetest::writeRegisterFile;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }
// The program's text number n as it appears once the fixture has called useNumberedTexts: T(583)
// is "T583". Expectations can so name a message without its wording.
QString T(int n) { return QStringLiteral("T%1").arg(n); }

// The date of the fixture's fake clock. It differs from the dates written into the files, so a row
// dated 2000-03-01 must have been dated by the code under test.
const QDate kToday(2000, 3, 1);
const QDate d1(1998, 1, 1);
const QDate d2(1999, 6, 1);

// Starts the helper and, unless step is "none", kills it (SIGKILL) once it reports the step.
void runKilledAt(const QStringList& args, bool killed)
{
    QProcess p;
    p.start(QStringLiteral(REGISTER_CRASH_HELPER), args);
    ASSERT_TRUE(p.waitForStarted(10000));
    // The flag decides, not the step in args. A helper told to stop at a step it reaches does not
    // end by itself, so calling with false would then fail here after 30 seconds.
    if (!killed) {
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
        return;
    }
    // The report can arrive in pieces, so the output is collected until "AT " is in it. The loop
    // also ends when the helper exits early.
    QByteArray out;
    while (!out.contains("AT ") && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    // Without the report the kill would hit an unknown point. SIGKILL cannot be caught, so the
    // helper runs no destructors and flushes nothing: the files stay as they were at that step.
    ASSERT_TRUE(out.contains("AT ")) << out.toStdString();
    ::kill(pid_t(p.processId()), SIGKILL);
    // Waits for the process to be gone, so that it no longer holds the files the caller reads
    // next.
    p.waitForFinished(10000);
}

class MaintenanceTest : public ::testing::Test {
protected:
    MaintenanceTest() : clock(QDateTime(kToday, QTime(9, 0))), useClock(clock), useDialogs(dialogs)
    {
        testsupport::useNumberedTexts();
    }
    QString registerPath() const { return tmp.file(q("IDENT.DB")); }
    QString backupPath() const { return tmp.file(q("identbak.db")); }
    // Returns a pointer so that a test can close the register with reset() before it reads the
    // file. A folder without IDENT.DB must open too, as an empty register. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<IdentRegister> open()
    {
        auto reg = std::make_unique<IdentRegister>(tmp.folder());
        EXPECT_TRUE(reg->OpenRegisterTable());
        return reg;
    }

    // The order matters: clock and dialogs must exist before the scoped objects that take them,
    // and outlive them. The folder, declared first, is removed last.
    testsupport::TempFolder tmp;
    FakeClock clock;
    ScopedClock useClock;
    ScriptedDialogs dialogs;
    ScopedDialogs useDialogs;
};

// Ten rows, four of them valid, with every field filled somewhere.
std::vector<RegRow> tenRows()
{
    std::vector<RegRow> rows;
    for (int i = 0; i < 10; ++i) {
        RegRow r;
        // Two rows share a serial: 0 and 1 get 1000, 8 and 9 get 1004.
        r.serial = 1000 + i / 2;
        r.ident = QStringLiteral("ID%1").arg(i);
        r.date = d1.addDays(i);
        // Rows 1, 3, 5 and 7 are valid, one for each serial from 1000 to 1003. Row 9 is odd but
        // history, so serial 1004 has no valid row and disappears in a purge.
        r.discarded = (i % 2 == 1 && i < 8) ? q("NE") : q("ANO");
        r.station = QStringLiteral("ST%1").arg(i);
        r.trafo = QStringLiteral("%1").arg(100 * i);
        // Platny is true for rows 0 and 6, false for 3 and 9 and null for the rest, so a backup
        // that confused null with false would be noticed.
        if (i % 3 == 0)
            r.platny = i % 2 == 0;
        if (i % 4 == 0)
            r.battery = d2.addDays(i);
        rows.push_back(r);
    }
    return rows;
}

// Picks the rows out of describe's text and keeps their order, so the result compares directly
// with a purged file. It works as long as no other field is exactly "NE".
std::vector<std::string> validOnly(const std::vector<std::string>& all)
{
    std::vector<std::string> v;
    for (const std::string& s : all)
        if (s.find("|NE|") != std::string::npos)
            v.push_back(s);
    return v;
}

TEST_F(MaintenanceTest, ThePurgeKeepsTheValidRowsAndBacksUpEveryRow)
{
    writeRegisterFile(registerPath(), tenRows());
    const std::vector<std::string> before = registerFileRows(registerPath());
    ASSERT_EQ(before.size(), 10u);
    auto reg = open();
    // No answer is scripted: with no backup in the folder there is nothing to ask, and the empty
    // message list below confirms it.
    ASSERT_TRUE(RegisterPurgeDiscarded(*reg));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(reg->table().rowCount(), 4);
    // Closes the register, so that the rows are read back from the file by a fresh table.
    reg.reset();
    EXPECT_EQ(registerFileRows(registerPath()), validOnly(before));
    EXPECT_EQ(registerFileRows(backupPath(), true), before);
    // The working file of the new backup must not stay behind.
    EXPECT_FALSE(QFile::exists(backupPath() + q(".~new")));
}

TEST_F(MaintenanceTest, ThePurgeRefusesAnEmptyRegisterAndAsksBeforeReplacingTheBackup)
{
    {
        // The block closes this register before its file is written anew below.
        auto reg = open();
        EXPECT_FALSE(RegisterPurgeDiscarded(*reg));
        EXPECT_EQ(dialogs.messages(), QStringList{T(583)});
    }
    writeRegisterFile(registerPath(), tenRows());
    writeRegisterFile(backupPath(), {{7, q("OLD BACKUP"), d1}}, true);
    const std::vector<std::string> oldBackup = registerFileRows(backupPath(), true);
    dialogs.clear();
    auto reg = open();
    // No stops the purge before anything changes: ten rows remain and the old backup is intact.
    // The same open register must then still accept a purge answered with Yes.
    dialogs.answer(mrNo);
    EXPECT_FALSE(RegisterPurgeDiscarded(*reg));
    EXPECT_EQ(dialogs.messages(), QStringList{T(536)});
    EXPECT_EQ(reg->table().rowCount(), 10);
    EXPECT_EQ(registerFileRows(backupPath(), true), oldBackup);
    dialogs.answer(mrYes);
    EXPECT_TRUE(RegisterPurgeDiscarded(*reg));
    EXPECT_EQ(registerFileRows(backupPath(), true).size(), 10u);
}

TEST_F(MaintenanceTest, AFolderNamedLikeTheBackupLeavesTheRegisterWhole)
{
    writeRegisterFile(registerPath(), tenRows());
    // A folder in the backup's place cannot be replaced by a file, so the purge fails after the
    // user has already said Yes.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(q("identbak.db")));
    auto reg = open();
    dialogs.answer(mrYes);
    EXPECT_FALSE(RegisterPurgeDiscarded(*reg));
    // The first message is the question about replacing, the second the failure. The ten rows
    // below show that nothing is deleted unless the backup is in place.
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages()[1].startsWith(T(492))) << dialogs.messages()[1].toStdString();
    EXPECT_EQ(reg->table().rowCount(), 10);
    EXPECT_TRUE(QFileInfo(backupPath()).isDir());
    EXPECT_FALSE(QFile::exists(backupPath() + q(".~new")));
}

TEST_F(MaintenanceTest, APurgeKilledAtAnyStepLeavesBothFilesWhole)
{
    struct Case {
        const char* step;
        bool purged;      // the history rows are gone
        bool newBackup;   // identbak.db holds the ten rows (else the old backup)
    };
    // The backup is put in place before any row is deleted. Killed at "backup-written" the old
    // backup still stands; at "backup-renamed" the new one does, with the register still at ten
    // rows. So at both points the history rows are still in the register.
    for (const Case& c : {Case{"backup-written", false, false}, Case{"backup-renamed", false, true}, Case{"none", true, true}}) {
        SCOPED_TRACE(c.step);
        testsupport::TempFolder folder;
        const QString reg = folder.file(q("IDENT.DB"));
        const QString bak = folder.file(q("identbak.db"));
        writeRegisterFile(reg, tenRows());
        // An old backup with other contents shows which of the two files a kill left under the
        // name.
        writeRegisterFile(bak, {{7, q("OLD BACKUP"), d1}}, true);
        const std::vector<std::string> before = registerFileRows(reg);
        const std::vector<std::string> oldBackup = registerFileRows(bak, true);
        runKilledAt({q("purge"), folder.folder(), q(c.step)}, std::string(c.step) != "none");
        EXPECT_EQ(registerFileRows(reg), c.purged ? validOnly(before) : before);
        EXPECT_EQ(registerFileRows(bak, true), c.newBackup ? before : oldBackup);
        // Run again: the end state of one purge.
        IdentRegister again(folder.folder());
        ASSERT_TRUE(again.OpenRegisterTable());
        // The backup exists in each case, so the second run asks. After "none" it purges a
        // register that has no history rows left, which must succeed too.
        dialogs.answer(mrYes);
        EXPECT_TRUE(RegisterPurgeDiscarded(again));
        EXPECT_EQ(registerFileRows(reg), validOnly(before));
    }
}

// ------------------------------------------------------------------ the merge

struct MergeView final : RegisterMergeView {
    void showMergePage(const QString& h, const QString& p) override { header = h, path = p, shown = true; }
    void setRegisterCount(const QString& t) override { registerCount = t; }
    void setOtherFile(const QString& t) override { otherFile = t; }
    void setOtherCount(const QString& t) override { otherCount = t; }
    // Kept as a list, unlike the other texts, so that a test can count the updates and not just
    // see the last.
    void setTransferred(const QString& t) override { transferred << t; }
    void closeMergePage() override { closed = true; }
    bool shown = false, closed = false;
    QString header, path, registerCount, otherFile, otherCount;
    QStringList transferred;
};

class MergeTest : public MaintenanceTest {
protected:
    MergeTest() { QDir(tmp.path()).mkdir(q("other")); }
    QString otherPath() const { return tmp.file(q("other/IDENT.DB")); }
    MergeResult merge(IdentRegister& reg, const QString& chosen)
    {
        // The answer is queued first because the merge asks for the file while it runs.
        dialogs.answerFile(chosen);
        return RegisterMergeFile(reg, view, tmp.folder() + q("data/"));
    }
    MergeView view;
};

TEST_F(MergeTest, EveryRefusalLeavesBothRegistersAsTheyWere)
{
    writeRegisterFile(registerPath(), {{1, q("A"), d1}});
    writeRegisterFile(otherPath(), {{2, q("B"), d1}});
    // A good register under a wrong name, so that only the name can be the reason for the refusal.
    writeRegisterFile(tmp.file(q("other/IDENTX.DB")), {{2, q("B"), d1}});
    QDir(tmp.path()).mkdir(q("few"));
    QDir(tmp.path()).mkdir(q("empty"));
    QDir(tmp.path()).mkdir(q("view"));
    QDir(tmp.path()).mkdir(q("junk"));
    testsupport::runSql(tmp.file(q("few/IDENT.DB")), {q("CREATE TABLE ident (VcOXA INTEGER, Identifikace TEXT)"),
                                                       q("INSERT INTO ident VALUES (1, 'X')")});
    writeRegisterFile(tmp.file(q("empty/IDENT.DB")), {});
    // The columns and the row are right, but ident is a view and not a table.
    testsupport::runSql(tmp.file(q("view/IDENT.DB")),
                        {q("CREATE TABLE t (VcOXA INTEGER, Identifikace TEXT, Datum TEXT, Nasmazani TEXT, Stanice TEXT, "
                           "Trafo TEXT, Platny INTEGER, Vymenabaterie TEXT)"),
                         q("INSERT INTO t VALUES (5, 'V', '1999-01-01', 'NE', '', '', 0, NULL)"),
                         q("CREATE VIEW ident AS SELECT * FROM t")});
    // Eight columns as in a register, but the last is Extra instead of Vymenabaterie. It gets
    // T552, while the file with two columns gets T551.
    testsupport::runSql(tmp.file(q("junk/IDENT.DB")),
                        {q("CREATE TABLE ident (VcOXA INTEGER, Identifikace TEXT, Datum TEXT, Nasmazani TEXT, "
                           "Stanice TEXT, Trafo TEXT, Platny INTEGER, Extra TEXT)"),
                         q("INSERT INTO ident VALUES (5, 'V', '1999-01-01', 'NE', '', '', 0, NULL)")});
    // This name differs from the register's own only in case, so the test needs a file system that
    // tells them apart; otherwise it would overwrite the IDENT.DB written above.
    testsupport::writeFile(tmp.file(q("ident.db")), "not a register");
    QDir(tmp.path()).mkdir(q("notdb"));
    // 4096 bytes that are no database get T551, the 14 bytes of ident.db above T549.
    testsupport::writeFile(tmp.file(q("notdb/IDENT.DB")), QByteArray(4096, 'x'));

    struct Case {
        QString chosen;
        QString message;
    };
    const QString sep = q("\n");
    // The register itself is refused by its plain path and by a detour through "other/..", so the
    // paths must be compared resolved, while the message repeats the path as chosen. The message
    // for a missing file has no line break before T547.
    const Case cases[] = {
        {tmp.file(q("other/IDENTX.DB")), T(542) + tmp.file(q("other/IDENTX.DB")) + sep + T(543) + sep + T(544)},
        {registerPath(), T(542) + registerPath() + sep + T(545) + sep + T(546)},
        {tmp.folder() + q("other/../IDENT.DB"), T(542) + tmp.folder() + q("other/../IDENT.DB") + sep + T(545) + sep + T(546)},
        {tmp.file(q("gone/IDENT.DB")), T(542) + tmp.file(q("gone/IDENT.DB")) + T(547) + sep + T(548)},
        {tmp.file(q("ident.db")), T(542) + tmp.file(q("ident.db")) + sep + T(549) + sep + T(550)},
        {tmp.file(q("few/IDENT.DB")), T(542) + tmp.file(q("few/IDENT.DB")) + sep + T(551)},
        {tmp.file(q("empty/IDENT.DB")), T(542) + tmp.file(q("empty/IDENT.DB")) + sep + T(551)},
        {tmp.file(q("view/IDENT.DB")), T(542) + tmp.file(q("view/IDENT.DB")) + sep + T(551)},
        {tmp.file(q("notdb/IDENT.DB")), T(542) + tmp.file(q("notdb/IDENT.DB")) + sep + T(551)},
        {tmp.file(q("junk/IDENT.DB")), T(542) + tmp.file(q("junk/IDENT.DB")) + sep + T(552)},
    };
    const std::vector<std::string> mine = registerFileRows(registerPath());
    const std::vector<std::string> other = registerFileRows(otherPath());
    auto reg = open();
    // One open register serves all the cases, so each refusal must leave it usable for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        dialogs.clear();
        const MergeResult r = merge(*reg, c.chosen);
        EXPECT_FALSE(r.ran);
        EXPECT_EQ(dialogs.messages(), QStringList{c.message});
        EXPECT_EQ(view.otherFile, c.chosen) << "the path as chosen";
        // A refusal leaves the page open for another choice; only the cancelled dialog at the end
        // closes it.
        EXPECT_FALSE(view.closed);
    }
    EXPECT_EQ(view.header, T(541));
    EXPECT_EQ(view.path, registerPath());
    reg.reset();
    EXPECT_EQ(registerFileRows(registerPath()), mine);
    EXPECT_EQ(registerFileRows(otherPath()), other);

    // Cancelled: the window closes.
    auto again = open();
    dialogs.clear();
    dialogs.answerFile(std::nullopt);
    EXPECT_FALSE(RegisterMergeFile(*again, view, tmp.folder()).ran);
    EXPECT_TRUE(view.closed);
}

TEST_F(MergeTest, TheRowRulesCopyUpdateAndReplace)
{
    const QDate day(1999, 9, 9);
    // Expected outcomes: 10 takes station, transformer and Platny but keeps its battery date. 20
    // keeps name and date and takes the other values. 30 becomes history, and OTHER30 enters with
    // today's date, not 09.09.1999, and with our S30 and 300. 40 is left alone without being
    // counted. 50 stays valid and counts as a clash.
    writeRegisterFile(registerPath(), {
        {10, q("TEN"), d1, q("NE"), q("S10"), q("100"), std::nullopt, d2},   // the other has no battery date
        {20, q("TWENTY"), d1, q("NE"), q("S20"), q("200")},                  // the other names another identification: No
        {30, q("THIRTY"), d1, q("NE"), q("S30"), q("300")},                  // another identification: Yes
        {40, q("FORTY"), d1, q("ANO")},                                      // a history row the other has too
        {50, q("FIFTY"), d1, q("NE")},                                       // the other's history row clashes with it
    });
    // Serial 60 is not in the register, so its history row and its valid row are both copied
    // without a question.
    writeRegisterFile(otherPath(), {
        {10, q("TEN"), d1, q("NE"), q("NEW10"), q("110"), true},
        {20, q("OTHER20"), day, q("NE"), q("NEW20"), q("220"), false, QDate(1999, 2, 2)},
        {30, q("OTHER30"), day, q("NE"), q("NEW30"), q("330")},
        {40, q("FORTY"), d1, q("ANO")},
        {50, q("FIFTY"), d1, q("ANO")},
        {60, q("SIXTY"), d1, q("ANO"), q("S60")},
        {60, q("SIXTY NEW"), d2, q("NE"), q("S60"), q("630"), true, d2},
    });
    auto reg = open();
    dialogs.answerFile(otherPath());
    // Answers are used in the order of the questions, so the 20 row must be met before the 30 row.
    dialogs.answer(mrNo);  // 20
    dialogs.answer(mrYes); // 30
    const MergeResult r = RegisterMergeFile(*reg, view, tmp.folder());
    ASSERT_TRUE(r.ran) << dialogs.messages().join(q("|")).toStdString();
    EXPECT_EQ(r.transferred, 5); // 10, 20 updated; 30 replaced; 60 copied twice
    EXPECT_EQ(r.keyClashes, 1);
    EXPECT_EQ(r.unfitRows, 0);
    // The count from before the merge: the register ends with eight rows.
    EXPECT_EQ(view.registerCount, T(553) + q(" 5"));
    EXPECT_EQ(view.otherCount, T(553) + q(" 7"));
    EXPECT_EQ(view.transferred.last(), q("5"));
    EXPECT_EQ(view.transferred.size(), 8); // "0", then after every row
    const QStringList m = dialogs.messages();
    // Two questions, for 20 and 30, then the closing summary with the clashes and the unfit rows.
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[0], T(554) + q(" 20,TWENTY,01.01.1998\n") + T(555) + q("20,OTHER20,09.09.1999\n") + T(556));
    EXPECT_EQ(m[2], T(110) + q(" 1\n") + T(111) + q(" 0"));
    reg.reset();
    const std::vector<std::string> expected = {
        "10|TEN|1998-01-01|NE|NEW10|110|1|1999-06-01",
        "20|TWENTY|1998-01-01|NE|NEW20|220|0|1999-02-02",
        "30|OTHER30|2000-03-01|NE|S30|300|-|",
        "30|THIRTY|1998-01-01|ANO|S30|300|-|",
        "40|FORTY|1998-01-01|ANO|||-|",
        "50|FIFTY|1998-01-01|NE|||-|",
        "60|SIXTY|1998-01-01|ANO|S60||-|",
        "60|SIXTY NEW|1999-06-01|NE|S60|630|1|1999-06-01",
    };
    EXPECT_EQ(registerFileRows(registerPath()), expected);
}

// An empty station or transformer of the other row never erases ours, whether the
// identifications agree or the user keeps ours (No); a filled one is taken over.
TEST_F(MergeTest, AnEmptyValueOfTheOtherRowKeepsOurs)
{
    const QDate day(1999, 9, 9);
    writeRegisterFile(registerPath(), {
        {70, q("SEVENTY"), d1, q("NE"), q("S70"), q("700")},
        {80, q("EIGHTY"), d1, q("NE"), q("S80"), q("800"), true, d2},
        {90, q("NINETY"), d1, q("NE"), q("S90"), q("900")},
    });
    // Only 80 names another identification, so one answer is enough.
    writeRegisterFile(otherPath(), {
        {70, q("SEVENTY"), d1, q("NE"), q(""), q("770"), false},        // station empty
        {80, q("OTHER80"), day, q("NE"), q(""), q(""), false},           // both empty, No to its identification
        {90, q("NINETY"), d1, q("NE"), q("NEW90"), q(""), false, day},   // transformer empty
    });
    auto reg = open();
    dialogs.answerFile(otherPath());
    dialogs.answer(mrNo); // 80
    const MergeResult r = RegisterMergeFile(*reg, view, tmp.folder());
    ASSERT_TRUE(r.ran) << dialogs.messages().join(q("|")).toStdString();
    // Row 80 also keeps its own Platny, 1, against the other's 0, and is not counted as
    // transferred.
    EXPECT_EQ(r.transferred, 2); // 70 and 90 updated; 80 has nothing to take over
    reg.reset();
    const std::vector<std::string> expected = {
        "70|SEVENTY|1998-01-01|NE|S70|770|0|",
        "80|EIGHTY|1998-01-01|NE|S80|800|1|1999-06-01",
        "90|NINETY|1998-01-01|NE|NEW90|900|0|1999-09-09",
    };
    EXPECT_EQ(registerFileRows(registerPath()), expected);
}

TEST_F(MergeTest, RowsWhoseValuesDoNotFitAreSkippedAndCounted)
{
    writeRegisterFile(registerPath(), {{1, q("A"), d1}});
    // Written with plain SQL because SQLite stores values that do not match a column's declared
    // type. 4294967296 is 2^32, one more than 32 bits can hold, and a blob stays a blob in a TEXT
    // column.
    testsupport::runSql(otherPath(),
                        {q("CREATE TABLE ident (VcOXA INTEGER, Identifikace TEXT, Datum TEXT, Nasmazani TEXT, Stanice TEXT, "
                           "Trafo TEXT, Platny INTEGER, Vymenabaterie TEXT)"),
                         q("INSERT INTO ident VALUES (2, 'FITS', '1999-01-01', 'NE', '', '', NULL, NULL)"),
                         q("INSERT INTO ident VALUES (4294967296, 'BIG', '1999-01-01', 'NE', '', '', 0, NULL)"),
                         q("INSERT INTO ident VALUES (3, 'AN IDENTIFICATION TOO LONG', '1999-01-01', 'NE', '', '', 0, NULL)"),
                         q("INSERT INTO ident VALUES (4, 'D', 'yesterday', 'NE', '', '', 0, NULL)"),
                         q("INSERT INTO ident VALUES (5, 'E', '1999-01-01', 'NE', x'00ff', '', 0, NULL)"),
                         // The column's type makes an integer of this text: it fits.
                         q("INSERT INTO ident VALUES ('6', 'F', '1999-01-01', 'NE', '', '', 0, NULL)")});
    auto reg = open();
    const MergeResult r = merge(*reg, otherPath());
    EXPECT_EQ(r.transferred, 2);
    // The unfit rows are BIG, the long identification, "yesterday" and the blob. One bad row does
    // not stop the merge: FITS and F still arrive, which with A makes three.
    EXPECT_EQ(r.unfitRows, 4);
    EXPECT_EQ(dialogs.messages(), QStringList{T(110) + q(" 0\n") + T(111) + q(" 4")});
    EXPECT_EQ(reg->table().rowCount(), 3);
}

TEST_F(MergeTest, AMergeKilledMidwayAndRunAgainEndsAsOneRun)
{
    std::vector<RegRow> other;
    // Serials 100 to 103 get three rows each, the third valid: i = 2, 5, 8 and 11.
    for (int i = 0; i < 12; ++i)
        other.push_back({100 + i / 3, QStringLiteral("M%1").arg(i), d1.addDays(i), i % 3 == 2 ? q("NE") : q("ANO"),
                         QStringLiteral("S%1").arg(i)});
    // M2 matches a row of the other file except for the station, so the merge has an update to do
    // besides copies. With the same identification on both sides no question arises, and the
    // helper scripts no answer to one.
    const std::vector<RegRow> mine = {{100, q("M2"), d1.addDays(2), q("NE"), q("OLD")}, {1, q("A"), d1}};
    writeRegisterFile(otherPath(), other);

    // The reference: the same start merged in one uninterrupted run.
    testsupport::TempFolder once;
    writeRegisterFile(once.file(q("IDENT.DB")), mine);
    runKilledAt({q("merge"), once.folder(), otherPath(), q("none")}, false);

    writeRegisterFile(registerPath(), mine);
    // The helper stops at the fifth row it is told of and is killed there.
    runKilledAt({q("merge"), tmp.folder(), otherPath(), q("5")}, true);
    // Makes sure the kill left the merge unfinished; otherwise the comparison below would prove
    // nothing about running again.
    EXPECT_NE(registerFileRows(registerPath()), registerFileRows(once.file(q("IDENT.DB"))));
    // The second run meets rows the first already transferred and must neither double nor alter
    // them.
    runKilledAt({q("merge"), tmp.folder(), otherPath(), q("none")}, false);
    EXPECT_EQ(registerFileRows(registerPath()), registerFileRows(once.file(q("IDENT.DB"))));
}

} // namespace
