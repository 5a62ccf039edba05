/*
 * Computes new positions from the window size and the present rectangles; the grid's width is read
 * but not changed.
 */
#include "shell/main_layout.h"

#include <cstdint>

namespace {
// Wraps as 16-bit coordinates do: 40000 becomes -25536.
int s16(int v) { return static_cast<std::int16_t>(v); }
} // namespace

void FormResizeLayout(MainWindowLayout& l)
{
    const int h = s16(l.windowHeight - l.image1.height() - 5);
    if (h > 100) {
        l.grid.setHeight(h);
        for (QRect* image : {&l.image1, &l.image3, &l.image4})
            image->moveTop(s16(l.windowHeight - image->height() - 50));
    }
    if (s16(l.windowWidth - l.image1.width() - 5) > 0)
        for (QRect* image : {&l.image1, &l.image3, &l.image4})
            image->moveLeft(s16(l.windowWidth - image->width() - 10));
    l.label1.setX(s16(l.grid.width() + 10));
    l.label2.setX(s16(l.grid.width() + 10));
    l.image2.moveTop(s16(l.image1.top() + 70));
    l.image2.moveLeft(s16(l.image1.left() - 32));
    // Uses the grid height set above: top 0 and height 200 give y 205.
    l.label4.setY(s16(l.grid.top() + l.grid.height() + 5));
}
