/*
 * Holds a report as rows of texts and turns it into bytes for a file, text for the clipboard or
 * framed pages for the printer. Copying and printing start from range(), which reads a one-cell
 * selection as the whole area; saving takes the full grid. Printing has two steps: LayoutGridPrint
 * measures the texts and assigns rows and columns to pages, then DrawGridPage paints one page from
 * that layout. Both have to reckon with the same title and header lines, or rows run off the page.
 */
#include "reports/report_grid.h"

#include "core/message_box.h"
#include "platform/clipboard.h"
#include "platform/cp1250.h"
#include "platform/printer.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

void ReportGrid::setRowCount(int rows)
{
    // The rows that survive the change: 3 both when 3 rows grow to 5 and when 5 shrink to 3. A
    // negative count is taken as 0.
    const std::size_t old = std::min(cells_.size(), std::size_t(std::max(0, rows)));
    // New rows share one empty row until a cell is set.
    cells_.resize(std::size_t(std::max(0, rows)), QStringList(columns_, QString()));
    // Each row must hold at least columns_ cells, because cell and setCell check the column
    // against columns_ and then index the row directly.
    for (std::size_t i = 0; i < old; ++i)
        while (cells_[i].size() < columns_)
            cells_[i] << QString();
}

void ReportGrid::setColumnCount(int columns)
{
    columns_ = std::max(0, columns);
    // Texts in the columns that stay are kept; those cut off are lost, and growing again brings
    // empty cells.
    for (QStringList& r : cells_) {
        while (r.size() < columns_)
            r << QString();
        while (r.size() > columns_)
            r.removeLast();
    }
    // New columns start at 64, the width columnWidth also gives for a column outside the grid.
    widths_.resize(std::size_t(columns_), 64);
}

QString ReportGrid::cell(int column, int row) const
{
    // Callers rely on this check: GridCopyText asks for row 0 even when the grid has no rows.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_)
        return {};
    return cells_[std::size_t(row)][column];
}

void ReportGrid::setCell(int column, int row, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_)
        return;
    cells_[std::size_t(row)][column] = text;
}

void ReportGrid::setColumnWidth(int c, int w)
{
    if (c >= 0 && c < int(widths_.size()))
        widths_[std::size_t(c)] = w;
}

GridSelection ReportGrid::range() const
{
    GridSelection r = selection;
    // A single selected cell stands for no selection. With 5 columns, 10 rows and one fixed row
    // the result is columns 0 to 4, rows 1 to 9.
    if (r.left == r.right && r.top == r.bottom)
        r = {fixedColumns, fixedRows, columns_ - 1, rowCount() - 1};
    r.left = std::clamp(r.left, 0, std::max(0, columns_ - 1));
    r.right = std::clamp(r.right, r.left, std::max(0, columns_ - 1));
    r.top = std::clamp(r.top, 0, std::max(0, rowCount() - 1));
    // The lower limit of top - 1 lets a grid without rows give an empty range, top 0 and bottom
    // -1, over which the callers' loops do not run.
    r.bottom = std::clamp(r.bottom, r.top - 1, std::max(0, rowCount() - 1));
    return r;
}

QByteArray GridSaveText(const ReportGrid& grid)
{
    QByteArray out;
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c)
            out += platform::toCp1250(grid.cell(c, r)) + ';';
        out += "\r\n";
    }
    return out;
}

namespace {

constexpr int kExpectedLimit = 31500; // an expected length above it is capped
constexpr int kCappedLength = 32600;  // the capped text
constexpr int kStopLength = 31600;    // no row is added after the text passes it

// The texts of one line: the fixed columns, then the range's columns.
QStringList lineCells(const ReportGrid& g, const GridSelection& r, int row)
{
    QStringList cells;
    for (int c = 0; c < g.fixedColumns; ++c)
        cells << g.cell(c, row);
    for (int c = r.left; c <= r.right; ++c)
        cells << g.cell(c, row);
    return cells;
}

QString lineText(const QStringList& cells)
{
    // The length counts a TAB per cell and the two line-end characters: the cells "ab" and "c"
    // make 7.
    QString t;
    for (const QString& c : cells)
        t += c + QLatin1Char('\t');
    return t + QStringLiteral("\r\n");
}

} // namespace

QString GridCopyText(const ReportGrid& grid, const std::function<void(const QString&)>& warn)
{
    const GridSelection r = grid.range();
    std::vector<int> rows{0};
    for (int row = r.top; row <= r.bottom; ++row)
        rows.push_back(row);
    // The first pass only measures, and it stops as soon as the limit is passed, so a huge grid is
    // not built in full just to be cut.
    long long expected = 0;
    for (int row : rows) {
        expected += lineText(lineCells(grid, r, row)).size();
        if (expected > kExpectedLimit)
            break;
    }
    long long capacity = expected;
    if (expected > kExpectedLimit) {
        // warn may be empty; the text is then capped without a message.
        if (warn)
            warn(QStringLiteral("Upravena delka prenosu na 32kB!"));
        capacity = kCappedLength;
    }
    QString text;
    for (int row : rows) {
        const QString line = lineText(lineCells(grid, r, row));
        // A row is taken whole or not at all: at 31000 characters a line of 1700 would pass 32600,
        // so the copy ends before it. An uncapped text fits exactly.
        if (text.size() + line.size() > capacity)
            break;
        text += line;
        if (text.size() > kStopLength)
            break;
    }
    return text;
}

void CopyGridToClipboard(const ReportGrid& grid)
{
    platform::setClipboardText(GridCopyText(grid, [](const QString& t) { ShowMessageBox(t, 0, platform::mbOK, 0); }));
}

GridPrintLayout LayoutGridPrint(const ReportGrid& grid, int pageWidth, int pageHeight, int leftMargin, int topMargin,
                                int charWidth, int textHeight, const std::function<int(const QString&)>& textWidth)
{
    GridPrintLayout l;
    l.cw = charWidth;
    // Two thirds of the text height are added as space: a height of 20 gives lines of 33. The
    // margins below count in characters and lines, not in dots.
    l.lh = textHeight + int(textHeight * 0.66);
    l.left = leftMargin * l.cw;
    l.top = topMargin * l.lh;
    l.range = grid.range();
    // The whole grid is printed to its last row and its last column that hold a text: a
    // report's grid has a row for every record of the data file and a column for every
    // station it could name, most of them empty, and frames of nothing help no one. A
    // selection is printed as it is.
    if (grid.selection.left == grid.selection.right && grid.selection.top == grid.selection.bottom) {
        auto emptyRow = [&](int row) {
            for (int c = 0; c < grid.columnCount(); ++c)
                if (!grid.cell(c, row).trimmed().isEmpty())
                    return false;
            return true;
        };
        // The first row of the range stays even when it is empty.
        while (l.range.bottom > l.range.top && emptyRow(l.range.bottom))
            --l.range.bottom;
        auto emptyColumn = [&](int c) {
            // Counts from row 0, so a column with nothing but a header text is still printed.
            for (int row = 0; row <= l.range.bottom; ++row)
                if (!grid.cell(c, row).trimmed().isEmpty())
                    return false;
            return true;
        };
        while (l.range.right > l.range.left && emptyColumn(l.range.right))
            --l.range.right;
    }
    // At most 253 columns.
    l.range.right = std::min({l.range.right, 254, l.range.left + 252});
    const int rangeRows = std::max(0, l.range.bottom - l.range.top + 1);
    // At least one row a page, however small the page.
    const int lh = std::max(1, l.lh);
    // The top margin, two title lines and the header rows come off first. For a page of 1000 with
    // lines of 33, a top margin of 33 and one header row, 868 is left, which is 26 rows; 60 rows
    // then need 3 pages. An empty range still gets one page.
    l.rowsPerPage = std::max(1, (pageHeight - lh * grid.fixedRows - l.top - 2 * lh) / lh);
    l.pagesDown = std::max(1, (rangeRows + l.rowsPerPage - 1) / l.rowsPerPage);
    l.x0 = l.left;
    // The fixed column is as wide as its longest text in the range; x0, where the other columns
    // start, lies to its right in each group.
    if (grid.fixedColumns > 0) {
        int widest = 0;
        for (int row = l.range.top; row <= l.range.bottom; ++row)
            widest = std::max(widest, textWidth(grid.cell(0, row)));
        l.x0 = l.left + widest + l.cw;
    }
    int x = l.x0;
    int group = 0;
    for (int c = l.range.left; c <= l.range.right; ++c) {
        int widest = 0;
        for (int row = 0; row < grid.fixedRows; ++row)
            widest = std::max(widest, textWidth(grid.cell(c, row)));
        for (int row = l.range.top; row <= l.range.bottom; ++row)
            widest = std::max(widest, textWidth(grid.cell(c, row)));
        const int w = widest + l.cw;
        // A column that would cross the right edge opens the next group. On a page 1000 wide with
        // x0 = 100, widths 400, 400 and 300 put the third column in group 1. The test x > x0 keeps
        // a column wider than the page from leaving an empty group before it.
        if (x + w > pageWidth && x > l.x0) {
            ++group;
            x = l.x0;
        }
        l.columns.push_back({c, x, x + w, group});
        x += w;
    }
    l.groups = group + 1;
    return l;
}

void DrawGridPage(QPainter& p, const ReportGrid& grid, const GridPrintLayout& l, const QString& title1,
                  const QString& title2, int group, int page, int pageWidth, int textHeight)
{
    const int pad = l.cw / 2;
    const int down = int(l.lh * 0.3);
    // drawText takes the baseline, so textHeight, for which PrintGrid passes the font's ascent, is
    // added to the top edge.
    auto text = [&](int x, int y, const QString& t) { p.drawText(x, y + textHeight, t); };
    auto cellAt = [&](int leftEdge, int rightEdge, int y, const QString& t) {
        p.drawRect(leftEdge, y, rightEdge - leftEdge, l.lh);
        text(leftEdge + pad, y + down, t);
    };
    int y = l.top;
    text(l.left, y, title1);
    y += l.lh;
    // An empty title still uses up its line, as rowsPerPage assumes.
    text(l.left, y, title2);
    y += l.lh;
    auto line = [&](int row) {
        if (grid.fixedColumns > 0)
            cellAt(l.left, l.x0, y, grid.cell(0, row));
        for (const auto& c : l.columns)
            if (c.group == group)
                cellAt(c.leftEdge, c.rightEdge, y, grid.cell(c.column, row));
        y += l.lh;
    };
    for (int row = 0; row < grid.fixedRows; ++row)
        line(row);
    // With 26 rows a page and a range from row 1, page index 2 starts at row 53.
    const int first = l.range.top + page * l.rowsPerPage;
    for (int row = first; row < first + l.rowsPerPage && row <= l.range.bottom; ++row)
        line(row);
    const QString label = QStringLiteral("%1/%2").arg(group + 1).arg(page + 1);
    text(pageWidth - p.fontMetrics().horizontalAdvance(label) - 10, l.lh, label);
}

QFont PrinterFontOf(const QFont& windowFont)
{
    QFont f = windowFont;
    // 13 pixels become 9.75 points. A font set in points has a pixelSize of -1 and is left as it
    // is.
    if (windowFont.pixelSize() > 0)
        f.setPointSizeF(windowFont.pixelSize() * 72.0 / 96.0);
    return f;
}

bool PrintGrid(const QFont& font, const ReportGrid& grid, const QString& title1, const QString& title2, int leftMargin,
               int topMargin, platform::PagePrinter* document, QString* error)
{
    platform::PagePrinter own(title1);
    platform::PagePrinter& printer = document ? *document : own;
    if (!document && !printer.begin()) {
        if (error)
            *error = printer.errorText();
        return false;
    }
    QPainter& p = printer.painter();
    p.setFont(PrinterFontOf(font));
    // Frames one screen pixel wide, as the grid has them on the screen.
    QPen frame = p.pen();
    // Adding 48 rounds to the nearest whole width: 600 dots per inch give 6.
    frame.setWidth(std::max(1, (printer.resolution() + 48) / 96));
    p.setPen(frame);
    // Measured through the printer's painter once its font is set, so the layout is in printer
    // dots.
    const QFontMetrics m = p.fontMetrics();
    const int cw = m.horizontalAdvance(QLatin1Char('B'));
    const int th = m.height();
    const GridPrintLayout l = LayoutGridPrint(grid, printer.pageWidth(), printer.pageHeight(), leftMargin, topMargin, cw,
                                              th, [&m](const QString& t) { return m.horizontalAdvance(t); });
    for (int g = 0; g < l.groups; ++g)
        for (int page = 0; page < l.pagesDown; ++page) {
            DrawGridPage(p, grid, l, title1, title2, g, page, printer.pageWidth(), m.ascent());
            // No new page after the last one, which would come out blank.
            const bool last = g == l.groups - 1 && page == l.pagesDown - 1;
            if (!last && !printer.newPage()) {
                if (error)
                    *error = printer.errorText();
                return false;
            }
        }
    if (!document && !printer.end()) {
        if (error)
            *error = printer.errorText();
        return false;
    }
    return true;
}
