/*
 * Feeds short pieces of C++ source to the scanner as plain text and compares what it records: the
 * text numbers asked for, and the calls whose numbers it cannot accept. The snippets are never
 * compiled, so they need only look like code. Most cases run through one parameterized test that
 * scans a snippet and checks its uses and the count of its faults. The tests after it cover line
 * numbers, the files allowed to read by number, the blanking of comments and literals, and the
 * walk through a folder.
 */
#include "lang/source_scan.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// One case: the code, the uses expected from it in order, and how many faults it must give. The
// name becomes part of the test's name, so it must be unique and made of letters and digits.
struct Snippet {
    const char* name;
    const char* code;
    std::vector<std::pair<int, int>> uses; // first, count
    int issues;
};

// Reduces the uses to pairs in the order found, so a comparison checks the order as well as the
// numbers. lt(358) gives {358, 1}.
std::vector<std::pair<int, int>> usesOf(const lang::ScanResult& r)
{
    std::vector<std::pair<int, int>> out;
    for (const lang::TextUse& u : r.uses)
        out.emplace_back(u.first, u.count);
    return out;
}

// Lists the faults one to a line, for the message of a failed count.
QString issuesOf(const lang::ScanResult& r)
{
    QStringList out;
    for (const lang::ScanIssue& i : r.issues)
        out << i.where() + QStringLiteral(": ") + i.message;
    return out.join(QLatin1Char('\n'));
}

class Snippets : public ::testing::TestWithParam<Snippet> {};

TEST_P(Snippets, GiveTheirNumbersAndFaults)
{
    const Snippet& s = GetParam();
    lang::ScanResult r;
    // False marks an ordinary source, in which fetching a text by number from the list itself is a
    // fault.
    lang::scanSource(QStringLiteral("x.cpp"), QString::fromUtf8(s.code), false, r);
    EXPECT_EQ(usesOf(r), s.uses);
    EXPECT_EQ(int(r.issues.size()), s.issues) << issuesOf(r).toStdString();
}

// A number counts only as a plain decimal literal. Hex, a suffix, a digit separator or a leading
// zero is a fault, as C++ reads 0377 as 255, and so is an expression, even a constant one. A
// faulty call gives no use. In ltSeq the first number and the count must be literals and the count
// above zero, while the index may be any expression. Declarations, members of other objects and
// longer names are passed over, and so is text inside comments and strings.
INSTANTIATE_TEST_SUITE_P(
    Calls, Snippets,
    ::testing::Values(
        Snippet{"Literal", "ShowMessageBox(lt(358), 0, 4);", {{358, 1}}, 0},
        Snippet{"SeveralWithBlanks", "a = lt( 12 ) + QLatin1Char('\\n') + lt(13);", {{12, 1}, {13, 1}}, 0},
        Snippet{"SpreadOverLines", "x(lt(\n    377\n));", {{377, 1}}, 0},
        Snippet{"Sequence", "t = ltSeq(9, 5, kind);", {{9, 5}}, 0},
        Snippet{"SequenceWithExpressionIndex", "t = ltSeq(0, 9, bits[i] + f(1, 2));", {{0, 9}}, 0},
        Snippet{"Returned", "return lt(5);", {{5, 1}}, 0},
        Snippet{"GlobalScope", "s = ::lt(6);", {{6, 1}}, 0},
        Snippet{"Variable", "s = lt(n);", {}, 1},
        Snippet{"Expression", "s = lt(300 + 1);", {}, 1},
        Snippet{"Hex", "s = lt(0x10);", {}, 1},
        Snippet{"OctalLooking", "s = lt(0377);", {}, 1},
        Snippet{"DigitSeparator", "s = lt(1'000);", {}, 1},
        Snippet{"Suffix", "s = lt(12u);", {}, 1},
        Snippet{"TwoArguments", "s = lt(1, 2);", {}, 1},
        Snippet{"SequenceFirstComputed", "t = ltSeq(first, 5, i);", {}, 1},
        Snippet{"SequenceCountComputed", "t = ltSeq(9, n, i);", {}, 1},
        Snippet{"SequenceCountZero", "t = ltSeq(9, 0, i);", {}, 1},
        Snippet{"SequenceTooFewArguments", "t = ltSeq(9, 5);", {}, 1},
        Snippet{"TakenAsValue", "std::function<QString(int)> f = lt;", {}, 1},
        Snippet{"AddressTaken", "auto f = &ltSeq;", {}, 1},
        Snippet{"Macro", "#define T(n) lt(n)", {}, 1},
        Snippet{"NotClosed", "s = lt(5", {}, 1},
        Snippet{"Declarations", "inline QString lt(int n);\nQString ltSeq(int first, int count, int index);", {}, 0},
        Snippet{"OtherObjectsMembers", "a.lt(x); p->ltSeq(y); Other::lt(z);", {}, 0},
        Snippet{"OtherNames", "salt(3); filter(x); ltx(4); alt(5); lt_(6);", {}, 0},
        Snippet{"LineComment", "// callers write lt(n) or ltSeq(a, b, c)\nf(lt(1));", {{1, 1}}, 0},
        Snippet{"BlockComment", "/* lt(x)\n ltSeq(a, b, c) */ f(lt(2));", {{2, 1}}, 0},
        Snippet{"StringLiteral", "s = \"lt(n) \\\" lt(m)\" + lt(3);", {{3, 1}}, 0},
        Snippet{"RawString", "s = R\"d(lt(n) )\" lt(m))d\" + lt(4);", {{4, 1}}, 0},
        Snippet{"UnclosedStringEndsAtLineEnd", "s = \"open\nf(lt(8));", {{8, 1}}, 0},
        Snippet{"CharacterLiteralQuote", "c = '\"'; s = lt(5); d = '\\'';", {{5, 1}}, 0},
        Snippet{"DigitSeparatorElsewhere", "n = 1'000'000; s = lt(7);", {{7, 1}}, 0},
        Snippet{"ReadingByNumber", "s = languageTexts().Text(930);", {}, 1},
        Snippet{"ReadingByNumberSpaced", "s = languageTexts ( ) . Text ( n );", {}, 1},
        Snippet{"OtherUseOfTheList", "n = languageTexts().Count(); languageTexts().TextCount();", {}, 0}),
    [](const ::testing::TestParamInfo<Snippet>& info) { return std::string(info.param.name); });

TEST(SourceScan, ReportsTheLineOfEachFault)
{
    lang::ScanResult r;
    lang::scanSource(QStringLiteral("app/x.cpp"), QStringLiteral("/* a\n b */\nf(lt(1));\n\ng(lt(k));\n"), false, r);
    ASSERT_EQ(r.issues.size(), 1u);
    EXPECT_EQ(r.issues[0].where(), QStringLiteral("app/x.cpp:5"));
    EXPECT_TRUE(r.issues[0].message.contains(QLatin1String("lt(k)")));
    ASSERT_EQ(r.uses.size(), 1u);
    EXPECT_EQ(r.uses[0].line, 3);
}

// The same code is scanned twice and only the flag differs. In an ordinary file the one fault is
// the Text(n) call; the declaration of lt beside it is none.
TEST(SourceScan, TheImplementingFilesMayReadByNumber)
{
    const QString code = QStringLiteral("inline QString lt(int n) { return languageTexts().Text(n); }");
    lang::ScanResult implementing;
    lang::scanSource(QStringLiteral("shell/language_texts.h"), code, true, implementing);
    EXPECT_TRUE(implementing.issues.empty()) << issuesOf(implementing).toStdString();
    lang::ScanResult other;
    lang::scanSource(QStringLiteral("shell/main_window.cpp"), code, false, other);
    EXPECT_EQ(other.issues.size(), 1u);
}

// Blanking swaps characters for blanks without moving anything, so a position or line found in the
// blanked text is the same one in the source.
TEST(SourceScan, BlankingKeepsLinesAndLengths)
{
    // Two of the three line breaks lie inside a block comment and a raw string, where they are
    // easiest to lose.
    const QString code = QStringLiteral("a // c\n\"s\" /* x\ny */ 'q' R\"(r\n)\" b");
    const QString blanked = lang::blankCommentsAndLiterals(code);
    EXPECT_EQ(blanked.size(), code.size());
    EXPECT_EQ(blanked.count(QLatin1Char('\n')), code.count(QLatin1Char('\n')));
    EXPECT_TRUE(blanked.startsWith(QLatin1String("a ")));
    EXPECT_TRUE(blanked.endsWith(QLatin1String(" b")));
    // simplified() folds each run of white space into one blank, which leaves just the code that
    // was not blanked.
    EXPECT_EQ(blanked.simplified(), QStringLiteral("a R b")); // a raw string's prefix stays
}

TEST(SourceScan, WalksAFolderOfSources)
{
    testsupport::TempFolder tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("shell")));
    // Its Text(n) call would be a fault in any other file; here the path given to the scan below
    // excuses it.
    testsupport::writeFile(tmp.file(QStringLiteral("shell/language_texts.h")),
                           "inline QString lt(int n) { return languageTexts().Text(n); }\n");
    testsupport::writeFile(tmp.file(QStringLiteral("b.cpp")), "f(lt(20));\nf(ltSeq(30, 2, i));\n");
    testsupport::writeFile(tmp.file(QStringLiteral("a.h")), "g(lt(x));\n");
    testsupport::writeFile(tmp.file(QStringLiteral("notes.txt")), "lt(y)\n");
    const lang::ScanResult r = lang::scanSourceTree(tmp.path(), {QStringLiteral("shell/language_texts.h")});
    // The header in the subfolder, b.cpp and a.h are scanned; notes.txt is not, or its lt(y) would
    // be a second fault.
    EXPECT_EQ(r.filesScanned, 3);
    EXPECT_EQ(usesOf(r), (std::vector<std::pair<int, int>>{{20, 1}, {30, 2}}));
    ASSERT_EQ(r.issues.size(), 1u);
    // Places are given relative to the scanned folder, without the temporary path.
    EXPECT_EQ(r.issues[0].where(), QStringLiteral("a.h:1"));
    EXPECT_EQ(r.uses[1].file, QStringLiteral("b.cpp"));
}

} // namespace
