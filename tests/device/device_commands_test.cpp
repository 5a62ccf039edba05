// The command set against the simulated ammeter and reader on pseudo-terminals: the
// frames each command sends, the texts it returns for the operation log, and the
// failure texts and messages when an exchange fails. The PC's date and time are pinned;
// the tick count is the real one, as the simulator answers in real time.
#include "device/ovlcom1.h"
#include "device/time_table.h"
#include "device_fixture.h"
#include "pinned_clock.h"
#include "scripted_device.h"
#include "platform/clock.h"
#include "support/test_support.h"


#include <chrono>
#include <cmath>
#include <utility>

using oxasim::Bytes;
using oxasim::DeviceState;
using oxasim::Fault;
using oxasim::Received;
using namespace platform; // message kinds

namespace {

using devicetest::PinnedNowClock;

QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// The tests drive ovlcom1 commands over a serial link to a simulated device, then compare the
// frames it received, its memory, the returned text and the messages shown. connected() attaches a
// device and clears the traffic of the identification, so frames() starts with the command under
// test. timeTable() prepares the row that the clock and diagram date commands consult. The link is
// the global SerialLinkObject, so a test that connects repeatedly has to call EndSerialLink
// between rounds. Faults added to the simulator decide which step of a command fails.
class CommandTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The clock is handed over as a pointer to a member of this fixture, so TearDown must take
        // it out again before the fixture is destroyed.
        platform::setClock(&pc_);
    }
    void TearDown() override
    {
        DeviceTest::TearDown();
        platform::setClock(nullptr);
    }

    // The device on COM1 and the link connected to it; what the identification sent is
    // cleared from the device's log.
    ovlcom1& connected(DeviceState state = DeviceState::ammeter(1234))
    {
        // With its clock standing still the device returns exactly the time that was set, so the
        // texts can be compared to the second.
        state.clockRuns = false;
        sim_ = &device(QStringLiteral("COM1"), std::move(state));
        SerialLinkObject = new ovlcom1;
        SerialLinkObject->Connect();
        EXPECT_EQ(SerialLinkObject->Identified, 1);
        sim_->clearLog();
        dialogs_.clear();
        log_.clear();
        // The reference is to the global link and is no longer valid once EndSerialLink has run.
        return *SerialLinkObject;
    }

    // The time table of a program folder, with this year's row set by SQL assignments.
    TimeTable& timeTable(const QString& assignments = {}, int year = 0)
    {
        // The table is opened on first use and then kept, so that later calls in a test change the
        // row of a table that is already open.
        if (!table_) {
            table_ = std::make_unique<TimeTable>(folder_.folder());
            table_->OpenDstTable();
        }
        // Year 0 means the year of the pinned clock, so a test must set pc_ before calling this.
        // The assignments are put into the SQL as they are and need their own quotes.
        if (!assignments.isEmpty())
            sql(QStringLiteral("UPDATE sprcas2 SET %1 WHERE Prorok = %2").arg(assignments).arg(year ? year : pc_.now().date().year()));
        // The row is looked up again after the update, as TimeTable works with the row of its last
        // lookup. Calling this twice with different years therefore leaves the second year in
        // force.
        table_->CheckTimeTableYear(std::uint16_t(year), false);
        dialogs_.clear();
        return *table_;
    }

    // Writes to the database file directly, past the TimeTable object. A change made this way
    // counts only after another CheckTimeTableYear.
    void sql(const QString& statement) { testsupport::runSql(folder_.file(QStringLiteral("sprcas2.db")), {statement}); }

    // The good frames the device received (each is recorded before it is answered).
    std::vector<Bytes> frames() const { return sim_->framesReceived(); }

    // Byte 0 counts the bytes between itself and the checksum, so a whole frame has that many plus
    // two. For 01 05 FA this gives 1 + 2 = 3 bytes. The buffer is larger than the frame, and the
    // rest of it must not be compared.
    static Bytes frameOf(const FrameBytes& f) { return Bytes(f.begin(), f.begin() + f[0] + 2); }

    // The device ignores one command for good and goes on answering the others, which lets a test
    // fail a chosen step in the middle of a sequence.
    static Fault silenceOn(int command)
    {
        Fault f = fault(Fault::Silence, Fault::Forever);
        f.command = command;
        return f;
    }

    template <class F>
    auto state(F&& f)
    {
        // The plain auto return type makes a copy of the result, so what a test gets does not
        // change with the device afterwards.
        return sim_->withState(std::forward<F>(f));
    }

    PinnedNowClock pc_{QDateTime(QDate(2025, 6, 10), QTime(10, 0))};
    // Declared before the table so that it is destroyed after it: the table is closed before its
    // folder is removed.
    testsupport::TempFolder folder_;
    std::unique_ptr<TimeTable> table_;
    // Not owned; it points at the device set up by the latest connected() and is null until then.
    oxasim::Simulator* sim_ = nullptr;
};

// ------------------------------------------------------------------ reading

TEST_F(CommandTest, TheParameterWordsAreShownAsTheirDigits)
{
    ovlcom1& link = connected();
    // Each byte holds two decimal digits: 0x12 0x34 is shown as 1234 and 0x05 0x60 as 0560, with
    // the leading zero kept.
    state([](DeviceState& s) { s.writeMemory(oxasim::ParameterWordsAddress, {0x12, 0x34, 0x05, 0x60}); });
    EXPECT_EQ(link.ReadParameterWords(), QStringLiteral("T213 1234     T214 0560 [A]"));
    EXPECT_EQ(link.LastResult, 0);
    // The last byte brings the sum of the frame to a multiple of 256: 03 + 04 + 80 + 88 + F1 is
    // hexadecimal 200. In the memory frames of these tests the third byte is 0x20, 0x40, 0x60 or
    // 0x80 for one, two, three or four bytes of data.
    EXPECT_EQ(frames(), (std::vector<Bytes>{{0x03, 0x04, 0x80, 0x88, 0xF1}}));
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    sim_->addFault(fault(Fault::Silence, Fault::Forever));
    // The failure text is both returned for the operation log and shown as an error. The link's
    // own log line also carries the result code.
    EXPECT_EQ(link.ReadParameterWords(), QStringLiteral("T208"));
    EXPECT_EQ(link.LastResult, ExchangeNoAnswer);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T208")});
    EXPECT_EQ(dialogs_.shown()[0].kind, mkError);
    ASSERT_FALSE(log_.isEmpty());
    EXPECT_TRUE(log_.last().contains(QStringLiteral("-2")));
}

TEST_F(CommandTest, TheClockTextShowsTimeWeekdayDateAndTheLeapFlag)
{
    // The flags byte carries the weekday in its low bits, 0 for Sunday, and the leap flag in bit
    // 4. So 0x12 is a Tuesday in a leap year, while 0x07 and 0x1F hold no weekday and show
    // question marks, with the leap flag still read correctly.
    struct Case {
        oxasim::ClockReading clock;
        QString text;
        std::uint8_t leapFlag;
    } cases[] = {
        {{2025, 3, 14, 9, 5, 3, 0x05}, QStringLiteral(" 9: 5: 3 Pat 14. 3.25  T216"), 0},
        {{2024, 12, 31, 23, 59, 58, 0x12}, QStringLiteral("23:59:58 Ute 31.12.24  T215"), 1},
        {{2025, 1, 5, 0, 0, 0, 0x00}, QStringLiteral(" 0: 0: 0 Ned  5. 1.25  T216"), 0},
        {{2025, 1, 5, 12, 30, 0, 0x07}, QStringLiteral("12:30: 0 ???  5. 1.25  T216"), 0},
        {{2025, 1, 5, 12, 30, 0, 0x1F}, QStringLiteral("12:30: 0 ???  5. 1.25  T215"), 1},
    };
    ovlcom1& link = connected();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        state([&](DeviceState& s) { s.setClock(c.clock); });
        // A value that no clock answer can give, so the check below fails if ReadClock leaves the
        // flag alone.
        link.ClockLeapFlag = 7;
        EXPECT_EQ(link.ReadClock(), c.text);
        EXPECT_EQ(link.ClockLeapFlag, c.leapFlag);
    }
    EXPECT_EQ(frames().front(), (Bytes{0x01, 0x05, 0xFA}));

    sim_->addFault(silenceOn(5));
    EXPECT_EQ(link.ReadClock(), QStringLiteral("T208"));
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T208")});
}

TEST_F(CommandTest, TheDiagramDateIsReadWithTheTwoDigitYearRule)
{
    // The memory holds day, month and year as decimal digits. The century changes between 94 and
    // 95: 0x94 is read as 2094 and 0x95 as 1995. Days and months below 10 are padded with a blank.
    struct Case {
        Bytes memory;
        QString text;
    } cases[] = {
        {{0x31, 0x12, 0x99}, QStringLiteral("31.12.1999")},
        {{0x05, 0x03, 0x25}, QStringLiteral(" 5. 3.2025")},
        {{0x01, 0x01, 0x94}, QStringLiteral(" 1. 1.2094")},
        {{0x01, 0x01, 0x95}, QStringLiteral(" 1. 1.1995")},
    };
    ovlcom1& link = connected();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        state([&](DeviceState& s) { s.writeMemory(oxasim::DiagramDateAddress, c.memory); });
        EXPECT_EQ(link.ReadDiagramDate(), c.text);
    }
    EXPECT_EQ(frames().front(), (Bytes{0x03, 0x04, 0x60, 0xF6, 0xA3}));
    sim_->addFault(silenceOn(4));
    EXPECT_EQ(link.ReadDiagramDate(), QStringLiteral("T208"));
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T208")});
}

TEST_F(CommandTest, ThePrimaryCurrentSetsTheDeviceScaling)
{
    ovlcom1& link = connected();
    state([](DeviceState& s) { s.setPrimaryCurrent(200); });
    ASSERT_TRUE(link.ReadPrimaryCurrent());
    EXPECT_EQ(link.DevicePrimaryCurrent, 200);
    // For 200 A the scale is 0.00498 x 200 = 0.996 and the offset 0.0299 x 200 = 5.98.
    // ControlMeasurement relies on both, so the primary current has to be read before it.
    EXPECT_NEAR(link.DeviceCurrentScale, 0.00498 * 200, 1e-9);
    EXPECT_NEAR(link.DeviceCurrentOffset, 0.0299 * 200, 1e-9);
    EXPECT_EQ(frames().front(), (Bytes{0x03, 0x04, 0x40, 0x8C, 0x2D}));
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    // A nibble above 9 is no digit: the value is refused, the exchange itself was good.
    state([](DeviceState& s) { s.writeMemory(oxasim::PrimaryCurrentAddress, {0x0A, 0x00}); });
    EXPECT_FALSE(link.ReadPrimaryCurrent());
    EXPECT_EQ(link.LastResult, 0);
    // A refused value leaves the earlier current in place, so the scaling stays that of the last
    // good read.
    EXPECT_EQ(link.DevicePrimaryCurrent, 200);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T238\nT239")});
    EXPECT_EQ(dialogs_.shown()[0].kind, mkError);

    dialogs_.clear();
    sim_->addFault(silenceOn(4));
    EXPECT_FALSE(link.ReadPrimaryCurrent());
    EXPECT_EQ(link.LastResult, ExchangeNoAnswer);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T208")});
}

TEST_F(CommandTest, TheControlMeasurementWaitsThenShowsTheScaledPhaseCurrents)
{
    ovlcom1& link = connected();
    state([](DeviceState& s) {
        s.setPrimaryCurrent(200);
        // Two sets of phase values, handed out one per measurement; the last one is repeated
        // afterwards. The raw values 0 and 255 are the ends of the range and appear as Lo and Hi
        // instead of a current, whereas 1 and 254 are still scaled.
        s.controlValues = {{0, 255, 100}, {1, 254, 50}};
    });
    ASSERT_TRUE(link.ReadPrimaryCurrent());
    // 100 x 0.00498 x 200 + 0.0299 x 200 = 105.58; 1 -> 6.976; 254 -> 258.964; 50 -> 55.78
    EXPECT_EQ(link.ControlMeasurement(), QStringLiteral("     Lo     Hi  105.6"));
    EXPECT_EQ(link.ControlMeasurement(), QStringLiteral("    7.0  259.0   55.8"));
    const std::vector<Received> r = sim_->received();
    // The log is not cleared after the primary current is read, because that first frame gives the
    // time from which the wait is measured.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].bytes, (Bytes{0x01, 0x09, 0xF6}));
    // More than 500 ms (scaled) between the command before and the measurement.
    EXPECT_GT(r[1].micros - r[0].micros, std::int64_t(DeviceMs(500)) * 1000);

    // The slow kind of exchange waits for an answer the ordinary one gives up on.
    Fault late = fault(Fault::LateAnswer);
    late.command = 9;
    late.delayMs = int(DeviceMs(2500));
    sim_->addFault(late);
    EXPECT_EQ(link.ControlMeasurement(), QStringLiteral("    7.0  259.0   55.8"));
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    sim_->addFault(silenceOn(9));
    // The returned text names the measurement, while the message shows the general text for an
    // exchange without an answer.
    EXPECT_EQ(link.ControlMeasurement(), QStringLiteral("T237"));
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T208")});
}

// ------------------------------------------------------------------ the clock

TEST_F(CommandTest, TheClockIsSetFromThePcClockAndAnHourOnInWinterTime)
{
    // In winter time, T800, the device gets the PC time plus one hour, and the date, weekday and
    // leap flag follow the shifted time. Saturday 4 January 23:30 is sent as Sunday 5 January
    // 00:30, and 31 December 2023 becomes 1 January 2024 with the leap byte 0x11 rather than 0x00.
    // With T799 or no setting the PC time goes out unchanged.
    struct Case {
        const char* name;
        QDateTime pc;
        const char* pcTime; // Napocitaci of the year's row
        Bytes setTime, setDate;
        oxasim::ClockReading device; // what the device clock holds afterwards
    } cases[] = {
        {"winter Saturday 23:30 becomes Sunday 00:30", at(2025, 1, 4, 23, 30, 0), "T800",
         {0x05, 0x01, 0x88, 0x30, 0x00, 0x00, 0x42}, {0x05, 0x02, 0x05, 0x01, 0x25, 0x00, 0xCE},
         {2025, 1, 5, 0, 30, 0, 0x00}},
        {"summer time is sent as it is", at(2025, 1, 4, 23, 30, 0), "T799",
         {0x05, 0x01, 0x88, 0x30, 0x23, 0x06, 0x19}, {0x05, 0x02, 0x04, 0x01, 0x25, 0x00, 0xCF},
         {2025, 1, 4, 23, 30, 0, 0x06}},
        {"31 December in winter time goes into a leap year", at(2023, 12, 31, 23, 30, 0), "T800",
         {0x05, 0x01, 0x88, 0x30, 0x00, 0x01, 0x41}, {0x05, 0x02, 0x01, 0x01, 0x24, 0x11, 0xC2},
         {2024, 1, 1, 0, 30, 0, 0x11}},
        {"seconds 59", at(2025, 7, 9, 14, 7, 59), "T799",
         {0x05, 0x01, 0xFE, 0x07, 0x14, 0x03, 0xDE}, {0x05, 0x02, 0x09, 0x07, 0x25, 0x00, 0xC4},
         {2025, 7, 9, 14, 7, 59, 0x03}},
        {"no PC time chosen: no hour added", at(2025, 7, 9, 14, 7, 0), "",
         {0x05, 0x01, 0x88, 0x07, 0x14, 0x03, 0x54}, {0x05, 0x02, 0x09, 0x07, 0x25, 0x00, 0xC4},
         {2025, 7, 9, 14, 7, 0, 0x03}},
    };
    ovlcom1& link = connected();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is set before the table is prepared, because timeTable() takes the year of the
        // row from it. The case of 31 December 2023 needs the row of 2023, although the date sent
        // lies in 2024.
        pc_.setNow(c.pc);
        const QString pcTime = QString::fromLatin1(c.pcTime);
        TimeTable& t = timeTable(QStringLiteral("Napocitaci = %1").arg(pcTime.isEmpty() ? QStringLiteral("NULL") : "'" + pcTime + "'"));
        sim_->clearLog();
        const QString text = link.SetClock(ClockForAmmeterReset, t);

        const oxasim::ClockReading d = state([](DeviceState& s) { return s.clockNow(); });
        // Time goes first, then the date, then the clock is read back. This is checked before the
        // ReadClock call below, which would add a frame of its own.
        EXPECT_EQ(frames(), (std::vector<Bytes>{c.setTime, c.setDate, {0x01, 0x05, 0xFA}}));
        EXPECT_EQ((std::array{d.year, d.month, d.day, d.hour, d.minute, d.second}),
                  (std::array{c.device.year, c.device.month, c.device.day, c.device.hour, c.device.minute, c.device.second}));
        EXPECT_EQ(d.flags, c.device.flags);
        EXPECT_EQ(link.LastResult, 0);
        EXPECT_TRUE(text.startsWith(QStringLiteral("T223")));
        // The text after the four characters of T223 is what the device reports, not what was
        // sent, so the operation log shows the clock as it really stands.
        EXPECT_EQ(text.mid(4), link.ReadClock());
        EXPECT_TRUE(dialogs_.messages().isEmpty());
    }
}

TEST_F(CommandTest, TheHourIsNeverTakenFromAnotherYearsRow)
{
    ovlcom1& link = connected();
    pc_.setNow(at(2025, 1, 4, 23, 30, 0));
    // The 2025 row asks for the extra hour, but the lookup of 2100 that follows finds no row. The
    // time bytes must then be those of 23:30 unshifted: a setting kept from the earlier lookup
    // would send 00:30.
    timeTable(QStringLiteral("Napocitaci = 'T800'"));
    TimeTable& t = timeTable({}, 2100); // looked up last: a year without a row
    ASSERT_EQ(t.YearCheckFlags, YearRowMissing);
    link.SetClock(ClockForAmmeterReset, t);
    ASSERT_FALSE(frames().empty());
    EXPECT_EQ(frames()[0], (Bytes{0x05, 0x01, 0x88, 0x30, 0x23, 0x06, 0x19}));
}

TEST_F(CommandTest, InALeapYearAClearLeapFlagIsWrittenAndReadBack)
{
    // The reader's clock, set as the reader's parameters are.
    DeviceState s = DeviceState::reader(310, 1);
    s.dateSetsLeapFlag = false; // the set-date command leaves the flag as it was
    s.setClock({2023, 5, 1, 8, 0, 0, 0x01});
    ovlcom1& link = connected(s);
    pc_.setNow(at(2024, 6, 10, 12, 0, 0)); // a Monday, summer time
    TimeTable& t = timeTable(QStringLiteral("Napocitaci = 'T799'"));

    const QString text = link.SetClock(ClockForReader, t);
    // Five frames: set time, set date, read clock, write flags, read flags. The last two are sent
    // because the year is a leap year and the clock read back still has its flag clear.
    const std::vector<Bytes> f = frames();
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[1], (Bytes{0x05, 0x02, 0x10, 0x06, 0x24, 0x11, 0xAE}));
    // The flags byte of the clock answer (Monday) with bit 4, then its read-back.
    EXPECT_EQ(f[3], (Bytes{0x04, 0x03, 0x20, 0x46, 0x11, 0x82}));
    EXPECT_EQ(f[4], (Bytes{0x03, 0x04, 0x20, 0x46, 0x93}));
    // The reader's text begins with T224 where the ammeter's begins with T223. The leap text is
    // already the corrected one, though the clock was read before the flag was written.
    EXPECT_EQ(text, QStringLiteral("T224 12: 0: 0 Pon 10. 6.24  T215"));
    EXPECT_EQ(state([](DeviceState& d) { return d.clockNow().flags; }), 0x11);
    const std::vector<Received> r = sim_->received();
    // The device is given more than 2 ms, scaled, to store the byte before it is read back.
    EXPECT_GT(r[4].micros - r[3].micros, std::int64_t(DeviceMs(2)) * 1000);

    // Its daily-diagram date goes the same way as the ammeter's.
    sql(QStringLiteral("UPDATE sprcas2 SET DatumprosejmutiDD = '2024-07-01' WHERE Prorok = 2024"));
    // Year 0 looks up the current year, 2024 by the pinned clock. Without this call the table
    // would go on using the row as it was before the update.
    t.CheckTimeTableYear(0, false);
    EXPECT_EQ(link.WriteDiagramDate(t), QStringLiteral("T229 1.7.2024"));
    EXPECT_EQ(link.ReadDiagramDate(), QStringLiteral(" 1. 7.2024"));
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(CommandTest, TheLeapFlagWriteIsLeftOutWhenNotNeeded)
{
    // The flag is written just when the year is a leap year and the clock read back shows it
    // clear. Either condition alone leaves three frames: time, date and clock read.
    struct Case {
        const char* name;
        QDateTime pc;
        bool dateSetsFlag;
        std::size_t frames;
        QString ending;
    } cases[] = {
        {"flag set by the date command", at(2024, 6, 10, 12, 0, 0), true, 3, QStringLiteral("T215")},
        {"a common year", at(2025, 6, 10, 12, 0, 0), false, 3, QStringLiteral("T216")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceState s = DeviceState::ammeter(1234);
        s.dateSetsLeapFlag = c.dateSetsFlag;
        ovlcom1& link = connected(s);
        pc_.setNow(c.pc);
        const QString text = link.SetClock(ClockForAmmeterReset, timeTable(QStringLiteral("Napocitaci = 'T799'")));
        EXPECT_EQ(frames().size(), c.frames);
        EXPECT_TRUE(text.endsWith(c.ending)) << text.toStdString();
        // Ends this round's link before connected() creates the next one for a fresh device.
        EndSerialLink();
    }
}

TEST_F(CommandTest, AWriteOfTheLeapFlagThatDoesNotTakeKeepsTheCommonYearText)
{
    DeviceState s = DeviceState::ammeter(1234);
    s.dateSetsLeapFlag = false;
    ovlcom1& link = connected(s);
    // The device answers the write as usual but keeps its old memory, so the read-back alone can
    // reveal the failure. No message is shown for it in the text; the ending simply stays T216.
    Fault ignore = fault(Fault::IgnoreWrite);
    ignore.command = 3;
    ignore.address = oxasim::ClockFlagsAddress;
    sim_->addFault(ignore);
    pc_.setNow(at(2024, 6, 10, 12, 0, 0));
    const QString text = link.SetClock(ClockForAmmeterReset, timeTable(QStringLiteral("Napocitaci = 'T799'")));
    EXPECT_EQ(frames().size(), 5u);
    EXPECT_EQ(text, QStringLiteral("T22312: 0: 0 Pon 10. 6.24  T216"));
}

TEST_F(CommandTest, EachFailedStepOfTheClockSetEndsItWithItsText)
{
    // The cases follow the order of the steps, so the number of distinct frames grows by one with
    // each. A failed clock read is special: the clock has been set by then, so the text keeps T223
    // and appends the read failure, and the leap flag is not touched because its state is unknown.
    struct Case {
        int command;
        QString text;
        std::size_t frames; // frames the device received
    } cases[] = {
        {1, QStringLiteral("T219"), 1},
        {2, QStringLiteral("T220"), 2},
        {5, QStringLiteral("T223T208"), 3}, // no write to 0x2046 after a failed read-back
        {3, QStringLiteral("T221"), 4},
        {4, QStringLiteral("T222"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        DeviceState s = DeviceState::ammeter(1234);
        s.dateSetsLeapFlag = false;
        ovlcom1& link = connected(s);
        sim_->addFault(silenceOn(c.command));
        pc_.setNow(at(2024, 6, 10, 12, 0, 0));
        EXPECT_EQ(link.SetClock(ClockForAmmeterReset, timeTable(QStringLiteral("Napocitaci = 'T799'"))), c.text);
        EXPECT_EQ(link.LastResult, ExchangeNoAnswer);
        EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T208")});
        // A silent device gets the frame once per cycle; count the distinct frames.
        std::vector<Bytes> distinct;
        // Comparing with the last one kept is enough, as repeats of an unanswered frame come
        // directly after each other.
        for (const Bytes& b : frames())
            if (distinct.empty() || distinct.back() != b)
                distinct.push_back(b);
        EXPECT_EQ(distinct.size(), c.frames);
        EndSerialLink();
    }
}

// ------------------------------------------------------------------ writing

TEST_F(CommandTest, TheDiagramDateWrittenIsTheRowsOrTodayAndIsReadBack)
{
    // The row's date is used when it is not yet past and the row belongs to the year looked up. In
    // the other cases today's date goes out, here 10 June 2025: for a missing date, for 9 June,
    // which is one day late, and for a year without a row.
    struct Case {
        const char* name;
        QString row; // assignments for this year's row
        int lookUp;  // the year looked up last (0 this year)
        Bytes written;
        QString text;
    } cases[] = {
        {"the row's date", QStringLiteral("DatumprosejmutiDD = '2025-09-15', Napocitaci = 'T799'"), 0,
         {0x15, 0x09, 0x25}, QStringLiteral("T229 15.9.2025")},
        {"no date: today", QStringLiteral("DatumprosejmutiDD = NULL, Napocitaci = 'T799'"), 0, {0x10, 0x06, 0x25},
         QStringLiteral("T229 10.6.2025")},
        {"a date already past: today", QStringLiteral("DatumprosejmutiDD = '2025-06-09', Napocitaci = 'T799'"), 0,
         {0x10, 0x06, 0x25}, QStringLiteral("T229 10.6.2025")},
        {"no row for the year: today", QStringLiteral("DatumprosejmutiDD = '2025-09-15'"), 2100, {0x10, 0x06, 0x25},
         QStringLiteral("T229 10.6.2025")},
    };
    ovlcom1& link = connected();
    pc_.setNow(at(2025, 6, 10, 10, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first call writes this year's row, the second chooses the year in force. Both are
        // needed for the last case, where a good date exists in 2025 but 2100 was looked up last.
        timeTable(c.row);
        TimeTable& t = timeTable({}, c.lookUp);
        sim_->clearLog();
        EXPECT_EQ(link.WriteDiagramDate(t), c.text);
        // The length 6 covers the command, two address bytes and three date bytes; the checksum is
        // added last because it is taken over everything before it.
        Bytes frame{0x06, 0x03, 0x60, 0xF6};
        frame.insert(frame.end(), c.written.begin(), c.written.end());
        frame.push_back(oxasim::sumByte(frame.data(), frame.size()));
        EXPECT_EQ(frames(), (std::vector<Bytes>{frame, {0x03, 0x04, 0x60, 0xF6, 0xA3}}));
        EXPECT_EQ(state([](DeviceState& s) { return s.readMemory(oxasim::DiagramDateAddress, 3); }), c.written);
    }
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(CommandTest, ADiagramDateThatDidNotTakeShowsBothDates)
{
    ovlcom1& link = connected();
    // A known old date that differs from the one to be written, so the text can show the wanted
    // date after T230 and the date found in the device after T231.
    state([](DeviceState& s) { s.setDiagramDate(31, 12, 99); });
    Fault ignore = fault(Fault::IgnoreWrite);
    ignore.command = 3;
    ignore.address = oxasim::DiagramDateAddress;
    sim_->addFault(ignore);
    pc_.setNow(at(2025, 6, 10, 10, 0, 0));
    EXPECT_EQ(link.WriteDiagramDate(timeTable(QStringLiteral("DatumprosejmutiDD = '2025-09-15'"))),
              QStringLiteral("T230 15.9.2025T231 31.12.1999"));
    // Both exchanges went well and only the comparison failed, so LastResult alone does not tell a
    // caller that the date was kept: the text does.
    EXPECT_EQ(link.LastResult, 0);

    sim_->addFault(silenceOn(3));
    EXPECT_EQ(link.WriteDiagramDate(*table_), QStringLiteral("T227"));
    // The silence on command 3 has to go first, or the write would fail again and the read-back
    // would not be reached.
    sim_->clearFaults();
    sim_->addFault(silenceOn(4));
    EXPECT_EQ(link.WriteDiagramDate(*table_), QStringLiteral("T228"));
    EXPECT_EQ(dialogs_.messages(), (QStringList{QStringLiteral("T208"), QStringLiteral("T208")}));
}

TEST_F(CommandTest, ThePrimaryCurrentIsWrittenAsFourDigitsAndCompared)
{
    // The number is written as four decimal digits in two bytes: 50 becomes 0x00 0x50 and 2000
    // becomes 0x20 0x00. The ends of the range, 0 and 9999, are both accepted.
    struct Case {
        int amperes;
        Bytes frame;
        QString text;
    } cases[] = {
        {50, {0x05, 0x03, 0x40, 0x8C, 0x00, 0x50, 0xDC}, QStringLiteral("T235 0050[A]")},
        {2000, {0x05, 0x03, 0x40, 0x8C, 0x20, 0x00, 0x0C}, QStringLiteral("T235 2000[A]")},
        {9999, {0x05, 0x03, 0x40, 0x8C, 0x99, 0x99, 0xFA}, QStringLiteral("T235 9999[A]")},
        {0, {0x05, 0x03, 0x40, 0x8C, 0x00, 0x00, 0x2C}, QStringLiteral("T235 0000[A]")},
    };
    ovlcom1& link = connected();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amperes);
        sim_->clearLog();
        EXPECT_EQ(link.WritePrimaryCurrent(c.amperes), c.text);
        EXPECT_EQ(frames(), (std::vector<Bytes>{c.frame, {0x03, 0x04, 0x40, 0x8C, 0x2D}}));
    }
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    Fault ignore = fault(Fault::IgnoreWrite);
    ignore.command = 3;
    ignore.address = oxasim::PrimaryCurrentAddress;
    sim_->addFault(ignore);
    // The loop ended with 0 A, so that is what the device still holds: 0150 was wanted and 0000 is
    // read back.
    EXPECT_EQ(link.WritePrimaryCurrent(150), QStringLiteral("T2340150[A]T2310000[A]"));
}

TEST_F(CommandTest, APrimaryCurrentBeyondFourDigitsIsRefusedBeforeAnythingIsSent)
{
    ovlcom1& link = connected();
    state([](DeviceState& s) { s.setPrimaryCurrent(200); });
    // One above the largest four-digit value, a larger one and a negative one. The check comes
    // before the exchange, so no frame goes out and the 200 A in the device stay as they were.
    for (int amperes : {10000, 12345, -1}) {
        SCOPED_TRACE(amperes);
        dialogs_.clear();
        EXPECT_EQ(link.WritePrimaryCurrent(amperes), QStringLiteral("T232"));
        EXPECT_EQ(link.LastResult, CommandRefused);
        EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T217 %1 A").arg(amperes)});
        EXPECT_EQ(dialogs_.shown()[0].kind, mkError);
    }
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(state([](DeviceState& s) { return s.readMemory(oxasim::PrimaryCurrentAddress, 2); }), (Bytes{0x02, 0x00}));
}

TEST_F(CommandTest, FailedPrimaryCurrentStepsGiveTheirTexts)
{
    ovlcom1& link = connected();
    // A silent write gives T232, the same text as a refused value; LastResult tells the two apart.
    // A silent read-back gives T233, and by then the new value may already be in the device.
    sim_->addFault(silenceOn(3));
    EXPECT_EQ(link.WritePrimaryCurrent(100), QStringLiteral("T232"));
    sim_->clearFaults();
    sim_->addFault(silenceOn(4));
    EXPECT_EQ(link.WritePrimaryCurrent(100), QStringLiteral("T233"));
    EXPECT_EQ(link.LastResult, ExchangeNoAnswer);
    EXPECT_EQ(dialogs_.messages(), (QStringList{QStringLiteral("T208"), QStringLiteral("T208")}));
}

TEST_F(CommandTest, ResetAndDisplayStepping)
{
    ovlcom1& link = connected();
    EXPECT_EQ(link.SendReset(), QStringLiteral("T226"));
    EXPECT_EQ(state([](DeviceState& s) { return s.resets; }), 1);
    // Success is a single blank rather than an empty text, and a failure gives T236.
    EXPECT_EQ(link.SetLcdStepping(1), QStringLiteral(" "));
    EXPECT_EQ(state([](DeviceState& s) { return s.lcdStepping; }), 1);
    EXPECT_EQ(link.SetLcdStepping(0), QStringLiteral(" "));
    EXPECT_EQ(state([](DeviceState& s) { return s.lcdStepping; }), 0);
    EXPECT_EQ(frames(), (std::vector<Bytes>{{0x01, 0x08, 0xF7}, {0x02, 0x0A, 0x01, 0xF3}, {0x02, 0x0A, 0x00, 0xF4}}));
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    // A device that refuses: "E" twice ends the exchange.
    state([](DeviceState& s) { s.unsupported = {8, 10}; });
    EXPECT_EQ(link.SendReset(), QStringLiteral("T225"));
    EXPECT_EQ(link.LastResult, ExchangeSecondError);
    EXPECT_EQ(link.SetLcdStepping(1), QStringLiteral("T236"));
    // The refused reset was not carried out: the count is still that of the first, successful one.
    EXPECT_EQ(state([](DeviceState& s) { return s.resets; }), 1);
    EXPECT_EQ(dialogs_.messages(), (QStringList{QStringLiteral("T208"), QStringLiteral("T208")}));
}

// ------------------------------------------------------------------ the memory image

TEST_F(CommandTest, TheMemoryImageComesInFourFrames)
{
    ovlcom1& link = connected(DeviceState::ammeter(4711));
    // The expected frames are copied from the device before reading, so the four buffers can be
    // compared byte for byte with what was in its memory.
    const std::array<Bytes, 4> image = state([](DeviceState& s) { return s.image; });
    ASSERT_TRUE(link.ReadMeasuredBlock());
    // The three extra buffers exist only after a complete read, and FrameBuffer takes the first
    // frame.
    ASSERT_TRUE(link.FrameBuffer2 && link.FrameBuffer3 && link.FrameBuffer4);
    EXPECT_EQ(frameOf(*link.FrameBuffer), image[0]);
    EXPECT_EQ(frameOf(*link.FrameBuffer2), image[1]);
    EXPECT_EQ(frameOf(*link.FrameBuffer3), image[2]);
    EXPECT_EQ(frameOf(*link.FrameBuffer4), image[3]);
    // The command, then three lone "O"; none after the fourth frame.
    EXPECT_EQ(receivedSorts(*sim_), "FOOO");
    EXPECT_EQ(frames().front(), (Bytes{0x01, 0x07, 0xF8}));
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(CommandTest, AnImageThatBreaksOffReleasesTheExtraBuffers)
{
    const QString texts[] = {QStringLiteral("T208"), QStringLiteral("T240"), QStringLiteral("T241"), QStringLiteral("T242")};
    for (int framesSent = 0; framesSent < 4; ++framesSent) {
        SCOPED_TRACE(framesSent);
        ovlcom1& link = connected();
        Fault stop = fault(Fault::Silence, Fault::Forever);
        stop.command = 7;
        // Step 1 is the answer to the command itself, so with framesSent 0 the device is silent
        // from the start and with 3 just the last frame is missing. The index also picks the
        // message: the general T208 for the first frame, and T240 to T242 for the second to
        // fourth.
        stop.firstStep = framesSent + 1;
        sim_->addFault(stop);
        EXPECT_FALSE(link.ReadMeasuredBlock());
        EXPECT_EQ(link.LastResult, ExchangeNoAnswer);
        EXPECT_EQ(dialogs_.messages(), QStringList{texts[framesSent]});
        EXPECT_EQ(dialogs_.shown()[0].kind, mkError);
        // The buffers are released even if some frames arrived in full, so a caller can take a
        // filled FrameBuffer4 as the sign of a complete image.
        EXPECT_FALSE(link.FrameBuffer2);
        EXPECT_FALSE(link.FrameBuffer3);
        EXPECT_FALSE(link.FrameBuffer4);
        EndSerialLink();
    }
}

// ------------------------------------------------------------------ the reader

TEST_F(CommandTest, TheReaderSendsItsBlocksFrameByFrame)
{
    ovlcom1& link = connected(DeviceState::reader(310, 2));
    const std::vector<Bytes> block1 = state([](DeviceState& s) { return s.readerBlock(1); });
    const std::vector<Bytes> block2 = state([](DeviceState& s) { return s.readerBlock(2); });
    ASSERT_EQ(block1.size(), 12u);

    // The argument false sends block number 2 and true sends block number 1. SelectReaderBlock
    // itself brings the first frame of the block, so a block of 12 frames takes 11 calls of
    // ReadNextFrame. Each frame replaces the one before in FrameBuffer and must be used before the
    // next call.
    ASSERT_TRUE(link.SelectReaderBlock(false));
    EXPECT_EQ(frameOf(*link.FrameBuffer), block2[0]);
    for (std::size_t i = 1; i < block2.size(); ++i) {
        ASSERT_TRUE(link.ReadNextFrame());
        EXPECT_EQ(frameOf(*link.FrameBuffer), block2[i]);
    }
    ASSERT_TRUE(link.SelectReaderBlock(true));
    EXPECT_EQ(frameOf(*link.FrameBuffer), block1[0]);
    for (std::size_t i = 1; i < block1.size(); ++i) {
        ASSERT_TRUE(link.ReadNextFrame());
        EXPECT_EQ(frameOf(*link.FrameBuffer), block1[i]);
    }
    const std::vector<Bytes> f = frames();
    EXPECT_EQ(f.front(), (Bytes{0x02, 0x0B, 0x02, 0xF1}));
    EXPECT_EQ(f.back(), (Bytes{0x02, 0x0B, 0x01, 0xF2}));
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    // After the last frame of the block nothing more comes.
    EXPECT_FALSE(link.ReadNextFrame());
    EXPECT_EQ(link.LastResult, ExchangeNoAnswer);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T208")});
}

TEST_F(CommandTest, AnAmmeterRefusesTheReaderCommands)
{
    ovlcom1& link = connected();
    EXPECT_FALSE(link.SelectReaderBlock(true));
    // The ammeter answers with an error, and after the second one the exchange is given up; this
    // differs from silence, which gives ExchangeNoAnswer.
    EXPECT_EQ(link.LastResult, ExchangeSecondError);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T208")});
}

TEST_F(CommandTest, TheEraseIsThreeRawBytesWithoutAnExchange)
{
    ovlcom1& link = connected(DeviceState::reader(310, 3));
    // EraseReader reports by its return value alone. The odd value stays in LastResult, which
    // shows that no exchange ran.
    link.LastResult = 99;
    EXPECT_TRUE(link.EraseReader());
    EXPECT_EQ(link.LastResult, 99);
    // As no answer is awaited, EraseReader can return before the device has received the bytes, so
    // the test waits for them before it looks at the log.
    EXPECT_TRUE(sim_->waitUntil([](const auto& r) { return !r.empty(); }, 1000));
    EXPECT_EQ(frames(), (std::vector<Bytes>{{0x01, 0x0D, 0xF2}}));
    EXPECT_TRUE(state([](DeviceState& s) { return s.readerRecords.empty(); }));
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(CommandTest, TheEraseFailsOnAShortWriteOrALineError)
{
    // The erase succeeds when all three bytes were taken and the line reports no error. Two bytes
    // taken, or a framing error after a full write, gives false.
    struct Case {
        int takes;
        std::uint16_t lineErrors;
        bool result;
    } cases[] = {{3, 0, true}, {2, 0, false}, {3, platform::ceFrame, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.takes * 100 + c.lineErrors);
        // A port whose writes take fewer bytes than asked, or that reports line errors.
        auto port = std::make_shared<testsupport::ScriptedDevice>();
        port->writeLimit = c.takes;
        port->lineErrors = c.lineErrors;
        // The lambda holds port by reference, so the earlier opener must be restored before this
        // round ends.
        const platform::SerialOpener old = platform::setSerialOpener([&](const QString&, const QString&, int& result) {
            result = 0;
            return std::make_unique<testsupport::Forward>(port);
        });
        // A link of its own instead of the global one: the port is opened directly, with no
        // identification, so the recorded writes are those of the erase alone.
        ovlcom1 link;
        ASSERT_TRUE(OpenSerialPort(link.PortId, 1, LinkBaudRate));
        EXPECT_EQ(link.EraseReader(), c.result);
        const std::vector<std::uint8_t> erase{0x01, 0x0D, 0xF2};
        std::vector<std::uint8_t> written;
        for (const auto& w : port->writes)
            written.insert(written.end(), w.begin(), w.end());
        // With a limit of two the record ends at 01 0D: the missing third byte is not sent in a
        // second attempt.
        EXPECT_EQ(written, std::vector<std::uint8_t>(erase.begin(), erase.begin() + c.takes));
        CloseSerialPort(link.PortId);
        platform::setSerialOpener(old);
    }
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

} // namespace
