// The six device operations end to end: the program's code through the real port layer
// to a simulated ammeter on a pseudo-terminal, the records into a real data file.
#include "operations_fixture.h"

using namespace devicetest;
using namespace imagetest;
using oxasim::DeviceState;
using oxasim::Fault;

namespace {

// ------------------------------------------------------------------ reading

TEST_F(OperationsTest, AReadStoresEveryFieldOfTheImageTheDeviceServed)
{
    const ImageBuilder image = busyImage();
    oxasim::Simulator& sim = ammeter(4321, &image);
    s.addRegisterRow(4321, QStringLiteral("TS VELKA 1"));
    s.file->CurrentRecord.setReaderNumber(99); // left by a record browsed before
    s.dialogs.answerInput(QStringLiteral("po vymene baterie"));

    ops->ReadDeviceData(w);

    const std::vector<DataRecord> recs = s.records();
    ASSERT_EQ(recs.size(), 1u) << w.lines.join(QLatin1Char('\n')).toStdString();
    const DataRecord& r = recs[0];
    const ImageBlock& b1 = image.blocks[0];
    const ImageBlock& b2 = image.blocks[1];
    const ImageBlock& b3 = image.blocks[2];
    const ImageBlock& b4 = image.blocks[3];

    // The values the device's bytes stand for, worked out here by the rules of the image.
    EXPECT_EQ(r.Identification(), QStringLiteral("TS VELKA 1"));
    EXPECT_EQ(r.SerialNumber(), 4321);
    EXPECT_EQ(r.Note(), QStringLiteral("po vymene baterie"));
    EXPECT_EQ(r.PeriodEnd(), packed(2025, 7, 14, 10, 15, 30));
    EXPECT_EQ(r.PeriodStart(), packed(2025, 6, 2, 13, 45, 0));
    EXPECT_EQ(r.DailyDiagramDate(), packed(2025, 7, 10));
    EXPECT_EQ(r.ReadoutPcTime(), packed(2025, 3, 20, 9, 0, 0));
    EXPECT_EQ(r.PrimaryCurrent(), 250);
    EXPECT_EQ(r.DeviceParameterWord(), 10);
    EXPECT_EQ(r.HistogramSamples(), std::int32_t(u24(b1, 85)));
    EXPECT_EQ(r.UnsuppliedSamples(), std::int32_t(u24(b1, 89)));
    EXPECT_EQ(r.UnmeasuredSamples(), std::int32_t(u24(b2, 104)));
    // This is a four-byte count: u24 gives the low 24 bits and byte 110 is worth 2^24 each. The
    // sum is formed in double, since a top byte of 128 or more would overflow a 32-bit int.
    EXPECT_EQ(r.RawSampleSum(), double(u24(b2, 107)) + double(b2[110]) * 16777216.0);
    EXPECT_EQ(r.InstantaneousSum(), b2[52] + 256 * (b2[53] & 0x0F));
    // Twelve-bit value: a whole low byte plus the low nibble of the next one, so 4095 at most. The
    // high nibble of byte 108 belongs to the influence of phase 1, and byte 109 carries phases 2
    // and 3 in its low and high nibble. Without the mask the neighbour's bits would spill into the
    // current.
    EXPECT_EQ(r.SumMaximum(), b4[107] + 256 * (b4[108] & 0x0F));
    EXPECT_EQ(r.SumMaximumTime(), packed(2025, 7, 3, 18, 45));
    EXPECT_EQ(r.PhaseMaximumTime(1), packed(2025, 6, 20, 12, 30));
    EXPECT_EQ(r.PhaseMaximumTime(2), packed(2025, 6, 21, 1, 5));
    EXPECT_EQ(r.PhaseMaximumTime(3), packed(2025, 6, 24, 23, 59));
    EXPECT_EQ(r.PhaseInfluence(1), b4[108] >> 4);
    EXPECT_EQ(r.PhaseInfluence(2), b4[109] & 0x0F);
    EXPECT_EQ(r.PhaseInfluence(3), b4[109] >> 4);
    int withMaximum = 0;
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(r.CapturedCurrent(p), b2[110 + p]);
        EXPECT_EQ(r.InstantaneousCurrent(p), b2[48 + p]);
        // Block 3 keeps six bytes per phase from offset 1, the maximum first, so the three maxima
        // sit at 1, 7 and 13.
        EXPECT_EQ(r.PhaseMaximum(p), b3[1 + 6 * (p - 1)]);
        EXPECT_EQ(r.PhaseMaximumMinutes(p), b4[120 + p]);
        EXPECT_EQ(r.PhaseMaximumDuration(p), b4[123 + p]);
        std::int64_t sum = 0;
        for (int c = 1; c <= 12; ++c) {
            // Twelve three-byte counters per phase make 36 bytes. Phase 2, column 3 is at 19 + 36
            // + 6 = 61, and the last counter of phase 3 starts at 124.
            const std::uint32_t v = u24(b3, 19 + 36 * (p - 1) + 3 * (c - 1));
            EXPECT_EQ(r.PhaseHistogram(p, c), double(v)) << c;
            sum += v;
        }
        EXPECT_EQ(r.PhaseHistogram(p, 14), double(u24(b4, 110 + 3 * (p - 1))));
        sum += u24(b4, 110 + 3 * (p - 1));
        // Column 13 has no bytes of its own in the image. It is what remains of the total sample
        // count after columns 1 to 12 and column 14, so column 14 has to be in the sum before this
        // line. The difference is taken in signed 64 bits, so it cannot wrap round.
        EXPECT_EQ(r.PhaseHistogram(p, 13), double(std::int64_t(u24(b1, 85)) - sum));
        // Counts the phases with a maximum other than zero, which is the fallback for the phase
        // count checked further down.
        withMaximum += b3[1 + 6 * (p - 1)] != 0;
    }
    for (int slot = 1; slot <= 25; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(r.DailyDiagram(1, slot), b2[53 + slot]);
        EXPECT_EQ(r.DailyDiagram(2, slot), b2[78 + slot]);
        EXPECT_EQ(r.DailyDiagram(3, slot), b4[76 + slot]);
        // Rows 4 and 5: twelve-bit pairs; odd slots the first value, even slots the second.
        const int m = (slot + 1) / 2;
        for (int row : {4, 5}) {
            // Three bytes hold two slots. For row 4 and slots 3 and 4, m is 2 and n is 42: slot 3
            // is byte 42 plus the low nibble of 43 times 256, slot 4 is the high nibble of 43 plus
            // byte 44 times 16. Slot 25 has no partner and uses only the first two bytes of its
            // triple, so row 5 ends at byte 38, just before row 4 begins at 39.
            const int n = (row == 4 ? 39 : 1) + 3 * (m - 1);
            const int expected = slot % 2 ? b4[n] + 256 * (b4[n + 1] % 16) : b4[n + 1] / 16 + 16 * b4[n + 2];
            EXPECT_EQ(r.DailyDiagram(row, slot), expected) << row;
        }
    }
    const int phases = b4[119] % 16;
    // The low nibble of byte 119 counts only when it is 1, 2 or 3. With any other value the record
    // takes the number of phases that have a maximum.
    EXPECT_EQ(r.PhaseCount(), phases >= 1 && phases <= 3 ? phases : withMaximum);
    // July is summer time: nothing moved, nothing marked.
    EXPECT_EQ(r.RecordStatusBits(), 0);
    EXPECT_EQ(r.SumActualShift(), 0);
    EXPECT_EQ(r.SumMaximumShift(), 0);
    EXPECT_EQ(r.DecodedMark(), 1);
    EXPECT_EQ(r.DiscardedMark(), 0);
    EXPECT_EQ(r.RecordOrigin(), 0);
    // The 99 set before the read must not be carried over into the new record.
    EXPECT_EQ(r.ReaderNumber(), 0);
    for (std::size_t i : {21u, 28u, 82u, 105u, 730u, 796u})
        EXPECT_EQ(r.byteAt(i), 0) << i;

    // The complete log is compared, so an extra, missing or reordered line fails the test. The
    // device name is expected with its padding blanks.
    EXPECT_EQ(w.lines, (QStringList{QStringLiteral("T700"), QStringLiteral("T6261"), QStringLiteral("T627 4321"),
                                    QStringLiteral("T628 OXA-3F          "), QStringLiteral("T712 po vymene baterie"),
                                    QStringLiteral("T713 TS VELKA 1"), QStringLiteral("T714 TEST.DB1"),
                                    QStringLiteral("T715 1")}));
    EXPECT_EQ(s.indexRows(), QStringList{QStringLiteral("TS VELKA 1|4321|1")});
    // Identification, the image read (command 7 and three "O"), then the port closed.
    EXPECT_EQ(commands(sim), (std::vector<int>{6, 7}));
    EXPECT_TRUE(closedSoon(sim));
    EXPECT_EQ(SerialLinkObject, nullptr);
    // The image outlives the connection: the link object is already gone here, while the four
    // blocks can still be looked at.
    EXPECT_NE(ops->DeviceImageObject(), nullptr);
    EXPECT_EQ(ops->DeviceImageObject()->BlockCount(), 4);
}

// Serial 777 has no register row, so the identification has to come from the ask page, which shows
// the serial padded to six digits. The answer goes to two places: the stored record and a new
// register row.
TEST_F(OperationsTest, AnUnknownSerialIsAnsweredOnTheAskPage)
{
    ammeter(777);
    s.page->steps = {{ScriptedAskPage::Step::Ok, QStringLiteral("TS NEZNAMA")}};
    s.dialogs.answerInput(QString());
    ops->ReadDeviceData(w);
    EXPECT_EQ(s.page->shown, 1);
    EXPECT_EQ(s.page->header, QStringLiteral("T696"));
    EXPECT_EQ(s.page->shownIdent, QStringLiteral("000777"));
    ASSERT_EQ(s.records().size(), 1u);
    EXPECT_EQ(s.records()[0].Identification(), QStringLiteral("TS NEZNAMA"));
    EXPECT_EQ(s.registerRows(), QStringList{QStringLiteral("777|TS NEZNAMA|NE")});
    EXPECT_TRUE(w.lines.contains(QStringLiteral("T713 TS NEZNAMA")));
}

TEST_F(OperationsTest, AReadInWinterTimeMovesAndMarksEveryStamp)
{
    // Each stamp of the period in winter time by the default rows (2024: from 27 October,
    // 2025: up to 30 March).
    ImageBuilder image;
    // The period start is chosen at 00:30 so that taking off the hour also changes the day and the
    // month: 2 November 00:30 becomes 1 November 23:30.
    image.periodEnd(25, 3, 14, 10, 15, 30).periodStart(24, 11, 2, 0, 30);
    // The diagram date is three BCD bytes: day, month, year. It has no hour that could be moved.
    image.set(1, 92, bcd(10)).set(1, 93, bcd(3)).set(1, 94, bcd(25));
    // After block and offset the arguments run minute, hour, day, month, year. The second stamp, 1
    // January 2025 00:05, has to go back over the year's end to 31 December 2024 23:05; the third,
    // 28 October 2024 01:59, lies just after the change to winter time and becomes 00:59.
    image.bcdTime(3, 2, 30, 12, 20, 1, 25).bcdTime(3, 8, 5, 0, 1, 1, 25).bcdTime(3, 14, 59, 1, 28, 10, 24);
    image.bcdTime(4, 102, 45, 18, 3, 2, 25);
    setYearRow(2024, QDate(2024, 12, 1), QStringLiteral("T799"));
    ammeter(2222, &image);
    s.addRegisterRow(2222, QStringLiteral("TS ZIMA"));
    s.dialogs.answerInput(QString());
    ops->ReadDeviceData(w);

    ASSERT_EQ(s.records().size(), 1u);
    const DataRecord r = s.records()[0];
    EXPECT_EQ(r.PeriodEnd(), packed(2025, 3, 14, 9, 15, 30));
    EXPECT_EQ(r.PeriodStart(), packed(2024, 11, 1, 23, 30));
    EXPECT_EQ(r.DailyDiagramDate(), packed(2025, 3, 10)); // marked only
    EXPECT_EQ(r.PhaseMaximumTime(1), packed(2025, 1, 20, 11, 30));
    EXPECT_EQ(r.PhaseMaximumTime(2), packed(2024, 12, 31, 23, 5));
    EXPECT_EQ(r.PhaseMaximumTime(3), packed(2024, 10, 28, 0, 59));
    EXPECT_EQ(r.SumMaximumTime(), packed(2025, 2, 3, 17, 45));
    // Together the bits make 0xEE, so 0x10 and 0x01 must stay clear. The comparison is exact and a
    // surplus mark fails as well.
    EXPECT_EQ(r.RecordStatusBits(), 0x80 | 0x40 | 0x20 | 0x08 | 0x04 | 0x02);
    EXPECT_EQ(r.SumActualShift(), 1);
    EXPECT_EQ(r.SumMaximumShift(), 1);
}

TEST_F(OperationsTest, TheLeapDayOfAnOldDeviceIsTakenOut)
{
    // Serial 1250 from 15 January 1996 to 10 March 1996 without its leap flag; the
    // change to summer time on 1 January makes every stamp summer time.
    platform::Table& t = table.table();
    // The year's row must be found before it is edited, because the edit applies to the row the
    // table stands on. Only the start of summer time is moved; the other fields of the row keep
    // their values.
    ASSERT_TRUE(t.findKey({1996}));
    ASSERT_TRUE(t.edit());
    t.setValue(dstfield::SummerMonth, 1);
    t.setValue(dstfield::SummerDay, 1);
    ASSERT_TRUE(t.post());
    ImageBuilder image;
    image.periodEnd(96, 3, 10, 12, 0, 0, 0x00).periodStart(96, 1, 15, 8, 0);
    image.set(1, 92, bcd(8)).set(1, 93, bcd(3)).set(1, 94, bcd(96));
    // The three stamps lie on both sides of the leap day. A clock that knows no 29 February shows
    // 1 March on that day and stays one day ahead from then on.
    image.bcdTime(3, 2, 0, 8, 20, 2, 96).bcdTime(3, 8, 0, 8, 5, 3, 96).bcdTime(3, 14, 30, 0, 1, 3, 96);
    image.bcdTime(4, 102, 0, 9, 5, 3, 96);
    ammeter(1250, &image);
    s.addRegisterRow(1250, QStringLiteral("TS STARY"));
    s.dialogs.answerInput(QString());
    ops->ReadDeviceData(w);
    ASSERT_EQ(s.records().size(), 1u);
    const DataRecord r = s.records()[0];
    // Stamps before the leap day stay as they are, here 15 January and below 20 February. Later
    // ones lose one day: 10 March becomes 9 March, 5 March becomes 4 March, and 1 March 00:30
    // becomes 29 February 00:30, a day the device itself never showed.
    EXPECT_EQ(r.PeriodStart(), packed(1996, 1, 15, 8, 0));
    EXPECT_EQ(r.PeriodEnd(), packed(1996, 3, 9, 12, 0));
    EXPECT_EQ(r.PhaseMaximumTime(1), packed(1996, 2, 20, 8, 0));
    EXPECT_EQ(r.PhaseMaximumTime(2), packed(1996, 3, 4, 8, 0));
    EXPECT_EQ(r.PhaseMaximumTime(3), packed(1996, 2, 29, 0, 30));
    EXPECT_EQ(r.SumMaximumTime(), packed(1996, 3, 4, 9, 0));
    EXPECT_EQ(r.DailyDiagramDate(), packed(1996, 3, 7));
    // With every stamp in summer time no winter mark is due, and taking out the day sets no status
    // bit either.
    EXPECT_EQ(r.RecordStatusBits(), 0);
}

TEST_F(OperationsTest, AReadThatBreaksOffStoresNothing)
{
    // Each of the four frames fails in two ways, by silence and by a wrong length, and both must
    // end in the same message for that frame.
    const struct {
        int step;   // the frame of the image that never comes
        int length; // ... or comes with this length and a good sum (-1: never comes)
        const char* text;
    } cases[] = {{1, -1, "T208"}, {2, -1, "T240"}, {3, -1, "T241"}, {4, -1, "T242"},
                 {1, 100, "T208"}, {2, 129, "T240"}, {3, 127, "T241"}, {4, 0, "T242"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.length));
        oxasim::Simulator& sim = ammeter(3000);
        Fault f;
        f.kind = c.length < 0 ? Fault::Silence : Fault::LengthByte;
        f.byte = std::uint8_t(c.length);
        f.command = 7;
        f.firstStep = c.step;
        // Silence lasts for good, so asking again cannot rescue the read. The wrong length comes
        // only once, and that one frame must already be enough to end it.
        f.times = c.length < 0 ? Fault::Forever : 1;
        sim.addFault(f);
        s.dialogs.clear();
        ops->ReadDeviceData(w);
        // All the cases work on the same data file, which is not emptied between them, so a record
        // stored by an earlier case would show up here too.
        EXPECT_TRUE(s.records().empty());
        EXPECT_TRUE(s.dialogs.messages().contains(QString::fromLatin1(c.text))) << s.dialogs.messages().join(QLatin1Char('|')).toStdString();
        // Serial 3000 is not in the register, so a complete read would have to ask for an
        // identification. The page staying hidden shows that the read ended before that step.
        EXPECT_EQ(s.page->shown, 0);
        // No note is asked, and the log ends with the connection lines.
        for (const auto& shown : s.dialogs.shown())
            EXPECT_NE(shown.sort, platform::ScriptedDialogs::Shown::Input);
        EXPECT_TRUE(w.lines.last().startsWith(QStringLiteral("T628")));
        EXPECT_TRUE(closedSoon(sim));
        EXPECT_EQ(SerialLinkObject, nullptr);
    }
    // A hang-up in the middle of frame 3.
    oxasim::Simulator& sim = ammeter(3001);
    Fault h;
    h.kind = Fault::HangUp;
    h.command = 7;
    h.firstStep = 3;
    h.count = 40;
    sim.addFault(h);
    ops->ReadDeviceData(w);
    EXPECT_TRUE(s.records().empty());
    EXPECT_TRUE(s.indexRows().isEmpty());
}

TEST_F(OperationsTest, NothingButTheIdentificationGoesToADeviceThatIsNoAmmeter)
{
    oxasim::Simulator& sim = device(DeviceState::reader(310, 2));
    ops->ReadDeviceData(w);
    // A device that answers but is no ammeter ends the log with the same three lines as having no
    // port at all.
    EXPECT_EQ(w.lines.mid(w.lines.size() - 3),
              (QStringList{QStringLiteral("T629"), QStringLiteral("T630"), QStringLiteral("T631")}));
    EXPECT_EQ(commands(sim), std::vector<int>{6});
    EXPECT_TRUE(s.records().empty());
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(OperationsTest, WithoutAnyPortTheSerialIs0AndTheNameEmpty)
{
    // Both ports have to lead nowhere: if one of them could be opened, the search for the device
    // would not come back empty.
    platform::setSerialPortPath(QStringLiteral("COM1"), QStringLiteral("/nonexistent/oxa-1"));
    platform::setSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/nonexistent/oxa-2"));
    ops->ReadDeviceParameters(w);
    EXPECT_EQ(w.lines, (QStringList{QStringLiteral("T625"), QStringLiteral("T627 0"), QStringLiteral("T628 "),
                                    QStringLiteral("T629"), QStringLiteral("T630"), QStringLiteral("T631")}));
}

TEST_F(OperationsTest, AMissingOutsideLibraryEndsTheReadAndTheConnection)
{
    s.ctx.commandLine.OptionReaderFlag = 1; // outside identification wanted, no library installed
    s.config->TechProgramFolder = QStringLiteral("setting");
    oxasim::Simulator& sim = ammeter(5151);
    ops->ReadDeviceData(w);
    // This is an early way out in the middle of an open connection. It still has to close the
    // port, drop the link object and clear the running state, just as a complete read does.
    EXPECT_TRUE(s.records().empty());
    EXPECT_TRUE(s.dialogs.messages().contains(QStringLiteral("T622")));
    EXPECT_TRUE(closedSoon(sim));
    EXPECT_EQ(SerialLinkObject, nullptr);
    EXPECT_FALSE(ops->OperationRunning());
}

// ------------------------------------------------------------------ the unattended read

TEST_F(OperationsTest, TheUnattendedReadChecksTheCommandLineIdentification)
{
    // This is a reference to the options the operations use, so changing the serial further down
    // takes effect for the next read. The three reads share one register and one data file, and
    // each starts from what the one before left.
    CommandLineOptions& o = s.ctx.commandLine;
    o.OptionReadFlag = 1;
    o.CommandLineIdentification = QStringLiteral("TS PRIKAZ");
    o.CommandLineSerial = QStringLiteral("6000");

    // The register agrees.
    s.addRegisterRow(6000, QStringLiteral("TS PRIKAZ"));
    oxasim::Simulator& agree = ammeter(6000);
    s.dialogs.answerInput(QString());
    ops->ReadDeviceData(w);
    EXPECT_EQ(w.lines.mid(0, 2), (QStringList{QStringLiteral("T700"), QStringLiteral("T641TS PRIKAZ | 6000")}));
    EXPECT_TRUE(w.lines.contains(QStringLiteral("T659 TS PRIKAZ")));
    EXPECT_EQ(clipboard, QStringList{QStringLiteral("6000")});
    EXPECT_EQ(s.records().size(), 1u);
    EXPECT_EQ(commands(agree), (std::vector<int>{6, 7}));

    // Another identification in the register, answered No: nothing is read.
    s.dialogs.clear();
    s.addRegisterRow(6001, QStringLiteral("TS JINA"));
    o.CommandLineSerial = QStringLiteral("6001");
    oxasim::Simulator& no = ammeter(6001);
    s.dialogs.answer(platform::mrNo);
    ops->ReadDeviceData(w);
    ASSERT_EQ(s.dialogs.messages().size(), 1);
    // The third line pairs the device's serial with the identification from the command line, the
    // fourth with the one in the register, so the two can be compared before answering.
    EXPECT_EQ(s.dialogs.messages()[0],
              QStringLiteral("T702\nT7036001,TS PRIKAZ\nT7046001,TS JINA\nT705\nT706"));
    EXPECT_EQ(w.lines.last(), QStringLiteral("T707"));
    EXPECT_EQ(commands(no), std::vector<int>{6});
    EXPECT_EQ(s.records().size(), 1u);

    // Answered Yes: the register takes the command line's identification, and the read goes on.
    s.dialogs.clear();
    // The same serial is read again. The No of the previous read left the register untouched, so
    // the same question comes up a second time.
    oxasim::Simulator& yes = ammeter(6001);
    s.dialogs.answer(platform::mrYes).answerInput(QString());
    ops->ReadDeviceData(w);
    EXPECT_EQ(commands(yes), (std::vector<int>{6, 7}));
    ASSERT_EQ(s.records().size(), 2u);
    EXPECT_EQ(s.records()[1].Identification(), QStringLiteral("TS PRIKAZ"));
    EXPECT_TRUE(s.registerRows().contains(QStringLiteral("6001|TS PRIKAZ|NE")));
    // The replaced row is kept and only its last column turns to ANO, while the new row is entered
    // with NE. Code that looks up a serial must therefore expect more than one row for it.
    EXPECT_TRUE(s.registerRows().contains(QStringLiteral("6001|TS JINA|ANO")));
}

TEST_F(OperationsTest, TheUnattendedReadOfAnUnknownSerialWithoutExpectedSerialEntersTheCommandLineIdentification)
{
    CommandLineOptions& o = s.ctx.commandLine;
    o.OptionReadFlag = 1;
    o.CommandLineIdentification = QStringLiteral("TS NOVY BOD");
    o.CommandLineSerial = QString();
    ammeter(6100);
    s.dialogs.answerInput(QString());
    ops->ReadDeviceData(w);
    // The identification from the command line takes the place of the ask page's answer and is
    // entered into the register in the same way.
    EXPECT_EQ(s.page->shown, 0);
    ASSERT_EQ(s.records().size(), 1u);
    EXPECT_EQ(s.records()[0].Identification(), QStringLiteral("TS NOVY BOD"));
    EXPECT_EQ(s.registerRows(), QStringList{QStringLiteral("6100|TS NOVY BOD|NE")});
}

// ------------------------------------------------------------------ the year checks

TEST_F(OperationsTest, TheReadYearCheckShowsWhatIsMissingAndTheTimeWindow)
{
    // The PC-time field empty: an error, the time window, then (still empty) a question.
    setYearRow(2025, QDate(2025, 12, 1), QString());
    // The OK answers the plain error and the No answers the second message, which carries T646 and
    // is the question. The No also ends the loop, so the time window is shown only once.
    s.dialogs.answer(platform::mrOk).answer(platform::mrNo);
    ammeter(4000);
    s.addRegisterRow(4000, QStringLiteral("TS ROK"));
    s.dialogs.answerInput(QString());
    ops->ReadDeviceData(w);
    QStringList messages = s.dialogs.messages();
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("T652\nT653"));
    EXPECT_EQ(messages[1], QStringLiteral("T652\nT653\nT646"));
    EXPECT_EQ(timeWindowShows, 1);
    // The read goes on after the check in every case.
    EXPECT_EQ(s.records().size(), 1u);

    // Completed in the time window: one error, one show, no question.
    s.dialogs.clear();
    timeWindowShows = 0;
    // Plays a user who fills in the missing field while the time window is open. The check made
    // after the window then finds the row complete and has nothing left to ask.
    onTimeWindow = [this] { setYearRow(2025, QDate(2025, 12, 1), QStringLiteral("T800")); };
    setYearRow(2025, QDate(2025, 12, 1), QString());
    s.dialogs.answerInput(QString());
    ops->ReadDeviceData(w);
    EXPECT_EQ(s.dialogs.messages().first(), QStringLiteral("T652\nT653"));
    EXPECT_FALSE(s.dialogs.messages().contains(QStringLiteral("T652\nT653\nT646")));
    EXPECT_EQ(timeWindowShows, 1);
}

struct YearCase {
    const char* name;
    std::vector<std::uint8_t> flags; // what the checks give, in order
    std::vector<int> answers;        // Yes/No to the questions, in order
    QStringList messages;
    int shows;
};

// Replaces the real time table, so that the check loops can be driven by a prepared sequence of
// results without a database or a window.
class ScriptedChecks : public DstTimeTable {
public:
    std::deque<std::uint8_t> flags;
    int shows = 0;
    int checks = 0;
    std::uint8_t CheckTimeTableYear(std::uint16_t, bool) override
    {
        ++checks;
        const std::uint8_t f = flags.empty() ? 0 : flags.front();
        // The last result stays in the queue and is given again for every further check. With 1,
        // 1, 0 the checks see 1, 1, 0, 0 and so on, and a list with a single 12 gives 12 each
        // time.
        if (flags.size() > 1)
            flags.pop_front();
        return f;
    }
    DstChangeDates LoadDstChangeDates() override { return {}; }
    void ShowTimeManagement() override { ++shows; }
};

TEST_F(OperationsTest, YearCheckLoopsOfTheReadAndTheReset)
{
    // Each case through one of the checks: the messages shown, the windows shown, every
    // answer used.
    auto run = [this](const YearCase& c, void (*check)(DstTimeTable&)) {
        SCOPED_TRACE(c.name);
        ScriptedChecks t;
        t.flags.assign(c.flags.begin(), c.flags.end());
        s.dialogs.clear();
        // Answers are used up in the order of the messages. If the OK of a leading error were left
        // out, that error would take the Yes or No meant for the question after it.
        for (int a : c.answers)
            s.dialogs.answer(a);
        check(t);
        QStringList expected;
        for (const QString& m : c.messages)
            expected << m;
        EXPECT_EQ(s.dialogs.messages(), expected);
        EXPECT_EQ(t.shows, c.shows);
        // Comparing the messages catches a wrong or surplus question; this catches an answer
        // nobody asked for.
        EXPECT_TRUE(s.dialogs.allAnswersUsed());
        EXPECT_TRUE(s.dialogs.unexpected().isEmpty()) << s.dialogs.unexpected().join(QLatin1Char('|')).toStdString();
    };
    // The answers include the OK of every error shown before a question.
    const int OK = platform::mrOk, YES = platform::mrYes, NO = platform::mrNo;
    // The results are sums of bits: 1 no row, 2 a change date missing, 4 the diagram date missing,
    // 8 the diagram date past, 16 the PC time missing. With 1, 1, 0 the first 1 gives an error and
    // a window, the second a question whose Yes opens the window again, and the 0 ends the loop
    // after two windows. A diagram date alone never causes a message in the read.
    const YearCase readCases[] = {
        {"complete", {0}, {}, {}, 0},
        {"diagram date missing and past", {12}, {}, {}, 1},
        {"diagram date past", {8}, {}, {}, 0},
        {"no row, completed", {1, 0}, {}, {"T644\nT645"}, 1},
        {"no row, No", {1, 1}, {OK, NO}, {"T644\nT645", "T644\nT645\nT646"}, 1},
        {"no row twice, then Yes and completed", {1, 1, 0}, {OK, YES}, {"T644\nT645", "T644\nT645\nT646"}, 2},
        {"change date and PC time", {2 + 16, 0}, {}, {"T644\nT701", "T652\nT653"}, 1},
        {"PC time, No at once", {16, 16}, {OK, NO}, {"T652\nT653", "T652\nT653\nT646"}, 1},
        {"PC time and a change date, No to the first question", {18, 18}, {OK, OK, NO},
         {"T644\nT701", "T652\nT653", "T644\nT701\nT646"}, 1},
    };
    for (const YearCase& c : readCases)
        run(c, ReadYearCheck);

    // The reset differs from the read: it shows the window even when nothing is missing, and it
    // reports the diagram date. A missing change date alone brings no message and does not hold it
    // up: with 18 and then 2, only the PC time is reported and the loop ends without a question.
    // The blank after T652 in one question is part of the expected text.
    const YearCase resetCases[] = {
        {"complete: the window once", {0, 0}, {}, {}, 1},
        {"a change date missing only", {2, 2}, {}, {}, 1},
        {"diagram date missing and past, then complete", {12, 0}, {}, {"T644\nT649", "T650\nT651"}, 1},
        {"diagram date missing, then still missing, Yes, then complete", {4, 4, 0}, {OK, YES},
         {"T644\nT649", "T644\nT647\nT646"}, 2},
        {"diagram date past, then No", {8, 8}, {OK, NO}, {"T650\nT651", "T650\nT651\nT646"}, 1},
        {"no row, then No", {1, 1}, {OK, NO}, {"T644\nT645", "T644\nT645\nT646"}, 1},
        {"PC time, then still", {16, 16, 0}, {OK, YES}, {"T652\nT653", "T652 \nT653\nT646"}, 2},
        {"a change date with the PC time, then only the change date", {18, 2}, {}, {"T652\nT653"}, 1},
    };
    for (const YearCase& c : resetCases)
        run(c, ResetYearCheck);
}

// ------------------------------------------------------------------ the reset

TEST_F(OperationsTest, AResetWritesClockDiagramDateAndPrimaryCurrentThenResets)
{
    oxasim::Simulator& sim = ammeter(4500);
    entry.clockSet = true;
    entry.newPrimary = true;
    entry.primary = 150;
    ops->ResetDevice(w);
    EXPECT_EQ(entry.shown, (QStringList{QStringLiteral("clock"), QStringLiteral("primary")}));
    EXPECT_EQ(timeWindowShows, 1); // the reset always shows the time window once
    // The checks below use fixed positions up to 9, so a shorter log has to stop the test here
    // instead of being read past its end.
    ASSERT_GE(w.lines.size(), 10) << w.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.lines[0], QStringLiteral("T640"));
    EXPECT_EQ(w.lines[1], QStringLiteral("T642"));
    EXPECT_EQ(w.lines[2], QStringLiteral("T654 150 A."));
    EXPECT_TRUE(w.lines[6].startsWith(QStringLiteral("T235"))) << w.lines[6].toStdString();
    // 20 March 2025 is a Thursday; 2025 is no leap year.
    EXPECT_EQ(w.lines[7], QStringLiteral("T663 09:00:00 Ctv 20.03.25  T633"));
    EXPECT_TRUE(w.lines[8].startsWith(QStringLiteral("T223"))) << w.lines[8].toStdString();
    EXPECT_TRUE(w.lines[9].startsWith(QStringLiteral("T229"))) << w.lines[9].toStdString();
    EXPECT_EQ(w.lines.last(), QStringLiteral("T226"));
    EXPECT_EQ(sim.withState([](DeviceState& st) { return st.resets; }), 1);
    // The primary current is kept in BCD, high byte first: 150 A is stored as 0x01 and 0x50. A
    // binary 150 would read 0x0096.
    EXPECT_EQ(sim.withState([](DeviceState& st) { return (st.memory[0x408C] << 8) | st.memory[0x408D]; }), 0x0150);
    // No display-stepping question for this serial.
    EXPECT_FALSE(s.dialogs.messages().contains(QStringLiteral("T664")));
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(OperationsTest, AResetStopsAtAFailedStepAndAsksAboutSteppingWhereTheDeviceSteps)
{
    // The clock cannot be set: the reset stops before the reset command.
    oxasim::Simulator& fails = ammeter(4600);
    Fault f;
    f.kind = Fault::Silence;
    f.command = 1;
    // The silence is permanent, so repeating the command cannot succeed and the failure reaches
    // the reset itself.
    f.times = Fault::Forever;
    fails.addFault(f);
    ops->ResetDevice(w);
    EXPECT_EQ(w.lines.last(), QStringLiteral("T662"));
    EXPECT_EQ(fails.withState([](DeviceState& st) { return st.resets; }), 0);

    // Serial 1000002 is asked about its display stepping; No sends 1.
    s.dialogs.clear();
    oxasim::Simulator& steps = ammeter(1000002);
    s.dialogs.answer(platform::mrNo);
    ops->ResetDevice(w);
    EXPECT_TRUE(s.dialogs.messages().contains(QStringLiteral("T664")));
    // The sense is inverted: No stores 1 and Yes stores 0. The answer only selects the stepping,
    // and the reset is carried out after either one.
    EXPECT_EQ(steps.withState([](DeviceState& st) { return st.lcdStepping; }), 1);
    EXPECT_EQ(steps.withState([](DeviceState& st) { return st.resets; }), 1);
    EXPECT_EQ(w.lines.last(), QStringLiteral("T226"));
}

TEST_F(OperationsTest, TheUnattendedResetReplacesTheIdentificationOnlyOnYesAndResetsAnyway)
{
    CommandLineOptions& o = s.ctx.commandLine;
    o.OptionResetFlag = 1;
    o.CommandLineIdentification = QStringLiteral("TS RESET");
    o.CommandLineSerial = QStringLiteral("4700");
    s.addRegisterRow(4700, QStringLiteral("TS PUVODNI"));
    oxasim::Simulator& sim = ammeter(4700);
    s.dialogs.answer(platform::mrNo);
    ops->ResetDevice(w);
    EXPECT_EQ(w.lines[1], QStringLiteral("T641TS RESET | 4700"));
    EXPECT_TRUE(s.dialogs.messages().contains(QStringLiteral("T656TS PUVODNI\nT657TS RESET\nT658")));
    EXPECT_EQ(s.registerRows(), QStringList{QStringLiteral("4700|TS PUVODNI|NE")});
    // The No here refuses only the new identification. In the unattended read the same answer ends
    // the operation before the image is fetched.
    EXPECT_EQ(sim.withState([](DeviceState& st) { return st.resets; }), 1);
}

// ------------------------------------------------------------------ the control measurement

TEST_F(OperationsTest, TheControlMeasurementPollsUntilItIsEnded)
{
    DeviceState st = DeviceState::ammeter(4800);
    // One row of three phase values for each of the two ticks below. The state has to be complete
    // before it is moved into the simulator, since st is not to be used after that.
    st.controlValues = {{0, 255, 100}, {10, 20, 30}};
    st.setPrimaryCurrent(200);
    oxasim::Simulator& sim = device(std::move(st));
    ops->StartControlMeasurement(w);
    EXPECT_TRUE(w.timer);
    EXPECT_TRUE(ops->ControlMeasurementHoldsPort());
    EXPECT_EQ(w.lines.mid(w.lines.size() - 2), (QStringList{QStringLiteral("T670 200 [A]"), QStringLiteral("T671")}));
    EXPECT_TRUE(sim.isPortOpen());

    // The ticks are called by hand, so the test does not have to wait for a running timer.
    ops->ControlMeasurementTick(w);
    ops->ControlMeasurementTick(w);
    EXPECT_TRUE(w.timer);
    ASSERT_GE(w.lines.size(), 2);
    // The line before the last belongs to the first tick. Its values 0 and 255 are shown as Lo and
    // Hi instead of numbers.
    const QString first = w.lines[w.lines.size() - 2];
    EXPECT_TRUE(first.startsWith(QStringLiteral("     Lo     Hi"))) << first.toStdString();
    // Each answer is acknowledged with a lone "O".
    int measurements = 0, acks = 0;
    for (const oxasim::Received& r : sim.received()) {
        // The command number is the second byte of a frame. The size is tested first, so a frame
        // of one byte is not read past its end.
        measurements += r.sort == oxasim::Received::Frame && r.bytes.size() > 1 && r.bytes[1] == 9;
        acks += r.sort == oxasim::Received::Ack;
    }
    EXPECT_EQ(measurements, 2);
    EXPECT_GE(acks, 3); // the identification's, and one per measurement

    ops->EndControlMeasurement(w);
    EXPECT_FALSE(w.timer);
    EXPECT_FALSE(ops->ControlMeasurementHoldsPort());
    EXPECT_EQ(SerialLinkObject, nullptr);
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(OperationsTest, AControlMeasurementWhoseDeviceFallsSilentStopsWithOneError)
{
    oxasim::Simulator& sim = ammeter(4801);
    ops->StartControlMeasurement(w);
    ASSERT_TRUE(w.timer);
    // The fault is added only after the start, so the measurement begins normally and the failure
    // falls into the first tick. The dialogs are cleared for the same reason: the one message
    // counted below must come from that tick.
    Fault f;
    f.kind = Fault::Silence;
    f.command = 9;
    f.times = Fault::Forever;
    sim.addFault(f);
    s.dialogs.clear();
    ops->ControlMeasurementTick(w);
    EXPECT_FALSE(w.timer);
    EXPECT_EQ(w.lines.last(), QStringLiteral("T672"));
    EXPECT_EQ(s.dialogs.messages().size(), 1);
    // The port stays open until the window ends the measurement.
    EXPECT_TRUE(sim.isPortOpen());
    ops->EndControlMeasurement(w);
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(OperationsTest, AnotherOperationEndsTheControlMeasurementFirst)
{
    oxasim::Simulator& sim = ammeter(4802);
    ops->StartControlMeasurement(w);
    ASSERT_TRUE(ops->ControlMeasurementHoldsPort());
    ops->ReadDeviceParameters(w);
    EXPECT_FALSE(w.timer);
    EXPECT_FALSE(ops->ControlMeasurementHoldsPort());
    EXPECT_EQ(SerialLinkObject, nullptr);
    // The parameters were read on a connection of their own (identified again), which is
    // closed again.
    EXPECT_EQ(commands(sim), (std::vector<int>{6, 4, 6, 4, 5, 4}));
    EXPECT_EQ(w.lines.first(), QStringLiteral("T625"));
    EXPECT_TRUE(closedSoon(sim));
    // A tick that was still due does nothing.
    ops->ControlMeasurementTick(w);
    EXPECT_FALSE(w.timer);
}

// ------------------------------------------------------------------ parameters, stepping, visualisation

TEST_F(OperationsTest, TheParametersAreReadEvenAfterAFailedCommand)
{
    oxasim::Simulator& sim = ammeter(4900);
    Fault f;
    f.kind = Fault::Silence;
    f.command = 5;
    f.times = Fault::Forever;
    sim.addFault(f);
    ops->ReadDeviceParameters(w);
    // Nine lines are expected in spite of the silent command. Its error text T208 stands where the
    // value would be, and the T637 line after it is still filled from the next command.
    ASSERT_EQ(w.lines.size(), 9) << w.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.lines[4].startsWith(QStringLiteral("T213")));
    EXPECT_EQ(w.lines[5], QStringLiteral("T632"));
    EXPECT_EQ(w.lines[6], QStringLiteral("T635 09:00:00 Ctv 20.03.25  T633"));
    EXPECT_EQ(w.lines[7], QStringLiteral("T636 T208"));
    EXPECT_TRUE(w.lines[8].startsWith(QStringLiteral("T637 ")));
}

TEST_F(OperationsTest, DisplaySteppingOnlyForTheDevicesThatStep)
{
    // 30000 and 39999 are both asked, while 40000 just below the loop is refused with T1447 after
    // the identification alone. 1000002 lies far from them and steps as well, so a check for a
    // single range would not do.
    const struct {
        std::uint32_t serial;
        int answer;
        QString last;
        int stepping;
    } cases[] = {
        {30000, platform::mrYes, QStringLiteral("T667"), 0},
        {39999, platform::mrNo, QStringLiteral("T669"), 1},
        {1000002, platform::mrYes, QStringLiteral("T667"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        oxasim::Simulator& sim = ammeter(c.serial);
        s.dialogs.clear();
        s.dialogs.answer(c.answer);
        ops->SetDeviceLcdStepping(w);
        EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T664")});
        EXPECT_EQ(w.lines.last(), c.last);
        EXPECT_EQ(sim.withState([](DeviceState& st) { return st.lcdStepping; }), c.stepping);
    }
    oxasim::Simulator& plain = ammeter(40000);
    s.dialogs.clear();
    ops->SetDeviceLcdStepping(w);
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T1447")});
    EXPECT_EQ(commands(plain), std::vector<int>{6});
}

TEST_F(OperationsTest, TheVisualisationShowsTheRecordAndStoresNothing)
{
    const ImageBuilder image = busyImage();
    ammeter(5000, &image);
    s.addRegisterRow(5000, QStringLiteral("TS UKAZ"));
    // Both snapshots are taken after the register row is added and before the operation, so any
    // difference found later comes from the visualisation.
    const QByteArray dataBefore = testsupport::readFile(s.dataPath());
    const QStringList registerBefore = s.registerRows();
    ops->VisualiseDeviceData(w);
    EXPECT_EQ(w.VisualisationDone, 1);
    // Both windows are given the address of the current record itself, not a copy, so whatever
    // changes that record later changes what they point to.
    EXPECT_EQ(shownRecord, &s.file->CurrentRecord);
    EXPECT_EQ(tableRecord, &s.file->CurrentRecord);
    EXPECT_EQ(s.file->CurrentRecord.Identification(), QStringLiteral("TS UKAZ"));
    EXPECT_EQ(s.file->CurrentRecord.PeriodEnd(), packed(2025, 7, 14, 10, 15, 30));
    EXPECT_EQ(w.lines.mid(w.lines.size() - 3),
              (QStringList{QStringLiteral("T712 T695"), QStringLiteral("T713 TS UKAZ"), QStringLiteral("T716 ")}));
    EXPECT_EQ(testsupport::readFile(s.dataPath()), dataBefore);
    EXPECT_EQ(s.registerRows(), registerBefore);
    EXPECT_TRUE(s.dialogs.shown().empty());

    // A visualisation that read nothing leaves the evaluation window without a record.
    oxasim::Simulator& silent = ammeter(5001);
    Fault f;
    f.kind = Fault::Silence;
    f.command = 7;
    f.times = Fault::Forever;
    silent.addFault(f);
    ops->VisualiseDeviceData(w);
    // The first visualisation left a pointer here. A failed one must clear it, or the window would
    // go on showing the earlier device's data as if it had just been read.
    EXPECT_EQ(shownRecord, nullptr);
}

TEST_F(OperationsTest, ThePcTimeLine)
{
    // 29 February 2024 tests the leap year text T634 and the leading zeros of the time; the second
    // date gives T633 and another weekday. The clock is the fixture's, so the result does not
    // depend on the day the test runs.
    s.clock.setNow(QDateTime(QDate(2024, 2, 29), QTime(23, 5, 9)));
    EXPECT_EQ(PcTimeLine(QStringLiteral("PC:")), QStringLiteral("PC: 23:05:09 Ctv 29.02.24  T634"));
    s.clock.setNow(QDateTime(QDate(2025, 6, 1), QTime(0, 0, 0)));
    EXPECT_EQ(PcTimeLine(QStringLiteral("PC:")), QStringLiteral("PC: 00:00:00 Ned 01.06.25  T633"));
}

} // namespace
