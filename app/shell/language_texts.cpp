/*
 * Splits a cp1250 language file into lines and hands them out by zero-based number through one
 * list shared by the whole program. A number without a line gives a visible marker instead of an
 * error.
 */
#include "shell/language_texts.h"

#include "platform/cp1250.h"

#include <QFile>

bool LanguageTexts::LoadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QStringList lines;
    qsizetype start = 0;
    // A last line without a line feed still counts and a closing line feed adds no empty text.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines << platform::fromCp1250(QByteArrayView(bytes.constData() + start, stop - start));
        start = end + 1;
    }
    lines_ = lines;
    return true;
}

void LanguageTexts::SetLines(const QStringList& lines) { lines_ = lines; }

QString LanguageTexts::Text(int n) const
{
    if (Has(n))
        return lines_[n];
    return QStringLiteral("<%1>").arg(n);
}

LanguageTexts& languageTexts()
{
    static LanguageTexts texts;
    return texts;
}

QString ltSeq(int first, int count, int index)
{
    if (index < 0 || index >= count)
        return QStringLiteral("<%1+%2>").arg(first).arg(index);
    return languageTexts().Text(first + index);
}
