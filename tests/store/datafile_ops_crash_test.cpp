// The data-file operations killed (SIGKILL) part of the way, in a process of their own:
// the deletion of the discarded records at each of its steps and at random moments, and a
// batched import within a batch. The next opening must find a complete data file.
#include "store/index_store.h"

#include "store_fixtures.h"

#include "platform/dialogs.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using storetest::packed;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

struct CountingProgress : RebuildProgress {
    explicit CountingProgress(int* n) { ++*n; }
    void setPercent(int) override {}
};

// Runs the helper with args; with a stop mark, waits until the helper says it and kills it
// then (after delay for "GO"). False when the helper did not behave.
::testing::AssertionResult runAndKill(const QStringList& args, const QByteArray& mark, std::chrono::microseconds delay = {})
{
    QProcess p;
    p.start(q(DATAFILE_OPS_CRASH_HELPER), args);
    if (!p.waitForStarted(10000))
        return ::testing::AssertionFailure() << "helper not started";
    QByteArray out;
    while (!out.contains(mark) && !out.contains("DONE") && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    if (!out.contains(mark) && !out.contains("DONE"))
        return ::testing::AssertionFailure() << "helper said " << out.toStdString() << p.readAllStandardError().toStdString();
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
    p.kill();
    p.waitForFinished(10000);
    return ::testing::AssertionSuccess();
}

// What the next opening finds: the number of records and whether it rebuilt the index.
struct Opened {
    std::int32_t records = -1;
    std::int32_t indexTotal = -1;
    std::int32_t linkEntries = -1;
    bool rebuilt = false;
};

Opened openAgain(const QString& folder)
{
    platform::ScriptedDialogs d;
    platform::ScopedDialogs scoped(d);
    hakuj links;
    dbfOXA data(&links);
    IndexStore store(data, links);
    int rebuilds = 0;
    store.setProgressFactory([&] { return std::make_unique<CountingProgress>(&rebuilds); });
    store.setDataFile(folder, q("K.DB1"));
    Opened o;
    if (!store.OpeningSteps())
        return o;
    o.records = data.RecordCount;
    o.indexTotal = store.IndexTotal;
    o.linkEntries = links.EntryCount;
    o.rebuilt = rebuilds > 0;
    return o;
}

class PurgeCrash : public ::testing::Test {
protected:
    // K.DB1 of a few thousand records, every third one discarded, an old backup, no index.
    void prepare()
    {
        for (const QString& f : QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(tmp.file(f));
        testsupport::writeFile(tmp.file("K.DB1"), old);
        testsupport::writeFile(tmp.file("K.BAK"), oldBackup);
    }
    void SetUp() override
    {
        std::vector<storetest::Rec> recs;
        for (int i = 0; i < kRecords; ++i)
            recs.push_back({QStringLiteral("ID%1").arg(i % 17), 100 + i % 17, packed(2001 + i / 300, 1 + i / 25 % 12, 1 + i % 25)});
        old = storetest::dataFileBytes(recs);
        for (int i = 0; i < kRecords; ++i) {
            // Tags above 65535 wrap; the serial and date keep records apart, the tag too.
            if (i % 3 == 1)
                old[qsizetype(i) * qsizetype(DataRecordSize) + qsizetype(DataRecord::ofDiscardedMark)] = 1;
            else
                kept += old.mid(qsizetype(i) * qsizetype(DataRecordSize), qsizetype(DataRecordSize));
        }
    }
    // The files as they must be after the process died at some moment; which state the
    // data file is in: 0 old, 1 purged.
    int checkState()
    {
        const QByteArray data = testsupport::readFile(tmp.file("K.DB1"));
        const QByteArray backup = testsupport::readFile(tmp.file("K.BAK"));
        const bool isOld = data == old;
        const bool isKept = data == kept;
        EXPECT_TRUE(isOld || isKept) << "data file of " << data.size() << " bytes is neither the old nor the purged one";
        EXPECT_TRUE(backup == oldBackup || backup == old) << "backup of " << backup.size() << " bytes";
        if (isKept) {
            EXPECT_EQ(backup, old) << "the purged file without the old one as backup";
        }
        const Opened o = openAgain(tmp.folder());
        const std::int32_t n = std::int32_t(data.size() / qsizetype(DataRecordSize));
        EXPECT_EQ(o.records, n);
        EXPECT_EQ(o.indexTotal, n);
        EXPECT_EQ(o.linkEntries, n);
        // The opening left the data file as it was.
        EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), data);
        return isKept ? 1 : 0;
    }

    static constexpr int kRecords = 3000;
    testsupport::TempFolder tmp;
    QByteArray old;
    QByteArray kept;
    const QByteArray oldBackup = QByteArrayLiteral("the backup of an earlier deletion");
};

TEST_F(PurgeCrash, KilledAtEachStepTheDataFileIsTheOldOrThePurgedOne)
{
    struct Case {
        const char* point;
        bool purged;       // the data file is the purged one
        bool backupIsOld;  // the backup is the old data file
    };
    const Case cases[] = {
        {"mid-copy", false, false},
        {"new-complete", false, false},
        {"backup-made", false, true},
        {"renamed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        prepare();
        ASSERT_TRUE(runAndKill({tmp.folder(), q("purge"), q(c.point)}, QByteArray("AT ") + c.point));
        EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), c.purged ? kept : old);
        EXPECT_EQ(testsupport::readFile(tmp.file("K.BAK")), c.backupIsOld ? old : oldBackup);
        EXPECT_EQ(checkState(), c.purged ? 1 : 0);
    }
}

TEST_F(PurgeCrash, KilledAtRandomMomentsTheDataFileIsTheOldOrThePurgedOne)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> micros(0, 5000);
    int states[2] = {0, 0};
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        prepare();
        const int delay = micros(random);
        ASSERT_TRUE(runAndKill({tmp.folder(), q("purge"), q("go")}, "GO", std::chrono::microseconds(delay)));
        ++states[checkState()];
        if (HasFailure())
            break;
    }
    // Not a requirement, only what the moments hit.
    std::printf("old data file %d times, purged %d times\n", states[0], states[1]);
}

// An import killed within a batch: the records of the batches that went to the disk and
// those of the batch written after them are found, and the opening indexes them all again.
TEST(ImportCrash, AKilledBatchedImportIsIndexedAgainAtTheNextOpening)
{
    struct Case {
        int stopAt;   // 0: the import runs to its end
        bool rebuilds;
    };
    for (const Case& c : {Case{6, true}, Case{4, true}, Case{0, false}}) {
        SCOPED_TRACE(c.stopAt);
        testsupport::TempFolder tmp;
        const QByteArray before = storetest::dataFileBytes({{q("A"), 1, packed(2001, 1, 1)}, {q("IMP"), 2, packed(2001, 1, 1)}});
        testsupport::writeFile(tmp.file("K.DB1"), before);
        QByteArray in;
        for (int i = 0; i < 10; ++i) {
            const DataRecord r = storetest::makeRecord({q("IMP"), 2, packed(2002, 1, 1 + i)}, std::uint16_t(100 + i));
            in.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
        }
        testsupport::writeFile(tmp.file("IN.DBE"), in);
        ASSERT_EQ(openAgain(tmp.folder()).records, 2); // indexed once, as by an earlier run

        if (c.stopAt > 0)
            ASSERT_TRUE(runAndKill({tmp.folder(), q("import"), tmp.file("IN.DBE"), q("4"), QString::number(c.stopAt)}, "AT "));
        else
            ASSERT_TRUE(runAndKill({tmp.folder(), q("import"), tmp.file("IN.DBE"), q("4"), q("0")}, "DONE"));

        // A batch's records are written together: a kill after its k-th record finds the
        // whole batch written (batches of 4 of the 10 records).
        const int imported = c.stopAt > 0 ? std::min(10, (c.stopAt + 3) / 4 * 4) : 10;
        EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), before + in.left(qsizetype(imported) * qsizetype(DataRecordSize)));
        const Opened o = openAgain(tmp.folder());
        EXPECT_EQ(o.rebuilt, c.rebuilds);
        EXPECT_EQ(o.records, 2 + imported);
        EXPECT_EQ(o.indexTotal, 2 + imported);
        EXPECT_EQ(o.linkEntries, 2 + imported);
        // The chain of IMP runs through every imported record in order.
        const std::vector<LinkEntry> e = storetest::readLinks(tmp.file("K.id1"));
        ASSERT_EQ(int(e.size()), 2 + imported);
        std::int32_t at = 1;
        for (int i = 0; i < imported; ++i) {
            EXPECT_EQ(e[std::size_t(at)].next, 2 + i);
            at = 2 + i;
        }
        EXPECT_EQ(e[std::size_t(at)].next, -1);
    }
}

} // namespace
