#pragma once
// File-dialog filters written in the old "text|pattern|text|pattern" form, as the
// language texts and the designed dialogs hold them, made into the dialogs' "text
// (patterns)" lines; every pattern matches its name in either letter case.
#include <QString>

namespace platform {

// "Data (*.DB1)|*.DB1" -> "Data (*.db1 *.DB1)"; a text without '|' keeps its own
// patterns in parentheses ("Programy (*.exe)" -> "Programy (*.exe *.EXE)"). Filters are
// joined with ";;".
QString FileFilterFromOld(const QString& old);

} // namespace platform
