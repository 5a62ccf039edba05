/*
 * Rewrites old filter text for Qt's file dialogs. FileFilterFromOld chooses by the presence of '|'
 * between one text with its own parentheses and a list of pairs; both routes send their patterns
 * through bothCases.
 */
#include "platform/file_filter.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform {

namespace {

QString bothCases(const QString& patterns)
{
    // A pattern without letters comes out once, since both its forms are equal: "*.Txt;*.*" gives
    // "*.txt *.TXT *.*".
    QStringList out;
    for (const QString& p : patterns.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts))
        for (const QString& v : {p.toLower(), p.toUpper()})
            if (!out.contains(v))
                out << v;
    return out.join(QLatin1Char(' '));
}

} // namespace

QString FileFilterFromOld(const QString& old)
{
    QStringList filters;
    if (!old.contains(QLatin1Char('|'))) {
        static const QRegularExpression patterns(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
        const auto m = patterns.match(old);
        if (!m.hasMatch())
            return old;
        return m.captured(1) + QLatin1Char('(') + bothCases(m.captured(2)) + QLatin1Char(')');
    }
    // The text's own "(...)" gives way to the patterns after it.
    static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = old.split(QLatin1Char('|'));
    // A last text without a pattern is dropped: "A|*.a|B" gives just "A (*.a *.A)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QString(parts[i]).remove(ownPatterns).trimmed() + QStringLiteral(" (") + bothCases(parts[i + 1])
                + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

} // namespace platform
