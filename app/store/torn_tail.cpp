/*
 * Measures the bytes past a data file's last whole record, judges from its companions whether they
 * are an interrupted append, and moves them aside. One DataFileTail carries the sizes through: the
 * examination fills it, the verdict reads nothing else, and the cut relies on it after checking
 * the tail's length again.
 */
#include "store/torn_tail.h"

#include "store/data_record.h"
#include "store/file_names.h"
#include "store/index_store.h"
#include "store/link_file.h"

#include "platform/file_util.h"
#include "platform/table.h"
#include "platform/typed_file.h"

#include <QFile>
#include <QFileInfo>

DataFileTail ExamineDataFileTail(const QString& folder, const QString& name)
{
    DataFileTail t;
    const QFileInfo data(folder + name);
    if (!data.isFile())
        return t;
    t.wholeRecords = data.size() / qint64(DataRecordSize);
    t.tailBytes = data.size() % qint64(DataRecordSize);
    if (t.tailBytes == 0)
        return t;
    const QFileInfo link(ResolveExistingPath(folder, LinkFileNameOf(name)));
    t.linkEntries = link.isFile() ? link.size() / qint64(LinkEntrySize) : -1;
    const QString indexName = IndexTableNameOf(name);
    if (IsReservedTableName(indexName) || NamesItsOwnCompanion(name))
        return t;
    platform::Table index(IndexTableSchema());
    index.setPath(folder + indexName);
    if (index.fileExists() && index.open()) {
        platform::TableQuery q(index);
        // A table without rows gives 0, which can still support a torn append; the -1 left by a
        // failed query cannot.
        if (q.prepare(QStringLiteral("SELECT count(*), total(Celkem) FROM {table}")) && q.exec() && q.next())
            t.indexTotal = q.value(0).toLongLong() > 0 ? std::int64_t(q.value(1).toDouble()) : 0;
    }
    return t;
}

bool IsTornAppend(const DataFileTail& t)
{
    if (t.tailBytes == 0)
        return false;
    // With 10 whole records, 10 or 11 entries pass here; 9 or 12 leave the verdict to the index.
    if (t.linkEntries >= t.wholeRecords && t.linkEntries <= t.wholeRecords + 1)
        return true;
    return t.indexTotal >= 0 && t.indexTotal <= t.wholeRecords && t.indexTotal <= t.linkEntries;
}

QString TornTailPathOf(const QString& dataFilePath) { return dataFilePath + QStringLiteral(".torn-tail"); }

int SetTornTailAside(const QString& dataFilePath, const DataFileTail& t, QString& sidePath)
{
    QFile data(dataFilePath);
    if (!data.open(QIODevice::ReadOnly))
        return platform::ioAccessDenied;
    const qint64 whole = t.wholeRecords * qint64(DataRecordSize);
    QByteArray tail;
    // One byte more than the tail is asked for, so that growth shows too: for a tail of 5 bytes a
    // grown file gives 6.
    if (data.seek(whole))
        tail = data.read(t.tailBytes + 1);
    data.close();
    if (tail.size() != t.tailBytes)
        return platform::ioReadBeyondEnd; // the file changed meanwhile
    const QString base = TornTailPathOf(dataFilePath);
    sidePath = base;
    // The isSymLink test also passes over a dangling link, for which exists is false.
    for (int n = 2; QFileInfo::exists(sidePath) || QFileInfo(sidePath).isSymLink(); ++n) {
        QFile old(sidePath);
        if (old.open(QIODevice::ReadOnly) && old.size() == tail.size() && old.readAll() == tail)
            break;
        sidePath = base + QLatin1Char('.') + QString::number(n);
    }
    if (!QFileInfo::exists(sidePath))
        if (const int r = platform::writeFileAtomically(sidePath, tail))
            return r;
    // The cut comes last, because until the side file is written only the data file holds these
    // bytes.
    if (!QFile::resize(dataFilePath, whole))
        return platform::ioDiskWriteError;
    return platform::syncFile(dataFilePath);
}
