#pragma once
// The benchmarks' synthetic data file: count records, each an empty record that fill(i, r)
// fills as record i, written in blocks of a few MiB. False when the file cannot be made.
// BenchStore: the data file, its link file and its index table, opened as the program does.
#include "store/data_file.h"
#include "store/data_record.h"
#include "store/index_store.h"
#include "store/link_file.h"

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

struct BenchStore {
    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};

    bool open(const QString& folder, const QString& name)
    {
        store.setDataFile(folder, name);
        return store.OpeningSteps();
    }
};
