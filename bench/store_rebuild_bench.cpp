// Times the index rebuild of a data file of 100,000 records over 1,000 identifications
// against a plain sequential read of the same file (one record per call) and against the
// disk's work of a rebuild (the file read in 64 KiB blocks, the link file written once with
// an fsync, one commit of the index rows), and a find by key of every identification in the
// index table (a walk over many stations), in one run:
//     build/default/bench/store_rebuild_bench [records] [identifications]
// The file is made in a temporary folder and read once before timing, so every run reads
// from the page cache.
#include "store/index_store.h"

#include "platform/dialogs.h"
#include "platform/typed_file.h"

#include "bench_data.h"
#include "disk_work.h"
#include "plain_read.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int idents = argc > 2 ? std::atoi(argv[2]) : 1000;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + QStringLiteral("BENCH.DB1");
    if (!writeSpreadDataFile(path, records, idents))
        return 1;

    platform::ScriptedDialogs quiet; // the rebuild asks nothing; a message would be recorded here
    platform::ScopedDialogs scoped(quiet);
    hakuj links;
    dbfOXA data(&links);
    IndexStore store(data, links);
    store.setDataFile(folder, QStringLiteral("BENCH.DB1"));
    data.Open(folder, QStringLiteral("BENCH.DB1"));
    links.Open(true, folder, QStringLiteral("BENCH.DB1"));

    std::int64_t sum = 0;
    plainRead(path, sum); // warm the page cache
    const double read1 = plainRead(path, sum);
    // The disk's work: the reads, the link file and the index rows' commit.
    auto diskWork = [&] {
        return diskwork::blockRead(path)
            + diskwork::writeSynced(folder + QStringLiteral("WORK.id1"), std::int64_t(records) * std::int64_t(LinkEntrySize))
            + diskwork::indexCommits(folder + QStringLiteral("WORK.DB"), idents, 1);
    };
    const double work1 = diskWork();

    QElapsedTimer t;
    t.start();
    store.RebuildIndexTable(true);
    const double rebuild = elapsedMs(t);

    const double read2 = plainRead(path, sum);
    const double work2 = diskWork();
    QFile::remove(folder + QStringLiteral("WORK.id1"));

    // Every identification found by its key, ten times over.
    platform::Table& index = store.indexTable();
    QStringList keys;
    for (index.first(); !index.eof(); index.next())
        keys << index.stringValue(QStringLiteral("Identifikace"));
    int finds = 0, found = 0;
    t.restart();
    for (int round = 0; round < 10; ++round)
        for (const QString& key : keys) {
            ++finds;
            found += index.findKey({key}) ? 1 : 0;
        }
    const double findMs = elapsedMs(t);

    const double read = std::min(read1, read2);
    const double work = std::min(work1, work2);
    std::printf("records %d, identifications %lld, link entries %d, index total %d\n", records,
                static_cast<long long>(store.IndexRowCount()), links.EntryCount, store.IndexTotal);
    std::printf("plain sequential read:   %9.1f ms (one record per call)\n", read);
    std::printf("disk's work:             %9.1f ms (64 KiB reads, link file written once with an fsync, one commit of the index rows)\n", work);
    std::printf("RebuildIndexTable:       %9.1f ms\n", rebuild);
    std::printf("ratio rebuild / read:    %9.2f\n", rebuild / read);
    std::printf("ratio rebuild / disk:    %9.2f (goal at most 2.5)%s\n", rebuild / work, rebuild / work <= 2.5 ? "" : "  MISSED");
    std::printf("findKey:                 %9.1f us per find (%d of %d found)\n", finds ? 1000.0 * findMs / finds : 0.0,
                found, finds);
    if (!quiet.messages().isEmpty())
        std::printf("messages: %s\n", qPrintable(quiet.messages().join(QLatin1String(" | "))));
    return store.IndexTotal == records && found == finds ? 0 : 1;
}
