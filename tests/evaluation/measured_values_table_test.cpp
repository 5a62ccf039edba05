/*
 * Checks how the raw numbers of a stored record become the texts of the measured values table, and
 * how those texts become printed lines. A test starts from freshTable(), which has the labels and
 * titles, varies fixtureRecord() and the settings, calls Fill and compares cells; PrintLines then
 * lays out what the last Fill left. Several tests fill one table repeatedly to see that leftovers
 * of the previous record or settings are replaced. Raw readings turn into amperes by a linear
 * scale, and readings at the ends of the range show as Lo or Hi.
 */
#include "evaluation/measured_values_table.h"

#include "core/number_text.h"
#include "core/qt_translation.h"
#include "platform/clock.h"
#include "support/numbered_texts.h"
#include "support/packed_time.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <random>

namespace {

using testsupport::packed;

// The text that stands at number n once the numbered texts are loaded, so an expected cell names
// the text number it came from.
QString T(int n) { return QStringLiteral("T%1").arg(n); }

// A record of P = 100 A: K1 = 0.498, K0 = 2.99 (as their six-byte reals).
DataRecord fixtureRecord()
{
    DataRecord r;
    r.setIdentification(QStringLiteral("TR-Žilina"));
    r.setSerialNumber(1301);
    r.setPrimaryCurrent(100);
    r.setPeriodStart(packed(1997, 3, 5, 13, 30, 0));
    r.setPeriodEnd(packed(1997, 3, 12, 14, 30, 0));
    r.setDailyDiagramDate(packed(1997, 3, 11));
    r.setNote(QStringLiteral("poznámka"));
    r.setHistogramSamples(10000);
    r.setUnmeasuredSamples(60);
    // The phases get different values so that a mixed-up phase shows: maxima 100, 200 and 300,
    // days 7 to 9 March, minutes 11 to 13, durations 21 to 23. The 300 of phase 3 is above the
    // phase range and reads Hi.
    for (int p = 1; p <= 3; ++p) {
        r.setPhaseMaximum(p, std::uint16_t(100 * p));
        r.setPhaseMaximumTime(p, packed(1997, 3, 6 + p, 10, 15, 0));
        r.setPhaseInfluence(p, std::uint8_t(p));
        r.setPhaseMaximumMinutes(p, std::uint8_t(10 + p));
        r.setPhaseMaximumDuration(p, std::uint8_t(20 + p));
        r.setInstantaneousCurrent(p, std::uint16_t(50 * p));
    }
    r.setSumMaximum(500);
    r.setSumMaximumTime(packed(1997, 3, 10, 9, 0, 0));
    return r;
}

MeasuredValuesSettings fixtureSettings()
{
    MeasuredValuesSettings s;
    s.dataFilePath = QStringLiteral("/data/OXA1.DB1");
    s.today = QStringLiteral("03.01.2027");
    return s;
}

// A table as it stands before its first Fill: the fixed labels, then the titles from the loaded
// language.
MeasuredValuesTable freshTable()
{
    MeasuredValuesTable t;
    t.SetFixedLabels();
    t.LoadTexts();
    return t;
}

// Holds the scale of the fixture's 100 A record, so that tests can work out expected amperes from
// raw values.
class MeasuredValuesTableTest : public ::testing::Test {
protected:
    // Loads the texts anew for each test, which also undoes a test that replaced some of them.
    void SetUp() override { testsupport::useNumberedTexts(); }
    const CurrentScale k = CurrentScale::ForPrimaryCurrent(100);
    // Phase currents take the offset: raw 100 gives 0.498 × 100 + 2.99 = 52.79 A. Sum currents use
    // the scale alone, without the offset, so this must not be used for them.
    double phaseA(int raw) const { return raw * k.RecordCurrentScale + k.RecordCurrentOffset; }
};

TEST_F(MeasuredValuesTableTest, FixedLabelsAndNumberedTitles)
{
    const MeasuredValuesTable t = freshTable();
    const QStringList classes = {QStringLiteral("[%]"),  QStringLiteral("0-10"), QStringLiteral("  20"),
                                 QStringLiteral("  30"), QStringLiteral("  40"), QStringLiteral("  50"),
                                 QStringLiteral("  60"), QStringLiteral("  70"), QStringLiteral("  80"),
                                 QStringLiteral("  90"), QStringLiteral(" 100"), QStringLiteral(" 110"),
                                 QStringLiteral(" 120"), QStringLiteral(" 130"), T(1316)};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(t.Histograms[0][std::size_t(c)], classes[c]) << c;
    EXPECT_EQ(t.Histograms[1][0], T(1305));
    EXPECT_EQ(t.Histograms[3][0], T(1307));
    EXPECT_EQ(t.Diagrams[0][0], T(1318));
    EXPECT_EQ(t.Diagrams[1][0], QStringLiteral("-"));
    // Row r from 2 to 25 is the hour from r - 2 to r - 1, so row 12 is "10-11". Rows 1 and 26, "-"
    // and "+", take the extra slot at either end of the day, and row 27 holds the means.
    EXPECT_EQ(t.Diagrams[2][0], QStringLiteral("0-1"));
    EXPECT_EQ(t.Diagrams[12][0], QStringLiteral("10-11"));
    EXPECT_EQ(t.Diagrams[25][0], QStringLiteral("23-24"));
    EXPECT_EQ(t.Diagrams[26][0], QStringLiteral("+"));
    EXPECT_EQ(t.Diagrams[27][0], T(1317));
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(t.Diagrams[0][std::size_t(c)], T(1318 + c));
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(t.Maxima[0][std::size_t(c)], T(1308 + c));
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(t.Maxima[std::size_t(r)][0], T(1304 + r));
    // The corner cell has no title, although the loops above fill the row and the column that meet
    // in it.
    EXPECT_TRUE(t.Maxima[0][0].isEmpty());
}

TEST_F(MeasuredValuesTableTest, HeaderLines)
{
    MeasuredValuesTable t = freshTable();
    const DataRecord r = fixtureRecord();
    MeasuredValuesSettings s = fixtureSettings();
    t.Fill(r, s);
    const QStringList expected = {
        T(1286) + QStringLiteral(" TR-Žilina"),
        T(1287) + QStringLiteral(" 1301"),
        T(1288) + QStringLiteral(" 100 [A]"),
        T(1289) + QStringLiteral(" 05.03.'97  13:30:00 / 12.03.'97  14:30:00"),
        T(1290) + QStringLiteral(" 11.03.'97"),
        T(1291) + QStringLiteral(" poznámka"),
        T(1292) + QStringLiteral(" /data/OXA1.DB1"),
        T(1293) + QStringLiteral(" 03.01.2027"),
    };
    EXPECT_EQ(t.HeaderLines, expected);

    // The sums divided by 3 add their line; the reference current is rounded half to
    // even and the primary-current line holds at most 60 characters.
    s.thirdSums = 1;
    s.useReferenceCurrent = 1;
    // Exactly halfway between 412 and 413, so it tells rounding to even from rounding up.
    s.referenceCurrent = 412.5;
    t.Fill(r, s);
    ASSERT_EQ(t.HeaderLines.size(), 9);
    EXPECT_EQ(t.HeaderLines[2], T(1288) + QStringLiteral(" 100 [A] , Ijm : 412 [A]"));
    EXPECT_EQ(t.HeaderLines[8], T(1294));
    QStringList texts = testsupport::numberedTexts(testsupport::kNumberedTextCount);
    // 40 characters of title and the 24 that follow make 64, so the cut at 60 drops the final "
    // [A]".
    texts[1288] = QString(40, QLatin1Char('p'));
    // The header titles are read during Fill, so the new text shows without another LoadTexts.
    languageTexts().SetLines(texts);
    t.Fill(r, s);
    EXPECT_EQ(t.HeaderLines[2], (QString(40, QLatin1Char('p')) + QStringLiteral(" 100 [A] , Ijm : 412 [A]")).left(60));
    EXPECT_EQ(t.HeaderLines[2].size(), 60);
}

TEST_F(MeasuredValuesTableTest, TodayFromTheProgramClockInTheShortFormat)
{
    // Pins the program clock to 3 January 2027 for this scope, so the expected dates do not depend
    // on the day of the run.
    platform::FakeClock clock(QDateTime(QDate(2027, 1, 3), QTime(8, 0)));
    platform::ScopedClock use(clock);
    // A default-constructed QLocale is a copy of the current default. That default holds for the
    // whole process, so it is put back at the end for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    EXPECT_EQ(TodayShortDate(), QLocale(QLocale::Czech, QLocale::CzechRepublic).toString(QDate(2027, 1, 3), QLocale::ShortFormat));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(TodayShortDate(), QStringLiteral("1/3/27"));
    // No locale set (C or POSIX): the date in the loaded language's, never "3 Jan 2027".
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(TodayShortDate(), UserDateLocale().toString(QDate(2027, 1, 3), QLocale::ShortFormat));
    EXPECT_NE(UserDateLocale().language(), QLocale::C);
    EXPECT_FALSE(TodayShortDate().contains(QStringLiteral("Jan")));
    QLocale::setDefault(before);
}

TEST_F(MeasuredValuesTableTest, ServiceLines)
{
    MeasuredValuesTable t = freshTable();
    DataRecord r = fixtureRecord();
    r.setRecordOrigin(roReader);
    r.setRawSampleSum(3000000);
    r.setUnsuppliedSamples(77);
    // Phase 1: class 1 holds 100 with 60 unmeasured (40 at 5 %), class 2 holds 60 (15 %);
    // class 14 counts nowhere: (40 × 5 + 60 × 15) × 100 / (100 × 100) = 11.
    r.setPhaseHistogram(1, 1, 100);
    r.setPhaseHistogram(1, 2, 60);
    r.setPhaseHistogram(1, 14, 5000);
    // Phase 2: a first class below the unmeasured count and nothing else: mean 0.
    r.setPhaseHistogram(2, 1, 30);
    // Phase 3: 120 samples in class 13 (125 %) less nothing: 125.
    r.setPhaseHistogram(3, 1, 60);
    r.setPhaseHistogram(3, 13, 120);
    EXPECT_EQ(HistogramPhaseMean(r, 1), 11);
    EXPECT_EQ(HistogramPhaseMean(r, 2), 0);
    EXPECT_EQ(HistogramPhaseMean(r, 3), 125);

    MeasuredValuesSettings s = fixtureSettings();
    s.serviceMode = 1;
    t.Fill(r, s);
    // The 8 header lines and 6 service lines.
    ASSERT_EQ(t.HeaderLines.size(), 14);
    const double charge = k.RecordCurrentScale * 3000000;
    EXPECT_EQ(t.HeaderLines[8], QString(39, QLatin1Char('-')));
    EXPECT_EQ(t.HeaderLines[9], T(1295) + QLatin1Char(' '));
    EXPECT_EQ(t.HeaderLines[10], T(1296) + QStringLiteral(" 1"));
    EXPECT_EQ(t.HeaderLines[11], QStringLiteral("AMPERHODINY SUMA :      24.900 [kAh]"));
    EXPECT_EQ(t.HeaderLines[11], QStringLiteral("AMPERHODINY SUMA : ") + FormatReal(charge / 60000, 11, 3) + QStringLiteral(" [kAh]"));
    // The 136.0 is the three histogram means added, 11 + 0 + 125, as percentages of the 100 A
    // primary current.
    EXPECT_EQ(t.HeaderLines[12], QStringLiteral("PRUMERNA HODNOTA :       149.4 [A]  z Hi       136.0 [A]"));
    EXPECT_EQ(t.HeaderLines[13], QStringLiteral("Celkovy pocet vzorku bez napajeni : 77"));

    // Without samples the mean is taken over one sample.
    r.setHistogramSamples(0);
    t.Fill(r, s);
    EXPECT_EQ(t.HeaderLines[12], QStringLiteral("PRUMERNA HODNOTA : ") + FormatReal(charge, 11, 1)
                                     + QStringLiteral(" [A]  z Hi       136.0 [A]"));
    // Out of service mode: the header lines only.
    s.serviceMode = 0;
    // The same table had 14 lines before, so this also shows that Fill starts the list afresh.
    t.Fill(r, s);
    EXPECT_EQ(t.HeaderLines.size(), 8);
}

TEST_F(MeasuredValuesTableTest, MaximaLoHiPercentAndTheInstantaneousSum)
{
    // One record and its expected cells: col1 holds the maxima of the three phases and the sum,
    // col6 the percentages of the phases, col7 the instantaneous currents of the phases and their
    // sum.
    struct Case {
        std::uint16_t max1, max2, max3, sum;
        std::uint16_t inst1, inst2, inst3;
        const char* col1[4];
        const char* col6[3];
        const char* col7[4];
    };
    // K1 × 254 + K0 = 129.482, K1 × 782 = 389.436, K1 × 100 + K0 = 52.79.
    const Case cases[] = {
        {254, 255, 0, 782, 100, 254, 0,
         {" 129.5", "    Hi", "   Lo", " 389.4"},
         {"129", "---", "---"},
         {"   52.8", "  129.5", "   Lo", "  182.3"}},
        {1, 254, 100, 783, 255, 0, 0,
         {"   3.5", " 129.5", "  52.8", "    Hi"},
         {"3", "129", "53"},
         {"   Hi", "   Lo", "   Lo", "   Hi  "}},
        {0, 0, 0, 0, 0, 0, 0,
         {"   Lo", "   Lo", "   Lo", "   Lo"},
         {"---", "---", "---"},
         {"   Lo", "   Lo", "   Lo", "   Lo  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col1[0]);
        MeasuredValuesTable t = freshTable();
        DataRecord r = fixtureRecord();
        r.setPhaseMaximum(1, c.max1);
        r.setPhaseMaximum(2, c.max2);
        r.setPhaseMaximum(3, c.max3);
        r.setSumMaximum(c.sum);
        r.setInstantaneousCurrent(1, c.inst1);
        r.setInstantaneousCurrent(2, c.inst2);
        r.setInstantaneousCurrent(3, c.inst3);
        t.Fill(r, fixtureSettings());
        for (int row = 1; row <= 4; ++row) {
            // The blanks are part of the expected text: "    Hi" has one more than "   Lo", and
            // the sum of column 7 has two after the word.
            EXPECT_EQ(t.Maxima[std::size_t(row)][1], QLatin1String(c.col1[row - 1])) << "row " << row;
            EXPECT_EQ(t.Maxima[std::size_t(row)][7], QLatin1String(c.col7[row - 1])) << "row " << row;
        }
        for (int p = 1; p <= 3; ++p)
            EXPECT_EQ(t.Maxima[std::size_t(p)][6], QLatin1String(c.col6[p - 1])) << "phase " << p;
    }
    // The sum row's instantaneous value is the phases' amperes added.
    EXPECT_EQ(FormatReal(phaseA(100) + phaseA(254), 7, 1), QStringLiteral("  182.3"));
}

TEST_F(MeasuredValuesTableTest, MaximaTimesCountsAndDurations)
{
    MeasuredValuesTable t = freshTable();
    DataRecord r = fixtureRecord();
    // Marks put into cells of the sum row before the fill, to see whether it writes there.
    t.Maxima[4][3] = QStringLiteral("keep3");
    t.Maxima[4][6] = QStringLiteral("keep6");
    t.Fill(r, fixtureSettings());
    // The day name comes from the date, 7 March 1997 being a Friday, and the seconds are dropped.
    EXPECT_EQ(t.Maxima[1][2], QStringLiteral("Pat 07.03.'97  10:15"));
    EXPECT_EQ(t.Maxima[4][2], QStringLiteral("Pon 10.03.'97  09:00"));
    // By the fixture's numbers, column 3 is the influence (2 for phase 2), column 4 the minutes
    // (10 + 3) and column 5 the duration (20 + 1).
    EXPECT_EQ(t.Maxima[2][3], QStringLiteral("2"));
    EXPECT_EQ(t.Maxima[3][4], QStringLiteral("13"));
    EXPECT_EQ(t.Maxima[1][5], QStringLiteral("21"));
    // The sum row's columns 3 to 6 are the fill's business nowhere.
    EXPECT_EQ(t.Maxima[4][3], QStringLiteral("keep3"));
    EXPECT_EQ(t.Maxima[4][6], QStringLiteral("keep6"));
    EXPECT_TRUE(t.Maxima[4][4].isEmpty());
    // Serial 1300 has no durations.
    r.setSerialNumber(1300);
    t.Fill(r, fixtureSettings());
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(t.Maxima[std::size_t(p)][5], QStringLiteral("-"));
}

TEST_F(MeasuredValuesTableTest, ReferenceCurrentAndCurrentsOfZero)
{
    MeasuredValuesTable t = freshTable();
    DataRecord r = fixtureRecord();
    MeasuredValuesSettings s = fixtureSettings();
    s.useReferenceCurrent = 1;
    s.referenceCurrent = 80;
    t.Fill(r, s);
    EXPECT_EQ(t.Maxima[0][6], T(1314));
    // Class c: c × 10 × 100 / 80, half to even: 12.5 → 12, 25, 37.5 → 38 ...
    EXPECT_EQ(t.Histograms[0][1], QStringLiteral("12"));
    EXPECT_EQ(t.Histograms[0][2], QStringLiteral("25"));
    EXPECT_EQ(t.Histograms[0][3], QStringLiteral("38"));
    // Class 13: 13 × 10 × 100 / 80 = 162.5, and half to even gives 162.
    EXPECT_EQ(t.Histograms[0][13], QStringLiteral("162"));
    EXPECT_EQ(t.Histograms[0][0], QStringLiteral("[%]"));
    // Phase 1: (K1 × 100 + K0) / 80 × 100 = 65.99 → 66.
    EXPECT_EQ(t.Maxima[1][6], QStringLiteral("66"));

    // A record without a reference current has the plain labels again.
    s.useReferenceCurrent = 0;
    t.Fill(r, s);
    EXPECT_EQ(t.Maxima[0][6], QStringLiteral("% Ipri"));
    EXPECT_EQ(t.Histograms[0][1], QStringLiteral("0-10"));
    EXPECT_EQ(t.Histograms[0][13], QStringLiteral(" 130"));
    // 52.79 A of the 100 A primary current, rounded.
    EXPECT_EQ(t.Maxima[1][6], QStringLiteral("53"));
    // The language reload gives the numbered title back.
    t.LoadTexts();
    // Fill had put "% Ipri" into this title cell. LoadTexts writes all titles again without regard
    // to the settings, and the next Fill decides anew.
    EXPECT_EQ(t.Maxima[0][6], T(1314));

    // A reference current of 0 A: no percentages and the plain class labels.
    s.useReferenceCurrent = 1;
    // The reference current is a divisor for both the class limits and the percentages, hence the
    // separate path for 0.
    s.referenceCurrent = 0;
    t.Fill(r, s);
    EXPECT_EQ(t.Histograms[0][1], QStringLiteral("0-10"));
    EXPECT_EQ(t.Histograms[0][7], QStringLiteral("  70"));
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(t.Maxima[std::size_t(p)][6], QStringLiteral("---"));

    // P = 0: every current is 0 A, and no percentages of it.
    r.setPrimaryCurrent(0);
    s.useReferenceCurrent = 0;
    t.Fill(r, s);
    for (int p = 1; p <= 3; ++p) {
        // Phase 3 still reads Hi because the range is judged on the raw 300, not on the amperes,
        // which are 0 here.
        EXPECT_EQ(t.Maxima[std::size_t(p)][1], p == 3 ? QStringLiteral("    Hi") : QStringLiteral("   0.0"));
        EXPECT_EQ(t.Maxima[std::size_t(p)][6], QStringLiteral("---"));
    }
    // The raw values are 50, 100 and 150, none of them Lo, but their amperes add up to 0, and a
    // total of 0 reads Lo.
    EXPECT_EQ(t.Maxima[4][7], QStringLiteral("   Lo  "));
    // With a reference current the class limits of P = 0 are all 0.
    s.useReferenceCurrent = 1;
    s.referenceCurrent = 50;
    t.Fill(r, s);
    // 13 × 10 × 0 / 50 = 0. The primary current is the numerator here, so its zero needs no
    // fallback to the plain labels.
    EXPECT_EQ(t.Histograms[0][13], QStringLiteral("0"));
}

TEST_F(MeasuredValuesTableTest, HistogramPercentages)
{
    MeasuredValuesTable t = freshTable();
    DataRecord r = fixtureRecord();
    // A cell has room for four characters. A percentage is written with one decimal and loses it
    // when that takes five, so 123.4 becomes "123" while 50.0 stays.
    r.setPhaseHistogram(1, 1, 5000);    // 50 %
    r.setPhaseHistogram(1, 2, 9999);    // 99.99 % → "100.0" is five characters: "100"
    r.setPhaseHistogram(1, 3, 10000);   // 100 %
    r.setPhaseHistogram(1, 14, 12340);  // 123.4 %
    r.setPhaseHistogram(2, 5, 1);       // 0.01 %
    r.setPhaseHistogram(3, 7, 995);     // 9.95 %
    t.Fill(r, fixtureSettings());
    EXPECT_EQ(t.HistogramSamplesText, QStringLiteral("10000"));
    EXPECT_EQ(t.UnmeasuredSamplesText, QStringLiteral("60, 0.6%"));
    EXPECT_EQ(t.Histograms[1][1], QStringLiteral("50.0"));
    EXPECT_EQ(t.Histograms[1][2], QStringLiteral("100"));
    EXPECT_EQ(t.Histograms[1][3], QStringLiteral("100"));
    EXPECT_EQ(t.Histograms[1][14], QStringLiteral("123"));
    EXPECT_EQ(t.Histograms[1][4], QStringLiteral(" 0.0"));
    EXPECT_EQ(t.Histograms[2][5], QStringLiteral(" 0.0"));
    // 9.95 has no exact binary form, so which way its last digit rounds is left to the same
    // computation instead of a written-out text.
    EXPECT_EQ(t.Histograms[3][7], FormatReal(995 / 10000.0 * 100, 4, 1));

    // Without samples: the class values × 100.
    r.setHistogramSamples(0);
    t.Fill(r, fixtureSettings());
    EXPECT_EQ(t.HistogramSamplesText, QStringLiteral("0"));
    // With no samples the divisor is 1, so 60 gives 6000.0. This text keeps its decimal even when
    // longer than four characters, unlike the histogram cells.
    EXPECT_EQ(t.UnmeasuredSamplesText, QStringLiteral("60,6000.0%"));
    EXPECT_EQ(t.Histograms[2][5], QStringLiteral("100"));
    // 5000 / 1 × 100, longer than the cell and still written in full.
    EXPECT_EQ(t.Histograms[1][1], QStringLiteral("500000"));
}

TEST_F(MeasuredValuesTableTest, DailyDiagramRowsShiftsAndMeans)
{
    DataRecord r = fixtureRecord();
    // Every slot holds its own number, so a value put one row off is noticed. There are 25 slots
    // for 24 hours, which is why a shift decides where the odd one goes.
    for (int row = 1; row <= 5; ++row)
        for (int slot = 1; slot <= 25; ++slot)
            r.setDailyDiagram(row, slot, std::uint16_t(slot));
    r.setDailyDiagram(1, 25, 300);  // phase Hi
    r.setDailyDiagram(2, 1, 0);     // Lo
    r.setDailyDiagram(4, 25, 783);  // sum Hi
    // The last raw value of a sum that still counts as a number, next to the 783 above.
    r.setDailyDiagram(5, 3, 782);

    struct Case {
        std::uint8_t status, sumMaxShift, sumActShift;
        std::uint8_t third;
    };
    // Runs with the winter status and the two sum shifts off, on and mixed, and with the sums
    // whole or divided by 3.
    const Case cases[] = {{0, 0, 0, 0}, {rsDiagramDayWinter, 1, 0, 0}, {0, 0, 1, 1}, {rsDiagramDayWinter, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status) + 10 * c.sumMaxShift + 100 * c.sumActShift + 1000 * c.third);
        r.setRecordStatusBits(c.status);
        r.setSumMaximumShift(c.sumMaxShift);
        r.setSumActualShift(c.sumActShift);
        MeasuredValuesTable t = freshTable();
        // Rows 1 and 26 are emptied before the slots go in.
        for (int col = 1; col <= 5; ++col) {
            t.Diagrams[1][std::size_t(col)] = QStringLiteral("old");
            t.Diagrams[26][std::size_t(col)] = QStringLiteral("old");
        }
        MeasuredValuesSettings s = fixtureSettings();
        s.thirdSums = c.third;
        t.Fill(r, s);
        // The caption names the diagram's date, the day before it, and the end of the period with
        // its time, 12 March 14:30. Dividing the sums by 3 swaps one text in the middle.
        EXPECT_EQ(t.DiagramCaption, T(1303) + QStringLiteral(" Ute 11.03.'97")
                                        + (c.third ? T(1301) : T(1302) + QLatin1Char(' ')) + QStringLiteral("Pon 10.03.'97")
                                        + T(1304) + QStringLiteral(" Str 12.03.'97  14:30"));
        for (int col = 1; col <= 5; ++col) {
            SCOPED_TRACE(col);
            const bool phase = col <= 3;
            // The expected shift is asked of the record itself, so this test covers where the
            // slots land, not how the shift is decided.
            const bool shifted = r.dailyDiagramRowShifted(col);
            auto text = [&](int raw) {
                if (raw == 0)
                    return QStringLiteral("   Lo");
                // The limit is compared with the raw value, so dividing the sums by 3 does not
                // move it.
                if (raw >= (phase ? 255 : 783))
                    return QStringLiteral("   Hi");
                const double a = phase ? phaseA(raw) : raw * k.RecordCurrentScale / (c.third ? 3 : 1);
                return FormatReal(a, 7, 1);
            };
            // Slot 1 stands in row 1 ("-") when shifted, in "0-1" otherwise.
            EXPECT_EQ(t.Diagrams[shifted ? 1 : 2][std::size_t(col)], text(r.DailyDiagram(col, 1)));
            EXPECT_EQ(t.Diagrams[shifted ? 25 : 26][std::size_t(col)], text(r.DailyDiagram(col, 25)));
            // The end row that gets no slot must be empty, not "old": it is row 26 for a shifted
            // column and row 1 otherwise.
            EXPECT_EQ(t.Diagrams[shifted ? 26 : 1][std::size_t(col)], QString());
            // A slot stands in the row of its own number when shifted and one row lower otherwise,
            // so row 13 holds slot 13 or slot 12.
            EXPECT_EQ(t.Diagrams[13][std::size_t(col)], text(r.DailyDiagram(col, shifted ? 13 : 12)));
            // The mean of the hour rows: slots 2..25 or 1..24, raw 0 adds nothing, a Hi
            // value its raw amperes.
            double total = 0;
            for (int slot = shifted ? 2 : 1; slot <= (shifted ? 25 : 24); ++slot) {
                const int raw = r.DailyDiagram(col, slot);
                // A phase at raw 0 has to be skipped by hand, since the offset would otherwise add
                // 2.99 A. A sum has no offset, so its raw 0 adds nothing anyway.
                total += phase ? (raw == 0 ? 0 : phaseA(raw)) : raw * k.RecordCurrentScale;
            }
            // The divisor stays 24 even when some slots are Lo.
            double mean = total / 24;
            if (!phase && c.third)
                mean /= 3;
            EXPECT_EQ(t.Diagrams[27][std::size_t(col)], FormatReal(mean, 7, 1));
        }
    }
    // The Hi of phase 1 counts with its raw 300 in the shifted mean.
    r.setRecordStatusBits(rsDiagramDayWinter);
    MeasuredValuesTable t = freshTable();
    t.Fill(r, fixtureSettings());
    double total = 0;
    for (int slot = 2; slot <= 24; ++slot)
        total += phaseA(slot);
    EXPECT_EQ(t.Diagrams[27][1], FormatReal((total + phaseA(300)) / 24, 7, 1));
    EXPECT_EQ(t.Diagrams[25][1], QStringLiteral("   Hi"));
}

TEST_F(MeasuredValuesTableTest, CapturedCurrentsOnlyInServiceModeForSomeSerials)
{
    struct Case {
        std::int32_t serial;
        std::uint8_t service;
        std::uint16_t instantaneous2;
        bool shown;
    };
    // Shown for serials 30000 to 39999 and from 1000001 up, as the edges on both sides tell, and
    // then just in service mode with all three instantaneous currents at 0. The last case has 7 in
    // phase 2 and hides them for an otherwise fitting serial.
    const Case cases[] = {
        {30000, 1, 0, true},   {39999, 1, 0, true},   {40000, 1, 0, false},   {29999, 1, 0, false},
        {1000000, 1, 0, false}, {1000001, 1, 0, true}, {1000001, 0, 0, false}, {30000, 1, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        MeasuredValuesTable t = freshTable();
        DataRecord r = fixtureRecord();
        r.setSerialNumber(c.serial);
        for (int p = 1; p <= 3; ++p)
            r.setInstantaneousCurrent(p, 0);
        r.setInstantaneousCurrent(2, c.instantaneous2);
        // The captured currents follow the phase rules: raw 0 is Lo, 254 gives 129.5 A and 255 is
        // Hi.
        r.setCapturedCurrent(1, 0);
        r.setCapturedCurrent(2, 254);
        r.setCapturedCurrent(3, 255);
        MeasuredValuesSettings s = fixtureSettings();
        s.serviceMode = c.service;
        t.Fill(r, s);
        EXPECT_EQ(t.CapturedCurrentsShown, c.shown);
        if (c.shown) {
            EXPECT_EQ(t.CapturedCurrents[0], QStringLiteral("I1 =    Lo"));
            EXPECT_EQ(t.CapturedCurrents[1], QStringLiteral("I2 =  129.5"));
            EXPECT_EQ(t.CapturedCurrents[2], QStringLiteral("I3 =     Hi"));
        }
    }
}

TEST_F(MeasuredValuesTableTest, AnyBytesFillWithoutChangingTheRecord)
{
    // A fixed seed, so a failing record comes up again at the next run.
    std::mt19937 gen(1997);
    std::uniform_int_distribution<int> byte(0, 255);
    MeasuredValuesTable t = freshTable();
    MeasuredValuesSettings s = fixtureSettings();
    s.serviceMode = 1;
    s.useReferenceCurrent = 1;
    // Tiny but not 0, so it passes the zero check and drives the percentages and class limits to
    // enormous numbers that still have to be written.
    s.referenceCurrent = 1e-300;
    for (int i = 0; i < 200; ++i) {
        DataRecord r;
        for (std::size_t b = 0; b < DataRecordSize; ++b)
            r.data()[b] = std::uint8_t(byte(gen));
        if (i % 4 == 0)
            r.setByteAt(DataRecord::ofRawSampleSum + 5, 0xFF); // a huge real
        // Copied after the bytes are set, to show that Fill does not write into the record it
        // reads.
        const DataRecord before = r;
        s.thirdSums = std::uint8_t(i % 2);
        t.Fill(r, s);
        EXPECT_EQ(r, before);
        // 8 header and 6 service lines, plus one in the odd rounds, where the sums are divided by
        // 3.
        EXPECT_GE(t.HeaderLines.size(), 14);
        EXPECT_FALSE(t.PrintLines().empty());
    }
}

// --- the printout --------------------------------------------------------------------

QString textOf(const PrintLine& l)
{
    QString s;
    for (const PrintRun& r : l)
        s += r.text;
    return s;
}

TEST(PrintLineBuilder, PaddedTextsAndRuns)
{
    struct Case {
        const char* text;
        int width;
        bool margin;
        const char* out;
    };
    // A text is filled with blanks up to width + 1, which keeps a gap between columns. The five
    // blanks of the margin are not counted: "L1" at width 5 gives the margin, the two letters and
    // four blanks.
    const Case cases[] = {
        {"ab", 4, false, "ab   "},        // up to width + 1
        {"abcd", 4, false, "abcd "},      // the full width gets one blank
        {"abcde", 4, false, "abcde"},     // a longer one none
        {"", 3, false, "    "},
        {"L1", 5, true, "     L1    "},  // the margin first
    };
    for (const Case& c : cases) {
        PrintLineBuilder b;
        b.WritePaddedText(QString::fromLatin1(c.text), c.width, c.margin, true);
        const PrintLine l = b.take();
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0], (PrintRun{QString::fromLatin1(c.out), true}));
    }
    PrintLineBuilder b;
    b.WritePaddedText(QStringLiteral("a"), 2, true, true);
    b.WritePaddedText(QStringLiteral("b"), 2, false, true);
    b.WritePaddedText(QStringLiteral("c"), 2, false, false);
    b.add(QString(), true);
    b.add(QStringLiteral("d"), true);
    // Neighbouring texts with the same flag join into one run, a change of flag starts another,
    // and the empty text adds none. take() hands the line over and leaves the builder empty, as
    // the second call shows.
    const PrintLine expected = {{QStringLiteral("     a  b  "), true}, {QStringLiteral("c  "), false}, {QStringLiteral("d"), true}};
    EXPECT_EQ(b.take(), expected);
    EXPECT_TRUE(b.take().empty());
}

TEST_F(MeasuredValuesTableTest, PrintoutRuns)
{
    MeasuredValuesTable t = freshTable();
    DataRecord r = fixtureRecord();
    for (int p = 1; p <= 3; ++p)
        r.setInstantaneousCurrent(p, 0);
    // A serial in the shown range which, with service mode and the zeroed instantaneous currents,
    // brings the captured currents into the printout.
    r.setSerialNumber(30001);
    MeasuredValuesSettings s = fixtureSettings();
    s.serviceMode = 1;
    t.Fill(r, s);
    ASSERT_TRUE(t.CapturedCurrentsShown);
    const std::vector<PrintLine> lines = t.PrintLines();
    const QString m(5, QLatin1Char(' '));
    // The padding rule written out again here, so the expected lines do not lean on
    // WritePaddedText.
    auto pad = [](const QString& text, int w) { return text.size() <= w ? text + QString(w + 1 - text.size(), QLatin1Char(' ')) : text; };

    // Walks through the printout line by line, so a missing or extra line also upsets the checks
    // after it.
    std::size_t i = 0;
    EXPECT_TRUE(lines[i++].empty());
    EXPECT_TRUE(lines[i++].empty());
    EXPECT_EQ(lines[i++], (PrintLine{{m + T(1324), true}}));
    for (const QString& h : t.HeaderLines)
        EXPECT_EQ(lines[i++], (PrintLine{{m + h, false}}));
    EXPECT_TRUE(lines[i++].empty());

    EXPECT_EQ(lines[i++], (PrintLine{{m + T(1325), true}}));
    // The six blanks stand in for the row title, which is padded to 5 + 1. They come before the
    // margin, but the length is the same, so the titles still stand over their columns.
    QString head = QString(6, QLatin1Char(' ')) + m + pad(T(1309), 7) + pad(T(1310), 22);
    for (int c = 3; c <= 7; ++c)
        head += pad(t.Maxima[0][std::size_t(c)], 7);
    EXPECT_EQ(lines[i++], (PrintLine{{head, true}}));
    for (int row = 1; row <= 4; ++row) {
        const auto& cells = t.Maxima[std::size_t(row)];
        QString normal = pad(cells[1], 7) + pad(cells[2], 22);
        for (int c = 3; c <= 7; ++c)
            normal += pad(cells[std::size_t(c)], 7);
        EXPECT_EQ(lines[i++], (PrintLine{{m + pad(cells[0], 5), true}, {normal, false}})) << "row " << row;
    }
    // Column 1 of the title line starts where column 1 of the rows starts.
    EXPECT_EQ(head.indexOf(T(1309)), m.size() + 6);

    EXPECT_TRUE(lines[i++].empty());
    EXPECT_EQ(lines[i++], (PrintLine{{m + QStringLiteral("Zachycene proudy [A]:") + t.CapturedCurrents[0], false}}));
    // "Zachycene proudy [A]:" has 21 characters, so as many blanks bring I2 and I3 under I1.
    EXPECT_EQ(lines[i++], (PrintLine{{m + QString(21, QLatin1Char(' ')) + t.CapturedCurrents[1], false}}));
    EXPECT_EQ(lines[i++], (PrintLine{{m + QString(21, QLatin1Char(' ')) + t.CapturedCurrents[2], false}}));

    EXPECT_EQ(lines[i++], (PrintLine{{m + T(1326), true}}));
    {
        QString row0 = m;
        for (int c = 0; c < 15; ++c)
            row0 += pad(t.Histograms[0][std::size_t(c)], 4);
        EXPECT_EQ(lines[i++], (PrintLine{{row0, true}}));
    }
    for (int row = 1; row <= 3; ++row) {
        QString normal;
        for (int c = 1; c < 15; ++c)
            normal += pad(t.Histograms[std::size_t(row)][std::size_t(c)], 4);
        EXPECT_EQ(lines[i++], (PrintLine{{m + pad(t.Histograms[std::size_t(row)][0], 4), true}, {normal, false}}));
    }

    EXPECT_EQ(lines[i++], (PrintLine{{m + T(1327), true}}));
    EXPECT_EQ(lines[i++], (PrintLine{{m + t.DiagramCaption, false}}));
    for (int row = 0; row < 28; ++row) {
        const auto& cells = t.Diagrams[std::size_t(row)];
        QString rest;
        for (int c = 1; c < 6; ++c)
            rest += pad(cells[std::size_t(c)], 7);
        // In the title row all cells carry the same flag and so form a single run; the other rows
        // break after their first cell.
        if (row == 0)
            EXPECT_EQ(lines[i++], (PrintLine{{m + pad(cells[0], 7) + rest, true}}));
        else
            EXPECT_EQ(lines[i++], (PrintLine{{m + pad(cells[0], 7), true}, {rest, false}})) << "row " << row;
    }
    // Nothing may follow the daily diagram.
    EXPECT_EQ(i, lines.size());
    EXPECT_EQ(textOf(lines[i - 1]).left(12), m + T(1317) + QStringLiteral("  "));

    // Without the captured currents their four lines are left out.
    r.setSerialNumber(40000);
    t.Fill(r, s);
    EXPECT_EQ(t.PrintLines().size(), lines.size() - 4);
}

} // namespace
