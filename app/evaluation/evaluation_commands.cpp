#include "evaluation/evaluation_commands.h"

#include "evaluation/evaluation_canvas.h"

#include "store/data_file.h"
#include "store/link_file.h"

#include "core/language_texts.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <cmath>

MarkOutcome SetRecordMark(hakuj& links, std::int32_t n, bool on)
{
    if (!links.IsOpen)
        return MarkOutcome::Unchanged;
    const LinkEntry before = links.Entry;
    const std::int32_t beforeNumber = links.EntryNumber;
    links.Read(n);
    if (links.Status != 0) {
        links.Entry = before;
        links.EntryNumber = beforeNumber;
        return MarkOutcome::Failed;
    }
    const LinkEntry read = links.Entry;
    if (((read.mark & 1) != 0) == on)
        return MarkOutcome::Unchanged;
    links.Entry.mark = on ? std::uint8_t(read.mark | 1) : std::uint8_t(read.mark & ~1);
    links.Write(n);
    if (links.Status == 0)
        links.Flush();
    if (links.Status != 0) {
        links.Entry = read;
        return MarkOutcome::Failed;
    }
    return MarkOutcome::Written;
}

MarkOutcome SetRecordDiscarded(dbfOXA& data, std::int32_t n, bool on)
{
    DataRecord& r = data.CurrentRecord;
    const std::uint8_t before = r.DiscardedMark();
    if (((before & 1) != 0) == on)
        return MarkOutcome::Unchanged;
    r.setDiscardedMark(on ? std::uint8_t(before | 1) : std::uint8_t(before & ~1));
    data.WriteBackChecked(n);
    if (data.Status != 0) {
        r.setDiscardedMark(before);
        return MarkOutcome::Failed;
    }
    return MarkOutcome::Written;
}

std::uint8_t NextDailyDiagramMode(std::uint8_t mode) { return mode == 0 ? 1 : mode == 1 ? 2 : 0; }

QString ThirdSumsCaption(std::uint8_t thirdSums, bool atCreation)
{
    if (thirdSums == 1)
        return lt(1180);
    return atCreation ? lt(1151) : lt(1203);
}

QString DailyDiagramModeCaption(std::uint8_t mode, bool atCreation)
{
    switch (mode) {
    case 1: return lt(1204);
    case 2: return lt(1205);
    default: return atCreation ? lt(1152) : lt(1206);
    }
}

double ReferenceCurrentFromText(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.left(10).trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int PrintScale(int pw, int ph) { return std::max(1, std::min(pw / PrintLayoutWidth, ph / PrintLayoutWidth)); }

PrintedPage PrintEvaluationPage(QPainter& painter, int pw, int ph, const EvaluationView& view, const EvaluationTexts& texts,
                                const QString footer[3], const EvaluationLook& look, int footerPixels)
{
    PrintedPage page;
    page.q = PrintScale(pw, ph);
    const int q = page.q;
    painter.save();
    painter.scale(q, q);
    {
        PainterCanvas canvas(painter);
        EvaluationPainter p(canvas, view, texts, look);
        p.PaintEvaluation();
        page.BoxRects = p.BoxRects;
    }
    painter.restore();

    // The footer in device pixels, black on the white page.
    QFont font(EvaluationFontFamily());
    font.setPixelSize(footerPixels > 0 ? footerPixels : FooterFontPixels(q));
    painter.setFont(font);
    painter.setPen(QColor(Qt::black));
    const QFontMetrics fm = painter.fontMetrics();
    const BoxRectArray b = ComputeEvaluationLayout(0, 0, true, 0).box;
    const int x = b[1].left * q;
    const int y = (b[5].bottom + 15) * q;
    for (int i = 0; i < 3; ++i)
        painter.drawText(QPoint(x, y + 20 * q * i + fm.ascent()), footer[i]);
    return page;
}
