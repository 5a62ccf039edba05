#pragma once
// Finds the numbered texts the program asks for. The program fetches texts only as
// lt(<literal>) and ltSeq(<literal first>, <literal count>, <index>), so reading its
// sources tells every number in use. Anything else that names lt or ltSeq (a number
// computed at run time, the function taken as a value) is reported, and so is reading
// languageTexts().Text(...) outside the files that implement the two functions.
#include <QString>
#include <QStringList>

#include <vector>

namespace lang {

struct TextUse {
    int first = 0; // lt(n): n; ltSeq(first, count, i): first
    int count = 1; // lt(n): 1; ltSeq: count
    QString file;
    int line = 0;
};

struct ScanIssue {
    QString file;
    int line = 0;
    QString message;
    QString where() const { return file + QLatin1Char(':') + QString::number(line); }
};

struct ScanResult {
    std::vector<TextUse> uses;
    std::vector<ScanIssue> issues;
    int filesScanned = 0;
};

// The source with comments and the contents of string and character literals replaced
// by blanks; line ends stay where they are.
QString blankCommentsAndLiterals(const QString& code);

// Scans one source. mayReadByNumber: the file implements lt/ltSeq and may call
// languageTexts().Text itself.
void scanSource(const QString& fileName, const QString& code, bool mayReadByNumber, ScanResult& result);

// Scans every .cpp and .h below folder (file names relative to it, '/' separated).
// readerFiles: the relative names of the files that implement lt and ltSeq.
ScanResult scanSourceTree(const QString& folder, const QStringList& readerFiles);

} // namespace lang
