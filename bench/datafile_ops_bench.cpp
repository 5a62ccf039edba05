// Times the data-file window's operations on a data file of 100,000 records over 1,000
// identifications against a plain copy of the same file (64 KiB reads and writes, one
// fsync), in one run:
//     build/default/bench/datafile_ops_bench [records] [identifications]
// - the export of all records,
// - the deletion of 10 % discarded records up to the reopening steps,
// - the text conversion of all records, against a plain read of the data file (one record
//   per call) plus a plain write of as many bytes as the text file holds, and against the
//   disk's work: the file read in 64 KiB blocks plus that write with its fsync,
// - the import of the exported file into an empty data file, with the register, against
//   the copy and against its own limit: the copy with, per batch of the import, its link
//   entries written, the link file and the data file forced to the disk and the index
//   rows committed.
// The files are made in a temporary folder and read once before timing.
#include "store/data_file_operations.h"
#include "store/ident_register.h"
#include "store/index_store.h"

#include "core/calendar.h"
#include "platform/dialogs.h"
#include "platform/typed_file.h"

#include "bench_data.h"
#include "disk_work.h"
#include "plain_read.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Store : BenchStore {
    DataFileOperations ops{store, data, links};
};

void report(const char* what, double t, double base, double target)
{
    std::printf("%-34s %9.1f ms  ratio %5.2f (target at most %g)%s\n", what, t, t / base, target,
                t / base <= target ? "" : "  MISSED");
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
    // Identification k has serial 2000 + k and one record a day, in order.
    const bool written = writeDataFile(path, records, [idents](int i, DataRecord& r) {
        const int k = int(std::int64_t(i) * 7919 % idents);
        r.setIdentification(QStringLiteral("ST%1").arg(k, 5, 10, QLatin1Char('0')));
        r.setSerialNumber(2000 + k);
        r.setPrimaryCurrent(400);
        const int day = i / idents;
        r.setPeriodEnd(PackDateTime(DateTimeParts{std::uint16_t(2001 + day / 300), std::uint16_t(1 + day % 300 / 28),
                                                  std::uint16_t(1 + day % 300 % 28), 12, 0, 0}));
        for (int p = 1; p <= 3; ++p) {
            r.setPhaseMaximum(p, std::uint8_t(40 + (i + p) % 200));
            for (int c = 1; c <= 14; ++c)
                r.setPhaseHistogram(p, c, std::uint16_t((i + c * p) % 97));
        }
        r.setHistogramSamples(400 + i % 50);
        if (i % 10 == 3)
            r.setDiscardedMark(1);
    });
    if (!written)
        return 1;

    platform::ScriptedDialogs quiet; // nothing asks; a message would be recorded here
    platform::ScopedDialogs scoped(quiet);

    std::int64_t sum = 0;
    plainRead(path, sum); // warm the page cache
    const QString copyPath = folder + QStringLiteral("COPY.BIN");
    double copy = diskwork::plainCopy(path, copyPath);
    copy = std::min(copy, diskwork::plainCopy(path, copyPath));
    QFile::remove(copyPath);
    std::printf("records %d over %d identifications, data file %lld bytes\n", records, idents,
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("%-34s %9.1f ms\n", "plain copy (64 KiB, one fsync)", copy);

    Store s;
    if (!s.open(folder, name))
        return 1;

    // Export of all records.
    const QString exchange = folder + QStringLiteral("ALL.DBE");
    s.ops.OperationMode = 2;
    s.ops.RecordSelection = 0;
    s.ops.PrepareForShow();
    s.ops.ExchangeFileName = exchange;
    s.ops.OutputFileMode = 0;
    QElapsedTimer t;
    t.start();
    s.ops.ExportRecords();
    const double exportMs = elapsedMs(t);
    const bool exported = s.ops.ProcessedCount == records;

    // Text conversion of all records.
    const QString text = folder + QStringLiteral("ALL.TXT");
    s.ops.OperationMode = 1;
    s.ops.RecordSelection = 0;
    s.ops.OutputFileMode = 0;
    t.restart();
    s.ops.WriteTextConversion(text);
    const double textMs = elapsedMs(t);
    const bool converted = s.ops.ProcessedCount == records;
    const std::int64_t textBytes = QFileInfo(text).size();
    const double readMs = plainRead(path, sum);
    const double blockReadMs = diskwork::blockRead(path);
    const double writeMs = diskwork::writeSynced(folder + QStringLiteral("PLAIN.TXT"), textBytes);
    QFile::remove(folder + QStringLiteral("PLAIN.TXT"));

    // Import of the exported file into an empty data file, with the register.
    QDir(folder).mkdir(QStringLiteral("new"));
    const QString newFolder = folder + QStringLiteral("new/");
    IdentRegister reg(newFolder);
    if (!reg.OpenRegisterTable())
        return 1;
    Store target;
    if (!target.open(newFolder, QStringLiteral("NEW.DB1")))
        return 1;
    target.ops.setRegister(&reg);
    target.ops.OperationMode = 3;
    target.ops.PrepareForShow();
    target.ops.ExchangeFileName = exchange;
    t.restart();
    target.ops.ImportRecords();
    const double importMs = elapsedMs(t);
    QDir(folder).mkdir(QStringLiteral("limit"));
    const double limitMs = diskwork::batchedImport(exchange, folder + QStringLiteral("limit/"), records, idents,
                                                   target.ops.ImportBatchRecords);
    const bool imported = target.ops.ProcessedCount == records && target.data.RecordCount == records
        && target.store.IndexTotal == records;

    // Deletion of the discarded tenth, up to the reopening steps and with them.
    double purgeMs = 0;
    s.ops.stepHook = [&](const char* point) {
        if (std::string_view(point) == "renamed")
            purgeMs = elapsedMs(t);
    };
    s.ops.OperationMode = 4;
    s.ops.PrepareForShow();
    t.restart();
    s.ops.DeleteDiscardedRecords();
    const double purgeAllMs = elapsedMs(t);
    const bool purged = s.ops.ProcessedCount == records - records / 10 && s.data.RecordCount == records - records / 10;

    report("export of all records", exportMs, copy, 3);
    report("purge of 10 % (to the reopening)", purgeMs, copy, 3);
    std::printf("%-34s %9.1f ms\n", "purge with the reopening steps", purgeAllMs);
    std::printf("%-34s %9.1f ms (plain read %.1f + plain write %.1f of %lld bytes)\n", "text yardstick", readMs + writeMs,
                readMs, writeMs, static_cast<long long>(textBytes));
    std::printf("%-34s %9.1f ms (64 KiB reads %.1f + the write %.1f)\n", "text disk's work", blockReadMs + writeMs,
                blockReadMs, writeMs);
    std::printf("%-34s %9.1f ms  ratio %5.2f to the yardstick\n", "text conversion of all records", textMs,
                textMs / (readMs + writeMs));
    diskwork::reportGoal("  against the disk's work", textMs, blockReadMs + writeMs, 4);
    std::printf("%-34s %9.1f ms (the copy, per batch of %d the link entries, two fsyncs and the index commit)\n",
                "import's own limit", limitMs, target.ops.ImportBatchRecords);
    std::printf("%-34s %9.1f ms  ratio %5.2f to the copy\n", "import into an empty file", importMs, importMs / copy);
    diskwork::reportGoal("  against its own limit", importMs, limitMs, 3);
    if (!quiet.messages().isEmpty())
        std::printf("messages: %s\n", qPrintable(quiet.messages().join(QLatin1String(" | "))));
    if (!exported || !converted || !imported || !purged) {
        std::printf("counts wrong: export %d, text %d, import %d, purge %d\n", exported, converted, imported, purged);
        return 1;
    }
    return 0;
}
