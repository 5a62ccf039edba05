#pragma once
// The data file: a headerless file of 797-byte records, record n at byte n × 797,
// appended at the end and never moved. dbfOXA holds it open with the current record
// (the one every window shows and edits), a spare record, and the state of the
// identification chain being viewed. Every outcome is a status word; nothing throws.
#include "store/data_record.h"

#include "platform/typed_file.h"

#include <QString>
#include <cstdint>
#include <functional>

class hakuj;

// Records per block of the walks over the whole file (about 800 KB).
inline constexpr std::int32_t DataBlockRecords = 1024;

// Status words besides 0 and the I/O result numbers.
enum DataFileStatus : int {
    dfNoNext = 101,         // Move (1): there is no next record
    dfNoPrevious = 102,     // Move (-1): there is no previous record
    dfNoLast = 103,         // Move (100): there is no last record
    dfNoFirst = 104,        // Move (0): there is no first record
    dfEmpty = 113,          // Open: the file exists but holds no records (open and usable)
    dfOtherSerial = 213,    // WriteBackChecked: the stored record has another serial number
};

// Directions of Move.
enum MoveDirection : std::int16_t { mdNext = 1, mdPrevious = -1, mdLast = 100, mdFirst = 0 };

class dbfOXA {
public:
    // dbfOXA.Create. linkFile (not owned) gives ReadLinked the neighbours of a record.
    explicit dbfOXA(hakuj* linkFile = nullptr);
    dbfOXA(const dbfOXA&) = delete;
    dbfOXA& operator=(const dbfOXA&) = delete;

    void setLinkFile(hakuj* linkFile) { link_ = linkFile; }
    hakuj* linkFile() const { return link_; }

    // Zeroes PhaseMaximumDuration, ReaderNumber and bytes 730..796 of both buffers, and
    // bytes 21..28 and 82..105 of the current one.
    void ClearRecords();
    // Opens dataFolder + dataFileName for reading and writing, creating it empty when it
    // does not exist. 113 when it holds no records. On failure the file is closed and
    // RecordCount is 0.
    void Open(const QString& dataFolder, const QString& dataFileName);
    // Writes CurrentRecord as record RecordCount and puts it on the disk (fsync) before it
    // reports success (unless the flush is deferred); then RecordCount grows by one. A
    // failed append leaves the file as it was (no partial record).
    void Append();
    // While deferred, Append does not force each record to the disk; the caller storing
    // many records flushes once for all of them with Flush.
    void setFlushDeferred(bool deferred) { flushDeferred_ = deferred; }
    bool flushDeferred() const { return flushDeferred_; }
    // Writes count records from records (count × 797 bytes) as records RecordCount.. in
    // one pass, not forced to the disk (the caller flushes); RecordCount grows by the
    // records written whole, and a failure leaves no partial record behind (as Append).
    // Status := the I/O result.
    void AppendBlock(const std::uint8_t* records, std::int32_t count);
    // Cuts the file to count records (undoing appends); RecordCount follows.
    void TruncateTo(std::int32_t count);
    // Rewrites record n with CurrentRecord when the stored record n carries the same
    // serial number (the stored copy is left in SpareRecord); 213 otherwise, with nothing
    // written. With flush the record is on the disk (fsync) before it reports 0; without,
    // it is not forced there (a caller rewriting many records flushes once with Flush).
    // When the write fails, the stored copy is written back: record n is the old one or
    // the new one.
    void WriteBackChecked(std::int32_t n, bool flush = true);
    // Record n into CurrentRecord; with a link file, also its neighbours. When the link
    // entry cannot be read, both neighbours are -1 (the chain ends there) and the link
    // file's Status tells why.
    void ReadLinked(std::int32_t n);
    void Read(std::int32_t n);      // record n into CurrentRecord
    void ReadSpare(std::int32_t n); // record n into SpareRecord
    // Records first.. into out (room for count records), as many per call as the system
    // gives, leaving CurrentRecord and SpareRecord alone; got: the whole records read.
    // Status := 0 when all count came, otherwise the I/O result (the end of the file or an
    // error at record first + got).
    void ReadBlock(std::int32_t first, std::int32_t count, std::uint8_t* out, std::int32_t& got);
    void Close();
    // Moves along the loaded chain (MoveDirection) and reads the record reached.
    void Move(std::int16_t direction);
    // Puts what was written on the disk (fsync); Status := the I/O result.
    void Flush();

    // Called once by the next Append with its outcome (true: the record is on the disk).
    // The index uses it to finish or undo the entries it prepared for that record; it
    // returns 0, or the I/O result of its own step that failed after it took the record
    // back (cut the file to RecordCount - 1), which Append then reports.
    void setAppendObserver(std::function<int(bool stored)> observer) { appendObserver_ = std::move(observer); }
    bool hasAppendObserver() const { return bool(appendObserver_); }

    QString Path;
    std::int16_t Status = 0;
    DataRecord CurrentRecord;
    DataRecord SpareRecord;
    bool IsOpen = false;
    QString ChainIdentification;
    std::int32_t FirstRecord = 0;
    std::int32_t LastRecord = 0;
    std::int32_t CurrentRecordNumber = 0;
    std::int32_t ChainCount = 0;
    std::int32_t NextRecord = -1;
    std::int32_t PreviousRecord = -1;
    std::int32_t RecordCount = 0;
    std::uint16_t ChainPosition = 1;

private:
    int readInto(std::int32_t n, DataRecord& r);
    // rec as record n, on the disk unless flush is false; the I/O result.
    int writeAt(std::int32_t n, const DataRecord& rec, bool flush = true);

    platform::TypedFile file_{DataRecordSize};
    hakuj* link_ = nullptr;
    std::function<int(bool)> appendObserver_;
    bool flushDeferred_ = false;
};
