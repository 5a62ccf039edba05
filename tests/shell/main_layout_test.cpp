#include "shell/main_layout.h"

#include <gtest/gtest.h>

namespace {

MainWindowLayout designLayout(int width, int height)
{
    MainWindowLayout l;
    l.windowWidth = width;
    l.windowHeight = height;
    l.grid = QRect(0, 0, 360, 200);
    l.image1 = QRect(400, 200, 120, 80);
    l.image3 = QRect(400, 200, 110, 84);
    l.image4 = QRect(400, 200, 100, 70);
    l.image2 = QRect(380, 280, 24, 24);
    l.label1 = QPoint(300, 20);
    l.label2 = QPoint(300, 44);
    l.label4 = QRect(4, 300, 50, 14);
    return l;
}

TEST(FormResizeLayout, FollowsTheWindow)
{
    MainWindowLayout l = designLayout(549, 320);
    FormResizeLayout(l);
    EXPECT_EQ(l.grid.height(), 320 - 80 - 5);
    EXPECT_EQ(l.grid.width(), 360);
    EXPECT_EQ(l.image1.top(), 320 - 80 - 50);
    EXPECT_EQ(l.image3.top(), 320 - 84 - 50);
    EXPECT_EQ(l.image4.top(), 320 - 70 - 50);
    EXPECT_EQ(l.image1.left(), 549 - 120 - 10);
    EXPECT_EQ(l.image3.left(), 549 - 110 - 10);
    EXPECT_EQ(l.image4.left(), 549 - 100 - 10);
    EXPECT_EQ(l.label1.x(), 370);
    EXPECT_EQ(l.label2.x(), 370);
    EXPECT_EQ(l.label1.y(), 20); // only the left side moves
    EXPECT_EQ(l.image2.left(), l.image1.left() - 32);
    EXPECT_EQ(l.label4.top(), 0 + 235 + 5);
    EXPECT_EQ(l.image1.size(), QSize(120, 80));
}

TEST(FormResizeLayout, TooLowKeepsGridHeightAndPictureTops)
{
    // 185 - 80 - 5 = 100: not above 100.
    MainWindowLayout l = designLayout(549, 185);
    FormResizeLayout(l);
    EXPECT_EQ(l.grid.height(), 200);
    EXPECT_EQ(l.image1.top(), 200);
    EXPECT_EQ(l.image1.left(), 549 - 120 - 10);
    EXPECT_EQ(l.label4.top(), 205);

    MainWindowLayout justAbove = designLayout(549, 186);
    FormResizeLayout(justAbove);
    EXPECT_EQ(justAbove.grid.height(), 101);
}

TEST(FormResizeLayout, TooNarrowKeepsPictureLefts)
{
    // 125 - 120 - 5 = 0: not above 0.
    MainWindowLayout l = designLayout(125, 320);
    FormResizeLayout(l);
    EXPECT_EQ(l.image1.left(), 400);
    EXPECT_EQ(l.image2.left(), 368);
    EXPECT_EQ(l.grid.width(), 100) << "the grid keeps a useful width";
    MainWindowLayout wider = designLayout(126, 320);
    FormResizeLayout(wider);
    EXPECT_EQ(wider.image1.left(), 126 - 120 - 10);
}

TEST(FormResizeLayout, ArithmeticIsSixteenBit)
{
    MainWindowLayout l = designLayout(549, 40000); // 40000 - 85 wraps below zero
    FormResizeLayout(l);
    EXPECT_EQ(l.grid.height(), 200);
}

TEST(FormResizeLayout, GridWidensWithTheWindowAndTheLabelsFollowIt)
{
    MainWindowLayout l = designLayout(749, 320);
    FormResizeLayout(l);
    EXPECT_EQ(l.grid.width(), 560);
    EXPECT_EQ(l.label1.x(), 570);
    EXPECT_EQ(l.image1.left(), 749 - 120 - 10);
    EXPECT_LT(l.label1.x(), l.image1.left());
}

TEST(FormResizeLayout, PanelAboveTheGridKeepsTheGridsBottomAndThePath)
{
    MainWindowLayout plain = designLayout(549, 320);
    FormResizeLayout(plain);
    MainWindowLayout panel = designLayout(549, 320);
    panel.grid.moveTop(28);
    FormResizeLayout(panel);
    EXPECT_EQ(panel.grid.top(), 28);
    EXPECT_EQ(panel.grid.bottom(), plain.grid.bottom());
    EXPECT_EQ(panel.label4, plain.label4);
}

TEST(FormResizeLayout, PathStaysLeftOfThePicturesAndInsideTheWindow)
{
    const int insideHeight = 320 - kMainFrameHeight;
    // One line beside the shown picture.
    MainWindowLayout l = designLayout(549, 320);
    l.label4Height = [](int) { return 14; };
    FormResizeLayout(l);
    EXPECT_FALSE(l.label4.intersects(l.image1));
    EXPECT_EQ(l.label4.right(), l.image1.left() - 6 - 1);
    EXPECT_LE(l.label4.bottom(), insideHeight - 2);
    // The marker beside the picture narrows it further, and stays inside the window.
    MainWindowLayout marked = designLayout(549, 320);
    marked.image2Shown = true;
    FormResizeLayout(marked);
    EXPECT_FALSE(marked.label4.intersects(marked.image2));
    EXPECT_LE(marked.image2.bottom(), insideHeight - 2);
    // Another language's picture.
    MainWindowLayout english = designLayout(549, 320);
    english.shownImage = 3;
    FormResizeLayout(english);
    EXPECT_EQ(english.label4.right(), english.image3.left() - 6 - 1);
}

TEST(FormResizeLayout, APathOfThreeLinesTakesItsRoomFromTheGrid)
{
    const int insideHeight = 320 - kMainFrameHeight;
    MainWindowLayout l = designLayout(549, 320);
    int askedWidth = 0;
    l.label4Height = [&](int width) {
        askedWidth = width;
        return 42;
    };
    FormResizeLayout(l);
    EXPECT_EQ(l.label4.height(), 42);
    EXPECT_EQ(askedWidth, l.label4.width());
    EXPECT_EQ(l.label4.bottom(), insideHeight - 2);
    EXPECT_EQ(l.label4.top(), l.grid.bottom() + 1 + 5);
    EXPECT_LT(l.grid.height(), 235);
}

} // namespace
