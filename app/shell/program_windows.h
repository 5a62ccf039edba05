#pragma once
// The program's long-lived windows after the main window, made in the program's order,
// and the parts that plug each room's services into the context. They go in the reverse
// order: nothing is asked any more, the parts unplug, the context forgets its services
// and windows, then the windows go.
#include "device/device_program.h"
#include "device/prozad1_window.h"
#include "device/sprcasu_window.h"
#include "evaluation/evaluation_part.h"
#include "evaluation/opravy001_window.h"
#include "evaluation/vistab_window.h"
#include "reports/reports_part.h"
#include "reports/sdruzvyb1_window.h"
#include "shell/md_dialog.h"
#include "shell/shell_part.h"
#include "stations/sdruzeni01_window.h"
#include "stations/stations_part.h"
#include "store/data_file_operations_part.h"
#include "store/ident001_window.h"
#include "store/register_part.h"
#include "store/uvod001_window.h"

#include <memory>

struct AppContext;
class THlavni;

class ProgramWindowSet {
public:
    ProgramWindowSet(AppContext& ctx, THlavni& main);
    ~ProgramWindowSet();
    ProgramWindowSet(const ProgramWindowSet&) = delete;
    ProgramWindowSet& operator=(const ProgramWindowSet&) = delete;

    std::unique_ptr<TMD> MD;
    std::unique_ptr<Tsprcasu> sprcasu;
    std::unique_ptr<Tident001> ident001;
    std::unique_ptr<Tprozad1> prozad1;
    std::unique_ptr<Tuvod001> uvod001;
    std::unique_ptr<Tvistab> vistab;
    std::unique_ptr<Topravy001> opravy001;
    std::unique_ptr<Tsdruzeni01> sdruzeni01;
    std::unique_ptr<Tsdruzvyb1> sdruzvyb1;
    // The device operations, with the windows they use; they go before the windows.
    std::unique_ptr<DevicePart> devicePart;
    std::unique_ptr<EvaluationPart> evaluationPart;
    std::unique_ptr<StationsPart> stationsPart;
    std::unique_ptr<RegisterPart> registerPart;
    std::unique_ptr<ReportsPart> reportsPart;
    std::unique_ptr<ShellPart> shellPart;
    std::unique_ptr<DataFileOperationsPart> dataFileOperationsPart;

private:
    AppContext& ctx_;
};
