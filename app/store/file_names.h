#pragma once
// The names of a data file's companions; an existing one is found by ResolveExistingPath
// (core/existing_path.h).
//
// Case rule: the program derives names with a fixed case (the link file "<base>.id1",
// the index table "<base>.DB"), and creates files under exactly that name. When looking
// for an existing data or link file whose derived name is missing, a file in the same
// folder whose name differs only in letter case is used instead (data folders copied
// from older installations hold "X.DB1" and "X.ID1" as well as "x.db1").
#include "core/existing_path.h"

#include <QString>

// The file name without its last extension (the part before its last '.'), or the whole
// name without a '.': "st.2019.DB1" -> "st.2019", so that data files that differ only
// after their first '.' keep companions of their own.
QString DataFileBaseName(const QString& dataFileName);

// "<base>.id1".
QString LinkFileNameOf(const QString& dataFileName);

// "<base>.DB": "OXA1DEMO.DB1" -> "OXA1DEMO.DB", "st.2019.DB1" -> "st.2019.DB".
QString IndexTableNameOf(const QString& dataFileName);

// "<base>.BAK": the backup the deletion of discarded records keeps of the old file.
QString BackupFileNameOf(const QString& dataFileName);

// True when the data file's link file, index table or backup, or a work file of the
// deletion ("<base>.~purge", "<base>.~bak"), would be the data file itself ("X.DB",
// "Y.id1", "Z.BAK", whatever the letter case): opening it would overwrite it, the
// deletion would lose it.
bool NamesItsOwnCompanion(const QString& dataFileName);

// True when an index table of this name would be one of the program's own tables (the
// register IDENT.DB, its backup identbak.db, the time table sprcas2, the temperature
// table teploty), whatever the letter case.
bool IsReservedTableName(const QString& indexTableName);

// Splits a path into its folder (with its final '/') and its file name.
void SplitPath(const QString& path, QString& folder, QString& name);
