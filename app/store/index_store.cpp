#include "store/index_store.h"

#include "store/chain_check.h"
#include "store/file_names.h"
#include "store/identification_rename.h"
#include "store/ident_register.h"
#include "store/torn_tail.h"

#include "platform/busy.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "core/app_context.h"
#include "core/calendar.h"
#include "core/configuration.h"
#include "core/io_messages.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "core/store_hold.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

using platform::FieldType;

namespace {

const QString fIdent = QStringLiteral("Identifikace");
const QString fSerial = QStringLiteral("VcOXA");
const QString fFirst = QStringLiteral("Prvni");
const QString fLast = QStringLiteral("Posledni");
const QString fCount = QStringLiteral("Celkem");
const QString fMarked = QStringLiteral("Oznaceni");
const QString fStation = QStringLiteral("Stanice");
const QString fTrafo = QStringLiteral("Trafo");

// "d.m.yyyy  h:m:s" without leading zeros.
QString chronologyText(const DateTimeParts& t)
{
    return QStringLiteral("%1.%2.%3  %4:%5:%6").arg(t.Day).arg(t.Month).arg(t.Year).arg(t.Hour).arg(t.Min).arg(t.Sec);
}

// The day is not checked against its month, so 31.2. passes, and the time of day is not checked at
// all.
bool validForChronology(const DateTimeParts& t) { return t.Year >= 1995 && t.Day >= 1 && t.Day <= 31 && t.Month >= 1 && t.Month <= 12; }

// A is not later than B: smaller at the first difference of year, month, day, hour and
// minute, or all five equal and A's seconds at most B's.
bool notLater(const DateTimeParts& a, const DateTimeParts& b)
{
    const std::uint16_t av[] = {a.Year, a.Month, a.Day, a.Hour, a.Min};
    const std::uint16_t bv[] = {b.Year, b.Month, b.Day, b.Hour, b.Min};
    for (int i = 0; i < 5; ++i)
        if (av[i] != bv[i])
            return av[i] < bv[i];
    // Equal times count as not later, so storing a second record with the same end time also
    // raises the chronology question.
    return a.Sec <= b.Sec;
}

// Text 321 + path + 322, the refusal of a file whose size is not a whole number of
// records, when choosing and when opening alike.
void refuseWrongLength(const QString& path, qint64 size)
{
    platform::logLine(QStringLiteral("data file %1 refused: %2 bytes are not a whole number of %3-byte records")
                          .arg(path)
                          .arg(size)
                          .arg(DataRecordSize));
    ShowMessageBox(lt(321) + QLatin1Char(' ') + path + QLatin1Char('\n') + lt(322), platform::mkWarning, platform::mbOK);
}

// A longer text is returned whole, never cut, and then pushes the next column to the right.
QString padTo(const QString& s, int width) { return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' ')); }

} // namespace

platform::TableSchema IndexTableSchema()
{
    return platform::TableSchema{
        QStringLiteral("IndexTable"),
        {
            {fIdent, FieldType::String, 20, true},
            {fSerial, FieldType::Integer},
            {fFirst, FieldType::Integer},
            {fLast, FieldType::Integer},
            {fCount, FieldType::Integer},
            {fMarked, FieldType::Boolean},
        },
        QStringLiteral("Identifindex"),
        {fIdent},
    };
}

IndexStore::IndexStore(dbfOXA& data, hakuj& links) : data_(data), links_(links), index1_(IndexTableSchema())
{
    model_ = std::make_unique<platform::TableModel>(
        index1_, std::vector<platform::TableModel::Column>{{fIdent, fIdent},
                                                           {fSerial, fSerial},
                                                           {fCount, fCount},
                                                           {fStation, fStation, true},
                                                           {fTrafo, fTrafo, true}});
    if (!data_.linkFile())
        data_.setLinkFile(&links_);
}

IndexStore::~IndexStore()
{
    if (batch_)
        EndBatch();
    if (pending_)
        data_.setAppendObserver(nullptr);
    model_.reset();
}

// The positions follow the column list given to the model in the constructor: identification,
// serial number, count.
void IndexStore::ApplyTexts()
{
    model_->setColumnTitle(0, lt(308));
    model_->setColumnTitle(1, lt(309));
    model_->setColumnTitle(2, lt(310));
}

void IndexStore::setDataFile(const QString& folder, const QString& fileName)
{
    DataFolder = folder;
    DataFileName = fileName;
    CurrentDataFileName = fileName;
    IndexTableName = IndexTableNameOf(fileName);
}

namespace {
QString withoutTrailingBlanks(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}
} // namespace

QString IndexStore::IndexKeyOf(const DataRecord& r)
{
    // The key as the index keeps it: at most the field's 20 characters, without trailing
    // blanks (an identification padded with blanks and the same one without them are
    // one chain).
    QString key = withoutTrailingBlanks(r.Identification().left(20));
    if (key.isEmpty())
        key = withoutTrailingBlanks(lt(328).left(20));
    return key;
}

bool IndexStore::IndexHoldsPaddedKeys()
{
    platform::TableQuery q(index1_);
    return q.prepare(QStringLiteral("SELECT 1 FROM {table} WHERE substr(Identifikace, -1) = ' ' LIMIT 1")) && q.exec()
        && q.next();
}

// A closed table counts as 0 rows, which makes the opening steps rebuild.
std::int64_t IndexStore::IndexRowCount() { return index1_.isOpen() ? index1_.rowCount() : 0; }

void IndexStore::updateCountLabels(std::int64_t rows, std::int64_t total)
{
    if (view_)
        view_->setCountLabels(lt(329) + QLatin1Char(' ') + QString::number(rows), lt(330) + QLatin1Char(' ') + QString::number(total));
}

// ---------------------------------------------------------------- choosing and opening

bool IndexStore::ChooseDataFile()
{
    const StoreHold hold(lt(273));
    return hold && chooseDataFile();
}

bool IndexStore::chooseDataFile()
{
    platform::FileDialogRequest req;
    req.folder = DataFolder;
    req.fileName = QStringLiteral("*.db1");
    req.filter = QStringLiteral("DB1 (*.db1 *.DB1)");
    req.defaultSuffix = QStringLiteral("DB1");
    // The folder must exist, the file need not: a new one is created when opened (texts
    // 323 and 324 say so).
    req.newFileAllowed = true;
    const std::optional<QString> chosen = platform::dialogs().openFileName(req);
    if (!chosen || chosen->isEmpty())
        return false;

    // Another extension than the default one becomes "db1"; only the file name is
    // rewritten, so a folder with a '.' in its name stays as it is.
    QString folder, name;
    SplitPath(*chosen, folder, name);
    if (name.isEmpty())
        return false;
    const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = lastDot < 0 ? QString() : name.mid(lastDot + 1);
    if (lastDot < 0)
        name += QStringLiteral(".DB1");
    else if (ext.compare(QLatin1String("DB1"), Qt::CaseInsensitive) != 0)
        name = DataFileBaseName(name) + QStringLiteral(".db1");
    const QString path = ResolveExistingPath(folder, name);
    SplitPath(path, folder, name);

    // The file checked is the file that will be opened.
    const QFileInfo fi(path);
    if (fi.exists()) {
        const qint64 size = fi.isFile() ? fi.size() : -1;
        // A torn append is taken: the opening sets its tail aside.
        if (size < 0 || (size % qint64(DataRecordSize) != 0 && !IsTornAppend(ExamineDataFileTail(folder, name)))) {
            refuseWrongLength(path, size);
            return false;
        }
    }
    const QString indexName = IndexTableNameOf(name);
    if (!refuseUnusableName(path, name))
        return false;
    if (!fi.exists())
        ShowMessageBox(lt(323) + QLatin1Char(' ') + path + QLatin1Char('\n') + lt(324), platform::mkWarning, platform::mbOK);

    data_.Path = path;
    if (data_.IsOpen)
        data_.Close();
    links_.Close();
    index1_.close();
    if (view_)
        view_->setDataFileLabel(path);
    DataFileName = name;
    CurrentDataFileName = name;
    DataFolder = folder;
    IndexTableName = indexName;
    if (onDataFileChosen)
        onDataFileChosen();
    return true;
}

void IndexStore::SOUBORDAT1Click()
{
    const StoreHold hold(lt(273));
    if (!hold)
        return;
    if (chooseDataFile())
        OpeningSteps();
}

bool IndexStore::OpeningSteps()
{
    abandonPending();
    const QString path = ResolveExistingPath(DataFolder, DataFileName);
    if (!refuseUnusableName(path, DataFileName))
        return false;
    if (data_.IsOpen)
        data_.Close();
    links_.Close();
    index1_.close();
    // A size that is no whole number of records: a torn append keeps its whole records
    // and its tail goes into a side file; any other such file is refused as when it is
    // chosen, and nothing of it is lost by opening it.
    const QFileInfo existing(path);
    bool tailSetAside = false;
    if (existing.isFile() && existing.size() % qint64(DataRecordSize) != 0) {
        QString folder, name;
        SplitPath(path, folder, name);
        const DataFileTail tail = ExamineDataFileTail(folder, name);
        QString side;
        const int io = IsTornAppend(tail) ? SetTornTailAside(path, tail, side) : platform::ioInvalidHandle;
        if (io != platform::ioOk) {
            if (IsTornAppend(tail))
                platform::logLine(QStringLiteral("the torn end of %1 could not be set aside (I/O result %2)").arg(path).arg(io));
            refuseWrongLength(path, existing.size());
            data_.Path = path;
            data_.RecordCount = 0;
            updateCountLabels(0, 0);
            return false;
        }
        tailSetAside = true;
        platform::logLine(QStringLiteral("data file %1 ended in a torn record: its last %2 bytes were moved into %3, the file "
                                         "was cut to its %4 whole records and is indexed again")
                              .arg(path)
                              .arg(tail.tailBytes)
                              .arg(side)
                              .arg(tail.wholeRecords));
        ShowMessageBox(lt(1470) + QLatin1Char(' ') + path + QLatin1Char('\n') + lt(1471) + QLatin1Char(' ')
                           + QString::number(tail.tailBytes) + QLatin1Char('\n') + lt(1472) + QLatin1Char(' ') + side
                           + QLatin1Char('\n') + lt(1473),
                       platform::mkWarning, platform::mbOK);
    }
    if (!platform::fileExists(path))
        makeDataFolder();
    data_.Open(DataFolder, DataFileName);
    if (data_.Status != 0 && data_.Status != dfEmpty) {
        // Without the data file there is nothing to index: a rebuild over a stale count
        // would chain records that are not there.
        const int status = data_.Status;
        platform::logLine(QStringLiteral("data file %1 cannot be opened: I/O result %2").arg(data_.Path).arg(status));
        ShowMessageBox(FileFailureMessage(lt(16), data_.Path, status), platform::mkError, platform::mbOK);
        updateCountLabels(0, 0);
        return false;
    }
    // A rename that a killed program left half done is finished before anything shows
    // the index; its chains then need the rebuild.
    const bool renameFinished = FinishInterruptedRename(data_);
    links_.Open(false, DataFolder, DataFileName);
    OpenIndexTable(false);
    if (renameFinished || tailSetAside
        || !(data_.RecordCount == links_.EntryCount && links_.Status == 0 && IndexRowCount() >= 1 && data_.RecordCount == IndexTotal)
        || IndexHoldsPaddedKeys() || !ChainsHold())
        RebuildIndexTable(true);
    if (renameFinished)
        RemoveRenameJournal(data_);
    return data_.IsOpen;
}

bool IndexStore::ChainsHold()
{
    const QString fault = [&]() -> QString {
        if (!links_.IsOpen || !index1_.isOpen())
            return QStringLiteral("link file or index table not open");
        // A torn last entry (a power cut during its append) is no entry.
        const qint64 bytes = QFileInfo(links_.Path).size();
        if (bytes != qint64(links_.EntryCount) * qint64(LinkEntrySize))
            return QStringLiteral("the link file holds %1 bytes, no whole number of entries").arg(bytes);
        std::vector<LinkEntry> entries;
        links_.ReadBlock(0, links_.EntryCount, entries);
        if (links_.Status != 0)
            return QStringLiteral("the link file cannot be read (I/O result %1)").arg(links_.Status);
        std::vector<QVariantList> rows;
        if (!index1_.readAllRows({fFirst, fLast, fCount}, rows))
            return QStringLiteral("the index table cannot be read: %1").arg(index1_.errorText());
        std::vector<ChainEnds> ends;
        ends.reserve(rows.size());
        for (const QVariantList& row : rows)
            ends.push_back(ChainEnds{row[0].toInt(), row[1].toInt(), row[2].toInt()});
        return ChainFault(entries, ends);
    }();
    if (fault.isEmpty())
        return true;
    platform::logLine(QStringLiteral("the chains of %1 do not hold (%2): rebuilding").arg(data_.Path, fault));
    return false;
}

bool IndexStore::OpenIndexTable(bool recreate)
{
    index1_.close();
    IndexTotal = 0;
    if (IndexTableName.isEmpty())
        IndexTableName = IndexTableNameOf(DataFileName);
    if (IsReservedTableName(IndexTableName) || NamesItsOwnCompanion(DataFileName)) {
        ShowMessageBox(lt(15) + QLatin1Char(' ') + DataFolder + IndexTableName, platform::mkError, platform::mbOK);
        updateCountLabels(0, 0);
        return false;
    }
    index1_.setPath(DataFolder + IndexTableName);
    if (platform::isSymbolicLink(index1_.path())) {
        refuseLinkedCompanion(data_.Path, index1_.path());
        updateCountLabels(0, 0);
        return false;
    }
    if (recreate || !index1_.fileExists()) {
        if (!index1_.createTable()) {
            ShowMessageBox(FileFailureMessage(lt(20), DataFolder + IndexTableName, index1_.errorText()), platform::mkError,
                           platform::mbOK);
            updateCountLabels(0, 0);
            return false;
        }
    }
    if (view_)
        view_->setGridShown(false);
    if (!index1_.open()) {
        // An index in another format is rebuilt by the opening steps.
        platform::logLine(QStringLiteral("index table not opened: %1").arg(index1_.errorText()));
        if (view_)
            view_->setGridShown(true);
        updateCountLabels(0, 0);
        return false;
    }
    if (!keysReadBack()) {
        // A key that does not read back as stored cannot be found or shown: the opening
        // steps rebuild the table from the data file.
        index1_.close();
        if (view_)
            view_->setGridShown(true);
        updateCountLabels(0, 0);
        return false;
    }
    {
        platform::TableQuery q(index1_);
        bool summed = q.prepare(QStringLiteral("SELECT sum(Celkem) FROM {table}")) && q.exec() && q.next();
        if (summed) {
            IndexTotal = q.value(0).toInt();
        } else {
            IndexTotal = 0;
            for (index1_.first(); !index1_.eof(); index1_.next())
                IndexTotal += index1_.intValue(fCount);
        }
    }
    if (view_)
        view_->setGridShown(true);
    index1_.first();
    updateCountLabels(index1_.rowCount(), IndexTotal);
    return true;
}

bool IndexStore::keysReadBack()
{
    platform::TableQuery q(index1_);
    if (!q.prepare(QStringLiteral("SELECT CAST(\"Identifikace\" AS BLOB), typeof(\"Identifikace\") FROM {table}")) || !q.exec()) {
        platform::logLine(QStringLiteral("index table %1: keys not readable: %2").arg(index1_.path(), q.errorText()));
        return false;
    }
    while (q.next()) {
        const QByteArray stored = q.value(0).toByteArray();
        if (q.value(1).toString() != QLatin1String("text") || QString::fromUtf8(stored).toUtf8() != stored) {
            platform::logLine(QStringLiteral("index table %1: a key is not a text that reads back as stored: rebuilding").arg(index1_.path()));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- the rebuild

void IndexStore::RebuildIndexTable(bool recreate)
{
    // Every caller recreates: entering the records into the chains they already have
    // would count them twice.
    if (!recreate)
        platform::logLine(QStringLiteral("index rebuild without recreate: recreating all the same"));
    abandonPending();
    if (batch_)
        settleBatchForRebuild();

    struct Final {
        IndexStore& s;
        ~Final()
        {
            if (s.view_)
                s.view_->setGridShown(true);
            s.OpenIndexTable(false);
            if (s.batch_)
                s.resumeBatchAfterRebuild();
        }
    } final{*this};

    if (data_.RecordCount == 0) {
        ShowMessageBox(lt(326), platform::mkError, platform::mbOK);
        links_.Close();
        links_.Open(true, DataFolder, DataFileName);
        index1_.close();
        OpenIndexTable(true);
        return;
    }

    std::unique_ptr<RebuildProgress> progress = progressFactory_ ? progressFactory_() : nullptr;
    int gauge = 0;
    if (progress)
        progress->setPercent(0);

    links_.Close();
    links_.Open(true, DataFolder, DataFileName);
    index1_.close();
    if (!OpenIndexTable(true))
        return;
    if (view_)
        view_->setGridShown(false);
    if (!links_.IsOpen) {
        platform::logLine(QStringLiteral("link file %1 cannot be created: I/O result %2").arg(links_.Path).arg(links_.Status));
        ShowMessageBox(FileFailureMessage(lt(17), links_.Path, links_.Status), platform::mkError, platform::mbOK);
        return;
    }

    // The chains are built in memory in record order from the file read in blocks, then
    // the link file is written in one pass.
    struct Row {
        QString key;
        std::int32_t serial, first, last, count;
    };
    std::vector<Row> rows;                 // in order of their first record
    QHash<QString, std::size_t> rowOfKey;  // key -> index in rows
    // The key depends only on the identification's bytes (its length byte, at most 20):
    // records of a known identification find their row without decoding its text.
    QHash<QByteArray, std::size_t> rowOfBytes;
    const std::int32_t n = data_.RecordCount;
    std::vector<LinkEntry> entries(static_cast<std::size_t>(n));
    std::int32_t unreadable = 0;
    DataRecord decoded;
    auto enter = [&](std::int32_t r, const std::uint8_t* bytes) {
        const int length = std::min<int>(bytes[DataRecord::ofIdentification], DataRecord::IdentificationCapacity);
        const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes + DataRecord::ofIdentification + 1), length);
        auto known = rowOfBytes.constFind(raw);
        std::size_t at;
        if (known != rowOfBytes.cend()) {
            at = known.value();
        } else {
            std::memcpy(decoded.data(), bytes, DataRecordSize);
            const QString key = IndexKeyOf(decoded);
            auto it = rowOfKey.constFind(key);
            if (it != rowOfKey.cend()) {
                at = it.value();
            } else {
                at = rows.size();
                rows.push_back(Row{key, decoded.SerialNumber(), r, -1, 0});
                rowOfKey.insert(key, at);
            }
            rowOfBytes.insert(QByteArray(raw.constData(), raw.size()), at);
        }
        Row& row = rows[at];
        if (row.count > 0) {
            entries[std::size_t(row.last)].next = r;
            entries[std::size_t(r)] = LinkEntry{-1, row.last, row.serial, 0};
        } else {
            entries[std::size_t(r)] = LinkEntry{-1, -1, row.serial, 0};
        }
        row.last = r;
        ++row.count;
    };

    // The gauge and the uncovered windows are painted every 50 ms or so, not per record.
    using Clock = std::chrono::steady_clock;
    constexpr auto RepaintInterval = std::chrono::milliseconds(50);
    Clock::time_point lastPaint = Clock::now();
    auto showProgress = [&](std::int32_t done) {
        const int percent = int(std::nearbyint(100.0 * double(done) / double(n)));
        if (progress && percent != gauge) {
            gauge = percent;
            progress->setPercent(percent);
        }
        platform::PaintPendingWindows();
    };

    std::vector<std::uint8_t> block(std::size_t(DataBlockRecords) * DataRecordSize);
    for (std::int32_t r = 0; r < n;) {
        const std::int32_t want = std::min(DataBlockRecords, n - r);
        std::int32_t got = 0;
        data_.ReadBlock(r, want, block.data(), got);
        for (std::int32_t i = 0; i < got; ++i)
            enter(r + i, block.data() + std::size_t(i) * DataRecordSize);
        if (got > 0) {
            // The buffer holds the last record read, as after reading record by record.
            std::memcpy(data_.CurrentRecord.data(), block.data() + std::size_t(got - 1) * DataRecordSize, DataRecordSize);
            data_.Status = 0;
        }
        r += got;
        if (got < want) {
            // The record where the block stopped, read on its own.
            data_.Read(r);
            if (data_.Status != 0) {
                // Reported once, not once per record; the record is entered with what the
                // buffer holds, as before.
                if (unreadable++ == 0)
                    ShowMessageBox(lt(327), platform::mkError, platform::mbOK);
                platform::logLine(QStringLiteral("rebuild: record %1 of %2 unreadable (I/O result %3)").arg(r).arg(data_.Path).arg(data_.Status));
            }
            enter(r, data_.CurrentRecord.data());
            ++r;
        }
        const Clock::time_point now = Clock::now();
        if (r == n || now - lastPaint >= RepaintInterval) {
            lastPaint = now;
            showProgress(r);
        }
    }

    links_.AppendBlock(entries);
    if (links_.Status == 0)
        links_.Flush();
    if (links_.Status != 0) {
        platform::logLine(QStringLiteral("link file %1 cannot be written: I/O result %2").arg(links_.Path).arg(links_.Status));
        ShowMessageBox(FileFailureMessage(lt(18), links_.Path, links_.Status), platform::mkError, platform::mbOK);
        return;
    }

    bool ok = index1_.transaction();
    for (const Row& row : rows) {
        if (!ok)
            break;
        // The rows as appendIndexRow stores them, without the cursor following each.
        ok = index1_.insertRow({row.key, row.serial, row.first, row.last, row.count, false});
    }
    if (ok)
        ok = index1_.commit();
    if (!ok) {
        const QString why = index1_.errorText();
        if (index1_.inTransaction())
            index1_.rollback();
        index1_.cancel();
        ShowMessageBox(why, platform::mkError, platform::mbOK);
        return;
    }
    updateCountLabels(std::int64_t(rows.size()), n);
}

void IndexStore::PREINDEXOVAT1Click(const std::function<void()>& ensureOpen)
{
    if (!data_.IsOpen) {
        if (ensureOpen)
            ensureOpen();
        if (!data_.IsOpen) {
            ShowMessageBox(lt(358), platform::mkWarning, platform::mbOK);
            return;
        }
    }
    const StoreHold hold(lt(275));
    if (!hold)
        return;
    if (ShowMessageBox(lt(372) + QLatin1Char('\n') + lt(318), platform::mkWarning, platform::mbYesNo) == platform::mrYes)
        RebuildIndexTable(true);
}

// ---------------------------------------------------------------- entering records

void IndexStore::abandonPending()
{
    // Called wherever the link file is about to be replaced or a new entry prepared, so there is
    // at most one pending entry at a time.
    if (!pending_)
        return;
    // A prepared entry whose record never came: undo it like a failed append.
    data_.setAppendObserver(nullptr);
    completePending(false);
}

bool IndexStore::IndexAppendedRecord()
{
    abandonPending();
    // Records a batch holds in memory go to the disk before one is entered on its own.
    if (batch_ && !batch_->entries.empty() && !flushBatch(true))
        return false;
    if (!data_.IsOpen || !links_.IsOpen || !index1_.isOpen()) {
        platform::logLine(QStringLiteral("record not entered: data file, link file or index table not open"));
        return false;
    }
    if (links_.EntryCount != data_.RecordCount) {
        // Entry numbers must equal record numbers; repair first.
        platform::logLine(QStringLiteral("link entries (%1) and records (%2) disagree: rebuilding").arg(links_.EntryCount).arg(data_.RecordCount));
        const DataRecord record = data_.CurrentRecord; // the rebuild reads through the buffer
        RebuildIndexTable(true);
        data_.CurrentRecord = record;
        if (links_.EntryCount != data_.RecordCount || !links_.IsOpen || !index1_.isOpen())
            return false;
    }
    Pending p;
    p.record = data_.RecordCount;
    p.key = IndexKeyOf(data_.CurrentRecord);
    LinkEntry lastEntry;
    const BatchRow* row = batch_ ? batchRow(p.key) : nullptr;
    if (batch_ && !row) {
        platform::logLine(QStringLiteral("record not entered: index table %1 unreadable (%2)").arg(index1_.path(), index1_.errorText()));
        return false;
    }
    if (row ? row->exists : index1_.findKey({p.key})) {
        p.last = row ? row->last : index1_.intValue(fLast);
        links_.Read(p.last);
        if (links_.Status != 0) {
            platform::logLine(QStringLiteral("record not entered: link entry %1 unreadable (%2)").arg(p.last).arg(links_.Status));
            return false;
        }
        lastEntry = links_.Entry;
        p.oldNext = lastEntry.next;
        p.serial = lastEntry.serial;
    } else {
        p.serial = data_.CurrentRecord.SerialNumber();
    }

    // The new entry first, on the disk before the record: until the record follows, the
    // link file has one entry more than the data file has records, which the next opening
    // repairs. The old last entry is pointed at the new one only once the record is on
    // the disk (completePending), so that no pointer reaches the disk before its target.
    links_.Entry = LinkEntry{-1, p.last, p.serial, 0};
    links_.Append();
    if (links_.Status != 0) {
        platform::logLine(QStringLiteral("record not entered: link file %1 not written (%2)").arg(links_.Path).arg(links_.Status));
        return false;
    }
    p.lastEntry = lastEntry;
    pending_ = p;
    if (!batch_)
        links_.Flush();
    if (links_.Status != 0) {
        platform::logLine(QStringLiteral("record not entered: link file %1 not written (%2)").arg(links_.Path).arg(links_.Status));
        completePending(false);
        return false;
    }
    if (stepHook)
        stepHook("links-written");
    data_.setAppendObserver([this](bool stored) { return completePending(stored); });
    return true;
}

bool IndexStore::postIndexRow(const Pending& p)
{
    if (batch_) {
        BatchRow* row = batchRow(p.key);
        if (!row)
            return false;
        if (p.last >= 0) {
            row->last = p.record;
            ++row->count;
        } else {
            *row = BatchRow{true, false, true, p.serial, p.record, p.record, 1};
        }
        row->dirty = true;
        batch_->lastKey = p.key;
        return true;
    }
    if (p.last >= 0) {
        if (!index1_.findKey({p.key}) || !index1_.edit())
            return false;
        return index1_.setValue(fLast, p.record) && index1_.setValue(fCount, index1_.intValue(fCount) + 1) && index1_.post();
    }
    return appendIndexRow(p.key, p.serial, p.record, p.record, 1);
}

// Stops at the first step that fails and can leave the table with an unposted row, so a caller
// must cancel after false, as both callers do.
bool IndexStore::appendIndexRow(const QString& key, std::int32_t serial, std::int32_t first, std::int32_t last,
                                std::int32_t count)
{
    return index1_.append() && index1_.setValue(fIdent, key) && index1_.setValue(fSerial, serial)
        && index1_.setValue(fFirst, first) && index1_.setValue(fLast, last) && index1_.setValue(fCount, count)
        && index1_.setValue(fMarked, false) && index1_.post();
}

int IndexStore::completePending(bool stored)
{
    if (!pending_)
        return 0;
    const Pending p = *pending_;
    pending_.reset();
    if (stored) {
        if (stepHook)
            stepHook("record-written");
        if (!linkToNewRecord(p)) {
            // The chain cannot reach the record: it is taken back with its entry, and the
            // store fails naming the link file.
            const int status = links_.Status;
            platform::logLine(QStringLiteral("link entry %1 of %2 not pointed at record %3 (I/O result %4): the record is taken back")
                                  .arg(p.last)
                                  .arg(links_.Path)
                                  .arg(p.record)
                                  .arg(status));
            data_.TruncateTo(p.record);
            links_.TruncateTo(p.record);
            if (!batch_) {
                data_.Flush();
                links_.Flush();
            }
            relinkFailed_ = true;
            return status != 0 ? status : platform::ioDiskWriteError;
        }
        if (stepHook)
            stepHook("chain-linked");
        if (postIndexRow(p)) {
            ++IndexTotal;
            if (batch_) {
                ++batch_->written;
                batch_->done.push_back(p);
            } else {
                updateCountLabels(index1_.rowCount(), IndexTotal);
            }
            return 0;
        }
        // The record and its link entries are on the disk; the index is made again
        // from them.
        const QString why = index1_.errorText();
        index1_.cancel();
        if (batch_)
            ++batch_->written; // the rebuild enters it
        platform::logLine(QStringLiteral("index row of record %1 not stored (%2): rebuilding").arg(p.record).arg(why));
        const DataRecord record = data_.CurrentRecord;
        RebuildIndexTable(true);
        data_.CurrentRecord = record;
        return 0;
    }
    // Undo the entry of the record that did not come; the old last entry was not
    // touched yet.
    links_.TruncateTo(p.record);
    links_.Flush();
    if (links_.Status != 0)
        platform::logLine(QStringLiteral("link file %1 not restored (%2); it is rebuilt at the next opening").arg(links_.Path).arg(links_.Status));
    return 0;
}

bool IndexStore::linkToNewRecord(const Pending& p)
{
    if (p.last < 0)
        return true;
    if (batch_ && p.last < batch_->linkStart) {
        // An entry from before the batch: rewritten when the batch's entries and records
        // are on the disk (flushBatch).
        LinkEntry e = p.lastEntry;
        e.next = p.record;
        batch_->relinks.push_back({p.last, e});
        return true;
    }
    // Without a batch the record is on the disk now; inside one the entry is the batch's
    // own and goes to the disk with it.
    links_.Entry = p.lastEntry;
    links_.Entry.next = p.record;
    links_.Write(p.last);
    if (links_.Status == 0 && !batch_)
        links_.Flush();
    return links_.Status == 0;
}

bool IndexStore::chronologyAsks(PackedDateTime newEnd, PackedDateTime lastEnd)
{
    const DateTimeParts a = UnpackDateTime(newEnd);
    const DateTimeParts b = UnpackDateTime(lastEnd);
    return validForChronology(a) && validForChronology(b) && notLater(a, b);
}

bool IndexStore::askChronology()
{
    if (!chronologyAsks(data_.CurrentRecord.PeriodEnd(), data_.SpareRecord.PeriodEnd()))
        return true;
    const DateTimeParts a = UnpackDateTime(data_.CurrentRecord.PeriodEnd());
    const DateTimeParts b = UnpackDateTime(data_.SpareRecord.PeriodEnd());
    const QString line3 = (padTo(data_.SpareRecord.Identification(), 30) + data_.CurrentRecord.Identification()).left(80);
    const QString line2 = padTo(chronologyText(b), 30) + chronologyText(a);
    const QString text = lt(331) + QLatin1Char('\n') + lt(332) + QLatin1Char('\n') + line3 + QLatin1Char('\n') + line2
        + QLatin1Char('\n') + lt(333);
    return ShowMessageBox(text, platform::mkWarning, platform::mbYesNo) == platform::mrYes;
}

void IndexStore::storeFailed(const QString& file, int ioResult)
{
    platform::logLine(QStringLiteral("record of %1 (serial %2) not stored in %3: %4, I/O result %5")
                          .arg(data_.CurrentRecord.Identification())
                          .arg(data_.CurrentRecord.SerialNumber())
                          .arg(data_.Path, file)
                          .arg(ioResult));
    // The reason names the file it concerns when that is the link file.
    QString reason = IoResultReason(ioResult);
    // IoResultReason can give an empty text; then the link file is named alone, with no empty line
    // after it.
    if (file != data_.Path)
        reason = lt(18) + QLatin1Char(' ') + VisiblePath(file) + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
    ShowMessageBox(FileFailureMessage(lt(19), data_.Path, reason), platform::mkError, platform::mbOK);
}

bool IndexStore::refuseUnusableName(const QString& path, const QString& name)
{
    if (platform::hasControlCharacter(path)) {
        platform::logLine(QStringLiteral("data file %1 refused: its path holds a control character").arg(VisiblePath(path)));
        ShowMessageBox(FileFailureMessage(lt(16), path, platform::ioInvalidName), platform::mkWarning, platform::mbOK);
        return false;
    }
    if (RefuseUnstorablePath(path))
        return false;
    // A data file that is a link is used only when its target is there: opening would
    // otherwise make a new file wherever the link points.
    if (platform::isSymbolicLink(path) && !platform::fileExists(path)) {
        platform::logLine(QStringLiteral("data file %1 refused: it is a symbolic link to nothing").arg(VisiblePath(path)));
        ShowMessageBox(FileFailureMessage(lt(16), path, lt(1511)), platform::mkWarning, platform::mbOK);
        return false;
    }
    if (NamesItsOwnCompanion(name)) {
        platform::logLine(QStringLiteral("data file %1 refused: its link file, index table or backup would be the file itself").arg(path));
        ShowMessageBox(lt(14) + QLatin1Char(' ') + path, platform::mkWarning, platform::mbOK);
        return false;
    }
    const QString indexName = IndexTableNameOf(name);
    if (IsReservedTableName(indexName)) {
        QString folder, ignored;
        SplitPath(path, folder, ignored);
        platform::logLine(QStringLiteral("data file %1 refused: its index table %2 is one of the program's tables").arg(path, indexName));
        ShowMessageBox(lt(15) + QLatin1Char(' ') + folder + indexName, platform::mkWarning, platform::mbOK);
        return false;
    }
    // The link file and the index table are the program's own files: one that is a
    // symbolic link would have the rebuild empty and write another file.
    QString folder, ignored;
    SplitPath(path, folder, ignored);
    const QString linkName = LinkFileNameOf(name);
    for (const QString& companion : {folder + linkName, ResolveExistingPath(folder, linkName), folder + indexName})
        if (platform::isSymbolicLink(companion)) {
            refuseLinkedCompanion(path, companion);
            return false;
        }
    return true;
}

void IndexStore::refuseLinkedCompanion(const QString& dataPath, const QString& companion)
{
    platform::logLine(QStringLiteral("data file %1 refused: %2 beside it is a symbolic link").arg(VisiblePath(dataPath), VisiblePath(companion)));
    ShowMessageBox(FileFailureMessage(lt(16), dataPath, VisiblePath(companion) + QStringLiteral(": ") + IoResultReason(platform::ioLinkRefused)),
                   platform::mkWarning, platform::mbOK);
}

void IndexStore::makeDataFolder()
{
    // Nothing is made for an empty name, a folder that is already there, or a name with control
    // characters.
    if (DataFolder.isEmpty() || QFileInfo(DataFolder).isDir() || platform::hasControlCharacter(DataFolder))
        return;
    // Inside the program folder the whole way down is the program's own (DATA/ after an
    // installation); elsewhere only a last level whose parent is there, so that a folder
    // of a missing drive is not made on another one.
    const QString folder = QDir::cleanPath(DataFolder);
    const bool inside = !ProgramFolder.isEmpty() && (DataFolder.startsWith(ProgramFolder));
    // mkpath makes all missing levels; mkdir fails when the parent is missing. A failure is only
    // logged here, and the opening that follows reports that the file cannot be opened.
    const bool made = inside ? QDir().mkpath(folder) : QDir().mkdir(folder);
    if (made)
        platform::logLine(QStringLiteral("data folder %1 did not exist; it was made").arg(DataFolder));
    else
        platform::logLine(QStringLiteral("data folder %1 does not exist and cannot be made").arg(DataFolder));
}

bool IndexStore::StoreReadRecord(bool store)
{
    LastRecordStored = 0;
    LastStoreFailed = false;
    // The chronology question finds the row under the key the record is indexed by.
    if (batch_) {
        const QString key = IndexKeyOf(data_.CurrentRecord);
        BatchRow* row = batchRow(key);
        if (row && row->exists) {
            // What LoadLastRecordOfCurrentIdentification does with the table's row; the
            // chain's last record is read only when its period end is not known yet, or
            // when the question shows it.
            data_.ChainIdentification = key;
            data_.FirstRecord = row->first;
            data_.LastRecord = row->last;
            data_.ChainCount = row->count;
            data_.CurrentRecordNumber = data_.LastRecord;
            data_.ChainPosition = std::uint16_t(std::clamp<std::int32_t>(data_.ChainCount, 0, 0xFFFF));
            if (!row->lastEndKnown && loadSpareRecord(row->last)) {
                row->lastEnd = data_.SpareRecord.PeriodEnd();
                row->lastEndKnown = true;
            }
            if (store && row->lastEndKnown && chronologyAsks(data_.CurrentRecord.PeriodEnd(), row->lastEnd)
                && loadSpareRecord(row->last))
                store = askChronology();
        }
        if (!store)
            return false;
        if (row && data_.IsOpen && links_.IsOpen && index1_.isOpen() && links_.EntryCount == data_.RecordCount)
            return storeInBatch(key);
        // Anything else goes the way of a single record, which repairs or reports it.
    } else if (index1_.isOpen() && index1_.findKey({IndexKeyOf(data_.CurrentRecord)})) {
        LoadLastRecordOfCurrentIdentification();
        if (data_.Status == 0)
            store = store && askChronology();
    }
    if (!store)
        return false;
    if (!IndexAppendedRecord()) {
        storeFailed(links_.Path, links_.Status);
        LastStoreFailed = true;
        return false;
    }
    relinkFailed_ = false;
    data_.Append();
    if (data_.Status != 0) {
        storeFailed(relinkFailed_ ? links_.Path : data_.Path, data_.Status);
        LastStoreFailed = true;
        return false;
    }
    if (batch_ && batch_->written >= batch_->perFlush && !flushBatch(true)) {
        LastStoreFailed = true;
        return false;
    }
    LastRecordStored = 1;
    return true;
}

bool IndexStore::loadSpareRecord(std::int32_t n)
{
    const std::int32_t held = n - data_.RecordCount;
    if (batch_ && held >= 0 && std::size_t(held) < batch_->entries.size()) {
        std::memcpy(data_.SpareRecord.data(), batch_->records.data() + std::size_t(held) * DataRecordSize, DataRecordSize);
        data_.Status = 0;
        return true;
    }
    data_.ReadSpare(n);
    return data_.Status == 0;
}

bool IndexStore::storeInBatch(const QString& key)
{
    abandonPending();
    Batch& b = *batch_;
    BatchRow& row = *batchRow(key);
    Pending p;
    p.record = data_.RecordCount + std::int32_t(b.entries.size());
    p.key = key;
    if (row.exists) {
        p.last = row.last;
        if (!row.lastEntryKnown) {
            links_.Read(p.last);
            if (links_.Status != 0) {
                platform::logLine(QStringLiteral("record not entered: link entry %1 unreadable (%2)").arg(p.last).arg(links_.Status));
                storeFailed(links_.Path, links_.Status);
                LastStoreFailed = true;
                return false;
            }
            row.lastEntry = links_.Entry;
            row.lastEntryKnown = true;
        }
        p.lastEntry = row.lastEntry;
        p.oldNext = p.lastEntry.next;
        p.serial = p.lastEntry.serial;
        p.lastEndKnown = row.lastEndKnown;
        p.lastEnd = row.lastEnd;
    } else {
        p.serial = data_.CurrentRecord.SerialNumber();
    }

    // The record and its new entry are held; the old last entry points at the record in
    // memory when it is held too, otherwise once the batch is on the disk (flushBatch).
    const LinkEntry entry{-1, p.last, p.serial, 0};
    b.entries.push_back(entry);
    b.records.insert(b.records.end(), data_.CurrentRecord.data(), data_.CurrentRecord.data() + DataRecordSize);
    if (p.last >= data_.RecordCount) {
        b.entries[std::size_t(p.last - data_.RecordCount)].next = p.record;
    } else if (p.last >= 0) {
        LinkEntry e = p.lastEntry;
        e.next = p.record;
        b.relinks.push_back({p.last, e});
    }
    postIndexRow(p);
    BatchRow& now = b.rows[key];
    now.lastEntry = entry;
    now.lastEntryKnown = true;
    now.lastEnd = data_.CurrentRecord.PeriodEnd();
    now.lastEndKnown = true;
    ++IndexTotal;
    ++b.written;
    b.done.push_back(p);
    data_.Status = 0;
    links_.Status = 0;
    if (b.written >= b.perFlush && !flushBatch(true)) {
        LastStoreFailed = true;
        return false;
    }
    LastRecordStored = 1;
    return true;
}

void IndexStore::trimBatchTo(std::int32_t record, std::int32_t start)
{
    Batch& b = *batch_;
    while (!b.done.empty() && b.done.back().record >= record) {
        const Pending p = b.done.back();
        b.done.pop_back();
        --b.written;
        --IndexTotal;
        b.entries.pop_back();
        b.records.resize(b.records.size() - DataRecordSize);
        if (p.last < 0) {
            b.rows.remove(p.key); // made by this record: read again from the table
            continue;
        }
        BatchRow& row = b.rows[p.key];
        row.last = p.last;
        --row.count;
        row.lastEntry = p.lastEntry;
        row.lastEntryKnown = true;
        row.lastEnd = p.lastEnd;
        row.lastEndKnown = p.lastEndKnown;
        if (p.last >= start) {
            b.entries[std::size_t(p.last - start)].next = p.oldNext;
        } else {
            for (auto it = b.relinks.rbegin(); it != b.relinks.rend(); ++it)
                if (it->first == p.last) {
                    b.relinks.erase(std::next(it).base());
                    break;
                }
        }
    }
    b.lastKey = b.done.empty() ? b.flushedLastKey : b.done.back().key;
}

bool IndexStore::writeHeldRecords(QString& failedFile, int& status, bool& keptAll)
{
    Batch& b = *batch_;
    keptAll = true;
    const std::int32_t start = data_.RecordCount;
    const std::int32_t held = std::int32_t(b.entries.size());
    // The entries first, on the disk before the records, as a single record is stored:
    // the link file holds an entry for every whole record.
    links_.AppendBlock(b.entries);
    std::int32_t whole = links_.EntryCount - start;
    if (links_.Status != 0) {
        failedFile = links_.Path;
        status = links_.Status;
    }
    links_.Flush();
    if (links_.Status != 0) {
        failedFile = links_.Path;
        status = links_.Status;
        return false;
    }
    if (stepHook)
        for (std::int32_t i = 0; i < whole; ++i)
            stepHook("links-written");
    data_.AppendBlock(b.records.data(), whole);
    if (data_.Status != 0) {
        whole = data_.RecordCount - start;
        failedFile = data_.Path;
        status = data_.Status;
    }
    if (stepHook)
        for (std::int32_t i = 0; i < data_.RecordCount - start; ++i)
            stepHook("record-written");
    if (whole == held)
        return true;
    // The records before the failure stay: the batch ends with them, its entries written
    // again without pointers to the records taken out.
    keptAll = false;
    platform::logLine(QStringLiteral("%1 of %2 records written to %3 (%4, I/O result %5): the batch ends there")
                          .arg(whole)
                          .arg(held)
                          .arg(data_.Path, failedFile)
                          .arg(status));
    trimBatchTo(start + whole, start);
    links_.TruncateTo(start);
    data_.TruncateTo(start + whole);
    if (links_.Status != 0 || data_.Status != 0)
        return false;
    links_.AppendBlock(b.entries);
    return links_.Status == 0 && data_.RecordCount == links_.EntryCount;
}

// ---------------------------------------------------------------- batches

void IndexStore::BeginBatch(std::int32_t recordsPerFlush, std::function<void()> beforeFlush)
{
    if (batch_)
        EndBatch();
    abandonPending();
    BatchRecordsOnDisk = 0;
    // Made from a value: clang takes a nested class with member initialisers for not
    // default-constructible while the enclosing class is incomplete.
    batch_.emplace(Batch{});
    batch_->perFlush = std::max<std::int32_t>(1, recordsPerFlush);
    batch_->beforeFlush = std::move(beforeFlush);
    batch_->dataStart = data_.RecordCount;
    batch_->linkStart = links_.EntryCount;
    data_.setFlushDeferred(true);
}

bool IndexStore::EndBatch()
{
    if (!batch_)
        return true;
    abandonPending();
    const bool ok = flushBatch(false);
    const QString lastKey = batch_->lastKey;
    batch_.reset();
    data_.setFlushDeferred(false);
    // The grid's current row is the last record's, as after storing records one by one.
    if (!lastKey.isEmpty() && index1_.isOpen())
        index1_.findKey({lastKey});
    updateCountLabels(IndexRowCount(), IndexTotal);
    return ok;
}

IndexStore::BatchRow* IndexStore::batchRow(const QString& key)
{
    auto it = batch_->rows.find(key);
    if (it != batch_->rows.end())
        return &it.value();
    if (!index1_.isOpen())
        return nullptr;
    BatchRow row;
    if (index1_.findKey({key})) {
        row.exists = row.inTable = true;
        row.serial = index1_.intValue(fSerial);
        row.first = index1_.intValue(fFirst);
        row.last = index1_.intValue(fLast);
        row.count = index1_.intValue(fCount);
    } else if (!index1_.errorText().isEmpty()) {
        return nullptr;
    }
    return &batch_->rows.insert(key, row).value();
}

bool IndexStore::writeBatchRows()
{
    platform::TableQuery update(index1_);
    bool prepared = false;
    for (auto it = batch_->rows.begin(); it != batch_->rows.end(); ++it) {
        BatchRow& row = it.value();
        if (!row.dirty)
            continue;
        if (!row.inTable) {
            if (!appendIndexRow(it.key(), row.serial, row.first, row.last, row.count))
                return false;
        } else {
            if (!prepared
                && !(prepared = update.prepare(QStringLiteral("UPDATE {table} SET \"Posledni\" = :last, \"Celkem\" = :count "
                                                               "WHERE \"Identifikace\" = :key")))) {
                platform::logLine(QStringLiteral("index rows not written: %1").arg(update.errorText()));
                return false;
            }
            update.bind(QStringLiteral(":last"), row.last);
            update.bind(QStringLiteral(":count"), row.count);
            update.bind(QStringLiteral(":key"), it.key());
            if (!update.exec() || update.rowsAffected() != 1) {
                platform::logLine(QStringLiteral("index row %1 not written: %2").arg(it.key(), update.errorText()));
                return false;
            }
        }
    }
    return true;
}

bool IndexStore::flushBatch(bool again)
{
    Batch& b = *batch_;
    if (b.beforeFlush)
        b.beforeFlush();
    QString failedFile;
    int status = 0;
    // A write that failed part of the way: the batch was cut before it and goes to the
    // disk; the store fails with that write's file and I/O result.
    QString cutFile;
    int cutStatus = 0;
    // writeHeldRecords flushes the link file after the entries it writes; only the entries
    // of a cut batch, written again, or of records stored one by one still wait for it.
    bool linksFlushed = false;
    if (!b.entries.empty()) {
        bool keptAll = true;
        if (!writeHeldRecords(cutFile, cutStatus, keptAll)) {
            failedFile = cutFile;
            status = cutStatus;
        } else if (keptAll) {
            cutFile.clear();
            linksFlushed = true;
        }
    }
    if (failedFile.isEmpty() && links_.IsOpen && !linksFlushed) {
        links_.Flush();
        if (links_.Status != 0) {
            failedFile = links_.Path;
            status = links_.Status;
        }
    }
    if (failedFile.isEmpty() && data_.IsOpen) {
        data_.Flush();
        if (data_.Status != 0) {
            failedFile = data_.Path;
            status = data_.Status;
        }
    }
    // The batch's entries and records are on the disk: now the chains' old last entries
    // may point at them.
    if (failedFile.isEmpty() && !b.relinks.empty()) {
        for (const auto& [n, entry] : b.relinks) {
            links_.Entry = entry;
            links_.Write(n);
            if (links_.Status != 0)
                break;
        }
        if (links_.Status == 0)
            links_.Flush();
        if (links_.Status != 0) {
            failedFile = links_.Path;
            status = links_.Status;
        }
    }
    if (failedFile.isEmpty() && b.written > 0) {
        // The index rows last: one transaction for all the batch's rows.
        bool ok = index1_.isOpen() && index1_.transaction() && writeBatchRows() && index1_.commit();
        if (!ok) {
            platform::logLine(QStringLiteral("index rows of %1 records not stored: %2").arg(b.written).arg(index1_.errorText()));
            if (index1_.inTransaction())
                index1_.rollback();
            index1_.cancel();
            failedFile = index1_.path();
            status = platform::ioDiskWriteError;
        }
    }
    if (!failedFile.isEmpty()) {
        undoBatch();
        storeFailed(failedFile, status);
        return false;
    }
    for (BatchRow& row : b.rows) {
        if (row.dirty)
            row.inTable = true;
        row.dirty = false;
    }
    BatchRecordsOnDisk += b.written;
    b.written = 0;
    b.done.clear();
    b.relinks.clear();
    b.entries.clear();
    b.records.clear();
    b.flushedLastKey = b.lastKey;
    b.dataStart = data_.RecordCount;
    b.linkStart = links_.EntryCount;
    if (!cutFile.isEmpty()) {
        storeFailed(cutFile, cutStatus);
        return false;
    }
    if (again)
        updateCountLabels(IndexRowCount(), IndexTotal);
    return true;
}

void IndexStore::undoBatch()
{
    Batch& b = *batch_;
    platform::logLine(QStringLiteral("the last %1 records stored in %2 are taken back").arg(b.written).arg(data_.Path));
    // The first record of the batch in each chain changed that chain's old last entry.
    for (auto it = b.done.rbegin(); it != b.done.rend(); ++it) {
        if (it->last < 0 || it->last >= b.linkStart)
            continue;
        links_.Read(it->last);
        if (links_.Status == 0) {
            links_.Entry.next = it->oldNext;
            links_.Write(it->last);
        }
    }
    links_.TruncateTo(b.linkStart);
    links_.Flush();
    const int linkStatus = links_.Status;
    data_.TruncateTo(b.dataStart);
    data_.Flush();
    if (linkStatus != 0 || data_.Status != 0)
        platform::logLine(QStringLiteral("%1 not cut back; the index is rebuilt at the next opening").arg(data_.Path));
    IndexTotal -= b.written;
    b.written = 0;
    b.done.clear();
    b.relinks.clear();
    b.entries.clear();
    b.records.clear();
    b.rows.clear(); // read again from the table as it stands
    b.lastKey.clear();
}

void IndexStore::settleBatchForRebuild()
{
    Batch& b = *batch_;
    if (!b.entries.empty()) {
        // Whatever of them gets written is indexed by the rebuild.
        const std::int32_t start = data_.RecordCount;
        const std::int32_t held = std::int32_t(b.entries.size());
        links_.AppendBlock(b.entries);
        data_.AppendBlock(b.records.data(), links_.EntryCount - start);
        b.written -= held - (data_.RecordCount - start);
        b.entries.clear();
        b.records.clear();
    }
    links_.Flush();
    data_.Flush();
    if (links_.Status == 0 && data_.Status == 0)
        BatchRecordsOnDisk += b.written; // the rebuild indexes them
    b.written = 0;
    b.done.clear();
    b.relinks.clear(); // the rebuild writes every entry
    b.rows.clear();
}

void IndexStore::resumeBatchAfterRebuild()
{
    batch_->dataStart = data_.RecordCount;
    batch_->linkStart = links_.EntryCount;
    batch_->rows.clear();
}

// ---------------------------------------------------------------- chain loaders

bool IndexStore::loadSelectedRow()
{
    // A row still being inserted has no stored chain yet, so it is refused like a missing one.
    if (!index1_.isOpen() || !index1_.hasRow() || index1_.state() == platform::TableState::Insert)
        return false;
    data_.ChainIdentification = index1_.stringValue(fIdent).left(20);
    data_.FirstRecord = index1_.intValue(fFirst);
    data_.LastRecord = index1_.intValue(fLast);
    data_.ChainCount = index1_.intValue(fCount);
    return true;
}

// Loads the chain at its newest record. True means only that a row was selected; whether the
// record could be read is in data_.Status.
bool IndexStore::OpenCurrentIdentificationForGraph()
{
    if (!loadSelectedRow())
        return false;
    data_.ReadLinked(data_.LastRecord);
    data_.CurrentRecordNumber = data_.LastRecord;
    // The position has 16 bits, so a chain of 70000 records is shown at 65535 instead of wrapping
    // round to 4464.
    data_.ChainPosition = std::uint16_t(std::clamp<std::int32_t>(data_.ChainCount, 0, 0xFFFF));
    return true;
}

bool IndexStore::OpenCurrentIdentificationForGraph(AppContext& ctx)
{
    if (!OpenCurrentIdentificationForGraph())
        return false;
    AppServices& s = ctx.services;
    // Cleared before the status is looked at, so that after a failed read no earlier record stays
    // on show.
    if (s.setShownRecord)
        s.setShownRecord(nullptr);
    if (data_.Status == 0 || data_.Status == dfEmpty) {
        if (s.setShownRecord)
            s.setShownRecord(&data_.CurrentRecord);
        if (s.setTableRecord)
            s.setTableRecord(&data_.CurrentRecord);
    }
    const bool byTransformer = ctx.config && ctx.config->RecalcHistogramByTrafoPower == 1;
    // 0 stands for no usable power, also when there is no register, and leads to the message
    // below. A power of 690 kVA would give a reference current of 1000.
    const double kva = byTransformer && ctx.identRegister ? ctx.identRegister->RegisterLookupTransformer(data_.ChainIdentification) : 0;
    if (byTransformer && !(kva > 0)) {
        if (s.setGraphReferenceCurrent)
            s.setGraphReferenceCurrent(false, 0);
        ShowMessageBox(lt(1440) + QLatin1Char('\n') + lt(1441), platform::mkError, platform::mbOK);
    } else if (byTransformer) {
        // The transformer's rated current on the low-voltage side: kVA / 0.69.
        if (s.setGraphReferenceCurrent)
            s.setGraphReferenceCurrent(true, kva / 0.69);
    } else if (s.setGraphReferenceCurrent) {
        // Without the recalculation the reference is switched off explicitly, or the one set for
        // an earlier chain would remain.
        s.setGraphReferenceCurrent(false, 0);
    }
    return true;
}

// Places the chain as the graph loader does but reads into the spare buffer, so it can run while
// CurrentRecord holds a record not yet stored.
bool IndexStore::LoadLastRecordOfCurrentIdentification()
{
    if (!loadSelectedRow())
        return false;
    data_.ReadSpare(data_.LastRecord);
    data_.CurrentRecordNumber = data_.LastRecord;
    data_.ChainPosition = std::uint16_t(std::clamp<std::int32_t>(data_.ChainCount, 0, 0xFFFF));
    return true;
}

// The starting point for walking a chain forwards, as the rename does after finding the key. As
// with the other loaders, a read error shows only in data_.Status.
bool IndexStore::OpenCurrentIdentificationAtFirst()
{
    if (!loadSelectedRow())
        return false;
    data_.ReadLinked(data_.FirstRecord);
    data_.CurrentRecordNumber = data_.FirstRecord;
    data_.ChainPosition = 1;
    return true;
}
