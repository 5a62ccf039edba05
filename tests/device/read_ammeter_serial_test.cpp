// The register's "COM": the serial number of the ammeter on the line, under the
// one-operation rule, with the link ended on every way out.
#include "operations_fixture.h"

namespace devicetest {
namespace {

TEST_F(OperationsTest, ComReadsTheAmmeterSerialAndEndsTheLink)
{
    oxasim::Simulator& sim = ammeter(123456);
    EXPECT_EQ(ops->ReadAmmeterSerial(w), 123456u);
    EXPECT_TRUE(s.dialogs.messages().isEmpty()) << s.dialogs.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(SerialLinkObject, nullptr);
    EXPECT_TRUE(closedSoon(sim));
    EXPECT_FALSE(ops->OperationRunning());
}

TEST_F(OperationsTest, ComOnAnotherKindOfDeviceSaysSoAndGivesNoSerial)
{
    oxasim::Simulator& sim = device(oxasim::DeviceState::reader(777, 0));
    EXPECT_EQ(ops->ReadAmmeterSerial(w), 0u);
    ASSERT_FALSE(s.dialogs.messages().isEmpty());
    EXPECT_EQ(s.dialogs.messages().last(), QStringLiteral("T533\nT534"));
    EXPECT_EQ(SerialLinkObject, nullptr);
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(OperationsTest, ComInsideAnotherOperationIsRefusedNamingIt)
{
    ammeter(5);
    std::uint32_t inner = 1;
    ops->RunExclusive(w, "outer", QStringLiteral("OUTER"), [&] { inner = ops->ReadAmmeterSerial(w); });
    EXPECT_EQ(inner, 0u);
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T1460\nOUTER\nT1461")});
}

} // namespace
} // namespace devicetest
