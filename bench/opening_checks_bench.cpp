// Times what each check of the opening steps costs on a data file of 100,000 records over
// 1,000 identifications, beside a plain sequential read of the same file (one record per
// call) and the rebuild that a failed check starts, in one run:
//     build/default/bench/opening_checks_bench [records] [identifications]
// The checks: the counts (data file, link file, index total), the index keys without
// trailing blanks, the chains (the link file read whole, the index rows read, the walk),
// and for a file that ends in a torn record the look at its companions and the setting
// aside of the tail. Each is timed five times and the fastest run is printed. The files
// are made in a temporary folder and read once before timing (page cache).
#include "store/chain_check.h"
#include "store/index_store.h"
#include "store/torn_tail.h"

#include "platform/dialogs.h"

#include "bench_data.h"
#include "plain_read.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The fastest of five runs of f, in milliseconds.
double fastest(const std::function<void()>& f)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, elapsedMs(t));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int idents = argc > 2 ? std::atoi(argv[2]) : 1000;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString name = QStringLiteral("BENCH.DB1");
    const QString path = folder + name;
    if (!writeSpreadDataFile(path, records, idents))
        return 1;

    platform::ScriptedDialogs quiet; // a message would be recorded here
    platform::ScopedDialogs scoped(quiet);
    BenchStore b;
    if (!b.open(folder, name)) // the first opening builds the link file and the index table
        return 1;
    IndexStore& store = b.store;

    std::int64_t sum = 0;
    plainRead(path, sum); // warm the page cache
    const double read = fastest([&] { plainRead(path, sum); });

    const double opening = fastest([&] { b.open(folder, name); });
    const double counts = fastest([&] {
        volatile bool agree = b.data.RecordCount == b.links.EntryCount && store.IndexRowCount() >= 1
            && b.data.RecordCount == store.IndexTotal;
        (void)agree;
    });
    const double padded = fastest([&] { store.IndexHoldsPaddedKeys(); });
    bool hold = false;
    const double chains = fastest([&] { hold = store.ChainsHold(); });
    std::vector<LinkEntry> entries;
    const double linkRead = fastest([&] { b.links.ReadBlock(0, b.links.EntryCount, entries); });
    std::vector<QVariantList> rows;
    const double rowRead = fastest([&] {
        store.indexTable().readAllRows({QStringLiteral("Prvni"), QStringLiteral("Posledni"), QStringLiteral("Celkem")}, rows);
    });
    std::vector<ChainEnds> ends;
    for (const QVariantList& r : rows)
        ends.push_back({r[0].toInt(), r[1].toInt(), r[2].toInt()});
    QString fault;
    const double walk = fastest([&] { fault = ChainFault(entries, ends); });

    QElapsedTimer t;
    t.start();
    store.RebuildIndexTable(true);
    const double rebuild = elapsedMs(t);
    const long long rowCount = store.IndexRowCount();

    // A torn record at the end: the look at the companions, then the tail set aside (each
    // run on the torn file made again; the rebuild that follows is the rebuild above).
    const QByteArray torn(100, 'x');
    auto tear = [&] {
        QFile f(path);
        f.open(QIODevice::Append);
        f.write(torn);
    };
    b.data.Close();
    b.links.Close();
    store.indexTable().close();
    tear();
    DataFileTail tail;
    const double examine = fastest([&] { tail = ExamineDataFileTail(folder, name); });
    double aside = 1e300;
    bool tornTaken = IsTornAppend(tail);
    for (int i = 0; i < 5 && tornTaken; ++i) {
        QString side;
        t.restart();
        tornTaken = SetTornTailAside(path, tail, side) == 0;
        aside = std::min(aside, elapsedMs(t));
        QFile::remove(side);
        tear();
    }
    QFile::resize(path, qint64(records) * qint64(DataRecordSize));

    std::printf("records %d, identifications %lld, link entries %zu\n", records, rowCount, entries.size());
    std::printf("plain sequential read:      %9.2f ms (one record per call; the yardstick)\n", read);
    std::printf("OpeningSteps, whole file:   %9.2f ms  %6.3f x read (every check below, no rebuild)\n", opening, opening / read);
    std::printf("  counts agree:             %9.4f ms\n", counts);
    std::printf("  keys without blanks:      %9.2f ms  %6.3f x read\n", padded, padded / read);
    std::printf("  chains hold:              %9.2f ms  %6.3f x read%s\n", chains, chains / read, hold ? "" : "  (they did not!)");
    std::printf("    link file read whole:   %9.2f ms\n", linkRead);
    std::printf("    index rows read:        %9.2f ms\n", rowRead);
    std::printf("    walk (ChainFault):      %9.2f ms%s\n", walk, fault.isEmpty() ? "" : "  (a fault!)");
    std::printf("  torn tail, companions:    %9.2f ms (only for a file that is no whole number of records)\n", examine);
    std::printf("  torn tail, set aside:     %9.2f ms (side file written and synced, data file cut and synced)\n",
                tornTaken ? aside : -1.0);
    std::printf("rebuild (a check failed):   %9.2f ms  %6.3f x read\n", rebuild, rebuild / read);
    if (!quiet.messages().isEmpty())
        std::printf("messages: %s\n", qPrintable(quiet.messages().join(QLatin1String(" | "))));
    return hold && fault.isEmpty() && tornTaken && store.IndexTotal == records ? 0 : 1;
}
