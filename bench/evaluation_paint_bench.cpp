// Times the page of a full record (every class and slot filled, an 80-character note,
// both icons) drawn by the evaluation painter on a picture of the designed size, against
// a replay of the same page's QPainter calls made directly, in one run:
//     QT_QPA_PLATFORM=offscreen build/default/bench/evaluation_paint_bench [runs]
// The painting must cost at most 1.5 times the replay, and its median stay under a
// 16 ms frame.
#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_icons.h"
#include "evaluation/evaluation_paint.h"

#include "core/configuration.h"
#include "core/language_texts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds a record in which every drawn value is in range, so the page has curves and bars rather
// than Lo or Hi marks. Phase values stay below the limit of 254 (maxima 140, 180 and 220, diagram
// at most 20 + 200 + 3 = 223) and sums below 782 (both the maximum and the last diagram slot are
// 600).
DataRecord fullRecord()
{
    DataRecord r;
    r.setIdentification(QStringLiteral("0007 Vyvod Nadrazni"));
    r.setPrimaryCurrent(400);
    r.setSerialNumber(1400);
    r.setPeriodStart(0x2A610000u);
    r.setPeriodEnd(0x2A6C7460u);
    r.setDailyDiagramDate(0x2A6B0000u);
    r.setSumMaximumTime(0x2A655A80u);
    r.setHistogramSamples(20000);
    r.setNote(QString(80, QLatin1Char('N')));
    for (int p = 1; p <= 3; ++p) {
        r.setPhaseMaximum(p, std::uint16_t(100 + 40 * p));
        r.setPhaseMaximumTime(p, 0x2A625000u + std::uint32_t(p) * 0x10000u);
        for (int c = 1; c <= 14; ++c)
            r.setPhaseHistogram(p, c, 100.0 + 50 * c + p);
    }
    r.setSumMaximum(600);
    for (int row = 1; row <= 5; ++row)
        for (int j = 1; j <= 25; ++j)
            r.setDailyDiagram(row, j, std::uint16_t(row <= 3 ? 20 + 8 * j + row : 100 + 20 * j));
    r.setDiscardedMark(1);
    return r;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; for an
// even count it returns the upper of the two middle values, the 101st of 200.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // An argument that is not a number counts as 0 and is raised to 3, so the medians always have
    // values.
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 200;
    QStringList texts;
    for (int i = 0; i < kLanguageTextCount; ++i)
        texts << QStringLiteral("Text %1").arg(i);
    // Must precede EvaluationTexts::FromLanguage, which takes the page's texts from here; numbered
    // dummies stand in for a language file.
    languageTexts().SetLines(texts);

    Tdataparam1 config(QStringLiteral("/nonexistent/"));
    for (auto& row : config.CurveStyles)
        row.fill(2);
    for (auto& row : config.CurveGrid)
        row.fill(1);
    DataRecord record = fullRecord();
    EvaluationView view;
    // The view keeps only pointers, so record and config have to outlive every painting below.
    view.record = &record;
    view.config = &config;
    view.ChainPosition = 3;
    view.ChainCount = 3;
    view.linkMark = 1;
    view.markedIcon = MarkedRecordIcon();
    view.discardedIcon = DiscardedRecordIcon();
    const EvaluationTexts pageTexts = EvaluationTexts::FromLanguage();

    QImage image(628, 400, QImage::Format_RGB32);
    // An untimed first painting records the painter calls for the replay. The inner block ends the
    // QPainter before the next one opens on the same image.
    std::vector<PaintOp> ops;
    {
        QPainter p(&image);
        PainterCanvas canvas(p, &ops);
        EvaluationPainter(canvas, view, pageTexts).PaintEvaluation();
    }

    std::vector<double> paint, replay;
    // Painting and replay alternate within each round, so a change in the machine's load falls on
    // both series alike.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        {
            QPainter p(&image);
            // Without the list of operations this canvas records nothing, which keeps the cost of
            // recording out of the timing.
            PainterCanvas canvas(p);
            EvaluationPainter(canvas, view, pageTexts).PaintEvaluation();
        }
        paint.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        {
            QPainter p(&image);
            ReplayPaintOps(p, ops);
        }
        replay.push_back(t.nsecsElapsed() / 1e6);
    }
    const double mp = median(paint);
    const double mr = median(replay);
    std::printf("page of a full record, 628 x 400, %d runs, %zu painter calls\n", runs, ops.size());
    std::printf("  paint   median %.3f ms\n", mp);
    std::printf("  replay  median %.3f ms\n", mr);
    std::printf("  ratio   %.2f (at most 1.5)\n", mp / mr);
    // Both limits must hold: with a replay of 4 ms the painting may take 6 ms, but with 12 ms the
    // ratio would allow 18 and the frame limit of 16 decides. The exit code carries the verdict.
    const bool ok = mp <= 1.5 * mr && mp < 16.0;
    std::printf("%s\n", ok ? "OK" : "TOO SLOW");
    return ok ? 0 : 1;
}
