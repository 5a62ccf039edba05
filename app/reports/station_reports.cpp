/*
 * Fills a grid with a station report worked out from the chained records of a data file. Prepare
 * sizes the grid from ReportLayout, writes the header and calls the filler of the kind. Most
 * fillers go through the chosen stations, open each chain with OpenStationChain, then either walk
 * it with moveNext or stop at the wanted date with FindDiagramDateRecord. The position in the data
 * file, the scale and the date are shared state, so a chain must be opened before it is walked.
 * RestoreChainPosition and endChainLookups close a report by setting the position and dropping the
 * lookup cache.
 */
#include "reports/station_reports.h"

#include "core/calendar.h"
#include "core/number_text.h"
#include "platform/log.h"
#include "platform/table.h"
#include "store/data_file.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString kIdent = QStringLiteral("Identifikace");

// A status of 0 or dfEmpty counts as read; any other ends a walk or gives an error row.
bool readStatus(int status) { return status == 0 || status == dfEmpty; }

QString lo() { return QStringLiteral("   Lo"); }

// The histogram total N and weighted sum S of classes 1 to 13.
struct HistogramSums {
    // N counts per phase, the total divided by 3, while S covers all three phases. S / N is
    // therefore the sum of the three mean percentages, not their average.
    long long N = 0;
    long double S = 0;
};

long long whole(double v) { return RoundHalfEven(v); }

} // namespace

// The widths set the number of columns. The header may be shorter, as in kind 7 with four widths
// and three headings; Prepare leaves the rest blank. An unknown kind gives an empty layout and so
// a grid with no columns.
ReportKindLayout ReportLayout(int kind)
{
    const QStringList hours = {QStringLiteral("Hodina"), QStringLiteral("Maxf1"), QStringLiteral("Maxf2"),
                               QStringLiteral("Maxf3"), QStringLiteral("MaxS")};
    switch (kind) {
    case 0:
        return {QStringLiteral("Posledni stav, Ioka, Imax"),
                {50, 160, 40, 65, 50, 50, 50, 50, 50, 50},
                {"V.c.", "Identifikace", "Ijm", "Dat.sejm.", "Iok1", "Iok2", "Iok3", "Imax1", "Imax2", "Imax3"}};
    case 1:
        return {QStringLiteral("Maxima z vice zaznamu"),
                {160, 64, 50, 50, 50, 50, 60},
                {"Identifikace", "Imax1", "Imax2", "Imax3", "ImaxS", "%Ijm", "ImaxS/3"}};
    case 2:
        return {QStringLiteral("Maxima sumy"),
                {160, 65, 50, 50, 50, 70, 70, 64},
                {"Identifikace", "Datum", "ImaxS", "%Ijm", "%MTI", "ImaxPrum", "IPrumzHi"}};
    case 3:
        return {QStringLiteral("Maximum stanice"),
                {160, 65, 50, 50, 65, 65, 65, 65, 70, 65, 50, 64},
                {"Identifikace", "Datum", "ImaxS", "%Ijm", "IPrumzHi", "%stanice", "A[kWh]", "dobamer", "nemereno",
                 "A ampm", "ampm", "%Iprum"}};
    case 4:
    case 5:
    case 6:
        return {QStringLiteral("Casove rozlozeni maxim"), {50, 50, 50, 50, 50}, hours};
    case 7:
        return {QStringLiteral("Maxima a teploty"), {100, 80, 80, 80}, {"Datum", "prum tepl", "n maxS"}};
    case 8: {
        // One name column, then four blocks of 25: Ip1 is column 1, Ix1 is 26, In1 is 51 and ISx1
        // is 76. FillDailyDiagramReport writes by the same offsets, so the two must change
        // together.
        ReportKindLayout l{QStringLiteral("Denni diagramy"), {160}, {"Identifikace"}};
        for (const char* prefix : {"Ip", "Ix", "In", "ISx"})
            for (int h = 1; h <= 25; ++h) {
                l.widths.push_back(50);
                l.header << QLatin1String(prefix) + QString::number(h);
            }
        return l;
    }
    case 9:
        return {QStringLiteral("Denni diagramy soucet"), {64, 64, 64, 64, 64}, {"Hodina", "Stanice"}};
    default:
        return {};
    }
}

// Does not return 0, because callers divide by T / 0.23: empty, unreadable or "0" text gives 1.
int StationReports::TransformerPower(const QString& text)
{
    bool ok = false;
    const int t = text.trimmed().toInt(&ok);
    return !ok || t == 0 ? 1 : t;
}

// d is in minutes and the result is days.hours:minutes without leading zeros: 1505 is 1440 + 60 +
// 5 and gives "1.1:5".
QString StationReports::DurationText(long long d)
{
    return QString::number(d / 1440) + QLatin1Char('.') + QString::number((d % 1440) / 60) + QLatin1Char(':')
           + QString::number((d % 1440) % 60);
}

void StationReports::Prepare(int kind, ReportGrid& g, int day, int month, int year)
{
    // Stored before a filler runs, as FindDiagramDateRecord and the heading of kind 9 take the
    // date from these members.
    DiagramDay = day;
    DiagramMonth = month;
    DiagramYear = year;
    const ReportKindLayout l = ReportLayout(kind);
    // The records of the data file and the header, and at least the rows the kind writes.
    int rows = (s_.data ? s_.data->RecordCount : 0) + 1;
    // Row 0 is the header. Kind 3 adds a total row, so 5 stations need rows 0 to 6, which is 7.
    // Kinds 4 to 6 put hours 0 to 24 in rows 1 to 25 and the totals in row 26. Kind 7 has a row
    // for each of 31 days.
    const int n = chosen();
    switch (kind) {
    case 2:
    case 8: rows = std::max(rows, n + 1); break;
    case 3: rows = std::max(rows, n + 2); break;
    case 4:
    case 5:
    case 6: rows = std::max(rows, 27); break;
    case 7: rows = std::max(rows, 32); break;
    case 9: rows = std::max(rows, 30); break;
    default: break;
    }
    g.setColumnCount(int(l.widths.size()));
    g.setRowCount(rows);
    for (int c = 0; c < int(l.widths.size()); ++c) {
        g.setColumnWidth(c, l.widths[std::size_t(c)]);
        g.setCell(c, 0, c < l.header.size() ? l.header[c] : QString());
    }
    // The filler of kind 9 writes column 0 only in the heading, so the hour numbers come from
    // here.
    if (kind == 9)
        for (int r = 1; r <= 25; ++r)
            g.setCell(0, r, QString::number(r));
    switch (kind) {
    case 0: FillLastStateReport(g); break;
    case 2: FillSumMaximaReport(g); break;
    case 3: FillStationMaximumReport(g); break;
    case 4: FillMaximaHourDistributionForDate(g); break;
    case 5: FillMaximaHourDistributionOneStation(g); break;
    case 6: FillMaximaHourDistributionWholePeriod(g); break;
    case 7: FillMaximaTemperatureReport(g); break;
    case 8: FillDailyDiagramReport(g); break;
    case 9: FillDailyDiagramSumReport(g); break;
    default: break;
    }
    // Must follow the filler, whose lookups use the cache; the next report then reads the index
    // table afresh.
    endChainLookups();
}

// ------------------------------------------------------------------ the walk

void StationReports::setScale(const DataRecord& r)
{
    // The scale belongs to one record. Call this again after each move, or hourlyPhaseSum converts
    // with the scale of the record before.
    const CurrentScale k = CurrentScale::ForRecord(r);
    RecordCurrentScale = k.RecordCurrentScale;
    RecordCurrentOffset = k.RecordCurrentOffset;
}

bool StationReports::recordRead() const { return readStatus(s_.data->Status); }

// Reads the row on which the index table stands, so the caller positions it first:
// FillLastStateReport by walking the table, OpenStationChain by the search findChain has just
// made.
void StationReports::takeChainOfIndexRow()
{
    dbfOXA& d = *s_.data;
    const platform::Table& index = *s_.index;
    d.ChainIdentification = index.value(kIdent).toString();
    d.FirstRecord = index.value(QStringLiteral("Prvni")).toInt();
    d.LastRecord = index.value(QStringLiteral("Posledni")).toInt();
    d.ChainCount = index.value(QStringLiteral("Celkem")).toInt();
}

// Opened means that the chain is known and the file was moved to its first record, not that the
// read succeeded; callers test recordRead next. Missing leaves the chain fields of the data file
// as they were, so callers must not go on to read records after it.
StationReports::Chain StationReports::OpenStationChain(int s)
{
    dbfOXA& d = *s_.data;
    const QString id = s_.chosenIdentification ? s_.chosenIdentification(s) : QString();
    // The data file keeps the chain of the last station found until this one is found:
    // its identification, first, last and count always belong together.
    missingIdentification_ = id.left(20);
    const ChainRow* row = findChain(id.left(20));
    if (!row) {
        if (s_.warn)
            s_.warn(QStringLiteral("Identifikace ") + id + QStringLiteral(" nenalezena !"));
        // A station that is not in the data file is not evaluated with another station's
        // records.
        return Chain::Missing;
    }
    // The address of searched_ is a signal that the index table itself stands on the row. Any
    // other pointer leads into the cache, which did not move the table, so the values are copied
    // from the row.
    if (row != &searched_) {
        d.ChainIdentification = row->identification;
        d.FirstRecord = row->first;
        d.LastRecord = row->last;
        d.ChainCount = row->count;
    } else {
        takeChainOfIndexRow();
    }
    d.Move(mdFirst);
    return Chain::Opened;
}

// The first call of a report reads the index table into chains_, and later calls look up in
// memory. A null result means no index table or no such station. A returned cache row is valid
// only until endChainLookups clears chains_.
const StationReports::ChainRow* StationReports::findChain(const QString& identification)
{
    if (!s_.index)
        return nullptr;
    platform::Table& index = *s_.index;
    if (!chainsRead_) {
        // Set before the read, so a failed read is not repeated for each station; chainsReadable_
        // then sends the lookups to findKey.
        chainsRead_ = true;
        chains_.clear();
        std::vector<QVariantList> rows;
        chainsReadable_ = index.readAllRows({kIdent, QStringLiteral("Prvni"), QStringLiteral("Posledni"),
                                             QStringLiteral("Celkem")},
                                            rows);
        const int i = index.schema().fieldIndex(kIdent);
        keySize_ = i >= 0 ? index.schema().fields[std::size_t(i)].size : 0;
        for (const QVariantList& r : rows) {
            const QString key = r[0].toString();
            if (!chains_.contains(key)) // the first row in key order, as a search finds it
                chains_.insert(key, {key, r[1].toInt(), r[2].toInt(), r[3].toInt()});
        }
    }
    if (!chainsReadable_) { // the table could not be read at once: one search per station
        if (!index.findKey({identification}))
            return nullptr;
        return &searched_;
    }
    // The name is cut to the size of the key column, as the stored keys can be no longer: with
    // size 10, a name of 20 characters is looked up by its first 10. Size 0 means that the column
    // was not found, and nothing is cut.
    const QString key = keySize_ > 0 ? identification.left(keySize_) : identification;
    const auto it = chains_.constFind(key);
    if (it == chains_.constEnd())
        return nullptr;
    lastFound_ = key;
    return &it.value();
}

void StationReports::endChainLookups()
{
    // Lookups in the cache do not move the index table, so one search puts it on the last station
    // found. After single searches this is not needed, since findKey was called on the table
    // itself.
    if (chainsReadable_ && !lastFound_.isEmpty() && s_.index)
        s_.index->findKey({lastFound_});
    chains_.clear();
    chainsRead_ = chainsReadable_ = false;
    lastFound_.clear();
}

// Returns false at the end of the chain, where NextRecord is -1, and also on a failed read. A walk
// thus stops at the first unreadable record and keeps what it has added up so far.
bool StationReports::moveNext()
{
    dbfOXA& d = *s_.data;
    if (d.NextRecord == -1)
        return false;
    d.Move(mdNext);
    return recordRead();
}

// Starts at the current record, so it must follow OpenStationChain directly to cover the whole
// chain. The record is tested before moving, the time of day is ignored, and the first match wins.
// On true the match is left in CurrentRecord.
bool StationReports::FindDiagramDateRecord()
{
    for (;;) {
        if (!recordRead())
            return false;
        const DateTimeParts t = UnpackDateTime(s_.data->CurrentRecord.DailyDiagramDate());
        if (t.Day == DiagramDay && t.Month == DiagramMonth && t.Year == DiagramYear)
            return true;
        if (!moveNext())
            return false;
    }
}

// Sets the position to the end of the chain opened last but reads nothing, so CurrentRecord can
// still hold another record. The count is limited to 16 bits: 70000 becomes 65535.
void StationReports::RestoreChainPosition()
{
    dbfOXA& d = *s_.data;
    d.CurrentRecordNumber = d.LastRecord;
    d.ChainPosition = std::uint16_t(std::clamp<std::int32_t>(d.ChainCount, 0, 0xFFFF));
}

// h runs from 1 to 24 while the slot lookup counts hours from 0, hence h - 1. A raw 0 adds
// nothing, not even the offset: with scale 0.5 and offset 2, raw values 0, 10 and 20 give 0 + 7 +
// 12 = 19.
double StationReports::hourlyPhaseSum(const DataRecord& r, int h) const
{
    double v = 0;
    for (int p = 1; p <= 3; ++p) {
        const std::uint16_t raw = r.DailyDiagram(p, r.dailyDiagramSlotOfHour(p, h - 1));
        if (raw > 0)
            v += RecordCurrentScale * raw + RecordCurrentOffset;
    }
    return v;
}

// ------------------------------------------------------------------ kind 0

void StationReports::FillLastStateReport(ReportGrid& g)
{
    // This kind walks the index table itself and not the chosen stations, so it needs s_.index and
    // writes one grid row per index row.
    dbfOXA& d = *s_.data;
    platform::Table& index = *s_.index;
    int r = 1;
    for (bool row = index.first() && index.hasRow(); row && !index.eof(); ++r) {
        takeChainOfIndexRow();
        // Goes straight to the last record by its number; the chain is not walked.
        d.ReadLinked(d.LastRecord);
        if (recordRead()) {
            const DataRecord& rec = d.CurrentRecord;
            g.setCell(0, r, QString::number(rec.SerialNumber()));
            g.setCell(1, r, d.ChainIdentification);
            g.setCell(2, r, QString::number(rec.PrimaryCurrent()));
            g.setCell(3, r, FormatPackedDateTime(rec.PeriodEnd(), 1));
            setScale(rec);
            for (int p = 1; p <= 3; ++p) {
                // The ends of the raw range are not converted: 0 prints Lo and 255 or more prints
                // Hi, while 254 still becomes a current.
                const std::uint16_t v = rec.InstantaneousCurrent(p);
                g.setCell(3 + p, r,
                          v == 0    ? lo()
                          : v >= 255 ? QStringLiteral("   Hi")
                                     : FormatReal(RecordCurrentScale * v + RecordCurrentOffset, 7, 1));
                // The maxima have their own limit, and a value equal to PhaseRawLimit is still
                // converted.
                const std::uint16_t m = rec.PhaseMaximum(p);
                g.setCell(6 + p, r,
                          m == 0               ? lo()
                          : m > PhaseRawLimit ? QStringLiteral("    Hi")
                                               : FormatReal(RecordCurrentScale * m + RecordCurrentOffset, 6, 1));
            }
        } else {
            // An unreadable record keeps its row, so the stations after it stay in step with the
            // index table.
            g.setCell(0, r, QStringLiteral(" ???"));
            g.setCell(1, r, QStringLiteral(" Chyba cteni souboru dat !"));
        }
        index.next();
    }
    RestoreChainPosition();
}

// ------------------------------------------------------------------ kind 2

void StationReports::FillSumMaximaReport(ReportGrid& g)
{
    dbfOXA& d = *s_.data;
    if (s_.index)
        s_.index->first();
    const int n = chosen();
    for (int s = 1; s <= n; ++s) {
        // A missing station still takes row s, so a row number matches the number of the chosen
        // station.
        if (OpenStationChain(s) == Chain::Missing) {
            g.setCell(0, s, missingIdentification_);
            continue;
        }
        if (!FindDiagramDateRecord()) {
            g.setCell(0, s, d.ChainIdentification);
            g.setCell(1, s, QStringLiteral("Nem"));
            continue;
        }
        const DataRecord& rec = d.CurrentRecord;
        const int P = rec.PrimaryCurrent();
        g.setCell(0, s, d.ChainIdentification);
        g.setCell(1, s, FormatPackedDateTime(rec.SumMaximumTime(), 1));
        setScale(rec);
        // For 0 and for values over the limit only column 2 is written, since no percentage can be
        // worked out from them.
        const std::uint16_t v = rec.SumMaximum();
        const int T = TransformerPower(s_.chosenPower ? s_.chosenPower(s) : QString());
        if (v == 0) {
            g.setCell(2, s, lo());
        } else if (v > SumRawLimit) {
            g.setCell(2, s, QStringLiteral("    Hi"));
        } else {
            const double I = RecordCurrentScale * v;
            g.setCell(2, s, FormatReal(I, 6, 1));
            g.setCell(3, s, FormatReal(I / (T / 0.23) * 100, 5, 1));
            if (P == 0) {
                g.setCell(4, s, QStringLiteral("  ---"));
                platform::logLine(QStringLiteral("Report of the sum maxima: %1 has no primary current").arg(d.ChainIdentification));
            } else {
                g.setCell(4, s, FormatReal(I / (3.0 * P) * 100, 5, 1));
            }
        }
        // The histogram mean of the phase sum.
        HistogramSums h;
        for (int c = 1; c <= 13; ++c) {
            long long cnt = 0;
            for (int p = 1; p <= 3; ++p)
                cnt += whole(rec.PhaseHistogram(p, c));
            // The unmeasured samples are taken out of the lowest class, three times because cnt
            // covers three phases; otherwise they would pull the mean down.
            if (c == 1)
                cnt -= 3LL * rec.UnmeasuredSamples();
            // Class c counts with its middle, (c - 1) * 10 + 5 percent of P: 5 for class 1, 125
            // for class 13. With only cnt = 30 in class 2, N is 10 and S is 450; P = 200 then
            // gives m = 450 * 200 / 1000 = 90, which is 30 for each phase.
            h.N += whole(double(cnt) / 3.0);
            h.S += static_cast<long double>(cnt) * ((c - 1) * 10 + 5);
        }
        const double m = h.N <= 0 ? 0.0 : double(h.S * P / (static_cast<long double>(h.N) * 100));
        g.setCell(6, s, FormatReal(m, 6, 1));
        // Curve 4 is the sum beside the phase curves 1 to 3. The divisor is fixed at 24, so an
        // hour with raw 0 lowers the mean.
        double sum = 0;
        for (int hour = 1; hour <= 24; ++hour)
            sum += RecordCurrentScale * rec.DailyDiagram(4, rec.dailyDiagramSlotOfHour(4, hour - 1));
        g.setCell(5, s, FormatReal(sum / 24, 7, 1));
    }
    RestoreChainPosition();
}

// ------------------------------------------------------------------ kind 3

void StationReports::FillStationMaximumReport(ReportGrid& g)
{
    dbfOXA& d = *s_.data;
    if (s_.index)
        s_.index->first();
    const int n = chosen();
    // Total of the unrounded station means; it is both the total row and the 100 percent of column
    // 5.
    long double Tm = 0;
    // Indexed by station number from 1, hence one element more.
    std::vector<bool> missing(std::size_t(n) + 1, false);
    for (int s = 1; s <= n; ++s) {
        if (OpenStationChain(s) == Chain::Missing) {
            g.setCell(0, s, missingIdentification_);
            missing[std::size_t(s)] = true;
            continue;
        }
        // Every record is scaled by its own primary current, so records of different
        // primary currents add up in amperes.
        double maxAmperes = 0;
        PackedDateTime tmax = 0;
        long long U = 0;
        long double chargeAmpereMinutes = 0; // K1 × RawSampleSum over the records
        long long N = 0;
        long double SP = 0; // class counts × class mid-point × primary current
        std::array<std::array<long long, 14>, 4> H{};
        // The loop starts with the record OpenStationChain moved to. If that read failed, the sums
        // stay 0 and the row ends after column 2.
        for (bool ok = recordRead(); ok; ok = moveNext()) {
            const DataRecord& rec = d.CurrentRecord;
            const CurrentScale k = CurrentScale::ForRecord(rec);
            std::array<long long, 14> classCount{};
            for (int p = 1; p <= 3; ++p)
                for (int c = 1; c <= 13; ++c) {
                    const long long v = whole(rec.PhaseHistogram(p, c));
                    H[std::size_t(p)][std::size_t(c)] += v;
                    classCount[std::size_t(c)] += v;
                }
            for (int c = 1; c <= 13; ++c)
                SP += static_cast<long double>(classCount[std::size_t(c)]) * ((c - 1) * 10 + 5) * rec.PrimaryCurrent();
            const double I = k.RecordCurrentScale * rec.SumMaximum();
            // Compared after scaling, since raw values of different records are not comparable:
            // raw 100 at scale 2 beats raw 150 at scale 1. On a tie the first record in the chain
            // keeps its time.
            if (I > maxAmperes) {
                maxAmperes = I;
                tmax = rec.SumMaximumTime();
                RecordCurrentScale = k.RecordCurrentScale;
            }
            U += rec.UnmeasuredSamples();
            chargeAmpereMinutes += k.RecordCurrentScale * static_cast<long double>(whole(rec.RawSampleSum()));
        }
        g.setCell(0, s, d.ChainIdentification);
        const double I = maxAmperes;
        g.setCell(2, s, FormatReal(I, 6, 1));
        // Such a station adds nothing to Tm. It is not marked missing, so the share loop at the
        // end still visits its row.
        if (I <= 0)
            continue;
        g.setCell(1, s, FormatPackedDateTime(tmax, 1));
        const int T = TransformerPower(s_.chosenPower ? s_.chosenPower(s) : QString());
        g.setCell(3, s, FormatReal(I / (T / 0.23) * 100, 5, 1));
        for (int c = 1; c <= 13; ++c) {
            const long long cnt = H[1][std::size_t(c)] + H[2][std::size_t(c)] + H[3][std::size_t(c)];
            // Rounded class by class, so N can differ from the rounded total: two classes with 10
            // each give 3 + 3 = 6, though 20 / 3 rounds to 7.
            N += whole(double(cnt) / 3.0);
        }
        const double m = N <= 0 ? 0.0 : double(SP / (static_cast<long double>(N) * 100));
        Tm += m;
        g.setCell(4, s, FormatReal(m, 6, 1));
        g.setCell(11, s, FormatReal(m / (T / 0.23) * 100, 5, 1));
        // Samples count as minutes here, in DurationText as well as in the division by 60. The
        // unmeasured ones come off now because the classes above still include them. M = 600 and m
        // = 100 give 10 * 100 * 238 / 1000 = 238.0 in column 6.
        const long long M = N - U;
        g.setCell(6, s, FormatReal((double(M) / 60) * m * 238 / 1000, 6, 1));
        g.setCell(7, s, DurationText(M));
        g.setCell(8, s, DurationText(U));
        // Dividing by 60000 turns ampere-minutes into thousands of ampere-hours: 6000000 gives
        // 100.00 in column 10 and 100 * 238 = 23800.0 in column 9.
        g.setCell(9, s, FormatReal(double(chargeAmpereMinutes / 60000 * 238), 6, 1));
        g.setCell(10, s, FormatReal(double(chargeAmpereMinutes / 60000), 6, 2));
    }
    g.setCell(0, n + 1, QStringLiteral("SOUCET......"));
    g.setCell(4, n + 1, FormatReal(double(Tm), 6, 1));
    // The shares need a second pass because Tm is complete only after the last station. The test
    // also keeps the division from a zero total.
    if (Tm > 0)
        for (int r = 1; r <= n; ++r) {
            if (missing[std::size_t(r)])
                continue;
            // Takes the mean back from the grid as it was printed, with one decimal: 30.0 of a
            // total of 120 gives 25.0.
            const double v = g.cell(4, r).trimmed().toDouble();
            g.setCell(5, r, FormatReal(double(v / Tm * 100), 4, 1));
        }
    RestoreChainPosition();
}

// ------------------------------------------------------------------ kinds 4 to 6

void StationReports::hourDistribution(ReportGrid& g, bool byDate, bool toFirstRow)
{
    // With byDate each station adds at most one record, the one of the diagram date; without it,
    // its whole chain counts. The first index of C is 1 to 3 for the phases and 4 for the sum, the
    // second is the hour.
    dbfOXA& d = *s_.data;
    if (toFirstRow && s_.index)
        s_.index->first();
    std::array<std::array<long long, 25>, 5> C{};
    auto count = [&](const DataRecord& rec) {
        for (int i = 1; i <= 4; ++i) {
            const PackedDateTime t = i <= 3 ? rec.PhaseMaximumTime(i) : rec.SumMaximumTime();
            const int hour = UnpackDateTime(t).Hour;
            // C has room for hours 0 to 24, and a larger hour would write outside it. Only this
            // one maximum is left out; the others of the record still count.
            if (hour > 24) {
                platform::logLine(QStringLiteral("Report of the hours of the maxima: %1 has a maximum at hour %2; not counted")
                                      .arg(d.ChainIdentification)
                                      .arg(hour));
                continue;
            }
            ++C[std::size_t(i)][std::size_t(hour)];
        }
    };
    const int n = chosen();
    for (int s = 1; s <= n; ++s) {
        if (OpenStationChain(s) == Chain::Missing)
            continue;
        if (byDate) {
            if (FindDiagramDateRecord())
                count(d.CurrentRecord);
        } else {
            for (bool ok = recordRead(); ok; ok = moveNext())
                count(d.CurrentRecord);
        }
    }
    std::array<long long, 5> totals{};
    for (int h = 0; h <= 24; ++h) {
        g.setCell(0, h + 1, QString::number(h));
        for (int i = 1; i <= 4; ++i) {
            g.setCell(i, h + 1, QString::number(C[std::size_t(i)][std::size_t(h)]));
            totals[std::size_t(i)] += C[std::size_t(i)][std::size_t(h)];
        }
    }
    // The totals go below hour 24, which stands in row 25.
    for (int i = 1; i <= 4; ++i)
        g.setCell(i, 26, QString::number(totals[std::size_t(i)]));
    RestoreChainPosition();
}

// The flags are byDate and toFirstRow: kind 4 takes one date, kinds 5 and 6 whole chains, and kind
// 5 leaves the index table where it stands.
void StationReports::FillMaximaHourDistributionForDate(ReportGrid& g) { hourDistribution(g, true, true); }
void StationReports::FillMaximaHourDistributionOneStation(ReportGrid& g) { hourDistribution(g, false, false); }
void StationReports::FillMaximaHourDistributionWholePeriod(ReportGrid& g) { hourDistribution(g, false, true); }

// ------------------------------------------------------------------ kind 7

void StationReports::FillMaximaTemperatureReport(ReportGrid& g)
{
    dbfOXA& d = *s_.data;
    std::optional<std::vector<TemperatureRow>>* query = s_.temperatureQuery ? s_.temperatureQuery() : nullptr;
    // The rows are copied because the reset below empties the query. Without a query or a result
    // the list is empty, and columns 0 and 1 are not written.
    const std::vector<TemperatureRow> rows = query && *query ? **query : std::vector<TemperatureRow>();
    std::array<long long, 32> perDay{};
    for (int r = 1; r <= 31; ++r) {
        // Past its last row the query stays there.
        if (!rows.empty()) {
            // With 28 rows, grid rows 29 to 31 repeat row 28.
            const TemperatureRow& t = rows[std::min<std::size_t>(std::size_t(r - 1), rows.size() - 1)];
            g.setCell(0, r, t.DATUM);
            g.setCell(1, r, t.PRUMTEPL);
        }
    }
    const int n = chosen();
    for (int s = 1; s <= n; ++s) {
        if (OpenStationChain(s) == Chain::Missing)
            continue;
        if (!FindDiagramDateRecord() || d.CurrentRecord.SumMaximum() == 0)
            continue;
        // The row follows the day on which the maximum itself fell, which need not be DiagramDay.
        // The range test keeps the index inside perDay.
        const int day = UnpackDateTime(d.CurrentRecord.SumMaximumTime()).Day;
        if (day >= 1 && day <= 31)
            ++perDay[std::size_t(day)];
    }
    for (int r = 1; r <= 31; ++r)
        g.setCell(2, r, QString::number(perDay[std::size_t(r)]));
    // Empties the optional the pointer leads to, so the result serves one report only.
    if (query)
        query->reset();
    RestoreChainPosition();
}

// ------------------------------------------------------------------ kinds 8 and 9

void StationReports::FillDailyDiagramReport(ReportGrid& g)
{
    dbfOXA& d = *s_.data;
    if (s_.index)
        s_.index->first();
    const int n = chosen();
    for (int s = 1; s <= n; ++s) {
        if (OpenStationChain(s) == Chain::Missing) {
            // The report ends at a station the data file does not hold.
            g.setCell(0, s, missingIdentification_);
            break;
        }
        // Index 25 exists because 25 columns are printed per block, while the loops fill hours 1
        // to 24. Hour 25 therefore shows zeros and an empty lowest value.
        std::array<double, 26> total{}, highest{}, lowest{}, sumHighest{};
        // The start value must lie above the currents to be compared, as only a v below it is
        // taken as a lowest.
        lowest.fill(10000.0);
        std::array<bool, 26> lowestSet{};
        long long count = 0;
        for (bool ok = recordRead(); ok; ok = moveNext()) {
            const DataRecord& rec = d.CurrentRecord;
            setScale(rec);
            for (int h = 1; h <= 24; ++h) {
                const double v = hourlyPhaseSum(rec, h);
                total[std::size_t(h)] += v;
                highest[std::size_t(h)] = std::max(highest[std::size_t(h)], v);
                if (v < lowest[std::size_t(h)]) {
                    lowest[std::size_t(h)] = v;
                    lowestSet[std::size_t(h)] = true;
                }
            }
            ++count;
            // The highest of the stored sum curve is kept apart from the highest of the added
            // phases above. It uses curve 4, without an offset.
            for (int h = 1; h <= 24; ++h) {
                const std::uint16_t raw = rec.DailyDiagram(4, rec.dailyDiagramSlotOfHour(4, h - 1));
                if (raw > 0)
                    sumHighest[std::size_t(h)] = std::max(sumHighest[std::size_t(h)], RecordCurrentScale * raw);
            }
        }
        g.setCell(0, s, d.ChainIdentification);
        for (int h = 1; h <= 25; ++h) {
            // count is 0 when the first record could not be read; the plain "0" then avoids a
            // division by zero.
            g.setCell(h, s, count == 0 ? QStringLiteral("0") : FormatReal(total[std::size_t(h)] / double(count), 6, 1));
            g.setCell(h + 25, s, FormatReal(highest[std::size_t(h)], 6, 1));
            // A lowest current no record set stays empty.
            g.setCell(h + 50, s, lowestSet[std::size_t(h)] ? FormatReal(lowest[std::size_t(h)], 6, 1) : QString());
            g.setCell(h + 75, s, FormatReal(sumHighest[std::size_t(h)], 6, 1));
        }
    }
    RestoreChainPosition();
}

void StationReports::FillDailyDiagramSumReport(ReportGrid& g)
{
    dbfOXA& d = *s_.data;
    if (s_.index)
        s_.index->first();
    std::array<double, 26> sums{};
    const int n = chosen();
    for (int s = 1; s <= n; ++s) {
        // The order of the two tests matters: after Missing the data file still holds the previous
        // station's chain, and searching it could add that station's record a second time.
        if (OpenStationChain(s) == Chain::Missing || !FindDiagramDateRecord())
            continue;
        setScale(d.CurrentRecord);
        for (int h = 1; h <= 24; ++h)
            sums[std::size_t(h)] += hourlyPhaseSum(d.CurrentRecord, h);
    }
    for (int h = 1; h <= 25; ++h)
        g.setCell(1, h, FormatReal(sums[std::size_t(h)], 6, 1));
    // Replaces the two headings Prepare wrote with the date and a station name. The name is that
    // of the last station found, because a missing one leaves ChainIdentification unchanged.
    g.setCell(0, 0, QStringLiteral("%1.%2.%3").arg(DiagramDay).arg(DiagramMonth).arg(DiagramYear));
    g.setCell(1, 0, d.ChainIdentification);
    RestoreChainPosition();
}
