#pragma once
// The benchmarks' synthetic data file: count records, each an empty record that fill(i, r)
// fills as record i, written in blocks of a few MiB. False when the file cannot be made.
#include "store/data_record.h"

#include <QByteArray>
#include <QFile>
#include <QString>

template <class Fill>
bool writeDataFile(const QString& path, int count, Fill fill)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (int i = 0; i < count; ++i) {
        DataRecord r;
        fill(i, r);
        block.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
        if (block.size() > (1 << 22)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
    return true;
}
