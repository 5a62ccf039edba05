/*
 * Carries out the start step: the start picture closes, the data-file window gets its turn, and
 * then at most one command-line option runs. The work itself is done through slots of ctx.services
 * and the device menu; an empty data-file slot counts as no open file. ctx.quitRequested is looked
 * at after the data-file window returns, so that nothing more is opened or asked once the program
 * is ending. EnsureDataFileOpen and ShowGraphOfCurrentIdentification can also be called on their
 * own.
 */
#include "shell/start_tick.h"

#include "platform/log.h"
#include "core/app_context.h"
#include "shell/device_menu.h"
#include "core/language_texts.h"
#include "core/message_box.h"

namespace {

using namespace platform;

bool dataFileOpen(const AppContext& ctx) { return ctx.services.isDataFileOpen && ctx.services.isDataFileOpen(); }

void showDataFileWindow(AppContext& ctx)
{
    if (ctx.services.showDataFileWindow)
        ctx.services.showDataFileWindow(0);
}

// The checks build on each other: an identification, an open file, a matching entry, then the
// graph. Only a missing identification closes the main window; the other failures leave the
// program running.
void viewOption(AppContext& ctx, const StartTickHooks& hooks)
{
    const QString& id = ctx.commandLine.CommandLineIdentification;
    if (id.isEmpty()) {
        ShowMessageBox(lt(376), mkError, mbOK);
        CallIfSet(hooks.closeMainWindow);
        return;
    }
    if (!dataFileOpen(ctx)) {
        ShowMessageBox(lt(334), mkWarning, mbOK);
        showDataFileWindow(ctx);
        // The window may have returned without opening a file. No second message is needed, since
        // text 334 has already been shown.
        if (ctx.quitRequested || !dataFileOpen(ctx))
            return;
    }
    if (!ctx.services.findIdentification || !ctx.services.findIdentification(id)) {
        ShowMessageBox(lt(377) + QLatin1Char('\n') + lt(378), mkError, mbOK);
        return;
    }
    // This takes no identification but works on the current one, so findIdentification has to
    // succeed first.
    ShowGraphOfCurrentIdentification(ctx);
}

void readerOption(AppContext& ctx, const StartTickHooks& hooks)
{
    // The menu's reader read, with the graph left as it is.
    RunDeviceMenuItem(ctx, DeviceMenuItem::ReaderReadData, DeviceMenuHooks{{}, hooks.showCounts});
}

// "/n:" and "/s:" need the identification: without it, text 368 and the program ends.
bool identificationGiven(AppContext& ctx, const StartTickHooks& hooks)
{
    if (!ctx.commandLine.CommandLineIdentification.isEmpty())
        return true;
    ShowMessageBox(lt(368), mkError, mbOK);
    CallIfSet(hooks.closeMainWindow);
    return false;
}

void resetOption(AppContext& ctx, const StartTickHooks& hooks)
{
    if (!identificationGiven(ctx, hooks))
        return;
    // Declining ends the program as a missing identification does, and the device is not touched.
    if (!ConfirmDeviceReset()) {
        CallIfSet(hooks.closeMainWindow);
        return;
    }
    ShowCommunicationWindow(ctx, lt(319), lt(320));
    RunService(ctx.services.resetDevice, "Resetting a device");
}

void readOption(AppContext& ctx, const StartTickHooks& hooks)
{
    if (!identificationGiven(ctx, hooks))
        return;
    // The menu's read, with the graph left as it is.
    RunDeviceMenuItem(ctx, DeviceMenuItem::ReadData, DeviceMenuHooks{{}, hooks.showCounts});
}

} // namespace

bool EnsureDataFileOpen(AppContext& ctx)
{
    if (dataFileOpen(ctx))
        return true;
    showDataFileWindow(ctx);
    // Checked before the file, so that a program about to end does not show the warning of text
    // 358.
    if (ctx.quitRequested)
        return false;
    if (dataFileOpen(ctx))
        return true;
    ShowMessageBox(lt(358), mkWarning, mbOK);
    return false;
}

void ShowGraphOfCurrentIdentification(AppContext& ctx)
{
    // Has to come before graphHasRecord, which is asked about the record loaded here.
    CallIfSet(ctx.services.openCurrentIdentificationForGraph);
    if (!ctx.services.graphHasRecord || !ctx.services.graphHasRecord()) {
        ShowMessageBox(lt(335) + QLatin1Char('\n') + lt(336), mkError, mbOK);
        return;
    }
    // A missing slot counts as status 0. Statuses 0 and 113 go on to the graph; any other stops
    // with text 337, even though a record is there.
    const int status = ctx.services.dataFileStatus ? ctx.services.dataFileStatus() : 0;
    if (status != 0 && status != 113) {
        ShowMessageBox(lt(337) + QLatin1Char('\n') + lt(336), mkError, mbOK);
        return;
    }
    RunService(ctx.services.showGraph, "The record evaluation window");
}

void RunStartTick(AppContext& ctx, const StartTickHooks& hooks)
{
    // The picture stays on top of other windows and would cover the data-file window opened next.
    CallIfSet(hooks.closeStartPicture);
    logLine(QStringLiteral("Start: the start tick opens the data file"));
    showDataFileWindow(ctx);
    if (ctx.quitRequested)
        return;
    const CommandLineOptions& o = ctx.commandLine;
    // The order sets the precedence: with both the view and the reset flag set, only the view runs
    // and no reset is offered.
    if (o.OptionViewFlag)
        viewOption(ctx, hooks);
    else if (o.OptionReaderFlag)
        readerOption(ctx, hooks);
    else if (o.OptionResetFlag)
        resetOption(ctx, hooks);
    else if (o.OptionReadFlag)
        readOption(ctx, hooks);
}
