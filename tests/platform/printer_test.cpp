// The text printer's lines on a page narrower than they are: nothing beyond the page's
// edge, the rest on the next lines, indented, each character in its style.
#include "platform/printer.h"

#include <gtest/gtest.h>

using platform::TextLine;
using platform::TextRun;
using platform::WrapTextLine;

namespace {

// A piece as text, its bold characters in brackets: "ab[cd]".
std::string shown(const TextLine& line)
{
    std::string s;
    for (const TextRun& r : line)
        s += r.bold ? "[" + r.text.toStdString() + "]" : r.text.toStdString();
    return s;
}

std::vector<std::string> shown(const std::vector<TextLine>& lines)
{
    std::vector<std::string> s;
    for (const TextLine& l : lines)
        s.push_back(shown(l));
    return s;
}

TextLine normal(const char* t) { return {TextRun{QString::fromUtf8(t), false}}; }

TEST(TextPrinterLines, ALongLineGoesOnIndentedUnderItsOwnStart)
{
    const struct {
        const char* name;
        TextLine line;
        int columns;
        std::vector<std::string> printed;
    } cases[] = {
        {"fits", normal("     Poznámka : krátká"), 30, {"     Poznámka : krátká"}},
        {"empty", {}, 10, {""}},
        {"blanks at the end do not count", normal("abc       "), 5, {"abc       "}},
        {"breaks after the last blank, the rest under the start + 4",
         normal("     Poznámka : Měření po výměně transformátoru"),
         30,
         {"     Poznámka : Měření po ", "         výměně transformátoru"}},
        {"a word longer than the room is cut at the room",
         normal("  C:/a/very/long/path/without/blanks"),
         16,
         {"  C:/a/very/long", "      /path/with", "      out/blanks"}},
        {"a blank too early is no place to break", normal("ab cdefghijklmnop"), 10, {"ab cdefghi", "    jklmno", "    p"}},
        {"indent at most half the columns", normal("          abcdefghijkl"), 12,
         {"          ab", "      cdefgh", "      ijkl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(WrapTextLine(c.line, c.columns)), c.printed);
    }
}

TEST(TextPrinterLines, EveryCharacterKeepsItsStyleAcrossTheBreak)
{
    // A bold label, normal values, a bold value at the end: the columns of the first piece
    // stay where they were.
    const TextLine line = {TextRun{QStringLiteral("     F1 "), true}, TextRun{QStringLiteral("12.5   13.0   "), false},
                           TextRun{QStringLiteral("Hi Lo"), true}};
    EXPECT_EQ(shown(WrapTextLine(line, 23)),
              (std::vector<std::string>{"[     F1 ]12.5   13.0   ", "[         Hi Lo]"}));
}

} // namespace
