#pragma once
// The rules of the record evaluation window's commands, without the window: marking and
// discarding the shown record, the display switches, the key V, the printed page.
#include "evaluation/evaluation_paint.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class dbfOXA;
class hakuj;

// --- mark and discard ------------------------------------------------------------------

enum class MarkOutcome {
    Unchanged, // already in the wanted state (or no link file): nothing written
    Written,   // on the disk
    Failed,    // refused or failed: file and memory as they were
};

// Sets (on) or clears bit 0 of the mark of the link entry of record n: the entry is read
// first, written back and flushed. A failed read, write or flush leaves Entry as it was.
MarkOutcome SetRecordMark(hakuj& links, std::int32_t n, bool on);
// Sets or clears bit 0 of the current record's DiscardedMark and writes the record back
// as record n (WriteBackChecked: refused when record n has another serial number). A
// refused or failed write puts the mark back in memory.
MarkOutcome SetRecordDiscarded(dbfOXA& data, std::int32_t n, bool on);

// --- switches --------------------------------------------------------------------------

// The next DailyDiagramMode: 0 -> 1 -> 2 -> 0.
std::uint8_t NextDailyDiagramMode(std::uint8_t mode);
// The captions of N13Sumy1 and DD1231 for a state: after a toggle (1180 / 1203; 1204,
// 1205, 1206), and as the design has them while the state is the start state
// (atCreation: 1151, 1152).
QString ThirdSumsCaption(std::uint8_t thirdSums, bool atCreation);
QString DailyDiagramModeCaption(std::uint8_t mode, bool atCreation);

// The key V's text as a reference current: the number, 0 when the text is no number
// (a decimal point only; a text of more than 10 characters is cut to 10 first).
double ReferenceCurrentFromText(const QString& text);

// --- the printed page ------------------------------------------------------------------

// Device pixels per layout unit of a page: the smaller of pw div 681 and ph div 681, at
// least 1.
int PrintScale(int pageWidth, int pageHeight);
// The footer's font: the size 8 × q of the old printer canvas, drawn 11 × q pixels high.
inline int FooterFontSize(int q) { return 8 * q; }
inline int FooterFontPixels(int q) { return 11 * q; }

// Where the footer's lines go on the page: lines `pitch` apart from (x, y) in the font of
// `fontPixels`, each line within the page's width less the left margin x. A line too wide
// goes on over more lines at x, broken after a '/' or a blank where it can be (a path
// keeps its file name), else where it must; the lines after it move down. When the font's
// own line height is more than the pitch, the lines are that far apart, so they never
// overprint; when the lines do not fit above the page's bottom, the font shrinks (by a
// tenth at a time) until they do. Measures in device pixels: textWidth(pixels, text) and
// lineHeight(pixels).
struct FooterLine {
    QString text;
    int x = 0, y = 0; // the top-left of the line's cell
};
struct FooterLayout {
    int fontPixels = 1;
    std::vector<FooterLine> lines;
};
FooterLayout LayoutPrintFooter(const QStringList& footer, int x, int y, int pitch, int pageWidth, int pageHeight,
                               int fontPixels, const std::function<int(int, const QString&)>& textWidth,
                               const std::function<int(int)>& lineHeight);

// One printed page on painter (a page of pw × ph device pixels): the page in the printer
// layout, scaled by q, then the three footer lines at x = 60 q, y = 654 q, 674 q, 694 q in
// device pixels (LayoutPrintFooter: a line too wide or too high for the page moves). view.PrintingFlag must be 1. Returns q; painter gets its transform back.
// footerPixels: the footer font's pixel height (0: FooterFontPixels(q)).
struct PrintedPage {
    int q = 1;
    BoxRectArray BoxRects{};
};
PrintedPage PrintEvaluationPage(QPainter& painter, int pageWidth, int pageHeight, const EvaluationView& view,
                                const EvaluationTexts& texts, const QString footer[3], const EvaluationLook& look = {},
                                int footerPixels = 0);
