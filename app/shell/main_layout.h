#pragma once
// How the main window's grid, labels and pictures follow its size. Pure, so that the
// rules are tested without a window.
#include <QRect>

struct MainWindowLayout {
    int windowWidth = 0;   // outer size of the window
    int windowHeight = 0;
    QRect grid;            // DBGrid1
    QRect image1, image3, image4; // the language pictures
    QRect image2;          // the command-line marker
    QPoint label1, label2, label4;
};

// FormResize: moves the parts of layout for its windowWidth and windowHeight. All
// arithmetic is signed 16-bit, like the window's own coordinates. A window too low for
// a useful grid (grid height 100 or less) keeps the grid's height and the pictures' tops;
// the labels and the marker follow the grid and Image1 in every case.
void FormResizeLayout(MainWindowLayout& layout);
