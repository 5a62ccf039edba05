// Renaming an identification in the data file: the bytes of every record, the refusals,
// and a process killed at each step.
#include "store/identification_rename.h"

#include "store/index_store.h"
#include "store_fixtures.h"

#include "platform/dialogs.h"
#include "platform/typed_file.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using namespace platform;
using storetest::packed;
using storetest::Rec;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }
// T(567) gives "T567", the form in which the expected messages name text 567 once the fixture has
// called useNumberedTexts.
QString T(int n) { return QStringLiteral("T%1").arg(n); }

// Chain "A" (long name, records 0, 2, 4), "B" (1, 3).
const std::vector<Rec> kRecords = {
    {q("A AND A LONG NAME 20"), 1000, packed(2001, 1, 1)}, {q("B"), 2000, packed(2001, 1, 2)},
    {q("A AND A LONG NAME 20"), 1000, packed(2001, 1, 3)}, {q("B"), 2000, packed(2001, 1, 4)},
    {q("A AND A LONG NAME 20"), 1001, packed(2001, 1, 5)},
};

// The file's bytes with records' identifications replaced the way a rename writes them:
// the length byte and the characters, the bytes after them untouched.
QByteArray renamedBytes(QByteArray file, const std::vector<int>& records, const QByteArray& newId)
{
    for (int n : records) {
        // Records lie back to back from the first byte, so record 2 starts at twice
        // DataRecordSize.
        char* r = file.data() + qsizetype(n) * qsizetype(DataRecordSize);
        // For "SHORT" the length byte becomes 5 and five characters follow. The tail of the old
        // 20-character name stays behind them, so a rename that cleared it would fail the byte
        // comparison.
        r[0] = char(newId.size());
        std::copy(newId.begin(), newId.end(), r + 1);
    }
    return file;
}

// One program run on K.DB1: the constructor goes through the normal opening, which is also where
// an interrupted rename is settled. Constructing a second Store after the first is gone stands for
// the next run.
struct Store {
    explicit Store(const QString& folder) : data(&links), store(data, links)
    {
        store.setDataFile(folder, q("K.DB1"));
        EXPECT_TRUE(store.OpeningSteps());
    }
    bool hasKey(const char* id) { return store.indexTable().findKey({q(id)}); }
    int count(const char* id)
    {
        // findKey leaves the table on the row it found, and intValue then reads that row. An
        // identification without a row counts as 0.
        return hasKey(id) ? store.indexTable().intValue(q("Celkem")) : 0;
    }
    // Members are built in the order they are declared, so links must come before data and store,
    // which are constructed from it.
    hakuj links;
    dbfOXA data;
    IndexStore store;
};

// Every test starts with a fresh folder that holds only K.DB1, without an index or links. The
// scripted dialogs must be declared before the scope object that installs them.
class RenameTest : public ::testing::Test {
protected:
    RenameTest() : useDialogs(dialogs)
    {
        testsupport::useNumberedTexts();
        testsupport::writeFile(path(), storetest::dataFileBytes(kRecords));
    }
    QString path() const { return tmp.file(q("K.DB1")); }
    testsupport::TempFolder tmp;
    ScriptedDialogs dialogs;
    ScopedDialogs useDialogs;
};

TEST_F(RenameTest, EveryRecordOfTheChainGetsTheNewIdentificationAndTheIndexFollows)
{
    const QByteArray before = testsupport::readFile(path());
    Store s(tmp.folder());
    EXPECT_EQ(RenameIdentification(s.store, s.data, q("A AND A LONG NAME 20"), q("SHORT")), RenameOutcome::Renamed);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The whole file is compared, so a changed byte in a B record, or in an A record behind the
    // new name, fails too.
    EXPECT_EQ(testsupport::readFile(path()), renamedBytes(before, {0, 2, 4}, "SHORT"));
    EXPECT_EQ(s.count("SHORT"), 3);
    EXPECT_EQ(s.count("B"), 2);
    EXPECT_FALSE(s.hasKey("A AND A LONG NAME 20"));
    EXPECT_FALSE(QFile::exists(RenameJournalPath(path())));
    // Longer than 20 characters: cut.
    EXPECT_EQ(RenameIdentification(s.store, s.data, q("B"), q("ONE TWO THREE FOUR FIVE")), RenameOutcome::Renamed);
    EXPECT_TRUE(s.hasKey("ONE TWO THREE FOUR F"));
}

TEST_F(RenameTest, TheRefusalsChangeNothing)
{
    const QByteArray before = testsupport::readFile(path());
    Store s(tmp.folder());
    EXPECT_EQ(RenameIdentification(s.store, s.data, q("B"), q("")), RenameOutcome::NotChanged);
    EXPECT_EQ(RenameIdentification(s.store, s.data, q("B"), q("B")), RenameOutcome::NotChanged);
    EXPECT_EQ(RenameIdentification(s.store, s.data, q("NOT THERE"), q("C")), RenameOutcome::NotChanged);
    // Each refusal has its own first line, for an empty name, an unchanged name and an unknown old
    // name in that order. The second line, text 568, is common to them.
    EXPECT_EQ(dialogs.messages(), (QStringList{T(567) + q("\n") + T(568), T(569) + q("\n") + T(568),
                                               T(570) + q("\n") + T(568)}));
    EXPECT_EQ(testsupport::readFile(path()), before);
}

TEST_F(RenameTest, AFailedWriteRestoresTheOldBytes)
{
    const QByteArray before = testsupport::readFile(path());
    Store s(tmp.folder());
    int writes = 0;
    // The path is tested before the counter is raised, so only writes to the data file count. The
    // first one succeeds and the second fails with 101, which leaves something to be restored.
    TypedFile::setWriteFault([&](const QString& p, std::int64_t) { return p.endsWith(q("K.DB1")) && ++writes == 2 ? 101 : 0; });
    EXPECT_EQ(RenameIdentification(s.store, s.data, q("A AND A LONG NAME 20"), q("NEW")), RenameOutcome::Failed);
    // The fault hook is static and would outlive this test, so it is taken out before anything
    // else is checked.
    TypedFile::setWriteFault({});
    EXPECT_EQ(dialogs.messages(), QStringList{T(571) + q("\n") + T(572)});
    EXPECT_EQ(testsupport::readFile(path()), before);
    EXPECT_FALSE(QFile::exists(RenameJournalPath(path())));
    EXPECT_EQ(s.count("A AND A LONG NAME 20"), 3);
}

TEST_F(RenameTest, ARenameKilledAtAnyStepIsAllOrNothingAtTheNextOpening)
{
    const QByteArray before = testsupport::readFile(path());
    {
        Store s(tmp.folder()); // indexed once, as by an earlier run
    }
    struct Case {
        const char* step;
        // True in each case: even the earliest stop comes after the journal is written, and from
        // then on the next opening completes the rename instead of dropping it.
        bool renamed;
    };
    const Case cases[] = {{"journal-written", true}, {"records-written", true}, {"records-flushed", true},
                          {"index-rebuilt", true}, {"none", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        testsupport::writeFile(path(), before);
        QFile::remove(tmp.file(q("K.DB"))); // the next opening indexes the old names again
        {
            // Opening and closing here builds an index with the old names, so the helper starts
            // from a complete set of files.
            Store s(tmp.folder());
        }
        QProcess p;
        p.start(QStringLiteral(REGISTER_CRASH_HELPER), {q("rename"), tmp.folder(), q(c.step)});
        ASSERT_TRUE(p.waitForStarted(10000));
        if (std::string(c.step) == "none") {
            ASSERT_TRUE(p.waitForFinished(30000));
        } else {
            QByteArray out;
            // The helper prints "AT " once it has reached the step. The loop also ends when the
            // process stops running, so a helper that fails early gives a failed assertion and not
            // an endless wait.
            while (!out.contains("AT ") && p.state() == QProcess::Running) {
                p.waitForReadyRead(1000);
                out += p.readAllStandardOutput();
            }
            ASSERT_TRUE(out.contains("AT ")) << out.toStdString() << p.readAllStandardError().toStdString();
            ::kill(pid_t(p.processId()), SIGKILL);
            // The killed process must be gone before the files are examined and opened again.
            p.waitForFinished(10000);
            EXPECT_TRUE(QFile::exists(RenameJournalPath(path())));
        }
        // This opening does the recovery. The checks below then expect the new name in records 0,
        // 2 and 4, a chain of three and no journal.
        Store s(tmp.folder());
        EXPECT_EQ(testsupport::readFile(path()), c.renamed ? renamedBytes(before, {0, 2, 4}, "RENAMED") : before);
        EXPECT_EQ(s.count("RENAMED"), c.renamed ? 3 : 0);
        EXPECT_FALSE(s.hasKey("A AND A LONG NAME 20"));
        EXPECT_FALSE(QFile::exists(RenameJournalPath(path())));
    }
    // Before the journal nothing has changed; a journal that is not whole is dropped.
    testsupport::writeFile(path(), before);
    // This text stands for a journal cut off while being written. The opening must remove it and
    // leave the data bytes alone.
    testsupport::writeFile(RenameJournalPath(path()), "OXAREN01 torn");
    Store s(tmp.folder());
    EXPECT_EQ(testsupport::readFile(path()), before);
    EXPECT_FALSE(QFile::exists(RenameJournalPath(path())));
}

} // namespace
