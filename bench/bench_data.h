#pragma once
// The benchmarks' synthetic data file: count records, each an empty record that fill(i, r)
// fills as record i, written in blocks of a few MiB. False when the file cannot be made.
// writeSpreadDataFile: such a file of records spread over a number of identifications.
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

// count records spread over idents identifications "ST00000".. (record i has the
// identification of number i * 7919 % idents), record i of serial 1000 + i, each of a
// primary current of 400.
inline bool writeSpreadDataFile(const QString& path, int count, int idents)
{
    return writeDataFile(path, count, [idents](int i, DataRecord& r) {
        r.setIdentification(QStringLiteral("ST%1").arg(std::int64_t(i) * 7919 % idents, 5, 10, QLatin1Char('0')));
        r.setSerialNumber(1000 + i);
        r.setPrimaryCurrent(400);
    });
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
