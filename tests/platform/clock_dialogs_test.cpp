/*
 * Exercises the clock and dialogs that the program reaches through appClock() and dialogs(), both
 * as replaced for a test and as they are by default. ScopedClock and ScopedDialogs put a fake
 * behind these functions for one test. The last test installs nothing, so it needs the earlier
 * replacements to be undone.
 */
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Clock, FakeClockAdvancesTicksAndTimeTogether)
{
    FakeClock fake(QDateTime(QDate(2026, 3, 29), QTime(1, 59, 0)), 0xFFFFFFF0u);
    ScopedClock use(fake);
    EXPECT_EQ(appClock().tickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 passes 32 bits and leaves 0x10, while the time simply gains 32 ms.
    appClock().sleepMs(0x20);
    EXPECT_EQ(appClock().tickCount(), 0x10u); // wrapped
    EXPECT_EQ(appClock().now(), QDateTime(QDate(2026, 3, 29), QTime(1, 59, 0, 32)));
    fake.setAutoStep(5);
    const std::uint32_t a = appClock().tickCount();
    EXPECT_EQ(appClock().tickCount() - a, 5u);
}

TEST(Clock, SystemClockTicksForward)
{
    const std::uint32_t a = appClock().tickCount();
    appClock().sleepMs(20);
    // One millisecond is allowed for the rounding of ticks.
    EXPECT_GE(appClock().tickCount() - a, 19u);
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsWhatWasAsked)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    // Three answers serve four calls, because the plain OK message takes none from the queue.
    d.answer(mrYes).answerInput(QStringLiteral("STATION 7")).answerFile(std::nullopt);
    EXPECT_EQ(dialogs().messageBox(QStringLiteral("overwrite?"), mkWarning, mbYesNo, 0), mrYes);
    EXPECT_EQ(dialogs().messageBox(QStringLiteral("done"), mkInformation, mbOK, 0), mrOk); // plain OK: automatic
    EXPECT_EQ(dialogs().inputBox(QStringLiteral("Identification"), QStringLiteral("Name:"), QString(), 0),
              std::optional<QString>(QStringLiteral("STATION 7")));
    EXPECT_EQ(dialogs().openFileName({}), std::nullopt);
    EXPECT_TRUE(d.allAnswersUsed());
    EXPECT_TRUE(d.unexpected().isEmpty());
    EXPECT_EQ(d.messages(), QStringList({QStringLiteral("overwrite?"), QStringLiteral("done")}));
}

TEST(ScriptedDialogs, AnUnscriptedQuestionIsAnsweredNoAndReported)
{
    ScriptedDialogs d;
    EXPECT_EQ(d.messageBox(QStringLiteral("delete?"), mkWarning, mbYesNo, 0), mrNo);
    EXPECT_EQ(d.unexpected().size(), 1);
    // A queued answer of another sort is not used for the question.
    d.answerInput(QStringLiteral("x"));
    EXPECT_EQ(d.messageBox(QStringLiteral("again?"), mkWarning, mbYesNo, 0), mrNo);
    EXPECT_FALSE(d.allAnswersUsed());
}

TEST(Dialogs, DefaultDialogsNeverAgreeToAQuestion)
{
    EXPECT_EQ(dialogs().messageBox(QStringLiteral("overwrite?"), mkWarning, mbYesNo, 0), mrNo);
    EXPECT_EQ(dialogs().messageBox(QStringLiteral("note"), mkInformation, mbOK, 0), mrOk);
    // The offered value "v" is not taken as an answer.
    EXPECT_EQ(dialogs().inputBox(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("v"), 0), std::nullopt);
}

} // namespace
