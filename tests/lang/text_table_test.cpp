/*
 * Parses small text tables built in memory and checks the rows or faults that come out, then
 * renders language files and the marker header from them. A table passes from parseTextTable into
 * a ParsedTable, which holds either rows or a list of faults; only a table without faults is
 * handed on to the functions that render. The fault cases share one parameterized test. The rest
 * covers what the parser keeps as written, how numbers become lines, and which words may serve as
 * the marker.
 */
#include "lang/text_table.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

using lang::parseTextTable;

// Puts a comment and the header before the rows and encodes the whole as UTF-8, the encoding the
// parser demands.
QByteArray table(const QString& rows)
{
    return (QStringLiteral("# comment\n") + QLatin1String(lang::kTableHeader) + QLatin1Char('\n') + rows).toUtf8();
}

QString joined(const QStringList& errors)
{
    return errors.join(QLatin1Char('\n'));
}

struct BadTable {
    const char* name;
    QString rows;     // after the comment and header lines (the first row is line 3)
    const char* fault; // part of the one error expected
};

class TableFaults : public ::testing::TestWithParam<BadTable> {};

// Exactly one error is expected, so a fault must not set off a second message: a repeated number
// is not also reported as out of order. A single fault is enough to leave the table without rows,
// so a half-read table cannot be used by mistake.
TEST_P(TableFaults, AreReportedWithTheirLineAndLeaveNoRows)
{
    const BadTable& c = GetParam();
    const lang::ParsedTable parsed = parseTextTable(table(c.rows));
    ASSERT_EQ(parsed.errors.size(), 1) << joined(parsed.errors).toStdString();
    // The fault text is decoded as UTF-8 because one of the expected messages quotes a Cyrillic
    // letter.
    EXPECT_TRUE(parsed.errors[0].contains(QString::fromUtf8(c.fault))) << parsed.errors[0].toStdString();
    EXPECT_TRUE(parsed.table.rows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TableFaults,
    ::testing::Values(
        BadTable{"MissingField", QStringLiteral("1\tctx\tA\tB\n"), "line 3: has 4 tab-separated fields instead of 5"},
        BadTable{"ExtraField", QStringLiteral("1\tctx\tA\tB\tC\tD\n"), "line 3: has 6 tab-separated fields"},
        BadTable{"NoNumber", QStringLiteral("x1\tctx\tA\tB\tC\n"), "line 3: \"x1\" is no text number"},
        BadTable{"NegativeNumber", QStringLiteral("-1\tctx\tA\tB\tC\n"), "\"-1\" is no text number"},
        BadTable{"LeadingZero", QStringLiteral("07\tctx\tA\tB\tC\n"), "\"07\" is no text number"},
        BadTable{"NumberTooHigh", QStringLiteral("10000\tctx\tA\tB\tC\n"), "\"10000\" is no text number"},
        BadTable{"EmptyNumber", QStringLiteral("\tctx\tA\tB\tC\n"), "\"\" is no text number"},
        BadTable{"Duplicate", QStringLiteral("5\tctx\tA\tB\tC\n5\tctx\tD\tE\tF\n"),
                 "line 4: number 5 again (first at line 3)"},
        BadTable{"DuplicateFurtherDown", QStringLiteral("5\tc\tA\tB\tC\n7\tc\tA\tB\tC\n5\tc\tA\tB\tC\n"),
                 "line 5: number 5 again (first at line 3)"},
        BadTable{"OutOfOrder", QStringLiteral("7\tc\tA\tB\tC\n5\tc\tA\tB\tC\n"), "line 4: number 5 comes after 7"},
        BadTable{"EmptyText", QStringLiteral("5\tctx\tA\t\tC\n"), "line 3: the English text 5 is empty"},
        BadTable{"EmptyContext", QStringLiteral("5\t \tA\tB\tC\n"), "line 3: text 5 has no context"},
        BadTable{"OutsideCp1250", QStringLiteral("5\tctx\tA\tB\tжа\n"),
                 "the Croatian text 5 holds ж (U+0436), which cp1250 does not have"},
        BadTable{"CarriageReturnInside", QStringLiteral("5\tctx\tA\rB\tB\tC\n"),
                 "the Czech text 5 holds a line break (U+000D)"},
        BadTable{"LineSeparator", QStringLiteral("5\tctx\tA\tB\u2028C\tC\n"),
                 "the English text 5 holds a line break (U+2028)"},
        // cp1250 has a byte for U+0081, but a control character has no place in a text.
        BadTable{"ControlCharacter", QStringLiteral("5\tctx\tA\u0081\tB\tC\n"),
                 "the Czech text 5 holds the control character U+0081"}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

TEST(TextTable, EveryFaultIsReportedAtOnce)
{
    const lang::ParsedTable parsed =
        parseTextTable(table(QStringLiteral("1\tc\tA\tB\n2\tc\tA\tB\tC\n2\tc\tA\tB\tC\n3\tc\tA\t\tC\n")));
    ASSERT_EQ(parsed.errors.size(), 3) << joined(parsed.errors).toStdString();
    EXPECT_TRUE(parsed.errors[0].startsWith(QLatin1String("line 3:")));
    EXPECT_TRUE(parsed.errors[1].startsWith(QLatin1String("line 5:")));
    EXPECT_TRUE(parsed.errors[2].startsWith(QLatin1String("line 6:")));
}

TEST(TextTable, NeedsItsHeaderAndValidUtf8)
{
    EXPECT_TRUE(joined(parseTextTable("number\tcontext\tcs\ten\thr\n1\tc\tA\tB\tC\n").errors)
                    .contains(QLatin1String("line 1: the header must read")));
    EXPECT_TRUE(joined(parseTextTable("# only a comment\n").errors).contains(QLatin1String("no header line")));
    // The byte C8 is "Č" in cp1250. In UTF-8 it opens a two-byte character, and the tab after it
    // cannot complete one, so a table saved in the wrong encoding is caught.
    EXPECT_TRUE(joined(parseTextTable(table(QStringLiteral("1\tc\tA\tB\tC\n")) + "2\tc\t\xC8\tB\tC\n").errors)
                    .contains(QLatin1String("not valid UTF-8")));
}

TEST(TextTable, KeepsTextsAsWrittenAndSkipsCommentsAndEmptyLines)
{
    QByteArray bytes = "\xEF\xBB\xBF" + table(QStringLiteral("\n# a note\n3\tthe context\t Čekejte \tWait\tPričekajte\n"
                                                               "10\tc\tSoubor \t of\tDatoteka\n"));
    bytes.replace("\n", "\r\n"); // a table saved with CR LF line ends reads the same
    const lang::ParsedTable parsed = parseTextTable(bytes);
    ASSERT_TRUE(parsed.ok()) << joined(parsed.errors).toStdString();
    ASSERT_EQ(parsed.table.rows.size(), 2u);
    const lang::TextRow& r = parsed.table.rows[0];
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(r.tableLine, 5);
    EXPECT_EQ(r.context, QStringLiteral("the context"));
    // Blanks at the edges belong to the text, as the program may join it to others; they must not
    // be trimmed.
    EXPECT_EQ(r.texts[lang::Czech], QStringLiteral(" Čekejte "));
    EXPECT_EQ(parsed.table.text(10, lang::English), QStringLiteral(" of"));
    EXPECT_EQ(parsed.table.text(10, lang::Czech), QStringLiteral("Soubor "));
    // A number without a row gives an empty text, not an error.
    EXPECT_EQ(parsed.table.text(4, lang::Czech), QString());
    EXPECT_EQ(parsed.table.highestNumber(), 10);
}

TEST(LanguageFile, LineNIsTextNInCp1250WithCrLfAfterEveryLine)
{
    const lang::ParsedTable parsed =
        parseTextTable(table(QStringLiteral("0\tc\tAno\tYes\tDa\n2\tc\tČeština\tCzech\tČešći đ\n")));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(lang::renderLanguageFile(parsed.table, lang::Czech, 4), QByteArray("Ano\r\n\r\n\xC8" "e\x9Atina\r\n\r\n"));
    EXPECT_EQ(lang::renderLanguageFile(parsed.table, lang::English, 3), QByteArray("Yes\r\n\r\nCzech\r\n"));
    EXPECT_EQ(lang::renderLanguageFile(parsed.table, lang::Croatian, 3),
              QByteArray("Da\r\n\r\n\xC8" "e\x9A\xE6i \xF0\r\n"));
}

TEST(LanguageFile, GrowsBeyondTheMinimumForHigherNumbers)
{
    const lang::ParsedTable parsed = parseTextTable(table(QStringLiteral("1500\tc\tA\tB\tC\n")));
    ASSERT_TRUE(parsed.ok());
    // Lines count from 0, so text 1500 needs 1501 of them. An empty table falls back to the
    // minimum.
    EXPECT_EQ(lang::languageFileLineCount(parsed.table, 1450), 1501);
    EXPECT_EQ(lang::languageFileLineCount(lang::TextTable{}, 1450), 1450);
    const QByteArray file = lang::renderLanguageFile(parsed.table, lang::English, 1501);
    EXPECT_EQ(file.count("\r\n"), 1501);
    // The highest text stands on the last line, with no empty line after it.
    EXPECT_TRUE(file.endsWith("\r\nB\r\n"));
}

TEST(CroatianMarker, MustBeSevenLowerCaseLetters)
{
    struct Case {
        QString word;
        bool fit;
    };
    // Besides the good word: a capital, six letters, eight letters, then a blank and a "č" in
    // words of the right length, so a check of the length alone would not do.
    const Case cases[] = {
        {QStringLiteral("vrijeme"), true},  {QStringLiteral("Vrijeme"), false}, {QStringLiteral("vrijem"), false},
        {QStringLiteral("vrijemee"), false}, {QStringLiteral("vrij me"), false}, {QStringLiteral("vrijčme"), false},
    };
    for (const Case& c : cases) {
        const lang::ParsedTable parsed = parseTextTable(table(QStringLiteral("930\tc\tČas\tTime\t%1\n").arg(c.word)));
        // The parser accepts all of these words. Fitness as a marker is a separate check, made for
        // the one text number passed to it.
        ASSERT_TRUE(parsed.ok()) << c.word.toStdString();
        // An empty result means the word fits; otherwise it holds the message.
        EXPECT_EQ(lang::checkCroatianMarker(parsed.table, 930).isEmpty(), c.fit) << c.word.toStdString();
    }
    const lang::ParsedTable without = parseTextTable(table(QStringLiteral("929\tc\tA\tB\tC\n")));
    EXPECT_TRUE(lang::checkCroatianMarker(without.table, 930).contains(QLatin1String("no text 930")));
}

TEST(CroatianMarker, HeaderHoldsTheWord)
{
    const QByteArray header = lang::renderMarkerHeader(QStringLiteral("vrijeme"), 930);
    EXPECT_TRUE(header.startsWith("#pragma once\n"));
    EXPECT_TRUE(header.contains("inline constexpr char kCroatianMarker[] = \"vrijeme\";\n"));
    // The blank after the number keeps a longer one, such as 9301, from matching.
    EXPECT_TRUE(header.contains("Line 930 "));
}

} // namespace
