/*
 * Lays out and paints one record's evaluation page: an information panel, a column of maxima, and
 * two columns of histograms and daily diagrams. PaintEvaluation computes the boxes, row height and
 * current scale, which the drawing methods then read from members. Each diagram finds its top
 * value, turns it into pixels per unit, and passes that to ComputeScaleSteps for the axis labels,
 * so bars and labels share one scale. The canvas keeps its pen, brush and font between calls; the
 * methods therefore set what they need and leave the font at size 10, not bold, for the next one.
 */
#include "evaluation/evaluation_paint.h"

#include "evaluation/evaluation_canvas.h"

#include "core/calendar.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// A real to the nearest pixel (a half to the even neighbour), kept far inside the range
// of the canvas coordinates whatever the record holds.
int nearestPixel(double v)
{
    return int(std::clamp<long long>(RoundHalfEven(v), -1000000, 1000000));
}

QString integerText(long long v, int width) { return FormatReal(double(v), width, 0); }

int clampSize(int v) { return std::clamp(v, -32000, 32000); }

} // namespace

// --- layout ------------------------------------------------------------------------------

EvaluationLayout ComputeEvaluationLayout(int W, int H, bool printing, int dailyDiagramMode, bool fixedColumns)
{
    // Box 1 is the information panel; 2 to 5 are the left column, 6 to 9 the middle one and 10 to
    // 13 the right one, with k, k + 4 and k + 8 in the same row. Printing ignores W and H.
    EvaluationLayout l;
    BoxRectArray& b = l.box;
    if (printing) {
        b[1] = {60, 20, PrintLayoutWidth, 100};
        l.rowHeight = (640 - 100 - 15) / 4;
    } else {
        W = clampSize(W);
        H = clampSize(H);
        b[1] = {0, 0, W - 10, 80};
        l.rowHeight = (H - 80 - 65) / 4;
    }
    // A row's bottom is one less than the next row's top. DrawBox draws its lower edge on the
    // bottom coordinate itself, so neighbouring boxes touch without overlapping.
    const int h = l.rowHeight;
    for (int k = 2; k <= 5; ++k) {
        BoxRect& m = b[size_t(k)];
        m.left = b[1].left + 1;
        m.top = b[1].bottom + 16 + (k - 2) * h;
        m.right = b[1].left + 110;
        m.bottom = m.top + h - 1;
        BoxRect& c2 = b[size_t(k + 4)];
        BoxRect& c3 = b[size_t(k + 8)];
        if (fixedColumns) {
            c2.left = m.right + 10;
            c2.right = m.right + 260;
            c3.left = c2.right + 1;
            c3.right = c2.right + 251;
        } else {
            // The rest of the panel's width is halved, with at least 250 for each column. In print
            // c is (681 - 170 - 10) / 2 = 250: the middle column runs from 180 to 430, and the
            // right one from 431 to 680, which the minimum then widens to 681.
            const int c = (b[1].right - m.right - 10) / 2;
            c2.left = m.right + 10;
            c2.right = m.right + 10 + c;
            if (c2.right - c2.left < 250)
                c2.right = c2.left + 250;
            c3.left = c2.right + 1;
            c3.right = c2.right + c;
            if (c3.right - c3.left < 250)
                c3.right = c3.left + 250;
        }
        c2.top = c3.top = m.top;
        c2.bottom = c3.bottom = m.bottom;
    }
    // The three phase boxes become one and the same tall rectangle, in which a single diagram is
    // drawn through box 10. Box 13 keeps its own row.
    if (dailyDiagramMode == 1 || dailyDiagramMode == 2) {
        const int top = b[10].top;
        const int bottom = b[12].bottom;
        for (int k = 10; k <= 12; ++k) {
            b[size_t(k)].top = top;
            b[size_t(k)].bottom = bottom;
        }
    }
    return l;
}

// --- scales ------------------------------------------------------------------------------

int HistogramStartStep(long long p)
{
    if (p <= 10)
        return 1;
    if (p <= 16)
        return 2;
    if (p <= 30)
        return 3;
    if (p <= 40)
        return 4;
    if (p <= 50)
        return 5;
    return 10;
}

long long DailyStartStep(long long n)
{
    // The step for an axis that reaches n: the first band whose upTo is not below n, so 150 gives
    // 20 and 300 gives 40. Zero and negative values fall into the first band and give 1.
    struct Band {
        long long upTo, step;
    };
    static constexpr Band table[] = {{10, 1},     {16, 2},     {30, 3},     {40, 4},     {50, 5},
                                     {100, 10},   {200, 20},   {320, 40},   {500, 50},   {1000, 100},
                                     {2000, 200}, {3200, 400}, {5000, 500}, {10000, 1000}};
    for (const Band& b : table)
        if (n <= b.upTo)
            return b.step;
    // The same pattern for every further decade: up to 2, 3.2, 5 and 10 times the decade.
    long long decade = 10000;
    // For 25000 the decade is 10000 and the second test holds (32000), so the step is 4000. The
    // bound ends the search and keeps the products within long long.
    while (decade < 100000000000000000LL) {
        if (n <= 2 * decade)
            return decade / 5;
        if (n <= 32 * decade / 10)
            return 2 * decade / 5;
        if (n <= 5 * decade)
            return decade / 2;
        if (n <= 10 * decade)
            return decade;
        decade *= 10;
    }
    return decade;
}

ScaleSteps ComputeScaleSteps(double S, long long s0, int ph)
{
    ScaleSteps r;
    // Without this test the loop below might never end, since a scale of zero or less never
    // reaches 11 pixels. The negated comparison also catches a NaN. The result then has no labels.
    if (!(S > 0) || s0 < 1 || !std::isfinite(S))
        return r;
    // The step grows by s0 until neighbouring labels are at least 11 pixels apart, so it stays a
    // multiple of s0. With S = 2 and s0 = 3, a step of 3 gives 6 pixels and 6 gives 12, so 6 is
    // taken.
    long long s = s0;
    while (RoundHalfEven(S * double(s)) < 11)
        s += s0;
    r.step = s;
    // The callers write a label's text at y0 + ph - 20 - its height in pixels, so this limit keeps
    // the text's top below the box's top. With S = 2, step 6 and ph = 106 the last label is 42.
    for (long long v = s; ph - 20 > RoundHalfEven(S * double(v)); v += s)
        r.labels.push_back(v);
    return r;
}

HistogramScale ComputeHistogramScale(const std::array<double, 14>& H, std::int32_t N, int ph, bool overfull)
{
    HistogramScale r;
    long long M = 0;
    for (double h : H)
        if (double(M) < h)
            M = RoundHalfEven(h);
    // A top of 1 stands in for an empty histogram, so that the division for S below has a divisor
    // and the percent scale can still be drawn.
    if (M == 0) {
        M = 1;
        r.empty = true;
    }
    r.M = M;
    // Without samples no percentage exists. A class holding more than all samples together also
    // stops the drawing, unless overfull allows it; drawn then stays false and the caller leaves
    // the box empty.
    if (N <= 0 || (M > N && !overfull))
        return r;
    r.drawn = true;
    // The highest class gets ph - 25 pixels. With M = 50, N = 200 and ph = 125 it stands for 25
    // percent, S is 4 pixels per percent, s0 is 3, and the labels run 3, 6, up to 24.
    const double percent = double(M) / double(N) * 100.0;
    r.S = (ph - 25) / percent;
    r.Pmax = std::min<long long>(RoundHalfEven(percent), 100);
    r.s0 = HistogramStartStep(r.Pmax);
    if (ph > 25)
        r.steps = ComputeScaleSteps(r.S, r.s0, ph);
    return r;
}

// The result is never below v. Because halves go to the even neighbour, whole numbers differ: 7
// becomes 8 (from 7.5), while 8 stays 8 (from 8.5).
long long DiagramTopValue(double v) { return RoundHalfEven(v + 0.5); }

QRgb CurveColour(std::int32_t v)
{
    // The lowest byte is red, the next green, the third blue, and the top byte is dropped: 255 is
    // pure red, 65280 pure green. The shifts are done unsigned because v may be negative.
    const auto u = std::uint32_t(v);
    return qRgb(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

// --- texts -------------------------------------------------------------------------------

EvaluationTexts EvaluationTexts::FromLanguage()
{
    // The texts are fetched once, at this call; a struct filled earlier keeps its strings when the
    // language changes. The influence text gets a blank at its end because the number is appended
    // directly to it.
    EvaluationTexts t;
    t.heading1 = lt(1175);
    t.heading2 = lt(1176);
    t.heading3 = lt(1177);
    t.phaseMaximum = lt(1178);
    t.sumMaximum = lt(1180);
    t.influence = lt(1181) + QLatin1Char(' ');
    t.emptyHistogram = lt(1185);
    t.phaseTitle = lt(1179);
    t.axisReference = lt(1186);
    t.axisPrimary = QStringLiteral("%Ipri");
    t.sumMaximumDay = lt(1180);
    t.sumMaximumDayThird = lt(1187);
    t.endDay = lt(1191);
    t.endDayThird = lt(1190);
    t.phaseSum = lt(1192);
    t.endDayCrossed = lt(1193);
    t.phasesTitle = lt(1194);
    t.identification = lt(1195);
    t.period = lt(1196);
    t.note = lt(1197);
    t.current = lt(1198);
    t.currentReference = lt(1213);
    t.diagramDate = lt(1199);
    t.serial = lt(1200);
    t.position = lt(1201);
    return t;
}

// --- the painter -------------------------------------------------------------------------

EvaluationPainter::EvaluationPainter(EvaluationCanvas& canvas, const EvaluationView& view, const EvaluationTexts& texts,
                                     const EvaluationLook& look)
    : c_(canvas), v_(view), t_(texts), look_(look)
{
    // Set here so that a diagram method called without PaintEvaluation has a scale to work with;
    // PaintEvaluation sets it again from the record.
    if (v_.record)
        scale = CurrentScale::ForRecord(*v_.record);
}

QRgb EvaluationPainter::background() const { return v_.PrintingFlag ? White : v_.buttonFace; }

void EvaluationPainter::DrawBox(int style, QRgb fill, QRgb light, QRgb dark, const BoxRect& r)
{
    // Printed outlines are black on all sides, whatever colours the caller passes. Only the lines
    // change; the fill stays the caller's.
    if (v_.PrintingFlag) {
        light = Black;
        dark = Black;
    }
    // The brush keeps the fill colour after the call. drawMaximumBox relies on that: its caption
    // is written straight after the box, and the text's cell is filled with this brush.
    c_.setBrush(fill);
    c_.setPen(light);
    switch (style) {
    case 1: c_.fill(r.left, r.top, r.right, r.bottom); break;
    case 2: c_.frame(r.left, r.top, r.right, r.bottom); break;
    case 3: c_.rectangle(r.left, r.top, r.right, r.bottom); break;
    case 4:
    case 5:
        c_.fill(r.left, r.top, r.right, r.bottom);
        // Each line leaves out its end point and the next one starts there, so the four lines
        // close the outline with each corner drawn once. The order decides the corner colours:
        // bottom left and top left are light, top right and bottom right dark.
        c_.moveTo(r.left, r.bottom);
        c_.lineTo(r.left, r.top);
        c_.lineTo(r.right, r.top);
        c_.setPen(dark);
        c_.lineTo(r.right, r.bottom);
        c_.lineTo(r.left, r.bottom);
        if (style == 5) {
            c_.setPen(light);
            c_.moveTo(r.left + 1, r.bottom - 1);
            c_.lineTo(r.left + 1, r.top + 1);
            c_.lineTo(r.right - 1, r.top + 1);
            c_.setPen(dark);
            c_.lineTo(r.right - 1, r.bottom - 1);
            c_.lineTo(r.left + 1, r.bottom - 1);
        }
        break;
    default: break;
    }
}

void EvaluationPainter::DrawLabelBox(int x, int y, int width, QRgb colour, const QString& text)
{
    // An empty text draws no box either, so the background stays visible there. Otherwise the box
    // is as high as the text in the current font plus 2, and the brush is left at colour.
    if (text.isEmpty())
        return;
    c_.setBrush(colour);
    c_.fill(x, y, x + width, y + c_.textHeight(text) + 2);
    c_.textOut(x + 2, y + 2, text);
}

bool EvaluationPainter::PaintEvaluation()
{
    // With no record or no configuration nothing is drawn, and BoxRects keeps its previous
    // contents.
    if (!v_.config || !v_.record)
        return false;
    DataRecord& rec = *v_.record;
    scale = CurrentScale::ForRecord(rec);

    const bool printing = v_.PrintingFlag != 0;
    const EvaluationLayout layout = ComputeEvaluationLayout(v_.width, v_.height, printing, v_.DailyDiagramMode, look_.fixedColumns);
    // These members must be set before any box is drawn, since the drawing methods and the look_
    // callbacks take their places from BoxRects and rowHeight.
    BoxRects = layout.box;
    rowHeight = layout.rowHeight;
    const QRgb bg = background();

    // Background and headings.
    c_.setPenWidth(1);
    if (!printing) {
        c_.setBrush(v_.buttonFace);
        c_.setPen(v_.buttonFace);
        if (look_.backgroundBoxesOnly)
            c_.rectangle(BoxRects[2].left, BoxRects[2].top, BoxRects[13].right, BoxRects[13].bottom + 10);
        else
            c_.rectangle(0, 0, v_.width, v_.height);
    }
    // This runs after the background, which would otherwise paint over what it draws, and before
    // headings and boxes, which go on top.
    if (look_.afterBackground)
        look_.afterBackground(*this);
    c_.setFontSize(8);
    c_.setBold(true);
    // The headings stand in the 16 pixels between the panel's bottom and the first row of boxes.
    const int headingY = BoxRects[1].bottom + 1;
    DrawLabelBox(BoxRects[1].left + 3, headingY, 50, bg, t_.heading1);
    DrawLabelBox(BoxRects[6].left + 3, headingY, 50, bg, t_.heading2);
    DrawLabelBox(BoxRects[10].left + 3, headingY, 50, bg, t_.heading3);
    c_.setFontSize(10);
    c_.setBold(false);

    for (int k = 2; k <= 5; ++k)
        drawMaximumBox(k);

    // The callback replaces the boxes of both columns together with their diagrams. The maxima
    // before it and the information panel after it are still drawn here.
    if (look_.columns23) {
        look_.columns23(*this);
    } else {
        for (int k = 6; k <= 13; ++k)
            DrawBox(4, bg, White, Grey, BoxRects[size_t(k)]);
        for (int phase = 1; phase <= 3; ++phase)
            DrawPhaseHistogram(phase);
        // Rows 4 and 5 have boxes of their own (13 and 9) and appear in all three modes. Modes 1
        // and 2 put one diagram into the merged box in place of rows 1 to 3. Another mode leaves
        // the boxes empty.
        switch (v_.DailyDiagramMode) {
        case 0:
            for (int row = 1; row <= 5; ++row)
                DrawDailyDiagram(row);
            break;
        case 1:
            DrawDailyDiagram(7);
            DrawDailyDiagram(4);
            DrawDailyDiagram(5);
            break;
        case 2:
            DrawPhasesDailyDiagram();
            DrawDailyDiagram(4);
            DrawDailyDiagram(5);
            break;
        default: break;
        }
    }
    DrawRecordInfoPanel();
    return true;
}

void EvaluationPainter::drawMaximumBox(int k)
{
    DataRecord& rec = *v_.record;
    const BoxRect& b = BoxRects[size_t(k)];
    const QRgb bg = background();
    const int L = b.left;
    const int T = b.top;
    const int h = rowHeight;
    // Boxes 2 to 4 show phases 1 to 3 and box 5 the sum; phase is used only when sum is false.
    const bool sum = k == 5;
    const int phase = k - 1;

    DrawBox(4, bg, White, Grey, b);
    c_.textOut(L + 5, T + 2, sum ? t_.sumMaximum : t_.phaseMaximum + QString::number(phase));

    QString value;
    if (!sum) {
        // The raw value decides first: 0 and values above the limit become words, and only those
        // between are converted. At a scale of 0.5 and an offset of 2, a raw 100 is shown as 52.
        const std::uint16_t v = rec.PhaseMaximum(phase);
        if (v == 0)
            value = QStringLiteral("   Lo");
        else if (v > PhaseRawLimit)
            value = QStringLiteral("    Hi");
        else
            value = FormatReal(v * scale.RecordCurrentScale + scale.RecordCurrentOffset, 6, 1);
    } else {
        // A sum is converted with the scale alone, without the offset the phases get. The daily
        // diagrams treat their sum rows the same way.
        const std::uint16_t v = rec.SumMaximum();
        if (v == 0) {
            value = QStringLiteral("   Lo");
        } else if (v > SumRawLimit) {
            value = QStringLiteral("    Hi");
        } else {
            // A sum maximum in range is of at most three phases: the count is put right in
            // the record in memory (a later write-back stores it).
            if (rec.PhaseCount() > 3)
                rec.setPhaseCount(3);
            value = FormatReal(v * scale.RecordCurrentScale, 6, 1);
        }
    }
    DrawLabelBox(L + 44, T + 4, 50, White, value);

    // The font goes back to size 10 after each small line, because the next box's caption is
    // written in whatever size is set.
    auto smallLine = [&](int dy, const QString& text) {
        c_.setFontSize(8);
        DrawLabelBox(L + 3, T + dy, 40, bg, text);
        c_.setFontSize(10);
    };
    // Each further line needs a higher row, so a low window loses the lower lines first: a row of
    // 45 pixels shows the time, one of 55 also the influence.
    if (h > 40)
        smallLine(20, FormatPackedDateTime(sum ? rec.SumMaximumTime() : rec.PhaseMaximumTime(phase), 3));
    if (sum)
        return;
    if (h > 50)
        smallLine(33, t_.influence + QString::number(rec.PhaseInfluence(phase)));
    if (h > look_.nMaxAbove)
        smallLine(look_.nMaxOffset, QStringLiteral("n MAX : ") + QString::number(rec.PhaseMaximumMinutes(phase)) + QStringLiteral(" min"));
    if (h > look_.tMaxAbove && rec.SerialNumber() > 1300)
        smallLine(look_.tMaxOffset,
                  QStringLiteral("t  MAX : ") + QString::number(rec.PhaseMaximumDuration(phase)) + QStringLiteral(" min"));
}

void EvaluationPainter::DrawPhaseHistogram(int phase)
{
    if (!v_.record || !v_.config || phase < 1 || phase > 3)
        return;
    const DataRecord& rec = *v_.record;
    const BoxRect& b = BoxRects[size_t(phase + 5)];
    const QRgb bg = background();
    const int x0 = b.left + 10;
    const int y0 = b.top;
    // The base line lies 15 pixels above the drawing height's end, leaving room for the class
    // labels. Of the width, 25 pixels go to the percent scale and 5 to the right edge; a box 250
    // wide gives pw = 238 and classes of 14 pixels.
    const int ph = b.bottom - b.top - look_.histogramInset;
    const int pw = b.right - b.left - 12;
    const int base = y0 + ph - 15;
    const int w = (pw - 25 - 5) / 14;

    std::array<double, 14> H{};
    for (int c = 1; c <= 14; ++c)
        H[size_t(c - 1)] = rec.PhaseHistogram(phase, c);
    const std::int32_t N = rec.HistogramSamples();
    const HistogramScale sc = ComputeHistogramScale(H, N, ph, look_.histogramWhenOverfull);
    if (!sc.drawn)
        return;

    // Index 0 of the curve settings belongs to the histograms, index 1 to the daily diagrams.
    const QRgb colour = CurveColour(v_.config->CurveColours[0][size_t(phase - 1)]);
    const int style = v_.config->CurveStyles[0][size_t(phase - 1)];
    const bool grid = v_.config->CurveGrid[0][size_t(phase - 1)] == 1;

    // The percent scale, in black.
    c_.setPenWidth(1);
    c_.setPen(Black);
    c_.setBrush(bg);
    for (long long v : sc.steps.labels) {
        const int yv = nearestPixel(sc.S * double(v));
        // The tick covers two pixels just left of the axis, which is drawn at x0 + 25. With the
        // grid on, a second line from the same point runs across the whole diagram.
        c_.moveTo(x0 + 23, base - yv);
        c_.lineTo(x0 + 25, base - yv);
        if (grid) {
            c_.moveTo(x0 + 23, base - yv);
            c_.lineTo(x0 + pw - 5, base - yv);
        }
        c_.setFontSize(8);
        c_.textOut(x0, base - 5 - yv, integerText(v, 4));
        c_.setFontSize(10);
    }

    if (style == 2)
        c_.setBrush(colour);
    else if (style == 1 || style == 3)
        c_.setBrush(bg);
    c_.setPen(colour);
    if (sc.empty) {
        c_.textOut(x0 + 45, y0 + 2, t_.emptyHistogram);
    } else {
        for (int c = 1; c <= 14; ++c) {
            const double v = H[size_t(c - 1)];
            if (!(v > 0))
                continue;
            // The overflow class is the last one, so red needs no resetting inside the loop; pen
            // and brush are set again for the axes.
            if (c == 14) {
                c_.setBrush(Red);
                c_.setPen(Red);
            }
            const int hc = nearestPixel(sc.S * v / double(N) * 100.0);
            const int xl = x0 + 25 + (c - 1) * w;
            const int xr = xl + w;
            // Style 2 fills the column, 3 draws its top edge only, and 1 draws both sides and the
            // top. Any other style draws no columns, but scale and axes still appear.
            switch (style) {
            case 2: c_.fill(xl, base - hc, xr, base); break;
            case 3:
                c_.moveTo(xl, base - hc);
                c_.lineTo(xr, base - hc);
                break;
            case 1:
                c_.moveTo(xl, base);
                c_.lineTo(xl, base - hc);
                c_.lineTo(xr, base - hc);
                c_.lineTo(xr, base);
                break;
            default: break;
            }
        }
    }

    // Axes and class labels.
    c_.setPen(Black);
    c_.setBrush(bg);
    c_.moveTo(x0 + 25, y0 + 5);
    c_.lineTo(x0 + 25, y0 + ph - 5);
    c_.moveTo(x0 + 23, base);
    c_.lineTo(x0 + pw - 5, base);
    // A reference current of 0 or less cannot be the 100 %: the classes stay in percent of
    // the primary current.
    const double f = (!look_.plainClassLabels && v_.UseReferenceCurrent == 1 && v_.ReferenceCurrent > 0)
                         ? rec.PrimaryCurrent() / v_.ReferenceCurrent
                         : 1.0;
    // Labels of three digits are wider than a class of a narrow box: from the last class
    // (the start of the overflow class) leftwards, a label that would come nearer than a
    // blank to the next one drawn is left out, so that no two run into one number. Its
    // tick still marks the class.
    const int labelSize = look_.plainClassLabels || pw < 260 ? 6 : 7;
    std::array<QString, 14> labels;
    {
        // The label size must be set before measuring, since textWidth uses the current font. The
        // large starting value of nextLeft lets the rightmost label pass in any case.
        c_.setFontSize(labelSize);
        const int gap = c_.textWidth(QStringLiteral(" "));
        int nextLeft = std::numeric_limits<int>::max();
        for (int i = 13; i >= 0; --i) {
            // Class i starts at 10 i percent of the primary current. With a primary current of 400
            // and a reference of 200, f is 2 and class 5 is labelled 100 instead of 50.
            const QString label = look_.plainClassLabels ? QString::number(i * 10) : FormatReal(i * 10 * f, 3, 0);
            // Leading blanks leave no visible mark, so a label's left edge is taken where its
            // digits begin.
            const QString lead = label.left(label.size() - label.trimmed().size());
            const int left = x0 + 27 + i * w + c_.textWidth(lead);
            const int right = x0 + 27 + i * w + c_.textWidth(label);
            if (right + gap > nextLeft)
                continue;
            labels[size_t(i)] = label;
            nextLeft = left;
        }
        c_.setFontSize(10);
    }
    for (int i = 0; i <= 13; ++i) {
        const int x = x0 + 25 + i * w;
        c_.moveTo(x, base);
        c_.lineTo(x, base + 2);
        c_.setFontSize(labelSize);
        c_.textOut(x0 + 27 + i * w, base + 2, labels[size_t(i)]);
        c_.setFontSize(10);
    }

    c_.setFontSize(8);
    c_.textOut(b.left + 15, b.bottom - 20, QStringLiteral("%"));
    c_.textOut(x0 + 43, b.bottom - 15, t_.phaseTitle + QString::number(phase));
    c_.textOut(b.right - 50, b.bottom - 15, v_.UseReferenceCurrent == 1 ? t_.axisReference : t_.axisPrimary);
    c_.setFontSize(10);
}

void EvaluationPainter::drawAmpereScale(const DailyScale& sc, int x0, int base, int pw, bool grid)
{
    // The text cells are filled with the current brush, so the caller sets the background brush
    // first. The pen is black afterwards, and the callers choose their curve colour only after
    // this call.
    c_.setPen(Black);
    for (long long v : sc.steps.labels) {
        const int yv = nearestPixel(sc.S * double(v));
        c_.moveTo(x0 + 23, base - yv);
        c_.lineTo(x0 + 25, base - yv);
        if (grid) {
            c_.moveTo(x0 + 23, base - yv);
            c_.lineTo(x0 + pw - 5, base - yv);
        }
        c_.setFontSize(8);
        c_.textOut(x0 - 5, base - 5 - yv, integerText(v, 5));
        c_.setFontSize(10);
    }
}

namespace {
DailyScale dailyScale(long long m, double ymax, int ph)
{
    DailyScale sc;
    sc.m = m;
    sc.n = RoundHalfEven(ymax);
    // An empty diagram is scaled as if its top were 1, which avoids a division by zero. A negative
    // ymax gives a negative S: no labels are made then, and the callers raise S to 0 for the bars.
    sc.ymax = ymax == 0 ? 1 : ymax;
    sc.S = (ph - 25) / sc.ymax;
    // For ymax = 180 and ph = 115, S is 0.5 and the start step 20. That is only 10 pixels, so the
    // step becomes 40 and the labels are 40, 80, 120 and 160.
    sc.s0 = DailyStartStep(sc.n);
    if (ph > 25)
        sc.steps = ComputeScaleSteps(sc.S, sc.s0, ph);
    return sc;
}

long long phaseRowsTop(const DataRecord& rec, int firstRow, int lastRow)
{
    // The result is in raw units and is 0 when all the rows are empty. As DiagramTopValue never
    // goes below its argument, m covers every value already seen.
    long long m = 0;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int j = 1; j <= 25; ++j)
            if (rec.DailyDiagram(r, j) > m)
                m = DiagramTopValue(rec.DailyDiagram(r, j));
    return m;
}

bool sameDay(PackedDateTime a, PackedDateTime b)
{
    const DateTimeParts x = UnpackDateTime(a);
    const DateTimeParts y = UnpackDateTime(b);
    return x.Year == y.Year && x.Month == y.Month && x.Day == y.Day;
}
} // namespace

void EvaluationPainter::drawHours(int x0, int base, int w, bool shifted, int row, PackedDateTime D)
{
    const QRgb bg = background();
    // The value -100 matches no hour on the axis, so only row 5 with a date gets the green mark at
    // the hour the period ended.
    const int endHour = (row == 5 && D != 0) ? int(UnpackDateTime(v_.record->PeriodEnd()).Hour) : -100;
    // A shifted row starts one hour early: its 26 ticks run from -1 to 24 instead of 0 to 25. The
    // two outer hours are written as "-" and "+".
    int h = shifted ? -1 : 0;
    for (int i = 0; i <= 25; ++i, ++h) {
        const int x = x0 + 25 + i * w;
        c_.moveTo(x, base);
        c_.lineTo(x, base + 2);
        if (h == endHour) {
            c_.setBrush(Lime);
            c_.fill(x + 1, base, x + w - 1, base + 2);
            // The brush goes back to the background at once, or this hour's label would stand on
            // green.
            c_.setBrush(bg);
        }
        if (h == -1)
            c_.textOut(x + 2, base + 2, QStringLiteral("-"));
        else if (h == 25)
            c_.textOut(x + 4, base + 2, QStringLiteral("+"));
        else if (h <= 9 || h % 2 == 0)
            c_.textOut(x + 2, base + 2, QString::number(h));
    }
}

void EvaluationPainter::DrawDailyDiagram(int row)
{
    if (!v_.record || !v_.config || row < 1 || row == 6 || row >= 8)
        return;
    const DataRecord& rec = *v_.record;
    // Rows 1 to 3 use boxes 10 to 12, row 4 box 13 and row 5 box 9. Row 7, the sum of the phases,
    // uses box 10, which modes 1 and 2 enlarge.
    const int boxIndex = row <= 3 ? 9 + row : row == 4 ? 13 : row == 5 ? 9 : 10;
    const BoxRect& b = BoxRects[size_t(boxIndex)];
    const QRgb bg = background();
    const int x0 = b.left + 10;
    const int y0 = b.top;
    const int ph = b.bottom - b.top - look_.dailyInset;
    const int pw = b.right - b.left - 12;
    const int base = y0 + ph - 15;
    const int w = (pw - 25 - 10) / 25;
    const double K1 = scale.RecordCurrentScale;
    const double K0 = scale.RecordCurrentOffset;
    const bool third = v_.ThirdSumsFlag == 1;

    // Values and the top value.
    for (int j = 1; j <= 25; ++j) {
        // Row 7 is summed in amperes, the other rows keep their raw values. A raw 0 adds nothing,
        // not even the offset K0. DiagramSlots is shared working space that each call overwrites.
        if (row == 7) {
            double sum = 0;
            for (int r = 1; r <= 3; ++r)
                if (const std::uint16_t v = rec.DailyDiagram(r, j); v > 0)
                    sum += v * K1 + K0;
            DiagramSlots[size_t(j)] = sum;
        } else {
            DiagramSlots[size_t(j)] = rec.DailyDiagram(row, j);
        }
    }
    long long m = 0;
    if (row >= 4) {
        for (int j = 1; j <= 25; ++j)
            if (double(m) < DiagramSlots[size_t(j)])
                m = DiagramTopValue(DiagramSlots[size_t(j)]);
        if (row != 7 && third)
            m = DiagramTopValue(double(m) / 3.0);
    } else {
        // By default the three phases share one top value, so their bars can be compared from box
        // to box; phaseRowsOwnScale gives each row its own.
        m = look_.phaseRowsOwnScale ? phaseRowsTop(rec, row, row) : phaseRowsTop(rec, 1, 3);
    }
    // The top in amperes follows the same rule as the bars below: phases with scale and offset,
    // row 7 as it is, sums with the scale only. Changing one without the other would detach the
    // bars from the axis.
    const double ymax = row <= 3 ? K1 * double(m) + K0 : row == 7 ? double(m) : K1 * double(m);
    const DailyScale sc = dailyScale(m, ymax, ph);

    // Row 7 has no curve settings of its own: it takes the colour, style and grid of phase 1, and
    // below also the hour shift of row 1.
    const int column = row == 7 ? 0 : row - 1;
    const QRgb colour = CurveColour(v_.config->CurveColours[1][size_t(column)]);
    const int style = v_.config->CurveStyles[1][size_t(column)];
    const bool grid = v_.config->CurveGrid[1][size_t(column)] == 1;
    const bool shifted = rec.dailyDiagramRowShifted(row == 7 ? 1 : row);
    const PackedDateTime D = row == 4 ? rec.SumMaximumTime() : row == 5 ? rec.PeriodEnd() : rec.DailyDiagramDate();
    // When the greatest sum fell on the period's last day, row 4 is crossed out and its date gives
    // way to a text.
    const bool crossed = row == 4 && sameDay(rec.SumMaximumTime(), rec.PeriodEnd());

    c_.setPenWidth(1);
    c_.setBrush(bg);
    drawAmpereScale(sc, x0, base, pw, grid);

    // Bars.
    const double S = std::max(sc.S, 0.0);
    c_.setBrush(colour);
    c_.setPen(colour);
    for (int j = 1; j <= 25; ++j) {
        const double v = DiagramSlots[size_t(j)];
        if (!(v > 0))
            continue;
        // The limits are raw values, so row 7, already in amperes, is never marked red.
        const bool over = (row <= 3 && v > PhaseRawLimit) || ((row == 4 || row == 5) && v > SumRawLimit);
        c_.setBrush(over ? Red : colour);
        c_.setPen(over ? Red : colour);
        double height = row <= 3 ? S * (K1 * v + K0) : row == 7 ? S * v : S * K1 * v;
        // The axis top was divided by three above, so the bars must be too. With K1 = 1, a raw top
        // of 300 and ph = 125, ymax is 100, S is 1, and the bar is 100 pixels high.
        if ((row == 4 || row == 5) && third)
            height /= 3;
        const int hj = nearestPixel(height);
        const int xl = x0 + 25 + (j - 1) * w;
        const int xr = x0 + 25 + j * w;
        switch (style) {
        case 2: c_.fill(xl, base - hj, xr, base); break;
        case 3:
            c_.moveTo(xl, base - hj);
            c_.lineTo(xr, base - hj);
            break;
        case 1:
            c_.moveTo(xl, base);
            c_.lineTo(xl, base - hj);
            c_.lineTo(xr, base - hj);
            c_.lineTo(xr, base);
            break;
        default: break;
        }
    }
    // The cross uses the pen left by the bars and comes before the axes, which are drawn over it
    // in black.
    if (crossed) {
        c_.moveTo(x0 + 25, y0 + 5);
        c_.lineTo(x0 + pw - 5, base);
        c_.moveTo(x0 + 25, base);
        c_.lineTo(x0 + pw - 5, y0 + 5);
    }

    // Axes and hours.
    c_.setPen(Black);
    c_.setBrush(bg);
    c_.moveTo(x0 + 25, y0 + 5);
    c_.lineTo(x0 + 25, y0 + ph - 5);
    c_.moveTo(x0 + 23, base);
    c_.lineTo(x0 + pw - 5, base);
    c_.setFontSize(look_.smallHourLabels || pw < 260 ? 6 : 7);
    drawHours(x0, base, w, shifted, row, D);

    // Captions.
    c_.setFontSize(8);
    const int y = b.bottom - 15;
    c_.textOut(b.left + 15, y, QStringLiteral("[A]"));
    QString title;
    if (row <= 3)
        title = t_.phaseTitle + QString::number(row);
    else if (row == 4)
        title = (third ? t_.sumMaximumDayThird : t_.sumMaximumDay).left(10);
    else if (row == 5)
        title = (third ? t_.endDayThird : t_.endDay).left(10);
    else
        title = t_.phaseSum;
    c_.textOut(b.left + 40, y, title);
    // Row 7 has its date further right, beside a title that is not cut to ten characters. The
    // other rows leave the date out when D is 0.
    if (row == 7)
        c_.textOut(b.left + 125, y, FormatPackedDateTime(D, 4));
    else if (D != 0)
        c_.textOut(b.left + 105, y, crossed ? t_.endDayCrossed : FormatPackedDateTime(D, 4));
    c_.setFontSize(10);
}

void EvaluationPainter::DrawPhasesDailyDiagram()
{
    if (!v_.record || !v_.config)
        return;
    const DataRecord& rec = *v_.record;
    const BoxRect& b = BoxRects[10];
    const QRgb bg = background();
    const int x0 = b.left + 10;
    const int y0 = b.top;
    const int ph = b.bottom - b.top - 10;
    const int pw = b.right - b.left - 12;
    const int base = y0 + ph - 15;
    const int w = (pw - 25 - 10) / 25;
    const double K1 = scale.RecordCurrentScale;
    const double K0 = scale.RecordCurrentOffset;
    const PackedDateTime D = rec.DailyDiagramDate();

    const long long m = phaseRowsTop(rec, 1, 3);
    const DailyScale sc = dailyScale(m, K1 * double(m) + K0, ph);
    const bool grid = v_.config->CurveGrid[1][0] == 1;
    const double S = std::max(sc.S, 0.0);

    c_.setPenWidth(1);
    c_.setBrush(bg);
    drawAmpereScale(sc, x0, base, pw, grid);
    c_.setPen(Black);
    c_.moveTo(x0 + 25, y0 + 5);
    c_.lineTo(x0 + 25, y0 + ph - 5);

    // The height above the base line. A raw 0 lies on the base line itself, without the offset, as
    // in the single diagrams.
    auto yOf = [&](int p, int j) {
        const std::uint16_t v = rec.DailyDiagram(p, j);
        return v > 0 ? nearestPixel(S * (K1 * v + K0)) : 0;
    };
    for (int p = 1; p <= 3; ++p) {
        c_.setPen(CurveColour(v_.config->CurveColours[1][size_t(p - 1)]));
        // The curves also differ in thickness and make-up: phase 1 is one pixel wide, phase 3 uses
        // a pen of width 2, and phase 2 is drawn twice, the second time one pixel higher.
        c_.setPenWidth(p == 3 ? 2 : 1);
        c_.moveTo(x0 + 25, base - yOf(p, 1));
        for (int j = 2; j <= 25; ++j)
            c_.lineTo(x0 + 25 + (j - 1) * w, base - yOf(p, j));
        if (p == 2) {
            for (int j = 2; j <= 25; ++j) {
                c_.moveTo(x0 + 25 + (j - 2) * w, base - yOf(p, j - 1) - 1);
                c_.lineTo(x0 + 25 + (j - 1) * w, base - yOf(p, j) - 1);
            }
        }
    }
    // The width must return to 1 here, or the value lines and the axis below would be drawn with
    // phase 3's wide pen.
    c_.setPenWidth(1);

    for (int p = 1; p <= 3; ++p) {
        const QRgb cp = CurveColour(v_.config->CurveColours[1][size_t(p - 1)]);
        for (int j = 1; j <= 25; ++j) {
            const std::uint16_t v = rec.DailyDiagram(p, j);
            if (v == 0)
                continue;
            const QRgb c = v > PhaseRawLimit ? Red : cp;
            c_.setBrush(c);
            c_.setPen(c);
            // The three phases' lines stand side by side within an hour's column: with w = 8, w /
            // 3 is 2 and they start 0, 2 and 4 pixels from its left edge.
            const int x = x0 + 25 + (j - 1) * w + (w / 3) * (p - 1);
            c_.moveTo(x, base);
            c_.lineTo(x, base - yOf(p, j));
        }
    }

    c_.setPen(Black);
    c_.setBrush(bg);
    c_.moveTo(x0 + 23, base);
    c_.lineTo(x0 + pw - 5, base);
    c_.setFontSize(6);
    // Row 0 keeps drawHours from marking an end hour; the shift comes from the record's status
    // bit.
    drawHours(x0, base, w, (rec.RecordStatusBits() & rsDiagramDayWinter) != 0, 0, D);

    c_.setFontSize(8);
    const int y = b.bottom - 15;
    c_.textOut(b.left + 15, y, QStringLiteral("[A]"));
    c_.textOut(b.left + 40, y, t_.phasesTitle);
    c_.textOut(b.left + 125, y, FormatPackedDateTime(D, 4));
    c_.setFontSize(10);
}

void EvaluationPainter::DrawRecordInfoPanel()
{
    if (!v_.record)
        return;
    const DataRecord& rec = *v_.record;
    const BoxRect& b = BoxRects[1];
    const int L = b.left;
    const int T = b.top;
    const InfoPanelPlaces& at = look_.panel;
    const bool reference = v_.UseReferenceCurrent == 1;

    c_.setPenWidth(1);
    // The panel takes buttonFace directly and not background(), so this colour fills it in print
    // as well.
    DrawBox(5, v_.buttonFace, White, Grey, b);
    c_.setBrush(v_.buttonFace);
    c_.textOut(L + 3, T + 5, t_.identification);
    c_.textOut(L + 3, T + 25, t_.period);
    c_.textOut(L + 3, T + 45, t_.note);
    c_.textOut(L + at.middleLabelX, T + 5, reference ? t_.currentReference : t_.current);
    c_.textOut(L + at.middleLabelX, T + 25, t_.diagramDate);
    c_.textOut(L + at.rightLabelX, T + 5, t_.serial);
    c_.textOut(L + at.rightLabelX, T + 25, t_.position);

    c_.setBold(true);
    c_.setFontSize(8);
    DrawLabelBox(L + at.valueX, T + 5, 210, White, rec.Identification());
    DrawLabelBox(L + at.valueX, T + 25, 210, White,
                 FormatPackedDateTime(rec.PeriodStart(), 0) + QStringLiteral(" / ") + FormatPackedDateTime(rec.PeriodEnd(), 0));
    // With the reference current in use, caption and value change together: the reference is shown
    // rounded to a whole number in place of the record's primary current.
    DrawLabelBox(L + at.middleValueX, T + 5, 55, White,
                 reference ? QString::number(RoundHalfEven(v_.ReferenceCurrent)) : QString::number(rec.PrimaryCurrent()));
    DrawLabelBox(L + at.middleValueX, T + 25, 55, White, FormatPackedDateTime(rec.DailyDiagramDate(), 1));
    DrawLabelBox(L + at.rightValueX, T + 5, 70, White, QString::number(rec.SerialNumber()));
    DrawLabelBox(L + at.rightValueX, T + 25, 70, White,
                 QString::number(v_.ChainPosition) + QStringLiteral(" / ") + QString::number(v_.ChainCount));

    c_.setBold(false);
    const QString note = rec.Note();
    // A long note takes two lines of 40 characters, and anything past 80 is not shown. The lower
    // line is drawn first, so where the two boxes meet the upper one stays whole.
    if (note.size() > 40) {
        DrawLabelBox(L + at.valueX, T + 60, 300, White, note.mid(40, 40));
        DrawLabelBox(L + at.valueX, T + 45, 300, White, note.left(40));
    } else {
        DrawLabelBox(L + at.valueX, T + 45, 300, White, note);
    }
    c_.setFontSize(10);

    if (v_.linkMark == 1)
        c_.drawImage(L + 413, T + 45, v_.markedIcon);
    if (rec.DiscardedMark() == 1)
        c_.drawImage(L + 433, T + 45, v_.discardedIcon);
}
