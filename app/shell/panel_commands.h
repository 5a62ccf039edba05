#pragma once
// The speed buttons of the main window's panel (offered in the service mode), without the
// window: find a serial number in the index, print the list of identifications, fill the
// calculated Stanice and Trafo from the register, edit the register entry of the selected
// row (and carry a changed identification into the data file), save the list as text.
// The window only gathers what its grid shows (IndexListOf) and calls these.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct AppContext;
class IdentRegister;
class IndexStore;
namespace platform {
class TableModel;
}

// The list of identifications as the grid shows it: its shown columns and every row's
// values as text.
struct IndexListColumn {
    QString name;  // the field's name (the saved file's heading)
    QString title; // the grid's column title (the printout's heading)
    int width = 0; // the column's display width in characters
};
struct IndexList {
    std::vector<IndexListColumn> columns;
    std::vector<QStringList> rows; // one value per column
};

// The columns of the grid model (IndexStore::gridModel()) for which shown(column) is true,
// in the model's order, and all its rows.
IndexList IndexListOf(const platform::TableModel& model, const std::function<bool(int column)>& shown);

// More rows than this are printed only after a question.
inline constexpr int kPrintQuestionRows = 180;

// "Najit v.c.": asks for a serial number (input box "NAJIT V.C. OXA", text 525, "1000";
// text 529 when it is no number), then scans the index table from its first row for the
// row whose VcOXA is that number, the grid hidden and the wait notice shown meanwhile. The
// row found is the grid's current row; none: texts 527 and 528. True when found.
bool FindSerialInIndex(IndexStore& store);

// The printout: a line of the column titles, then a line per row, each value padded with
// blanks to its column's width and the columns one blank apart.
QStringList IndexListPrintLines(const IndexList& list);
// "Tisk": with more than kPrintQuestionRows rows asks first ("Vytiskne se : n radku." and
// text 318, Yes/No); prints the lines as fixed-pitch text. True when printed; a printer
// that cannot print shows its reason.
bool PrintIndexList(const IndexList& list);

// "Napln": the calculated Stanice and Trafo of every row of the grid model from the valid
// register entry of the row's VcOXA (cut to the columns' sizes; empty for a serial without
// one). Nothing when the register is not open.
void FillStationColumns(platform::TableModel& model, IdentRegister& reg);

// "Editace": the register window on page 0 at the valid entry of the selected row's
// serial number. Without one: text 527, the serial, " nenalezeno v identifikacich !" and
// a line pointing to DATABAZE-IDENTIFIKACE. When the entry's identification afterwards
// differs from the row's, asks whether to rename it in the data file too, and on Yes
// renames the chain and rebuilds the index (AppServices::renameIdentification). Nothing
// without a selected row.
void EditRegisterEntryOfSelectedRow(AppContext& ctx);

// The saved file: a line of the column names, then a line per row; every value followed by
// ";", every line by CR LF; cp1250.
QByteArray IndexListFileBytes(const IndexList& list);
// "File": the save dialog (default extension "TXT", filter "*.txt"), then the file written
// beside its name and renamed over it. A failure shows the file and its reason (text 312)
// and leaves an existing file as it was. True when saved.
bool SaveIndexList(const IndexList& list);
