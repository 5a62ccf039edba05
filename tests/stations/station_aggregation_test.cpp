// The technical records read through the dBase functions, the station query, the station
// key and its match with the index table, the chosen-station list and the analyses menu.
#include "platform/dialogs.h"
#include "platform/table.h"
#include "stations/dbase_table.h"
#include "stations/station_aggregation.h"
#include "store/index_store.h"
#include "support/test_support.h"
#include "instalac_fixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <shapefil.h>

using testsupport::TempFolder;
using namespace stationtest;

namespace {

// Each code page mark gets its own folder and a fresh table with the same stations, so the texts
// must decode to identical Unicode whatever the bytes on disk. LDID/100 has to give cp852; the
// other marks in the list have to give cp1250.
TEST(DbaseTable, ReadsBothCodePagesAndHidesDeletedRows)
{
    for (const char* cp : {"LDID/100", "LDID/200", ""}) {
        SCOPED_TRACE(cp);
        TempFolder tmp;
        writeInstalac(tmp.file(QStringLiteral("instalac.dbf")), cp, someStations(), true);
        DbaseTable t;
        const QString path = DbaseTable::findFile(tmp.folder(), QStringLiteral("INSTALAC"));
        ASSERT_EQ(path, tmp.file(QStringLiteral("instalac.dbf"))) << "found in any letter case";
        ASSERT_TRUE(t.read(path)) << t.errorText().toStdString();
        EXPECT_EQ(t.codePage(), QByteArray(cp) == "LDID/100" ? QStringLiteral("cp852") : QStringLiteral("cp1250"));
        ASSERT_EQ(t.rowCount(), 4) << "the deleted row is left out";
        // Asked for in lower case here and as OBEC in a later test: field names are matched
        // without regard to case, like the file name above.
        const int obec = t.fieldIndex(QStringLiteral("obec"));
        const int nazev = t.fieldIndex(QStringLiteral("NAZEV"));
        const int vykon = t.fieldIndex(QStringLiteral("VYKONTRAFA"));
        const int key = t.fieldIndex(QStringLiteral("CSTANICE"));
        const int date = t.fieldIndex(QStringLiteral("DATUM_INST"));
        EXPECT_EQ(t.value(0, obec).text, QStringLiteral("Hodonín"));
        EXPECT_EQ(t.value(0, nazev).text, QStringLiteral("Nádraží Čejč"));
        EXPECT_EQ(t.value(1, nazev).text, QStringLiteral("Žižkova ŠKOLA"));
        EXPECT_EQ(t.value(0, vykon).text, QStringLiteral("400")) << "400.00 is shown as 400";
        EXPECT_EQ(t.value(0, key).text, QStringLiteral("7"));
        EXPECT_EQ(t.value(3, vykon).text, QString()) << "a null is empty";
        // The number stays invalid for a null, so a caller can tell an unknown power from a power
        // of 0.
        EXPECT_FALSE(t.value(3, vykon).number.isValid());
        EXPECT_EQ(t.value(0, date).text, QStringLiteral("15.03.1997"));
        // The F type is kept in the field description although the value itself was read like an N
        // number and shown as 7.
        EXPECT_EQ(t.fields()[std::size_t(key)].type, 'F');
    }
}

// Three different failures pass through one DbaseTable, so every read must replace the error text
// of the read before it. The text has to name the file, the format or the code page mark,
// depending on what stopped the read.
TEST(DbaseTable, RefusesWhatItCannotReadNamingTheFile)
{
    TempFolder tmp;
    DbaseTable t;
    EXPECT_FALSE(t.read(tmp.file(QStringLiteral("INSTALAC.DBF"))));
    EXPECT_TRUE(t.errorText().contains(QStringLiteral("INSTALAC.DBF")));
    // These 35 bytes are more than the 32 of a fixed dBase header, so a check of the file's length
    // alone would let them through; the content has to be refused.
    testsupport::writeFile(tmp.file(QStringLiteral("INSTALAC.DBF")), "this is no table at all, just words");
    EXPECT_FALSE(t.read(tmp.file(QStringLiteral("INSTALAC.DBF"))));
    EXPECT_TRUE(t.errorText().contains(QStringLiteral("dBase")));
    TempFolder other;
    // A mark outside the supported code pages is refused instead of being decoded with a default,
    // which would silently garble the Czech letters. The error quotes the mark.
    writeInstalac(other.file(QStringLiteral("x.dbf")), "LDID/38", someStations());
    EXPECT_FALSE(t.read(DbaseTable::findFile(other.folder(), QStringLiteral("X"))));
    EXPECT_TRUE(t.errorText().contains(QStringLiteral("LDID/38"))) << t.errorText().toStdString();
}

// The header's record count (bytes 4 to 7) set to claimed.
void claimRecords(const QString& path, std::uint32_t claimed)
{
    // ReadWrite keeps the existing content, whereas WriteOnly alone would truncate the table. The
    // destructor closes the file, so the new count is on disk when the helper returns.
    QFile f(path);
    // A failed ASSERT returns from this helper only, and the calling test goes on. The macro also
    // needs the function to return void.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(4);
    char b[4];
    // The count is little-endian, low byte first: 9 becomes 09 00 00 00 and 2147483647 becomes FF
    // FF FF 7F.
    for (int i = 0; i < 4; ++i)
        b[i] = char((claimed >> (8 * i)) & 0xFF);
    f.write(b, 4);
}

// The rows come from the smaller of two counts, the header's and what the file's length can hold,
// and deleted ones are then left out. A header claiming too few is obeyed without a warning. A
// header claiming too many, by its own number or because the file was cut, gives one warning and
// the read still succeeds.
TEST(DbaseTable, ReadsOnlyTheRecordsTheFileHoldsWarningOnceNamingIt)
{
    // 5 records of which one is deleted; the header claims more, or the file is cut.
    struct Case {
        const char* what;
        std::uint32_t claimed; // 0: as written
        int cutBytes;          // taken from the end
        int rows;
        bool warned;
    };
    // The deleted record is the fifth. Claiming 2 stops before it, hence 2 rows. 4294967295 would
    // be -1 as a signed 32-bit number, so the count must not turn negative, nor may the huge
    // claims be used as a loop bound. Cutting 400 bytes takes the fifth record and part of the
    // fourth, leaving 3; that number depends on the record length of the test table.
    const Case cases[] = {
        {"as written", 0, 0, 4, false},
        {"claims 9", 9, 0, 4, true},
        {"claims 2", 2, 0, 2, false},
        {"claims 2147483647", 2147483647u, 0, 4, true},
        {"claims 4294967295", 4294967295u, 0, 4, true},
        {"the fourth record cut in two", 0, 400, 3, true},
        {"no record left", 9, 100000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        writeInstalac(tmp.file(QStringLiteral("INSTALAC.DBF")), "LDID/200", someStations());
        const QString path = DbaseTable::findFile(tmp.folder(), QStringLiteral("INSTALAC"));
        if (c.claimed)
            claimRecords(path, c.claimed);
        // The lower bound is 32 + 12 * 32 + 1 = 417 bytes: the fixed header, twelve field
        // descriptors of 32 bytes and the terminator. In the 100000 case the difference is far
        // below that, so std::max picks 417 and not one record remains.
        if (c.cutBytes) {
            QFile f(path);
            // Cut, but keep the header (the fields) whole.
            ASSERT_TRUE(f.resize(std::max<qint64>(f.size() - c.cutBytes, 32 + 12 * 32 + 1)));
        }
        DbaseTable t;
        ASSERT_TRUE(t.read(path)) << t.errorText().toStdString();
        // The deleted row (the last one written) is never read.
        EXPECT_EQ(t.rowCount(), c.rows);
        // Asserted rather than expected, because the next check takes element 0 of the list.
        ASSERT_EQ(t.warnings().size(), c.warned ? 1 : 0) << t.warnings().join(QLatin1Char('|')).toStdString();
        if (c.warned) {
            EXPECT_TRUE(t.warnings()[0].contains(path));
        }
        // A row made up from bytes beyond the end of the file would show as an empty town, since
        // the rows really written have one.
        for (int r = 0; r < t.rowCount(); ++r)
            EXPECT_FALSE(t.value(r, t.fieldIndex(QStringLiteral("OBEC"))).text.isEmpty()) << "no invented empty row " << r;
    }
}

// A wrong record count is survived with a warning, but a record shorter than its fields is
// refused: the later fields would be taken from the next record's bytes.
TEST(DbaseTable, RefusesFieldsThatDoNotFitInTheRecords)
{
    TempFolder tmp;
    writeInstalac(tmp.file(QStringLiteral("INSTALAC.DBF")), "LDID/200", someStations());
    const QString path = DbaseTable::findFile(tmp.folder(), QStringLiteral("INSTALAC"));
    // The record length (bytes 10 and 11) made shorter than the fields.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(10);
    // 20 00 is little-endian for a record length of 32. The length 2 is passed explicitly because
    // the second byte is zero and would end a plain C string.
    f.write("\x20\x00", 2);
    // QFile buffers its writes, so without this close the read below could still find the old
    // record length on disk.
    f.close();
    DbaseTable t;
    EXPECT_FALSE(t.read(path));
    EXPECT_TRUE(t.errorText().contains(path)) << t.errorText().toStdString();
}

// A value that cannot be understood becomes empty text with the malformed flag set, and its row is
// kept. Valid ones are brought to one form: a decimal comma becomes a point, and yyyymmdd becomes
// dd.mm.yyyy.
TEST(DbaseTable, NumbersAndDatesThatAreNoneAreMarkedAndEmpty)
{
    struct Case {
        QString raw;
        char type;
        QString text;
        bool malformed;
    };
    // nan and inf are listed because common text-to-double conversions accept them. The two 29
    // February dates have the same shape, but 1996 was a leap year and 1997 was not, so a check of
    // digits or of the range 1 to 31 is not enough.
    const Case cases[] = {
        {QStringLiteral("1,5"), 'N', QStringLiteral("1.5"), false},  {QStringLiteral("-2.25"), 'N', QStringLiteral("-2.25"), false},
        {QStringLiteral("abc"), 'N', QString(), true},               {QStringLiteral("nan"), 'N', QString(), true},
        {QStringLiteral("inf"), 'N', QString(), true},               {QStringLiteral("1,5,6"), 'N', QString(), true},
        {QStringLiteral("19970229"), 'D', QString(), true},          {QStringLiteral("xyzw1234"), 'D', QString(), true},
        {QStringLiteral("19960229"), 'D', QStringLiteral("29.02.1996"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        TempFolder tmp;
        const QString path = tmp.file(QStringLiteral("t.dbf"));
        DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/200");
        DBFAddNativeFieldType(h, "V", c.type, 8, c.type == 'N' ? 2 : 0);
        QByteArray raw = c.raw.toLatin1().leftJustified(8, ' ');
        // The bytes go into the field as they are. The typed shapelib writers format a number
        // themselves and could not put abc or a comma into an N field.
        DBFWriteAttributeDirectly(h, 0, 0, raw.data());
        // Closing writes the pending record and the final header, so it has to come before the
        // read.
        DBFClose(h);
        DbaseTable t;
        ASSERT_TRUE(t.read(path)) << t.errorText().toStdString();
        ASSERT_EQ(t.rowCount(), 1);
        EXPECT_EQ(t.value(0, 0).text, c.text);
        EXPECT_EQ(t.value(0, 0).malformed, c.malformed);
    }
}

// ------------------------------------------------------------------ the aggregation

// The rules over a technical-records folder and an index table of identifications.
class AggregationTest : public ::testing::Test {
protected:
    // EXPECT is used because the return hidden in an ASSERT does not compile in a constructor. The
    // technical records are not written here; each test writes its own INSTALAC.DBF into the same
    // folder.
    AggregationTest() : index(IndexTableSchema())
    {
        index.setPath(tmp.file(QStringLiteral("ST.DB")));
        EXPECT_TRUE(index.createTable());
        EXPECT_TRUE(index.open());
    }
    // Appends and posts one index row per identification, in the order given. That order matters:
    // a station takes the first row that matches, and adding all may go on to the row after it.
    // The other columns hold the same values in each row.
    void identifications(const QStringList& ids)
    {
        for (const QString& id : ids) {
            ASSERT_TRUE(index.append());
            index.setValue(QStringLiteral("Identifikace"), id);
            index.setValue(QStringLiteral("VcOXA"), 1000);
            index.setValue(QStringLiteral("Prvni"), 0);
            index.setValue(QStringLiteral("Posledni"), 0);
            index.setValue(QStringLiteral("Celkem"), 1);
            index.setValue(QStringLiteral("Oznaceni"), false);
            ASSERT_TRUE(index.post()) << index.errorText().toStdString();
        }
    }
    // The callbacks capture the test object and are asked at the time of use, so changing
    // dataFileOpen or onlyForQel also affects a StationAggregation already made. A null table
    // stands for no open data file. The result must not outlive the test object.
    StationAggregation rules()
    {
        return StationAggregation({[this] { return tmp.folder(); }, [this]() -> platform::Table* {
                                       return dataFileOpen ? &index : nullptr;
                                   },
                                   [this] { return onlyForQel; }, [this](const QString& t) { warnings << t; }});
    }
    // Gives each grid row as identification|power. Row 0 is skipped because it does not belong to
    // the chosen stations. An emptied grid still has one blank row, which appears here as a lone
    // "|".
    QStringList chosen(const StationAggregation& a)
    {
        QStringList l;
        for (int r = 1; r < a.gridRowCount(); ++r)
            l << a.gridRow(r)[0] + QLatin1Char('|') + a.gridRow(r)[1];
        return l;
    }

    // Declared before index and therefore destroyed after it, so the table object does not outlive
    // the folder its file lies in.
    TempFolder tmp;
    platform::Table index;
    bool dataFileOpen = true;
    // 1 compares characters 9 to 11 of the identification with the station's name; 0 compares
    // everything from character 9 on.
    int onlyForQel = 1;
    QStringList warnings;
};

TEST_F(AggregationTest, FiltersAndTheQueryInCzechOrder)
{
    writeInstalac(tmp.file(QStringLiteral("INSTALAC.DBF")), "LDID/200", someStations());
    StationAggregation a = rules();
    // Each list starts with "-", the value that leaves its filter open when it is handed to the
    // query. The feeders are ordered as text, so V12 comes before V3.
    const auto lists = a.filterValues();
    EXPECT_EQ(lists[0], (QStringList{"-", "Brno", "Hodonín", "Cheb"})) << "ch after h";
    EXPECT_EQ(lists[1], (QStringList{"-", "V12", "V3"}));
    EXPECT_EQ(lists[2], (QStringList{"-", "400", "630"}));

    struct Case {
        const char *obec, *cvedeni, *vykon;
        QStringList names;
    };
    // Filters are combined with "and": Řečkovice is in Brno but on V12, so Brno with V3 leaves
    // Bystrc, and adding 400 leaves nothing. The order goes by town first: Řečkovice in Brno
    // precedes Nádraží Čejč in Hodonín, though by name alone it would follow.
    const Case cases[] = {
        {"-", "-", "-", {"Bystrc", "Řečkovice", "Nádraží Čejč", "Žižkova ŠKOLA"}},
        {"Brno", "-", "-", {"Bystrc", "Řečkovice"}},
        {"-", "V12", "-", {"Řečkovice", "Nádraží Čejč"}},
        {"-", "-", "400", {"Řečkovice", "Nádraží Čejč"}},
        {"Brno", "V3", "-", {"Bystrc"}},
        {"Brno", "V3", "400", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(a.runStationQuery(QLatin1String(c.obec), QLatin1String(c.cvedeni), QLatin1String(c.vykon)));
        QStringList names;
        for (int r = 0; r < int(a.stationsFound().size()); ++r)
            names << a.stationValue(r, "NAZEV");
        EXPECT_EQ(names, c.names) << c.obec << " " << c.cvedeni << " " << c.vykon;
    }
    // The return value separates a refused filter from an empty result. Brno, V3, 400 above
    // returned true with no station found, while 0.4 returns false and causes the one warning of
    // this test.
    EXPECT_FALSE(a.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("0.4")));
    EXPECT_TRUE(a.stationsFound().empty());
    EXPECT_EQ(warnings.size(), 1);
}

// The same object is used before and after the file appears, so a failed read must not be
// remembered: the second call has to find the new file and get as far as its missing field.
TEST_F(AggregationTest, AMissingFieldOrFileIsNamed)
{
    StationAggregation a = rules();
    EXPECT_EQ(a.filterValues()[0], QStringList{"-"});
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("INSTALAC.DBF")));
    // The last argument leaves the CSTANICE field out of the written table, so the file itself is
    // readable and the query fails on the station key.
    writeInstalac(tmp.file(QStringLiteral("INSTALAC.DBF")), "LDID/200", someStations(), false, "CSTANICE");
    EXPECT_FALSE(a.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")));
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("CSTANICE")));
}

TEST_F(AggregationTest, TheStationKeyMatchesTheFirstFourCharacters)
{
    // The key is padded with zeros to at least four characters and is not shortened when longer: 7
    // gives 0007, 12345 stays as it is, and an empty number gives 0000.
    EXPECT_EQ(StationAggregation::StationKey(QStringLiteral("7")), QStringLiteral("0007"));
    EXPECT_EQ(StationAggregation::StationKey(QStringLiteral("12345")), QStringLiteral("12345"));
    EXPECT_EQ(StationAggregation::StationKey(QString()), QStringLiteral("0000"));
    writeInstalac(tmp.file(QStringLiteral("INSTALAC.DBF")), "LDID/200", someStations());
    // Station 12 has two rows and must get the first, T2 XYZ, even though XYZ is not in its name:
    // adding a single station makes no name test. The row 1234 T5 shares its four characters with
    // the start of 12345 but must not be taken for it.
    identifications({"0007 T1 Čej", "0012 T2 XYZ", "0012 T3 KOL", "1234 T5"});
    StationAggregation a = rules();
    ASSERT_TRUE(a.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")));
    // Found in order: Bystrc (33), Řečkovice (12345), Nádraží Čejč (7), Žižkova ŠKOLA (12).
    EXPECT_FALSE(a.addStation(0));
    EXPECT_FALSE(a.addStation(1)) << "a five-digit station never matches";
    EXPECT_TRUE(a.addStation(2));
    EXPECT_TRUE(a.addStation(3));
    EXPECT_TRUE(a.addStation(2)) << "a station may be chosen twice";
    EXPECT_EQ(chosen(a), (QStringList{"0007 T1 Čej|400", "0012 T2 XYZ|630", "0007 T1 Čej|400"}));
    EXPECT_EQ(a.ChosenStationCount(), 3);
    // The message shows the padded key, 0033 for station 33, which is the form that was looked up
    // in the index.
    EXPECT_EQ(warnings, (QStringList{"Stanice c 0033\nNebyla v danem souboru dat nalezena !",
                                     "Stanice c 12345\nNebyla v danem souboru dat nalezena !"}));
}

TEST_F(AggregationTest, AddAllTestsTheNameAndTakesTheNextRowOfTheStation)
{
    writeInstalac(tmp.file(QStringLiteral("INSTALAC.DBF")), "LDID/200", someStations());
    struct Case {
        QStringList ids;
        int onlyForQel;
        QStringList chosen;
    };
    // Stations 33 and 12345 have no row in any case, so they add nothing. With 0007 T1 Čejčx the
    // whole rest has to be in the name and is not; the row after it starts with 0012, another
    // station, so 0007 is left out instead of borrowing that row.
    const Case cases[] = {
        // characters 9 to 11 of the identification in NAZEV ("Čej" in "Nádraží Čejč")
        {{"0007 T1 Čej", "0012 T2 KOL"}, 1, {"0007 T1 Čej|400", "0012 T2 KOL|630"}},
        // the name test fails: the next row of the same station is taken without it
        {{"0007 T1 XXX", "0007 T2 YYY", "0012 T2 ŠKOLA"}, 1, {"0007 T2 YYY|400", "0012 T2 ŠKOLA|630"}},
        // OnlyForQEL 0: everything from character 9 must be in NAZEV
        {{"0007 T1 Čejč", "0012 T2 ŠKOLA"}, 0, {"0007 T1 Čejč|400", "0012 T2 ŠKOLA|630"}},
        {{"0007 T1 Čejčx", "0012 T2 ŠKOL"}, 0, {"0012 T2 ŠKOL|630"}},
        // the last row of the index fails the name test: there is no next row
        {{"0007 T1 Čej", "0012 T2 XYZ"}, 1, {"0007 T1 Čej|400"}},
        // identifications of eight characters never match the name
        {{"0007 T1", "0012 T2"}, 1, {}},
    };
    for (const Case& c : cases) {
        // Rows of an earlier case would be found as well, so each case gets an index table in its
        // own folder. INSTALAC.DBF stays in the fixture's folder, which the rules keep reading.
        TempFolder other;
        index.setPath(other.file(QStringLiteral("ST.DB")));
        ASSERT_TRUE(index.createTable());
        ASSERT_TRUE(index.open());
        identifications(c.ids);
        onlyForQel = c.onlyForQel;
        StationAggregation a = rules();
        ASSERT_TRUE(a.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")));
        a.addAllStations();
        QStringList got = chosen(a);
        // The blank row of an empty grid is dropped before comparing; the count below then
        // confirms that it was not taken for a chosen station.
        got.removeAll(QStringLiteral("|"));
        EXPECT_EQ(got, c.chosen) << c.ids.join(',').toStdString();
        EXPECT_EQ(a.ChosenStationCount(), c.chosen.size());
    }
}

TEST_F(AggregationTest, RemoveClearAndAnAddAllThatMatchesNothing)
{
    writeInstalac(tmp.file(QStringLiteral("INSTALAC.DBF")), "LDID/200", someStations());
    identifications({"0007 T1 Čej", "0012 T2 ŠKO"});
    StationAggregation a = rules();
    EXPECT_FALSE(a.addStation(2)) << "nothing is added before the query ran";
    ASSERT_TRUE(a.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")));
    a.addStation(2);
    a.addStation(3);
    a.removeStation(3); // below the last chosen station: nothing changes
    EXPECT_EQ(a.ChosenStationCount(), 2);
    a.removeStation(1);
    // Removing moves the later stations up and leaves a blank row at the end, so the number of
    // grid rows does not tell how many stations are chosen. ChosenStationCount does.
    EXPECT_EQ(chosen(a), (QStringList{"0012 T2 ŠKO|630", "|"}));
    EXPECT_EQ(a.ChosenStationCount(), 1);
    a.removeStation(1);
    EXPECT_EQ(a.ChosenStationCount(), 0);

    // ">>" matching nothing leaves no station behind for a later ">" to count again.
    a.addStation(2);
    // Brno holds stations 33 and 12345, neither of which is in the index. Adding all replaces the
    // earlier choice, so the station added just above is gone as well and the count falls to 0.
    ASSERT_TRUE(a.runStationQuery(QStringLiteral("Brno"), QStringLiteral("-"), QStringLiteral("-")));
    a.addAllStations();
    EXPECT_EQ(a.ChosenStationCount(), 0);
    EXPECT_EQ(chosen(a), QStringList{"|"});
    ASSERT_TRUE(a.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")));
    a.addStation(3);
    EXPECT_EQ(a.ChosenStationCount(), 1);
    a.clear();
    EXPECT_EQ(a.ChosenStationCount(), 0);
    EXPECT_EQ(a.gridRowCount(), 2);

    dataFileOpen = false;
    warnings.clear();
    EXPECT_FALSE(a.addStation(2));
    a.addAllStations();
    // One warning for each call: adding all stops at the missing data file instead of warning for
    // each of the four stations found.
    EXPECT_EQ(warnings, (QStringList{kNoDataFileForChoice, kNoDataFileForChoice}));
}

TEST(Analyses, WhatEachItemDoesWithTheChosenStations)
{
    struct Case {
        int kind, count;
        bool open;
        AnalysisGate gate;
    };
    // The number of stations is judged before the data file: -1 with 0 stations and no file gives
    // Nothing, with 1 station NoDataFile. Kind 3 runs with two stations and not with none, kind 5
    // runs with one and not with two, and kind 7 runs with none.
    const Case cases[] = {
        {3, 0, true, AnalysisGate::Nothing},    {3, 2, true, AnalysisGate::Run},
        {3, 2, false, AnalysisGate::NoDataFile}, {5, 2, true, AnalysisGate::Nothing},
        {5, 1, true, AnalysisGate::Run},         {7, 0, true, AnalysisGate::Run},
        {7, 0, false, AnalysisGate::NoDataFile}, {-1, 0, false, AnalysisGate::Nothing},
        {-1, 1, false, AnalysisGate::NoDataFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAnalysis(c.kind, c.count, c.open), c.gate) << c.kind << " " << c.count << " " << c.open;
    int pre = 0;
    for (const AnalysisItem& i : kAnalysisItems)
        pre += i.preDialog;
    EXPECT_EQ(pre, 5) << "kinds 2, 4 (twice), 7 and 9 go through the pre-dialog";
}

TEST(TemperatureTable, ReadsDayAndMeanAsTextInFileOrder)
{
    TempFolder tmp;
    DBFHandle h = DBFCreateEx(QFile::encodeName(tmp.file(QStringLiteral("teploty.dbf"))).constData(), "LDID/200");
    DBFAddNativeFieldType(h, "DATUM", 'D', 8, 0);
    DBFAddNativeFieldType(h, "PRUMTEPL", 'N', 6, 1);
    // The second row is a day earlier than the first, so a reader that sorted by date would fail.
    // They are named arrays because shapelib takes a non-const pointer to the value.
    QByteArray d1 = "19971102", d2 = "19971101";
    DBFWriteAttributeDirectly(h, 0, 0, d1.data());
    DBFWriteDoubleAttribute(h, 0, 1, -2.5);
    DBFWriteAttributeDirectly(h, 1, 0, d2.data());
    // Stored with one decimal place as 4.0 and expected back as 4, without the trailing zero.
    DBFWriteDoubleAttribute(h, 1, 1, 4);
    DBFClose(h);
    std::vector<TemperatureRow> rows;
    QString error;
    ASSERT_TRUE(ReadTemperatureTable(tmp.folder(), &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].DATUM, QStringLiteral("02.11.1997"));
    EXPECT_EQ(rows[0].PRUMTEPL, QStringLiteral("-2.5"));
    EXPECT_EQ(rows[1].PRUMTEPL, QStringLiteral("4"));
    TempFolder empty;
    EXPECT_FALSE(ReadTemperatureTable(empty.folder(), &rows, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("teploty.dbf")));
}

// teploty.dbf with DATUM and PRUMTEPL of the given types, each value written as it stands.
void writeTemperatures(const QString& path, char datumType, char tempType, const std::vector<std::pair<QByteArray, QByteArray>>& rows)
{
    // The dates are 8 characters wide as type D and 10 as text, enough for dd.mm.yyyy. Both
    // columns are written raw, which lets a test put words into a date or number field.
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/200");
    DBFAddNativeFieldType(h, "DATUM", datumType, datumType == 'D' ? 8 : 10, 0);
    DBFAddNativeFieldType(h, "PRUMTEPL", tempType, 6, tempType == 'N' ? 1 : 0);
    for (int r = 0; r < int(rows.size()); ++r) {
        QByteArray d = rows[std::size_t(r)].first.leftJustified(datumType == 'D' ? 8 : 10, ' ');
        QByteArray v = rows[std::size_t(r)].second.rightJustified(6, ' ');
        DBFWriteAttributeDirectly(h, r, 0, d.data());
        DBFWriteAttributeDirectly(h, r, 1, v.data());
    }
    DBFClose(h);
}

TEST(TemperatureTable, AValueOrDateThatIsNoneIsMissingWithOneWarningNamingTheFirstRow)
{
    // DN stores a real date and number, CC stores both as text, and the two must give the same
    // rows. The date is therefore written as 19971102 in the first case and as 02.11.1997 in the
    // second.
    for (const char* types : {"DN", "CC"}) {
        SCOPED_TRACE(types);
        const bool text = types[0] == 'C';
        TempFolder tmp;
        const QByteArray good = text ? "02.11.1997" : "19971102";
        writeTemperatures(tmp.file(QStringLiteral("teploty.dbf")), types[0], types[1],
                          {{good, "1,5"}, {good, "abc"}, {"xyzw1234", "-3.5"}, {good, "nan"}, {good, "inf"}, {good, "4"}});
        std::vector<TemperatureRow> rows;
        QString error, warning;
        ASSERT_TRUE(ReadTemperatureTable(tmp.folder(), &rows, &error, &warning)) << error.toStdString();
        ASSERT_EQ(rows.size(), 6u);
        const QString day = QStringLiteral("02.11.1997");
        // Only the bad cell is emptied, and its row stays: the third has no date but keeps -3.5.
        // Four of the six rows are bad in one cell each.
        const std::pair<QString, QString> expected[] = {{day, "1.5"}, {day, ""}, {"", "-3.5"}, {day, ""}, {day, ""}, {day, "4"}};
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].DATUM, expected[r].first) << r;
            EXPECT_EQ(rows[r].PRUMTEPL, expected[r].second) << r;
        }
        EXPECT_EQ(warning.count(QStringLiteral("teploty.dbf")), 1) << warning.toStdString();
        // Rows are counted from 1 in the message, so the first bad one, abc, is row 2.
        EXPECT_TRUE(warning.contains(QStringLiteral("radku 2"))) << warning.toStdString();
    }
}

TEST(TemperatureTable, AHeaderClaimingMoreRowsGivesOnlyTheRowsThereWithOneWarning)
{
    TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("teploty.dbf"));
    writeTemperatures(path, 'D', 'N', {{"19971101", "1.0"}, {"19971102", "2.0"}});
    claimRecords(path, 31);
    std::vector<TemperatureRow> rows;
    QString error, warning;
    ASSERT_TRUE(ReadTemperatureTable(tmp.folder(), &rows, &error, &warning)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2u) << "no empty rows for the records the file lacks";
    EXPECT_EQ(rows[1].DATUM, QStringLiteral("02.11.1997"));
    EXPECT_EQ(warning.count(QStringLiteral("teploty.dbf")), 1) << warning.toStdString();
}

TEST_F(AggregationTest, ATechnicalRecordsHeaderClaimingTooMuchIsWarnedOnceAndAddsNoStation)
{
    writeInstalac(tmp.file(QStringLiteral("INSTALAC.DBF")), "LDID/200", someStations());
    const QString path = DbaseTable::findFile(tmp.folder(), QStringLiteral("INSTALAC"));
    claimRecords(path, 2147483647u);
    StationAggregation a = rules();
    // The lists and the query below both need the table with the false count, yet the warning may
    // come just once from this object.
    const auto lists = a.filterValues();
    EXPECT_EQ(lists[0], (QStringList{"-", "Brno", "Hodonín", "Cheb"})) << "no empty town";
    ASSERT_TRUE(a.runStationQuery(QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")));
    EXPECT_EQ(a.stationsFound().size(), 4u);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(warnings[0].contains(path));
}

} // namespace
