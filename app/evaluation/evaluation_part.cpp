/*
 * Fills AppServices with the functions through which other code reaches the evaluation windows:
 * handing over a record, showing or closing the graph, filling the table, running the correction
 * dialog. Each lambda holds the context by reference and looks into it at the moment of the call,
 * so a window need not exist when the function is plugged in. Where the window it works on is
 * absent, the call has no effect. The destructor empties the same functions again.
 */
#include "evaluation/evaluation_part.h"

#include "core/app_context.h"
#include "evaluation/opravy001_window.h"
#include "evaluation/vistab_window.h"
#include "evaluation/visual1_window.h"
#include "evaluation/zvk1_window.h"
#include "store/data_file.h"

#include <QAction>

EvaluationPart::EvaluationPart(AppContext& ctx) : ctx_(ctx)
{
    AppServices& s = ctx_.services;
    s.setShownRecord = [&ctx](DataRecord* r) {
        if (Tvisual1* v = ctx.windows.visual1)
            v->ShownRecord = r;
    };
    s.setTableRecord = [&ctx](DataRecord* r) {
        if (Tvistab* t = ctx.windows.vistab)
            t->TableRecord = r;
    };
    s.setGraphReferenceCurrent = [&ctx](bool use, double amperes) {
        if (Tvisual1* v = ctx.windows.visual1) {
            v->UseReferenceCurrent = use ? 1 : 0;
            // Switching off clears only the flag; the last ampere value stays in the window.
            if (use)
                v->ReferenceCurrent = amperes;
        }
    };
    s.graphHasRecord = [&ctx] { return ctx.windows.visual1 && ctx.windows.visual1->ShownRecord; };
    s.showGraph = [&ctx] {
        if (Tvisual1* v = ctx.windows.visual1)
            v->ShowGraph();
    };
    s.setGraphIdentificationStepping = [&ctx](bool shown) {
        if (Tvisual1* v = ctx.windows.visual1)
            v->SetIdentificationStepping(shown);
    };
    s.closeGraph = [&ctx] {
        if (ctx.windows.visual1 && ctx.windows.visual1->isVisible())
            ctx.windows.visual1->close();
    };
    s.showDeviceView = [&ctx] {
        Tvisual1* v = ctx.windows.visual1;
        if (!v)
            return;
        // Flag and stepping are set first, so that ShowGraph() runs with both in place.
        v->DeviceViewFlag = 1;
        v->SetIdentificationStepping(false);
        v->ShowGraph();
    };

    // The measured-values table, the time-flags window and the stored-data correction,
    // opened from the evaluation windows on the data file's current record.
    s.showMeasuredValuesTable = [&ctx] {
        Tvistab* t = ctx.windows.vistab;
        if (!t)
            return;
        // Filled before it is shown, so the table never comes up with the previous rows.
        t->FillMeasuredValuesTable();
        t->show();
        t->raise();
    };
    // A null record keeps the one the table already has. A hidden table takes the new record but
    // is not filled, since showMeasuredValuesTable fills it on opening. The bool is ignored.
    s.refillMeasuredValuesTable = [&ctx](DataRecord* record, bool) {
        Tvistab* t = ctx.windows.vistab;
        if (!t)
            return;
        if (record)
            t->TableRecord = record;
        if (t->isVisible())
            t->FillMeasuredValuesTable();
    };
    s.showTimeFlags = [&ctx] {
        if (!ctx.dataFile)
            return;
        ShowTimeFlagsWindow(ctx.dataFile->CurrentRecord, ctx.windows.visual1);
    };
    s.showStoredDataCorrection = [&ctx] {
        Topravy001* d = ctx.windows.opravy001;
        if (!d || !ctx.dataFile || !ctx.dataFile->IsOpen)
            return;
        d->exec();
        // exec() returns once the dialog is closed, so the result is read only here; with anything
        // but 0 neither graph nor table is refreshed.
        if (d->CorrectionCancelled() == 0) {
            if (ctx.windows.visual1)
                ctx.windows.visual1->update();
            // The null record refills the table from its present record.
            if (ctx.services.refillMeasuredValuesTable)
                ctx.services.refillMeasuredValuesTable(nullptr, false);
        }
    };
}

EvaluationPart::~EvaluationPart()
{
    AppServices& s = ctx_.services;
    s.setShownRecord = {};
    s.setTableRecord = {};
    s.setGraphReferenceCurrent = {};
    s.graphHasRecord = {};
    s.showGraph = {};
    s.setGraphIdentificationStepping = {};
    s.closeGraph = {};
    s.showDeviceView = {};
    s.showMeasuredValuesTable = {};
    s.refillMeasuredValuesTable = {};
    s.showTimeFlags = {};
    s.showStoredDataCorrection = {};
}
