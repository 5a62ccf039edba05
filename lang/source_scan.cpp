/*
 * Finds the texts that C++ sources fetch by number and reports the fetches whose numbers cannot be
 * read from the source. Each file is first blanked of comments and literals at unchanged length,
 * then walked word by word, so what is left can be matched without a real parser and positions
 * still give the right lines. Uses and issues of all files gather in one ScanResult, which the
 * caller owns. A tree scan sorts the file names first, which fixes the order of the results.
 */
#include "lang/source_scan.h"

#include "lang/text_table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace lang {
namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Digits are excluded, which lets the scanner tell a name from a number: both are runs of
// isIdentChar, but a number fails here on its first character.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Blanks code[from, to) except line ends.
void blank(QString& code, qsizetype from, qsizetype to)
{
    // The length and the line ends must not change, because the scanner works out line numbers
    // from positions in the blanked text.
    for (qsizetype i = from; i < to && i < code.size(); ++i)
        if (code[i] != QLatin1Char('\n'))
            code[i] = QLatin1Char(' ');
}

// The end (one past the closing quote) of a quoted literal that starts at open, or the
// end of its line when it is not closed there.
qsizetype quotedEnd(const QString& code, qsizetype open, QChar quote)
{
    // A backslash skips the character after it, so an escaped quote does not close the literal and
    // an escaped line end does not stop it. That step can pass the end of the text; the loop then
    // ends and the size is returned.
    qsizetype i = open + 1;
    while (i < code.size()) {
        const QChar c = code[i];
        if (c == QLatin1Char('\\'))
            i += 2;
        else if (c == quote)
            return i + 1;
        else if (c == QLatin1Char('\n'))
            return i;
        else
            ++i;
    }
    return code.size();
}

// The identifier-like characters right before pos (a literal's prefix such as u8 or R).
QString prefixBefore(const QString& code, qsizetype pos)
{
    // For u8R"(x)" with pos at the quote the result is u8R; it is empty when a blank or an
    // operator stands before pos.
    qsizetype j = pos;
    while (j > 0 && isIdentChar(code[j - 1]))
        --j;
    return code.mid(j, pos - j);
}

// The whole word must match, so a longer name that merely ends in R is not taken for a raw prefix.
bool isRawPrefix(const QString& p)
{
    return p == QLatin1String("R") || p == QLatin1String("u8R") || p == QLatin1String("uR")
           || p == QLatin1String("UR") || p == QLatin1String("LR");
}

// A quote inside a number is a digit separator (1'000), not a character literal.
bool isDigitSeparator(const QString& code, qsizetype pos)
{
    // In 1'000 the word before the quote is 1, which starts with a digit. In u'a' it is u, so that
    // quote opens a character literal.
    const QString token = prefixBefore(code, pos);
    return !token.isEmpty() && token[0].isDigit();
}

// One pass over one file. The constructor blanks the code and notes where each line starts; run()
// then hands the words of interest to textCall or directRead, which append to the result. The
// result is held by reference and must outlive the scanner.
class Scanner {
public:
    Scanner(const QString& fileName, const QString& code, bool mayReadByNumber, ScanResult& result)
        : file_(fileName), code_(blankCommentsAndLiterals(code)), mayRead_(mayReadByNumber), result_(result)
    {
        lineStarts_.push_back(0);
        for (qsizetype i = 0; i < code_.size(); ++i)
            if (code_[i] == QLatin1Char('\n'))
                lineStarts_.push_back(i + 1);
    }

    void run()
    {
        // Words are taken whole, so lt is not found inside salt or lt2. After a match the walk
        // goes on right behind the name and not behind the call, so an lt nested in the arguments
        // of another call is seen too.
        qsizetype i = 0;
        while (i < code_.size()) {
            const QChar c = code_[i];
            if (!isIdentChar(c)) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < code_.size() && isIdentChar(code_[end]))
                ++end;
            if (isIdentStart(c)) {
                const QString word = code_.mid(i, end - i);
                if (word == QLatin1String("lt") || word == QLatin1String("ltSeq"))
                    textCall(word, i, end);
                else if (word == QLatin1String("languageTexts"))
                    directRead(i, end);
            }
            i = end;
        }
    }

private:
    int lineOf(qsizetype pos) const
    {
        // Counts the line starts at or before pos, which is the line number from 1. With starts 0,
        // 10 and 25, position 10 gives 2 and position 9 gives 1.
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
        return int(it - lineStarts_.begin());
    }

    qsizetype skipSpaceForward(qsizetype i) const
    {
        while (i < code_.size() && code_[i].isSpace())
            ++i;
        return i;
    }

    // Index of the last non-blank character before i, or -1.
    qsizetype skipSpaceBack(qsizetype i) const
    {
        --i;
        while (i >= 0 && code_[i].isSpace())
            --i;
        return i;
    }

    void issue(qsizetype pos, const QString& message)
    {
        result_.issues.push_back({file_, lineOf(pos), message});
    }

    // True when the name at start is not this program's lt/ltSeq: a member of some
    // object, a name in another scope, or the name being declared.
    bool isOtherName(qsizetype start) const
    {
        // Decided by what stands before the name: a dot, an arrow or a scope makes it someone
        // else's. Nothing before it, or an operator or bracket, leaves it as ours.
        const qsizetype p = skipSpaceBack(start);
        if (p < 0)
            return false;
        const QChar c = code_[p];
        if (c == QLatin1Char('.'))
            return true;
        if (c == QLatin1Char('>') && p > 0 && code_[p - 1] == QLatin1Char('-'))
            return true;
        if (c == QLatin1Char(':') && p > 0 && code_[p - 1] == QLatin1Char(':')) {
            const qsizetype q = skipSpaceBack(p - 1);
            return q >= 0 && isIdentChar(code_[q]); // Some::lt is not ours, ::lt is
        }
        // Two words in a row usually mean a type and the name it declares, as in int lt(int). The
        // keywords listed are those that can stand directly before an expression, as in return
        // lt(5).
        if (isIdentChar(c)) {
            qsizetype w = p;
            while (w > 0 && isIdentChar(code_[w - 1]))
                --w;
            static const QStringList callers = {
                QStringLiteral("return"), QStringLiteral("co_return"), QStringLiteral("co_yield"),
                QStringLiteral("case"),   QStringLiteral("throw"),     QStringLiteral("else"),
                QStringLiteral("do"),     QStringLiteral("and"),       QStringLiteral("or"),
                QStringLiteral("not"),
            };
            return !callers.contains(code_.mid(w, p + 1 - w)); // a type before it: a declaration
        }
        return false;
    }

    // The arguments of the call whose '(' is at open, split at top-level commas and
    // trimmed; false when the parentheses do not close.
    bool arguments(qsizetype open, QStringList* args) const
    {
        // The three kinds of bracket share one depth, so f(1, 2), 3 splits into f(1, 2) and 3.
        // Angle brackets are not counted, and a comma between them splits.
        int depth = 0;
        qsizetype argStart = open + 1;
        for (qsizetype i = open + 1; i < code_.size(); ++i) {
            const QChar c = code_[i];
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
                ++depth;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                if (depth == 0) {
                    // Empty parentheses give a list with one empty string, not an empty list.
                    args->append(code_.mid(argStart, i - argStart).simplified());
                    return true;
                }
                --depth;
            } else if (c == QLatin1Char(',') && depth == 0) {
                args->append(code_.mid(argStart, i - argStart).simplified());
                argStart = i + 1;
            }
        }
        return false;
    }

    void textCall(const QString& name, qsizetype start, qsizetype end)
    {
        if (isOtherName(start))
            return;
        const qsizetype open = skipSpaceForward(end);
        // A name without a call, such as one passed as a function pointer, would let numbers go by
        // unseen, so it is reported.
        if (open >= code_.size() || code_[open] != QLatin1Char('(')) {
            issue(start, QStringLiteral("%1 is named without being called; texts are fetched only as "
                                        "lt(<number>) or ltSeq(<first>, <count>, <index>)")
                             .arg(name));
            return;
        }
        QStringList args;
        if (!arguments(open, &args)) {
            issue(start, QStringLiteral("%1( is not closed").arg(name));
            return;
        }
        // Put together again from the blanked arguments for use in messages, so comments and the
        // contents of literals do not appear in it.
        const QString call = name + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
        int first = 0;
        int count = 1;
        if (name == QLatin1String("lt")) {
            if (args.size() != 1 || !parseTextNumber(args[0], &first)) {
                issue(start, QStringLiteral("%1: the text number must be a decimal literal").arg(call));
                return;
            }
        } else {
            // The third argument may be any expression, since the range is known without it:
            // ltSeq(40, 5, i) is recorded as first 40, count 5.
            if (args.size() != 3 || !parseTextNumber(args[0], &first) || !parseTextNumber(args[1], &count)
                || count < 1) {
                issue(start, QStringLiteral("%1: first and count must be decimal literals, count at least 1")
                                 .arg(call));
                return;
            }
        }
        result_.uses.push_back({first, count, file_, lineOf(start)});
    }

    // languageTexts() . Text (
    void directRead(qsizetype start, qsizetype end)
    {
        // The exemption covers direct reads alone; lt and ltSeq calls in such a file are still
        // checked.
        if (mayRead_)
            return;
        qsizetype i = skipSpaceForward(end);
        // Takes one character and the blanks after it, so the pattern is also found when it is
        // spread over several lines.
        const auto expect = [&](QChar c) {
            if (i < code_.size() && code_[i] == c) {
                i = skipSpaceForward(i + 1);
                return true;
            }
            return false;
        };
        if (!expect(QLatin1Char('(')) || !expect(QLatin1Char(')')) || !expect(QLatin1Char('.')))
            return;
        // Text must be the whole word; a longer member name that begins with it does not count.
        if (code_.mid(i, 4) != QLatin1String("Text") || (i + 4 < code_.size() && isIdentChar(code_[i + 4])))
            return;
        i = skipSpaceForward(i + 4);
        if (i < code_.size() && code_[i] == QLatin1Char('('))
            issue(start, QStringLiteral("languageTexts().Text(...) reads a text by number; use lt(<number>) "
                                        "or ltSeq(<first>, <count>, <index>)"));
    }

    QString file_;
    QString code_;
    bool mayRead_;
    ScanResult& result_;
    std::vector<qsizetype> lineStarts_;
};

} // namespace

// The order of the tests matters: each comment or literal is blanked and jumped over as a unit, so
// // inside a string starts no comment and a quote inside a comment opens no string. Raw strings
// come before plain ones because a backslash or an inner quote does not have its usual meaning in
// them.
QString blankCommentsAndLiterals(const QString& input)
{
    QString code = input;
    qsizetype i = 0;
    while (i < code.size()) {
        const QChar c = code[i];
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            qsizetype end = code.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = code.size();
            blank(code, i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? code.size() : end + 2;
            blank(code, i, end);
            i = end;
        } else if (c == QLatin1Char('"') && isRawPrefix(prefixBefore(code, i))) {
            const qsizetype paren = code.indexOf(QLatin1Char('('), i + 1);
            qsizetype end = code.size();
            // A raw delimiter has at most 16 characters, hence a distance of 17 from the quote to
            // the parenthesis. For R"ab(x)ab" the distance is 3 and the closing sequence is )ab".
            // Without a proper opening or closing the rest of the text is blanked.
            if (paren >= 0 && paren - i <= 17) {
                const QString closing = QLatin1Char(')') + code.mid(i + 1, paren - i - 1) + QLatin1Char('"');
                const qsizetype close = code.indexOf(closing, paren + 1);
                if (close >= 0)
                    end = close + closing.size();
            }
            blank(code, i, end);
            i = end;
        } else if (c == QLatin1Char('"')) {
            // A string left open ends at its line end, so the lines after it are still scanned as
            // code.
            const qsizetype end = quotedEnd(code, i, c);
            blank(code, i, end);
            i = end;
        } else if (c == QLatin1Char('\'') && !isDigitSeparator(code, i)) {
            const qsizetype end = quotedEnd(code, i, c);
            blank(code, i, end);
            i = end;
        } else {
            ++i;
        }
    }
    return code;
}

// Appends to result and clears nothing, so several files can be gathered in one; filesScanned is
// left to the caller.
void scanSource(const QString& fileName, const QString& code, bool mayReadByNumber, ScanResult& result)
{
    Scanner(fileName, code, mayReadByNumber, result).run();
}

// The names in readerFiles must be written as the scan forms them, relative to folder and with
// forward slashes, because they are compared as whole strings.
ScanResult scanSourceTree(const QString& folder, const QStringList& readerFiles)
{
    ScanResult result;
    const QDir root(folder);
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    // The directory iterator promises no order; sorting keeps the list of issues the same from run
    // to run.
    files.sort();
    for (const QString& name : files) {
        QFile f(root.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            result.issues.push_back({name, 0, QStringLiteral("cannot be read")});
            continue;
        }
        scanSource(name, QString::fromUtf8(f.readAll()), readerFiles.contains(name), result);
        ++result.filesScanned;
    }
    return result;
}

} // namespace lang
