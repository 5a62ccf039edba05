/*
 * Gives the records of one chain a new identification in such a way that a rename cut short can be
 * carried out later. RenameIdentification walks the chain into a list of entries, stores that list
 * as a journal and only then rewrites the records from it; FinishInterruptedRename reads the list
 * back and replays it. Both write through writeField, and so share the data file's CurrentRecord
 * buffer and its Status, which the next call overwrites. The journal must be stored before the
 * first record changes, and after a successful rename it goes only once the index is rebuilt.
 */
#include "store/identification_rename.h"

#include "store/data_file.h"
#include "store/index_store.h"

#include "core/language_texts.h"
#include "core/message_box.h"
#include "core/store_hold.h"
#include "platform/file_util.h"
#include "platform/log.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

// The identification field at offset 0: a length byte and 20 characters.
constexpr std::size_t kFieldSize = 1 + DataRecord::IdentificationCapacity;
using FieldBytes = std::array<std::uint8_t, kFieldSize>;

// Eight characters without a terminating zero, so sizeof gives exactly the bytes that are written
// and compared.
constexpr char kMagic[8] = {'O', 'X', 'A', 'R', 'E', 'N', '0', '1'};

// One record's share of the journal. The serial lets the replay check that the record number still
// leads to the same device's record.
struct Entry {
    std::uint32_t record = 0;
    std::int32_t serial = 0;
    FieldBytes oldBytes{};
    FieldBytes newBytes{};
};

// The checksum that ends the journal. Writer and reader must use the same constants, or a journal
// already on the disk is taken for a broken one.
std::uint64_t fnv1a(const char* p, qsizetype n)
{
    std::uint64_t h = 1469598103934665603ull;
    for (qsizetype i = 0; i < n; ++i) {
        h ^= std::uint8_t(p[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Appends the value low byte first whatever the processor's own order: 0x01020304 is stored as 04
// 03 02 01.
template <typename T> void put(QByteArray& b, T v)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        b.append(char((std::uint64_t(v) >> (8 * i)) & 0xFF));
}

// The reverse of put. When too few bytes are left, neither the position nor the value changes.
template <typename T> bool take(const QByteArray& b, qsizetype& at, T& v)
{
    if (at + qsizetype(sizeof(T)) > b.size())
        return false;
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        x |= std::uint64_t(std::uint8_t(b[at + qsizetype(i)])) << (8 * i);
    v = T(x);
    at += qsizetype(sizeof(T));
    return true;
}

QByteArray journalBytes(const std::vector<Entry>& entries)
{
    QByteArray b(kMagic, sizeof kMagic);
    put<std::uint32_t>(b, std::uint32_t(entries.size()));
    for (const Entry& e : entries) {
        put<std::uint32_t>(b, e.record);
        put<std::uint32_t>(b, std::uint32_t(e.serial));
        b.append(reinterpret_cast<const char*>(e.oldBytes.data()), qsizetype(kFieldSize));
        b.append(reinterpret_cast<const char*>(e.newBytes.data()), qsizetype(kFieldSize));
    }
    // The sum covers everything before it, the magic and the count included, so it has to be
    // appended last.
    put<std::uint64_t>(b, fnv1a(b.constData(), b.size()));
    return b;
}

bool parseJournal(const QByteArray& b, std::vector<Entry>& entries)
{
    entries.clear();
    // The shortest journal has no entries: 8 bytes of magic, 4 of count and 8 of checksum.
    if (b.size() < qsizetype(sizeof kMagic + 4 + 8) || std::memcmp(b.constData(), kMagic, sizeof kMagic) != 0)
        return false;
    std::uint64_t sum = 0;
    qsizetype end = b.size() - 8;
    if (!take(b, end, sum) || sum != fnv1a(b.constData(), b.size() - 8))
        return false;
    qsizetype at = sizeof kMagic;
    std::uint32_t count = 0;
    take(b, at, count);
    // Each entry takes 8 + 2 * 21 = 50 bytes, so three entries need exactly 150 between the count
    // and the checksum. This test is why the loop below can read without checking for the end.
    if (qsizetype(count) * qsizetype(8 + 2 * kFieldSize) != b.size() - 8 - at)
        return false;
    entries.resize(count);
    for (Entry& e : entries) {
        std::uint32_t serial = 0;
        take(b, at, e.record);
        take(b, at, serial);
        e.serial = std::int32_t(serial);
        std::memcpy(e.oldBytes.data(), b.constData() + at, kFieldSize);
        at += qsizetype(kFieldSize);
        std::memcpy(e.newBytes.data(), b.constData() + at, kFieldSize);
        at += qsizetype(kFieldSize);
    }
    return true;
}

FieldBytes fieldOf(const DataRecord& r)
{
    FieldBytes f{};
    std::copy(r.data(), r.data() + kFieldSize, f.begin());
    return f;
}

// Writes the field bytes into record n (read first, so nothing else of it changes),
// without forcing it to the disk. The data file's Status tells.
void writeField(dbfOXA& data, std::uint32_t n, const FieldBytes& bytes)
{
    // Reading replaces CurrentRecord, so a caller that still needs the record held there must copy
    // it first.
    data.Read(std::int32_t(n));
    if (data.Status != 0)
        return;
    std::copy(bytes.begin(), bytes.end(), data.CurrentRecord.data());
    data.WriteBackChecked(std::int32_t(n), false);
}

void refuse(const QString& first)
{
    ShowMessageBox(first + QLatin1Char('\n') + lt(568), mkError, mbOK);
}

} // namespace

QString RenameJournalPath(const QString& dataFilePath) { return dataFilePath + QStringLiteral(".ren"); }

RenameOutcome RenameIdentification(IndexStore& store, dbfOXA& data, const QString& oldId, const QString& newIdIn,
                                   const std::function<void(const char*)>& stepHook)
{
    auto step = [&](const char* s) {
        if (stepHook)
            stepHook(s);
    };
    const StoreHold hold(lt(274));
    if (!hold)
        return RenameOutcome::NotChanged;
    // Cut before the comparison below: a longer text whose first 20 characters equal oldId is
    // refused as unchanged.
    const QString newId = newIdIn.left(DataRecord::IdentificationCapacity);
    if (newId.isEmpty()) {
        refuse(lt(567));
        return RenameOutcome::NotChanged;
    }
    if (newId == oldId) {
        refuse(lt(569));
        return RenameOutcome::NotChanged;
    }
    // The chain of oldId, loaded at its first record.
    const bool loaded = data.IsOpen && store.indexTable().isOpen() && store.indexTable().findKey({oldId})
        && store.OpenCurrentIdentificationAtFirst();
    if (!loaded) {
        refuse(lt(570));
        return RenameOutcome::NotChanged;
    }

    // What every record of the chain holds now and is to hold.
    std::vector<Entry> entries;
    // The whole chain is collected before anything is written, because the journal must list each
    // record first.
    data.Move(mdFirst);
    while (data.Status == 0) {
        Entry e;
        e.record = std::uint32_t(data.CurrentRecordNumber);
        e.serial = data.CurrentRecord.SerialNumber();
        e.oldBytes = fieldOf(data.CurrentRecord);
        // Renaming a copy leaves the buffer as it was read.
        DataRecord renamed = data.CurrentRecord;
        renamed.setIdentification(newId);
        e.newBytes = fieldOf(renamed);
        entries.push_back(e);
        data.Move(mdNext);
    }
    // Kept now, since the calls that follow change Status. A walk that reached the chain's end
    // stops with dfNoNext; another status means the list may be incomplete.
    const int walkStatus = data.Status;
    if (walkStatus == dfNoFirst) {
        refuse(lt(570));
        store.RebuildIndexTable(true);
        return RenameOutcome::NotChanged;
    }
    const QString journal = RenameJournalPath(data.Path);
    auto failed = [&](const QString& why) {
        logLine(QStringLiteral("rename of %1 to %2 in %3 not done: %4").arg(oldId, newId, data.Path, why));
        ShowMessageBox(lt(571) + QLatin1Char('\n') + lt(572), mkError, mbOK);
        store.RebuildIndexTable(true);
        return RenameOutcome::Failed;
    };
    if (walkStatus != dfNoNext)
        return failed(QStringLiteral("the chain could not be read (status %1)").arg(walkStatus));

    if (const int r = writeFileAtomically(journal, journalBytes(entries)))
        return failed(QStringLiteral("the journal %1 could not be written (I/O result %2)").arg(journal).arg(r));
    step("journal-written");

    std::size_t written = 0;
    int status = 0;
    int otherSerial = 0;
    for (const Entry& e : entries) {
        writeField(data, e.record, e.newBytes);
        // Such a record does not stop the rename: with one of five records refused here, written
        // ends at 4 and the outcome is still Renamed.
        if (data.Status == dfOtherSerial) {
            ++otherSerial;
            continue;
        }
        if (data.Status != 0) {
            status = data.Status;
            break;
        }
        ++written;
    }
    step("records-written");
    if (status == 0) {
        data.Flush();
        status = data.Status;
    }
    if (status != 0) {
        // Back to the old bytes; when even that fails the journal stays, and the next
        // opening finishes the rename instead.
        for (std::size_t i = 0; i < written; ++i)
            writeField(data, entries[i].record, entries[i].oldBytes);
        data.Flush();
        if (data.Status == 0)
            removeDurably(journal);
        return failed(QStringLiteral("a record could not be written (I/O result %1)").arg(status));
    }
    step("records-flushed");
    if (otherSerial > 0)
        logLine(QStringLiteral("rename of %1: %2 records stored with another serial number keep their identification")
                    .arg(oldId)
                    .arg(otherSerial));

    // The index still lists the chain under oldId. If newId was already in use, the rebuild joins
    // both sets of records into one chain, in record order.
    store.RebuildIndexTable(true);
    step("index-rebuilt");
    // Removed last: a program killed before this point finds the journal at the next opening,
    // writes the same new bytes again and rebuilds.
    removeDurably(journal);
    logLine(QStringLiteral("identification %1 renamed to %2 in %3 (%4 records)").arg(oldId, newId, data.Path).arg(written));
    return RenameOutcome::Renamed;
}

// Needs the data file open, and runs before the index is shown. Replaying is repeatable, as a
// record that already holds the new bytes just receives them again.
bool FinishInterruptedRename(dbfOXA& data)
{
    const QString journal = RenameJournalPath(data.Path);
    removeDurably(journal + QStringLiteral(".~new")); // a journal never completed
    if (!QFile::exists(journal) || !data.IsOpen)
        return false;
    QFile f(journal);
    std::vector<Entry> entries;
    if (!f.open(QIODevice::ReadOnly) || !parseJournal(f.readAll(), entries)) {
        logLine(QStringLiteral("rename journal %1 is not whole: removed, the data file unchanged").arg(journal));
        // Closed first, because Windows can refuse to delete a file that is still open.
        f.close();
        removeDurably(journal);
        return false;
    }
    int done = 0;
    for (const Entry& e : entries) {
        data.Read(std::int32_t(e.record));
        if (data.Status != 0 || data.CurrentRecord.SerialNumber() != e.serial)
            continue;
        const FieldBytes now = fieldOf(data.CurrentRecord);
        // A record holding neither text was changed otherwise since the journal was written, so it
        // is left alone.
        if (now != e.oldBytes && now != e.newBytes)
            continue;
        writeField(data, e.record, e.newBytes);
        if (data.Status == 0)
            ++done;
    }
    data.Flush();
    logLine(QStringLiteral("an interrupted rename in %1 was finished (%2 records)").arg(data.Path).arg(done));
    // True even when no record was rewritten, because the index may still date from before the
    // rename.
    return true;
}

// Call this only after the rebuild: the journal is what makes the next opening rebuild if this one
// is cut short.
void RemoveRenameJournal(const dbfOXA& data) { removeDurably(RenameJournalPath(data.Path)); }
