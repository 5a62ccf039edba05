// Setting the PC clock from the entry window's values: only a real date reaches the
// setter, the flag tells whether the clock was set, and the user is told why it was not.
// The real clock is never touched: the setter is the test's.
#include "device/pc_time_entry.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "core/language_texts.h"
#include "support/numbered_texts.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <vector>

using namespace platform; // message kinds

namespace {

class PcTimeEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useNumberedTexts();
        entry_ = std::make_unique<PcTimeEntry>();
        entry_->setter = [this](const DateTimeParts& p) {
            calls_.push_back(p);
            return result_;
        };
    }
    void TearDown() override { languageTexts().SetLines({}); }

    FakeClock clock_{QDateTime(QDate(2025, 2, 27), QTime(7, 8, 9))};
    ScopedClock useClock_{clock_};
    ScriptedDialogs dialogs_;
    ScopedDialogs useDialogs_{dialogs_};
    std::unique_ptr<PcTimeEntry> entry_;
    std::vector<DateTimeParts> calls_;
    int result_ = 0;
};

TEST_F(PcTimeEntryTest, ShowingTheClockPageTakesThePcTimeAndClearsTheFlag)
{
    entry_->ClockSetFlag = 1;
    entry_->NewPrimaryRequested = 1;
    entry_->ShowClockPage();
    EXPECT_EQ(entry_->ClockSetFlag, 0);
    EXPECT_EQ(entry_->NewPrimaryRequested, 1); // the other page's flag keeps its value
    const DateTimeParts& p = entry_->ClockParts;
    EXPECT_EQ((std::array{p.Year, p.Month, p.Day, p.Hour, p.Min, p.Sec}),
              (std::array<std::uint16_t, 6>{2025, 2, 27, 7, 8, 9}));
    EXPECT_EQ(PcTimeEntry::ClockText(clock_.now()), QStringLiteral("27.02.2025    07:08:09"));
}

TEST_F(PcTimeEntryTest, ARealDateGoesToTheSetterEachTime)
{
    entry_->ShowClockPage();
    const DateTimeParts leapDay{2024, 2, 29, 23, 59, 58};
    EXPECT_TRUE(entry_->SetPcClock(leapDay));
    EXPECT_TRUE(entry_->SetPcClock(leapDay));
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ((std::array{calls_[1].Year, calls_[1].Month, calls_[1].Day, calls_[1].Hour, calls_[1].Min, calls_[1].Sec}),
              (std::array<std::uint16_t, 6>{2024, 2, 29, 23, 59, 58}));
    EXPECT_EQ(entry_->ClockSetFlag, 1);
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(PcTimeEntryTest, AClockThatWasNotSetIsReportedAndLeavesTheFlag)
{
    struct Case {
        const char* name;
        DateTimeParts entered;
        int setterResult;
        bool reachesSetter;
        QString message;
    } cases[] = {
        {"31 February", {2025, 2, 31, 10, 0, 0}, 0, false, QStringLiteral("T1254\nT1255 31.02.2025")},
        {"29 February of a common year", {2025, 2, 29, 10, 0, 0}, 0, false, QStringLiteral("T1254\nT1255 29.02.2025")},
        {"31 April", {2030, 4, 31, 10, 0, 0}, 0, false, QStringLiteral("T1254\nT1255 31.04.2030")},
        {"no privilege", {2025, 2, 28, 10, 0, 0}, EPERM, true, QStringLiteral("T1254\nT1256")},
        {"refused otherwise", {2025, 2, 28, 10, 0, 0}, EIO, true, QStringLiteral("T1254\nT1257 ") + QString::fromLocal8Bit(std::strerror(EIO))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entry_->ShowClockPage();
        calls_.clear();
        dialogs_.clear();
        result_ = c.setterResult;
        EXPECT_FALSE(entry_->SetPcClock(c.entered));
        EXPECT_EQ(calls_.size(), c.reachesSetter ? 1u : 0u);
        EXPECT_EQ(entry_->ClockSetFlag, 0);
        EXPECT_EQ(dialogs_.messages(), QStringList{c.message});
        EXPECT_EQ(dialogs_.shown()[0].kind, mkError);
    }
    // A clock set before in the same show stays set after a later refusal.
    result_ = 0;
    EXPECT_TRUE(entry_->SetPcClock({2025, 2, 28, 10, 0, 0}));
    result_ = EPERM;
    EXPECT_FALSE(entry_->SetPcClock({2025, 2, 28, 10, 0, 0}));
    EXPECT_EQ(entry_->ClockSetFlag, 1);
}

TEST_F(PcTimeEntryTest, ThePrimaryPageTellsWhatAResetWillDo)
{
    EXPECT_EQ(entry_->PrimaryHint, QStringLiteral("T1239"));
    entry_->RequestNewPrimary();
    EXPECT_EQ(entry_->NewPrimaryRequested, 1);
    EXPECT_EQ(entry_->PrimaryHint, QStringLiteral("T1252"));
    entry_->KeepDevicePrimary();
    EXPECT_EQ(entry_->NewPrimaryRequested, 0);
    EXPECT_EQ(entry_->PrimaryHint, QStringLiteral("T1253"));
    entry_->RequestNewPrimary();
    entry_->ClockSetFlag = 1;
    // A new show of the page asks again; the hint no longer promises a write.
    entry_->ShowPrimaryPage();
    EXPECT_EQ(entry_->NewPrimaryRequested, 0);
    EXPECT_EQ(entry_->PrimaryHint, QStringLiteral("T1239"));
    EXPECT_EQ(entry_->ClockSetFlag, 1);
}

} // namespace
