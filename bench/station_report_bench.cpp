// Times the station maximum report (kind 3) over 1,000 chosen stations of 12 records each
// against a plain sequential read of the same 12,000 records, side by side in one run:
//     build/default/bench/station_report_bench [stations] [records per station]
// The data file is made in a temporary folder and read once before timing.
#include "platform/dialogs.h"
#include "platform/typed_file.h"
#include "reports/station_reports.h"
#include "store/index_store.h"

#include "bench_data.h"
#include "plain_read.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int stations = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int perStation = argc > 2 ? std::atoi(argv[2]) : 12;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + QStringLiteral("BENCH.DB1");
    QStringList ids;
    for (int s = 0; s < stations; ++s)
        ids << QStringLiteral("%1 T1 ST").arg(s, 4, 10, QLatin1Char('0'));
    // Round k holds record k of every station.
    const bool written = writeDataFile(path, perStation * stations, [&](int i, DataRecord& r) {
        const int k = i / stations, s = i % stations;
        r.setIdentification(ids[s]);
        r.setSerialNumber(1400 + s);
        r.setPrimaryCurrent(400);
        r.setSumMaximum(std::uint16_t(100 + (s * 7 + k) % 600));
        for (int p = 1; p <= 3; ++p)
            for (int c = 1; c <= 13; ++c)
                r.setPhaseHistogram(p, c, 10 + c);
        r.setRawSampleSum(50000 + k);
    });
    if (!written)
        return 1;
    platform::ScriptedDialogs quiet;
    platform::ScopedDialogs scoped(quiet);
    BenchStore files;
    if (!files.open(folder, QStringLiteral("BENCH.DB1")))
        return 1;

    ReportSources src;
    src.data = &files.data;
    src.index = &files.store.indexTable();
    src.chosenCount = [&] { return stations; };
    src.chosenIdentification = [&](int r) { return ids[r - 1]; };
    src.chosenPower = [](int) { return QStringLiteral("400"); };
    StationReports reports(src);

    std::int64_t sum = 0;
    plainRead(path, sum); // warm the page cache
    const double read1 = plainRead(path, sum);
    QElapsedTimer t;
    t.start();
    ReportGrid grid;
    reports.Prepare(3, grid, 1, 1, 1997);
    const double report = elapsedMs(t);
    const double read2 = plainRead(path, sum);
    const double read = std::min(read1, read2);
    std::printf("station maximum report, %d stations x %d records: %.1f ms\n", stations, perStation, report);
    std::printf("plain sequential read of the same records:       %.1f ms\n", read);
    std::printf("ratio: %.2f (target <= 4)   [total row: %s]\n", report / read,
                qPrintable(grid.cell(4, stations + 1).trimmed()));
    return 0;
}
