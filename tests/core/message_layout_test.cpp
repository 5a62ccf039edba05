/*
 * Checks the arithmetic that turns a message text, a kind and a set of button bits into lines,
 * sizes, button places and an icon. LayoutMessage is handed the function that measures text, so a
 * fixed-width one gives exact pixels without a font. Titles and captions come from the
 * program-wide language texts, which the last test fills and empties again.
 */
#include "core/message_layout.h"

#include "core/language_texts.h"
#include "support/shell_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Every character 6 pixels wide.
int fixedWidth(const QString& s) { return int(s.size()) * 6; }

QString lines(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("line %1").arg(i);
    return l.join('\n');
}

std::vector<std::pair<int, int>> places(const MessageLayout& m)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& b : m.buttons)
        out.emplace_back(b.x, b.y);
    return out;
}

TEST(MessageLines, CutAndSplit)
{
    const QString hundred(100, QLatin1Char('a'));
    EXPECT_EQ(MessageLines(hundred + "\nend"), QStringList({QString(80, 'a'), "end"}));
    EXPECT_EQ(MessageLines("start\n" + hundred), QStringList({"start", hundred}));
    EXPECT_EQ(MessageLines("a\n\nb"), QStringList({"a", "", "b"}));
    // A text that ends with a line feed keeps its last, empty line (the version box).
    EXPECT_EQ(MessageLines("a\nb\n"), QStringList({"a", "b", ""}));
    EXPECT_EQ(MessageLines("Program version:\nOXAWIN1\n").size(), 3);
    // The empty last line takes its height too: three lines of 10 pixels and 20 more make 50.
    EXPECT_EQ(LayoutMessage("a\nb\n", 2, 4, [](const QString&) { return 10; }).memoHeight, 3 * 10 + 20);
    EXPECT_EQ(MessageLines(""), QStringList({""}));
    // A null character ends the text, as in a C string: the line feed and "cd" behind it are
    // dropped.
    EXPECT_EQ(MessageLines(QString("ab") + QChar(0) + "\ncd"), QStringList({"ab"}));
}

TEST(LayoutMessage, HeightsByLineCount)
{
    // Up to nine lines the memo is 10 pixels a line plus 20, and the window 10 a line plus 100:
    // nine lines give 110 and 190. From ten lines on both stay at the height for ten, 121 and 200.
    struct Case {
        int lines;
        int memoHeight;
        int windowHeight;
    } cases[] = {{1, 30, 110}, {2, 40, 120}, {9, 110, 190}, {10, 121, 200}, {12, 121, 200}, {40, 121, 200}};
    for (const Case& c : cases) {
        const MessageLayout m = LayoutMessage(lines(c.lines), 1, 4, fixedWidth);
        // Only the height is capped; the list keeps all 40 lines.
        EXPECT_EQ(m.lines.size(), c.lines);
        EXPECT_EQ(m.memoHeight, c.memoHeight) << c.lines;
        EXPECT_EQ(m.windowHeight, c.windowHeight) << c.lines;
    }
}

TEST(LayoutMessage, WidthBetween280And600)
{
    // Two characters need 2 * 6 + 10 = 22 pixels and are raised to 280; the fifty below need 50 *
    // 6 + 10 = 310 and keep it.
    EXPECT_EQ(LayoutMessage("ok", 2, 4, fixedWidth).memoWidth, 280);
    EXPECT_EQ(LayoutMessage(QString(50, 'x'), 2, 4, fixedWidth).memoWidth, 310);
    // Lines before a line feed are cut to 80 characters (490 pixels with the margin) ...
    EXPECT_EQ(LayoutMessage(QString(200, 'x') + "\n", 2, 4, fixedWidth).memoWidth, 490);
    // ... the last line is whole, and the memo stops at 600.
    const MessageLayout wide = LayoutMessage(QString(200, 'x'), 2, 4, fixedWidth);
    EXPECT_EQ(wide.memoWidth, 600);
    EXPECT_EQ(wide.windowWidth, kMessageMemoLeft + 600 + kMessageWindowMargin);
}

TEST(LayoutMessage, ButtonRows)
{
    using P = std::vector<std::pair<int, int>>;
    // One line: H = 110, first row at 45.
    EXPECT_EQ(places(LayoutMessage("x", 2, 4, fixedWidth)), P({{180, 45}}));
    EXPECT_EQ(places(LayoutMessage("x", 0, 1 | 2, fixedWidth)), P({{30, 45}, {180, 45}}));
    EXPECT_EQ(places(LayoutMessage("x", 0, 1 | 2 | 8, fixedWidth)), P({{20, 45}, {120, 45}, {220, 45}}));
    // Four buttons stand in two columns, unlike three or seven, which use three. A further row
    // lies 33 pixels lower: 45 + 33 = 78.
    EXPECT_EQ(places(LayoutMessage("x", 0, 1 | 2 | 4 | 8, fixedWidth)), P({{30, 45}, {180, 45}, {30, 78}, {180, 78}}));
    EXPECT_EQ(places(LayoutMessage("x", 0, 0x7F, fixedWidth)),
              P({{20, 45}, {120, 45}, {220, 45}, {20, 78}, {120, 78}, {220, 78}, {20, 111}}));
    // A pair without Yes goes through the rule for the later buttons.
    EXPECT_EQ(places(LayoutMessage("x", 0, 4 | 8, fixedWidth)), P({{30, 45}, {180, 45}}));

    // The set is a bit mask, so its number of ones decides the rows: 15 is four buttons and adds
    // one row of 33, 127 is seven and adds two. An empty set keeps the height of one row.
    struct Case {
        std::uint16_t set;
        int extra;
    } heights[] = {{0, 0}, {4, 0}, {3, 0}, {7, 0}, {15, 33}, {31, 33}, {63, 33}, {127, 66}, {511, 66}};
    for (const Case& c : heights)
        EXPECT_EQ(LayoutMessage("x", 0, c.set, fixedWidth).windowHeight, 110 + c.extra) << c.set;

    const MessageLayout m = LayoutMessage("x", 0, 1 | 2 | 256, fixedWidth);
    ASSERT_EQ(m.buttons.size(), 3u);
    // 256 is 1 << 8, hence bit 8. The tab order counts the buttons present, so the third one gets
    // 2.
    EXPECT_EQ(m.buttons[2].bit, 8);
    EXPECT_EQ(m.buttons[2].tabOrder, 2);
}

TEST(LayoutMessage, LargerLinePitchStillShowsTenLines)
{
    const MessageLayout m = LayoutMessage(lines(12), 1, 4, fixedWidth, 14);
    EXPECT_EQ(m.memoHeight, 10 * 14 + 21);
    EXPECT_EQ(m.windowHeight, 10 * 14 + 100);
    // The first row lies 65 above the window's lower edge: 240 - 65 = 175.
    EXPECT_EQ(m.buttons[0].y, 10 * 14 + 100 - 65);
}

TEST(LayoutMessage, IconByKind)
{
    EXPECT_EQ(LayoutMessage("x", 0, 4, fixedWidth).icon, 0);
    EXPECT_EQ(LayoutMessage("x", 3, 4, fixedWidth).icon, 3);
    EXPECT_EQ(LayoutMessage("x", 4, 4, fixedWidth).icon, -1);
    EXPECT_EQ(LayoutMessage("x", 9, 4, fixedWidth).icon, -1);
}

TEST(MessageTitle, TextsOrTheKindsOwnWords)
{
    languageTexts().SetLines(shelltest::numberedTexts(20));
    EXPECT_EQ(MessageTitle(0, true), "T9");
    EXPECT_EQ(MessageTitle(4, true), "T13");
    EXPECT_EQ(MessageTitle(1, false), QString::fromUtf8("Chyba"));
    EXPECT_EQ(MessageTitle(3, false), QString::fromUtf8("Potvrzení"));
    // Kind k takes text 9 + k. Text 14 is loaded here, so it is the kind itself that is refused.
    EXPECT_FALSE(MessageTitle(5, true).has_value());
    EXPECT_EQ(MessageButtonCaption(2, true), "T2");
    EXPECT_EQ(MessageButtonCaption(8, true), "T8");
    languageTexts().SetLines({});
}

} // namespace
