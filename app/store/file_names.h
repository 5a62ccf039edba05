#pragma once
// The names of a data file's companions and how an existing file is found.
//
// Case rule: the program derives names with a fixed case (the link file "<base>.id1",
// the index table "<base>.DB"), and creates files under exactly that name. When looking
// for an existing data or link file whose derived name is missing, a file in the same
// folder whose name differs only in letter case is used instead (data folders copied
// from older installations hold "X.DB1" and "X.ID1" as well as "x.db1").
#include <QString>

// The part of a file name before its first '.', or the whole name without a '.'.
QString DataFileBaseName(const QString& dataFileName);

// "<base>.id1".
QString LinkFileNameOf(const QString& dataFileName);

// The name up to and including its first '.', then "DB": "OXA1DEMO.DB1" -> "OXA1DEMO.DB"
// ("<name>.DB" for a name without a '.').
QString IndexTableNameOf(const QString& dataFileName);

// True when an index table of this name would be one of the program's own tables (the
// register IDENT.DB, its backup identbak.db, the time table sprcas2, the temperature
// table teploty), whatever the letter case.
bool IsReservedTableName(const QString& indexTableName);

// folder + name when that file exists or when no other file of the folder matches it;
// otherwise the path of the folder's file whose name equals name ignoring case (the
// first in sorted order).
QString ResolveExistingPath(const QString& folder, const QString& name);

// Splits a path into its folder (with its final '/') and its file name.
void SplitPath(const QString& path, QString& folder, QString& name);
