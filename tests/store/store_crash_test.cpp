/*
 * Checks that a data file, its link file and its index table agree again after a storing process
 * was killed between its writes. Each case indexes a file of two records, lets the helper store a
 * third and stop at a named step, kills it and opens the files anew. The record counts, the index
 * row and the chain of "KILL" must then match what had reached the data file.
 */
#include "store/index_store.h"

#include "store_fixtures.h"

#include "platform/dialogs.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using storetest::packed;

namespace {

// Counts how often a rebuild asks for a progress display, which is when one is constructed; the
// percentages are ignored.
struct CountingProgress : RebuildProgress {
    explicit CountingProgress(int* n) { ++*n; }
    void setPercent(int) override {}
};

// A real process stores a record and is killed (SIGKILL) at a step of the storing; the
// next opening must find the files consistent, repairing them where the counts disagree.
TEST(StoreCrash, AKilledStoreIsRepairedAtTheNextOpening)
{
    struct Case {
        const char* step;
        bool recordKept;   // the record reached the data file
        bool rebuilds;     // the opening repairs
    };
    // Killed after "links-written" the record is lost and the repair goes back to two records;
    // from "record-written" on it is kept. With "none" the helper ends by itself and nothing needs
    // repair.
    const Case cases[] = {
        {"links-written", false, true},
        {"record-written", true, true},
        {"chain-linked", true, true},
        {"none", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        testsupport::TempFolder tmp;
        testsupport::writeFile(tmp.file("K.DB1"), storetest::dataFileBytes({{QStringLiteral("KILL"), 4242, packed(2001, 1, 1)},
                                                                              {QStringLiteral("B"), 7, packed(2001, 1, 1)}}));
        {
            // Index the file once, as a program run before would have.
            platform::ScriptedDialogs d;
            platform::ScopedDialogs scoped(d);
            // These objects end with the block, before the helper process opens the same files.
            hakuj links;
            dbfOXA data(&links);
            IndexStore store(data, links);
            store.setDataFile(tmp.folder(), QStringLiteral("K.DB1"));
            ASSERT_TRUE(store.OpeningSteps());
        }

        QProcess p;
        p.start(QStringLiteral(STORE_CRASH_HELPER), {tmp.folder(), QString::fromLatin1(c.step)});
        ASSERT_TRUE(p.waitForStarted(10000));
        if (std::string(c.step) == "none") {
            ASSERT_TRUE(p.waitForFinished(30000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        } else {
            QByteArray out;
            // The loop also ends when the helper exits without reaching the step, so a wrong step
            // name fails below instead of hanging.
            while (!out.contains("AT ") && p.state() == QProcess::Running) {
                p.waitForReadyRead(1000);
                out += p.readAllStandardOutput();
            }
            ASSERT_TRUE(out.contains(QByteArray("AT ") + c.step)) << out.toStdString() << p.readAllStandardError().toStdString();
            p.kill();
            ASSERT_TRUE(p.waitForFinished(10000));
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        }

        platform::ScriptedDialogs d;
        platform::ScopedDialogs scoped(d);
        hakuj links;
        dbfOXA data(&links);
        IndexStore store(data, links);
        int rebuilds = 0;
        // Set before the opening, because the repair runs within it.
        store.setProgressFactory([&] { return std::make_unique<CountingProgress>(&rebuilds); });
        store.setDataFile(tmp.folder(), QStringLiteral("K.DB1"));
        ASSERT_TRUE(store.OpeningSteps());
        EXPECT_EQ(rebuilds > 0, c.rebuilds);
        const std::int32_t n = c.recordKept ? 3 : 2;
        EXPECT_EQ(data.RecordCount, n);
        EXPECT_EQ(QFileInfo(tmp.file("K.DB1")).size(), 797 * n);
        EXPECT_EQ(links.EntryCount, n);
        EXPECT_EQ(store.IndexTotal, n);
        ASSERT_TRUE(store.indexTable().findKey({QStringLiteral("KILL")}));
        // "KILL" has record 0 and, if kept, record 2; record 1 belongs to "B".
        EXPECT_EQ(store.indexTable().intValue(QStringLiteral("Celkem")), c.recordKept ? 2 : 1);
        ASSERT_TRUE(store.OpenCurrentIdentificationForGraph());
        EXPECT_EQ(data.CurrentRecordNumber, c.recordKept ? 2 : 0);
        EXPECT_EQ(data.NextRecord, -1);
        if (c.recordKept) {
            // The records written by the fixture carry 0 and 1 here, so 4242 proves that this one
            // came from the killed process.
            EXPECT_EQ(data.CurrentRecord.InstantaneousSum(), 4242);
            EXPECT_EQ(data.PreviousRecord, 0);
        }
        const std::vector<LinkEntry> e = storetest::readLinks(tmp.file("K.id1"));
        ASSERT_EQ(std::int32_t(e.size()), n);
        // The chain of "KILL" goes from 0 straight to 2, past the record of "B"; -1 marks its end.
        EXPECT_EQ(e[0].next, c.recordKept ? 2 : -1);
    }
}

} // namespace
