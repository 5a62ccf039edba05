/*
 * Computes the places of the main window's parts for one window size, changing the layout in
 * place. Grid height and pictures come first, then the labels and the marker placed from them, and
 * last the path, which needs the final pictures and may take height back from the grid.
 */
#include "shell/main_layout.h"

#include <algorithm>
#include <cstdint>

namespace {
// Keeps the low 16 bits as a signed value: 40000 becomes -25536.
int s16(int v) { return static_cast<std::int16_t>(v); }
constexpr int kGap = 6;
constexpr int kOneLine = 14;
} // namespace

void FormResizeLayout(MainWindowLayout& l)
{
    const int insideWidth = s16(l.windowWidth - kMainFrameWidth);
    const int insideHeight = s16(l.windowHeight - kMainFrameHeight);
    const int h = s16(l.windowHeight - l.image1.height() - 5);
    if (h > 100) {
        l.grid.setHeight(s16(h - l.grid.top()));
        for (QRect* image : {&l.image1, &l.image3, &l.image4})
            image->moveTop(s16(l.windowHeight - image->height() - 50));
    }
    if (s16(l.windowWidth - l.image1.width() - 5) > 0)
        for (QRect* image : {&l.image1, &l.image3, &l.image4})
            image->moveLeft(s16(l.windowWidth - image->width() - 10));
    l.grid.setWidth(std::max(100, s16(kMainDesignedGridWidth + l.windowWidth - kMainDesignedWidth)));
    l.label1.setX(s16(l.grid.width() + 10));
    l.label2.setX(s16(l.grid.width() + 10));
    l.image2.moveTop(s16(l.image1.top() + 70));
    l.image2.moveLeft(s16(l.image1.left() - 32));
    if (l.image2.bottom() > insideHeight - 2)
        l.image2.moveBottom(insideHeight - 2);

    // The path: left of the pictures that share its lines, as high as its text there.
    const QRect& shown = l.shownImage == 3 ? l.image3 : l.shownImage == 4 ? l.image4 : l.image1;
    auto widthBeside = [&](int top, int height) {
        int right = insideWidth - 4;
        const QRect row(0, top, insideWidth, height);
        if (shown.intersects(row))
            right = std::min(right, shown.left() - kGap);
        if (l.image2Shown && l.image2.intersects(row))
            right = std::min(right, l.image2.left() - kGap);
        return std::max(1, right - l.label4.left());
    };
    auto heightFor = [&](int width) { return l.label4Height ? std::max(kOneLine, l.label4Height(width)) : kOneLine; };
    int top = s16(l.grid.top() + l.grid.height() + 5);
    // Width and height depend on each other: a narrow row wraps to more lines, and a taller row
    // may meet a picture that one line missed. So one line is assumed first and both are then
    // measured again.
    int width = widthBeside(top, kOneLine);
    int height = heightFor(width);
    width = widthBeside(top, height);
    height = heightFor(width);
    const int over = top + height - 1 - (insideHeight - 2);
    // With insideHeight 274, a path at top 255 and height 28 ends at 282, 10 past the limit of
    // 272; the grid gives up 10 and the path moves up by 10.
    if (h > 100 && over > 0 && l.grid.height() - over > 100) {
        l.grid.setHeight(l.grid.height() - over);
        top -= over;
        width = widthBeside(top, height);
        height = heightFor(width);
    }
    l.label4 = QRect(l.label4.left(), top, width, height);
}
