#include "core/existing_path.h"

#include <QDir>
#include <QFileInfo>

QString ResolveExistingPath(const QString& folder, const QString& name)
{
    const QString exact = folder + name;
    if (name.isEmpty() || QFileInfo::exists(exact))
        return exact;
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return folder + n;
    return exact;
}
