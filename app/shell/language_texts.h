#pragma once
// The numbered user-interface texts: text n is line n (from 0) of the language file of
// the configured language. Callers name the number as a literal: lt(377).
#include <QString>
#include <QStringList>

class LanguageTexts {
public:
    // Replaces the texts with the lines of a language file (cp1250, lines ended by CR LF
    // or LF). False when the file cannot be read; the texts then stay as they were.
    bool LoadFromFile(const QString& path);
    void SetLines(const QStringList& lines);

    // Text n. A number beyond the file's last line gives a visible placeholder.
    QString Text(int n) const;
    bool Has(int n) const { return n >= 0 && n < lines_.size(); }
    int Count() const { return int(lines_.size()); }
    bool IsEmpty() const { return lines_.isEmpty(); }

private:
    QStringList lines_;
};

// The program's one list of texts.
LanguageTexts& languageTexts();

// Text n of the language in use.
inline QString lt(int n) { return languageTexts().Text(n); }

// Text first + index of the run first..first+count-1 (index outside the run: the
// placeholder of a missing text).
QString ltSeq(int first, int count, int index);
