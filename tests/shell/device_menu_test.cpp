/*
 * Checks which calls a device menu item makes, in which order, and what it asks or reports on the
 * way. The fixture replaces the services and hooks with functions that append to one shared list,
 * so a test runs an item and compares the list with the expected sequence. The two open flags play
 * the data file: one says whether it is open now, the other what the data-file window leaves
 * behind. Dialogs are scripted, so an answer has to be queued before the item that asks for it
 * runs.
 */
#include "shell/device_menu.h"

#include "core/app_context.h"
#include "support/shell_fixtures.h"

using namespace platform;

namespace {

// The main window's ammeter commands with the other parts of the program as fakes.
class DeviceMenuTest : public shelltest::ShellTest {
protected:
    DeviceMenuTest()
    {
        // Each text is its own number, so T319 in an expected call shows which text was used.
        languageTexts().SetLines(shelltest::numberedTexts(kLanguageTextCount));
        auto& s = ctx.services;
        s.isDataFileOpen = [this] { return open; };
        s.showDataFileWindow = [this](int mode) {
            calls << QStringLiteral("uvod001 %1").arg(mode);
            // Stands for the user choosing a file in the window or closing it without one.
            open = openOnWindow;
        };
        s.showCommunicationWindow = [this](const QString& c, const QString& l) { calls << "comm " + c + " " + l; };
        s.readDeviceData = [this] { calls << "read"; };
        s.resetDevice = [this] { calls << "reset"; };
        s.startControlMeasurement = [this] { calls << "control"; };
        s.readDeviceParameters = [this] { calls << "parameters"; };
        s.visualiseDeviceData = [this] { calls << "visualise"; };
        s.setDeviceLcdStepping = [this] { calls << "stepping"; };
        hooks.closeGraph = [this] { calls << "close graph"; };
        hooks.showCounts = [this] { calls << "counts"; };
    }

    AppContext ctx;
    DeviceMenuHooks hooks;
    QStringList calls;
    bool open = true;
    bool openOnWindow = false;
};

TEST_F(DeviceMenuTest, EachItemShowsTheWindowWithItsTextsAndRunsItsOperation)
{
    const struct {
        DeviceMenuItem item;
        QStringList calls;
    } cases[] = {
        {DeviceMenuItem::ReadData, {"close graph", "comm T319 T359", "read", "counts"}},
        {DeviceMenuItem::ControlMeasurement, {"comm T319 T357", "control"}},
        {DeviceMenuItem::Parameters, {"comm T319 T338", "parameters"}},
        {DeviceMenuItem::Visualise, {"comm T319 T359", "visualise"}},
        {DeviceMenuItem::LcdStepping, {"comm T319 T382", "stepping"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        RunDeviceMenuItem(ctx, c.item, hooks);
        EXPECT_EQ(calls, c.calls) << calls.join(", ").toStdString();
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// The item looks at the file again after the window: once a file is open the read goes on by
// itself, otherwise it stops with a warning and does not even close the graph.
TEST_F(DeviceMenuTest, TheReadNeedsADataFile)
{
    open = false;
    openOnWindow = true;
    RunDeviceMenuItem(ctx, DeviceMenuItem::ReadData, hooks);
    EXPECT_EQ(calls, (QStringList{"uvod001 0", "close graph", "comm T319 T359", "read", "counts"}));

    calls.clear();
    open = false;
    openOnWindow = false;
    RunDeviceMenuItem(ctx, DeviceMenuItem::ReadData, hooks);
    EXPECT_EQ(calls, QStringList{"uvod001 0"});
    EXPECT_EQ(dialogs.messages(), QStringList{"T358"});
    EXPECT_EQ(dialogs.shown()[0].kind, mkWarning);
}

TEST_F(DeviceMenuTest, TheResetAsksFirst)
{
    // A refusal must leave the call list empty, so the communication window may not appear before
    // the question is answered.
    dialogs.answer(mrNo);
    RunDeviceMenuItem(ctx, DeviceMenuItem::Reset, hooks);
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "T316\nT317\nT318");
    EXPECT_EQ(dialogs.shown()[0].kind, mkWarning);
    EXPECT_EQ(dialogs.shown()[0].buttons, mbYesNo);

    dialogs.answer(mrYes);
    RunDeviceMenuItem(ctx, DeviceMenuItem::Reset, hooks);
    EXPECT_EQ(calls, (QStringList{"comm T319 T320", "reset"}));
}

} // namespace
