// The portable reader's operations end to end: the program's code through the real port
// layer to a simulated reader on a pseudo-terminal, the records into a real data file.
#include "core/calendar.h"
#include "operations_fixture.h"
#include "sim/reader_places.h"

#include <QFile>

using namespace devicetest;
using namespace imagetest;
using oxasim::DeviceState;
using oxasim::Fault;

namespace {

// The fields of a stored record against the image it came from, worked out by the image
// map: values from all four blocks, block 1 at both ends of what the reader carries.
void expectFieldsOf(const DataRecord& r, const ImageBuilder& image, int day)
{
    // The map counts blocks from 1, the array from 0. Bytes of a block are indexed as they stand,
    // so the offsets below carry no further shift.
    const ImageBlock& b1 = image.blocks[0];
    const ImageBlock& b2 = image.blocks[1];
    const ImageBlock& b3 = image.blocks[2];
    const ImageBlock& b4 = image.blocks[3];
    // Only the end date differs by place. A record filled from a neighbour's image therefore fails
    // here first, while the other dates are the same for every image.
    EXPECT_EQ(r.PeriodEnd(), packed(2025, 7, day, 10, 15, 30));
    EXPECT_EQ(r.PeriodStart(), packed(2025, 6, 2, 13, 45, 0));
    EXPECT_EQ(r.DailyDiagramDate(), packed(2025, 7, 10));
    EXPECT_EQ(r.PrimaryCurrent(), 250);
    EXPECT_EQ(r.HistogramSamples(), std::int32_t(u24(b1, 85)));
    EXPECT_EQ(r.UnsuppliedSamples(), std::int32_t(u24(b1, 89)));
    EXPECT_EQ(r.UnmeasuredSamples(), std::int32_t(u24(b2, 104)));
    // Four bytes, lowest first: 107 to 109 through u24 and byte 110 as the top one, worth 2^24.
    // The sum is formed in double so that a top byte of 128 or more cannot turn it negative.
    EXPECT_EQ(r.RawSampleSum(), double(u24(b2, 107)) + double(b2[110]) * 16777216.0);
    // Twelve bits: a whole low byte and the low half of the next one. Bytes 0x34 and 0xA2 give 52
    // + 256 * 2 = 564; the upper half, 0xA, must not leak into the value.
    EXPECT_EQ(r.SumMaximum(), b4[107] + 256 * (b4[108] & 0x0F));
    EXPECT_EQ(r.SumMaximumTime(), packed(2025, 7, 3, 18, 45));
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(r.CapturedCurrent(p), b2[110 + p]);
        EXPECT_EQ(r.InstantaneousCurrent(p), b2[48 + p]);
        // Phase maxima lie six bytes apart in block 3, at bytes 1, 7 and 13, but their minutes and
        // durations lie side by side in block 4, at 121 to 123 and 124 to 126.
        EXPECT_EQ(r.PhaseMaximum(p), b3[1 + 6 * (p - 1)]);
        EXPECT_EQ(r.PhaseMaximumMinutes(p), b4[120 + p]);
        EXPECT_EQ(r.PhaseMaximumDuration(p), b4[123 + p]);
        // A phase takes 36 bytes in block 3, room for twelve three-byte counts, so the phases
        // start at 19, 55 and 91. Count 14 is kept apart in block 4, at 110, 113 and 116; testing
        // 1 and 14 covers both layouts.
        EXPECT_EQ(r.PhaseHistogram(p, 1), double(u24(b3, 19 + 36 * (p - 1))));
        EXPECT_EQ(r.PhaseHistogram(p, 14), double(u24(b4, 110 + 3 * (p - 1))));
    }
    // First, middle and last slot. The ends matter because phases 1 and 2 adjoin: slot 25 of phase
    // 1 is byte 78 and slot 1 of phase 2 is byte 79, so a shift by one shows up. Phase 3 is in
    // another block.
    for (int slot : {1, 13, 25}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(r.DailyDiagram(1, slot), b2[53 + slot]);
        EXPECT_EQ(r.DailyDiagram(2, slot), b2[78 + slot]);
        EXPECT_EQ(r.DailyDiagram(3, slot), b4[76 + slot]);
    }
    EXPECT_EQ(r.RecordOrigin(), roReader);
    EXPECT_EQ(r.DecodedMark(), 1);
    EXPECT_EQ(r.DiscardedMark(), 0);
    // The note is not part of the image. It has to come out empty even when the file's current
    // record held one before the read.
    EXPECT_EQ(r.Note(), QString());
}

// The end time as the window prints it behind a stored record. It uses the same 10:15:30 as the
// PeriodEnd check in expectFieldsOf, so the two must be changed together.
QString endText(int day) { return FormatPackedDateTime(packed(2025, 7, day, 10, 15, 30), 0); }

// Builds a simulated reader from a list of places and keeps the images it serves, so that a test
// can compare each stored record with the image of its own place.
class ReaderTest : public OperationsTest {
protected:
    struct Place {
        std::uint32_t serial = 0; // 0: an empty place
        std::uint8_t skip = 0;
        int day = 1;              // of PeriodEnd in July
    };

    // A reader with these places; images[i] is the image served for place i.
    oxasim::Simulator& reader(std::uint32_t readerSerial, const std::vector<Place>& places)
    {
        // Some tests build a reader several times in one run; without the clearing, images[i]
        // would still belong to the first one.
        images.clear();
        std::vector<oxasim::ReaderRecord> records;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const Place& p = places[i];
            // An empty place gets an image too, although it is not served. That keeps the indexes
            // level: with place 3 empty, images[4] is still the fifth place.
            images.push_back(busyImage(unsigned(100 + i), p.day));
            records.push_back(p.serial == 0 ? oxasim::emptyReaderRecord()
                                            : oxasim::readerRecord(p.serial, framesOf(images.back()), p.skip));
        }
        DeviceState st = DeviceState::reader(readerSerial, 0);
        st.setReaderRecords(std::move(records));
        return device(std::move(st));
    }

    // The five places of the full read: two serials the register knows, one it does not,
    // a skipped place, and a known serial. Frame k of the transfer is step k: record i's
    // frames are 4i + 1 .. 4i + 4.
    oxasim::Simulator& fivePlaces()
    {
        s.addRegisterRow(4321, QStringLiteral("TS JEDNA"));
        s.addRegisterRow(4322, QStringLiteral("TS DVA"));
        // Four frames come before the records, so record 1 is frames 5 to 8, record 5 is frames 21
        // to 24, and the whole transfer has 24. The fault steps in the tests below are counted
        // from this.
        return reader(310, {{4321, 0, 14}, {777, 0, 15}, {4444, 1, 16}, {0, 0, 17}, {4322, 0, 18}});
    }

    // Tells whether the last thing the reader received was an acknowledgement, meaning the program
    // confirmed the final frame too and sent nothing after it. The empty check comes first because
    // back() on an empty list is undefined.
    static bool lastIsAck(const oxasim::Simulator& sim)
    {
        const auto r = sim.received();
        return !r.empty() && r.back().sort == oxasim::Received::Ack;
    }

    std::vector<ImageBuilder> images;
};

// The expected texts are numbers, and a value may follow without a gap: T7275 is text 727 with the
// count 5, T7524321 is text 752 with the serial 4321. These lines hold only for a reader with
// serial 310.
const QStringList ConnectLines = {QStringLiteral("T740"), QStringLiteral("T6261"), QStringLiteral("T627 310"),
                                  QStringLiteral("T628 OXA READER      ")};

TEST_F(ReaderTest, AReadStoresTheValidRecordsOfTheReader)
{
    oxasim::Simulator& sim = fivePlaces();
    // One scripted answer is enough: 777 is the only serial that is both valid and absent from the
    // register.
    s.page->steps = {{ScriptedAskPage::Step::Ok, QStringLiteral("TS NEZNAMA")}};
    s.file->CurrentRecord.setNote(QStringLiteral("left over")); // from a record browsed before

    ops->ReadReaderData(w);

    // The numbers 1, 2 and 5 are places in the reader, not a running count of stored records;
    // places 3 and 4 leave a gap.
    EXPECT_EQ(w.lines, (ConnectLines + QStringList{
                                          QStringLiteral("T7275"),
                                          QStringLiteral("T744"),
                                          QStringLiteral("T747 3"),
                                          QStringLiteral("T749 "),
                                          QStringLiteral("1.:TS JEDNA,T7524321,") + endText(14),
                                          QStringLiteral("2.:TS NEZNAMA,T752777,") + endText(15),
                                          QStringLiteral("5.:TS DVA,T7524322,") + endText(18),
                                      }));
    // The progress line: first with a blank, then replaced per frame, then 744.
    ASSERT_EQ(w.replaced.size(), 1 + 23 + 1);
    EXPECT_EQ(w.replaced.first(), QStringLiteral("T7275"));
    // Text 741 with the total 24, then text 743 with the frame just read. Reporting starts at
    // frame 2, so entry i speaks of frame i + 1 and 23 entries cover frames 2 to 24.
    EXPECT_EQ(w.replaced[1], QStringLiteral("T74124T743 2"));
    EXPECT_EQ(w.replaced[23], QStringLiteral("T74124T743 24"));
    EXPECT_EQ(s.page->shown, 1);
    EXPECT_EQ(s.page->header, QStringLiteral("T696"));

    const std::vector<DataRecord> recs = s.records();
    ASSERT_EQ(recs.size(), 3u);
    // Index of the place each stored record came from; the skipped place 2 and the empty place 3
    // are left out.
    const int place[] = {0, 1, 4};
    const int day[] = {14, 15, 18};
    const char* ident[] = {"TS JEDNA", "TS NEZNAMA", "TS DVA"};
    const std::int32_t serial[] = {4321, 777, 4322};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        expectFieldsOf(recs[std::size_t(k)], images[std::size_t(place[k])], day[k]);
        EXPECT_EQ(recs[std::size_t(k)].Identification(), QLatin1String(ident[k]));
        EXPECT_EQ(recs[std::size_t(k)].SerialNumber(), serial[k]);
        // The reader's serial less 300: 310 gives 10.
        EXPECT_EQ(recs[std::size_t(k)].ReaderNumber(), 10);
    }
    // Skipped and empty places are transferred as well: 4 + 5 * 4 = 24 blocks, though only three
    // records count as valid.
    EXPECT_EQ(ops->DeviceImageObject()->BlockCount(), 24);
    EXPECT_EQ(ops->DeviceImageObject()->ValidRecordCount, 3);
    // Identification, command 11 with parameter 1, 23 "O" and the final one.
    EXPECT_EQ(commands(sim), (std::vector<int>{6, 11}));
    // Command 11 with parameter 1. The last byte brings the frame's sum to 0 modulo 256: 0x02 +
    // 0x0B + 0x01 = 0x0E, and 0x100 - 0x0E = 0xF2.
    EXPECT_EQ(sim.framesReceived().back(), (oxasim::Bytes{0x02, 0x0B, 0x01, 0xF2}));
    EXPECT_TRUE(lastIsAck(sim));
    EXPECT_TRUE(closedSoon(sim));
    EXPECT_EQ(SerialLinkObject, nullptr);
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
}

// A frame that comes with a wrong sum is asked for again with a lone "O", which the reader
// cannot tell from an acknowledgement: one reader sends the spoiled frame again, another
// the frame after it. Either way only the places whose blocks all came before it are
// stored, and the window says how many were left unread.
struct RetryCase {
    // Also the name of the generated test, so it has to be unique and made of letters and digits
    // only.
    const char* what;
    bool ackGetsNextFrame;
    int spoiledStep;
    std::vector<int> stored; // the places stored, from 0
    // Counts every place from the spoiled one on, skipped and empty ones included. Step 10 has (10
    // - 5) / 4 = 1 whole place before it, which leaves 5 - 1 = 4; step 22 has 4 before it, which
    // leaves 1.
    int unread;
    // GoogleTest finds this through the argument's type and prints the case's name on a failure
    // instead of its raw bytes.
    friend void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.what; }
};
// WithParamInterface and not TestWithParam, because ReaderTest already brings in testing::Test and
// a second copy of that base would be ambiguous.
class ReaderRetryTest : public ReaderTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(ReaderRetryTest, OnlyThePlacesBeforeTheFrameAskedForAgainAreStored)
{
    const RetryCase& c = GetParam();
    oxasim::Simulator& sim = fivePlaces();
    sim.withState([&](DeviceState& st) { st.ackAlwaysGetsNextFrame = c.ackGetsNextFrame; });
    Fault f;
    f.kind = Fault::WrongSum;
    f.command = 11;
    // One step only, and times keeps its default, unlike the tests that set Fault::Forever: here
    // the reader does answer the repeated request.
    f.firstStep = f.lastStep = c.spoiledStep;
    sim.addFault(f);
    s.page->steps = {{ScriptedAskPage::Step::Ok, QStringLiteral("TS NEZNAMA")}};

    ops->ReadReaderData(w);

    const std::vector<DataRecord> recs = s.records();
    ASSERT_EQ(recs.size(), c.stored.size());
    // Both tables are indexed by place, not by stored record, and so have entries for the skipped
    // and the empty place that no case looks up.
    const int day[] = {14, 15, 16, 17, 18};
    const std::int32_t serial[] = {4321, 777, 4444, 0, 4322};
    for (std::size_t k = 0; k < recs.size(); ++k) {
        SCOPED_TRACE(k);
        const int place = c.stored[k];
        expectFieldsOf(recs[k], images[std::size_t(place)], day[place]);
        EXPECT_EQ(recs[k].SerialNumber(), serial[place]);
    }
    // The frame that answers the repeated request is not kept, since nothing shows which one it
    // is. Spoiling step 22 leaves 21 blocks, although a good frame came afterwards.
    EXPECT_EQ(ops->DeviceImageObject()->BlockCount(), c.spoiledStep - 1);
    ASSERT_GE(w.lines.size(), 2);
    EXPECT_EQ(w.lines.mid(w.lines.size() - 2), (QStringList{QStringLiteral("T1481 %1").arg(c.unread), QStringLiteral("T1482")}));
    // This ending is told in the window only; no message box interrupts the user.
    EXPECT_TRUE(s.dialogs.messages().isEmpty()) << s.dialogs.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(lastIsAck(sim));
    EXPECT_TRUE(closedSoon(sim));
}

INSTANTIATE_TEST_SUITE_P(Reader, ReaderRetryTest,
                         ::testing::Values(RetryCase{"RepeatsRecord5Frame2", false, 22, {0, 1}, 1},
                                           RetryCase{"NextAfterRecord5Frame2", true, 22, {0, 1}, 1},
                                           RetryCase{"NextAfterRecord5Frame1", true, 21, {0, 1}, 1},
                                           RetryCase{"NextAfterRecord2Frame2", true, 10, {0}, 4},
                                           RetryCase{"RepeatsRecord1Frame1", false, 5, {}, 5}),
                         [](const ::testing::TestParamInfo<RetryCase>& i) { return std::string(i.param.what); });

TEST_F(ReaderTest, UnattendedTheOutsideLibraryNamesTheSerialsTheRegisterLacks)
{
    // The library has to lie in the program folder itself, the one place where it is looked for.
    ASSERT_TRUE(QFile::copy(QStringLiteral(OUTSIDE_LIBRARY), s.program.file(QStringLiteral("libpelton.so"))));
    s.ctx.commandLine.OptionReaderFlag = 1;
    // This setting is handed to the library as its first argument. For "blanks" it answers "AB C
    // D", which is stored with the blanks turned into underscores.
    s.config->TechProgramFolder = QStringLiteral("blanks");
    oxasim::Simulator& sim = fivePlaces();

    ops->ReadReaderData(w);

    // With nobody at the PC a shown page would hold up the read, so it must not appear even for
    // the unknown serial 777.
    EXPECT_EQ(s.page->shown, 0);
    ASSERT_EQ(s.records().size(), 3u);
    EXPECT_EQ(s.records()[1].Identification(), QStringLiteral("AB_C_D"));
    // Four connection lines and four lines of the transfer come first, so index 8 is the first
    // record and index 9 the second.
    EXPECT_EQ(w.lines[9], QStringLiteral("2.:AB_C_D,T752777,") + endText(15));
    EXPECT_TRUE(closedSoon(sim));
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
}

TEST_F(ReaderTest, ABlockWrongForGoodEndsTheTransferWithTheRecordsBeforeIt)
{
    oxasim::Simulator& sim = fivePlaces();
    sim.clearFaults();
    Fault f;
    f.kind = Fault::WrongSum;
    f.command = 11;
    f.firstStep = f.lastStep = 10; // record 2's second frame
    // Each repeat is spoiled as well, so the transfer ends with the error T208 and not with the
    // count of unread places.
    f.times = Fault::Forever;
    sim.addFault(f);

    ops->ReadReaderData(w);

    // Records 1 is stored; the broken group and all after it are not.
    EXPECT_EQ(w.lines, (ConnectLines + QStringList{QStringLiteral("T7275"), QStringLiteral("T744"), QStringLiteral("T747 1"),
                                                  QStringLiteral("T749 "),
                                                  QStringLiteral("1.:TS JEDNA,T7524321,") + endText(14)}));
    ASSERT_EQ(s.records().size(), 1u);
    expectFieldsOf(s.records()[0], images[0], 14);
    // The four leading frames, the four of record 1 and the good first frame of record 2. The lone
    // block of record 2 is kept in the image but makes no record.
    EXPECT_EQ(ops->DeviceImageObject()->BlockCount(), 9);
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T208")});
    // The unknown serial 777 belongs to record 2, which was not completed, so nobody is asked for
    // its name.
    EXPECT_EQ(s.page->shown, 0);
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(ReaderTest, TheEmptyReader)
{
    oxasim::Simulator& sim = reader(310, {});
    ops->ReadReaderData(w);
    // No places still means a full transfer of the four leading frames. Text 745 then stands where
    // the count and the list would be.
    EXPECT_EQ(w.lines, (ConnectLines + QStringList{QStringLiteral("T7270"), QStringLiteral("T744"), QStringLiteral("T745")}));
    EXPECT_EQ(w.replaced, (QStringList{QStringLiteral("T7270"), QStringLiteral("T7414T743 2"), QStringLiteral("T7414T743 3"),
                                       QStringLiteral("T7414T743 4"), QStringLiteral("T744")}));
    EXPECT_EQ(ops->DeviceImageObject()->BlockCount(), 4);
    EXPECT_TRUE(lastIsAck(sim));
    EXPECT_TRUE(closedSoon(sim));
    EXPECT_TRUE(s.records().empty());
}

TEST_F(ReaderTest, ATransferThatBreaksOffAfterRecord3Of10StoresThose3)
{
    std::vector<Place> places;
    for (int i = 0; i < 10; ++i)
        places.push_back({std::uint32_t(5000 + i), 0, 10 + i});
    oxasim::Simulator& sim = reader(700, places);
    for (int i = 0; i < 10; ++i)
        s.addRegisterRow(5000 + i, QStringLiteral("TS %1").arg(i + 1));
    Fault f;
    f.kind = Fault::Silence;
    f.command = 11;
    // Record 4 starts at 4 * 4 + 1 = 17, so records 1 to 3 are complete when the reader falls
    // silent.
    f.firstStep = 17; // the first frame of record 4
    f.times = Fault::Forever;
    sim.addFault(f);

    ops->ReadReaderData(w);

    ASSERT_EQ(s.records().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        expectFieldsOf(s.records()[std::size_t(k)], images[std::size_t(k)], 10 + k);
        EXPECT_EQ(s.records()[std::size_t(k)].ReaderNumber(), 255); // 700 - 300, at most 255
    }
    // The first four lines are left out because ConnectLines names serial 310 and this reader is
    // 700. Text 727 still gives the 10 places announced, while text 747 counts the 3 that arrived
    // whole.
    EXPECT_EQ(w.lines.mid(4, 4), (QStringList{QStringLiteral("T72710"), QStringLiteral("T744"), QStringLiteral("T747 3"),
                                              QStringLiteral("T749 ")}));
    EXPECT_EQ(w.lines.size(), 4 + 4 + 3);
    EXPECT_EQ(w.lines.last(), QStringLiteral("3.:TS 3,T7525002,") + endText(12));
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T208")});
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(ReaderTest, ASerialOfNoDigitsIsNotDecodedAndTheReadGoesOn)
{
    s.addRegisterRow(4321, QStringLiteral("TS JEDNA"));
    images = {busyImage(7, 20), busyImage(8, 21)};
    DeviceState st = DeviceState::reader(310, 0);
    // The 0xFF bytes are passed over but the letter is kept for display, so the window shows
    // 1A234. The serial is not a number and no record can be stored under it.
    st.setReaderRecords({oxasim::readerRecordWithSerialBytes({0xFF, 0xFF, '1', 'A', '2', '3', '4'}, framesOf(images[0])),
                         oxasim::readerRecord(4321, framesOf(images[1]))});
    oxasim::Simulator& sim = device(std::move(st));

    ops->ReadReaderData(w);

    // The unreadable place still counts among the 2 of text 747 and keeps its number in the list.
    // It has no name, and texts 751 and 150 take the place of the end time.
    EXPECT_EQ(w.lines.mid(6), (QStringList{QStringLiteral("T747 2"), QStringLiteral("T749 "),
                                           QStringLiteral("1.:,T7521A234,T751 T150"),
                                           QStringLiteral("2.:TS JEDNA,T7524321,") + endText(21)}));
    ASSERT_EQ(s.records().size(), 1u);
    expectFieldsOf(s.records()[0], images[1], 21);
    EXPECT_TRUE(closedSoon(sim));
}

// Header serials as the identification answer reads them: blanks are passed over; serial
// 0 is stored as 1000000 after the ITRON import's warning.
TEST_F(ReaderTest, SerialBlanksArePassedOverAndSerial0Becomes1000000)
{
    // The register rows carry the serials as they are after conversion, 1234 and 1000000. Finding
    // both names shows that the lookup uses the converted number.
    s.addRegisterRow(1234, QStringLiteral("TS BLANKS"));
    s.addRegisterRow(1000000, QStringLiteral("TS NULA"));
    images = {busyImage(7, 20), busyImage(8, 21)};
    DeviceState st = DeviceState::reader(310, 0);
    st.setReaderRecords({oxasim::readerRecordWithSerialBytes({' ', ' ', '1', '2', '3', '4', ' '}, framesOf(images[0])),
                         oxasim::readerRecordWithSerialBytes({'0', '0', '0', '0', '0', '0', '0'}, framesOf(images[1]))});
    oxasim::Simulator& sim = device(std::move(st));

    ops->ReadReaderData(w);

    EXPECT_EQ(w.lines.mid(6), (QStringList{QStringLiteral("T747 2"), QStringLiteral("T749 "),
                                           QStringLiteral("1.:TS BLANKS,T7521234,") + endText(20),
                                           QStringLiteral("2.:TS NULA,T7521000000,") + endText(21)}));
    ASSERT_EQ(s.records().size(), 2u);
    expectFieldsOf(s.records()[0], images[0], 20);
    EXPECT_EQ(s.records()[0].SerialNumber(), 1234);
    expectFieldsOf(s.records()[1], images[1], 21);
    EXPECT_EQ(s.records()[1].SerialNumber(), 1000000);
    // One warning for the two records: it belongs to serial 0 alone, not to the blanks.
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T768\nT769")});
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(ReaderTest, AnAmmeterGetsNothingButTheIdentification)
{
    oxasim::Simulator& sim = ammeter(1234);
    ops->ReadReaderData(w);
    EXPECT_EQ(w.lines, (QStringList{QStringLiteral("T740"), QStringLiteral("T6261"), QStringLiteral("T627 1234"),
                                    QStringLiteral("T628 OXA-3F          "), QStringLiteral("T718"), QStringLiteral("T719"),
                                    QStringLiteral("T720")}));
    // Command 6 is the identification. Command 11 must not follow once the answer shows an
    // ammeter.
    EXPECT_EQ(commands(sim), std::vector<int>{6});
    EXPECT_TRUE(closedSoon(sim));
    EXPECT_TRUE(s.records().empty());
}

TEST_F(ReaderTest, TheParametersShowTheClocksTheDiagramDateAndTheRecordCount)
{
    // Set apart from the reader's 10:00:07 so that the PC's time and the reader's time cannot be
    // mistaken for each other in the window.
    s.clock.setNow(QDateTime(QDate(2025, 3, 20), QTime(9, 0, 5)));
    oxasim::Simulator& sim = reader(310, {{4321}, {4322}, {0}});
    sim.withState([](DeviceState& st) {
        st.setClock({2025, 3, 20, 10, 0, 7, 4});
        st.setDiagramDate(10, 3, 25);
        st.setAllocationMap(oxasim::allocationMapFor(22)); // the map, not the places, counts
        return 0;
    });
    for (std::uint8_t language : {std::uint8_t(0), std::uint8_t(2)}) {
        SCOPED_TRACE(language);
        s.config->Language = language;
        // The record of replaced lines grows from run to run and is emptied by hand. The window's
        // lines need no such step, as each operation starts them afresh.
        w.replaced.clear();
        ops->ReadReaderParameters(w);
        // Language 2 shows another device name and a shorter gap before the time; the values read
        // from the reader are the same.
        const QString gap = language == 2 ? QStringLiteral(" ") : QString(10, QLatin1Char(' '));
        const QString name = language == 2 ? QStringLiteral("TAVRA 2000") : QStringLiteral("OXA READER      ");
        EXPECT_EQ(w.lines, (QStringList{QStringLiteral("T717"), QStringLiteral("T6261"), QStringLiteral("T627 310"),
                                        QStringLiteral("T628 ") + name, QStringLiteral("T721"), PcTimeLine(QStringLiteral("T731")),
                                        w.lines.value(6), QStringLiteral("T723 10. 3.2025"), QStringLiteral("T727 22")}));
        EXPECT_TRUE(w.lines.value(6).startsWith(QStringLiteral("T722") + gap + QStringLiteral("10: 0: 7 ")))
            << w.lines.value(6).toStdString();
        EXPECT_EQ(w.replaced, QStringList{QStringLiteral("T727 22")});
        EXPECT_TRUE(lastIsAck(sim));
        EXPECT_TRUE(closedSoon(sim));
    }
    EXPECT_EQ(commands(sim), (std::vector<int>{6, 5, 4, 11, 6, 5, 4, 11}));
    // The fourth frame is command 11 again, but with parameter 2 where the full read sends 1. The
    // sum byte follows: 0x02 + 0x0B + 0x02 = 0x0F, and 0x100 - 0x0F = 0xF1.
    EXPECT_EQ(sim.framesReceived()[3], (oxasim::Bytes{0x02, 0x0B, 0x02, 0xF1}));
}

TEST_F(ReaderTest, TheParametersReportMissingDirectoryFrames)
{
    oxasim::Simulator& sim = reader(310, {{4321}});
    Fault f;
    f.kind = Fault::Silence;
    f.command = 11;
    // Two of the four directory frames get through. Without all four no record count is shown,
    // which is why the replaced line stays empty.
    f.firstStep = 3;
    f.times = Fault::Forever;
    sim.addFault(f);
    ops->ReadReaderParameters(w);
    EXPECT_EQ(w.lines.last(), QStringLiteral("T725 2T726"));
    EXPECT_TRUE(w.replaced.isEmpty());
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T208")});
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(ReaderTest, SettingTheReaderWritesItsClockAndDiagramDate)
{
    struct Case {
        QDateTime now;
        std::uint8_t language;
        QDate rowDate;        // the year's daily-diagram date
        QDate written;        // what the reader gets
        int clockHour;        // the reader's clock: summer time all year
        QStringList messages;
    } cases[] = {
        // Winter: one hour on. The row's date ahead: written.
        {QDateTime(QDate(2025, 1, 15), QTime(9, 0)), 0, QDate(2025, 12, 1), QDate(2025, 12, 1), 10, {}},
        // Summer: the clock as it is. The row's date past: told, and after No today's date.
        {QDateTime(QDate(2025, 7, 15), QTime(9, 0)), 0, QDate(2025, 3, 1), QDate(2025, 7, 15), 9,
         {QStringLiteral("T650\nT651"), QStringLiteral("T650\nT651\nT646")}},
        // January of a leap year: the information, except in Croatian.
        {QDateTime(QDate(2028, 1, 10), QTime(9, 0)), 0, QDate(2028, 12, 1), QDate(2028, 12, 1), 10,
         {QStringLiteral("T1448\nT1449")}},
        {QDateTime(QDate(2028, 1, 10), QTime(9, 0)), 2, QDate(2028, 12, 1), QDate(2028, 12, 1), 10, {}},
        {QDateTime(QDate(2028, 3, 10), QTime(9, 0)), 0, QDate(2028, 12, 1), QDate(2028, 12, 1), 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString() + " language " + std::to_string(c.language));
        s.clock.setNow(c.now);
        s.config->Language = c.language;
        // The row says the PC runs winter time (T800) or summer time.
        setYearRow(c.now.date().year(), c.rowDate, c.clockHour == 10 ? QStringLiteral("T800") : QStringLiteral("T799"));
        s.dialogs.clear();
        // The case with two messages is the one where the second is a question; No ends the asking
        // and today's date is written.
        if (c.messages.size() == 2)
            s.dialogs.answer(platform::mrNo);
        // The counter, the list of shown pages and the messages outlive a pass of this loop, so
        // each case has to reset them.
        timeWindowShows = 0;
        oxasim::Simulator& sim = reader(310, {});

        ops->SetReaderParameters(w);

        EXPECT_EQ(timeWindowShows, 1);
        EXPECT_EQ(entry.shown, QStringList{QStringLiteral("clock")});
        entry.shown.clear();
        ASSERT_GE(w.lines.size(), 8);
        EXPECT_EQ(w.lines.mid(0, 2), (QStringList{QStringLiteral("T728"), QStringLiteral("T643")}));
        EXPECT_EQ(w.lines[5], PcTimeLine(QStringLiteral("T731")));
        EXPECT_TRUE(w.lines[6].startsWith(QStringLiteral("T224 "))) << w.lines[6].toStdString();
        EXPECT_EQ(w.lines[7], QStringLiteral("T229 ") + QStringLiteral("%1.%2.%3").arg(c.written.day()).arg(c.written.month()).arg(c.written.year()));
        // The reader's clock keeps running after it is set, so only the hour and the day are
        // compared.
        const oxasim::ClockReading clock = sim.withState([](DeviceState& st) { return st.clockNow(); });
        EXPECT_EQ(clock.hour, c.clockHour);
        EXPECT_EQ(clock.day, c.now.date().day());
        // Three BCD bytes: day, month and the year's last two digits. 1 December 2025 is 0x01,
        // 0x12, 0x25.
        const std::vector<std::uint8_t> diagram = sim.withState([](DeviceState& st) { return st.readMemory(0x60F6, 3); });
        EXPECT_EQ(diagram, (std::vector<std::uint8_t>{bcd(c.written.day()), bcd(c.written.month()), bcd(c.written.year() % 100)}));
        EXPECT_EQ(s.dialogs.messages(), c.messages);
        EXPECT_TRUE(closedSoon(sim));
    }
}

TEST_F(ReaderTest, SettingTheReaderAfterNoToTheYearCheckNeverWritesAnotherYearsDate)
{
    // The PC's year has no row, while the row for 2040 exists and was the last one looked up. Its
    // date, 1 December 2040, is the value that must not reach the reader.
    s.clock.setNow(QDateTime(QDate(2041, 5, 6), QTime(9, 0)));
    ASSERT_TRUE(table.table().findKey({2041}));
    ASSERT_TRUE(table.table().deleteRow()); // no row for this year
    setYearRow(2040, QDate(2040, 12, 1), QStringLiteral("T799"));
    table.CheckTimeTableYear(2040, false); // the row looked up last is another year's
    oxasim::Simulator& sim = reader(310, {});
    // The missing row is told by the check and by the year loop; the second pass asks.
    s.dialogs.answer(platform::mrOk).answer(platform::mrOk).answer(platform::mrOk).answer(platform::mrNo);
    ops->SetReaderParameters(w);
    const std::vector<std::uint8_t> diagram = sim.withState([](DeviceState& st) { return st.readMemory(0x60F6, 3); });
    // Today's date, 6 May 2041, as 0x06, 0x05, 0x41; a trace of the other row would read 0x01,
    // 0x12, 0x40.
    EXPECT_EQ(diagram, (std::vector<std::uint8_t>{bcd(6), bcd(5), bcd(41)}));
    EXPECT_EQ(s.dialogs.messages(), (QStringList{QStringLiteral("T836 2041 !"), QStringLiteral("T644\nT645"), QStringLiteral("T836 2041 !"),
                                                 QStringLiteral("T644\nT645\nT646")}));
    EXPECT_TRUE(closedSoon(sim));
}

} // namespace
