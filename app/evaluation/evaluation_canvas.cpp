/*
 * Paints filled areas, lines, texts and images in whole pixels through a QPainter, using the
 * brush, pen and font held in the state s_ at the time of each call. When PainterCanvas is given a
 * list, it also appends what it painted, and ReplayPaintOps can repeat that list in the same order
 * on another painter. RecordingCanvas paints nothing: it stores the calls together with their
 * state and estimates text sizes by a formula, so its content can be searched without a painter.
 */
#include "evaluation/evaluation_canvas.h"

#include "core/number_text.h"

#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>

// The result is at least 1, because QFont::setPixelSize does not accept 0 or less.
int FontPixelSize(int points)
{
    // 96 / 72 of the points, to the nearest pixel: 6 -> 8, 7 -> 9, 8 -> 11, 10 -> 13.
    return std::max(1, RoundHalfEvenToInt(points * 96.0 / 72.0));
}

QString EvaluationFontFamily() { return QStringLiteral("Liberation Sans"); }

// ops may be null, and then nothing is recorded. The caller keeps the list, which has to outlive
// the canvas.
PainterCanvas::PainterCanvas(QPainter& painter, std::vector<PaintOp>* ops) : p_(painter), ops_(ops)
{
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
}

void PainterCanvas::fillRect(const QRect& r, QRgb c)
{
    // Empty areas are neither painted nor recorded. frame and rectangle count on this: at a height
    // of 2 their side lines have the height 0.
    if (r.isEmpty())
        return;
    const QColor colour(c);
    p_.fillRect(r, colour);
    if (ops_) {
        PaintOp op;
        op.kind = PaintOp::FillRect;
        op.rect = r;
        op.colour = colour;
        ops_->push_back(std::move(op));
    }
}

// The right and bottom edges are exclusive: l = 2 and r = 5 fill the columns 2 to 4.
void PainterCanvas::fill(int l, int t, int r, int b) { fillRect(QRect(l, t, r - l, b - t), s_.brush); }

void PainterCanvas::frame(int l, int t, int r, int b)
{
    if (r <= l || b <= t)
        return;
    fillRect(QRect(l, t, r - l, 1), s_.brush);
    fillRect(QRect(l, b - 1, r - l, 1), s_.brush);
    // The sides leave out the corners, which the top and bottom lines already cover. A frame from
    // 0, 0 to 10, 5 has full rows 0 and 4, and its sides fill rows 1 to 3.
    fillRect(QRect(l, t + 1, 1, b - t - 2), s_.brush);
    fillRect(QRect(r - 1, t + 1, 1, b - t - 2), s_.brush);
}

void PainterCanvas::rectangle(int l, int t, int r, int b)
{
    if (r <= l || b <= t)
        return;
    // The inside takes the brush and the border the pen. The border is one pixel wide whatever
    // penWidth says.
    fillRect(QRect(l + 1, t + 1, r - l - 2, b - t - 2), s_.brush);
    fillRect(QRect(l, t, r - l, 1), s_.pen);
    fillRect(QRect(l, b - 1, r - l, 1), s_.pen);
    fillRect(QRect(l, t + 1, 1, b - t - 2), s_.pen);
    fillRect(QRect(r - 1, t + 1, 1, b - t - 2), s_.pen);
}

void PainterCanvas::line(int x1, int y1, int x2, int y2)
{
    const int w = std::max(1, s_.penWidth);
    // Width 3 starts one pixel before the line; width 2 starts on it, so the extra pixel lies
    // below or to the right.
    const int before = (w - 1) / 2; // a wide pen lies across the line, as on the old canvas
    if (y1 == y2) {
        if (x1 == x2)
            return;
        // The start point is painted and the end point is not, in either direction. From x 10 to x
        // 5 the area starts at 6 and is 5 wide, pixels 6 to 10.
        const int l = x2 > x1 ? x1 : x2 + 1;
        fillRect(QRect(l, y1 - before, std::abs(x2 - x1), w), s_.pen);
        return;
    }
    if (x1 == x2) {
        const int t = y2 > y1 ? y1 : y2 + 1;
        fillRect(QRect(x1 - before, t, w, std::abs(y2 - y1)), s_.pen);
        return;
    }
    // A slanted line: the flat cap leaves out the end point.
    QPen pen(QColor(s_.pen), w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p_.setPen(pen);
    p_.drawLine(QPoint(x1, y1), QPoint(x2, y2));
    if (ops_) {
        PaintOp op;
        op.kind = PaintOp::Line;
        op.p1 = QPoint(x1, y1);
        op.p2 = QPoint(x2, y2);
        op.pen = pen;
        ops_->push_back(std::move(op));
    }
}

const QFont& PainterCanvas::currentFont()
{
    const int b = s_.bold ? 1 : 0;
    // Sizes 6, 7 and 8 have slots of their own; all others share slot 3, whose font is made again
    // when the pixel size differs, as on a change from 10 to 12 points.
    const int i = s_.fontSize == 6 ? 0 : s_.fontSize == 7 ? 1 : s_.fontSize == 8 ? 2 : 3;
    QFont& f = fonts_[b][i];
    if (!fontsMade_[b][i] || (i == 3 && f.pixelSize() != FontPixelSize(s_.fontSize))) {
        f = QFont(EvaluationFontFamily());
        f.setPixelSize(FontPixelSize(s_.fontSize));
        f.setBold(s_.bold);
        f.setStyleStrategy(QFont::PreferDefault);
        fontsMade_[b][i] = true;
        // The stored metrics belong to the font just replaced and would give wrong heights and
        // widths.
        metrics_[b][i].reset();
    }
    slotBold_ = b;
    slotSize_ = i;
    p_.setFont(f);
    return f;
}

const QFontMetrics& PainterCanvas::currentMetrics()
{
    // Has to come first: it chooses the slot and sets the font on the painter, from which the
    // metrics are then taken.
    currentFont();
    std::optional<QFontMetrics>& m = metrics_[slotBold_][slotSize_];
    if (!m)
        m.emplace(p_.fontMetrics());
    return *m;
}

namespace {

// The widths of texts measured before, per font and device resolution: a page measures
// the same labels and numbers on every paint, and measuring shapes the text again.
struct WidthKey {
    int dpi = 0;
    int pixelSize = 0;
    bool bold = false;
    QString text;
    bool operator==(const WidthKey& o) const
    {
        return dpi == o.dpi && pixelSize == o.pixelSize && bold == o.bold && text == o.text;
    }
};

// Uses the same fields as operator==, since QHash finds a key only if equal keys have equal
// hashes.
size_t qHash(const WidthKey& k, size_t seed = 0) { return qHashMulti(seed, k.dpi, k.pixelSize, k.bold, k.text); }

// One store serves all canvases and has no lock, so texts have to be measured on one thread.
QHash<WidthKey, int>& measuredWidths()
{
    static QHash<WidthKey, int> widths;
    return widths;
}

} // namespace

int PainterCanvas::textWidth(const QString& text)
{
    const QFontMetrics& fm = currentMetrics();
    const QFont& f = fonts_[slotBold_][slotSize_];
    const QPaintDevice* device = p_.device();
    WidthKey key{device ? device->logicalDpiX() : 0, f.pixelSize(), f.bold(), text};
    QHash<WidthKey, int>& widths = measuredWidths();
    const auto it = widths.constFind(key);
    if (it != widths.constEnd())
        return it.value();
    if (widths.size() > 20000) // texts of many records: start again rather than grow
        widths.clear();
    const int w = fm.horizontalAdvance(text);
    widths.insert(std::move(key), w);
    return w;
}

void PainterCanvas::textOut(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return;
    const QFontMetrics& fm = currentMetrics();
    const QFont& font = fonts_[slotBold_][slotSize_];
    // x, y is the top left corner of the text cell, while drawText wants the baseline. With y =
    // 100 and an ascent of 12 the baseline lies at 112.
    const QRect cell(x, y, textWidth(text), fm.height());
    // The background goes first, or it would cover the text. fillRect records it as an entry of
    // its own, so a replay keeps this order.
    fillRect(cell, s_.brush);
    p_.setPen(QColor(Qt::black));
    const QPoint baseline(x, y + fm.ascent());
    p_.drawText(baseline, text);
    if (ops_) {
        PaintOp op;
        op.kind = PaintOp::Text;
        op.p1 = baseline;
        op.font = font;
        op.text = text;
        ops_->push_back(std::move(op));
    }
}

// The height comes from the font alone, so an empty text has the full line height too.
int PainterCanvas::textHeight(const QString&) { return currentMetrics().height(); }

void PainterCanvas::drawImage(int x, int y, const QImage& image)
{
    p_.drawImage(QPoint(x, y), image);
    if (ops_) {
        PaintOp op;
        op.kind = PaintOp::Image;
        op.p1 = QPoint(x, y);
        op.image = image;
        ops_->push_back(std::move(op));
    }
}

void ReplayPaintOps(QPainter& painter, const std::vector<PaintOp>& ops)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The order matters, since later entries cover earlier ones. The painter is left with the last
    // pen and font used.
    for (const PaintOp& op : ops) {
        switch (op.kind) {
        case PaintOp::FillRect: painter.fillRect(op.rect, op.colour); break;
        case PaintOp::Line:
            painter.setPen(op.pen);
            painter.drawLine(op.p1, op.p2);
            break;
        case PaintOp::Text:
            painter.setFont(op.font);
            painter.setPen(QColor(Qt::black));
            painter.drawText(op.p1, op.text);
            break;
        case PaintOp::Image: painter.drawImage(op.p1, op.image); break;
        }
    }
}

void RecordingCanvas::add(Op::Kind k, int a, int b, int c, int d, const QString& text)
{
    Op op;
    op.kind = k;
    op.x1 = a;
    op.y1 = b;
    op.x2 = c;
    op.y2 = d;
    op.text = text;
    // The state is copied, so later changes of the brush, pen or font do not alter entries already
    // stored.
    op.state = s_;
    ops.push_back(std::move(op));
}

int RecordingCanvas::textWidth(const QString& text)
{
    // Counts 0.6 of the pixel size per character, independent of the installed fonts. Five
    // characters at 8 points give 0.6 * 11 * 5 = 33.
    return RoundHalfEvenToInt(0.6 * FontPixelSize(s_.fontSize) * double(text.size()));
}

void RecordingCanvas::textOut(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return;
    add(Op::Text, x, y, x + textWidth(text), y + FontPixelSize(s_.fontSize) + 2, text);
}

void RecordingCanvas::drawImage(int x, int y, const QImage& image)
{
    add(Op::Image, x, y, x + image.width(), y + image.height());
}

// The pointers lead into ops, so they are not to be used after another drawing call or after the
// canvas is gone.
std::vector<const RecordingCanvas::Op*> RecordingCanvas::ofKind(Op::Kind k) const
{
    std::vector<const Op*> out;
    for (const Op& op : ops)
        if (op.kind == k)
            out.push_back(&op);
    return out;
}

// The whole text has to match exactly. Of several equal texts the first one drawn is returned, and
// null when there is none.
const RecordingCanvas::Op* RecordingCanvas::findText(const QString& text) const
{
    for (const Op& op : ops)
        if (op.kind == Op::Text && op.text == text)
            return &op;
    return nullptr;
}
