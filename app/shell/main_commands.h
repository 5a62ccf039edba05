#pragma once
// The main window's commands that do steps of their own before they hand over to the
// window of another part: the graph of the selected identification, the graph with
// identification stepping, the rename of an identification, the marked-record step of the
// "marked only" conversion and export, and the checks of the append. The window only
// calls them; they need no widget.
#include <QString>
#include <functional>

struct AppContext;

// "GRAF" (the menu item, the grid's double click and its typed characters): without a
// data file the data-file window; a file chosen there ends the command without the graph,
// none gives text 334. Otherwise the graph of the grid's current row.
void RunGraphCommand(AppContext& ctx);

// "Listovani": text 358 without a data file; otherwise the graph window's identification
// stepping on, the first row of the index table (firstRow), then the graph as "GRAF".
void RunGraphSteppingCommand(AppContext& ctx, const std::function<void()>& firstRow);

// "ZMENA IDENTIFIKACE": loads the grid's current row for the graph; when it cannot be
// loaded texts 360 and 361, otherwise the register's rename page for identification.
void RunRenameIdentificationCommand(AppContext& ctx, const QString& identification);

// The marked-record step: texts 373 and 374 without a data file or records; text 375 when
// no link entry from entry 0 on has mark 1. True when the command goes on.
bool MarkedRecordStep(AppContext& ctx);

// "PRIPOJ DATOVY SOUBOR" may open the append window: without a data file text 1121 and a
// blank, and false.
bool AppendNeedsDataFile(AppContext& ctx);
