/*
 * Installs two window openers in AppServices: one raises a window that already exists, the other
 * makes a new one per call. Both capture ctx by reference.
 */
#include "stations/stations_part.h"

#include "core/app_context.h"
#include "stations/sdruzeni01_window.h"
#include "stations/technickaevid_window.h"

StationsPart::StationsPart(AppContext& ctx, QWidget* mainWindow) : ctx_(ctx)
{
    AppServices& s = ctx_.services;
    s.showStationAggregation = [&ctx] {
        if (Tsdruzeni01* w = ctx.windows.sdruzeni01) {
            w->show();
            w->raise();
        }
    };
    s.showTechnicalRecords = [&ctx, mainWindow] {
        auto* w = new Ttechnickaevid(ctx, mainWindow);
        // A dialog that was never shown gets no close to delete it.
        if (w->FormShow())
            w->show();
        else
            w->deleteLater();
    };
}

StationsPart::~StationsPart()
{
    ctx_.services.showStationAggregation = {};
    ctx_.services.showTechnicalRecords = {};
}
