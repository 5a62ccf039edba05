#include "core/qt_translation.h"

#include "platform/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {
std::unique_ptr<QTranslator> installed;
int installedLanguage = 0;
} // namespace

QLocale DateLocaleFor(const QLocale& system, int language)
{
    if (system.language() != QLocale::C)
        return system;
    switch (language) {
    case 1: return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case 2: return QLocale(QLocale::Croatian, QLocale::Croatia);
    default: return QLocale(QLocale::Czech, QLocale::CzechRepublic);
    }
}

QLocale UserDateLocale() { return DateLocaleFor(QLocale(), installedLanguage); }

bool InstallQtTranslation(int language, const QString& programFolder)
{
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    installedLanguage = language;
    const char* name = language == 0 ? "qtbase_cs" : language == 2 ? "qtbase_hr" : nullptr;
    if (!name)
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLatin1String(name), programFolder) && !translator->load(QLatin1String(name), qtFolder)) {
        platform::logLine(QStringLiteral("Qt's translation %1.qm is neither in %2 nor in %3; Qt's dialogs stay English")
                              .arg(QLatin1String(name), programFolder, qtFolder));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}
