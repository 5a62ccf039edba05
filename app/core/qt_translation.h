#pragma once
// Qt's own words (the buttons of its dialogs, the file chooser, "No printer is
// installed.") in the language of the program's texts, from Qt's translations
// (qtbase_cs.qm, qtbase_hr.qm; English needs none), and the locale of the dates it writes.
#include <QLocale>
#include <QString>

// Installs Qt's translation of language (0 Czech, 1 English, 2 Croatian) in the
// application, replacing the one before. The file is looked for in the program folder
// first, then among Qt's translations. False (and logged) when it cannot be loaded: Qt's
// words then stay English.
bool InstallQtTranslation(int language, const QString& programFolder);

// The locale of the dates written in the platform's short date format: the system's (the
// application's default locale); when the system sets none (C or POSIX), the locale of the
// language whose translation was installed last (Czech before any).
QLocale UserDateLocale();
// The rule: system, unless it is the C locale; then language's: 0 Czech (cs_CZ), 1 English
// (en_GB), 2 Croatian (hr_HR).
QLocale DateLocaleFor(const QLocale& system, int language);
