#pragma once
// The page of a record's evaluation: an information band across the top and four rows of
// three columns with the maxima, the phase histograms and the daily diagrams. One
// routine draws it on any EvaluationCanvas: the window, the printer, a picture for the
// clipboard, a recording canvas in tests.
//
// The drawing takes everything it uses from an EvaluationView (the record, the
// configuration, the window's switches, the chain position) and writes the box
// rectangles and the record's scale into the painter; it holds no window.
//
// A second evaluation window (the station window) draws the same page with its own
// texts and a few differences: it passes its EvaluationTexts and an EvaluationLook.
#include "store/data_record.h"

#include <QImage>
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class EvaluationCanvas;
class Tdataparam1;

struct BoxRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const BoxRect&) const = default;
};
// Boxes 1 to 13 at their numbers (0, 14 and 15 unused): 1 the band; 2..5 column 1 (the
// maxima), 6..9 column 2 (histograms, the end-day sum), 10..13 column 3 (the phase daily
// diagrams, the sum-maximum day).
using BoxRectArray = std::array<BoxRect, 16>;

struct EvaluationLayout {
    BoxRectArray box{};
    int rowHeight = 0;
};

// The printed page's layout, in layout units.
inline constexpr int PrintLayoutWidth = 681;

// The boxes of a page. W and H are the window's outer size (screen); the printed page has
// one fixed layout. Modes 1 and 2 merge boxes 10..12 over rows 1 to 3 of column 3.
// fixedColumns: columns 2 and 3 are 250 wide whatever the width (the station window).
EvaluationLayout ComputeEvaluationLayout(int W, int H, bool printing, int dailyDiagramMode, bool fixedColumns = false);

// --- scales ----------------------------------------------------------------------------

// The first step of a histogram's percent scale for its tallest class in percent.
int HistogramStartStep(long long percent);
// The first step of a daily diagram's ampere scale for its top value n; above 10000 the
// table goes on in the same pattern (2000, 4000, 5000, 10000, 20000, ...), never 0.
long long DailyStartStep(long long n);
// The step (a multiple of s0 at least 11 pixels high at S pixels per unit) and the values
// labelled on a scale of plot height ph: v = step, 2 step, ... while ph - 20 is above
// nearest(S v). No scale (step 0, no labels) when S is not above 0.
struct ScaleSteps {
    long long step = 0;
    std::vector<long long> labels;
};
ScaleSteps ComputeScaleSteps(double S, long long s0, int ph);

// The percent scale of a histogram: M, the tallest class (at least 1), Pmax, S, and
// whether it is drawn at all (M not above N) and empty (every class below a half).
struct HistogramScale {
    bool drawn = false;
    bool empty = false;
    long long M = 0;
    long long Pmax = 0;
    double S = 0;
    long long s0 = 0;
    ScaleSteps steps;
};
// overfull: a tallest class above N is drawn too (the percentage capped at 100 for the
// step).
HistogramScale ComputeHistogramScale(const std::array<double, 14>& classes, std::int32_t N, int ph, bool overfull = false);

// The ampere scale of a daily diagram: m, ymax (at least 1), n, S and the steps.
struct DailyScale {
    long long m = 0;
    double ymax = 0;
    long long n = 0;
    double S = 0;
    long long s0 = 0;
    ScaleSteps steps;
};
// nearest(v + 0.5): the top value rule of the daily diagrams (even v stays, odd v + 1).
long long DiagramTopValue(double v);

// --- what is drawn --------------------------------------------------------------------

// The texts the page writes; FromLanguage() takes them from the language texts.
struct EvaluationTexts {
    QString heading1, heading2, heading3;       // column headings
    QString phaseMaximum;                       // + the phase digit
    QString sumMaximum;
    QString influence;                          // before the influence value
    QString emptyHistogram;
    QString phaseTitle;                         // + the phase number
    QString axisReference, axisPrimary;         // the histogram's axis caption
    QString sumMaximumDay, sumMaximumDayThird;  // titles of row 4 (cut to 10)
    QString endDay, endDayThird;                // titles of row 5 (cut to 10)
    QString phaseSum;                           // row 7
    QString endDayCrossed;                      // row 4 on the end day
    QString phasesTitle;                        // three phases in one box
    QString identification, period, note, current, currentReference, diagramDate, serial, position;
    static EvaluationTexts FromLanguage();
};

// Where the band's items are, from the left of box 1.
struct InfoPanelPlaces {
    int valueX = 78;         // identification, period, note
    int middleLabelX = 298;  // current, daily-diagram date
    int middleValueX = 363;
    int rightLabelX = 433;   // serial number, position
    int rightValueX = 508;
};

class EvaluationPainter;

// How a second evaluation window's page differs; the defaults draw the record
// evaluation window's page.
struct EvaluationLook {
    bool fixedColumns = false;          // columns 2 and 3 250 wide
    bool backgroundBoxesOnly = false;   // the screen background covers boxes 2..13 (+10 below)
    int nMaxAbove = 62, nMaxOffset = 48; // the "n MAX" line: row height above, offset from the top
    int tMaxAbove = 77, tMaxOffset = 61; // the "t  MAX" line
    bool histogramWhenOverfull = false; // a tallest class above N is drawn
    int histogramInset = 11;            // plot height = box height - inset
    bool plainClassLabels = false;      // class labels i × 10, plain, size 6, no reference factor
    bool phaseRowsOwnScale = false;     // rows 1..3 each scaled by their own top value
    int dailyInset = 11;
    bool smallHourLabels = false;       // hour labels always size 6
    InfoPanelPlaces panel;
    // Drawn after the background, before the headings.
    std::function<void(EvaluationPainter&)> afterBackground;
    // When set, drawn instead of boxes 6..13 with their histograms and diagrams.
    std::function<void(EvaluationPainter&)> columns23;
};

// What one page shows.
struct EvaluationView {
    DataRecord* record = nullptr;        // ShownRecord; nullptr draws nothing
    const Tdataparam1* config = nullptr; // the curves; nullptr draws nothing
    std::uint8_t ThirdSumsFlag = 0;
    std::uint8_t DailyDiagramMode = 0;
    std::uint8_t PrintingFlag = 0;
    std::uint8_t UseReferenceCurrent = 0;
    double ReferenceCurrent = 0;
    int width = 636;                     // the window's outer size (the screen layout)
    int height = 447;
    QRgb buttonFace = qRgb(192, 192, 192);
    std::uint16_t ChainPosition = 0;
    std::int32_t ChainCount = 0;
    std::uint8_t linkMark = 0;           // the mark byte of the shown record's link entry
    QImage markedIcon, discardedIcon;    // 21 × 21
};

inline constexpr QRgb White = 0xFFFFFFFFu;
inline constexpr QRgb Grey = 0xFF808080u;
inline constexpr QRgb Black = 0xFF000000u;
inline constexpr QRgb Red = 0xFFFF0000u;
inline constexpr QRgb Lime = 0xFF00FF00u;
// A configured curve colour (blue × 65536 + green × 256 + red).
QRgb CurveColour(std::int32_t configured);

class EvaluationPainter {
public:
    EvaluationPainter(EvaluationCanvas& canvas, const EvaluationView& view, const EvaluationTexts& texts,
                      const EvaluationLook& look = {});

    // The whole page; false (nothing drawn) without a record or a configuration.
    bool PaintEvaluation();

    void DrawBox(int style, QRgb fill, QRgb light, QRgb dark, const BoxRect& r);
    void DrawLabelBox(int x, int y, int width, QRgb colour, const QString& text);
    void DrawPhaseHistogram(int phase);
    void DrawDailyDiagram(int row);
    void DrawPhasesDailyDiagram();
    // The band (box 1 of BoxRects); drawn last by PaintEvaluation, alone after a mark.
    void DrawRecordInfoPanel();

    // White on the printer, button face on the screen.
    QRgb background() const;
    EvaluationCanvas& canvas() { return c_; }
    const EvaluationView& view() const { return v_; }
    const EvaluationTexts& texts() const { return t_; }

    // Of the last paint (or set by the caller before drawing a part alone).
    BoxRectArray BoxRects{};
    int rowHeight = 0;
    CurrentScale scale;                  // K1, K0 of the shown record
    std::array<double, 26> DiagramSlots{}; // [1..25]

private:
    void drawMaximumBox(int k);
    void drawHours(int x0, int base, int w, bool shifted, int row, PackedDateTime D);
    void drawAmpereScale(const DailyScale& sc, int x0, int base, int pw, bool grid);

    EvaluationCanvas& c_;
    EvaluationView v_;
    EvaluationTexts t_;
    EvaluationLook look_;
};
