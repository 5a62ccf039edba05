// What the page draws, on a recording canvas, against places worked out from the page's
// layout: the designed screen has box 1 (0, 0, 626, 80), a row height of 75, column 1 at
// 1..110, column 2 at 120..373, column 3 at 374..626 and row tops 96, 171, 246, 321.
#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_paint.h"
#include "evaluation/measured_values_table.h"
#include "evaluation/time_flags.h"

#include "core/calendar.h"
#include "evaluation_fixtures.h"
#include "support/numbered_texts.h"

#include <gtest/gtest.h>

using namespace evaltest;
using Op = RecordingCanvas::Op;

namespace {

class EvaluationDrawing : public ::testing::Test {
protected:
    EvaluationDrawing() { testsupport::useNumberedTexts(); }

    RecordingCanvas paint(const EvaluationView& v)
    {
        RecordingCanvas c;
        EvaluationPainter p(c, v, EvaluationTexts::FromLanguage());
        p.PaintEvaluation();
        boxes = p.BoxRects;
        return c;
    }
    // Where a text op with this text is, or (-1, -1).
    static std::pair<int, int> at(const RecordingCanvas& c, const QString& text)
    {
        const Op* op = c.findText(text);
        return op ? std::pair{op->x1, op->y1} : std::pair{-1, -1};
    }

    std::unique_ptr<Tdataparam1> config = makeConfig();
    BoxRectArray boxes{};
};

} // namespace

TEST_F(EvaluationDrawing, NothingWithoutARecordOrAConfiguration)
{
    DataRecord r = fullRecord();
    EvaluationView v = viewOf(r, *config);
    v.record = nullptr;
    EXPECT_TRUE(paint(v).ops.empty());
    v.record = &r;
    v.config = nullptr;
    EXPECT_TRUE(paint(v).ops.empty());
}

TEST_F(EvaluationDrawing, MaximumValuesLoHiAndScaled)
{
    // Value boxes at (L + 44, T + 4): the text 2 further in. K1 = 1.992, K0 = 11.96.
    struct Case {
        std::uint16_t phase1, sum;
        const char* phaseText;
        const char* sumText;
    };
    const Case cases[] = {{0, 0, "   Lo", "   Lo"},
                          {254, 782, " 517.9", "1557.7"},
                          {255, 783, "    Hi", "    Hi"}};
    for (const Case& k : cases) {
        DataRecord r = plainRecord();
        r.setPhaseCount(5);
        r.setPhaseMaximum(1, k.phase1);
        r.setSumMaximum(k.sum);
        const RecordingCanvas c = paint(viewOf(r, *config));
        EXPECT_TRUE(hasTextAt(c, QLatin1String(k.phaseText), 1 + 46, 96 + 6)) << k.phaseText;
        EXPECT_TRUE(hasTextAt(c, QLatin1String(k.sumText), 1 + 46, 321 + 6)) << k.sumText;
        // A sum maximum in range leaves the record with three phases.
        EXPECT_EQ(r.PhaseCount(), k.sum == 782 ? 3 : 5);
    }
}

TEST_F(EvaluationDrawing, MaximumBoxLinesFollowTheRowHeightAndTheSerial)
{
    DataRecord r = plainRecord();
    r.setPhaseInfluence(1, 7);
    r.setPhaseMaximumMinutes(1, 12);
    r.setPhaseMaximumDuration(1, 9);
    struct Case {
        int H;
        std::int32_t serial;
        bool time, influence, nMax, tMax;
    };
    const Case cases[] = {{305, 1301, false, false, false, false}, {309, 1301, true, false, false, false},
                          {349, 1301, true, true, false, false},   {397, 1301, true, true, true, false},
                          {447, 1301, true, true, true, false},    {457, 1300, true, true, true, false},
                          {457, 1301, true, true, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.H);
        r.setSerialNumber(k.serial);
        const RecordingCanvas c = paint(viewOf(r, *config, 636, k.H));
        const int T = 96;
        EXPECT_EQ(hasTextAt(c, FormatPackedDateTime(r.PhaseMaximumTime(1), 3), 6, T + 22), k.time);
        EXPECT_EQ(hasTextAt(c, QStringLiteral("T1181 7"), 6, T + 35), k.influence);
        EXPECT_EQ(hasTextAt(c, QStringLiteral("n MAX : 12 min"), 6, T + 50), k.nMax);
        EXPECT_EQ(hasTextAt(c, QStringLiteral("t  MAX : 9 min"), 6, T + 63), k.tMax);
    }
}

TEST_F(EvaluationDrawing, HeadingsAndTheInformationBand)
{
    DataRecord r = plainRecord();
    EvaluationView v = viewOf(r, *config);
    v.linkMark = 1;
    r.setDiscardedMark(1);
    r.setNote(QString(40, QLatin1Char('a')));
    RecordingCanvas c = paint(v);
    // Headings in bold 8 at the bottom of box 1 + 1 (the text 2 further).
    const Op* h = c.findText(QStringLiteral("T1176"));
    ASSERT_TRUE(h);
    EXPECT_EQ(std::pair(h->x1, h->y1), std::pair(120 + 5, 83));
    EXPECT_TRUE(h->state.bold);
    EXPECT_EQ(h->state.fontSize, 8);
    EXPECT_EQ(at(c, QStringLiteral("T1177")), std::pair(374 + 5, 83));
    // Labels and value boxes of the band.
    EXPECT_EQ(at(c, QStringLiteral("T1195")), std::pair(3, 5));
    EXPECT_EQ(at(c, QStringLiteral("Vyvod 7")), std::pair(80, 7));
    EXPECT_EQ(at(c, QStringLiteral("T1198")), std::pair(298, 5));
    EXPECT_EQ(at(c, QStringLiteral("400")), std::pair(365, 7));
    EXPECT_EQ(at(c, QStringLiteral("2 / 3")), std::pair(510, 27));
    // A note of 40 characters takes one line.
    EXPECT_EQ(at(c, QString(40, QLatin1Char('a'))), std::pair(80, 47));
    // Both icons side by side.
    const auto images = c.ofKind(Op::Image);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(std::pair(images[0]->x1, images[0]->y1), std::pair(413, 45));
    EXPECT_EQ(std::pair(images[1]->x1, images[1]->y1), std::pair(433, 45));

    // 41 characters: the 41st alone on the second line, drawn first.
    r.setNote(QString(40, QLatin1Char('a')) + QLatin1Char('b'));
    r.setDiscardedMark(3); // only 1 shows the icon
    v.linkMark = 0;
    c = paint(v);
    const Op* second = c.findText(QStringLiteral("b"));
    const Op* first = c.findText(QString(40, QLatin1Char('a')));
    ASSERT_TRUE(second && first);
    EXPECT_EQ(std::pair(second->x1, second->y1), std::pair(80, 62));
    EXPECT_LT(second, first);
    EXPECT_TRUE(c.ofKind(Op::Image).empty());

    // An empty identification: the label but no white box.
    r.setIdentification(QString());
    c = paint(v);
    EXPECT_TRUE(c.findText(QStringLiteral("T1195")));
    for (const Op* f : c.ofKind(Op::Fill))
        EXPECT_FALSE(f->x1 == 78 && f->y1 == 5);
}

TEST_F(EvaluationDrawing, ReferenceCurrentRoundsHalfToEven)
{
    DataRecord r = plainRecord();
    EvaluationView v = viewOf(r, *config);
    v.UseReferenceCurrent = 1;
    for (auto [ref, text] : {std::pair{579.5, "580"}, {578.5, "578"}}) {
        v.ReferenceCurrent = ref;
        const RecordingCanvas c = paint(v);
        EXPECT_EQ(at(c, QLatin1String(text)), std::pair(365, 7));
        EXPECT_EQ(at(c, QStringLiteral("T1213")), std::pair(298, 5));
    }
}

TEST_F(EvaluationDrawing, HistogramBarsLabelsAndReferenceFactor)
{
    DataRecord r = plainRecord();
    r.setPhaseHistogram(1, 4, 350);
    r.setPhaseHistogram(1, 14, 20);
    EvaluationView v = viewOf(r, *config);
    // Box 6: x0 = 130, ph = 63, base = 96 + 48 = 144, w = (241 - 30) div 14 = 15.
    RecordingCanvas c = paint(v);
    const BoxRect b6 = boxes[6];
    std::vector<const Op*> bars;
    for (const Op* f : inBox(c, b6, Op::Fill))
        if (f->y2 == 144 && f->x2 - f->x1 == 15)
            bars.push_back(f);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0]->x1, 130 + 25 + 3 * 15);
    EXPECT_EQ(bars[0]->y1, 144 - 38);                        // the tallest class: ph - 25
    EXPECT_EQ(bars[0]->state.brush, CurveColour(config->CurveColours[0][0]));
    EXPECT_EQ(bars[1]->state.brush, Red);                    // class 14
    EXPECT_EQ(bars[1]->y1, 144 - 2);                         // nearest(38 / 35 × 2)
    // Percent labels 12, 24, 36 right-aligned in 4 characters at (x0, base - 5 - yv).
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("  12"), 130, 144 - 5 - 13));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("  36"), 130, 144 - 5 - 39));
    EXPECT_FALSE(c.findText(QStringLiteral("  48")));
    // Class labels of the primary current, and the caption.
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("130"), 130 + 27 + 13 * 15, 146));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("%Ipri"), 373 - 50, 170 - 15));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("T11791"), 173, 155));

    // With the reference current: 500 A of a 1000 A reference labels 0, 5, .. 65.
    r.setPrimaryCurrent(500);
    v.UseReferenceCurrent = 1;
    v.ReferenceCurrent = 1000;
    c = paint(v);
    EXPECT_TRUE(hasTextAt(c, QStringLiteral(" 65"), 130 + 27 + 13 * 15, 146));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("T1186"), 373 - 50, 155));
    // A reference of 0 cannot be the 100 %: labels in percent of the primary current.
    v.ReferenceCurrent = 0;
    c = paint(v);
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("130"), 130 + 27 + 13 * 15, 146));

    // An empty histogram: its text and no bars.
    DataRecord e = plainRecord();
    c = paint(viewOf(e, *config));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("T1185"), 130 + 45, 96 + 2));
}

TEST_F(EvaluationDrawing, DailyDiagramBarsOverflowAndHours)
{
    DataRecord r = plainRecord();
    r.setDailyDiagram(1, 3, 255);  // a phase value above the range
    r.setDailyDiagram(5, 2, 783);  // a sum value above the range
    r.setDailyDiagram(5, 4, 100);
    EvaluationView v = viewOf(r, *config);
    RecordingCanvas c = paint(v);
    // Box 10: x0 = 384, base = 144, w = (240 - 35) div 25 = 8.
    auto barsIn = [&](const BoxRect& b, int base) {
        std::vector<const Op*> out;
        for (const Op* f : inBox(c, b, Op::Fill))
            if (f->y2 == base && f->x2 - f->x1 == 8)
                out.push_back(f);
        return out;
    };
    const auto phase = barsIn(boxes[10], 144);
    ASSERT_EQ(phase.size(), 1u);
    EXPECT_EQ(phase[0]->x1, 384 + 25 + 2 * 8);
    EXPECT_EQ(phase[0]->state.brush, Red);
    EXPECT_EQ(phase[0]->y1, 144 - 38); // the top of the shared scale
    // Box 9 (row 5): two bars, the overflowing one red.
    const auto sums = barsIn(boxes[9], 321 + 48);
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[0]->state.brush, Red);
    EXPECT_EQ(sums[1]->state.brush, CurveColour(config->CurveColours[1][4]));

    // Hours without shift: "0" at the first tick, "24", "+" at the last; 11 and 13 not.
    const int base9 = 321 + 48;
    const int x9 = boxes[9].left + 10 + 25;
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("0"), x9 + 2, base9 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("24"), x9 + 24 * 8 + 2, base9 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("+"), x9 + 25 * 8 + 4, base9 + 2));
    EXPECT_FALSE(hasTextAt(c, QStringLiteral("11"), x9 + 11 * 8 + 2, base9 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("12"), x9 + 12 * 8 + 2, base9 + 2));
    // The end hour 14 (PeriodEnd 14:35) is marked lime right of its tick.
    bool lime = false;
    for (const Op* f : c.ofKind(Op::Fill))
        if (f->state.brush == Lime && f->x1 == x9 + 14 * 8 + 1 && f->y1 == base9 && f->x2 == x9 + 15 * 8 - 1)
            lime = true;
    EXPECT_TRUE(lime);

    // Shifted: "-" first, "24" last, no "+".
    r.setSumActualShift(1);
    c = paint(v);
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("-"), x9 + 2, base9 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("24"), x9 + 25 * 8 + 2, base9 + 2));
    EXPECT_FALSE(hasTextAt(c, QStringLiteral("+"), x9 + 25 * 8 + 4, base9 + 2));
}

// The sum rows' shift bytes are read alike by the graph's hour labels, the time-flags
// line and the measured-values table: only 1 is a shift, a damaged byte is none.
TEST_F(EvaluationDrawing, SumShiftBytesCountOnlyAsOneInEveryView)
{
    struct Case {
        std::uint8_t byte;
        bool shifted;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {255, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.byte));
        DataRecord r = fullRecord();
        r.setSumMaximumShift(k.byte);
        r.setSumActualShift(k.byte);
        EXPECT_EQ(r.dailyDiagramRowShifted(4), k.shifted);
        EXPECT_EQ(r.dailyDiagramRowShifted(5), k.shifted);

        // The graph: boxes 9 (row 5) and 13 (row 4) label their first tick "-" when shifted.
        const RecordingCanvas c = paint(viewOf(r, *config));
        for (int box : {9, 13}) {
            SCOPED_TRACE(box);
            const int x = boxes[std::size_t(box)].left + 10 + 25 + 2;
            const int y = boxes[std::size_t(box)].top + 48 + 2;
            EXPECT_EQ(hasTextAt(c, QStringLiteral("-"), x, y), k.shifted);
            EXPECT_EQ(hasTextAt(c, QStringLiteral("0"), x, y), !k.shifted);
        }

        // The time flags: line 7 is the sum-maximum shift.
        EXPECT_EQ(TimeFlagLines(r)[6], QStringLiteral("T1435 ") + (k.shifted ? QStringLiteral("T1427") : QStringLiteral("T1428")));

        // The table: slot 1 of columns 4 and 5 stands in row 1 ("-") only when shifted.
        MeasuredValuesTable t;
        t.SetFixedLabels();
        t.LoadTexts();
        t.Fill(r, MeasuredValuesSettings{});
        for (std::size_t col : {4u, 5u}) {
            SCOPED_TRACE(col);
            EXPECT_EQ(t.Diagrams[1][col].isEmpty(), !k.shifted);
            EXPECT_EQ(t.Diagrams[26][col].isEmpty(), k.shifted);
        }
    }
}

TEST_F(EvaluationDrawing, SumMaximumOnTheEndDayIsCrossed)
{
    DataRecord r = plainRecord();
    r.setSumMaximumTime(packed(2001, 3, 12, 9, 0, 0)); // the end day
    RecordingCanvas c = paint(viewOf(r, *config));
    const BoxRect b13 = boxes[13];
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("T1193"), b13.left + 105, b13.bottom - 15));
    const int x0 = b13.left + 10;
    const int base = b13.top + 48;
    int crossLines = 0;
    for (const Op* l : c.ofKind(Op::Line))
        if ((l->x1 == x0 + 25 && l->y1 == b13.top + 5 && l->x2 == x0 + 240 - 5 && l->y2 == base) ||
            (l->x1 == x0 + 25 && l->y1 == base && l->x2 == x0 + 240 - 5 && l->y2 == b13.top + 5))
            ++crossLines;
    EXPECT_EQ(crossLines, 2);
    // Another day: its date instead, no cross.
    r.setSumMaximumTime(packed(2001, 3, 5, 9, 0, 0));
    c = paint(viewOf(r, *config));
    EXPECT_TRUE(hasTextAt(c, FormatPackedDateTime(r.SumMaximumTime(), 4), b13.left + 105, b13.bottom - 15));
    // Thirds: the title text 1187, cut to 10 characters.
    EvaluationView v = viewOf(r, *config);
    v.ThirdSumsFlag = 1;
    c = paint(v);
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("T1187"), b13.left + 40, b13.bottom - 15));
}

TEST_F(EvaluationDrawing, ModesDrawTheirDiagramsInOrder)
{
    DataRecord r = fullRecord();
    EvaluationView v = viewOf(r, *config);
    auto order = [&](const RecordingCanvas& c) {
        std::vector<QString> titles;
        for (const Op* t : c.texts())
            if (t->text == QLatin1String("T1192") || t->text == QLatin1String("T1194") || t->text == QLatin1String("T1180") ||
                t->text == QLatin1String("T1191") || t->text.startsWith(QLatin1String("T1179")))
                if (t->state.fontSize == 8 && t->y1 > 100)
                    titles.push_back(t->text);
        return titles;
    };
    v.DailyDiagramMode = 1;
    RecordingCanvas c = paint(v);
    EXPECT_EQ(order(c), (std::vector<QString>{QStringLiteral("T11791"), QStringLiteral("T11792"), QStringLiteral("T11793"),
                                              QStringLiteral("T1192"), QStringLiteral("T1180"), QStringLiteral("T1191")}));
    // The merged box's date at left + 125.
    EXPECT_TRUE(hasTextAt(c, FormatPackedDateTime(r.DailyDiagramDate(), 4), 374 + 125, 320 - 15));
    v.DailyDiagramMode = 2;
    c = paint(v);
    EXPECT_EQ(order(c), (std::vector<QString>{QStringLiteral("T11791"), QStringLiteral("T11792"), QStringLiteral("T11793"),
                                              QStringLiteral("T1194"), QStringLiteral("T1180"), QStringLiteral("T1191")}));
    // Phase 3 with a pen 2 wide; phase 2 twice (a double line).
    int wide = 0;
    for (const Op* l : c.ofKind(Op::Line))
        if (l->state.penWidth == 2)
            ++wide;
    EXPECT_EQ(wide, 24);
}

TEST_F(EvaluationDrawing, PrintedPageIsWhiteWithBlackBorders)
{
    DataRecord r = fullRecord();
    EvaluationView v = viewOf(r, *config);
    v.PrintingFlag = 1;
    const RecordingCanvas c = paint(v);
    EXPECT_EQ(boxes[1], (BoxRect{60, 20, 681, 100}));
    for (const Op* l : c.ofKind(Op::Line))
        EXPECT_NE(l->state.pen, Grey);
    for (const Op* f : c.ofKind(Op::Rectangle))
        EXPECT_NE(f->state.brush, ButtonFace); // no screen background
    // The maximum boxes are filled white, the band keeps its button face.
    bool whiteBox = false, faceBand = false;
    for (const Op* f : c.ofKind(Op::Fill)) {
        if (f->x1 == 61 && f->y1 == 116 && f->state.brush == White)
            whiteBox = true;
        if (f->x1 == 60 && f->y1 == 20 && f->state.brush == ButtonFace)
            faceBand = true;
    }
    EXPECT_TRUE(whiteBox);
    EXPECT_TRUE(faceBand);
}

TEST_F(EvaluationDrawing, AnyRecordPaintsAndEnds)
{
    // Seeded random records at the minimum and the designed size and on the printer.
    std::mt19937 rng(20011);
    for (int i = 0; i < 60; ++i) {
        DataRecord r = randomRecord(rng);
        for (auto [W, H, printing, mode] : {std::tuple{100, 300, 0, i % 3}, {636, 447, 0, (i + 1) % 3}, {636, 447, 1, i % 3}}) {
            EvaluationView v = viewOf(r, *config, W, H);
            v.PrintingFlag = std::uint8_t(printing);
            v.DailyDiagramMode = std::uint8_t(mode);
            v.ThirdSumsFlag = std::uint8_t(i % 2);
            v.UseReferenceCurrent = 1;
            v.ReferenceCurrent = i % 4 == 0 ? 0 : 1e30;
            v.linkMark = std::uint8_t(i);
            const RecordingCanvas c = paint(v);
            EXPECT_LT(c.ops.size(), 5000u);
        }
    }
}
