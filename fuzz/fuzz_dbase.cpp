// The dBase tables of the stations: the technical records INSTALAC and the temperatures
// teploty.dbf, as another program or a damaged disk leaves them.
// Input: [mode][file]. mode bit 0: the file is teploty.dbf read for the temperature
// report; otherwise INSTALAC.DBF read by the aggregation's rules (filter lists, query).
// mode bit 1: a .cpg beside the file names cp852.
// The file is never changed; the rows are no more than the records the file holds, and a
// row holds no more values than its record has bytes (memory stays proportional to the
// file); the header's claim gives at most one warning. A temperature row shows a day as
// dd.mm.yyyy of a calendar day or nothing, and a temperature as a finite number or
// nothing; a warning about such values names the file once.
#include "fuzz_support.h"

#include "stations/dbase_table.h"
#include "stations/station_aggregation.h"

#include <QDate>
#include <cmath>

using fuzzsupport::Check;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    const std::uint8_t mode = bytes[0];
    const QByteArray file(reinterpret_cast<const char*>(bytes + 1), qsizetype(size - 1));
    fuzzsupport::TempFolder folder;
    const bool temperatures = mode & 1;
    const QString path = folder.file(temperatures ? QStringLiteral("teploty.dbf") : QStringLiteral("INSTALAC.DBF"));
    fuzzsupport::WriteFile(path, file);
    if (mode & 2)
        fuzzsupport::WriteFile(folder.file(temperatures ? QStringLiteral("teploty.cpg") : QStringLiteral("INSTALAC.cpg")), "852");

    DbaseTable t;
    if (t.read(path)) {
        const qsizetype records = file.size() > 32 ? file.size() - 32 : 0;
        Check(t.rowCount() <= records, "more rows than the file has bytes for records");
        Check(qint64(t.rowCount()) * qint64(t.fields().size()) <= qint64(file.size()),
              "more values than the file has bytes");
        Check(t.warnings().size() <= 1, "more than one warning for one file");
        for (int r = 0; r < t.rowCount(); ++r)
            for (int f = 0; f < int(t.fields().size()); ++f) {
                const DbaseValue& v = t.value(r, f);
                Check(!v.malformed || (v.text.isEmpty() && !v.number.isValid()), "a malformed value shows something");
                if (v.number.isValid())
                    Check(std::isfinite(v.number.toDouble()), "a number that is not finite");
            }
    } else {
        Check(!t.errorText().isEmpty(), "a refused table without a reason");
    }

    if (temperatures) {
        std::vector<TemperatureRow> rows;
        QString error, warning;
        if (ReadTemperatureTable(folder.path(), &rows, &error, &warning)) {
            for (const TemperatureRow& row : rows) {
                if (!row.DATUM.isEmpty())
                    Check(QDate::fromString(row.DATUM, QStringLiteral("dd.MM.yyyy")).isValid(), "a day that is no calendar day");
                if (!row.PRUMTEPL.isEmpty()) {
                    bool ok = false;
                    const double v = row.PRUMTEPL.toDouble(&ok);
                    Check(ok && std::isfinite(v), "a temperature that is no number");
                }
            }
            Check(warning.count(QStringLiteral("teploty.dbf")) <= 2, "a file named in more than two warnings");
        } else {
            Check(error.contains(QStringLiteral("teploty")), "a refused temperature table not named");
        }
    } else {
        QStringList warnings;
        StationAggregation a({[&] { return folder.path(); }, [] { return static_cast<platform::Table*>(nullptr); },
                              [] { return 0; }, [&](const QString& w) { warnings << w; }});
        a.filterValues();
        a.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"));
        a.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("400"));
        Check(warnings.filter(QStringLiteral(" udava ")).size() <= 1, "the header's claim warned about again and again");
        for (int r = 0; r < int(a.stationsFound().size()); ++r)
            (void)a.stationValue(r, "NAZEV");
    }
    Check(fuzzsupport::ReadFile(path) == file, "reading a dBase table changed it");
    return 0;
}
