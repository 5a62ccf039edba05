/*
 * Carries out the evaluation window's commands on the objects it is handed. The two setters change
 * bit 0 of a mark in memory, write it, and put the old mark back when Status reports a failure.
 * Printing has two stages: the page is painted through PainterCanvas under a scaled painter, then
 * the footer is laid out and drawn in device pixels once the scale is undone. The footer's layout
 * gets its measuring as functions, so it needs no painter itself.
 */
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
    // Both are kept for a failed read. After a good read Entry stays on record n, even when the
    // mark is already right and nothing is written.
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
    // One test serves both calls: a failed write skips the flush and keeps its own Status, a good
    // write is judged by the flush.
    if (links.Status != 0) {
        links.Entry = read;
        return MarkOutcome::Failed;
    }
    return MarkOutcome::Written;
}

MarkOutcome SetRecordDiscarded(dbfOXA& data, std::int32_t n, bool on)
{
    // Nothing is read here, so CurrentRecord must already hold record n when this is called.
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

namespace {
// The pieces of text that fit `room` in turn: each the longest that fits and ends after a
// '/' or a blank, else the longest that fits (one character at least).
QStringList brokenToWidth(const QString& text, int room, const std::function<int(const QString&)>& width)
{
    QStringList pieces;
    QString rest = text;
    while (!rest.isEmpty()) {
        if (width(rest) <= room) {
            pieces << rest;
            break;
        }
        // Starting at one character makes every round shorten rest, so the loop ends however small
        // the room is. With one unit per character and room 5, "C:/ab/file" gives "C:/", "ab/" and
        // "file".
        int fits = 1;
        while (fits < rest.size() && width(rest.left(fits + 1)) <= room)
            ++fits;
        int cut = fits;
        while (cut > 1 && rest[cut - 1] != QLatin1Char('/') && rest[cut - 1] != QLatin1Char(' '))
            --cut;
        if (cut <= 1)
            cut = fits;
        pieces << rest.left(cut);
        rest = rest.mid(cut);
    }
    // An empty footer line still yields one empty piece and so keeps its row on the page.
    if (pieces.isEmpty())
        pieces << QString();
    return pieces;
}
} // namespace

FooterLayout LayoutPrintFooter(const QStringList& footer, int x, int y, int pitch, int pageWidth, int pageHeight,
                               int fontPixels, const std::function<int(int, const QString&)>& textWidth,
                               const std::function<int(int)>& lineHeight)
{
    const int room = std::max(1, pageWidth - 2 * x);
    FooterLayout l;
    // Each round breaks the lines anew, because a smaller font fits more text per line. A start of
    // 66 goes on to 59 and 53; at one pixel the layout is accepted even if it does not fit.
    for (int px = std::max(1, fontPixels);; px = std::min(px - 1, px * 9 / 10)) {
        l.fontPixels = std::max(1, px);
        l.lines.clear();
        const int height = lineHeight(l.fontPixels);
        const int step = std::max(pitch, height);
        int top = y;
        for (const QString& line : footer) {
            for (const QString& piece :
                 brokenToWidth(line, room, [&](const QString& t) { return textWidth(l.fontPixels, t); })) {
                l.lines.push_back({piece, x, top});
                top += step;
            }
        }
        if (l.fontPixels == 1 || l.lines.empty() || l.lines.back().y + height <= pageHeight)
            return l;
    }
}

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
    std::optional<QFontMetrics> measured;
    auto metrics = [&painter, &font, &measured](int px) -> const QFontMetrics& {
        if (!measured || font.pixelSize() != px) {
            font.setPixelSize(px);
            measured.emplace(font, painter.device());
        }
        return *measured;
    };
    // Only box 1's left and box 5's bottom are used, which depend neither on the columns nor on
    // the diagram mode. Box 5 ends at 639, so the footer starts at 654 q.
    const BoxRectArray b = ComputeEvaluationLayout(0, 0, true, 0).box;
    const FooterLayout l = LayoutPrintFooter(
        {footer[0], footer[1], footer[2]}, b[1].left * q, (b[5].bottom + 15) * q, 20 * q, pw, ph,
        footerPixels > 0 ? footerPixels : FooterFontPixels(q),
        [&metrics](int px, const QString& t) { return metrics(px).horizontalAdvance(t); },
        [&metrics](int px) { return metrics(px).height(); });
    font.setPixelSize(l.fontPixels);
    painter.setFont(font);
    painter.setPen(QColor(Qt::black));
    const QFontMetrics fm = painter.fontMetrics();
    // drawText places the baseline, so the ascent is added to the top of the line's cell.
    for (const FooterLine& line : l.lines)
        painter.drawText(QPoint(line.x, line.y + fm.ascent()), line.text);
    return page;
}
