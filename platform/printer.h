#pragma once
// The printer, as the program has always used it for logs and lists: a text device with a
// fixed-pitch font, lines written from the top of the page, a new page when one is full.
//
// Pages go to the printer the user chose (the printer set-up of the main window changes
// sharedPrinter()), or into a PDF file when one is named: setPrintToPdf, or the
// environment variable OXA_PRINT_PDF for a program that is to print without a printer.
#include "platform/printer_texts.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace platform {

// The one printer object of the program.
QPrinter& sharedPrinter();

// Prints into the PDF file at path from now on; an empty path returns to the printer.
void setPrintToPdf(const QString& path);
inline constexpr char kPrintPdfVariable[] = "OXA_PRINT_PDF";


// A piece of a printed line in the printer's one fixed-pitch face, bold or normal; a
// line is its runs in order (none: an empty line). Every character takes one column
// whatever its style, so columns stay aligned across bold and normal runs.
struct TextRun {
    QString text;
    bool bold = false;
    bool operator==(const TextRun& o) const { return text == o.text && bold == o.bold; }
};
using TextLine = std::vector<TextRun>;

// A line of runs as the page prints it when the page holds only `columns` columns: the
// blanks at its end dropped, then cut into pieces of at most `columns` columns, each piece
// after the first on a line of its own, indented by the line's leading blanks and 4 more
// (at most half the columns). A piece ends after its last blank past the line's leading
// blanks when that leaves it more than a third of its room, else at its room; the blanks
// a piece starts with are dropped. A line that fits is the only piece (an empty line
// too). Each character keeps its style.
std::vector<TextLine> WrapTextLine(const TextLine& runs, int columns);

// The columns of the widest of lines, blanks at its end left out: a table's width for
// TextPrinter::setTableColumns.
int TableColumns(const QStringList& lines);

// Tests see every line printed: its text and whether it was bold (a line of runs: their
// texts joined, bold when every run is).
using PrintedLineObserver = std::function<void(const QString& text, bool bold)>;
void setPrintedLineObserver(PrintedLineObserver observer);
// Tests see every line printed as its runs.
using PrintedRunsObserver = std::function<void(const TextLine& runs)>;
void setPrintedRunsObserver(PrintedRunsObserver observer);

class TextPrinter {
public:
    explicit TextPrinter(const QString& documentName);
    // A table whose lines are up to `columns` wide (trailing blanks left out), to be set
    // before begin(): when its lines do not fit across the page in the printer's font,
    // the page is turned sideways for this printout (and turned back at its end); when
    // they do not fit across that either, the font gets as small as they need, to
    // kSmallestTablePoints at the least. A line still wider goes on over more lines, as
    // in any printout.
    void setTableColumns(int columns) { tableColumns_ = columns; }
    static constexpr double kSmallestTablePoints = 6.5;
    // The font's size in points and whether the page was turned (after begin()).
    double fontPoints() const;
    bool turned() const;
    // Ends the document when it is still open, whatever happened before.
    ~TextPrinter();
    TextPrinter(const TextPrinter&) = delete;
    TextPrinter& operator=(const TextPrinter&) = delete;

    // Opens the printer; false (and errorText()) when it cannot print.
    bool begin();
    // One line; an empty text is an empty line.
    void writeLine(const QString& text, bool bold = false);
    // One line of runs; a line longer than the page is wide goes on over more lines
    // (WrapTextLine). False (and errorText()) when the printer refused a new page; the
    // lines after it are not printed.
    bool writeRuns(const TextLine& runs);
    // Ends the document; false when the pages could not be finished.
    bool end();
    QString errorText() const { return error_; }

private:
    bool drawRuns(const TextLine& runs);
    void turnBack();

    struct State;
    std::unique_ptr<State> s_;
    QString documentName_;
    QString error_;
    int tableColumns_ = 0;
};

// The printer as a canvas for drawings and grids: pages of the printer's whole printable
// area in its own pixels (in a PDF, the page less an edge of 5 mm that a printer of the
// PDF may not print on). The caller draws with painter(), starts pages with newPage()
// and ends with end(); a PDF when one is named, as for TextPrinter.
class PagePrinter {
public:
    explicit PagePrinter(const QString& documentName);
    // Ends the document when it is still open, whatever happened before.
    ~PagePrinter();
    PagePrinter(const PagePrinter&) = delete;
    PagePrinter& operator=(const PagePrinter&) = delete;

    // Opens the printer; false (and errorText()) when it cannot print.
    bool begin();
    QPainter& painter();
    // The page's printable width and height in device pixels (the old PageWidth and
    // PageHeight), and the device's resolution in dots per inch.
    int pageWidth() const;
    int pageHeight() const;
    int resolution() const;
    // A new, empty page; false when the printer refused it.
    bool newPage();
    // Ends the document; false when the pages could not be finished.
    bool end();
    bool isOpen() const;
    QString errorText() const { return error_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    QString documentName_;
    QString error_;
};

} // namespace platform
