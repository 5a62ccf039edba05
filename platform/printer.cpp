/*
 * Prints text lines and free drawings through one lazily created QPrinter that all jobs share.
 * Both printer classes begin through openPrinter, which points that object at the PDF or the
 * native printer, sets the margins and starts the QPainter. TextPrinter then sends each line
 * through WrapTextLine and draws the pieces down the page by column, while PagePrinter hands its
 * painter to the caller. Output format, margins and orientation stay on the shared object from job
 * to job, so each begin sets the first two and a page turned for a table is turned back.
 */
#include "platform/printer.h"

#include "platform/log.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

QString& pdfPath()
{
    // Read from the environment once, at first use; a later setPrintToPdf overrides it, and an
    // empty path there returns to the printer even when the variable is set.
    static QString path = qEnvironmentVariable(kPrintPdfVariable);
    return path;
}

PrintedLineObserver& observer()
{
    static PrintedLineObserver o;
    return o;
}

PrintedRunsObserver& runsObserver()
{
    static PrintedRunsObserver o;
    return o;
}

constexpr int FontPointSize = 10;
constexpr int MarginMillimetres = 15;
constexpr double PdfEdgeMillimetres = 5;

QPrinter* printerObject = nullptr;

void deletePrinter()
{
    delete printerObject;
    // Nulled so that a later sharedPrinter() builds a new printer and registers its clean-up
    // again.
    printerObject = nullptr;
}

} // namespace

QPrinter& sharedPrinter()
{
    // It goes with the application object, while the printing system is still there.
    if (!printerObject) {
        printerObject = new QPrinter(QPrinter::HighResolution);
        qAddPostRoutine(deletePrinter);
    }
    return *printerObject;
}

void setPrintToPdf(const QString& path) { pdfPath() = path; }


namespace {
// Points the shared printer at the PDF or the chosen printer and begins painting on it.
// prepare, when given, sees the printer set up for the job just before the job begins.
bool openPrinter(QPainter& painter, const QString& documentName, const QMarginsF& margins, QString& error,
                 const std::function<void(QPrinter&)>& prepare = {})
{
    QPrinter& printer = sharedPrinter();
    const QString pdf = pdfPath();
    if (!pdf.isEmpty()) {
        // Both branches set format and file name, because the shared printer still has those of
        // the job before.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setOutputFileName(QString());
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            error = printerTexts().noPrinter;
            logLine(QStringLiteral("Printing %1: %2").arg(documentName, error));
            return false;
        }
    }
    printer.setDocName(documentName);
    printer.setPageMargins(margins, QPageLayout::Millimeter);
    // Runs with the output already chosen, since fitTable measures its page, and before painting
    // begins, so that the first page is already turned.
    if (prepare)
        prepare(printer);
    if (!painter.begin(&printer)) {
        error = pdf.isEmpty() ? printerTexts().cannotPrint.arg(printer.printerName())
                              : printerTexts().cannotWriteFile.arg(pdf);
        logLine(QStringLiteral("Printing %1: %2").arg(documentName, error));
        return false;
    }
    return true;
}
} // namespace

// Works on the joined text with one style flag per character, so a break may fall inside a run.
// With 8 columns, "  aa bb cc" gives "  aa bb " and then "cc" indented by min(2 + 4, 8 / 2) = 4.
std::vector<TextLine> WrapTextLine(const TextLine& runs, int columns)
{
    QString text;
    std::vector<bool> bold;
    for (const TextRun& r : runs) {
        text += r.text;
        bold.insert(bold.end(), std::size_t(r.text.size()), r.bold);
    }
    int end = int(text.size());
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    columns = std::max(columns, 1);
    // An empty line comes back as one line without runs, so it still takes its height on the page.
    if (end <= columns)
        return {runs};

    // The characters [from, to) as runs of one style each.
    auto piece = [&](int from, int to, int indent) {
        TextLine line;
        if (indent > 0)
            line.push_back(TextRun{QString(indent, QLatin1Char(' ')), bold[std::size_t(from)]});
        for (int i = from; i < to; ++i) {
            if (line.empty() || line.back().bold != bold[std::size_t(i)])
                line.push_back(TextRun{QString(), bool(bold[std::size_t(i)])});
            line.back().text += text[i];
        }
        return line;
    };
    int leading = 0;
    while (leading < end && text[leading] == QLatin1Char(' '))
        ++leading;
    const int indent = std::min(leading + 4, columns / 2);
    std::vector<TextLine> lines;
    int from = 0;
    while (from < end) {
        const int shift = lines.empty() ? 0 : indent;
        const int room = std::max(1, columns - shift);
        int to = std::min(end, from + room);
        // A blank right after the room means that the word ends in time, and the piece can be
        // full.
        if (to < end && text[to] != QLatin1Char(' ')) {
            // Not inside the blanks the line starts with.
            const int lowest = lines.empty() ? leading : from;
            int blank = to - 1;
            while (blank > lowest && text[blank] != QLatin1Char(' '))
                --blank;
            // A break that leaves too little is passed over and the word is cut: with a room of 20
            // the piece must reach at least 7 characters (20 / 3 = 6). Either way to stays above
            // from, so the loop ends.
            if (blank > lowest && blank - from + 1 > room / 3)
                to = blank + 1;
        }
        lines.push_back(piece(from, to, shift));
        from = to;
        // The line's trailing blanks lie beyond end, so from stops at a character to print or at
        // end, and no blank piece follows.
        while (from < end && text[from] == QLatin1Char(' '))
            ++from;
    }
    return lines;
}

int TableColumns(const QStringList& lines)
{
    int widest = 0;
    for (const QString& line : lines) {
        int end = int(line.size());
        while (end > 0 && line[end - 1] == QLatin1Char(' '))
            --end;
        widest = std::max(widest, end);
    }
    return widest;
}

void setPrintedLineObserver(PrintedLineObserver o) { observer() = std::move(o); }
void setPrintedRunsObserver(PrintedRunsObserver o) { runsObserver() = std::move(o); }

struct TextPrinter::State {
    QPainter painter;
    QFont normal;
    QFont bold;
    int lineHeight = 0;
    int ascent = 0;
    qreal advance = 0;   // the width of one column
    // The top of the next line in device pixels; drawRuns adds the ascent to get the baseline.
    int y = 0;
    int pageBottom = 0;
    int columns = 1;     // the columns a line of the page holds
    bool open = false;
    // Set when a new page is refused; later lines are then skipped until the next begin().
    bool failed = false;
    double points = FontPointSize;
    bool turned = false;     // the page turned for this printout
    bool turnedBack = true;  // and turned back at its end
};

TextPrinter::TextPrinter(const QString& documentName) : s_(std::make_unique<State>()), documentName_(documentName) {}

TextPrinter::~TextPrinter()
{
    if (s_->open)
        end();
}

namespace {
QFont printerFont(double points)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(points);
    f.setFixedPitch(true);
    return f;
}

// The width in points that lines have on the printer's page, upright or turned, within
// the text printout's margins.
double lineRoomPoints(const QPrinter& printer, bool turned)
{
    // A copy of the layout, so trying the other orientation leaves the printer as it is.
    QPageLayout layout = printer.pageLayout();
    if (turned)
        layout.setOrientation(layout.orientation() == QPageLayout::Portrait ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
    return layout.fullRectPoints().width() - 2 * MarginMillimetres * 72.0 / 25.4;
}
} // namespace

double TextPrinter::fontPoints() const { return s_->points; }
bool TextPrinter::turned() const { return s_->turned; }

bool TextPrinter::begin()
{
    QPrinter& printer = sharedPrinter();
    s_->points = FontPointSize;
    s_->turned = false;
    auto fitTable = [this](QPrinter& printer) {
        if (tableColumns_ <= 0)
            return;
        // One column's width in points at the printer's size, as the page will measure it.
        const double column = QFontMetricsF(printerFont(FontPointSize), &printer).horizontalAdvance(QLatin1Char('M'))
                              * 72.0 / std::max(1, printer.resolution());
        // On A4 with columns 6 points wide, lines have about 510 points upright and 757 turned: 80
        // columns (480) stay upright, 100 (600) turn the page, 150 (900) also shrink the font to
        // 8.3, and 200 (1200) end at the 6.5 minimum, where long lines wrap.
        const double need = tableColumns_ * column;
        const double upright = lineRoomPoints(printer, false);
        const double turned = lineRoomPoints(printer, true);
        if (need <= upright || turned <= upright)
            return;
        s_->turned = true;
        s_->turnedBack = false;
        printer.setPageOrientation(printer.pageLayout().orientation() == QPageLayout::Portrait ? QPageLayout::Landscape
                                                                                              : QPageLayout::Portrait);
        if (need <= turned)
            return;
        // A tenth of a point below what fits, so that rounding never costs a column.
        const double fit = std::floor(FontPointSize * turned / need * 10 - 1) / 10;
        s_->points = std::max(kSmallestTablePoints, fit);
    };
    if (!openPrinter(s_->painter, documentName_, QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres,
                                                           MarginMillimetres), error_, fitTable)) {
        // The page may have been turned already when painting fails to begin; the shared printer
        // must not keep that for the next job.
        turnBack();
        return false;
    }
    s_->open = true;
    s_->normal = printerFont(s_->points);
    s_->bold = s_->normal;
    s_->bold.setBold(true);
    // Bold glyphs take the columns of the normal ones.
    const QFontMetricsF normalMetrics(s_->normal, &printer);
    s_->advance = normalMetrics.horizontalAdvance(QLatin1Char('M'));
    const qreal boldAdvance = QFontMetricsF(s_->bold, &printer).horizontalAdvance(QLatin1Char('M'));
    // The difference, negative when bold is wider, goes onto each character, so that a bold run
    // ends where the same normal run would.
    if (boldAdvance != s_->advance)
        s_->bold.setLetterSpacing(QFont::AbsoluteSpacing, s_->advance - boldAdvance);
    s_->painter.setFont(s_->normal);
    s_->lineHeight = QFontMetrics(s_->normal, &printer).lineSpacing();
    s_->ascent = QFontMetrics(s_->normal, &printer).ascent();
    s_->pageBottom = s_->painter.viewport().height();
    s_->columns = std::max(1, int(s_->painter.viewport().width() / s_->advance));
    s_->y = 0;
    s_->failed = false;
    return true;
}

void TextPrinter::writeLine(const QString& text, bool bold)
{
    TextLine runs;
    if (!text.isEmpty())
        runs.push_back(TextRun{text, bold});
    // The observers are called before drawing, so they see the line even when no document is open
    // or a page was refused.
    if (observer())
        observer()(text, bold);
    if (runsObserver())
        runsObserver()(runs);
    drawRuns(runs);
}

bool TextPrinter::writeRuns(const TextLine& runs)
{
    if (observer()) {
        QString text;
        bool bold = !runs.empty();
        for (const TextRun& r : runs) {
            text += r.text;
            bold = bold && r.bold;
        }
        observer()(text, bold);
    }
    if (runsObserver())
        runsObserver()(runs);
    return drawRuns(runs);
}

bool TextPrinter::drawRuns(const TextLine& runs)
{
    if (!s_->open || s_->failed)
        return false;
    QPrinter& printer = sharedPrinter();
    for (const TextLine& line : WrapTextLine(runs, s_->columns)) {
        // Checked before drawing, so a full page is followed by a new one only when another line
        // comes: with line height 40 and bottom 100, the third line (80 + 40) moves on.
        if (s_->y + s_->lineHeight > s_->pageBottom) {
            if (!printer.newPage()) {
                s_->failed = true;
                error_ = printerTexts().newPageRefused;
                logLine(QStringLiteral("Printing %1: %2").arg(documentName_, error_));
                return false;
            }
            s_->y = 0;
        }
        int column = 0;
        for (const TextRun& r : line) {
            s_->painter.setFont(r.bold ? s_->bold : s_->normal);
            // Placed by column count rather than by the width drawn so far, so small width errors
            // do not add up along the line.
            s_->painter.drawText(QPointF(column * s_->advance, s_->y + s_->ascent), r.text);
            column += int(r.text.size());
        }
        s_->y += s_->lineHeight;
    }
    return true;
}

bool TextPrinter::end()
{
    if (!s_->open)
        return false;
    // Cleared first, so the destructor does not end the document a second time, even when ending
    // fails.
    s_->open = false;
    const bool ended = s_->painter.end();
    turnBack();
    if (!ended) {
        error_ = printerTexts().pagesNotFinished;
        logLine(QStringLiteral("Printing %1: %2").arg(documentName_, error_));
        return false;
    }
    return true;
}

void TextPrinter::turnBack()
{
    // The turn flips whatever orientation is set, so doing it twice would leave the page sideways;
    // the flag limits it to one per turned printout.
    if (s_->turnedBack)
        return;
    s_->turnedBack = true;
    QPrinter& printer = sharedPrinter();
    printer.setPageOrientation(printer.pageLayout().orientation() == QPageLayout::Portrait ? QPageLayout::Landscape
                                                                                          : QPageLayout::Portrait);
}

struct PagePrinter::State {
    QPainter painter;
    bool open = false;
};

PagePrinter::PagePrinter(const QString& documentName) : s_(std::make_unique<State>()), documentName_(documentName) {}

PagePrinter::~PagePrinter()
{
    if (s_->open)
        end();
}

bool PagePrinter::begin()
{
    // The printable area the printer itself allows, as the old canvas had it. A PDF has
    // no edge it cannot print on, but is printed later on a printer that has one: its
    // pages keep the edge that printers commonly leave.
    const double edge = pdfPath().isEmpty() ? 0 : PdfEdgeMillimetres;
    if (!openPrinter(s_->painter, documentName_, QMarginsF(edge, edge, edge, edge), error_))
        return false;
    s_->open = true;
    return true;
}

QPainter& PagePrinter::painter() { return s_->painter; }
// Measured on the shared printer, so width and height fit this job only after begin() has set its
// margins.
int PagePrinter::pageWidth() const { return sharedPrinter().width(); }
int PagePrinter::pageHeight() const { return sharedPrinter().height(); }
int PagePrinter::resolution() const { return sharedPrinter().resolution(); }
bool PagePrinter::isOpen() const { return s_->open; }

bool PagePrinter::newPage()
{
    if (!s_->open)
        return false;
    // Unlike in TextPrinter, a refusal is not remembered: the document stays open and the caller
    // decides whether to go on.
    if (!sharedPrinter().newPage()) {
        error_ = printerTexts().newPageRefused;
        logLine(QStringLiteral("Printing %1: %2").arg(documentName_, error_));
        return false;
    }
    return true;
}

bool PagePrinter::end()
{
    if (!s_->open)
        return false;
    s_->open = false;
    if (!s_->painter.end()) {
        error_ = printerTexts().pagesNotFinished;
        logLine(QStringLiteral("Printing %1: %2").arg(documentName_, error_));
        return false;
    }
    return true;
}

} // namespace platform
