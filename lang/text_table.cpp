/*
 * Turns the bytes of the text table into checked rows and renders those rows as language files and
 * as the header with the marker word. Parsing gathers the faults of the whole table, then drops
 * every row if there was one, so rendering can rely on rising numbers and on texts that fit
 * cp1250. The lookups rest on the same order: they search by halves and take the last row as the
 * highest. The marker word has to be checked before its header is rendered, as rendering checks
 * nothing.
 */
#include "lang/text_table.h"

#include "platform/cp1250.h"

#include <QStringDecoder>

#include <algorithm>
#include <map>

namespace lang {
namespace {

// Indexed by Language, so the order must follow that enum.
constexpr std::array<const char*, kLanguageCount> kLanguageNames = {"Czech", "English", "Croatian"};

QString lineError(int line, const QString& what)
{
    // The free text goes in last: a "%1" inside it is then not taken for a place marker.
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

QString codePoint(QChar ch)
{
    // Pads to four digits: a carriage return becomes "U+000D".
    return QStringLiteral("U+") + QString::number(ch.unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

// What is wrong with a text, or empty when it can go into a language file.
QString textFault(const QString& text)
{
    // A number without a row is also written as an empty line, so an empty text could not be told
    // from a missing one.
    if (text.isEmpty())
        return QStringLiteral("is empty");
    for (QChar ch : text) {
        // A break inside a text would shift all later texts by a line. Tested before the control
        // characters, since CR and LF are among them and deserve the clearer message.
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QChar::LineSeparator
            || ch == QChar::ParagraphSeparator)
            return QStringLiteral("holds a line break (%1)").arg(codePoint(ch));
        // Needed besides the cp1250 test: U+0081, for one, has a cp1250 byte and would pass there.
        if (ch.category() == QChar::Other_Control)
            return QStringLiteral("holds the control character %1").arg(codePoint(ch));
        // Works on UTF-16 units, so a character beyond U+FFFF is reported by its first surrogate.
        if (platform::unicodeToCp1250(ch.unicode()) < 0)
            return QStringLiteral("holds %1 (%2), which cp1250 does not have").arg(QString(ch), codePoint(ch));
    }
    return {};
}

} // namespace

bool parseTextNumber(const QString& text, int* value)
{
    // Four digits at most also keep the sum below from overflowing. "0" passes, "07" does not;
    // *value stays untouched on failure.
    if (text.isEmpty() || text.size() > 4 || (text.size() > 1 && text[0] == QLatin1Char('0')))
        return false;
    int v = 0;
    for (QChar c : text) {
        // Compares with ASCII digits, because QChar::isDigit() would let digits of other scripts
        // through.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *value = v;
    return true;
}

// The pointer leads into rows and holds only until that vector changes. With rows 3 and 7, a
// search for 5 stops at 7 and gives nullptr.
const TextRow* TextTable::find(int n) const
{
    auto it = std::lower_bound(rows.begin(), rows.end(), n, [](const TextRow& r, int v) { return r.number < v; });
    return it != rows.end() && it->number == n ? &*it : nullptr;
}

QString TextTable::text(int n, Language language) const
{
    const TextRow* row = find(n);
    return row ? row->texts[language] : QString();
}

int TextTable::highestNumber() const
{
    return rows.empty() ? -1 : rows.back().number;
}

// A faulty line is reported and skipped, so one run shows the faults of many lines.
ParsedTable parseTextTable(const QByteArray& utf8)
{
    ParsedTable result;
    // Stateless makes a sequence cut off at the end of the data an error instead of being kept for
    // a next call.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString; hasError() means nothing before it.
    QString all = decode(utf8);
    if (decode.hasError()) {
        result.errors << QStringLiteral("the table is not valid UTF-8");
        return result;
    }
    // A mark left in front would spoil the comparison of the first line with '#' or the header.
    if (all.startsWith(QChar::ByteOrderMark))
        all.remove(0, 1);

    QStringList lines = all.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    bool headerSeen = false;
    std::map<int, int> seen; // number -> table line
    int previous = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // Counts skipped lines too, so the number matches what an editor shows.
        const int lineNo = i + 1;
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1); // a table saved with CR LF line ends
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!headerSeen) {
            // Set even when the header is wrong: that gives one error, and the rows below are
            // still checked.
            headerSeen = true;
            if (line != QLatin1String(kTableHeader))
                result.errors << lineError(lineNo, QStringLiteral("the header must read \"%1\"")
                                                        .arg(QString::fromLatin1(kTableHeader).replace(
                                                            QLatin1Char('\t'), QLatin1String("<TAB>"))));
            continue;
        }
        // Empty fields are kept, so a missing text between two tabs still counts here and is
        // reported as empty further down.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 2 + kLanguageCount) {
            result.errors << lineError(lineNo, QStringLiteral("has %1 tab-separated fields instead of %2")
                                                   .arg(fields.size())
                                                   .arg(2 + kLanguageCount));
            continue;
        }
        TextRow row;
        row.tableLine = lineNo;
        if (!parseTextNumber(fields[0], &row.number)) {
            result.errors << lineError(lineNo, QStringLiteral("\"%1\" is no text number (0..%2, without leading zeros)")
                                                   .arg(fields[0])
                                                   .arg(kHighestTextNumber));
            continue;
        }
        // Tested before the order, so that 5, 7, 5 is reported as a repeat and not as a falling
        // number.
        if (auto it = seen.find(row.number); it != seen.end()) {
            result.errors << lineError(lineNo, QStringLiteral("number %1 again (first at line %2)")
                                                   .arg(row.number)
                                                   .arg(it->second));
            continue;
        }
        // Recorded before the order test, so a later repeat of a misplaced row is still
        // recognised.
        seen.emplace(row.number, lineNo);
        if (row.number < previous) {
            result.errors << lineError(lineNo, QStringLiteral("number %1 comes after %2; the rows must rise")
                                                   .arg(row.number)
                                                   .arg(previous));
            continue;
        }
        // A misplaced row does not get here: after 5, 9, 6, 7 both 6 and 7 are measured against 9.
        // A row with faulty texts does count.
        previous = row.number;
        row.context = fields[1];
        bool rowOk = true;
        if (row.context.trimmed().isEmpty()) {
            result.errors << lineError(lineNo, QStringLiteral("text %1 has no context").arg(row.number));
            rowOk = false;
        }
        // No early exit, so each language with a fault gets its own error.
        for (int l = 0; l < kLanguageCount; ++l) {
            row.texts[l] = fields[2 + l];
            const QString fault = textFault(row.texts[l]);
            if (!fault.isEmpty()) {
                result.errors << lineError(lineNo, QStringLiteral("the %1 text %2 %3")
                                                       .arg(QLatin1String(kLanguageNames[l]))
                                                       .arg(row.number)
                                                       .arg(fault));
                rowOk = false;
            }
        }
        if (rowOk)
            result.table.rows.push_back(std::move(row));
    }
    if (!headerSeen)
        result.errors << QStringLiteral("the table has no header line");
    // A table with gaps would render its faulty rows as empty lines, so nothing is handed out.
    if (!result.ok())
        result.table.rows.clear();
    return result;
}

int languageFileLineCount(const TextTable& table, int minimumLines)
{
    // Lines count from 0, so a highest number of 120 needs 121 lines; an empty table gives -1 + 1
    // = 0 and the minimum stands.
    return std::max(minimumLines, table.highestNumber() + 1);
}

// Walks the line numbers and the rising rows side by side. Rows numbered lineCount or higher are
// left out.
QByteArray renderLanguageFile(const TextTable& table, Language language, int lineCount)
{
    QByteArray out;
    auto row = table.rows.begin();
    for (int n = 0; n < lineCount; ++n) {
        // Steps past the row written in the previous round.
        while (row != table.rows.end() && row->number < n)
            ++row;
        if (row != table.rows.end() && row->number == n)
            out += platform::toCp1250(row->texts[language]);
        // Written for numbers without a row as well, which keeps text n on line n.
        out += "\r\n";
    }
    return out;
}

QString checkCroatianMarker(const TextTable& table, int markerLine)
{
    const TextRow* row = table.find(markerLine);
    if (!row)
        return QStringLiteral("the table has no text %1, the Croatian marker word").arg(markerLine);
    const QString& word = row->texts[Croatian];
    // True for an empty word too; the length test below refuses that.
    const bool letters = std::all_of(word.begin(), word.end(),
                                     [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); });
    if (word.size() != 7 || !letters)
        return lineError(row->tableLine, QStringLiteral("the Croatian text %1 \"%2\" must be a marker word of seven "
                                                        "lower-case letters a..z")
                                             .arg(markerLine)
                                             .arg(word));
    return {};
}

QByteArray renderMarkerHeader(const QString& marker, int markerLine)
{
    QByteArray out;
    out += "#pragma once\n";
    out += "// Generated by oxa_langgen from lang/texts.tsv: edit the table, not this file.\n";
    out += "// Line " + QByteArray::number(markerLine)
           + " of the Croatian language file holds this word; a file without it is refused.\n";
    // The word goes into the literal unescaped, which holds for the letters a..z that
    // checkCroatianMarker() demands.
    out += "inline constexpr char kCroatianMarker[] = \"" + marker.toLatin1() + "\";\n";
    return out;
}

} // namespace lang
