// DecodeDeviceImage with the real store and register: what each source settles and stores.
#include "device/decode_device_image.h"
#include "device/outside_identification.h"
#include "device/ovlcom1.h"
#include "image_builder.h"
#include "platform/typed_file.h"
#include "store_context.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace imagetest;
using devicetest::StoreContext;
using testsupport::ScriptedAskPage;

namespace {

// Each test queues its scripted page steps and dialog answers, turns a built image into a
// DecodeRequest, runs DecodeDeviceImage against the store context, and compares the outcome with
// the records, register rows, index rows and dialogs that result. The answers have to be queued
// before decode() runs, because the questions come up during that call. The context and the image
// are new for each test, but the write fault and the serial link live outside the fixture, so
// TearDown resets them.
class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default image ends its period on 14 March 2025 at 10:15:30. With 0x02 at position 39
        // of block 1 the tests expect a primary current of 200; the reader test puts 0x01 there
        // and expects 100.
        image.periodEnd(25, 3, 14, 10, 15, 30).periodStart(25, 2, 1, 8, 0);
        image.set(1, 39, 0x02).set(1, 40, 0x00).set24(1, 85, 4000);
        image.set(3, 1, 180).bcdTime(3, 2, 30, 12, 20, 2, 25);
    }
    void TearDown() override
    {
        // Runs even when an ASSERT leaves a test early, so a simulated disk fault or a link object
        // cannot leak into the next test.
        platform::TypedFile::setWriteFault({});
        EndSerialLink();
    }

    // Sets only the flags in which a source differs from the DecodeRequest defaults. Only a device
    // read asks for a note; the visualisation sets no flag at all, so nothing requests a store.
    DecodeRequest request(int source, std::int32_t serial)
    {
        DecodeRequest rq;
        rq.image = image.image();
        rq.source = source;
        rq.serial = serial;
        switch (source) {
        case isDeviceRead: rq.store = true; rq.askForNote = true; break;
        case isVisualisation: break;
        // The offset must equal the one set on the ImageBuilder (32 in the reader tests),
        // otherwise decoding would start at the wrong byte of the image.
        case isReader: rq.imageOffset = 32; rq.store = true; rq.chronological = true; break;
        case isItron: rq.store = true; rq.chronological = true; break;
        }
        return rq;
    }
    DecodeOutcome decode(const DecodeRequest& rq) { return DecodeDeviceImage(s.ctx, s.timeTable, rq); }

    // The record buffer as a record browsed before leaves it.
    void dirtyBuffer()
    {
        DataRecord& r = s.file->CurrentRecord;
        // The fill comes before the setters, which would otherwise be overwritten. A field the
        // decoder forgets to clear then shows up as 0xAB, 77 or the old name.
        for (std::size_t i = 0; i < DataRecordSize; ++i)
            r.data()[i] = 0xAB;
        r.setReaderNumber(77);
        r.setIdentification(QStringLiteral("OLD RECORD"));
    }

    StoreContext s;
    ImageBuilder image;
};

TEST_F(DecodeTest, ADeviceReadOfAnUnknownSerialAsksForItsIdentificationAndStoresAClearedRecord)
{
    dirtyBuffer();
    s.page->steps = {{ScriptedAskPage::Step::Ok, QStringLiteral("TS NOVA 1")}};
    s.dialogs.answerInput(QStringLiteral("nova baterie"));
    EXPECT_EQ(decode(request(isDeviceRead, 4321)), DecodeOutcome::Stored);

    EXPECT_EQ(s.page->shown, 1);
    EXPECT_EQ(s.page->header, QStringLiteral("T696"));
    // The page is offered the serial in six digits, so 4321 appears as 004321.
    EXPECT_EQ(s.page->shownIdent, QStringLiteral("004321"));
    ASSERT_EQ(s.dialogs.shown().size(), 1u);
    EXPECT_EQ(s.dialogs.shown()[0].text, QStringLiteral("T697"));
    EXPECT_EQ(s.dialogs.shown()[0].prompt, QStringLiteral("T698"));
    EXPECT_EQ(s.dialogs.shown()[0].value, QString());
    EXPECT_EQ(s.dialogs.shown()[0].storedLength, DataRecord::NoteCapacity) << "typing stops at the record's 80";

    const std::vector<DataRecord> recs = s.records();
    ASSERT_EQ(recs.size(), 1u);
    const DataRecord& r = recs[0];
    EXPECT_EQ(r.Identification(), QStringLiteral("TS NOVA 1"));
    EXPECT_EQ(r.Note(), QStringLiteral("nova baterie"));
    EXPECT_EQ(r.SerialNumber(), 4321);
    EXPECT_EQ(r.PrimaryCurrent(), 200);
    EXPECT_EQ(r.DecodedMark(), 1);
    EXPECT_EQ(r.DiscardedMark(), 0);
    EXPECT_EQ(r.RecordOrigin(), roDevice);
    // Nothing of the record in the buffer before: reserved bytes and the reader number are 0.
    EXPECT_EQ(r.ReaderNumber(), 0);
    // The loop stops before the status bits because they are legitimately non-zero here: the
    // winter time mark 0x80 is checked below.
    for (std::size_t i = DataRecord::ofReserved21; i < DataRecord::ofRecordStatusBits; ++i)
        EXPECT_EQ(r.byteAt(i), 0) << i;
    for (std::size_t i = DataRecord::ofReserved730; i < DataRecordSize; ++i)
        EXPECT_EQ(r.byteAt(i), 0) << i;
    // 14 March 10:15:30 is winter time by the default row: moved back an hour and marked.
    EXPECT_EQ(r.PeriodEnd(), packed(2025, 3, 14, 9, 15, 30));
    EXPECT_EQ(r.RecordStatusBits() & 0x80, 0x80);
    EXPECT_EQ(r.ReadoutPcTime(), packed(2025, 3, 20, 9, 0, 0));
    // The buffer must still hold exactly what was written, so the screen and the file agree after
    // a store.
    EXPECT_TRUE(s.file->CurrentRecord == r);

    EXPECT_EQ(s.registerRows(), QStringList{QStringLiteral("4321|TS NOVA 1|NE")});
    EXPECT_EQ(s.indexRows(), QStringList{QStringLiteral("TS NOVA 1|4321|1")});
}

TEST_F(DecodeTest, ADeviceReadTakesAProperIdentificationFromTheRegisterAndAsksOnlyForTheNote)
{
    s.addRegisterRow(4321, QStringLiteral("TS ZNAMA"));
    // An empty optional stands for Cancel, an empty string for an empty note that was confirmed.
    // Cancelling the note does not cancel the store.
    s.dialogs.answerInput(std::nullopt); // the note query cancelled: no note
    EXPECT_EQ(decode(request(isDeviceRead, 4321)), DecodeOutcome::Stored);
    EXPECT_EQ(s.page->shown, 0);
    ASSERT_EQ(s.records().size(), 1u);
    EXPECT_EQ(s.records()[0].Identification(), QStringLiteral("TS ZNAMA"));
    EXPECT_EQ(s.records()[0].Note(), QString());
}

TEST_F(DecodeTest, ARegisterIdentificationThatIsOnlyTheSerialCountsAsNone)
{
    // The value is the serial in six digits followed by blanks, the same form
    // PaddedSerialIdentification gives. It therefore names nothing, and the user is asked although
    // the register has a row.
    s.addRegisterRow(1234, QStringLiteral("001234              "));
    s.page->steps = {{ScriptedAskPage::Step::Ok, QStringLiteral("TS PRAVA")}};
    s.dialogs.answerInput(QString());
    EXPECT_EQ(decode(request(isDeviceRead, 1234)), DecodeOutcome::Stored);
    EXPECT_EQ(s.page->shown, 1);
    EXPECT_EQ(s.page->shownIdent, QStringLiteral("001234              "));
    EXPECT_EQ(s.records()[0].Identification(), QStringLiteral("TS PRAVA"));
    // The serial-only row is gone and does not stay behind as an old one, unlike a proper
    // identification replaced by an Itron record, which is kept marked ANO.
    EXPECT_EQ(s.registerRows(), QStringList{QStringLiteral("1234|TS PRAVA|NE")});
}

TEST_F(DecodeTest, CancelOnTheAskPageGivesThePaddedSerial)
{
    // Cancel here does not stop the decoding either: the record is stored under the fallback name,
    // 42 becoming 000042 plus blanks.
    s.page->steps = {{ScriptedAskPage::Step::Cancel, std::nullopt}};
    s.dialogs.answerInput(QString());
    EXPECT_EQ(decode(request(isDeviceRead, 42)), DecodeOutcome::Stored);
    EXPECT_EQ(s.records()[0].Identification(), QStringLiteral("000042              "));
    EXPECT_EQ(PaddedSerialIdentification(42), QStringLiteral("000042              "));
}

TEST_F(DecodeTest, TheVisualisationChangesNoFile)
{
    s.addRegisterRow(555, QStringLiteral("TS VIDET"));
    s.page->steps = {};
    // The snapshots are taken after the register row is added, so a difference later on can only
    // come from the two decodes.
    const QByteArray dataBefore = testsupport::readFile(s.dataPath());
    const QByteArray linksBefore = testsupport::readFile(s.links->Path);
    const QStringList indexBefore = s.indexRows();
    const QStringList registerBefore = s.registerRows();

    EXPECT_EQ(decode(request(isVisualisation, 555)), DecodeOutcome::Shown);
    const DataRecord& r = s.file->CurrentRecord;
    EXPECT_EQ(r.Identification(), QStringLiteral("TS VIDET"));
    EXPECT_EQ(r.Note(), QStringLiteral("T695"));
    EXPECT_EQ(r.PrimaryCurrent(), 200);
    // The shown record poses as a chain of one, with -1 for no neighbour on either side, although
    // the data file has not gained a record.
    EXPECT_EQ(s.file->ChainCount, 1);
    EXPECT_EQ(s.file->CurrentRecordNumber, 1);
    EXPECT_EQ(s.file->ChainPosition, 1);
    EXPECT_EQ(s.file->NextRecord, -1);
    EXPECT_EQ(s.file->PreviousRecord, -1);

    // An unknown serial shows text 694.
    EXPECT_EQ(decode(request(isVisualisation, 556)), DecodeOutcome::Shown);
    EXPECT_EQ(s.file->CurrentRecord.Identification(), QStringLiteral("T694"));

    EXPECT_EQ(testsupport::readFile(s.dataPath()), dataBefore);
    EXPECT_EQ(testsupport::readFile(s.links->Path), linksBefore);
    EXPECT_EQ(s.indexRows(), indexBefore);
    EXPECT_EQ(s.registerRows(), registerBefore);
    EXPECT_EQ(s.page->shown, 0);
    EXPECT_TRUE(s.dialogs.shown().empty());
}

TEST_F(DecodeTest, ReaderRecordsGetTheReaderNumberWrittenBackIntoTheLink)
{
    // The number has to fit a byte: 310 is expected as 10, 120 stays 120, and 700 ends at the top
    // value 255.
    const struct {
        std::int32_t readerSerial;
        std::uint8_t number;
    } cases[] = {{310, 10}, {700, 255}, {120, 120}};
    image.offset = 32;
    ImageBuilder reader;
    // A fresh builder replaces the one from SetUp, so that the period and current are laid out
    // from offset 32, where request() tells the decoder to look.
    reader.offset = 32;
    reader.periodEnd(25, 7, 14, 10, 15, 30).periodStart(25, 6, 1, 8, 0).set(1, 39, 0x01).set(1, 40, 0x00);
    image = reader;
    int stored = 0;
    for (const auto& c : cases) {
        SerialLinkObject = new ovlcom1;
        SerialLinkObject->DeviceSerial = c.readerSerial;
        // Each round uses its own serial (9000, 9001, 9002). All rounds carry the same period end,
        // so a shared serial would bring up the question about a record that is not later than the
        // last. The register row keeps the ask page away.
        s.addRegisterRow(9000 + stored, QStringLiteral("TS R%1").arg(stored));
        EXPECT_EQ(decode(request(isReader, 9000 + stored)), DecodeOutcome::Stored);
        EXPECT_EQ(SerialLinkObject->DeviceSerial, c.number);
        // The next record of the same reader keeps the number.
        const DataRecord r = s.records().back();
        EXPECT_EQ(r.ReaderNumber(), c.number);
        EXPECT_EQ(r.RecordOrigin(), roReader);
        // The July time is stored unchanged, while the March time of the default image comes out
        // an hour earlier.
        EXPECT_EQ(r.PeriodEnd(), packed(2025, 7, 14, 10, 15, 30));
        EXPECT_EQ(r.PrimaryCurrent(), 100);
        EndSerialLink();
        ++stored;
    }
    EXPECT_TRUE(s.dialogs.shown().empty()); // no note for reader records
}

TEST_F(DecodeTest, TheReaderOptionAsksTheOutsideLibrary)
{
    s.ctx.commandLine.OptionReaderFlag = 1;
    image.offset = 32;
    ImageBuilder reader;
    reader.offset = 32;
    image = reader;
    // The library must lie in the program folder under the expected name before the first decode;
    // without it decoding throws EDLLLoadError, as the next test shows.
    ASSERT_TRUE(QFile::copy(QStringLiteral(OUTSIDE_LIBRARY), s.program.file(QLatin1String(kOutsideIdentificationLibrary))));

    // The folder setting selects how the test library answers: "blanks" yields a usable
    // identification, while "fail" and "empty" yield none and lead to the padded serial.
    s.config->TechProgramFolder = QStringLiteral("blanks");
    EXPECT_EQ(decode(request(isReader, 71)), DecodeOutcome::Stored);
    EXPECT_EQ(s.records().back().Identification(), QStringLiteral("AB_C_D"));

    s.config->TechProgramFolder = QStringLiteral("fail");
    EXPECT_EQ(decode(request(isReader, 72)), DecodeOutcome::Stored);
    EXPECT_EQ(s.records().back().Identification(), QStringLiteral("000072              "));

    s.config->TechProgramFolder = QStringLiteral("empty");
    EXPECT_EQ(decode(request(isReader, 73)), DecodeOutcome::Stored);
    EXPECT_EQ(s.records().back().Identification(), QStringLiteral("000073              "));
    EXPECT_TRUE(s.dialogs.shown().empty());

    // No setting: the user is told, and the padded serial is taken.
    s.config->TechProgramFolder.clear();
    EXPECT_EQ(decode(request(isReader, 74)), DecodeOutcome::Stored);
    EXPECT_EQ(s.records().back().Identification(), QStringLiteral("000074              "));
    // Both texts arrive in one message, and it is the only one of the four decodes: a library that
    // fails or answers with nothing is passed over silently.
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T620\nT621")});
    // The register was never asked to show its page.
    EXPECT_EQ(s.page->shown, 0);
    EXPECT_EQ(s.records().size(), 4u);
}

TEST_F(DecodeTest, AMissingOutsideLibraryEndsTheDecodingWithNothingStored)
{
    s.ctx.commandLine.OptionReaderFlag = 1;
    // The setting is filled in so that the missing library is what ends the decoding, not the
    // missing setting, which would only give a message and the padded serial.
    s.config->TechProgramFolder = QStringLiteral("blanks");
    const QByteArray linksBefore = testsupport::readFile(s.links->Path);
    // The exception passes through to the caller instead of becoming an outcome, and the checks
    // below hold only if it is thrown before any file is touched.
    EXPECT_THROW(decode(request(isReader, 75)), EDLLLoadError);
    EXPECT_TRUE(s.records().empty());
    EXPECT_EQ(testsupport::readFile(s.links->Path), linksBefore);
    EXPECT_TRUE(s.indexRows().isEmpty());
}

TEST_F(DecodeTest, ItronRecordsBringTheirIdentificationIntoTheRegister)
{
    // Unknown serial: a new row.
    DecodeRequest rq = request(isItron, 810);
    // For Itron the identification travels in the request, so neither the register nor the ask
    // page has to supply it.
    rq.identification = QStringLiteral("TS ITRON");
    EXPECT_EQ(decode(rq), DecodeOutcome::Stored);
    // A known serial with another identification: replaced.
    s.addRegisterRow(811, QStringLiteral("TS STARA"));
    rq = request(isItron, 811);
    rq.identification = QStringLiteral("TS NOVA");
    EXPECT_EQ(decode(rq), DecodeOutcome::Stored);
    // The replaced name stays in the register marked ANO, and the new row for 811 is marked NE.
    EXPECT_EQ(s.registerRows(), (QStringList{QStringLiteral("810|TS ITRON|NE"), QStringLiteral("811|TS NOVA|NE"),
                                             QStringLiteral("811|TS STARA|ANO")}));
    const std::vector<DataRecord> recs = s.records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].Identification(), QStringLiteral("TS ITRON"));
    EXPECT_EQ(recs[1].Identification(), QStringLiteral("TS NOVA"));
    EXPECT_EQ(recs[1].RecordOrigin(), roItron);
    EXPECT_EQ(s.page->shown, 0);
}

TEST_F(DecodeTest, AFailedStoreSaysSoAndLeavesNoHalfWrittenRecord)
{
    s.addRegisterRow(900, QStringLiteral("TS PLNY DISK"));
    const QByteArray linksBefore = testsupport::readFile(s.links->Path);
    // The record itself cannot be written.
    platform::TypedFile::setWriteFault([](const QString& path, std::int64_t) {
        // A non-zero result is the error the write reports. Filtering by file ending lets the
        // other files be written, so any trace left in them would be noticed.
        return path.endsWith(QLatin1String(".DB1")) ? int(platform::ioDiskWriteError) : 0;
    });
    s.dialogs.answerInput(QString());
    EXPECT_EQ(decode(request(isDeviceRead, 900)), DecodeOutcome::StoreFailed);
    EXPECT_TRUE(s.dialogs.messages().contains(QStringLiteral("T699")));
    EXPECT_TRUE(s.records().empty());
    EXPECT_EQ(testsupport::readFile(s.links->Path), linksBefore);
    EXPECT_TRUE(s.indexRows().isEmpty());
    // The decoded record stays in the buffer after the failed store, so the user can still see
    // what was read.
    EXPECT_EQ(s.file->CurrentRecord.Identification(), QStringLiteral("TS PLNY DISK"));

    // The link file cannot be written: the record is not appended either.
    s.dialogs.clear();
    platform::TypedFile::setWriteFault([](const QString& path, std::int64_t) {
        return path.endsWith(QLatin1String(".id1")) ? int(platform::ioDiskWriteError) : 0;
    });
    s.dialogs.answerInput(QString());
    EXPECT_EQ(decode(request(isDeviceRead, 900)), DecodeOutcome::StoreFailed);
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T699")});
    EXPECT_TRUE(s.records().empty());

    // Once the disk takes it again, the same read is stored whole.
    platform::TypedFile::setWriteFault({});
    s.dialogs.clear();
    s.dialogs.answerInput(QString());
    EXPECT_EQ(decode(request(isDeviceRead, 900)), DecodeOutcome::Stored);
    // Exactly one record also proves that the two failed attempts left nothing behind in the data
    // file.
    EXPECT_EQ(s.records().size(), 1u);
    EXPECT_EQ(s.indexRows(), QStringList{QStringLiteral("TS PLNY DISK|900|1")});
}

TEST_F(DecodeTest, ChronologicalStoringAsksBeforeAnOlderRecordAndNoStoresNothing)
{
    s.addRegisterRow(950, QStringLiteral("TS CHRONO"));
    image = ImageBuilder();
    image.offset = 32;
    image.periodEnd(25, 7, 14, 10, 15, 30);
    EXPECT_EQ(decode(request(isReader, 950)), DecodeOutcome::Stored);
    // The same period again is not later than the last one: the user is asked.
    s.dialogs.answer(platform::mrNo);
    // A refusal is reported as NotStored, apart from StoreFailed: the single message is the
    // question, and the failure text T699 must not follow it.
    EXPECT_EQ(decode(request(isReader, 950)), DecodeOutcome::NotStored);
    EXPECT_EQ(s.records().size(), 1u);
    EXPECT_EQ(s.dialogs.messages().size(), 1);
    EXPECT_FALSE(s.dialogs.messages().contains(QStringLiteral("T699")));
}

} // namespace
