/*
 * Connects the station reports with the windows that ask for them. The constructor gives
 * StationReports callbacks into the context and installs two entries, the runStationReport service
 * and the openReport hook of sdruzvyb1; a report asked for through either is made by openReport.
 * Both entries capture this, so the destructor clears them.
 */
#include "reports/reports_part.h"

#include "core/app_context.h"
#include "core/message_box.h"
#include "core/store_hold.h"
#include "reports/poslstav01_window.h"
#include "reports/sdruzvyb1_window.h"
#include "reports/station_reports.h"
#include "stations/sdruzeni01_window.h"
#include "store/index_store.h"

#include <QPointer>

namespace {
QPointer<Tposlstav01> lastReport; // poslstav01: the report window made last
}

ReportsPart::ReportsPart(AppContext& ctx, QWidget* mainWindow) : ctx_(ctx), mainWindow_(mainWindow)
{
    ReportSources src;
    src.data = ctx.dataFile;
    src.index = ctx.indexStore ? &ctx.indexStore->indexTable() : nullptr;
    // These callbacks look the window up at each call, so it may appear or go later; without it
    // they give 0, an empty text or null. ctx is held by reference and must outlive reports_.
    src.chosenCount = [&ctx] { return ctx.windows.sdruzeni01 ? ctx.windows.sdruzeni01->ChosenStationCount() : 0; };
    src.chosenIdentification = [&ctx](int r) {
        return ctx.windows.sdruzeni01 ? ctx.windows.sdruzeni01->ChosenIdentification(r) : QString();
    };
    src.chosenPower = [&ctx](int r) {
        return ctx.windows.sdruzeni01 ? ctx.windows.sdruzeni01->ChosenPower(r) : QString();
    };
    src.temperatureQuery = [&ctx]() -> std::optional<std::vector<TemperatureRow>>* {
        return ctx.windows.sdruzeni01 ? &ctx.windows.sdruzeni01->Query3 : nullptr;
    };
    src.warn = [](const QString& t) { ShowMessageBox(t, 0, platform::mbOK, 0); };
    reports_ = std::make_unique<StationReports>(std::move(src));

    ctx_.services.runStationReport = [this](int kind, bool preDialog) {
        Tsdruzvyb1* pre = ctx_.windows.sdruzvyb1;
        // On this path no report is made yet: the kind is stored and the dialog shown.
        if (preDialog && pre) {
            pre->PendingReportKind = std::uint8_t(kind);
            pre->show();
            pre->raise();
            return;
        }
        // Kinds 0 and 1 belong to the main window, the others to the aggregation window.
        QWidget* owner = kind <= 1 ? mainWindow_ : static_cast<QWidget*>(ctx_.windows.sdruzeni01);
        // Without the dialog the date falls back to 1. 1. 1997.
        const int day = pre ? pre->SpinEdit1->value() : 1;
        const int month = pre ? pre->SpinEdit2->value() : 1;
        const int year = pre ? pre->SpinEdit3->value() : 1997;
        openReport(kind, day, month, year, owner ? owner : mainWindow_);
    };
    // Hooked up once, here, so sdruzvyb1 has to exist before this object is made.
    if (Tsdruzvyb1* pre = ctx_.windows.sdruzvyb1)
        pre->openReport = [this](int kind, int day, int month, int year, QWidget* owner) {
            openReport(kind, day, month, year, owner);
        };
}

ReportsPart::~ReportsPart()
{
    ctx_.services.runStationReport = {};
    if (Tsdruzvyb1* pre = ctx_.windows.sdruzvyb1)
        pre->openReport = {};
}

void ReportsPart::openReport(int kind, int day, int month, int year, QWidget* owner)
{
    // hold lives to the end of the function and so covers the filling; when it is refused, no
    // window is created.
    const StoreHold hold(ReportLayout(kind).title);
    if (!hold)
        return;
    auto* w = new Tposlstav01(owner);
    lastReport = w;
    w->vytvor(kind, *reports_, day, month, year);
    w->show();
}
