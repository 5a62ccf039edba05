// The boxes of the page and the scales of its diagrams, with the figures worked out by hand.
#include "evaluation/evaluation_commands.h"
#include "evaluation/evaluation_paint.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* what;
    int W, H;
    bool printing;
    int mode;
    int rowHeight;
    BoxRect box1, box2, box6, box10, box5, box13;
};

} // namespace

TEST(EvaluationLayout, BoxesFollowTheWindowSizeAndTheMode)
{
    const LayoutCase cases[] = {
        {"designed size", 636, 447, false, 0, 75, {0, 0, 626, 80}, {1, 96, 110, 170}, {120, 96, 373, 170},
         {374, 96, 626, 170}, {1, 321, 110, 395}, {374, 321, 626, 395}},
        {"448 high", 636, 448, false, 0, 75, {0, 0, 626, 80}, {1, 96, 110, 170}, {120, 96, 373, 170},
         {374, 96, 626, 170}, {1, 321, 110, 395}, {374, 321, 626, 395}},
        {"457 high", 636, 457, false, 0, 78, {0, 0, 626, 80}, {1, 96, 110, 173}, {120, 96, 373, 173},
         {374, 96, 626, 173}, {1, 330, 110, 407}, {374, 330, 626, 407}},
        {"narrow: columns of 250 beyond the band", 300, 447, false, 0, 75, {0, 0, 290, 80}, {1, 96, 110, 170},
         {120, 96, 370, 170}, {371, 96, 621, 170}, {1, 321, 110, 395}, {371, 321, 621, 395}},
        {"merged mode 1", 636, 447, false, 1, 75, {0, 0, 626, 80}, {1, 96, 110, 170}, {120, 96, 373, 170},
         {374, 96, 626, 320}, {1, 321, 110, 395}, {374, 321, 626, 395}},
        {"printer, whatever the size", 300, 300, true, 0, 131, {60, 20, 681, 100}, {61, 116, 170, 246},
         {180, 116, 430, 246}, {431, 116, 681, 246}, {61, 509, 170, 639}, {431, 509, 681, 639}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const EvaluationLayout l = ComputeEvaluationLayout(c.W, c.H, c.printing, c.mode);
        EXPECT_EQ(l.rowHeight, c.rowHeight);
        EXPECT_EQ(l.box[1], c.box1);
        EXPECT_EQ(l.box[2], c.box2);
        EXPECT_EQ(l.box[6], c.box6);
        EXPECT_EQ(l.box[10], c.box10);
        EXPECT_EQ(l.box[5], c.box5);
        EXPECT_EQ(l.box[13], c.box13);
    }
    // Mode 2 merges boxes 10 to 12 as mode 1 does.
    const EvaluationLayout m2 = ComputeEvaluationLayout(636, 447, false, 2);
    EXPECT_EQ(m2.box[11], m2.box[10]);
    EXPECT_EQ(m2.box[12], m2.box[10]);
    // The thresholds of the maximum boxes' lines: h = (H - 145) div 4.
    for (auto [H, h] : {std::pair{305, 40}, {309, 41}, {345, 50}, {349, 51}, {393, 62}, {397, 63}, {453, 77}, {457, 78}})
        EXPECT_EQ(ComputeEvaluationLayout(636, H, false, 0).rowHeight, h) << H;
    // The minimum outer size keeps a plot height above 25 in every box.
    const EvaluationLayout small = ComputeEvaluationLayout(100, 300, false, 0);
    EXPECT_GE(small.box[6].bottom - small.box[6].top - 11, 26);
}

TEST(EvaluationScales, HistogramScalesOfTheExamples)
{
    // 35 % of the samples in the tallest class on the designed screen (plot height 63):
    // S = 38 / 35, s0 = 4, grown to 12; labels 12, 24, 36.
    std::array<double, 14> H{};
    H[3] = 350;
    const HistogramScale sc = ComputeHistogramScale(H, 1000, 63);
    ASSERT_TRUE(sc.drawn);
    EXPECT_FALSE(sc.empty);
    EXPECT_EQ(sc.Pmax, 35);
    EXPECT_EQ(sc.s0, 4);
    EXPECT_EQ(sc.steps.step, 12);
    EXPECT_EQ(sc.steps.labels, (std::vector<long long>{12, 24, 36}));

    // All classes 0: the scale of one sample, 380 pixels per percent, no label.
    const HistogramScale empty = ComputeHistogramScale({}, 1000, 63);
    EXPECT_TRUE(empty.drawn);
    EXPECT_TRUE(empty.empty);
    EXPECT_DOUBLE_EQ(empty.S, 380);
    EXPECT_TRUE(empty.steps.labels.empty());
    // ... and with no samples the box stays empty; so does a class above the samples.
    EXPECT_FALSE(ComputeHistogramScale({}, 0, 63).drawn);
    H[3] = 1001;
    EXPECT_FALSE(ComputeHistogramScale(H, 1000, 63).drawn);
    // A plot height of 25 or less draws no scale (and does not hang).
    H[3] = 350;
    EXPECT_EQ(ComputeHistogramScale(H, 1000, 25).steps.step, 0);
}

TEST(EvaluationScales, DailyScalesOfTheExamples)
{
    // nearest(v + 0.5): even values stay, odd ones go up.
    EXPECT_EQ(DiagramTopValue(120), 120);
    EXPECT_EQ(DiagramTopValue(121), 122);
    // Raw 401 with K1 1.992: m 402, ymax 800.78, n 801, s0 100; 300 is the first step of
    // 11 pixels or more at S = 38 / 800.78; labels 300 and 600.
    const long long m = DiagramTopValue(401);
    EXPECT_EQ(m, 402);
    const double ymax = 1.992 * double(m);
    EXPECT_EQ(DailyStartStep(801), 100);
    const ScaleSteps steps = ComputeScaleSteps(38 / ymax, 100, 63);
    EXPECT_EQ(steps.step, 300);
    EXPECT_EQ(steps.labels, (std::vector<long long>{300, 600}));
    // A third: nearest(402 / 3 + 0.5) = nearest(134.5) = 134.
    EXPECT_EQ(DiagramTopValue(402.0 / 3.0), 134);

    // The table's bands, and the same pattern above 10000; never 0.
    const std::pair<long long, long long> bands[] = {
        {0, 1},         {10, 1},         {11, 2},         {16, 2},         {30, 3},        {40, 4},
        {50, 5},        {100, 10},       {200, 20},       {320, 40},       {500, 50},      {1000, 100},
        {2000, 200},    {3200, 400},     {5000, 500},     {10000, 1000},   {10001, 2000},  {20000, 2000},
        {32000, 4000},  {50000, 5000},   {100000, 10000}, {150000, 20000}, {300000, 40000}, {500000, 50000},
        {1000000, 100000}, {65536, 10000}, {3000000000000LL, 400000000000LL}};
    for (auto [n, s0] : bands)
        EXPECT_EQ(DailyStartStep(n), s0) << n;
    EXPECT_GE(DailyStartStep(std::numeric_limits<long long>::max()), 1);
    // A huge top value still gives a scale that ends.
    const ScaleSteps big = ComputeScaleSteps(38.0 / 9.0e12, DailyStartStep(9000000000000LL), 63);
    EXPECT_GT(big.step, 0);
    EXPECT_LE(big.labels.size(), 5u);
}

// The footer on a page of 1200 dots per inch (q = 14): x = 840, y = 9156, lines 280 apart.
// Text metrics of a fixed face: a character half the font's pixels wide, a line 1.2 times
// its pixels high.
TEST(EvaluationPrint, FooterLinesNeverOverprintAndStayOnThePage)
{
    const auto width = [](int px, const QString& t) { return int(t.size()) * px / 2; };
    const auto height = [](int px) { return px * 6 / 5; };
    const QString path = QStringLiteral("Soubor dat :/home/technik/Mereni 2026/Rozvodna jih/vyvody 22 kV/HODONIN.DB1");
    const QStringList footer = {QString(), path, QStringLiteral("Datum tisku : 04.01.2027")};
    struct Case {
        const char* name;
        int pageHeight, fontPixels;
        std::vector<int> tops; // of every printed line
        int expectedPixels;
    };
    const Case cases[] = {
        // The record window's 11 q: the Part's three lines, the path whole on its line.
        {"fits as designed", 14031, 154, {9156, 9436, 9716}, 154},
        // The station window's size 30 (500 dots): 600 high lines 600 apart, the path on
        // three lines, the date below them.
        {"a font taller than the pitch", 14031, 500, {9156, 9756, 10356, 10956, 11556}, 500},
        // A landscape page: the font shrinks until the lines end above the page's bottom.
        {"too low for the page", 9921, 500, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FooterLayout l = LayoutPrintFooter(footer, 840, 9156, 280, 9921, c.pageHeight, c.fontPixels, width, height);
        std::vector<int> tops;
        QString printed;
        for (const FooterLine& line : l.lines) {
            tops.push_back(line.y);
            EXPECT_EQ(line.x, 840);
            EXPECT_LE(line.x + width(l.fontPixels, line.text), 9921 - 840) << line.text.toStdString();
            if (line.text.contains(QLatin1Char('/')) || line.text.contains(QLatin1Char(' ')))
                printed += line.text;
        }
        if (!c.tops.empty()) {
            EXPECT_EQ(tops, c.tops);
        }
        if (c.expectedPixels) {
            EXPECT_EQ(l.fontPixels, c.expectedPixels);
        }
        EXPECT_LE(l.lines.back().y + height(l.fontPixels), c.pageHeight);
        for (std::size_t i = 1; i < l.lines.size(); ++i)
            EXPECT_GE(l.lines[i].y - l.lines[i - 1].y, std::max(280, height(l.fontPixels))) << "no overprint";
        EXPECT_TRUE(printed.contains(path)) << printed.toStdString();
        // Pieces of the path end after a '/' or a blank: the file name stays whole.
        EXPECT_TRUE(std::any_of(l.lines.begin(), l.lines.end(),
                                [](const FooterLine& line) { return line.text.endsWith(QStringLiteral("HODONIN.DB1")); }));
    }
    const FooterLayout shrunk = LayoutPrintFooter(footer, 840, 9156, 280, 9921, 9921, 500, width, height);
    EXPECT_LT(shrunk.fontPixels, 500);
    EXPECT_GT(shrunk.fontPixels, 100) << "shrinks only as far as it must";

    // A word wider than the page is cut where it must be.
    const FooterLayout cut = LayoutPrintFooter({QString(40, QLatin1Char('x'))}, 10, 0, 10, 100, 1000, 10, width, height);
    ASSERT_EQ(cut.lines.size(), 3u);
    EXPECT_EQ(cut.lines[0].text.size(), 16);
    EXPECT_EQ(cut.lines[2].text.size(), 8);
}

TEST(EvaluationPrint, ScaleOfThePage)
{
    EXPECT_EQ(PrintScale(2480, 3508), 3);
    EXPECT_EQ(FooterFontSize(3), 24);
    EXPECT_EQ(FooterFontPixels(3), 33);
    EXPECT_EQ(PrintScale(4960, 7016), 7);
    EXPECT_EQ(FooterFontSize(7), 56);
    EXPECT_EQ(PrintScale(600, 800), 1); // never 0
}
