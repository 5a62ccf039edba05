#pragma once
// The table of numbered texts (lang/texts.tsv) and the language files made from it.
//
// The table is UTF-8 text. Lines starting with '#' are comments and empty lines are
// skipped; the first other line is the header, then one row per number:
//   number TAB context TAB czech TAB english TAB croatian
// Numbers rise from row to row. Every text is one line that fits the cp1250 code page;
// blanks at its start or end belong to it.
//
// A language file holds text n as line n (from 0), cp1250, every line ended by CR LF;
// numbers without a row are empty lines.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace lang {

enum Language : int { Czech = 0, English = 1, Croatian = 2 };
constexpr int kLanguageCount = 3;

// The header line every table starts with.
inline constexpr char kTableHeader[] = "number\tcontext\tczech\tenglish\tcroatian";

struct TextRow {
    int number = 0;
    QString context;
    std::array<QString, kLanguageCount> texts;
    int tableLine = 0; // line of the table (from 1) that holds the row
};

struct TextTable {
    std::vector<TextRow> rows; // in rising number order

    // The row of number n, or nullptr.
    const TextRow* find(int n) const;
    // Text n of a language; empty when the table has no row for n.
    QString text(int n, Language language) const;
    // The highest number with a row, -1 for an empty table.
    int highestNumber() const;
};

struct ParsedTable {
    TextTable table;
    // "line N: what is wrong", one entry per fault; the table is usable only when empty.
    QStringList errors;
    bool ok() const { return errors.isEmpty(); }
};

// The highest number a table may hold; a language file never grows beyond it.
constexpr int kHighestTextNumber = 9999;

// A text number as the table and the program's calls write it: one to four decimal
// digits (so at most kHighestTextNumber), no sign, no leading zero.
bool parseTextNumber(const QString& text, int* value);

ParsedTable parseTextTable(const QByteArray& utf8);

// Lines of the language files: minimumLines, or more when the table holds higher numbers.
int languageFileLineCount(const TextTable& table, int minimumLines);

// The bytes of the language file of one language, lineCount lines.
QByteArray renderLanguageFile(const TextTable& table, Language language, int lineCount);

// The Croatian file carries a marker word in line markerLine: seven lower-case letters
// a..z. Empty when the table's Croatian text there is such a word, else what is wrong.
QString checkCroatianMarker(const TextTable& table, int markerLine);

// The C++ header that gives the program the marker word (kCroatianMarker).
QByteArray renderMarkerHeader(const QString& marker, int markerLine);

} // namespace lang
