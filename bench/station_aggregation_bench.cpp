// Times the station aggregation's ">>" over the unfiltered station list and the station
// evaluation window's Id.dal through every chosen station (the station's last record
// loaded, nothing painted) against a plain sequential read of the data file, side by side
// in one run:
//     build/default/bench/station_aggregation_bench [stations] [records per station]
// INSTALAC is written with shapelib and the data file in a temporary folder; both are read
// once before timing.
#include "platform/dialogs.h"
#include "stations/station_aggregation.h"
#include "stations/station_evaluation.h"
#include "store/index_store.h"

#include "bench_data.h"
#include "plain_read.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <shapefil.h>

namespace {

// Row s describes station s + 1, with COXA 1400 + s, the serial number main gives that station's
// records, so table and data file speak of the same stations. For s = 41 the row holds town "Obec
// 01", name "N0042 trafostanice" and COXA 1441. The result is false when the table cannot be
// created.
bool writeInstalac(const QString& path, int stations)
{
    // With the LDID/ prefix shapelib puts the number into the header's language byte and writes no
    // .cpg file beside the table.
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/200");
    if (!h)
        return false;
    const int porcislo = DBFAddNativeFieldType(h, "PORCISLO", 'N', 5, 0);
    const int obec = DBFAddNativeFieldType(h, "OBEC", 'C', 30, 0);
    const int nazev = DBFAddNativeFieldType(h, "NAZEV", 'C', 50, 0);
    const int vykon = DBFAddNativeFieldType(h, "VYKONTRAFA", 'F', 10, 2);
    const int cvedeni = DBFAddNativeFieldType(h, "CVEDENI", 'C', 6, 0);
    const int coxa = DBFAddNativeFieldType(h, "COXA", 'N', 6, 0);
    const int cstanice = DBFAddNativeFieldType(h, "CSTANICE", 'N', 10, 0);
    const int mti = DBFAddNativeFieldType(h, "MTI", 'N', 6, 0);
    const int vlastnik = DBFAddNativeFieldType(h, "VLASTNIK", 'C', 10, 0);
    const int poznamka = DBFAddNativeFieldType(h, "POZNAMKA", 'C', 100, 0);
    for (int s = 0; s < stations; ++s) {
        const QByteArray town = QStringLiteral("Obec %1").arg(s % 40, 2, 10, QLatin1Char('0')).toLatin1();
        const QByteArray name = QStringLiteral("N%1 trafostanice").arg(s + 1, 4, 10, QLatin1Char('0')).toLatin1();
        DBFWriteIntegerAttribute(h, s, porcislo, s + 1);
        DBFWriteStringAttribute(h, s, obec, town.constData());
        DBFWriteStringAttribute(h, s, nazev, name.constData());
        DBFWriteDoubleAttribute(h, s, vykon, s % 3 == 0 ? 400 : 630);
        DBFWriteStringAttribute(h, s, cvedeni, "V12");
        DBFWriteIntegerAttribute(h, s, coxa, 1400 + s);
        DBFWriteIntegerAttribute(h, s, cstanice, s + 1);
        // MTI is stored as a null, which a reader can tell from the number 0.
        DBFWriteNULLAttribute(h, s, mti);
        DBFWriteStringAttribute(h, s, vlastnik, "EON");
        DBFWriteStringAttribute(h, s, poznamka, "");
    }
    // Closing writes out the last row and the header's row count, so it must come before anyone
    // reads the table.
    DBFClose(h);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int stations = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int perStation = argc > 2 ? std::atoi(argv[2]) : 10;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + QStringLiteral("BENCH.DB1");
    if (!writeInstalac(folder + QStringLiteral("INSTALAC.DBF"), stations))
        return 1;
    // Round k holds record k of every station.
    const bool written = writeDataFile(path, perStation * stations, [stations](int i, DataRecord& r) {
        // With 2000 stations, i = 4003 gives k = 2 and s = 3: identification "0004 T1 N0004",
        // serial number 1403, sum maximum 100 + 23 = 123. A station's records thus lie 2000 apart,
        // and the last records of all stations stand together in the final round.
        const int k = i / stations, s = i % stations;
        r.setIdentification(QStringLiteral("%1 T1 N%2").arg(s + 1, 4, 10, QLatin1Char('0')).arg(s + 1, 4, 10, QLatin1Char('0')));
        r.setSerialNumber(1400 + s);
        r.setPrimaryCurrent(400);
        // The remainder keeps the value between 100 and 699, well inside 16 bits.
        r.setSumMaximum(std::uint16_t(100 + (s * 7 + k) % 600));
        r.setRawSampleSum(50000 + k);
    });
    if (!written)
        return 1;
    platform::ScriptedDialogs quiet;
    platform::ScopedDialogs scoped(quiet);
    BenchStore files;
    if (!files.open(folder, QStringLiteral("BENCH.DB1")))
        return 1;

    // Both the aggregation and the browse count into this one number, and a single warning is
    // enough for exit code 2.
    int warnings = 0;
    // The callbacks hold references to folder, files and warnings, so these must outlive the
    // aggregation.
    StationAggregation aggregation(StationAggregation::Seams{[&] { return folder; },
                                                             [&]() -> platform::Table* { return &files.store.indexTable(); },
                                                             [] { return 1; },
                                                             [&](const QString&) { ++warnings; }});
    QElapsedTimer t;
    t.start();
    if (!aggregation.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")))
        return 1;
    const double query = elapsedMs(t);

    std::int64_t sum = 0;
    plainRead(path, sum); // warm the page cache
    const double read1 = plainRead(path, sum);

    StationSources sources;
    sources.data = &files.data;
    sources.index = [&] { return &files.store.indexTable(); };
    // The count and the identifications are asked of the aggregation at the moment of the call, so
    // browse can be made before addAllStations has chosen anything.
    sources.chosenCount = [&] { return aggregation.ChosenStationCount(); };
    sources.chosenIdentification = [&](int r) { return aggregation.gridRow(r)[0]; };
    sources.warn = [&](const QString&) { ++warnings; };
    StationBrowse browse(sources);

    t.restart();
    aggregation.addAllStations();
    const double addAll = elapsedMs(t);
    t.restart();
    int shown = 0;
    // The first chosen station is loaded directly, since the loop below starts by moving on to the
    // next one.
    browse.StationGridRow = 1;
    if (browse.LoadStationRecord() == StationLoad::Shown)
        ++shown;
    // NextStation tells whether there was a station to move to; whether its record could be shown
    // is read from lastLoad. A station without a shown record is passed over and leaves shown
    // below stations.
    while (browse.NextStation())
        if (browse.lastLoad == StationLoad::Shown)
            ++shown;
    const double stepping = elapsedMs(t);
    const double read2 = plainRead(path, sum);
    // One read was timed before the measured steps and one after; the faster is the yardstick, so
    // a disturbance in one of them does not make the ratio look better. Reads of 10 and 14 ms
    // count as 10.
    const double read = std::min(read1, read2);

    const double total = addAll + stepping;
    std::printf("query (Vybrat, not timed with the rest), %d stations:    %.1f ms\n", stations, query);
    std::printf(">> over the unfiltered list, %d chosen:                  %.1f ms\n", aggregation.ChosenStationCount(), addAll);
    std::printf("Id.dal through all stations, %d last records shown:      %.1f ms\n", shown, stepping);
    std::printf("plain sequential read of the %d records:                  %.1f ms\n", stations * perStation, read);
    std::printf("ratio: %.2f (target <= 6)   [warnings: %d]\n", total / read, warnings);
    // The ratio is only printed and does not affect the exit code: 0 needs every station shown and
    // no warning, 2 means the run finished otherwise, and 1 comes from a step that failed earlier.
    return shown == stations && warnings == 0 ? 0 : 2;
}
