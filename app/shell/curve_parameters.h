#pragma once
// The rules of the parameters window Tpara1 without its widgets: the working copy of the
// curve settings it edits (rows 1 and 2 of the configuration's curve arrays: the three
// phase histograms and the five daily-diagram curves), and the drawing of a curve's sample.
// Nothing reaches the configuration before Store.
#include <QColor>
#include <array>
#include <cstdint>

class QPainter;
class Tdataparam1;

class CurveParameters {
public:
    // Copies rows 1-2 of the four curve arrays; the curve (1, 1) is selected.
    explicit CurveParameters(const Tdataparam1& config);

    // The curve edited: column 1-3 of row 1 (histograms) or 1-5 of row 2 (daily diagrams).
    void Select(int column, int row);
    int SelectedCurveColumn() const { return column_; }
    int SelectedCurveRow() const { return row_; }

    // The selected curve's settings.
    void SetWidth(std::uint8_t width);
    void SetColour(std::int32_t colour);     // blue * 65536 + green * 256 + red
    void SetStyle(std::uint8_t style);       // 1 line, 2 filled area
    void SetGrid(bool on);
    // The drawing type of the radio group: every style of rows 1-2 := index + 1.
    void SetAllStyles(int itemIndex);

    std::int32_t Colour(int column, int row) const { return colours_[cell(row)][cell(column)]; }
    std::uint8_t Width(int column, int row) const { return widths_[cell(row)][cell(column)]; }
    std::uint8_t Style(int column, int row) const { return styles_[cell(row)][cell(column)]; }
    std::uint8_t Grid(int column, int row) const { return grid_[cell(row)][cell(column)]; }
    // True when no style of rows 1-2 is 1 (the window then starts on "plocha").
    bool NoLineStyle() const;

    // Rows 1-2 of the four arrays := the working copy; rows 3-4 stay.
    void Store(Tdataparam1& config) const;

private:
    static std::size_t cell(int i) { return std::size_t(i < 1 ? 0 : i > 6 ? 5 : i - 1); }

    std::array<std::array<std::int32_t, 6>, 2> colours_{};
    std::array<std::array<std::uint8_t, 6>, 2> widths_{};
    std::array<std::array<std::uint8_t, 6>, 2> styles_{};
    std::array<std::array<std::uint8_t, 6>, 2> grid_{};
    int column_ = 1;
    int row_ = 1;
};

// A stored colour (blue * 65536 + green * 256 + red) as a colour.
QColor ColourOfStored(std::int32_t colour);
std::int32_t StoredColourOf(const QColor& colour);

// One sample of the strip: the frame from x1 to x1 + 32 between y1 and y2 (the right and
// bottom edges left out, as the old rectangle routine did), a grey base line, then the
// curve as a step: a line of the curve's width (style 1) or a filled step (style 2), and
// the grid line when its flag is 1. x2 is x1 + 30; lines leave out their end point.
void DrawCurveSample(QPainter& p, int x1, int y1, int y2, std::int32_t colour, std::uint8_t width, std::uint8_t style,
                     std::uint8_t grid);
