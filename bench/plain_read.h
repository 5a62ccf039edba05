#pragma once
// The yardstick of the store benchmarks: a plain sequential read of a data file, record by
// record, in milliseconds (-1 when the file cannot be opened). The checksum keeps the read
// from being optimised away. elapsedMs: the milliseconds since a timer started.
#include "platform/typed_file.h"
#include "store/data_record.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdint>

inline double elapsedMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

inline double plainRead(const QString& path, std::int64_t& checksum)
{
    QElapsedTimer t;
    t.start();
    platform::TypedFile f(DataRecordSize);
    f.assign(path);
    if (f.resetReadOnly() != 0)
        return -1;
    DataRecord r;
    checksum = 0;
    while (f.read(r.data()) == 0)
        checksum += r.SerialNumber();
    f.close();
    return elapsedMs(t);
}
