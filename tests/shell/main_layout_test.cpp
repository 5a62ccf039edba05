/*
 * Checks FormResizeLayout on plain numbers, with no window created. Each test fills a
 * MainWindowLayout through designLayout, lets the function change it in place and reads the moved
 * positions back. The cases are a normal size, sizes at and just above the limits, and a height
 * too large for sixteen bits.
 */
#include "shell/main_layout.h"

#include <gtest/gtest.h>

namespace {

MainWindowLayout designLayout(int width, int height)
{
    MainWindowLayout l;
    l.windowWidth = width;
    l.windowHeight = height;
    l.grid = QRect(0, 0, 360, 200);
    // The pictures share a corner but differ in size, so a position computed from the wrong
    // picture's size fails the test.
    l.image1 = QRect(400, 200, 120, 60);
    l.image3 = QRect(400, 200, 110, 64);
    l.image4 = QRect(400, 200, 100, 50);
    l.image2 = QRect(380, 280, 24, 24);
    l.label1 = QPoint(300, 20);
    l.label2 = QPoint(300, 44);
    l.label4 = QPoint(4, 300);
    return l;
}

TEST(FormResizeLayout, FollowsTheWindow)
{
    MainWindowLayout l = designLayout(549, 320);
    FormResizeLayout(l);
    EXPECT_EQ(l.grid.height(), 320 - 60 - 5);
    EXPECT_EQ(l.image1.top(), 320 - 60 - 50);
    EXPECT_EQ(l.image3.top(), 320 - 64 - 50);
    EXPECT_EQ(l.image4.top(), 320 - 50 - 50);
    EXPECT_EQ(l.image1.left(), 549 - 120 - 10);
    EXPECT_EQ(l.image3.left(), 549 - 110 - 10);
    EXPECT_EQ(l.image4.left(), 549 - 100 - 10);
    // 360 of grid width plus 10.
    EXPECT_EQ(l.label1.x(), 370);
    EXPECT_EQ(l.label2.x(), 370);
    EXPECT_EQ(l.label1.y(), 20); // only the left side moves
    EXPECT_EQ(l.image2.top(), l.image1.top() + 70);
    EXPECT_EQ(l.image2.left(), l.image1.left() - 32);
    EXPECT_EQ(l.label4.y(), 0 + 255 + 5);
    EXPECT_EQ(l.image1.size(), QSize(120, 60));
}

TEST(FormResizeLayout, TooLowKeepsGridHeightAndPictureTops)
{
    // 165 - 60 - 5 = 100: not above 100.
    MainWindowLayout l = designLayout(549, 165);
    FormResizeLayout(l);
    EXPECT_EQ(l.grid.height(), 200);
    EXPECT_EQ(l.image1.top(), 200);
    // Height and width are judged separately: the left edge still moves, to 419.
    EXPECT_EQ(l.image1.left(), 549 - 120 - 10);
    EXPECT_EQ(l.image2.top(), 270);
    EXPECT_EQ(l.label4.y(), 205);

    MainWindowLayout justAbove = designLayout(549, 166);
    FormResizeLayout(justAbove);
    EXPECT_EQ(justAbove.grid.height(), 101);
}

TEST(FormResizeLayout, TooNarrowKeepsPictureLefts)
{
    // 125 - 120 - 5 = 0: not above 0.
    MainWindowLayout l = designLayout(125, 320);
    FormResizeLayout(l);
    EXPECT_EQ(l.image1.left(), 400);
    // 400 - 32: image2 follows image1 even when image1 stays put.
    EXPECT_EQ(l.image2.left(), 368);
    MainWindowLayout wider = designLayout(126, 320);
    FormResizeLayout(wider);
    EXPECT_EQ(wider.image1.left(), 126 - 120 - 10);
}

TEST(FormResizeLayout, ArithmeticIsSixteenBit)
{
    MainWindowLayout l = designLayout(549, 40000); // 40000 - 65 wraps below zero
    FormResizeLayout(l);
    // 39935 - 65536 = -25601, which is not above 100, so the height stays.
    EXPECT_EQ(l.grid.height(), 200);
}

} // namespace
