#pragma once
// The numbered user-interface texts: text n is line n (from 0) of the language file of
// the configured language. Callers name the number as a literal: lt(377).
#include <QSet>
#include <QString>
#include <QStringList>

// Texts 0..1449 are used by the program.
inline constexpr int kLanguageTextCount = 1450;
// Line of the Croatian file that holds its marker word.
inline constexpr int kCroatianMarkerLine = 930;

class LanguageTexts {
public:
    // Replaces the texts with the lines of a language file (cp1250, lines ended by CR LF
    // or LF). False when the file cannot be read; the texts then stay as they were.
    bool LoadFromFile(const QString& path);
    void SetLines(const QStringList& lines);

    // Text n. A number beyond the file's last line gives a visible placeholder "<n>" (and
    // a line in the log, once per number).
    QString Text(int n) const;
    bool Has(int n) const { return n >= 0 && n < lines_.size(); }
    int Count() const { return int(lines_.size()); }
    bool IsEmpty() const { return lines_.isEmpty(); }

private:
    QStringList lines_;
    mutable QSet<int> reportedMissing_;
};

// The program's one list of texts.
LanguageTexts& languageTexts();

// Text n of the language in use.
inline QString lt(int n) { return languageTexts().Text(n); }

// Text first + index of the run first..first+count-1 (index outside the run: the
// placeholder of a missing text).
QString ltSeq(int first, int count, int index);

// The language file of a language: 0 "oxa1cz.txz", 1 "oxa1an.txz", 2 "tavracr.txz",
// 3 "tavraslo.txz"; empty for any other value.
QString LanguageFileName(int language);

enum class LanguageLoad {
    Loaded,    // the texts are those of the file
    Missing,   // no such file: the texts stay as they were
    Unfit,     // the Croatian file without its marker word: the program must end
    Ignored,   // a language the reload does not know: nothing happened
};

// The load at start: the file of language (0..2) in programFolder into languageTexts().
// A missing file shows "Nenalezen soubor !..." and a Croatian file without the marker
// word at line 930 "Chyba v souboru !..."; the caller then ends the program. A file with
// fewer lines than the program uses is loaded with a warning; its missing texts show as
// placeholders.
LanguageLoad LoadLanguageTexts(const QString& programFolder, int language);

// The reload for another language (the parameters window): a language above 2 changes
// nothing; a missing file keeps the current texts (after the message); a Croatian file
// without its marker is Unfit when the configured language is 2. Re-applying the texts
// to the windows is the caller's part.
LanguageLoad ReloadLanguageTextsFromFile(const QString& programFolder, int language, int configuredLanguage);
