/*
 * Derives a data file's companion names by plain string work, without touching the disk: a suffix
 * goes on the base name, and the two predicates compare whole names regardless of letter case.
 */
#include "store/file_names.h"

QString DataFileBaseName(const QString& dataFileName)
{
    // lastIndexOf gives -1 for a name without '.', and the whole name is then its own base. For
    // ".DB1" it gives 0 and the base is empty.
    const qsizetype dot = dataFileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? dataFileName : dataFileName.left(dot);
}

QString LinkFileNameOf(const QString& dataFileName) { return DataFileBaseName(dataFileName) + QStringLiteral(".id1"); }

QString IndexTableNameOf(const QString& dataFileName) { return DataFileBaseName(dataFileName) + QStringLiteral(".DB"); }

QString BackupFileNameOf(const QString& dataFileName) { return DataFileBaseName(dataFileName) + QStringLiteral(".BAK"); }

bool NamesItsOwnCompanion(const QString& dataFileName)
{
    const QString base = DataFileBaseName(dataFileName);
    for (const QString& own : {LinkFileNameOf(dataFileName), IndexTableNameOf(dataFileName), BackupFileNameOf(dataFileName),
                               base + QStringLiteral(".~purge"), base + QStringLiteral(".~bak")})
        if (own.compare(dataFileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsReservedTableName(const QString& indexTableName)
{
    const QString base = DataFileBaseName(indexTableName);
    for (const char* own : {"ident", "identbak", "sprcas2", "teploty"})
        if (base.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void SplitPath(const QString& path, QString& folder, QString& name)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "a/b.DB1" splits into "a/" and "b.DB1". Without a '/' slash is -1, so the folder is empty
    // and the name is the whole path.
    folder = path.left(slash + 1);
    name = path.mid(slash + 1);
}
