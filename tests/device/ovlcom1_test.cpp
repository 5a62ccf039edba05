/*
 * Connects the serial link to simulated devices on COM1 and COM2 and checks which port it settles
 * on, what it takes from the device's answer and what it tells the user when there is none. A test
 * first gives the ports a simulator or a path that cannot be opened, then connects, and compares
 * the fields of the link object with the simulator's record of received bytes. The link object is
 * global, so a test that connects several times has to call `EndSerialLink` and wait for the port
 * to close in between. The reason texts are checked separately, without a device.
 */
#include "device/ovlcom1.h"
#include "device_fixture.h"

#include <chrono>
#include <thread>

using oxasim::Bytes;
using oxasim::DeviceState;
using oxasim::Fault;
using oxasim::Received;

namespace {

// The receive log is compared as a string of letters: F for a frame, Z for a run of zero bytes, O
// for the acknowledgement.
class LinkTest : public DeviceTest {
protected:
    // Creates the link object the way the operations do, and connects it.
    ovlcom1& connect()
    {
        // Overwrites the global pointer without looking at its old value, so an earlier link must
        // have been ended with `EndSerialLink` first.
        SerialLinkObject = new ovlcom1;
        SerialLinkObject->Connect();
        return *SerialLinkObject;
    }

    static bool closedSoon(const oxasim::Simulator& sim)
    {
        // At most 100 looks at 5 ms, about half a second, because the simulator sees the closing a
        // little later than the program does it.
        for (int i = 0; i < 100 && sim.isPortOpen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !sim.isPortOpen();
    }
};

TEST_F(LinkTest, TheAmmeterOnCom1IsIdentifiedAndCom2IsNeverTried)
{
    oxasim::Simulator& com1 = device(QStringLiteral("COM1"), DeviceState::ammeter(1234));
    oxasim::Simulator& com2 = device(QStringLiteral("COM2"));
    ovlcom1& link = connect();

    EXPECT_GE(link.PortId, 0);
    EXPECT_EQ(link.PortNumber, 1);
    EXPECT_EQ(link.Identified, 1);
    EXPECT_EQ(link.DeviceKind, DeviceAmmeter);
    EXPECT_EQ(link.DeviceSerial, 1234);
    // The blanks that fill the name up to 16 characters are kept.
    EXPECT_EQ(link.DeviceName, QStringLiteral("OXA-3F          "));
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    // The identification frame, then the acknowledgement of the answer.
    EXPECT_EQ(receivedSorts(com1), "FO");
    EXPECT_EQ(com1.framesReceived().front(), (Bytes{0x01, 0x06, 0xF9}));
    EXPECT_TRUE(com2.received().empty());
    // No bytes and no opening either: COM2 is left alone once COM1 has answered.
    EXPECT_EQ(com2.portOpens(), 0);

    // A second Connect on the open link sends nothing and changes nothing.
    link.DeviceName = QStringLiteral("kept");
    // The name set just above would be overwritten if the device were asked again.
    link.Connect();
    EXPECT_EQ(receivedSorts(com1), "FO");
    EXPECT_EQ(link.DeviceName, QStringLiteral("kept"));

    EndSerialLink();
    EXPECT_EQ(SerialLinkObject, nullptr);
    EXPECT_TRUE(closedSoon(com1));
}

TEST_F(LinkTest, WhenCom1IsSilentTheReaderOnCom2Answers)
{
    oxasim::Simulator& com1 = device(QStringLiteral("COM1"));
    // The port opens but the device never answers, which is a different case from an absent port:
    // both tries are spent before COM2 has its turn.
    com1.addFault(fault(Fault::Silence, Fault::Forever));
    device(QStringLiteral("COM2"), DeviceState::reader(310, 2));
    ovlcom1& link = connect();

    EXPECT_EQ(link.PortNumber, 2);
    EXPECT_EQ(link.DeviceKind, DeviceReader);
    EXPECT_EQ(link.DeviceSerial, 310);
    EXPECT_EQ(link.Identified, 1);
    // Two tries on COM1, each followed by a wake-up of sixteen zero bytes; one error box.
    EXPECT_EQ(receivedSorts(com1), "FZFZ");
    for (const Received& r : com1.received()) {
        if (r.sort == Received::Zeros) {
            EXPECT_EQ(r.bytes.size(), 16u);
        }
    }
    // The code, then the port and the reason in words.
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T208 #-2\nT42 COM1: T44")});
    EXPECT_EQ(dialogs_.shown().front().kind, platform::mkError);
    EXPECT_TRUE(closedSoon(com1)); // COM1 was closed before COM2 was opened
}

TEST_F(LinkTest, AnAsleepDeviceAnswersTheTryAfterTheWakeUp)
{
    DeviceState state = DeviceState::ammeter(4321);
    // Sixteen zero bytes are just what one wake-up sends, so the first frame is lost and the
    // second finds the device awake.
    state.asleepUntilZeros = 16;
    oxasim::Simulator& com1 = device(QStringLiteral("COM1"), state);
    ovlcom1& link = connect();

    EXPECT_EQ(link.PortNumber, 1);
    EXPECT_EQ(link.DeviceSerial, 4321);
    // Lost frame, wake-up, answered frame, acknowledgement. A failed first try alone raises no
    // message, as the next check shows.
    EXPECT_EQ(receivedSorts(com1), "FZFO");
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(LinkTest, WithNoPortAtAllTheWarningNamesTheLastOpenResult)
{
    absent(QStringLiteral("COM1"));
    absent(QStringLiteral("COM2"));
    ovlcom1& link = connect();

    EXPECT_EQ(link.DeviceKind, DeviceNotConnected);
    EXPECT_EQ(link.PortId, -1);
    // No port was opened, so the number stays 0, while `PortId` keeps the result of the last
    // attempt, the same -1 that the message shows.
    EXPECT_EQ(link.PortNumber, 0);
    EXPECT_EQ(link.DeviceSerial, 0);
    EXPECT_TRUE(link.DeviceName.isEmpty());
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T209\nT210 -1\nT42 COM1: T51\nT42 COM2: T51")});
    EXPECT_EQ(dialogs_.shown().front().kind, platform::mkWarning);
    // The log tells a user why each port could not be used.
    ASSERT_EQ(log_.size(), 2);
    EXPECT_TRUE(log_[0].startsWith(QStringLiteral("COM1 (/nonexistent/oxa-tty)")));
    EXPECT_TRUE(log_[1].startsWith(QStringLiteral("COM2 (/nonexistent/oxa-tty)")));
    EXPECT_TRUE(log_[1].contains(QStringLiteral("No such file or directory")));
}

TEST_F(LinkTest, APortThatCannotBeSetUpCountsAsNotOpened)
{
    absent(QStringLiteral("COM1"));
    // This path can be opened but is no terminal, so the failure comes from setting the line up
    // and not from opening it.
    platform::setSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/dev/null"));
    ovlcom1& link = connect();
    EXPECT_EQ(link.PortId, PortSetupFailed);
    EXPECT_EQ(link.DeviceKind, DeviceNotConnected);
    // The code in the second line, -8, is that of COM2, the port tried last; the lines below give
    // each port its own reason, T51 for COM1 and T54 for COM2.
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T209\nT210 -8\nT42 COM1: T51\nT42 COM2: T54")});
}

TEST_F(LinkTest, Com1SilentAndCom2AbsentLeaveTheFailureTextAndTheOpenResult)
{
    oxasim::Simulator& com1 = device(QStringLiteral("COM1"));
    com1.addFault(fault(Fault::Silence, Fault::Forever));
    absent(QStringLiteral("COM2"));
    ovlcom1& link = connect();

    // Two dialogs in this order: the error for the silent COM1, then the closing warning once COM2
    // has failed as well.
    EXPECT_EQ(dialogs_.messages(), (QStringList{QStringLiteral("T208 #-2\nT42 COM1: T44"), QStringLiteral("T2111 !\nT212")}));
    EXPECT_EQ(dialogs_.shown()[1].kind, platform::mkWarning);
    // One port could be opened, so the result is "no answer" and not "not connected" as with two
    // absent ports.
    EXPECT_EQ(link.DeviceKind, DeviceNoAnswer);
    // The fields come from different ports: the number is that of COM1, which was reached, while
    // `PortId` below holds the result for COM2.
    EXPECT_EQ(link.PortNumber, 1);
    EXPECT_EQ(link.PortId, -1); // the failed open of COM2
    EXPECT_EQ(link.DeviceSerial, 0);
    EXPECT_EQ(link.Identified, 0);
    // After a failure the name field carries the failure text, so `DeviceKind` has to be looked at
    // before it is used as a name.
    EXPECT_EQ(link.DeviceName, QStringLiteral("T208 #-2"));
    EXPECT_TRUE(closedSoon(com1));
}

TEST(LinkFailureReasons, EveryResultHasItsWords)
{
    // This test has no fixture to prepare the texts, so it sets the numbered ones itself.
    testsupport::useNumberedTexts();
    // Success gives an empty reason, and the framing error has its code appended, "T50 8".
    const struct {
        int result;
        const char* reason;
    } exchange[] = {{ExchangeWriteNotConfirmed, "T43"}, {ExchangeNoAnswer, "T44"}, {ExchangeThirdRepeat, "T45"},
                    {ExchangeSecondError, "T46"},        {ExchangeNoLengthByte, "T47"}, {ExchangeBodyIncomplete, "T48"},
                    {ExchangeTooManyCycles, "T49"},     {platform::ceFrame, "T50 8"},  {ExchangeOk, ""}};
    for (const auto& c : exchange)
        EXPECT_EQ(ExchangeFailureReason(std::int16_t(c.result)), QString::fromLatin1(c.reason)) << c.result;
    // A result without words of its own, such as -99, falls to T55 with the number appended.
    const struct {
        int result;
        const char* reason;
    } open[] = {{platform::coNoSuchPort, "T51"}, {platform::coInUse, "T52"}, {platform::coNotAvailable, "T53"},
                {PortSetupFailed, "T54"},        {-99, "T55 -99"}};
    for (const auto& c : open)
        EXPECT_EQ(PortOpenFailureReason(c.result), QString::fromLatin1(c.reason)) << c.result;
    EXPECT_EQ(PortLine(2, QStringLiteral("why")), QStringLiteral("T42 COM2: why"));
}

TEST_F(LinkTest, TheAnswerGivesKindSerialAndName)
{
    // For type byte 0x9F the serial decides: 1409 is still an ammeter, 1410 already another type.
    // Characters that are no digits are passed over, so "12AB345" gives 12345 and "ABCDEFG" gives
    // 0. Language 2 changes the name alone.
    struct Case {
        std::uint8_t typeByte;
        const char* serialBytes;
        std::uint8_t language;
        std::uint8_t kind;
        std::int32_t serial;
        QString name;
    } cases[] = {
        {0xFF, "0001234", 0, DeviceAmmeter, 1234, QStringLiteral("OXA-3F          ")},
        {0x9F, "0001409", 0, DeviceAmmeter, 1409, QStringLiteral("OXA-3F          ")},
        {0x9F, "0001410", 0, DeviceOtherType, 1410, QStringLiteral("OXA-3F          ")},
        {0x43, "0000700", 0, DeviceReader, 700, QStringLiteral("OXA-3F          ")},
        {0x00, "0000001", 0, DeviceOtherType, 1, QStringLiteral("OXA-3F          ")},
        {0xFF, "00 1234", 0, DeviceAmmeter, 1234, QStringLiteral("OXA-3F          ")},
        {0xFF, "12AB345", 0, DeviceAmmeter, 12345, QStringLiteral("OXA-3F          ")},
        {0xFF, "ABCDEFG", 0, DeviceAmmeter, 0, QStringLiteral("OXA-3F          ")},
        {0xFF, "0000005", 2, DeviceAmmeter, 5, QStringLiteral("TAVRA 2000")},
    };
    oxasim::Simulator& com1 = device(QStringLiteral("COM1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serialBytes);
        // One simulator serves all the cases; its identity is changed while no link is open.
        com1.withState([&](DeviceState& s) {
            s.identity.typeByte = c.typeByte;
            s.identity.setSerialText(c.serialBytes);
        });
        SerialLinkObject = new ovlcom1;
        // The language must be set before `Connect`, which forms the name from it; that is why the
        // `connect` helper is not used here.
        SerialLinkObject->Language = c.language;
        SerialLinkObject->Connect();
        EXPECT_EQ(SerialLinkObject->DeviceKind, c.kind);
        EXPECT_EQ(SerialLinkObject->DeviceSerial, c.serial);
        EXPECT_EQ(SerialLinkObject->DeviceName, c.name);
        EXPECT_EQ(SerialLinkObject->PortNumber, 1);
        EndSerialLink();
        // Waits until the simulator has seen the closing, so that the next case does not open the
        // port too early.
        ASSERT_TRUE(closedSoon(com1));
    }
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(LinkTest, AShortAnswerUsesOnlyTheBytesTheDeviceSent)
{
    // The serial takes bytes 10..16 and the name starts at byte 17. Length 20 therefore leaves
    // four characters of the name, and length 14 leaves five serial digits and no name. Length 40
    // goes beyond the 16 characters of the name and adds nothing to it.
    struct Case {
        std::uint8_t length;
        std::int32_t serial;
        QString name;
    } cases[] = {
        {20, 1234, QStringLiteral("OXA-")}, // name bytes 17..20
        {14, 12, QString()},                // serial bytes 10..14 only: "00012"
        {40, 1234, QStringLiteral("OXA-3F          ")},
    };
    oxasim::Simulator& com1 = device(QStringLiteral("COM1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.length));
        com1.withState([&](DeviceState& s) { s.identity.length = c.length; });
        ovlcom1& link = connect();
        EXPECT_EQ(link.DeviceSerial, c.serial);
        EXPECT_EQ(link.DeviceName, c.name);
        EndSerialLink();
        ASSERT_TRUE(closedSoon(com1));
    }
}

TEST_F(LinkTest, SendSingleByteWritesToTheLinkObjectsPort)
{
    oxasim::Simulator& com1 = device(QStringLiteral("COM1"));
    // Called before any link exists, to show that a missing object is accepted.
    SendSingleByte(0x4F); // no link object: nothing happens
    ovlcom1& link = connect();
    ASSERT_EQ(link.Identified, 1);
    // Removes the frame and the acknowledgement of the connection; the wait below expects exactly
    // one entry.
    com1.clearLog();
    SendSingleByte(0x4F);
    // The byte arrives a little later than it is written, so the test waits for it instead of
    // looking once.
    EXPECT_TRUE(com1.waitUntil([](const auto& r) { return r.size() == 1 && r[0].sort == Received::Ack; }, 1000));
}

} // namespace
