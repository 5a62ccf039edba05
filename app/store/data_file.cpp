/*
 * Keeps the data file as a row of equal records addressed by number, with CurrentRecord as the
 * working buffer and SpareRecord as a second one for comparing and restoring. Operations leave
 * their result in Status, 0 meaning success, so it has to be read before the next call overwrites
 * it. Move steps along a station's chain and loads through ReadLinked, which also fetches the
 * neighbours the next step needs. Writes that fail try to leave whole records behind, by cutting
 * the end or by putting the old record back.
 */
#include "store/data_file.h"

#include "store/file_names.h"
#include "store/link_file.h"

#include "platform/log.h"

#include <algorithm>

dbfOXA::dbfOXA(hakuj* linkFile) : link_(linkFile)
{
    CurrentRecord.setDiscardedMark(0);
    CurrentRecord.setRecordOrigin(0);
    CurrentRecord.setDecodedMark(0);
    SpareRecord.setDiscardedMark(0);
    ClearRecords();
}

// Clears selected fields and reserved ranges only; the rest of both buffers keeps its contents.
void dbfOXA::ClearRecords()
{
    for (DataRecord* r : {&CurrentRecord, &SpareRecord}) {
        for (int p = 1; p <= 3; ++p)
            r->setPhaseMaximumDuration(p, 0);
        r->setReaderNumber(0);
        std::fill(r->data() + DataRecord::ofReserved730, r->data() + DataRecordSize, std::uint8_t(0));
    }
    std::fill(CurrentRecord.data() + DataRecord::ofReserved21, CurrentRecord.data() + DataRecord::ofRecordStatusBits,
              std::uint8_t(0));
    std::fill(CurrentRecord.data() + DataRecord::ofReserved82, CurrentRecord.data() + DataRecord::ofPhaseHistogram,
              std::uint8_t(0));
}

void dbfOXA::Open(const QString& dataFolder, const QString& dataFileName)
{
    if (file_.isOpen())
        file_.close();
    IsOpen = false;
    RecordCount = 0;
    Path = ResolveExistingPath(dataFolder, dataFileName);
    Status = 0;
    file_.assign(Path);
    if (!platform::fileExists(Path)) {
        // A new file is made only where nothing is, never at the end of a dangling link.
        Status = std::int16_t(file_.create());
        // Closed after the creation so that a new file goes through the same reset and size steps
        // as an existing one.
        file_.close();
    }
    if (Status == 0) {
        Status = std::int16_t(file_.reset());
        if (Status == 0) {
            std::int64_t n = 0;
            Status = std::int16_t(file_.fileSize(n));
            RecordCount = std::int32_t(n);
            IsOpen = true;
        }
    }
    // IsOpen was set before the outcome of fileSize was looked at, so a failed size is undone here
    // too. An empty file is different: it reports dfEmpty but stays open for appending.
    if (Status != 0) {
        file_.close();
        IsOpen = false;
        RecordCount = 0;
    } else if (RecordCount == 0) {
        Status = dfEmpty;
    }
}

int dbfOXA::writeAt(std::int32_t n, const DataRecord& rec, bool flush)
{
    int r = file_.seek(n);
    if (r == 0)
        r = file_.write(rec.data());
    if (r == 0 && flush)
        r = file_.flush();
    return r;
}

void dbfOXA::Append()
{
    // While flushing is deferred the record is written without a flush, and Flush has to be called
    // for it separately.
    const int r = writeAt(RecordCount, CurrentRecord, !flushDeferred_);
    if (r != 0 && file_.isOpen() && file_.seek(RecordCount) == 0)
        file_.truncate(); // a torn record must not stay at the end
    Status = std::int16_t(r);
    if (r == 0)
        ++RecordCount;
    if (appendObserver_) {
        // The observer serves one append. It is taken out of the member before the call, so that
        // an Append made from inside it does not call it again and a new observer it sets is kept.
        auto observer = std::move(appendObserver_);
        appendObserver_ = nullptr;
        const int after = observer(r == 0);
        // The observer's own file steps change the outcome only when it took the record back.
        Status = std::int16_t(r != 0 ? r : after);
    }
}

void dbfOXA::AppendBlock(const std::uint8_t* records, std::int32_t count)
{
    int r = file_.seek(RecordCount);
    std::int64_t written = 0;
    if (r == 0)
        r = file_.writeBlock(records, std::max<std::int32_t>(count, 0), written);
    // Counts what was written even when the block failed part of the way: with 100 records and 4
    // of 10 written the count becomes 104, and the file is cut there, dropping a partial fifth.
    RecordCount += std::int32_t(written);
    Status = std::int16_t(r);
    if (r != 0 && file_.isOpen() && file_.seek(RecordCount) == 0)
        file_.truncate(); // a torn record must not stay at the end
}

void dbfOXA::TruncateTo(std::int32_t count)
{
    int r = file_.seek(count);
    if (r == 0)
        r = file_.truncate();
    Status = std::int16_t(r);
    // The count only ever goes down here; a larger count leaves it as it was.
    if (r == 0 && count < RecordCount)
        RecordCount = count;
}

int dbfOXA::readInto(std::int32_t n, DataRecord& rec)
{
    int r = file_.seek(n);
    if (r == 0)
        r = file_.read(rec.data());
    return r;
}

void dbfOXA::WriteBackChecked(std::int32_t n, bool flush)
{
    // The stored record is read into SpareRecord, whose former contents are lost. It serves twice:
    // its serial number shows whether n still holds the same record, and its bytes are the copy to
    // restore.
    Status = std::int16_t(readInto(n, SpareRecord));
    if (Status != 0)
        return;
    if (SpareRecord.SerialNumber() != CurrentRecord.SerialNumber()) {
        Status = dfOtherSerial;
        return;
    }
    Status = std::int16_t(writeAt(n, CurrentRecord, flush));
    if (Status != 0) {
        // A write that failed part of the way may have left a mix of both records: the
        // stored copy goes back, so that record n is the old record or the new one.
        if (writeAt(n, SpareRecord) != 0)
            platform::logLine(QStringLiteral("Record %1 of %2 could not be put back after a failed write").arg(n).arg(Path));
    }
}

void dbfOXA::ReadLinked(std::int32_t n)
{
    Status = std::int16_t(readInto(n, CurrentRecord));
    // Status tells about the record only. A link entry that cannot be read leaves no neighbours,
    // so stepping ends there; without a link file the neighbours keep their former values.
    if (link_) {
        link_->Read(n);
        if (link_->Status == 0) {
            NextRecord = link_->Entry.next;
            PreviousRecord = link_->Entry.previous;
        } else {
            NextRecord = -1;
            PreviousRecord = -1;
        }
    }
}

void dbfOXA::Read(std::int32_t n) { Status = std::int16_t(readInto(n, CurrentRecord)); }

void dbfOXA::ReadSpare(std::int32_t n) { Status = std::int16_t(readInto(n, SpareRecord)); }

void dbfOXA::ReadBlock(std::int32_t first, std::int32_t count, std::uint8_t* out, std::int32_t& got)
{
    got = 0;
    int r = file_.seek(first);
    std::int64_t n = 0;
    if (r == 0)
        r = file_.readBlock(out, count, n);
    // Set on failure as well, so that the caller can use the records that came before the error.
    got = std::int32_t(n);
    Status = std::int16_t(r);
}

void dbfOXA::Close()
{
    Status = std::int16_t(file_.close());
    IsOpen = false;
}

void dbfOXA::Flush() { Status = std::int16_t(file_.flush()); }

// FirstRecord, LastRecord and ChainCount must describe the chain before the call. With current 9
// and last 20, a next of 12 is taken, while a next of 9 or 25 gives dfNoNext.
void dbfOXA::Move(std::int16_t direction)
{
    Status = 0;
    switch (direction) {
    case mdNext:
        // Chains ascend: a next record at or before the current one (a damaged, looping
        // link) ends the chain like a missing one.
        if (NextRecord == -1 || NextRecord == FirstRecord || NextRecord > LastRecord || NextRecord <= CurrentRecordNumber) {
            Status = dfNoNext;
        } else {
            CurrentRecordNumber = NextRecord;
            // The position stops at 65535 instead of wrapping round to 0.
            if (ChainPosition < 0xFFFF)
                ++ChainPosition;
        }
        break;
    case mdPrevious:
        if (PreviousRecord < 0 || PreviousRecord < FirstRecord || PreviousRecord >= CurrentRecordNumber) {
            Status = dfNoPrevious;
        } else {
            CurrentRecordNumber = PreviousRecord;
            if (ChainPosition != 0)
                --ChainPosition;
        }
        break;
    case mdLast:
        if (LastRecord < 0) {
            Status = dfNoLast;
        } else {
            CurrentRecordNumber = LastRecord;
            // A chain of 70000 records gets position 65535, the largest the field holds.
            ChainPosition = std::uint16_t(std::clamp<std::int32_t>(ChainCount, 0, 0xFFFF));
        }
        break;
    case mdFirst:
        if (FirstRecord < 0) {
            Status = dfNoFirst;
        } else {
            CurrentRecordNumber = FirstRecord;
            ChainPosition = 1;
        }
        break;
    // An unknown direction reads nothing and leaves Status at 0.
    default: return;
    }
    // Read only after a successful step, so at either end of the chain the record, its number and
    // its neighbours stay as they were.
    if (Status == 0)
        ReadLinked(CurrentRecordNumber);
}
