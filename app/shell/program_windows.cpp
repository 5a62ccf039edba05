#include "shell/program_windows.h"

#include "core/app_context.h"
#include "shell/main_window.h"
#include "shell/progress_window.h"

ProgramWindowSet::ProgramWindowSet(AppContext& ctx, THlavni& main) : ctx_(ctx)
{
    MD = std::make_unique<TMD>(ctx);
    ctx.windows.MD = MD.get();
    sprcasu = std::make_unique<Tsprcasu>(ctx);
    ctx.windows.sprcasu = sprcasu.get();
    ident001 = std::make_unique<Tident001>(ctx);
    ctx.windows.ident001 = ident001.get();
    prozad1 = std::make_unique<Tprozad1>(ctx);
    ctx.windows.prozad1 = prozad1.get();
    uvod001 = std::make_unique<Tuvod001>(*ctx.indexStore);
    ctx.windows.uvod001 = uvod001.get();
    vistab = std::make_unique<Tvistab>(ctx);
    ctx.windows.vistab = vistab.get();
    opravy001 = std::make_unique<Topravy001>(ctx);
    ctx.windows.opravy001 = opravy001.get();
    // Never shown; a rebuild shows a progress window of its own. Owned by the main
    // window, it goes with it unless it was closed (and so freed) before.
    ctx.windows.cekat01 = new Tcekat01(ctx, &main);
    sdruzeni01 = std::make_unique<Tsdruzeni01>(ctx);
    ctx.windows.sdruzeni01 = sdruzeni01.get();
    sdruzvyb1 = std::make_unique<Tsdruzvyb1>(ctx);
    ctx.windows.sdruzvyb1 = sdruzvyb1.get();
    devicePart = std::make_unique<DevicePart>(ctx, &main);
    evaluationPart = std::make_unique<EvaluationPart>(ctx);
    stationsPart = std::make_unique<StationsPart>(ctx, &main);
    registerPart = std::make_unique<RegisterPart>(ctx);
    reportsPart = std::make_unique<ReportsPart>(ctx, &main);
    shellPart = std::make_unique<ShellPart>(ctx, &main);
    dataFileOperationsPart = std::make_unique<DataFileOperationsPart>(ctx);

    if (!ctx.services.showDataFileWindow)
        ctx.services.showDataFileWindow = [this](int mode) {
            uvod001->OperationMode = static_cast<std::uint8_t>(mode);
            uvod001->exec();
        };
}

ProgramWindowSet::~ProgramWindowSet()
{
    ctx_.quitRequested = true;
    dataFileOperationsPart.reset();
    shellPart.reset();
    reportsPart.reset();
    registerPart.reset();
    stationsPart.reset();
    evaluationPart.reset();
    devicePart.reset();
    ctx_.services = {};
    ctx_.windows = {};
}
