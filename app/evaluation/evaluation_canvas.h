#pragma once
// The canvas the evaluation pages are drawn on: a stateful pen, brush and font, and the
// few operations the drawing uses, with the pixel rules its coordinates are written for:
//   - fill (l, t, r, b) covers l <= x < r, t <= y < b with the brush;
//   - a line from the current point to (x, y) leaves out its end point;
//   - a text's cell has its top-left at the point, filled with the brush behind the text;
//   - nothing is antialiased.
// Font sizes are the old screen's points and always become the same pixel heights
// (6, 7, 8, 10 -> 8, 9, 11, 13), whatever the device's resolution; on the printer the
// painter's scale turns these pixels into layout units.
//
// PainterCanvas draws on a QPainter (window, printer, QImage); RecordingCanvas keeps the
// operations for tests. PainterCanvas can also log the plain QPainter calls it made
// (PaintOp), which ReplayPaintOps performs again: the benchmark compares the two.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

// The pixel height of a font size in points, at the old screen's 96 dots per inch.
int FontPixelSize(int points);
// The face of the drawing: Liberation Sans, with the metrics of the old Arial.
QString EvaluationFontFamily();

struct CanvasState {
    QRgb pen = qRgb(0, 0, 0);
    int penWidth = 1;
    QRgb brush = qRgb(255, 255, 255);
    int fontSize = 10; // points
    bool bold = false;
    int x = 0;         // the current point
    int y = 0;
};

class EvaluationCanvas {
public:
    virtual ~EvaluationCanvas() = default;

    void setPen(QRgb c) { s_.pen = c; }
    void setPenWidth(int w) { s_.penWidth = w; }
    void setBrush(QRgb c) { s_.brush = c; }
    void setFontSize(int points) { s_.fontSize = points; }
    void setBold(bool b) { s_.bold = b; }
    const CanvasState& state() const { return s_; }

    // The brush over (l, t, r, b), right and bottom excluded.
    virtual void fill(int l, int t, int r, int b) = 0;
    // A one-pixel border inside (l, t, r, b) in the brush colour.
    virtual void frame(int l, int t, int r, int b) = 0;
    // The pen's outline on the inner edge of (l, t, r, b), the brush inside.
    virtual void rectangle(int l, int t, int r, int b) = 0;
    void moveTo(int x, int y)
    {
        s_.x = x;
        s_.y = y;
    }
    // A line from the current point to (x, y) without that end point, which becomes the
    // current point.
    void lineTo(int x, int y)
    {
        line(s_.x, s_.y, x, y);
        moveTo(x, y);
    }
    // The text with its cell's top-left at (x, y), on the brush.
    virtual void textOut(int x, int y, const QString& text) = 0;
    virtual int textHeight(const QString& text) = 0;
    // The width of the text's cell in the current font.
    virtual int textWidth(const QString& text) = 0;
    virtual void drawImage(int x, int y, const QImage& image) = 0;

protected:
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    CanvasState s_;
};

// One plain QPainter call, as PainterCanvas made it.
struct PaintOp {
    enum Kind { FillRect, Line, Text, Image } kind = FillRect;
    QRect rect;       // FillRect; Text: the cell filled behind the text
    QColor colour;    // FillRect, Line, Text's cell
    QPoint p1, p2;    // Line; Text: p1 is the baseline point
    QPen pen;         // Line
    QFont font;       // Text
    QString text;     // Text
    QImage image;     // Image, at p1
};

class PainterCanvas : public EvaluationCanvas {
public:
    // Texts are black (the canvas font's colour); ops, when given, receives every QPainter
    // call made.
    explicit PainterCanvas(QPainter& painter, std::vector<PaintOp>* ops = nullptr);

    void fill(int l, int t, int r, int b) override;
    void frame(int l, int t, int r, int b) override;
    void rectangle(int l, int t, int r, int b) override;
    void textOut(int x, int y, const QString& text) override;
    int textHeight(const QString& text) override;
    int textWidth(const QString& text) override;
    void drawImage(int x, int y, const QImage& image) override;

protected:
    void line(int x1, int y1, int x2, int y2) override;

private:
    void fillRect(const QRect& r, QRgb c);
    // The current font, set on the painter, and its metrics on the painter's device.
    const QFont& currentFont();
    const QFontMetrics& currentMetrics();

    QPainter& p_;
    std::vector<PaintOp>* ops_;
    QFont fonts_[2][4]; // [bold][size 6, 7, 8, other]
    std::optional<QFontMetrics> metrics_[2][4];
    bool fontsMade_[2][4] = {};
    int slotBold_ = 0, slotSize_ = 0; // the slot of the last currentFont()
};

// Performs the calls a PainterCanvas logged, with plain QPainter calls.
void ReplayPaintOps(QPainter& painter, const std::vector<PaintOp>& ops);

// Keeps every operation with the state it was made in; texts are measured with fixed
// metrics (a cell as high as the font's pixels + 2, 0.6 of them wide per character).
class RecordingCanvas : public EvaluationCanvas {
public:
    struct Op {
        enum Kind { Fill, Frame, Rectangle, Line, Text, Image } kind = Fill;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // rectangle l, t, r, b; line from, to; text/image at x1, y1
        QString text;
        CanvasState state;
    };
    std::vector<Op> ops;

    void fill(int l, int t, int r, int b) override { add(Op::Fill, l, t, r, b); }
    void frame(int l, int t, int r, int b) override { add(Op::Frame, l, t, r, b); }
    void rectangle(int l, int t, int r, int b) override { add(Op::Rectangle, l, t, r, b); }
    void textOut(int x, int y, const QString& text) override;
    int textHeight(const QString&) override { return FontPixelSize(s_.fontSize) + 2; }
    int textWidth(const QString& text) override;
    void drawImage(int x, int y, const QImage& image) override;

    // The texts written, in order, and the ops of one kind.
    std::vector<const Op*> texts() const { return ofKind(Op::Text); }
    std::vector<const Op*> ofKind(Op::Kind k) const;
    // The first text op with exactly this text, or nullptr.
    const Op* findText(const QString& text) const;

protected:
    void line(int x1, int y1, int x2, int y2) override { add(Op::Line, x1, y1, x2, y2); }

private:
    void add(Op::Kind k, int a, int b, int c, int d, const QString& text = {});
};
