// The import of ITRON files: files of 530-byte records built here from the handhelds'
// layout, imported into a real data file.
#include "operations_fixture.h"
#include "core/calendar.h"
#include "core/store_hold.h"
#include "store/data_file_append.h"
#include "store/data_file_operations.h"
#include "store/identification_rename.h"
#include "store/register_maintenance.h"

#include <QDir>
#include <QFile>

using namespace devicetest;
using namespace imagetest;

namespace {

// One record of a DTX file: the identification bytes, the serial bytes (0xFF for the
// rest), the image parts of blocks 1..4, and the last byte making the sum 0.
struct DtxRecord {
    // Zeroed first, so bytes 28..48, which the constructor does not write, stay 0.
    std::array<std::uint8_t, 530> bytes{};

    // ident has to fit into bytes 0..12 and serial into bytes 13..27; their lengths are not
    // checked. The sum byte is set last because it covers everything written before it.
    DtxRecord(const std::vector<std::uint8_t>& ident, const std::string& serial, const ImageBuilder& image)
    {
        std::copy(ident.begin(), ident.end(), bytes.begin());
        // The fill comes before the serial that is copied over it. "4321" gives digits in bytes
        // 13..16 and 0xFF in 17..27; an empty serial leaves all 15 bytes 0xFF.
        std::fill(bytes.begin() + 13, bytes.begin() + 28, 0xFF);
        std::copy(serial.begin(), serial.end(), bytes.begin() + 13);
        // Image byte n of a block lands at from + n - 1; byte 0 is not in the file. Block 1 puts
        // its bytes 1..96 at 49..144, block 4 its bytes 1..128 at 401..528, just before the sum
        // byte.
        const int from[] = {49, 145, 273, 401};
        const int count[] = {96, 128, 128, 128};
        for (int b = 0; b < 4; ++b)
            for (int k = 0; k < count[b]; ++k)
                bytes[std::size_t(from[b] + k)] = image.blocks[std::size_t(b)][std::size_t(1 + k)];
        std::uint8_t sum = 0;
        for (int i = 0; i < 529; ++i)
            sum = std::uint8_t(sum + bytes[std::size_t(i)]);
        // Taken modulo 256: a sum of 0x30 gives 0xD0 here, and 0x30 + 0xD0 = 0x100 leaves 0 in
        // eight bits.
        bytes[529] = std::uint8_t(-sum);
    }
};

// An image of a period ending on a chosen day.
ImageBuilder periodImage(int month, int day, std::uint8_t primaryLow = 0x10)
{
    ImageBuilder b;
    // The period starts on day 1 at 13:45, so day must be 2 or more for the end at 10:15:30 to
    // come after the start.
    b.periodEnd(25, month, day, 10, 15, 30, 0x05);
    b.periodStart(25, month, 1, 13, 45);
    b.set(1, 92, bcd(10)).set(1, 93, bcd(month)).set(1, 94, bcd(25));
    // Bytes 39 and 40 hold decimal digits: 0x02 0x10 is read back as a primary current of 210, and
    // with primaryLow 0x30 as 230.
    b.set(1, 37, 0x00).set(1, 38, 0x10).set(1, 39, 0x02).set(1, 40, primaryLow);
    // The values all differ, so a field read from another one's place fails its check. set24
    // writes the low byte first: 3945 is 0x0F69, which gives 0x69, 0x0F, 0x00 in bytes 85..87.
    b.set24(1, 85, 3945).set(2, 49, 81).set(3, 1, 190).set(4, 121, 15);
    return b;
}

// Imported as AB0C/0: the blank becomes 0, a slash goes before the fifth character, and the byte
// 0x00 there is shown as 0 too.
const std::vector<std::uint8_t> AB_C = {'A', 'B', ' ', 'C', 0x00};

class ItronTest : public OperationsTest {
protected:
    // The extra bytes behind the last record make sizes that are no multiple of 530. A file of the
    // same name is replaced, and f is closed on return, so the import reads the whole content.
    QString writeDtx(const QString& name, const std::vector<DtxRecord>& records, int extraBytes = 0)
    {
        QByteArray all;
        // The length is given because a record has zero bytes inside; without it the append would
        // stop at the first one.
        for (const DtxRecord& r : records)
            all.append(reinterpret_cast<const char*>(r.bytes.data()), 530);
        all.append(QByteArray(extraBytes, '\x11'));
        const QString path = s.data.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(all);
        return path;
    }
    // The name is queued before the call, as the import asks for it and returns only when it is
    // over.
    void import(const QString& path)
    {
        s.dialogs.answerFile(path);
        ops->ImportItronFile(w);
    }
    // The five lines a log begins with once a file is chosen. An accepted file adds T764 and T765,
    // so the record lines start at index 7, hence mid(7) in the tests below.
    QStringList head(const QString& path) const
    {
        return {QStringLiteral("T755"), QStringLiteral("T756 "), QStringLiteral("  ") + s.data.folder() + QStringLiteral("TEST.DB1"),
                QStringLiteral("T757 "), QStringLiteral("  ") + path};
    }
};

TEST_F(ItronTest, TwoRecordsAreImported)
{
    const ImageBuilder a = periodImage(7, 14), b = periodImage(8, 20, 0x30);
    // The leading zeros of "000777" are dropped: the log and the register both have 777.
    const QString path = writeDtx(QStringLiteral("HAND1.DTX"),
                                  {DtxRecord(AB_C, "4321", a), DtxRecord({'T', 'S', '1', '2', '3'}, "000777", b)});
    import(path);

    EXPECT_EQ(w.lines, (head(path) + QStringList{QStringLiteral("T764 2"), QStringLiteral("T765 "), QStringLiteral("1:4321 , AB0C/0"),
                                                QStringLiteral("2:777 , TS12/3")}));
    const std::vector<DataRecord> recs = s.records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].Identification(), QStringLiteral("AB0C/0"));
    EXPECT_EQ(recs[0].SerialNumber(), 4321);
    EXPECT_EQ(recs[0].PeriodEnd(), packed(2025, 7, 14, 10, 15, 30));
    EXPECT_EQ(recs[0].PeriodStart(), packed(2025, 7, 1, 13, 45, 0));
    EXPECT_EQ(recs[0].PrimaryCurrent(), 210);
    EXPECT_EQ(recs[0].HistogramSamples(), 3945);
    EXPECT_EQ(recs[0].InstantaneousCurrent(1), 81);
    EXPECT_EQ(recs[0].PhaseMaximum(1), 190);
    EXPECT_EQ(recs[0].PhaseMaximumMinutes(1), 15);
    EXPECT_EQ(recs[0].RecordOrigin(), roItron);
    EXPECT_EQ(recs[0].ReaderNumber(), 0);
    EXPECT_EQ(recs[1].Identification(), QStringLiteral("TS12/3"));
    EXPECT_EQ(recs[1].PrimaryCurrent(), 230);
    // Serial 777 comes first although it was imported second; ordered as text, 4321 would precede
    // it.
    EXPECT_EQ(s.registerRows(), (QStringList{QStringLiteral("777|TS12/3|NE"), QStringLiteral("4321|AB0C/0|NE")}));
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
    EXPECT_EQ(w.ItronFileName, path);
    // Pending messages run once for each record; the last two tests do their work inside these
    // runs.
    EXPECT_EQ(w.pendingRuns, 2);
    // Only the record lines may reach the screen together; the burst is over when it returns.
    EXPECT_EQ(w.burstLines, 2);
    // One burst spans both records rather than one burst each; the seven lines before them are
    // logged outside it.
    EXPECT_EQ(w.endedBursts, 1);
    EXPECT_EQ(w.openBursts, 0);
    // The four blocks of the last record; block 1 byte 0 and 97.. stay 0.
    ASSERT_NE(ops->DeviceImageObject(), nullptr);
    EXPECT_EQ(ops->DeviceImageObject()->BlockCount(), 4);
    EXPECT_EQ(ops->DeviceImageObject()->block(0)[97], 0);
}

// The sizes are 0, 529 and 530 + 470 = 1000 bytes. Zero is a multiple of 530 and is still refused,
// so a check of the remainder alone would not pass.
TEST_F(ItronTest, AFileOfAWrongSizeImportsNothing)
{
    const DtxRecord r(AB_C, "4321", periodImage(7, 14));
    struct Case {
        int records, extra;
    } cases[] = {{0, 0}, {0, 529}, {1, 470}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records * 530 + c.extra);
        s.dialogs.clear();
        const QString path = writeDtx(QStringLiteral("BAD.DTX"), std::vector<DtxRecord>(std::size_t(c.records), r), c.extra);
        import(path);
        EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T762\nT763")});
        // The window is not cleared between the cases, so this exact match also shows that an
        // import starts with an empty log.
        EXPECT_EQ(w.lines, head(path));
    }
    // Nothing is stored even from the 1000 bytes, whose first 530 are a complete record.
    EXPECT_TRUE(s.records().empty());
}

TEST_F(ItronTest, TheNameAndTheFileAreChecked)
{
    // Cancelled: nothing more.
    s.dialogs.answerFile(std::nullopt);
    ops->ImportItronFile(w);
    // The lines of head() without the file name: the question comes after T757 is logged.
    EXPECT_EQ(w.lines.size(), 4);
    ASSERT_EQ(s.dialogs.shown().size(), 1u);
    EXPECT_EQ(s.dialogs.shown()[0].value, QStringLiteral("*.DTX"));
    EXPECT_EQ(s.dialogs.shown()[0].filter, QStringLiteral("DTX (*.dtx)")) << "the dialogs match it in any letter case";

    // Another extension.
    s.dialogs.clear();
    // The content is a good import file, so only the extension can cause the refusal; a copy of it
    // under a .dtx name is imported below.
    const QString other = writeDtx(QStringLiteral("HAND.TXT"), {DtxRecord(AB_C, "4321", periodImage(7, 14))});
    import(other);
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T542") + other + QStringLiteral("\nT758\nT759")});

    // A file that is not there.
    s.dialogs.clear();
    const QString missing = s.data.file(QStringLiteral("NONE.DTX"));
    import(missing);
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T542") + missing + QStringLiteral("T760\nT761")});
    // The name is logged before the file is found missing, so the log ends with it.
    EXPECT_EQ(w.lines.last(), QStringLiteral("  ") + missing);

    // Small letters, and a name longer than 255 characters, kept whole.
    s.dialogs.clear();
    // The length is split between folder and file because common file systems allow 255 bytes for
    // a single name: 200 + 1 + 100 + 4 = 305 characters, besides the path of the data folder.
    const QString folder = s.data.file(QString(200, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString longName = folder + QLatin1Char('/') + QString(100, QLatin1Char('n')) + QStringLiteral(".dtx");
    QFile::copy(other, longName);
    import(longName);
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
    EXPECT_EQ(w.lines[4], QStringLiteral("  ") + longName);
    EXPECT_EQ(w.ItronFileName, longName);
    EXPECT_EQ(s.records().size(), 1u);
}

// An empty serial is all 0xFF, and fifteen nines fill the field to its end and exceed a 32-bit
// integer. Both records are reported and still stored, not skipped.
TEST_F(ItronTest, ASerialThatIsNoNumberBecomes1000000)
{
    const QString path = writeDtx(QStringLiteral("SERIALS.DTX"), {DtxRecord(AB_C, "", periodImage(7, 14)),
                                                                 DtxRecord({'X', 'Y', 'Z', 'W', 'V'}, "999999999999999", periodImage(7, 15))});
    import(path);
    EXPECT_EQ(w.lines.mid(7), (QStringList{QStringLiteral("1:1000000 , AB0C/0"), QStringLiteral("2:1000000 , XYZW/V")}));
    // Only the first two messages are compared; this test leaves open what may be reported after
    // them.
    EXPECT_EQ(s.dialogs.messages().mid(0, 2), (QStringList{QStringLiteral("T768\nT769"), QStringLiteral("T768\nT769")}));
    ASSERT_EQ(s.records().size(), 2u);
    EXPECT_EQ(s.records()[0].SerialNumber(), 1000000);
    EXPECT_EQ(s.records()[1].SerialNumber(), 1000000);
    EXPECT_EQ(s.records()[1].Identification(), QStringLiteral("XYZW/V"));
}

TEST_F(ItronTest, AWrongSumSkipsTheRecordAndTheNextIsImported)
{
    DtxRecord bad(AB_C, "4321", periodImage(7, 14));
    // Changed after the constructor set the sum byte, so the total is 1 instead of 0. This is byte
    // 300 - 272 = 28 of block 3, so serial and identification stay intact for the log.
    bad.bytes[300] = std::uint8_t(bad.bytes[300] + 1);
    const QString path = writeDtx(QStringLiteral("SUM.DTX"), {bad, DtxRecord(AB_C, "4322", periodImage(7, 15))});
    import(path);
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T770\nT771")});
    // T772 is added to the bad record's own line, and the next line has number 2: the numbers
    // count the records of the file, not the stored ones.
    EXPECT_EQ(w.lines.mid(7), (QStringList{QStringLiteral("1:4321 , AB0C/0T772"), QStringLiteral("2:4322 , AB0C/0")}));
    ASSERT_EQ(s.records().size(), 1u);
    EXPECT_EQ(s.records()[0].SerialNumber(), 4322);
}

TEST_F(ItronTest, AFailedStoreAsksAndNoEndsTheImport)
{
    // The third record is there for the No after the second to stop: 4323 must not appear in the
    // log.
    const QString path = writeDtx(QStringLiteral("FAIL.DTX"), {DtxRecord(AB_C, "4321", periodImage(7, 14)),
                                                              DtxRecord(AB_C, "4322", periodImage(7, 15)),
                                                              DtxRecord(AB_C, "4323", periodImage(7, 16))});
    s.file->Close(); // the data file cannot take records
    // The store's own report of each failure (OK), then the question; before the second
    // record's store the index store tells that it cannot read the identification's last
    // record.
    s.dialogs.answerFile(path).answer(platform::mrOk).answer(platform::mrYes).answer(platform::mrOk).answer(platform::mrOk).answer(
        platform::mrNo);
    ops->ImportItronFile(w);
    const QStringList m = s.dialogs.messages();
    // The list also holds the store's own reports, so the import's question is counted instead of
    // comparing the whole list.
    EXPECT_EQ(m.count(QStringLiteral("T773\nT774")), 2) << m.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.lines.mid(7), (QStringList{QStringLiteral("1:4321 , AB0C/0T775"), QStringLiteral("2:4322 , AB0C/0T775")}));
    EXPECT_TRUE(s.records().empty());
    EXPECT_EQ(w.openBursts, 0) << "the window paints what is left when the import stops early";
}

TEST_F(ItronTest, AWinterRecordMovesBackAnHourAndItsIdentificationReplacesTheRegisters)
{
    // Has to exist before the import, as the earlier identification of the serial that the record
    // brings.
    s.addRegisterRow(4321, QStringLiteral("TS STARA"));
    const QString path = writeDtx(QStringLiteral("WINTER.DTX"), {DtxRecord(AB_C, "4321", periodImage(2, 14))});
    import(path);
    ASSERT_EQ(s.records().size(), 1u);
    const DataRecord r = s.records()[0];
    // The file says 10:15:30. In February an hour is taken off, while the July record of the first
    // test keeps its time; the status bit tells of the move.
    EXPECT_EQ(r.PeriodEnd(), packed(2025, 2, 14, 9, 15, 30));
    EXPECT_NE(r.RecordStatusBits() & rsPeriodEndMoved, 0);
    EXPECT_EQ(r.Identification(), QStringLiteral("AB0C/0"));
    EXPECT_TRUE(s.registerRows().contains(QStringLiteral("4321|AB0C/0|NE")));
    // The old row is not deleted: its last column becomes ANO, and the new row has NE.
    EXPECT_TRUE(s.registerRows().contains(QStringLiteral("4321|TS STARA|ANO")));
}

TEST_F(ItronTest, NoOtherOperationStartsWhileTheImportLetsMessagesRun)
{
    const QString path = writeDtx(QStringLiteral("BUSY.DTX"), {DtxRecord(AB_C, "4321", periodImage(7, 14)),
                                                              DtxRecord(AB_C, "4322", periodImage(7, 15))});
    int refused = 0;
    w.onPending = [&] {
        // A new window for each run, so an empty log means that this very call logged nothing.
        LogWindow other;
        ops->ReadReaderData(other); // a menu item chosen meanwhile
        refused += other.lines.isEmpty() ? 1 : 0;
        EXPECT_TRUE(ops->OperationRunning());
    };
    import(path);
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(s.records().size(), 2u);
    EXPECT_FALSE(ops->OperationRunning());
}

TEST_F(ItronTest, WhatWouldSwitchCloseOrRewriteTheStoreIsRefusedWhileTheImportRuns)
{
    std::vector<DtxRecord> records;
    // Record i has its own identification, serial and day: for i = 5 the serial is 4326 and the
    // period ends on 15 July.
    for (int i = 0; i < 6; ++i)
        records.emplace_back(std::vector<std::uint8_t>{'A', 'B', ' ', 'C', std::uint8_t('0' + i)}, std::to_string(4321 + i),
                             periodImage(7, 10 + i));
    const QString path = writeDtx(QStringLiteral("LONG.DTX"), records);
    const QString other = s.data.file(QStringLiteral("OTHER.DB1"));
    // These work on the same store and file objects as the import, so a command that got through
    // would change what the import is writing to.
    DataFileOperations fileWindow(*s.store, *s.file, *s.links);
    DataFileAppend append(*s.file);
    struct Command {
        const char* what;
        std::function<void()> ask;
    };
    // ask holds the check of a command's own result, where it has one; the refusal that all of
    // them share is checked in onPending.
    const std::vector<Command> commands = {
        {"SOUBOR DAT", [&] {
             s.dialogs.answerFile(other); // the file the user would choose
             s.store->SOUBORDAT1Click();
         }},
        {"the data-file window's Najit", [&] { EXPECT_FALSE(s.store->ChooseDataFile()); }},
        {"the data-file window's OK", [&] {
             fileWindow.OperationMode = 0;
             EXPECT_FALSE(fileWindow.OkPressed());
         }},
        {"PREINDEXOVAT", [&] { s.store->PREINDEXOVAT1Click({}); }},
        {"VYMAZAT VYRAZENE", [&] { fileWindow.DeleteDiscardedRecords(); }},
        {"EXPORT DAT", [&] {
             fileWindow.OperationMode = 2;
             fileWindow.PrepareForShow();
             EXPECT_FALSE(fileWindow.OkPressed());
         }},
        {"PREVOD DO TVARU TXT", [&] { fileWindow.ConvertDataFileToText(); }},
        {"ZMENA IDENTIFIKACE", [&] {
             EXPECT_EQ(RenameIdentification(*s.store, *s.file, QStringLiteral("AB0C/0"), QStringLiteral("NEW")),
                       RenameOutcome::NotChanged);
         }},
        {"ODSTRANIT SMAZANE", [&] { EXPECT_FALSE(RegisterPurgeDiscarded(*s.reg)); }},
        {"PRIPOJ DATOVY SOUBOR", [&] { append.AppendClick(); }},
        {"READ FROM READER", [&] {
             LogWindow another;
             ops->ReadReaderData(another);
         }},
    };
    const QString refusal = QStringLiteral("T1460\nT381\nT1461");
    QStringList expected;
    w.onPending = [&] {
        // LogWindow raises pendingRuns before it calls onPending, so 2 means the second of six
        // records: more are still to come and must reach the same data file.
        if (w.pendingRuns != 2)
            return;
        for (const Command& c : commands) {
            SCOPED_TRACE(c.what);
            const auto before = s.dialogs.shown().size();
            c.ask();
            expected << refusal;
            // A failed ASSERT leaves only this lambda; the import goes on and the checks after it
            // still run.
            ASSERT_EQ(s.dialogs.shown().size(), before + 1) << "only the refusal is shown";
            EXPECT_EQ(s.dialogs.shown().back().text, refusal);
            EXPECT_EQ(StoreHold::RunningOperation(), QStringLiteral("T381"));
        }
    };
    import(path);

    // One refusal for each command and nothing else, so a message of the import itself would show
    // here too.
    EXPECT_EQ(s.dialogs.messages(), expected);
    EXPECT_TRUE(s.dialogs.unexpected().isEmpty()) << s.dialogs.unexpected().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.records().size(), 6u) << "every record is in the data file the import began with";
    EXPECT_EQ(s.store->DataFileName, QStringLiteral("TEST.DB1"));
    EXPECT_EQ(s.file->RecordCount, 6);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(s.indexRows().size(), 6);

    // Once the import has ended the store is free again.
    EXPECT_TRUE(StoreHold::RunningOperation().isEmpty());
    s.dialogs.clear();
    s.dialogs.answerFile(std::nullopt);
    // False again, but now because the choice is cancelled. The result cannot tell this from a
    // refusal; the kind of dialog can.
    EXPECT_FALSE(s.store->ChooseDataFile());
    ASSERT_EQ(s.dialogs.shown().size(), 1u);
    EXPECT_EQ(s.dialogs.shown()[0].sort, platform::ScriptedDialogs::Shown::Open);
}

} // namespace
