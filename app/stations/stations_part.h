#pragma once
// The stations part of the program: made by the program block after the long-lived
// windows, it plugs the aggregation window and the technical records into AppServices and
// unplugs them when it goes.
struct AppContext;
class QWidget;

class StationsPart {
public:
    StationsPart(AppContext& ctx, QWidget* mainWindow);
    ~StationsPart();
    StationsPart(const StationsPart&) = delete;
    StationsPart& operator=(const StationsPart&) = delete;

private:
    AppContext& ctx_;
};
