// Times the register's purge and the rename of an identification in one run:
//     build/default/bench/register_bench [register rows] [records] [chain records]
// The purge of a register of 20,000 rows (half of them history rows) against copying those
// rows with Table::copyRowsFrom; renaming a chain of 1,000 records in a data file of
// 10,000, index rebuild included, against the rebuild alone. Files are made in a temporary
// folder; every step forces its files to the disk as the program does.
#include "store/data_file.h"
#include "store/ident_register.h"
#include "store/identification_rename.h"
#include "store/index_store.h"
#include "store/register_maintenance.h"

#include "platform/dialogs.h"
#include "platform/table.h"

#include "bench_data.h"
#include "plain_read.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Makes the table file at path and appends its rows inside one transaction. The first step that
// fails ends it with false, before the commit is reached.
bool fillRegister(const QString& path, int rows)
{
    platform::Table t(RegisterTableSchema());
    t.setPath(path);
    if (!t.createTable() || !t.open() || !t.transaction())
        return false;
    for (int i = 0; i < rows; ++i) {
        t.append();
        // Rows come in pairs that share one VcOXA, the even row being history and the odd one
        // valid. For example i = 6 and i = 7 both get 1003, and row 6 is marked kRowHistory, so
        // half of the rows are there to be purged.
        t.setValue(QStringLiteral("VcOXA"), 1000 + i / 2);
        t.setValue(QStringLiteral("Identifikace"), QStringLiteral("TS %1").arg(i));
        t.setValue(QStringLiteral("Datum"), QDate(1995, 1, 1).addDays(i % 2000));
        t.setValue(QStringLiteral("Nasmazani"), QString::fromLatin1(i % 2 ? kRowValid : kRowHistory));
        t.setValue(QStringLiteral("Stanice"), QStringLiteral("STATION %1").arg(i % 97));
        t.setValue(QStringLiteral("Trafo"), QStringLiteral("400"));
        if (!t.post())
            return false;
    }
    return t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int registerRows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int records = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int chain = argc > 3 ? std::atoi(argv[3]) : 1000;
    platform::ScriptedDialogs dialogs; // nothing is asked: no backup exists yet
    platform::ScopedDialogs scoped(dialogs);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');

    // --- the purge
    const QString source = folder + QStringLiteral("source.db");
    if (!fillRegister(source, registerRows) || !fillRegister(folder + QLatin1String(kRegisterFileName), registerRows)) {
        std::fprintf(stderr, "cannot make the registers\n");
        return 1;
    }
    double copyMs = 0;
    {
        platform::Table from(RegisterTableSchema());
        from.setPath(source);
        platform::Table to(RegisterBackupTableSchema());
        to.setPath(folder + QStringLiteral("copy.db"));
        if (!from.open() || !to.createTable() || !to.open())
            return 1;
        QElapsedTimer t;
        t.start();
        if (!to.copyRowsFrom(from))
            return 1;
        copyMs = elapsedMs(t);
    }
    double purgeMs = 0;
    {
        IdentRegister reg(folder);
        if (!reg.OpenRegisterTable())
            return 1;
        QElapsedTimer t;
        t.start();
        if (!RegisterPurgeDiscarded(reg))
            return 1;
        purgeMs = elapsedMs(t);
    }
    std::printf("purge of %d rows (half history): %.1f ms; copyRowsFrom of them: %.1f ms; ratio %.2f (at most 3)\n",
                registerRows, purgeMs, copyMs, purgeMs / copyMs);

    // --- the rename
    const QString dataName = QStringLiteral("BENCH.DB1");
    const int step = std::max(1, records / std::max(1, chain));
    const bool written = writeDataFile(folder + dataName, records, [step, chain](int i, DataRecord& r) {
        const bool inChain = i % step == 0 && i / step < chain;
        r.setIdentification(inChain ? QStringLiteral("THE CHAIN") : QStringLiteral("OTHER %1").arg(i % 500));
        r.setSerialNumber(inChain ? 4242 : 5000 + i % 500);
        r.setPeriodEnd(PackedDateTime(0x2A210000u + std::uint32_t(i)));
    });
    if (!written)
        return 1;
    BenchStore b;
    if (!b.open(folder, dataName))
        return 1;
    IndexStore& store = b.store;
    QElapsedTimer t;
    t.start();
    store.RebuildIndexTable(true);
    const double rebuildMs = elapsedMs(t);
    t.restart();
    if (RenameIdentification(store, b.data, QStringLiteral("THE CHAIN"), QStringLiteral("RENAMED CHAIN")) != RenameOutcome::Renamed)
        return 1;
    const double renameMs = elapsedMs(t);
    std::printf("rename of a chain of %d records in %d, rebuild included: %.1f ms; rebuild alone: %.1f ms; ratio %.2f "
                "(at most 2)\n",
                chain, records, renameMs, rebuildMs, renameMs / rebuildMs);
    return 0;
}
