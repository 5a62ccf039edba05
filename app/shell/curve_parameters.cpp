/*
 * Keeps an editable copy of two rows of curve settings and paints a sample of a curve. The
 * constructor copies the rows in, Select picks the cell that the single-value setters change, and
 * Store writes both rows back whole. No reference to the configuration is kept, so changes made
 * there in between are overwritten by Store. The drawing uses only its arguments, not the working
 * copy.
 */
#include "shell/curve_parameters.h"

#include "core/configuration.h"

#include <QPainter>
#include <QPolygon>

CurveParameters::CurveParameters(const Tdataparam1& config)
{
    for (std::size_t r = 0; r < 2; ++r) {
        colours_[r] = config.CurveColours[r];
        widths_[r] = config.CurveWidths[r];
        styles_[r] = config.CurveStyles[r];
        grid_[r] = config.CurveGrid[r];
    }
}

void CurveParameters::Select(int column, int row)
{
    // The row is settled first because the column limit depends on it. A row other than 2 counts
    // as 1: Select(5, 1) gives column 3, Select(0, 2) gives column 1.
    row_ = row == 2 ? 2 : 1;
    column_ = std::clamp(column, 1, row_ == 1 ? 3 : 5);
}

void CurveParameters::SetWidth(std::uint8_t width) { widths_[cell(row_)][cell(column_)] = width; }
void CurveParameters::SetColour(std::int32_t colour) { colours_[cell(row_)][cell(column_)] = colour; }
void CurveParameters::SetStyle(std::uint8_t style) { styles_[cell(row_)][cell(column_)] = style; }
void CurveParameters::SetGrid(bool on) { grid_[cell(row_)][cell(column_)] = on ? 1 : 0; }

void CurveParameters::SetAllStyles(int itemIndex)
{
    // Index 0 stores style 1 and index 1 stores style 2, in all six cells of a row, including the
    // sixth, which Select cannot reach.
    for (auto& row : styles_)
        row.fill(std::uint8_t(itemIndex + 1));
}

bool CurveParameters::NoLineStyle() const
{
    for (const auto& row : styles_)
        for (std::uint8_t s : row)
            if (s == 1)
                return false;
    return true;
}

void CurveParameters::Store(Tdataparam1& config) const
{
    for (std::size_t r = 0; r < 2; ++r) {
        config.CurveColours[r] = colours_[r];
        config.CurveWidths[r] = widths_[r];
        config.CurveStyles[r] = styles_[r];
        config.CurveGrid[r] = grid_[r];
    }
}

QColor ColourOfStored(std::int32_t colour)
{
    // Unsigned shifts keep the sign bit out of the result, and the top byte is ignored. 33023
    // gives red 255, green 128, blue 0.
    const auto c = std::uint32_t(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::int32_t StoredColourOf(const QColor& colour)
{
    return std::int32_t(colour.blue()) * 65536 + colour.green() * 256 + colour.red();
}

namespace {

// A line from a to b without its end point, as the old line routine drew it.
void lineTo(QPainter& p, QPoint a, QPoint b)
{
    const QPoint d = b - a;
    // The step is the sign of each difference, so a line from (10, 5) to (14, 5) is drawn to (13,
    // 5), as drawLine paints both its ends.
    const QPoint step(d.x() > 0 ? 1 : d.x() < 0 ? -1 : 0, d.y() > 0 ? 1 : d.y() < 0 ? -1 : 0);
    if (d.isNull())
        return;
    p.drawLine(a, b - step);
}

} // namespace

void DrawCurveSample(QPainter& p, int x1, int y1, int y2, std::int32_t colour, std::uint8_t width, std::uint8_t style,
                     std::uint8_t grid)
{
    const int x2 = x1 + 30;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // 1. The frame (x1, y1)-(x1 + 32, y2): white inside, a black border of one pixel on
    // the columns x1 .. x1 + 31 and the rows y1 .. y2 - 1.
    p.fillRect(QRect(QPoint(x1, y1), QPoint(x1 + 31, y2 - 1)), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one column and one row more than its rectangle, hence
    // one less here than in the fill.
    p.drawRect(QRect(QPoint(x1, y1), QPoint(x1 + 30, y2 - 2)));
    // 2. The grey base line, two pixels high.
    const QColor grey(128, 128, 128);
    p.setPen(QPen(grey, 1));
    lineTo(p, {x1 + 2, y2 - 4}, {x2 - 2, y2 - 4});
    lineTo(p, {x1 + 2, y2 - 5}, {x2 - 2, y2 - 5});
    // 3. The step.
    const QColor curve = ColourOfStored(colour);
    // With x1 = 0, y1 = 0 and y2 = 40 the points are (4, 34), (4, 4), (15, 4), (15, 14), (26, 14)
    // and (26, 34).
    const QPoint step[] = {{x1 + 4, y2 - 6}, {x1 + 4, y1 + 4}, {x1 + 15, y1 + 4},
                           {x1 + 15, y1 + 14}, {x2 - 4, y1 + 14}, {x2 - 4, y2 - 6}};
    // Stays 1 unless the curve is a line, so the grid line is thick only along with a line curve.
    int penWidth = 1;
    if (style == 1) {
        penWidth = width;
        p.setPen(QPen(curve, width));
        for (int i = 0; i + 1 < 6; ++i)
            lineTo(p, step[i], step[i + 1]);
    } else if (style == 2) {
        p.setPen(QPen(curve, 1));
        p.setBrush(curve);
        p.drawPolygon(step, 6);
    }
    // 5. The grid line, in the pen width then in force.
    if (grid == 1) {
        p.setPen(QPen(grey, penWidth));
        lineTo(p, {x1 + 2, y1 + 10}, {x2 - 2, y1 + 10});
    }
    p.restore();
}
