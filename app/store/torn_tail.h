#pragma once
// A data file whose size is no whole number of records. A power cut during an append can
// leave the whole records and a part of the next one; the companions beside the file
// tell such a torn append from a file that is no data file. The opening steps then keep
// the whole records: the part goes into a side file and the data file is cut back.
#include <QString>
#include <cstdint>

struct DataFileTail {
    std::int64_t wholeRecords = 0;
    std::int64_t tailBytes = 0;    // 0: the file is a whole number of records
    std::int64_t linkEntries = -1; // whole entries of the link file beside it; -1 without one
    std::int64_t indexTotal = -1;  // the records its index table counts; -1 when it does not open
};

// The data file folder + name and its companions as they are now; nothing is written
// (the index table is read only when the data file has a tail).
DataFileTail ExamineDataFileTail(const QString& folder, const QString& name);

// True when the tail is a torn append: the link file holds an entry for each whole record
// and at most one more (storing writes the entry first), or the index table counts no
// more records than the data file and the link file each hold (a batch of the import or an
// append of records without entries was cut short after the records the index knows).
bool IsTornAppend(const DataFileTail& tail);

// The side file of a data file's torn tail: "<data file>.torn-tail".
QString TornTailPathOf(const QString& dataFilePath);

// Puts the tail's bytes into the side file (on the disk with its name; when the side file
// is there already holding other bytes, "<side file>.2", ".3", ... is taken; one holding
// these bytes is kept, a repair cut short before the cut), then cuts the data file to its
// whole records (on the disk). An I/O result (typed_file.h); sidePath names the side file.
// On failure the data file is as it was.
int SetTornTailAside(const QString& dataFilePath, const DataFileTail& tail, QString& sidePath);
