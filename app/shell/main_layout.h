#pragma once
// How the main window's grid, labels and pictures follow its size. Pure, so that the
// rules are tested without a window.
#include <QRect>
#include <functional>

// The old window's frame around the parts: its outer size is the inside (below the menu
// bar) plus these, whatever frame and menu bar the desktop draws.
inline constexpr int kMainFrameWidth = 8;
inline constexpr int kMainFrameHeight = 46;
// The window's designed outer width and the grid's width in it.
inline constexpr int kMainDesignedWidth = 549;
inline constexpr int kMainDesignedGridWidth = 360;

struct MainWindowLayout {
    int windowWidth = 0;   // outer size of the window
    int windowHeight = 0;
    QRect grid;            // DBGrid1; its top is below the speed-button panel while that shows
    QRect image1, image3, image4; // the language pictures
    QRect image2;          // the command-line marker
    QPoint label1, label2;
    QRect label4;          // the data file's path below the grid
    // The shown language picture (1, 3 or 4) and whether the marker shows.
    int shownImage = 1;
    bool image2Shown = false;
    // The height of the path's text in a given width (wrapped); none: one line of 14.
    std::function<int(int width)> label4Height;
};

// FormResize: moves the parts of layout for its windowWidth and windowHeight. All
// arithmetic is signed 16-bit, like the window's own coordinates. A window too low for
// a useful grid (grid height 100 or less) keeps the grid's height and the pictures' tops;
// the labels and the marker follow the grid and Image1 in every case.
// Beyond the old rules: the grid widens and narrows with the window (the labels right
// of it follow), its bottom stays in place when the panel above it shows, the marker
// stays inside the window, and the path takes the width left of the pictures, wrapped
// over more lines when it needs them, for which the grid gives up its height.
void FormResizeLayout(MainWindowLayout& layout);
