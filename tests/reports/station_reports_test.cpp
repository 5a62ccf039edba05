// The station reports over a small data file: each kind's rows worked out from the
// report rules, the state a report leaves, and the grid saved, copied and printed.
#include "core/app_context.h"
#include "core/calendar.h"
#include "core/number_text.h"
#include "platform/file_util.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "platform/table.h"
#include "reports/poslstav01_window.h"
#include "reports/report_grid.h"
#include "reports/sdruzvyb1_window.h"
#include "reports/station_reports.h"
#include "store/data_file.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "support/numbered_texts.h"
#include "support/packed_time.h"
#include "support/pdf_text.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::packed;
using testsupport::TempFolder;

namespace {

// A raw value x of a record with primary current p stands for K1(p) * x + K0(p) amperes in a
// phase; sums take K1 alone. At p = 100 a raw 100 gives 49.8 + 2.99 = 52.79 A in a phase.
double K1(int p) { return CurrentScaleFactor * p; }
double K0(int p) { return CurrentOffsetFactor * p; }

// Builds a record that suits the reports without further settings: its diagram date, 1 January
// 1997, is also the default date of run(). The callback comes last and can therefore override any
// preset.
DataRecord rec(const QString& id, int p = 100, const std::function<void(DataRecord&)>& more = {})
{
    DataRecord r;
    r.setIdentification(id);
    r.setSerialNumber(1400);
    r.setPrimaryCurrent(std::uint16_t(p));
    r.setPeriodEnd(packed(1997, 11, 9, 8, 0));
    r.setDailyDiagramDate(packed(1997, 1, 1));
    if (more)
        more(r);
    return r;
}

// A data file of records, its link file and index table (made by the opening steps), and
// the chosen stations of an aggregation window.
class ReportTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, not of this list, so links exists
    // before file, and file before store.
    ReportTest() : use(dialogs), file(&links), store(file, links) { testsupport::useNumberedTexts(); }

    // May be called again within a test to replace the data file. The ASSERT in it leaves only
    // this function, so a test goes on after a failed opening, already marked as failed.
    void write(const std::vector<DataRecord>& recs)
    {
        QByteArray bytes;
        for (const DataRecord& r : recs)
            bytes.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
        // The file is closed before its bytes are replaced, so that nothing of the earlier
        // contents stays open.
        file.Close();
        // The index table of the earlier records has to go: left in place, it would describe
        // chains the new file does not have. OpeningSteps then makes it anew.
        QFile::remove(tmp.file(QStringLiteral("R.id1")));
        testsupport::writeFile(tmp.file(QStringLiteral("R.DB1")), bytes);
        store.setDataFile(tmp.folder(), QStringLiteral("R.DB1"));
        ASSERT_TRUE(store.OpeningSteps());
        dialogs.clear();
    }
    // Connects the reports to the fixture through callbacks that capture this. They read chosen
    // and query3 when the report asks, so a test may change both between runs, but the returned
    // object must not outlive the fixture.
    StationReports reports()
    {
        ReportSources s;
        s.data = &file;
        s.index = &store.indexTable();
        s.chosenCount = [this] { return int(chosen.size()); };
        // Reports count the chosen stations from 1, as the grid does its data rows, while the
        // vector starts at 0. A number outside the list makes at() throw instead of reading past
        // the end.
        s.chosenIdentification = [this](int r) { return chosen.at(std::size_t(r - 1)).first; };
        s.chosenPower = [this](int r) { return chosen.at(std::size_t(r - 1)).second; };
        // The address is handed over, not a copy, so the report can empty the optional itself; the
        // temperature test checks that it does.
        s.temperatureQuery = [this] { return &query3; };
        s.warn = [this](const QString& t) { warnings << t; };
        return StationReports(std::move(s));
    }
    // Each run gets a new grid and a new StationReports. What carries over to the next run is the
    // state of the fixture: the data file's chain and record, the index cursor, the query and the
    // warnings.
    ReportGrid run(int kind, int day = 1, int month = 1, int year = 1997)
    {
        ReportGrid g;
        StationReports r = reports();
        r.Prepare(kind, g, day, month, year);
        return g;
    }
    // Cells are addressed column first, then row. The whole row is returned so that a test also
    // sees cells which should have stayed empty.
    static QStringList row(const ReportGrid& g, int r)
    {
        QStringList l;
        for (int c = 0; c < g.columnCount(); ++c)
            l << g.cell(c, r);
        return l;
    }

    // Declared first and so destroyed last: the data file and the index table in this folder are
    // gone before the folder is.
    TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs use;
    hakuj links;
    dbfOXA file;
    IndexStore store;
    // Identification and power of each chosen station. The power is text, as typed, and need not
    // be a number; the same station may be listed twice.
    std::vector<std::pair<QString, QString>> chosen;
    // Empty means that no temperature query is open, which is a different case from a query
    // without rows.
    std::optional<std::vector<TemperatureRow>> query3;
    QStringList warnings;
};

// The row counts follow from the two sources. Kind 0 lists the identifications of the file: header
// + A + B = 3. Kind 2 has a row for each chosen entry, the repeated A included: 1 + 3 = 4. Kind 3
// adds the total: 5. The hour kinds have 27 rows whatever is chosen.
TEST_F(ReportTest, EachKindHasItsLayoutAndAtLeastTheRowsItWrites)
{
    write({rec("A"), rec("B")});
    chosen = {{"A", "400"}, {"B", "400"}, {"A", "400"}};
    struct Case {
        int kind, columns, rows;
        const char* title;
        const char* header0;
    };
    const Case cases[] = {
        {0, 10, 3, "Posledni stav, Ioka, Imax", "V.c."}, {1, 7, 3, "Maxima z vice zaznamu", "Identifikace"},
        {2, 8, 4, "Maxima sumy", "Identifikace"},        {3, 12, 5, "Maximum stanice", "Identifikace"},
        {4, 5, 27, "Casove rozlozeni maxim", "Hodina"},   {6, 5, 27, "Casove rozlozeni maxim", "Hodina"},
        {7, 4, 32, "Maxima a teploty", "Datum"},          {8, 101, 4, "Denni diagramy", "Identifikace"},
        {9, 5, 30, "Denni diagramy soucet", "1.1.1997"},
    };
    for (const Case& c : cases) {
        const ReportGrid g = run(c.kind);
        EXPECT_EQ(g.columnCount(), c.columns) << c.kind;
        EXPECT_EQ(g.rowCount(), c.rows) << c.kind;
        EXPECT_EQ(ReportLayout(c.kind).title, QLatin1String(c.title));
        EXPECT_EQ(g.cell(0, 0), QLatin1String(c.header0)) << c.kind;
    }
    // The 101 columns of kind 8 are the identification and four blocks of 25 hours: Ip from column
    // 1, Ix from 26, In from 51 and ISx from 76. Hour h of a block is at its start + h - 1, so
    // ISx25 is 76 + 24 = 100.
    const ReportGrid dd = run(8);
    EXPECT_EQ(dd.cell(1, 0), QStringLiteral("Ip1"));
    EXPECT_EQ(dd.cell(26, 0), QStringLiteral("Ix1"));
    EXPECT_EQ(dd.cell(100, 0), QStringLiteral("ISx25"));
    EXPECT_EQ(dd.columnWidth(0), 160);
    EXPECT_EQ(dd.columnWidth(100), 50);
    const ReportGrid sum = run(9);
    EXPECT_EQ(sum.cell(0, 25), QStringLiteral("25"));
    EXPECT_EQ(row(run(1), 1), QStringList(7, QString())) << "kind 1 has its header only";
}

// Raw 0 and 255 are the ends of the range and show as Lo and Hi; 254 is still a number: 0.498 *
// 254 + 2.99 = 129.5 A. Phase maxima follow the same rule, with 100 giving 52.8.
TEST_F(ReportTest, LastStateShowsLoAndHiAtTheirLimits)
{
    write({rec("A", 100,
               [](DataRecord& r) {
                   r.setInstantaneousCurrent(1, 0);
                   r.setInstantaneousCurrent(2, 254);
                   r.setInstantaneousCurrent(3, 255);
                   r.setPhaseMaximum(1, 100);
                   r.setPhaseMaximum(2, 255);
                   r.setPhaseMaximum(3, 0);
               }),
           rec("B", 400)});
    // No station is chosen here: kind 0 takes its rows from the data file itself.
    const ReportGrid g = run(0);
    EXPECT_EQ(row(g, 1), (QStringList{"1400", "A", "100", FormatPackedDateTime(packed(1997, 11, 9, 8), 1), "   Lo",
                                      FormatReal(K1(100) * 254 + K0(100), 7, 1), "   Hi", "  52.8", "    Hi", "   Lo"}));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("B"));
    // The report leaves the data file on the last identification's last record.
    EXPECT_EQ(file.ChainIdentification, QStringLiteral("B"));
    // Records are numbered from 0, so B, the second in the file, is record 1.
    EXPECT_EQ(file.CurrentRecordNumber, 1);
    EXPECT_EQ(file.CurrentRecord.Identification(), QStringLiteral("B"));

    // A last record that cannot be read (the file cut short behind the program's back).
    QFile f(tmp.file(QStringLiteral("R.DB1")));
    // Record 0 stays whole and 100 bytes of record 1 remain. The index still lists B, so its row
    // is there, but reading the record fails and the row carries the error text instead of values.
    ASSERT_TRUE(f.resize(qint64(DataRecordSize) + 100));
    const ReportGrid cut = run(0);
    EXPECT_EQ(cut.cell(0, 2), QStringLiteral(" ???"));
    EXPECT_EQ(cut.cell(1, 2), QStringLiteral(" Chyba cteni souboru dat !"));
}

TEST_F(ReportTest, SumMaximaOnTheDiagramDate)
{
    // A record the report of 9 November 1997 can use. Slot s of the sum diagram holds the value s,
    // so the mean tells which slots went into it: 1 to 24 average 12.5 raw, 2 to 25 average 13.5.
    auto diagram = [](DataRecord& r) {
        r.setDailyDiagramDate(packed(1997, 11, 9, 12));
        r.setSumMaximum(300);
        r.setSumMaximumTime(packed(1997, 11, 8, 17, 30));
        for (int s = 1; s <= 25; ++s)
            r.setDailyDiagram(4, s, std::uint16_t(s));
        // class 1: 60 samples of which 3 x 10 unmeasured, class 2: 30 samples
        for (int p = 1; p <= 3; ++p) {
            r.setPhaseHistogram(p, 1, 20);
            r.setPhaseHistogram(p, 2, 10);
        }
        r.setUnmeasuredSamples(10);
    };
    // One record for each case: A is plain, B has its diagram shifted by one slot, C keeps the
    // January date and has nothing on the asked day, D has no primary current, and E has the date
    // but a sum maximum of 0.
    write({rec("A", 100, diagram), rec("B", 100,
                                       [&](DataRecord& r) {
                                           diagram(r);
                                           r.setSumMaximumShift(1);
                                       }),
           rec("C"), rec("D", 0, diagram),
           rec("E", 100, [](DataRecord& r) {
               // E has midnight and the others noon as time of the diagram date, yet both are
               // found: the report compares the day alone.
               r.setDailyDiagramDate(packed(1997, 11, 9));
               // Three samples less 3 x 1 unmeasured leave none. The mean must then come out as
               // 0.0, not as a division by zero.
               r.setPhaseHistogram(1, 1, 3);
               r.setUnmeasuredSamples(1);
           })});
    // The powers cover a number, a text that is no number, zero and an empty text. X is not in the
    // data file.
    chosen = {{"A", "400"}, {"B", "abc"}, {"C", "0"}, {"D", ""}, {"E", "250"}, {"X", "1"}};
    const ReportGrid g = run(2, 9, 11, 1997);
    // 0.498 * 300 = 149.4 A. Station A's power of 400 allows 400 / 0.23 = 1739.1 A, so its share
    // in column 3 is 8.6 %.
    const double I = K1(100) * 300;
    // N: class 1 (60 - 30) / 3 = 10, class 2 30 / 3 = 10; S = 30 x 5 + 30 x 15 = 600
    const double m = 600.0 * 100 / (20 * 100);
    double mean = 0;
    for (int s = 1; s <= 24; ++s)
        mean += K1(100) * s;
    // B's shift of 1 moves the 24 hours to slots 2 to 25. With K1(100) = 0.498 its mean is 13.5 *
    // 0.498 = 6.7 A, against 6.2 A for A.
    double shifted = 0;
    for (int s = 2; s <= 25; ++s)
        shifted += K1(100) * s;
    EXPECT_EQ(row(g, 1), (QStringList{"A", FormatPackedDateTime(packed(1997, 11, 8, 17, 30), 1), FormatReal(I, 6, 1),
                                      FormatReal(I / (400 / 0.23) * 100, 5, 1), FormatReal(I / 300 * 100, 5, 1),
                                      FormatReal(mean / 24, 7, 1), FormatReal(m, 6, 1), ""}));
    EXPECT_EQ(g.cell(3, 2), FormatReal(I / (1 / 0.23) * 100, 5, 1)) << "a power that is no number counts as 1";
    EXPECT_EQ(g.cell(5, 2), FormatReal(shifted / 24, 7, 1));
    // A station without a record on the asked date keeps its row and says so in the date column.
    EXPECT_EQ(row(g, 3).mid(0, 3), (QStringList{"C", "Nem", ""}));
    EXPECT_EQ(g.cell(4, 4), QStringLiteral("  ---")) << "no primary current: no percentage of it";
    EXPECT_EQ(g.cell(2, 5), QStringLiteral("   Lo"));
    EXPECT_EQ(g.cell(3, 5), QString()) << "no current, no percentages";
    EXPECT_EQ(g.cell(6, 5), QStringLiteral("   0.0")) << "only unmeasured samples";
    EXPECT_EQ(row(g, 6), (QStringList{"X", "", "", "", "", "", "", ""})) << "a station not in the data file";
    // The list is compared as a whole: the missing X gives one warning, and the odd powers and
    // missing values of the others give none.
    EXPECT_EQ(warnings, QStringList{"Identifikace X nenalezena !"});
}

TEST_F(ReportTest, StationMaximumOverAllRecordsWithTotalsAndShares)
{
    // Makes the callback for one record. The values are captured by copy, because the inner
    // function runs after this one has returned. The histogram count goes into class 3 of all
    // three phases.
    auto period = [](int max, int day, double hist) {
        return [=](DataRecord& r) {
            r.setSumMaximum(std::uint16_t(max));
            r.setSumMaximumTime(packed(1997, 10, day, 12, 0));
            for (int p = 1; p <= 3; ++p)
                r.setPhaseHistogram(p, 3, hist);
            r.setUnmeasuredSamples(59);
            r.setRawSampleSum(60000);
        };
    };
    // A's chain is records 0, 2 and 3, with B between them, so the report has to follow the chain
    // and cannot read neighbouring records.
    write({rec("A", 100, period(200, 1, 4000)), rec("B", 100, period(0, 1, 0)), rec("A", 100, period(200, 2, 1000)),
           rec("A", 200, period(150, 3, 0))});
    chosen = {{"A", "230"}, {"B", "100"}};
    const ReportGrid g = run(3);
    // The highest maximum in amperes: 150 at P 200 beats 200 at P 100.
    const double I = K1(200) * 150;
    EXPECT_EQ(g.cell(2, 1), FormatReal(I, 6, 1));
    EXPECT_EQ(g.cell(1, 1), FormatPackedDateTime(packed(1997, 10, 3, 12, 0), 1));
    // Class 3: 3 x (4000 + 1000) samples, N = 5000; each record weighted by its own P.
    const double m = (3.0 * 4000 * 25 * 100 + 3.0 * 1000 * 25 * 100) / (5000.0 * 100);
    EXPECT_EQ(g.cell(4, 1), FormatReal(m, 6, 1));
    // Unmeasured samples are taken off the measuring time: 5000 - 177 = 4823 minutes, which is 3
    // days, 8 hours and 23 minutes, written "3.8:23".
    EXPECT_EQ(g.cell(7, 1), StationReports::DurationText(5000 - 3 * 59));
    // The unmeasured time adds up over the chain: 3 records of 59 minutes are 177 minutes, or 2
    // hours 57.
    EXPECT_EQ(g.cell(8, 1), QStringLiteral("0.2:57"));
    // Each record's sample sum is scaled with its own primary current before adding: 0.498 + 0.498
    // + 0.996 = 1.992 after the division by 60000, shown with two decimals as 1.99.
    const double charge = (K1(100) + K1(100) + K1(200)) * 60000;
    EXPECT_EQ(g.cell(10, 1), FormatReal(charge / 60000, 6, 2));
    EXPECT_EQ(g.cell(9, 1), FormatReal(charge / 60000 * 238, 6, 1));
    // A maximum of 0 is shown as a value but has no date, and without samples there is no mean
    // either.
    EXPECT_EQ(row(g, 2).mid(0, 5), (QStringList{"B", "", "   0.0", "", ""}));
    EXPECT_EQ(g.cell(0, 3), QStringLiteral("SOUCET......"));
    // B has no samples, so the mean in the total row equals A's own.
    EXPECT_EQ(g.cell(4, 3), FormatReal(m, 6, 1));
    // The shares are parts of the total: A has all of it, and B gets 0.0 rather than an empty
    // cell.
    EXPECT_EQ(g.cell(5, 1), QStringLiteral("100.0"));
    EXPECT_EQ(g.cell(5, 2), QStringLiteral(" 0.0"));

    // Two equal maxima: the first in chain order keeps its date.
    write({rec("A", 100, period(200, 5, 1)), rec("A", 100, period(200, 6, 1))});
    // The replaced file needs a new choice as well: B is no longer in it and would add a warning.
    chosen = {{"A", "1"}};
    EXPECT_EQ(run(3).cell(1, 1), FormatPackedDateTime(packed(1997, 10, 5, 12, 0), 1));

    struct Duration {
        long long minutes;
        const char* text;
    };
    // Days, hours and minutes are written without leading zeros: 4000 = 2 * 1440 + 18 * 60 + 40
    // gives "2.18:40", and a full day gives "1.0:0".
    for (const Duration& d : {Duration{4000, "2.18:40"}, Duration{59, "0.0:59"}, Duration{1440, "1.0:0"}})
        EXPECT_EQ(StationReports::DurationText(d.minutes), QLatin1String(d.text));
}

TEST_F(ReportTest, TheIndexCursorEndsOnTheLastStationFound)
{
    write({rec("A"), rec("B"), rec("A"), rec("C")});
    // X stands last on purpose: the search for it fails and must not disturb what the search for A
    // left behind.
    chosen = {{"B", "400"}, {"A", "400"}, {"X", "400"}};
    for (int kind : {2, 3, 5, 8}) {
        // Set before each kind, so that no kind starts from the position the previous one left.
        store.indexTable().first();
        run(kind);
        EXPECT_EQ(store.indexTable().stringValue(QStringLiteral("Identifikace")), QStringLiteral("A")) << kind;
        // The chain has to belong to the same station as the cursor: A has records 0 and 2, hence
        // a count of 2 and a last record of 2.
        EXPECT_EQ(file.ChainCount, 2) << kind;
        EXPECT_EQ(file.LastRecord, 2) << kind;
    }
    // Nothing found: the cursor stays where the report put it, on the first row.
    chosen = {{"X", "400"}};
    // The cursor starts on C, the last row, so finding it on A afterwards shows that the report
    // moved it.
    store.indexTable().last();
    run(3);
    EXPECT_EQ(store.indexTable().stringValue(QStringLiteral("Identifikace")), QStringLiteral("A"));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Identifikace X nenalezena !")));
}

// A last chosen station the data file does not hold leaves the data file on the chain of
// the last station found, name and numbers together, and the sum report's header names it.
TEST_F(ReportTest, AfterAMissingStationTheChainIsTheLastOneFound)
{
    write({rec("A"), rec("B"), rec("A"), rec("C")});
    chosen = {{"A", "400"}, {"B", "400"}, {"X", "400"}};
    // Kinds 0 and 1 are left out of this loop over the kinds that work on the chosen stations.
    for (int kind : {2, 3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(kind);
        // Warnings collect in the fixture over all runs; without this the comparison with a single
        // warning would fail from the second kind on.
        warnings.clear();
        const ReportGrid g = run(kind);
        EXPECT_EQ(file.ChainIdentification, QStringLiteral("B"));
        // B has a single record, number 1, so first and last agree. A's numbers would be 0 and 2
        // with a count of 2, so a mixture of two chains would show here.
        EXPECT_EQ(file.FirstRecord, 1);
        EXPECT_EQ(file.LastRecord, 1);
        EXPECT_EQ(file.ChainCount, 1);
        EXPECT_EQ(warnings, QStringList{"Identifikace X nenalezena !"});
        if (kind == 9)
            EXPECT_EQ(g.cell(1, 0), QStringLiteral("B"));
        if (kind == 2 || kind == 3 || kind == 8)
            EXPECT_EQ(g.cell(0, 3), QStringLiteral("X")) << "the missing station's row keeps its name";
    }
}

TEST_F(ReportTest, HoursOfTheMaxima)
{
    // Sets the hours of the three phase maxima and of the sum maximum. A negative h3 leaves phase
    // 3 without a time, and the sum's minute 59 checks that minutes do not round the hour up. The
    // day goes into the diagram date, by which kind 4 selects.
    auto at = [](int h1, int h2, int h3, int hs, int day = 1) {
        return [=](DataRecord& r) {
            r.setDailyDiagramDate(packed(1997, 1, day));
            r.setPhaseMaximumTime(1, packed(1997, 1, 1, h1, 10));
            r.setPhaseMaximumTime(2, packed(1997, 1, 1, h2, 10));
            if (h3 >= 0)
                r.setPhaseMaximumTime(3, packed(1997, 1, 1, h3, 10));
            r.setSumMaximumTime(packed(1997, 1, 1, hs, 59));
        };
    };
    write({rec("A", 100, at(14, 14, 14, 14)), rec("A", 100, at(0, 23, -1, 0, 2)), rec("B", 100, at(5, 5, 5, 5))});
    chosen = {{"A", "1"}, {"B", "1"}};
    // With the default date of 1 January, A's second record, dated the 2nd, is left out. Hour h
    // stands in row h + 1, so 14 is in row 15, and row 26 holds the totals: two records in each
    // column.
    const ReportGrid byDate = run(4);
    EXPECT_EQ(row(byDate, 15), (QStringList{"14", "1", "1", "1", "1"}));
    EXPECT_EQ(row(byDate, 6), (QStringList{"5", "1", "1", "1", "1"}));
    EXPECT_EQ(row(byDate, 26), (QStringList{"", "2", "2", "2", "2"}));
    // Kind 6 takes all records whatever their date, so the totals rise to 3. A missing phase 3
    // time counts as hour 0.
    const ReportGrid all = run(6);
    EXPECT_EQ(row(all, 1), (QStringList{"0", "1", "0", "1", "1"})) << "midnight, and a phase 3 of no time";
    EXPECT_EQ(row(all, 24), (QStringList{"23", "0", "1", "0", "0"}));
    EXPECT_EQ(row(all, 26), (QStringList{"", "3", "3", "3", "3"}));
    chosen = {{"B", "1"}};
    EXPECT_EQ(row(run(5), 26), (QStringList{"", "1", "1", "1", "1"}));

    // A damaged record with an hour above 24 is not counted; the report goes on.
    QFile f(tmp.file(QStringLiteral("R.DB1")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    DataRecord damaged = rec("B", 100, at(5, 5, 5, 5));
    // The hour lies in the bits from 11 up. OR-ing 31 over the 5 already there sets all five bits,
    // which gives hour 31, a value packed() is not asked to make.
    damaged.setSumMaximumTime(packed(1997, 1, 1, 5) | (31u << 11));
    // B is the third record, so it starts after two whole ones. It is overwritten on disk while
    // the data file is open, and the report has to read it again to see the change.
    ASSERT_TRUE(f.seek(2 * qint64(DataRecordSize)));
    f.write(reinterpret_cast<const char*>(damaged.data()), qint64(DataRecordSize));
    // Closing writes out what QFile still buffers; without it the report could read the old
    // record.
    f.close();
    // Only the sum maximum has the bad hour, so its column drops to 0, while the three phases of
    // the same record are still counted.
    EXPECT_EQ(row(run(5), 26), (QStringList{"", "1", "1", "1", "0"}));
}

TEST_F(ReportTest, TemperaturesBesideTheDaysOfTheSumMaxima)
{
    // The diagram date is the date the report is asked for, while the maximum itself lies in
    // October. The report counts by day of the month, so these maxima stand beside the November
    // rows of the query.
    auto onDay = [](int day, int max) {
        return [=](DataRecord& r) {
            r.setDailyDiagramDate(packed(1997, 11, 9));
            r.setSumMaximum(std::uint16_t(max));
            r.setSumMaximumTime(packed(1997, 10, day, 18));
        };
    };
    write({rec("A", 100, onDay(31, 10)), rec("B", 100, onDay(31, 5)), rec("C", 100, onDay(3, 0))});
    chosen = {{"A", "1"}, {"B", "1"}, {"C", "1"}};
    // emplace() opens the query with no rows yet. It gets 30 rows, one fewer than the report's 31
    // days, with the temperature d % 7 - 2: the 1st has -1 and the 30th has 0.
    query3.emplace();
    for (int d = 1; d <= 30; ++d)
        query3->push_back({QStringLiteral("%1.11.1997").arg(d, 2, 10, QLatin1Char('0')), QString::number(d % 7 - 2)});
    const ReportGrid g = run(7, 9, 11, 1997);
    EXPECT_EQ(row(g, 1), (QStringList{"01.11.1997", "-1", "0", ""}));
    EXPECT_EQ(row(g, 30), (QStringList{"30.11.1997", "0", "0", ""}));
    // A and B both have their maximum on the 31st, a day the query does not reach. The count goes
    // by the row number, so it is 2 although the date beside it is the 30th.
    EXPECT_EQ(row(g, 31), (QStringList{"30.11.1997", "0", "2", ""})) << "the last row repeats; the 31st counts";
    EXPECT_EQ(g.cell(2, 3), QStringLiteral("0")) << "a sum maximum of 0 is not counted";
    EXPECT_FALSE(query3.has_value()) << "the report closes the query";
    // The query was closed by the first run, so the second has no dates or temperatures, yet the
    // counts are still filled in.
    const ReportGrid empty = run(7, 9, 11, 1997);
    EXPECT_EQ(row(empty, 1), (QStringList{"", "", "0", ""}));
}

TEST_F(ReportTest, DailyDiagramsOfEachStationAndTheirSum)
{
    // Sets hour 1 of the three phases. With the shift, status bit 0x20 is set and the values go
    // one slot further, so the hour stays the same. Row 4, the sum, always gets raw 100 in slot 3.
    auto hours = [](int shifted, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        return [=](DataRecord& r) {
            r.setRecordStatusBits(shifted ? 0x20 : 0);
            r.setDailyDiagram(1, 1 + shifted, a);
            r.setDailyDiagram(2, 1 + shifted, b);
            r.setDailyDiagram(3, 1 + shifted, c);
            r.setDailyDiagram(4, 3, 100);
        };
    };
    // A has one record with currents and one shifted record of zeros, which makes its highest,
    // mean and lowest value of hour 1 differ.
    write({rec("A", 100, hours(0, 100, 50, 0)), rec("A", 100, hours(1, 0, 0, 0)), rec("B", 100, hours(0, 10, 0, 0))});
    chosen = {{"A", "1"}, {"B", "1"}};
    const ReportGrid g = run(8);
    // Each phase with a current brings its own offset. The third phase is 0 and adds nothing, not
    // even K0.
    const double v = (K1(100) * 100 + K0(100)) + (K1(100) * 50 + K0(100));
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("A"));
    EXPECT_EQ(g.cell(26, 1), QStringLiteral("  80.7")) << "(49.8 + 2.99) + (24.9 + 2.99)";
    // The mean is over both of A's records, zeros included: 80.68 / 2 = 40.3.
    EXPECT_EQ(g.cell(1, 1), FormatReal(v / 2, 6, 1));
    EXPECT_EQ(g.cell(51, 1), QStringLiteral("   0.0")) << "an hour of zeros is a sum of 0";
    // Column 76 is hour 1 of the sum block, so 78 is hour 3. The sum row is scaled without the
    // offset: 49.8, not 52.8.
    EXPECT_EQ(g.cell(78, 1), FormatReal(K1(100) * 100, 6, 1)) << "row 4 slot 3 is hour 3";
    EXPECT_EQ(g.cell(25, 1), QStringLiteral("   0.0"));
    EXPECT_EQ(g.cell(75, 1), QString()) << "hour 25 has no lowest current";
    EXPECT_EQ(g.cell(100, 1), QStringLiteral("   0.0"));

    const ReportGrid sum = run(9);
    EXPECT_EQ(sum.cell(0, 0), QStringLiteral("1.1.1997"));
    EXPECT_EQ(sum.cell(1, 0), QStringLiteral("B")) << "the last station processed";
    // The stations are added hour by hour: A's 80.68 and B's 4.98 + 2.99 = 7.97 make 88.65 A
    // before rounding.
    EXPECT_EQ(sum.cell(1, 1), FormatReal(v + K1(100) * 10 + K0(100), 6, 1));
    EXPECT_EQ(sum.cell(1, 25), QStringLiteral("   0.0"));

    // A station the data file does not hold ends the report of kind 8.
    chosen = {{"A", "1"}, {"X", "1"}, {"B", "1"}};
    // B stands after X and is in the data file, yet it gets no row, since the report stops at X.
    // Row 2 keeps the name X with no values behind it.
    const ReportGrid ended = run(8);
    EXPECT_EQ(ended.cell(0, 2), QStringLiteral("X"));
    EXPECT_EQ(ended.cell(1, 2), QString());
    EXPECT_EQ(ended.cell(0, 3), QString());
}

// ------------------------------------------------------------------ save, copy, print

TEST(ReportGridFiles, VytextHoldsEveryCellFollowedByASemicolon)
{
    ReportGrid g;
    g.setColumnCount(3);
    g.setRowCount(3);
    g.setCell(0, 0, QStringLiteral("Identifikace"));
    g.setCell(1, 0, QStringLiteral("Datum"));
    g.setCell(0, 1, QStringLiteral("Hořice"));
    g.setCell(2, 1, QStringLiteral("12.5"));
    // Empty cells keep their semicolon, so each line has as many as the grid has columns, and a
    // blank row is still written. \xF8 is ř in Windows-1250; the "i" after it is no hex digit, so
    // this literal needs no split.
    EXPECT_EQ(GridSaveText(g), QByteArray("Identifikace;Datum;;\r\nHo\xF8ice;;12.5;\r\n;;;\r\n"));
}

TEST(ReportGridFiles, TheClipboardTakesTheHeaderAndTheRange)
{
    ReportGrid g;
    g.setColumnCount(6);
    g.setRowCount(8);
    // Each cell names its own place, column letter and row number, so a copied text shows which
    // cells it came from.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c)
            g.setCell(c, r, QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(r));
    g.setCell(3, 4, QString());
    QStringList warned;
    const auto warn = [&](const QString& t) { warned << t; };
    // The selection is left, top, right, bottom, both ends included. A single cell is what a grid
    // has when nothing was marked, hence the whole grid is copied.
    g.selection = {1, 2, 1, 2}; // one cell: everything but the header row
    const QString all = GridCopyText(g, warn);
    EXPECT_TRUE(all.startsWith(QStringLiteral("a0\tb0\tc0\td0\te0\tf0\t\r\na1\t")));
    EXPECT_EQ(all.count(QStringLiteral("\r\n")), 8);
    g.selection = {2, 3, 4, 5};
    // Columns c to e of the header come first, then rows 3 to 5. The emptied d4 leaves two TABs
    // together, so the later columns stay in place.
    EXPECT_EQ(GridCopyText(g, warn), QStringLiteral("c0\td0\te0\t\r\nc3\td3\te3\t\r\nc4\t\te4\t\r\nc5\td5\te5\t\r\n"));
    EXPECT_TRUE(warned.isEmpty());

    ReportGrid big;
    big.setColumnCount(2);
    big.setRowCount(400);
    for (int r = 0; r < 400; ++r)
        big.setCell(0, r, QString(98, QLatin1Char('x')));
    const QString capped = GridCopyText(big, warn);
    EXPECT_EQ(warned, QStringList{"Upravena delka prenosu na 32kB!"});
    // Each line is 98 + 2 TABs + CR LF = 102 characters; the text ends after the first
    // line that takes it past 31600.
    EXPECT_EQ(capped.size(), 310 * 102);
}

TEST(ReportGridFiles, PrintedPagesRepeatTheHeaderInColumnGroups)
{
    ReportGrid g;
    g.setColumnCount(101);
    g.setRowCount(10);
    for (int c = 0; c < 101; ++c)
        g.setCell(c, 0, QStringLiteral("H%1").arg(c));
    for (int r = 1; r < 10; ++r)
        g.setCell(0, r, QStringLiteral("0007 T%1").arg(r));
    // 10 units a character, a text 10 high: a line is 16; the page holds one data row.
    const auto width = [](const QString& t) { return int(t.size()) * 10; };
    // The heights add up to 90, enough for the fixed parts of a page and one data row. Nine data
    // rows therefore need nine pages down, and 101 columns do not fit a width of 1000 in one
    // group.
    const GridPrintLayout l = LayoutGridPrint(g, 1000, 16 + 16 + 2 * 16 + 16 + 10, 1, 1, 10, 10, width);
    EXPECT_EQ(l.lh, 16);
    EXPECT_EQ(l.rowsPerPage, 1);
    EXPECT_EQ(l.pagesDown, 9);
    EXPECT_GT(l.groups, 1);
    EXPECT_EQ(l.columns.front().leftEdge, 10);
    // A page lower than a single line still gets one row; with 0 rows a page the grid would not
    // come to an end.
    const GridPrintLayout tiny = LayoutGridPrint(g, 1000, 10, 1, 1, 10, 10, width);
    EXPECT_EQ(tiny.rowsPerPage, 1) << "at least one row a page";

    // A report's grid has a row for every record and a column for every station it can
    // name: the whole grid prints to its last row and last column with a text (a blank
    // is none), a selection as it is, and an empty grid one cell.
    ReportGrid report = g;
    report.setRowCount(40);
    report.setColumnCount(105);
    // Blanks are placed beyond the last real texts, at row 12 and at column 103. They must not
    // widen the printed range, which ends at row 9 and column 100.
    report.setCell(5, 12, QStringLiteral("   "));
    report.setCell(103, 0, QStringLiteral(" "));
    const GridPrintLayout whole = LayoutGridPrint(report, 1000, 16 * 8, 1, 1, 10, 10, width);
    EXPECT_EQ(whole.range.bottom, 9);
    EXPECT_EQ(whole.pagesDown, 3);
    EXPECT_EQ(whole.range.right, 100);
    EXPECT_EQ(whole.columns.back().column, 100);
    // A marked range is printed in full, empty rows and columns included, unlike the whole grid.
    report.selection = {0, 2, 103, 30};
    const GridPrintLayout chosen = LayoutGridPrint(report, 1000, 16 * 8, 1, 1, 10, 10, width);
    EXPECT_EQ(chosen.range.bottom, 30);
    EXPECT_EQ(chosen.range.right, 103);
    ReportGrid empty;
    empty.setColumnCount(3);
    empty.setRowCount(20);
    const GridPrintLayout none = LayoutGridPrint(empty, 1000, 16 * 8, 1, 1, 10, 10, width);
    // A grid without any text shrinks to one cell, and so to one page, instead of an empty range.
    EXPECT_EQ(none.range.bottom, none.range.top);
    EXPECT_EQ(none.range.right, none.range.left);
    EXPECT_EQ(none.pagesDown, 1);

    TempFolder tmp;
    platform::setPrintToPdf(tmp.file(QStringLiteral("grid.pdf")));
    QString error;
    EXPECT_TRUE(PrintGrid(QFont(QStringLiteral("Liberation Sans"), 10), g, QStringLiteral("Přehled okamžitých hodnot"),
                          QString(), 1, 1, nullptr, &error))
        << error.toStdString();
    // The PDF target stays set until an empty name takes it away, so it is reset before the next
    // check.
    platform::setPrintToPdf(QString());
    EXPECT_TRUE(testsupport::readFile(tmp.file(QStringLiteral("grid.pdf"))).startsWith("%PDF"));
}

// The text of each page of a PDF, as pdftotext reads it.
QStringList pdfPages(const QString& pdf)
{
    QStringList pages;
    // The number of pages is not known beforehand: the loop ends at the first page pdftotext
    // reports an error for. If the program cannot be started the result is an empty list.
    for (int page = 1;; ++page) {
        QProcess p;
        // The same first and last page picks out one page, -layout keeps the columns side by side,
        // and the final "-" sends the text to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                              QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            break;
        pages << QString::fromUtf8(p.readAllStandardOutput());
    }
    return pages;
}

// A daily-diagram report's grid (kind 8: more columns than a page is wide) of rows rows,
// the header in row 0.
ReportGrid dailyDiagramGrid(int rows)
{
    ReportGrid g;
    const ReportKindLayout layout = ReportLayout(8);
    // The widths of the report's own layout give the number of columns, so the test grid follows
    // the layout of kind 8.
    g.setColumnCount(int(layout.widths.size()));
    g.setRowCount(rows);
    for (int c = 0; c < g.columnCount(); ++c)
        g.setCell(c, 0, layout.header[c]);
    for (int r = 1; r < rows; ++r) {
        // Column 0 holds the row's number, by which the print test tells which rows landed on
        // which page.
        g.setCell(0, r, QStringLiteral("%1 T1 ST").arg(r, 4, 10, QLatin1Char('0')));
        for (int c = 1; c < g.columnCount(); ++c)
            g.setCell(c, r, QStringLiteral("  12.5"));
    }
    return g;
}

TEST(ReportGridFiles, APrintedDailyDiagramGridGoesDownAndAcrossWithItsHeaderOnEveryPage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // 149 data rows do not fit one page, so the pages have to go down as well as across.
    const ReportGrid g = dailyDiagramGrid(150);
    TempFolder tmp;
    const QString pdf = tmp.file(QStringLiteral("diagrams.pdf"));
    platform::setPrintToPdf(pdf);
    QString error;
    const bool printed = PrintGrid(QFont(QStringLiteral("Liberation Sans"), 10), g, QStringLiteral("Denni diagramy"),
                                   QStringLiteral("1.1.1997"), 1, 1, nullptr, &error);
    // Reset before the ASSERT, which leaves the test on failure and would otherwise keep later
    // tests printing into this file.
    platform::setPrintToPdf(QString());
    ASSERT_TRUE(printed) << error.toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 4) << "two pages down in at least two column groups";
    // Pages go down a group first, then to the next group.
    const auto label = [](const QString& text) {
        // The page label is "group/page". The date in the subtitle is written with dots and cannot
        // be taken for it.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)/(\\d+)")).match(text);
        return m.hasMatch() ? m.captured(0) : QString();
    };
    EXPECT_EQ(label(pages[0]), QStringLiteral("1/1"));
    EXPECT_EQ(label(pages[1]), QStringLiteral("1/2"));
    int secondGroup = -1;
    for (int i = 0; i < pages.size(); ++i)
        if (label(pages[i]) == QStringLiteral("2/1"))
            secondGroup = i;
    // Index 0 and 1 are pages 1/1 and 1/2, so the second group can start at index 2 at the
    // earliest.
    ASSERT_GT(secondGroup, 1);
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Denni diagramy")));
        EXPECT_TRUE(pages[i].contains(QRegularExpression(QStringLiteral("\\b(Ip|Ix|In|ISx)\\d+\\b"))))
            << "the header row of the page's columns";
        // The identification is column 0 and belongs to the first group alone; it is not repeated
        // beside the later columns.
        EXPECT_EQ(pages[i].contains(QStringLiteral("Identifikace")), i < secondGroup);
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Ip1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Ip1"))) << "the header row again on the next page down";
    // The blank after Ip1 matters: without it Ip10 to Ip19 would match too, and those may well
    // stand in the second group.
    EXPECT_FALSE(pages[secondGroup].contains(QStringLiteral("Ip1 ")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("0001 T1 ST")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("0149 T1 ST")));
    EXPECT_FALSE(pages[secondGroup].contains(QStringLiteral("0001 T1 ST"))) << "no fixed column";
    EXPECT_TRUE(pages.last().contains(QStringLiteral("ISx25")));
    // The page before the second group is the last one down, so it must hold the last data row,
    // 149.
    EXPECT_TRUE(pages[secondGroup - 1].contains(QStringLiteral("0149 T1 ST")));
}

// The report window's font is 13 pixels; on a printer of 1200 dots per inch 13 dots are
// less than a point: the printout keeps the screen's proportions instead.
TEST(ReportGridFiles, TheWindowsPixelFontPrintsAtTheScreensSizeAcrossPages)
{
    if (!testsupport::canReadPdf())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QFont pixels(QStringLiteral("Liberation Sans"));
    pixels.setPixelSize(13);
    pixels.setBold(true);
    // 13 pixels at the screen's 96 per inch are 13 * 72 / 96 = 9.75 points. A font already given
    // in points is left as it is.
    EXPECT_DOUBLE_EQ(PrinterFontOf(pixels).pointSizeF(), 9.75);
    EXPECT_TRUE(PrinterFontOf(pixels).bold());
    EXPECT_EQ(PrinterFontOf(QFont(QStringLiteral("Liberation Sans"), 10)).pointSize(), 10) << "points stay";

    const ReportGrid g = dailyDiagramGrid(80);
    TempFolder tmp;
    const QString pdf = tmp.file(QStringLiteral("pixels.pdf"));
    platform::setPrintToPdf(pdf);
    QString error;
    const bool printed = PrintGrid(pixels, g, QStringLiteral("Přehled okamžitých hodnot"), QString(), 1, 1, nullptr, &error);
    platform::setPrintToPdf(QString());
    ASSERT_TRUE(printed) << error.toStdString();
    const std::vector<testsupport::PdfPage> pages = testsupport::readPdf(pdf);
    ASSERT_GE(pages.size(), 4u) << "two pages down in at least two column groups";
    QStringList labels;
    for (const testsupport::PdfPage& page : pages) {
        // 9.75 points of Liberation Sans make boxes about 10.9 points high.
        for (const testsupport::PdfWord& w : page.words)
            ASSERT_NEAR(w.height(), 10.9, 0.5) << w.text.toStdString();
        // The title leads the words of each page; its height on the page is then the reference for
        // the label.
        EXPECT_EQ(page.words.front().text, QStringLiteral("Přehled"));
        // The label "group/page" at the page's right edge, on the title's line.
        const auto label = std::find_if(page.words.begin(), page.words.end(), [](const testsupport::PdfWord& w) {
            return QRegularExpression(QStringLiteral("^\\d+/\\d+$")).match(w.text).hasMatch();
        });
        ASSERT_NE(label, page.words.end());
        // The label must begin in the last tenth of the page's width, and on the same line as the
        // title to within half a point.
        EXPECT_GT(label->xMin, page.width * 0.9);
        EXPECT_NEAR(label->yMin, page.words.front().yMin, 0.5);
        labels << label->text;
        EXPECT_TRUE(page.text().contains(QRegularExpression(QStringLiteral("\\b(Ip|Ix|In|ISx)\\d+\\b"))))
            << "the header row of the page's columns";
    }
    EXPECT_EQ(labels.mid(0, 2), (QStringList{QStringLiteral("1/1"), QStringLiteral("1/2")}));
    EXPECT_TRUE(labels.contains(QStringLiteral("2/1")));
    EXPECT_TRUE(testsupport::pdfReadabilityFaults(pages).isEmpty())
        << testsupport::pdfReadabilityFaults(pages).join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReportTest, TheWindowSavesVytextAndAFailedSaveKeepsTheOldFile)
{
    write({rec(QStringLiteral("Hořice"))});
    Tposlstav01 w;
    StationReports r = reports();
    w.vytvor(0, r, 1, 1, 1997);
    EXPECT_EQ(w.StringGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("V.c."));
    // Row 0 of the report grid is the header of the table widget, so grid row 1 is widget row 0.
    // The widget also takes the row first, where cell() takes the column first.
    EXPECT_EQ(w.StringGrid1->item(0, 1)->text(), QStringLiteral("Hořice"));
    const QString old = QDir::currentPath();
    TempFolder here;
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    w.Button1Click();
    const QByteArray saved = testsupport::readFile(here.file(QStringLiteral("vytext.txt")));
    EXPECT_EQ(saved, GridSaveText(w.grid()));
    EXPECT_TRUE(saved.contains("Ho\xF8ice;"));
    // A failing write: the message names the file, the old file stays whole.
    platform::setAtomicWriteFault([](const QString&) { return int(platform::ioDiskWriteError); });
    // The cell is changed so that a write which did get through would leave a file different from
    // the first one.
    w.grid().setCell(0, 1, QStringLiteral("changed"));
    w.Button1Click();
    platform::setAtomicWriteFault(nullptr);
    ASSERT_TRUE(QDir::setCurrent(old));
    // One message for two saves: the successful one says nothing.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("vytext.txt")));
    EXPECT_EQ(testsupport::readFile(here.file(QStringLiteral("vytext.txt"))), saved);
}

TEST(ReportPreDialog, PresetsFieldsAndOk)
{
    AppContext ctx;
    Tsdruzvyb1 pre(ctx);
    EXPECT_EQ(pre.ComboBox1->currentText(), QStringLiteral("16.10.1997"));
    // isVisibleTo() asks whether the field would show once its dialog does. The dialog is not
    // shown in this test, so isVisible() would be false in any case.
    EXPECT_FALSE(pre.SpinEdit1->isVisibleTo(&pre));
    std::vector<int> opened;
    // The hook takes the place of opening a report and records the kind and date, so no data file
    // is needed.
    pre.openReport = [&](int kind, int d, int m, int y, QWidget*) { opened = {kind, d, m, y}; };
    pre.PendingReportKind = 2;
    pre.Button1Click();
    EXPECT_EQ(opened, (std::vector<int>{2, 1, 1, 1997})) << "'posledni' still uses the hidden date";
    pre.RadioGroup1Click(1);
    EXPECT_TRUE(pre.SpinEdit1->isVisibleTo(&pre));
    EXPECT_FALSE(pre.SpinEdit4->isVisibleTo(&pre));
    // The test calls the handler itself after choosing the entry. Entry 3 puts 9, 11 and 1997 into
    // the day, month and year fields.
    pre.ComboBox1->setCurrentIndex(3);
    pre.ComboBox1Change();
    pre.Button1Click();
    EXPECT_EQ(opened, (std::vector<int>{2, 9, 11, 1997}));
    pre.SpinEdit2->setText(QStringLiteral("x"));
    pre.SpinEdit3->setText(QStringLiteral("3000"));
    pre.Button1Click();
    // The month "x" reads as 1, while the year 3000 goes through unchanged, because OK does not
    // apply the range.
    EXPECT_EQ(opened, (std::vector<int>{2, 9, 1, 3000})) << "no number reads as the minimum; the range waits for leaving";
}

} // namespace
