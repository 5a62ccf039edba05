/*
 * Connects the register's windows and operations to the rest of the program by filling function
 * slots in ctx.services, which other code calls without knowing the register classes. The
 * constructor fills the slots and the destructor empties them, so they work for as long as this
 * object lives. Each call looks up the window, register or stores in the context anew, and does
 * nothing, or returns false, when what it needs is absent.
 */
#include "store/register_part.h"

#include "store/ident001_window.h"
#include "store/identification_rename.h"
#include "store/index_store.h"
#include "store/register_maintenance.h"

#include "core/app_context.h"
#include "core/configuration.h"

RegisterPart::RegisterPart(AppContext& ctx) : ctx_(ctx)
{
    AppServices& s = ctx_.services;
    s.showRegisterEditPage = [&ctx] {
        if (Tident001* w = ctx.windows.ident001)
            w->ShowEditPageModal();
    };
    s.showRegisterBrowsePage = [&ctx] {
        if (Tident001* w = ctx.windows.ident001)
            w->ShowBrowsePageModal();
    };
    s.showRegisterEntryOfSerial = [&ctx](std::uint32_t serial) {
        Tident001* w = ctx.windows.ident001;
        return w && w->ShowEntryOfSerialModal(std::int32_t(serial));
    };
    s.showRegisterRenamePage = [&ctx](const QString& identification) {
        if (Tident001* w = ctx.windows.ident001)
            w->ShowRenamePageModal(identification);
    };
    s.mergeRegisterFile = [&ctx] {
        // The register and the view both come from the window; the open dialog starts in the
        // program folder while no configuration is loaded.
        if (Tident001* w = ctx.windows.ident001)
            RegisterMergeFile(w->reg(), *w, ctx.config ? ctx.config->DataFolder : ctx.programFolder);
    };
    s.purgeRegisterDiscarded = [&ctx] {
        if (ctx.identRegister)
            RegisterPurgeDiscarded(*ctx.identRegister);
    };
    s.renameIdentification = [&ctx](const QString& oldId, const QString& newId) {
        // A missing index store or data file gives false, the same as any outcome other than
        // Renamed.
        return ctx.indexStore && ctx.dataFile
            && RenameIdentification(*ctx.indexStore, *ctx.dataFile, oldId, newId) == RenameOutcome::Renamed;
    };
}

RegisterPart::~RegisterPart()
{
    AppServices& s = ctx_.services;
    // Every slot filled in the constructor is emptied here, so a slot added there needs its line
    // here too.
    s.showRegisterEditPage = {};
    s.showRegisterBrowsePage = {};
    s.showRegisterEntryOfSerial = {};
    s.showRegisterRenamePage = {};
    s.mergeRegisterFile = {};
    s.purgeRegisterDiscarded = {};
    s.renameIdentification = {};
}
