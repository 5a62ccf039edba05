#include "core/language_texts.h"

#include "lang/croatian_marker.h"
#include "platform/cp1250.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "platform/printer_texts.h"
#include "core/existing_path.h"
#include "core/message_box.h"

#include <QFile>

bool LanguageTexts::LoadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // readAll returns what it got even when the read breaks off, so the error state is tested
    // before a partial file can replace the texts.
    if (f.error() != QFileDevice::NoError)
        return false;
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // A last line without a line feed still counts, while a closing line feed adds no empty
        // line: "A\r\nB" and "A\r\nB\r\n" both give two texts.
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines << platform::fromCp1250(QByteArrayView(bytes.constData() + start, stop - start));
        start = end + 1;
    }
    SetLines(lines);
    return true;
}

void LanguageTexts::SetLines(const QStringList& lines)
{
    lines_ = lines;
    // A new list may lack other numbers, so a missing one may be logged again after each load.
    reportedMissing_.clear();
}

QString LanguageTexts::Text(int n) const
{
    if (Has(n))
        return lines_[n];
    if (!reportedMissing_.contains(n)) {
        reportedMissing_.insert(n);
        platform::logLine(QStringLiteral("Language texts: text %1 is missing from the language file").arg(n));
    }
    return QStringLiteral("<%1>").arg(n);
}

LanguageTexts& languageTexts()
{
    static LanguageTexts texts;
    return texts;
}

QString ltSeq(int first, int count, int index)
{
    // The run's end is checked here because the next text may exist but lie outside the run:
    // ltSeq(9, 5, 5) gives "<9+5>", not text 14.
    if (index < 0 || index >= count)
        return QStringLiteral("<%1+%2>").arg(first).arg(index);
    return languageTexts().Text(first + index);
}

QString LanguageFileName(int language)
{
    switch (language) {
    case 0: return QStringLiteral("oxa1cz.txz");
    case 1: return QStringLiteral("oxa1an.txz");
    case 2: return QStringLiteral("tavracr.txz");
    case 3: return QStringLiteral("tavraslo.txz");
    default: return {};
    }
}

namespace {

// Loads the file of language; Missing after the message when there is none.
LanguageLoad loadFile(const QString& programFolder, int language)
{
    const QString name = LanguageFileName(language);
    const QString path = ResolveExistingPath(programFolder, name);
    if (!QFile::exists(path) || !languageTexts().LoadFromFile(path)) {
        platform::logLine(QStringLiteral("Language texts: %1 is missing or unreadable").arg(path));
        // Fixed words in two languages, as no texts need be loaded yet at this point.
        ShowMessageBox(QStringLiteral("Nenalezen soubor !\nFile is missing !\n") + name, platform::mkError,
                       platform::mbOK);
        return LanguageLoad::Missing;
    }
    return LanguageLoad::Loaded;
}

bool hasCroatianMarker()
{
    const LanguageTexts& t = languageTexts();
    // Has comes first so that a short file does not get the marker line logged as a missing text.
    return t.Has(kCroatianMarkerLine) && t.Text(kCroatianMarkerLine) == QLatin1String(kCroatianMarker);
}

LanguageLoad refuseUnfit(int language)
{
    const QString name = LanguageFileName(language);
    platform::logLine(QStringLiteral("Language texts: %1 lacks its marker word at line %2").arg(name).arg(kCroatianMarkerLine));
    ShowMessageBox(QStringLiteral("Chyba v souboru !\nError in file !\n") + name, platform::mkError, platform::mbOK);
    return LanguageLoad::Unfit;
}

void warnWhenShort(int language)
{
    const int count = languageTexts().Count();
    if (count >= kLanguageTextCount)
        return;
    const QString name = LanguageFileName(language);
    platform::logLine(QStringLiteral("Language texts: %1 holds %2 texts, the program uses %3")
                          .arg(name)
                          .arg(count)
                          .arg(kLanguageTextCount));
    ShowMessageBox(QStringLiteral("Neúplný soubor !\nIncomplete file !\n") + name + QLatin1Char('\n')
                       + QString::number(count) + QStringLiteral(" / ") + QString::number(kLanguageTextCount),
                   platform::mkWarning, platform::mbOK);
}

// The platform's own texts in the loaded language (a text that is missing keeps the
// English default; one that lost its placeholder gets the name after it).
void applyPlatformTexts()
{
    const LanguageTexts& t = languageTexts();
    const auto take = [&t](int n, QString& into, bool withName) {
        if (!t.Has(n) || t.Text(n).isEmpty())
            return;
        into = t.Text(n);
        if (withName && !into.contains(QLatin1String("%1")))
            into += QStringLiteral(" %1");
    };
    platform::PrinterTexts p;
    take(60, p.noPrinter, false);
    take(61, p.cannotPrint, true);
    take(62, p.cannotWriteFile, true);
    take(63, p.newPageRefused, false);
    take(64, p.pagesNotFinished, false);
    platform::setPrinterTexts(p);
}

} // namespace

LanguageLoad LoadLanguageTexts(const QString& programFolder, int language)
{
    const LanguageLoad r = loadFile(programFolder, language);
    if (r != LanguageLoad::Loaded)
        return r;
    if (language == 2 && !hasCroatianMarker())
        return refuseUnfit(language);
    warnWhenShort(language);
    applyPlatformTexts();
    return LanguageLoad::Loaded;
}

LanguageLoad ReloadLanguageTextsFromFile(const QString& programFolder, int language, int configuredLanguage)
{
    if (language < 0 || language > 2)
        return LanguageLoad::Ignored;
    const LanguageLoad r = loadFile(programFolder, language);
    if (r != LanguageLoad::Loaded)
        return r;
    if (configuredLanguage == 2 && !hasCroatianMarker())
        return refuseUnfit(language);
    warnWhenShort(language);
    applyPlatformTexts();
    return LanguageLoad::Loaded;
}
