/*
 * Runs the checks and first steps of some main-window commands, then hands over to the graph, the
 * register's rename page or the caller. The graph and rename commands ask StoreHold first, giving
 * it the command's own menu caption: 272, 295 and 274 lie in the run of menu texts that starts at
 * 254. Services may be unset, and the commands then act as if no data file were open. The two
 * checks at the end answer with a bool that the caller has to follow.
 */
#include "shell/main_commands.h"

#include "core/app_context.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "core/store_hold.h"
#include "shell/start_tick.h"
#include "store/data_file.h"
#include "store/link_file.h"

using namespace platform;

namespace {

bool dataFileOpen(const AppContext& ctx) { return ctx.services.isDataFileOpen && ctx.services.isDataFileOpen(); }

void showDataFileWindow(AppContext& ctx)
{
    if (ctx.services.showDataFileWindow)
        ctx.services.showDataFileWindow(0);
}

} // namespace

void RunGraphCommand(AppContext& ctx)
{
    // The graph shows, and its menu marks, discards and corrects, the data file's current
    // record, which an operation holding the store (the ITRON import) keeps replacing.
    if (!StoreHold::FreeOrRefuse(lt(272)))
        return;
    if (!dataFileOpen(ctx)) {
        showDataFileWindow(ctx);
        // The window is modal, so both the file and quitRequested may have changed by now; the
        // state is asked again, not kept from before.
        if (ctx.quitRequested || dataFileOpen(ctx))
            return;
        ShowMessageBox(lt(334), mkWarning, mbOK);
        return;
    }
    ShowGraphOfCurrentIdentification(ctx);
}

void RunGraphSteppingCommand(AppContext& ctx, const std::function<void()>& firstRow)
{
    if (!StoreHold::FreeOrRefuse(lt(295)))
        return;
    if (!dataFileOpen(ctx)) {
        ShowMessageBox(lt(358), mkWarning, mbOK);
        return;
    }
    if (ctx.services.setGraphIdentificationStepping)
        ctx.services.setGraphIdentificationStepping(true);
    // firstRow moves the index table's cursor, so it must run before the graph, which is made for
    // the current row.
    CallIfSet(firstRow);
    ShowGraphOfCurrentIdentification(ctx);
}

void RunRenameIdentificationCommand(AppContext& ctx, const QString& identification)
{
    // Refused before the chain is loaded and the new name typed; the rename holds the
    // store itself as well.
    if (!StoreHold::FreeOrRefuse(lt(274)))
        return;
    CallIfSet(ctx.services.openCurrentIdentificationForGraph);
    const bool loaded = ctx.services.graphHasRecord && ctx.services.graphHasRecord();
    const int status = ctx.services.dataFileStatus ? ctx.services.dataFileStatus() : 0;
    // dfEmpty is let through like 0; without a status service the 0 leaves the decision to
    // graphHasRecord.
    if (!loaded || (status != 0 && status != dfEmpty)) {
        ShowMessageBox(lt(360) + QLatin1Char('\n') + lt(361), mkError, mbOK);
        return;
    }
    RunService(ctx.services.showRegisterRenamePage, "The register's rename page", identification);
}

bool MarkedRecordStep(AppContext& ctx)
{
    const int records = ctx.services.recordCount ? ctx.services.recordCount() : 0;
    if (!dataFileOpen(ctx) || records <= 0) {
        ShowMessageBox(lt(373) + QLatin1Char('\n') + lt(374), mkWarning, mbOK);
        return false;
    }
    if (hakuj* links = ctx.linkFile; links && links->IsOpen) {
        const std::int32_t count = links->EntryCount;
        for (std::int32_t n = 0; n < count; ++n) {
            links->Read(n);
            if (links->Status != 0)
                break; // the entries from here on cannot be read
            // The first mark settles it: with marks on entries 1 and 4, entries 0 and 1 are read
            // and 4 is not.
            if (links->Entry.isMarked())
                return true;
        }
    }
    ShowMessageBox(lt(375), mkError, mbOK);
    return false;
}

bool AppendNeedsDataFile(AppContext& ctx)
{
    if (dataFileOpen(ctx))
        return true;
    ShowMessageBox(lt(1121) + QLatin1Char(' '), mkWarning, mbOK);
    return false;
}
