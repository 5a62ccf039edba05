#pragma once
// The reports part of the program: made by the program block after the long-lived
// windows, it plugs the station reports into AppServices (runStationReport) and the
// pre-dialog's OK, and unplugs them when it goes.
#include <memory>

struct AppContext;
class QWidget;
class StationReports;

class ReportsPart {
public:
    ReportsPart(AppContext& ctx, QWidget* mainWindow);
    ~ReportsPart();
    ReportsPart(const ReportsPart&) = delete;
    ReportsPart& operator=(const ReportsPart&) = delete;

    // A new report window of the kind, owned by owner, filled and shown; the last made.
    void openReport(int kind, int day, int month, int year, QWidget* owner);

private:
    AppContext& ctx_;
    QWidget* mainWindow_;
    std::unique_ptr<StationReports> reports_;
};
