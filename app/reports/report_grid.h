#pragma once
// The grid of a station report as the fillers write it and as it is saved, copied and
// printed: rows × columns of texts, column widths, fixed rows and columns (a report has
// one fixed row, its header row 0, and no fixed column) and the selection.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QFont;
class QPainter;
namespace platform {
class PagePrinter;
}

struct GridSelection {
    int left = 0, top = 1, right = 0, bottom = 1;
};

class ReportGrid {
public:
    int rowCount() const { return int(cells_.size()); }
    int columnCount() const { return columns_; }
    void setRowCount(int rows);
    void setColumnCount(int columns);
    // A cell outside the grid reads as empty; writing outside it changes nothing.
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    int columnWidth(int c) const { return c >= 0 && c < int(widths_.size()) ? widths_[std::size_t(c)] : 64; }
    void setColumnWidth(int c, int w);

    int fixedRows = 1;
    int fixedColumns = 0;
    GridSelection selection;

    // The selection, or the whole non-fixed area when only one cell is selected, within
    // the grid.
    GridSelection range() const;

private:
    int columns_ = 0;
    std::vector<QStringList> cells_;
    std::vector<int> widths_;
};

// vytext.txt: one line per row from row 0, each cell's cp1250 bytes followed by ';',
// lines ended by CR LF.
QByteArray GridSaveText(const ReportGrid& grid);

// The clipboard text of the grid's range: the header line, then the range's rows, every
// cell followed by a TAB, lines ended by CR LF; at most about 32 kB (see the limits). A
// text longer than the limit first shows "Upravena delka prenosu na 32kB!" through warn.
QString GridCopyText(const ReportGrid& grid, const std::function<void(const QString&)>& warn);
// Copies the grid to the desktop's clipboard.
void CopyGridToClipboard(const ReportGrid& grid);

// The window's font as the printer takes it: a size in pixels is a size on a screen of 96
// pixels per inch, so the printout has the screen's proportions at any printer resolution
// (a printer pixel is a printer dot); a size in points stays.
QFont PrinterFontOf(const QFont& windowFont);

// Prints the grid on the page printer in font (through PrinterFontOf): the two title lines, the header rows on
// every page, the rows that fit, column groups across pages, page labels "group/page".
// Without a selection the grid prints to its last row and its last column that hold a text.
// With a document the caller has begun that printer and ends it itself; without one the
// routine prints a job of its own. False with *error when the printer could not print.
struct PrintGridPage {
    int group = 0, page = 0;
};
bool PrintGrid(const QFont& font, const ReportGrid& grid, const QString& title1, const QString& title2, int leftMargin,
               int topMargin, platform::PagePrinter* document, QString* error);

// The page layout of PrintGrid, for a page of the given size and the printer font's
// metrics: tests check it without a printer.
struct GridPrintLayout {
    int cw = 0, lh = 0, left = 0, top = 0;
    int rowsPerPage = 1, pagesDown = 1;
    int x0 = 0;
    struct Col {
        int column, leftEdge, rightEdge, group;
    };
    std::vector<Col> columns;
    int groups = 1;
    GridSelection range;
};
GridPrintLayout LayoutGridPrint(const ReportGrid& grid, int pageWidth, int pageHeight, int leftMargin, int topMargin,
                                int charWidth, int textHeight, const std::function<int(const QString&)>& textWidth);
// Draws page (group, page) of a layout.
void DrawGridPage(QPainter& p, const ReportGrid& grid, const GridPrintLayout& l, const QString& title1,
                  const QString& title2, int group, int page, int pageWidth, int textHeight);
