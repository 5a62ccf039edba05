#pragma once
// Qt's own words (the buttons of its dialogs, the file chooser, "No printer is
// installed.") in the language of the program's texts, from Qt's translations
// (qtbase_cs.qm, qtbase_hr.qm; English needs none).
#include <QString>

// Installs Qt's translation of language (0 Czech, 1 English, 2 Croatian) in the
// application, replacing the one before. The file is looked for in the program folder
// first, then among Qt's translations. False (and logged) when it cannot be loaded: Qt's
// words then stay English.
bool InstallQtTranslation(int language, const QString& programFolder);
