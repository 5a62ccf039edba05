// The station evaluation page on a recording canvas (where it differs from the record
// evaluation page), the statistics panel's figures, and the loading of chosen stations
// from a data file through its index table.
#include "stations/station_evaluation.h"

#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_commands.h"
#include "evaluation/evaluation_fixtures.h"

#include "platform/dialogs.h"
#include "store/data_file.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "store/store_fixtures.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace evaltest;
using Op = RecordingCanvas::Op;

namespace {

// --- the statistics panel ----------------------------------------------------------------

TEST(StationStatistics, FiguresAndTheirTexts)
{
    // The texts are compared with their leading blanks: means are six characters wide and the
    // ampere-hours eleven. A changed width would shift the figures in the panel.
    struct Case {
        const char* what;
        std::function<void(DataRecord&)> setUp;
        const char* mean1;
        const char* mean2;
        const char* mean3;
        const char* sum;
        const char* measured;
        const char* kAh;
        const char* unmeasuredLine;
    };
    // Phase 1 lies wholly in the class centred at 55 %, so 0.55 × 400 = 220.0 A. Phase 3 gives
    // (1000 × 5 + 500 × 15) / 1500 = 8.33 %, or 33.3 A, and the sum is 253.3 A. The raw sum times
    // 1.992 is 5976000: divided by 1440 it gives 4150.0 A, divided by 60000 it gives 99.600 kAh.
    // 36 of 1440 samples are 2.5 %.
    auto base = [](DataRecord& r) {
        r.setPrimaryCurrent(400);
        r.setHistogramSamples(1440);
        r.setUnmeasuredSamples(36);
        r.setUnsuppliedSamples(12);
        r.setRawSampleSum(3000000); // K1 = 1.992: 99.6 kAh, 4150 A over 1440 samples
        r.setPhaseHistogram(1, 6, 1440); // 50 to 60 %: 55 % of 400 A
        r.setPhaseHistogram(2, 14, 1440); // above 130 %: in no mean
        r.setPhaseHistogram(3, 1, 1000);  // 1000 at 5 % and 500 at 15 %: 8.33 % of 400 A
        r.setPhaseHistogram(3, 2, 500);
    };
    // With no histogram samples the measured mean and the percentage have no divisor and become
    // "---". The phase means stay, because they are weighted by each phase's own class counts. An
    // empty record has nothing to weight and shows 0.0 instead.
    const Case cases[] = {
        {"the worked figures", base, " 220.0", "   0.0", "  33.3", " 253.3", "4150.0", "     99.600",
         "Nemereno vzorku : 36,  2.5%"},
        {"no histogram samples",
         [&](DataRecord& r) {
             base(r);
             r.setHistogramSamples(0);
         },
         " 220.0", "   0.0", "  33.3", " 253.3", "---", "     99.600", "Nemereno vzorku : 36, ---"},
        {"an empty record", [](DataRecord&) {}, "   0.0", "   0.0", "   0.0", "   0.0", "---", "      0.000",
         "Nemereno vzorku : 0, ---"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DataRecord r;
        k.setUp(r);
        // The scale comes from the record itself here, so the expected figures also check that a
        // primary current of 400 A leads to the factor 1.992.
        const StationStatistics s = ComputeStationStatistics(r, CurrentScale::ForRecord(r).RecordCurrentScale);
        const StationStatisticsTexts t = FormatStationStatistics(s);
        EXPECT_EQ(t.mean[0], QLatin1String(k.mean1));
        EXPECT_EQ(t.mean[1], QLatin1String(k.mean2));
        EXPECT_EQ(t.mean[2], QLatin1String(k.mean3));
        EXPECT_EQ(t.meanSum, QLatin1String(k.sum));
        EXPECT_EQ(t.measuredMean, QLatin1String(k.measured));
        EXPECT_EQ(t.kiloAmpereHours, QLatin1String(k.kAh));
        EXPECT_EQ(t.unmeasuredLine, QLatin1String(k.unmeasuredLine));
    }
    DataRecord r;
    base(r);
    // The two lines checked below are plain sample counts and do not depend on the scale, which is
    // why a literal will do.
    const StationStatisticsTexts t = FormatStationStatistics(ComputeStationStatistics(r, 1.992));
    EXPECT_EQ(t.unsuppliedLine, QStringLiteral("Celkovy poc. vz. bez napajeni : 12"));
    EXPECT_EQ(t.samplesLine, QStringLiteral("Celkovy pocet vzorku HI : 1440"));
}

// --- the page ----------------------------------------------------------------------------

class StationPage : public ::testing::Test {
protected:
    // Language texts are replaced by numbered ones beginning with T and a digit. One that reaches
    // the page is then easy to recognise, which the check for the page's own Czech texts relies
    // on.
    StationPage() { testsupport::useNumberedTexts(); }

    // Paints one page and also stores its box rectangles in boxes. A test must therefore paint
    // before it reads boxes, and a later call overwrites them. Helpers such as inBox return
    // pointers into the returned canvas, so it has to be kept while they are used.
    RecordingCanvas paint(const EvaluationView& v, bool statistics = false, int clientW = 0, int clientH = 0)
    {
        RecordingCanvas c;
        EvaluationPainter p(c, v, StationEvaluationTexts(statistics), StationEvaluationLook(statistics, clientW, clientH));
        p.PaintEvaluation();
        boxes = p.BoxRects;
        return c;
    }
    // The tallest filled bar in box b.
    static int tallestBar(const RecordingCanvas& c, const BoxRect& b)
    {
        // Button face and white fills are the ground of the page and the boxes, not bars. A result
        // of 0 means that no bar was drawn.
        int h = 0;
        for (const Op* op : inBox(c, b, Op::Fill))
            if (op->state.brush != ButtonFace && op->state.brush != White)
                h = std::max(h, op->y2 - op->y1);
        return h;
    }

    std::unique_ptr<Tdataparam1> config = makeConfig();
    BoxRectArray boxes{};
};

TEST_F(StationPage, FixedColumnsAndTheBackgroundOverTheBoxesOnly)
{
    DataRecord r = fullRecord();
    const RecordingCanvas c = paint(viewOf(r, *config, 1000, 447));
    // Boxes 6 to 9 are the histogram column and 10 to 13 the diagram column. Both stay 250 wide
    // with one pixel between them although the view is 1000 wide, while box 1 still reaches to
    // 990.
    for (int k = 2; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(boxes[std::size_t(k + 4)].left, 120);
        EXPECT_EQ(boxes[std::size_t(k + 4)].right, 370);
        EXPECT_EQ(boxes[std::size_t(k + 8)].left, 371);
        EXPECT_EQ(boxes[std::size_t(k + 8)].right, 621);
    }
    EXPECT_EQ(boxes[1].right, 990);
    // The button face from box 2's top-left to box 13's right edge and 10 below it.
    ASSERT_FALSE(c.ops.empty());
    // The background has to be the first operation, since painted later it would cover the boxes
    // and their texts.
    const Op& bg = c.ops.front();
    EXPECT_EQ(bg.kind, Op::Rectangle);
    EXPECT_EQ(bg.state.brush, ButtonFace);
    EXPECT_EQ((std::array{bg.x1, bg.y1, bg.x2, bg.y2}), (std::array{1, 96, 621, 395 + 10}));
    // The Czech headings and labels.
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("MAXIMA [A]"), 3 + 2, 81 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Histogramy F1,F2,F3| DD Suma Akt"), 123 + 2, 81 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Denni diagramy F1,F2,F3| DD Suma MAX"), 374 + 2, 81 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("F1"), 6, 98));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Suma"), 6, 321 + 2));
    EXPECT_NE(c.findText(QStringLiteral("%Ijm")), nullptr);
    for (const Op* op : c.texts())
        EXPECT_FALSE(op->text.startsWith(QLatin1Char('T')) && op->text.size() > 1 && op->text[1].isDigit())
            << "a language text: " << op->text.toStdString();
}

TEST_F(StationPage, MaximumBoxLinesFromRowHeights61And76)
{
    DataRecord r = plainRecord();
    r.setPhaseInfluence(1, 7);
    r.setPhaseMaximumMinutes(1, 12);
    r.setPhaseMaximumDuration(1, 9);
    struct Case {
        int H; // row height (H - 145) / 4
        std::int32_t serial;
        bool nMax, tMax;
    };
    // The row heights are 60, 61, 75, 76 and 76. The n MAX line appears from 61. The t MAX line
    // needs 76 and also a serial number above 1300: at 449 the record numbered 1300 does not get
    // it and 1301 does.
    const Case cases[] = {{385, 1301, false, false}, {389, 1301, true, false}, {445, 1301, true, false},
                          {449, 1300, true, false},  {449, 1301, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.H);
        r.setSerialNumber(k.serial);
        const RecordingCanvas c = paint(viewOf(r, *config, 636, k.H));
        const int T = 96;
        // This line is present at each of the heights, which shows that the box itself was drawn
        // and that only the two lines below it depend on the space.
        EXPECT_TRUE(hasTextAt(c, QStringLiteral("Ovliv    : 7"), 6, T + 35));
        EXPECT_EQ(hasTextAt(c, QStringLiteral("n MAX : 12 min"), 6, T + 46 + 2), k.nMax);
        EXPECT_EQ(hasTextAt(c, QStringLiteral("t  MAX : 9 min"), 6, T + 59 + 2), k.tMax);
    }
}

TEST_F(StationPage, AnOverfullHistogramIsDrawnWithLabelsAbove100)
{
    DataRecord r = plainRecord();
    r.setHistogramSamples(100);
    r.setPhaseHistogram(1, 3, 150); // the tallest class holds more than the samples
    const RecordingCanvas c = paint(viewOf(r, *config));
    const std::vector<const Op*> texts = inBox(c, boxes[6], Op::Text);
    // 150 samples in one class out of 100 make 150 %, so the axis has to go beyond 100. Its labels
    // are recognised by their left edge, 10 from the box; the largest number among them is taken.
    int top = 0;
    for (const Op* op : texts) {
        bool ok = false;
        const int v = op->text.trimmed().toInt(&ok);
        if (ok && op->x1 == boxes[6].left + 10)
            top = std::max(top, v);
    }
    EXPECT_GT(top, 100) << "axis labels beyond 100";
    EXPECT_GT(tallestBar(c, boxes[6]), 0);
    // Class labels i × 10 in size 6, without blanks, along the axis below the box's
    // bars. A class is narrower than three digits: from 130 (the overflow class) leftwards
    // a label that would come nearer than a blank to the next one is left out.
    RecordingCanvas measure;
    // The width of a blank is measured in the same font size as the labels, so the spacing check
    // follows the canvas's own metrics and needs no fixed number.
    measure.setFontSize(6);
    const int blank = measure.textWidth(QStringLiteral(" "));
    std::vector<const Op*> labels;
    // Three conditions pick out the class labels: font size 6, within the lowest 30 pixels, and
    // more than 30 from the left, which leaves out the percentage labels at 10.
    for (const Op* op : texts)
        if (op->state.fontSize == 6 && op->y1 > boxes[6].bottom - 30 && op->x1 > boxes[6].left + 30)
            labels.push_back(op);
    // Asserted because back() on an empty list is undefined. Labels may be missing where space is
    // short, so a minimum is required instead of one for each class.
    ASSERT_GE(labels.size(), 7u);
    EXPECT_EQ(labels.back()->text, QStringLiteral("130"));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        bool ok = false;
        EXPECT_EQ(labels[i]->text.toInt(&ok) % 10, 0) << labels[i]->text.toStdString();
        EXPECT_TRUE(ok) << labels[i]->text.toStdString();
        if (i > 0)
            EXPECT_GE(labels[i]->x1 - labels[i - 1]->x2, blank) << labels[i]->text.toStdString();
    }
    // The record evaluation page leaves such a box empty.
    RecordingCanvas plain;
    // The same view is painted with the language texts and without the station look, to show that
    // accepting more than 100 % belongs to the station page.
    EvaluationPainter p(plain, viewOf(r, *config), EvaluationTexts::FromLanguage());
    p.PaintEvaluation();
    EXPECT_EQ(tallestBar(plain, p.BoxRects[6]), 0);
}

TEST_F(StationPage, EachPhaseDiagramHasItsOwnScale)
{
    DataRecord r = plainRecord();
    for (int j = 1; j <= 25; ++j) {
        r.setDailyDiagram(1, j, 200);
        r.setDailyDiagram(2, j, 20); // a tenth of phase 1
    }
    const RecordingCanvas c = paint(viewOf(r, *config));
    // First it is made sure that a bar exists, otherwise the equality below would also hold for
    // two empty boxes. With a common scale phase 2, with 20 against 200, would reach a tenth of
    // the height; with its own it is as tall as phase 1.
    EXPECT_GT(tallestBar(c, boxes[11]), 0);
    EXPECT_EQ(tallestBar(c, boxes[11]), tallestBar(c, boxes[10]));
    // Hour labels in size 6.
    for (const Op* op : inBox(c, boxes[10], Op::Text)) {
        if (op->text == QLatin1String("12")) {
            EXPECT_EQ(op->state.fontSize, 6);
        }
    }
}

TEST_F(StationPage, TitlesOfTheSumDiagrams)
{
    DataRecord r = fullRecord();
    // The view is changed step by step and painted again. ThirdSumsFlag is still 1 when
    // DailyDiagramMode becomes 1 and 2, so the titles of those modes have to appear with the flag
    // set.
    EvaluationView v = viewOf(r, *config);
    EXPECT_NE(paint(v).findText(QStringLiteral("Suma Akt.")), nullptr);
    v.ThirdSumsFlag = 1;
    const RecordingCanvas c = paint(v);
    EXPECT_NE(c.findText(QStringLiteral("1/3Sumy Ak")), nullptr);
    EXPECT_NE(c.findText(QStringLiteral("1/3Sumy")), nullptr);
    v.DailyDiagramMode = 1;
    EXPECT_NE(paint(v).findText(QStringLiteral("Soucet f1+2+3")), nullptr);
    v.DailyDiagramMode = 2;
    EXPECT_NE(paint(v).findText(QStringLiteral("f1, f2, f3")), nullptr);
}

TEST_F(StationPage, TheBandsPlacesAndA41CharacterNote)
{
    DataRecord r = fullRecord();
    const QString note = QString(40, QLatin1Char('a')) + QLatin1Char('Z');
    r.setNote(note);
    const RecordingCanvas c = paint(viewOf(r, *config));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Identifikace"), 3, 5));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Od / do"), 3, 25));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Poznamka"), 3, 45));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Primar"), 293, 5));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Dat.DD"), 293, 25));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("v.c.OXA"), 413, 5));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Zaznam"), 413, 25));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Vyvod 7"), 73 + 2, 5 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("400"), 338 + 2, 5 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("1400"), 468 + 2, 5 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("2 / 3"), 468 + 2, 25 + 2));
    EXPECT_TRUE(hasTextAt(c, QString(40, QLatin1Char('a')), 73 + 2, 45 + 2));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Z"), 73 + 2, 60 + 2));
}

TEST_F(StationPage, TheStatisticsPanelTakesColumns2And3)
{
    DataRecord r = fullRecord();
    // All samples are put into class 6, whose centre is 55 %. With a primary current of 400 A this
    // makes the mean 220.0 however many samples there are, and that text is searched for below.
    for (int c = 1; c <= 14; ++c)
        r.setPhaseHistogram(1, c, c == 6 ? 100 : 0);
    EvaluationView v = viewOf(r, *config);
    const RecordingCanvas c = paint(v, true, 628, 400);
    // The rectangle is derived from the boxes stored by the paint just above, so the two lines
    // cannot change places.
    const BoxRect panel = StationStatisticsPanelRect(boxes, false, 628, 400);
    EXPECT_EQ(panel, (BoxRect{373, 98, 624, 398}));

    // In order: background, green area, headings, maxima, means, panel lines, band.
    auto indexOf = [&](auto pred) {
        for (std::size_t i = 0; i < c.ops.size(); ++i)
            if (pred(c.ops[i]))
                return int(i);
        return -1;
    };
    const int green = indexOf([](const Op& op) { return op.kind == Op::Fill && op.state.brush == Lime; });
    const int heading = indexOf([](const Op& op) { return op.text == QLatin1String("MAXIMA [A]"); });
    const int maximum = indexOf([](const Op& op) { return op.text == QLatin1String("F1"); });
    const int mean = indexOf([](const Op& op) { return op.text == QLatin1String(" 220.0"); });
    const int kAh = indexOf([](const Op& op) { return op.text == QLatin1String("Amperhodiny suma [kAh]:"); });
    const int band = indexOf([](const Op& op) { return op.text == QLatin1String("Identifikace"); });
    // Operation 0 is the button face background and the green area follows directly, so that
    // headings and figures are painted on top of it.
    EXPECT_EQ(green, 1);
    EXPECT_EQ((std::array{c.ops[1].x1, c.ops[1].y1, c.ops[1].x2, c.ops[1].y2}), (std::array{373, 98, 624, 398}));
    EXPECT_LT(green, heading);
    EXPECT_LT(heading, maximum);
    EXPECT_LT(maximum, mean);
    EXPECT_LT(mean, kAh);
    EXPECT_LT(kAh, band);

    EXPECT_NE(c.findText(QStringLiteral("Z Histogramu F1,F2,F3") + QString(17, QLatin1Char(' '))), nullptr);
    EXPECT_EQ(c.findText(QStringLiteral("Denni diagramy F1,F2,F3| DD Suma MAX")), nullptr);
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("prum z Hi [A]"), 125, 98));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral(" 220.0"), 222, 100));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("prum namer[A]"), 125, 321 + 20));
    EXPECT_TRUE(hasTextAt(c, QStringLiteral("Celkovy pocet vzorku HI : 1000"), 378, 98 + 38));
    const Op* line = c.findText(QStringLiteral("Celkovy poc. vz. bez napajeni : 0"));
    // Asserted before the pointer is used. The panel line has the button face behind it, not the
    // green of the area it lies on.
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->state.brush, ButtonFace);
    EXPECT_EQ(line->state.fontSize, 10);
    EXPECT_FALSE(line->state.bold);
    // No histogram and no diagram while the panel is shown, whatever the modes say.
    v.DailyDiagramMode = 2;
    v.ThirdSumsFlag = 1;
    // Both settings would give diagram titles on the page without the panel; here neither those
    // nor the axis texts may appear.
    const RecordingCanvas d = paint(v, true, 628, 400);
    for (const char* t : {"f1", "f1, f2, f3", "1/3Sumy Ak", "%Ijm", "[A]"})
        EXPECT_EQ(d.findText(QLatin1String(t)), nullptr) << t;
}

TEST(StationPrinting, FooterLinesAndSize)
{
    // The folder and file name are joined as they are, so the folder has to bring its closing
    // slash. The first of the three lines is left empty.
    const std::array<QString, 3> f = StationPrintFooter(QStringLiteral("/data/"), QStringLiteral("OXA1.DB1"), QDate(2027, 1, 3));
    EXPECT_EQ(f[0], QString());
    EXPECT_EQ(f[1], QStringLiteral("Soubor dat :/data/OXA1.DB1"));
    EXPECT_EQ(f[2], QStringLiteral("Datum tisku : 03.01.2027"));
    // The height grows with the resolution: 30 / 72 × 600 = 250, so the footer keeps its size on
    // paper.
    EXPECT_EQ(StationFooterPixels(72), 30);
    EXPECT_EQ(StationFooterPixels(600), 250);
    // The page is scaled by the layout's full width: a page 2000 wide gets 2, not 3.
    EXPECT_EQ(PrintScale(2000, 3000), 2);
}

// --- stations and their records ----------------------------------------------------------

class StationLoading : public ::testing::Test {
protected:
    StationLoading() : useDialogs(dialogs)
    {
        testsupport::useNumberedTexts();
        // Records 0 and 2 of station 7, record 1 of station 12.
        testsupport::writeFile(tmp.file(QStringLiteral("ST.DB1")),
                               storetest::dataFileBytes({{QStringLiteral("0007 T1 Čej")}, {QStringLiteral("0012 T2 ŠKO")},
                                                         {QStringLiteral("0007 T1 Čej")}}));
        // The data file must be named before the opening steps run, since they open it and supply
        // the index table that the tests look stations up in.
        store.setDataFile(tmp.folder(), QStringLiteral("ST.DB1"));
        EXPECT_TRUE(store.OpeningSteps());
        // Station 7 stands in the list once although the file holds two of its records, and the
        // last identification has no record at all.
        chosen = {QStringLiteral("0007 T1 Čej"), QStringLiteral("0012 T2 ŠKO"), QStringLiteral("0099 gone")};
    }
    StationSources sources()
    {
        StationSources s;
        s.data = &data;
        s.index = [this] { return &store.indexTable(); };
        s.chosenCount = [this] { return int(chosen.size()); };
        // Grid rows count from 1 and the list from 0, so row 1 is chosen[0]. A row outside the
        // list gives an empty identification instead of reading past its end, which happens once a
        // test shortens the list.
        s.chosenIdentification = [this](int r) { return r >= 1 && r <= int(chosen.size()) ? chosen[r - 1] : QString(); };
        s.warn = [this](const QString& t) { warnings << t; };
        return s;
    }

    testsupport::TempFolder tmp;
    // The order of these members matters: dialogs comes before the scope that installs it, and
    // links and data come before the objects that hold references to them. Destruction runs the
    // other way round.
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs useDialogs;
    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    QStringList chosen;
    QStringList warnings;
};

TEST_F(StationLoading, TheLastRecordOfEachStationAndAMissingOne)
{
    StationBrowse b(sources());
    // The row is set by the caller; loading reads it and does not move it.
    b.StationGridRow = 1;
    EXPECT_EQ(b.LoadStationRecord(), StationLoad::Shown);
    // The shown record is a pointer to the data file's current record, not a copy, so the next
    // station loaded changes what it points to.
    EXPECT_EQ(b.ShownRecord, &data.CurrentRecord);
    EXPECT_EQ(data.ChainIdentification, QStringLiteral("0007 T1 Čej"));
    // The index leads to the last record of the station. Records are numbered from 0, so station 7
    // with records 0 and 2 stands at record 2, which is position 2 of 2 in its chain, with record
    // 0 before it and -1 for none after it.
    EXPECT_EQ(data.CurrentRecordNumber, 2);
    EXPECT_EQ(data.ChainCount, 2);
    EXPECT_EQ(data.ChainPosition, 2);
    EXPECT_EQ(data.NextRecord, -1);
    EXPECT_EQ(data.PreviousRecord, 0);
    EXPECT_EQ(data.CurrentRecord.InstantaneousSum(), 2) << "record 2's tag";

    // Moving to a station also loads it, so the data file's position is already the new one when
    // the call returns.
    EXPECT_TRUE(b.NextStation());
    EXPECT_EQ(b.StationGridRow, 2);
    EXPECT_EQ(data.CurrentRecordNumber, 1);
    EXPECT_EQ(data.ChainPosition, 1);
    EXPECT_TRUE(warnings.isEmpty());

    // Not in the data file: the warning, nothing shown, the data file's chain untouched.
    EXPECT_TRUE(b.NextStation());
    EXPECT_EQ(b.lastLoad, StationLoad::NotFound);
    EXPECT_EQ(b.ShownRecord, nullptr);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Identifikace 0099 gone nenalezena !")});
    EXPECT_EQ(data.ChainIdentification, QStringLiteral("0012 T2 ŠKO"));
    EXPECT_EQ(data.CurrentRecordNumber, 1);
    EXPECT_EQ(data.CurrentRecord.InstantaneousSum(), 1);

    // The end of the list; the bounds follow the count at each step.
    EXPECT_FALSE(b.NextStation());
    EXPECT_EQ(b.StationGridRow, 3);
    chosen.removeLast();
    chosen.removeLast();
    // The list now has one station while the row is still 3. Going back is allowed and gives row
    // 2, which is still beyond the end; going forward from there is refused, since 2 is not below
    // the count of 1. Another step back reaches row 1 and shows it.
    EXPECT_TRUE(b.PreviousStation());
    EXPECT_EQ(b.StationGridRow, 2);
    EXPECT_FALSE(b.NextStation());
    EXPECT_TRUE(b.PreviousStation());
    EXPECT_EQ(b.StationGridRow, 1);
    EXPECT_EQ(b.lastLoad, StationLoad::Shown);
    EXPECT_FALSE(b.PreviousStation());
}

TEST_F(StationLoading, NoDataFileShowsNothing)
{
    data.Close();
    store.indexTable().close();
    StationSources s = sources();
    // A null index has to be accepted and reported as not found, without being used for a lookup.
    s.index = [] { return nullptr; };
    StationBrowse b(std::move(s));
    b.StationGridRow = 1;
    EXPECT_EQ(b.LoadStationRecord(), StationLoad::NotFound);
    EXPECT_EQ(b.ShownRecord, nullptr);
}

} // namespace
