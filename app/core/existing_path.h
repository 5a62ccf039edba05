#pragma once
// How an existing file is found when its name may differ in letter case: files copied from
// an older installation hold "OXA1WIN.CFG" as well as "oxa1win.cfg", "X.DB1" as well as
// "x.db1". Names the program makes have a fixed case and are created exactly so.
#include <QString>

// folder + name when that file exists or when no other file of the folder matches it;
// otherwise the path of the folder's file whose name equals name ignoring case (the
// first in sorted order).
QString ResolveExistingPath(const QString& folder, const QString& name);
