#include "evaluation/evaluation_part.h"

#include "core/app_context.h"
#include "evaluation/vistab_window.h"
#include "evaluation/visual1_window.h"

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
        v->DeviceViewFlag = 1;
        v->SetIdentificationStepping(false);
        v->ShowGraph();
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
}
