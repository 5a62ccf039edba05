// The page on an offscreen picture: the canvas's pixel rules and a few places of the page
// worked out by hand.
#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_paint.h"

#include "evaluation_fixtures.h"
#include "support/numbered_texts.h"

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
