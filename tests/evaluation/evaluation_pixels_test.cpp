// The page on an offscreen picture: the canvas's pixel rules and a few places of the page
// worked out by hand.
#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_paint.h"

#include "evaluation_fixtures.h"
#include "core/language_texts.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace evaltest;

namespace {

QImage render(const EvaluationView& v, QSize size = QSize(628, 400))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    PainterCanvas canvas(p);
    EvaluationPainter painter(canvas, v, EvaluationTexts::FromLanguage());
    painter.PaintEvaluation();
    p.end();
    if (!qEnvironmentVariable("OXA_TEST_ARTEFACTS").isEmpty())
        img.save(qEnvironmentVariable("OXA_TEST_ARTEFACTS") + QStringLiteral("/page.png"));
    return img;
}

} // namespace

TEST(EvaluationPixels, Page)
{
    testsupport::useNumberedTexts();
    auto c = makeConfig();
    DataRecord r = fullRecord();
    EvaluationView v = viewOf(r, *c);
    v.linkMark = 1;
    render(v);
}

TEST(EvaluationPixels, TheTextCellsOfARepaintAreThoseOfTheFirstPaint)
{
    // Widths are measured once per font and text: every paint fills the cells behind its
    // texts as wide as a fresh measurement on that device gives.
    testsupport::useNumberedTexts();
    auto c = makeConfig();
    DataRecord r = fullRecord();
    const EvaluationView v = viewOf(r, *c);
    for (int dpi : {96, 600}) {
        SCOPED_TRACE(dpi);
        QImage img(628, 400, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        std::vector<PaintOp> first, second;
        for (std::vector<PaintOp>* ops : {&first, &second}) {
            QPainter p(&img);
            PainterCanvas canvas(p, ops);
            EvaluationPainter(canvas, v, EvaluationTexts::FromLanguage()).PaintEvaluation();
        }
        ASSERT_EQ(first.size(), second.size());
        int texts = 0;
        QPainter p(&img);
        for (std::size_t i = 0; i < first.size(); ++i) {
            if (first[i].kind != PaintOp::Text)
                continue;
            ++texts;
            // The cell behind a text is filled just before it.
            ASSERT_GT(i, 0u);
            ASSERT_EQ(first[i - 1].kind, PaintOp::FillRect);
            EXPECT_EQ(second[i].text, first[i].text);
            EXPECT_EQ(second[i - 1].rect, first[i - 1].rect) << first[i].text.toStdString();
            p.setFont(first[i].font);
            EXPECT_EQ(first[i - 1].rect.width(), p.fontMetrics().horizontalAdvance(first[i].text))
                << first[i].text.toStdString();
        }
        EXPECT_GT(texts, 50);
    }
}

// The page in the program's Czech texts, printed and at the window's designed size, in
// every mode, with the primary current and with a reference current: no two texts run
// into one another (class labels of three digits, hour labels, captions, the panel).
TEST(EvaluationPixels, NoTwoTextsOfThePageRunTogether)
{
    ASSERT_EQ(LoadLanguageTexts(testsupport::programDir() + QLatin1Char('/'), 0), LanguageLoad::Loaded);
    auto c = makeConfig();
    DataRecord r = fullRecord();
    r.setIdentification(QString::fromUtf8("0007 T1 NOVÁ VES U H"));
    r.setNote(QString::fromUtf8("Měření po výměně transformátoru, vývod směr Mikulčice a Lužice, kabel 3x240 AlFe"));
    r.setSumMaximum(1842);
    QImage device(10, 10, QImage::Format_RGB32);
    for (int printing : {0, 1})
        for (int mode : {0, 1, 2})
            for (int thirds : {0, 1})
                for (double reference : {0.0, 250.0}) {
                    SCOPED_TRACE(testing::Message() << "printing " << printing << " mode " << mode << " thirds "
                                                    << thirds << " reference " << reference);
                    EvaluationView v = viewOf(r, *c);
                    v.PrintingFlag = std::uint8_t(printing);
                    v.DailyDiagramMode = std::uint8_t(mode);
                    v.ThirdSumsFlag = std::uint8_t(thirds);
                    v.UseReferenceCurrent = reference > 0 ? 1 : 0;
                    v.ReferenceCurrent = reference;
                    const QStringList faults =
                        textsRunTogether(paintedOps(v, EvaluationTexts::FromLanguage()), &device);
                    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
                }
    languageTexts().SetLines({});
}
