#pragma once
// What the main window does once, 1500 ms after it first became active: the data-file
// window opens the configured data file, then the command-line option acts.
#include <functional>

struct AppContext;

// The main window's part in the start tick.
struct StartTickHooks {
    std::function<void()> closeStartPicture;
    std::function<void()> closeMainWindow;
    std::function<void()> showCounts;   // the number of identifications and records
};

void RunStartTick(AppContext& ctx, const StartTickHooks& hooks);

// The graph of the identification of the index table's current row: loads its last
// record for the evaluation window and shows the window, or tells why it cannot.
void ShowGraphOfCurrentIdentification(AppContext& ctx);

// The data-file window in its choose mode when no data file is open; true when one is
// open afterwards.
bool EnsureDataFileOpen(AppContext& ctx);
