#pragma once
// The index table of the open data file and the storing of records: one row per
// identification (its first and last record, its record count, the serial number of its
// first record) on the table layer, the link file chaining each identification's records,
// choosing and opening a data file, the rebuild, and entering new records.
//
// These are the main window's routines; the window owns one IndexStore and shows its
// model in its grid. The grid's current row is the current identification that the chain
// loaders read, and every find by key moves it.
//
// Storing a record: the new link entry r (previous := the chain's last record) is
// appended and flushed, then the record is appended and flushed, then the old last
// entry's next := r is written and flushed, then the index row is posted; no pointer
// reaches the disk before what it points at. A crash or a power cut in between leaves a
// link file with more entries than the data file has records, or an index total below
// the record count; the next opening sees the counts disagree and rebuilds. A failed
// append undoes the link entry, so no link entry or index row points at a missing record.
//
// Storing many records (the import) goes in batches: within a batch the records, their
// new link entries and the index rows are held in memory, each chain's end (its last
// entry, its last period end for the chronology check) known without reading it again;
// at its end the new entries are written in one pass and flushed, then the records in one
// pass and flushed, then the old last entries from before the batch are pointed at the
// batch's records and flushed, then the index rows, posted inside one transaction, are
// committed. A write that fails part of the way keeps the records before it: the batch
// ends with them, as if only they had been stored. A crash
// within a batch leaves the same kinds of disagreement as above (more link entries or
// records than the index counts), which the next opening repairs. A batch that cannot be
// put on the disk is undone: link file and data file are cut back to where it began, the
// old last entries get their next back, and the index rows are rolled back.
//
// The opening trusts no count alone: the chains are checked (CheckChains) and rebuilt
// when any pointer or any index row disagrees.
#include "store/data_file.h"
#include "store/link_file.h"

#include "platform/table.h"
#include "platform/table_model.h"

#include <QHash>
#include <QString>
#include <functional>

struct AppContext;
#include <memory>
#include <optional>
#include <vector>

// The columns of IndexStore::gridModel().
enum IndexGridColumn { GridIdentification, GridSerial, GridCount, GridStation, GridTrafo, GridColumnCount };
// The sizes of the calculated columns, in characters.
inline constexpr int kGridStationSize = 20;
inline constexpr int kGridTrafoSize = 8;

// What the main window shows of the index.
class IndexView {
public:
    virtual ~IndexView() = default;
    // Label1 (text 329 and the number of rows) and Label2 (text 330 and the total).
    virtual void setCountLabels(const QString& rows, const QString& total) = 0;
    // Label4: the data file's path.
    virtual void setDataFileLabel(const QString& path) = 0;
    // True: the grid shown and the wait notice (Label5) hidden; false the reverse,
    // painted at once.
    virtual void setGridShown(bool shown) = 0;
};

// A progress window (the gauge of Tcekat01) for the life of a rebuild: shown when made,
// closed when destroyed.
class RebuildProgress {
public:
    virtual ~RebuildProgress() = default;
    virtual void setPercent(int percent) = 0;
};

class IndexStore {
public:
    using ProgressFactory = std::function<std::unique_ptr<RebuildProgress>()>;

    IndexStore(dbfOXA& data, hakuj& links);
    ~IndexStore();
    IndexStore(const IndexStore&) = delete;
    IndexStore& operator=(const IndexStore&) = delete;

    void setView(IndexView* view) { view_ = view; }
    IndexView* view() const { return view_; }
    // The data file object's full path.
    QString dataFilePath() const { return data_.Path; }
    // The data file and link file objects the store works on.
    dbfOXA& dataFileObject() { return data_; }
    hakuj& linkFileObject() { return links_; }
    void setProgressFactory(ProgressFactory f) { progressFactory_ = std::move(f); }

    // Where the data file is: the configuration's DataFolder (ends with '/') and
    // DataFileName. ChooseDataFile changes them; the caller writes them back into the
    // configuration.
    QString DataFolder;
    QString DataFileName;
    QString IndexTableName;      // DataFileName without its last extension, then ".DB"
    QString CurrentDataFileName; // the chosen file's name
    std::int32_t IndexTotal = 0; // sum of Celkem over the rows
    std::uint8_t LastRecordStored = 0;

    // The program folder: a missing data folder inside it is made with its parents
    // before a new data file is created there (elsewhere only its last level).
    QString ProgramFolder;

    // Sets DataFolder and DataFileName (and IndexTableName) from the configuration.
    void setDataFile(const QString& folder, const QString& fileName);
    // Called when ChooseDataFile accepted a file, to record it in the configuration.
    std::function<void()> onDataFileChosen;

    // The grid's model: Identifikace, VcOXA, Celkem, then the calculated Stanice and Trafo
    // (IndexGridColumn). The table's calculated-fields handler leaves them empty; the main
    // window's "Napln" fills them from the register until the rows are read again.
    platform::TableModel& gridModel() { return *model_; }
    platform::Table& indexTable() { return index1_; }
    // Column titles from texts 308, 309, 310.
    void ApplyTexts();

    // Lets the user pick a data file; true when one was accepted (then open it with
    // OpeningSteps). Refused (StoreHold) while another operation holds the store: the
    // accepted file closes the open one.
    bool ChooseDataFile();
    // Menu "SOUBOR DAT": ChooseDataFile, then the opening steps, under one StoreHold.
    void SOUBORDAT1Click();
    // Opens data file, link file and index table, and rebuilds the index when the counts
    // disagree. False when the data file cannot be opened (the user has been told), also
    // for a name whose link file or index table would be the data file itself and for a
    // file whose size is not a whole number of records: nothing is changed then.
    bool OpeningSteps();
    // True when the link file's entries and the index rows describe the chains
    // (ChainFault, chain_check.h) and the link file holds whole entries only; otherwise
    // logs what is wrong. The opening steps rebuild when it is false.
    bool ChainsHold();
    // Opens the index table, creating it first when it is missing or recreate is true;
    // computes IndexTotal and the count labels.
    bool OpenIndexTable(bool recreate);
    // Recreates link file and index table and enters every record of the data file.
    void RebuildIndexTable(bool recreate = true);
    // Menu "PREINDEXOVAT": ensureOpen shows the data-file window when no data file is
    // open; then asks, and rebuilds on Yes.
    void PREINDEXOVAT1Click(const std::function<void()>& ensureOpen);

    // Enters the record in CurrentRecord as record RecordCount into the link file and
    // prepares its index row; the caller then appends the record with dbfOXA.Append,
    // which completes the index row (or, when the append fails, undoes the link entries).
    // False when the link file could not be written (nothing changed).
    bool IndexAppendedRecord();
    // The same with the chronology question (when store is true and the record is not
    // later than the identification's last one), appending the record itself. True, with
    // LastRecordStored 1, when the record is on the disk.
    bool StoreReadRecord(bool store);

    // Batches of StoreReadRecord: from BeginBatch on, every recordsPerFlush stored records
    // (and EndBatch for the rest) are put on the disk together. BatchRecordsOnDisk counts
    // the records stored since BeginBatch whose batch is on the disk; within a batch a
    // true StoreReadRecord means the record is held for its batch. A failed flush is
    // reported like a failed store and its batch undone (StoreReadRecord returns false),
    // or, for a write that failed part of the way, cut back to the records before it.
    // beforeFlush runs before each batch goes to the disk (the import commits the
    // register's changes there, so that they are on the disk before the records).
    void BeginBatch(std::int32_t recordsPerFlush, std::function<void()> beforeFlush = {});
    bool EndBatch();
    bool inBatch() const { return batch_.has_value(); }
    std::int32_t BatchRecordsOnDisk = 0;
    // True when the last StoreReadRecord failed to store (not a refusal by the user).
    bool LastStoreFailed = false;

    // Begins a batch for the life of the scope and ends it (flushing the rest) at its end.
    class BatchScope {
    public:
        BatchScope(IndexStore& store, std::int32_t recordsPerFlush, std::function<void()> beforeFlush = {})
            : store_(store)
        {
            store_.BeginBatch(recordsPerFlush, std::move(beforeFlush));
        }
        ~BatchScope() { end(); }
        BatchScope(const BatchScope&) = delete;
        BatchScope& operator=(const BatchScope&) = delete;
        // Ends the batch now; false when its last part could not be put on the disk.
        bool end() { return !store_.inBatch() || store_.EndBatch(); }

    private:
        IndexStore& store_;
    };

    // The chain loaders for the grid's current row. Each sets ChainIdentification,
    // FirstRecord, LastRecord and ChainCount from the row; false when there is no row.
    // ...with the last record in CurrentRecord (the caller hands it to the graph and the
    // table windows when the data file's Status is 0 or 113):
    bool OpenCurrentIdentificationForGraph();
    // ...and handed to the evaluation windows through the context's services: ShownRecord
    // (nullptr when the record cannot be read) and TableRecord, then the reference current
    // from the register's transformer rating when the configuration asks for it (texts
    // 1440 and 1441 when the register has none).
    bool OpenCurrentIdentificationForGraph(AppContext& ctx);
    // ...with the last record in SpareRecord:
    bool LoadLastRecordOfCurrentIdentification();
    // ...with the first record in CurrentRecord:
    bool OpenCurrentIdentificationAtFirst();

    // The key under which a record is indexed: its identification (at most 20
    // characters) without trailing blanks, or text 328 when that is empty.
    static QString IndexKeyOf(const DataRecord& r);
    // Whether a row of the open index table has a key with trailing blanks (written by an
    // older version); the opening steps then rebuild the table.
    bool IndexHoldsPaddedKeys();
    // Rows of the index table (0 when it is closed).
    std::int64_t IndexRowCount();

    // Tests stop a storing process at its steps: "links-written" (the new link entry on
    // the disk, the record not yet), "record-written" (the record on the disk, the old
    // last entry not yet pointed at it), "chain-linked" (that entry written, the index row
    // not yet).
    std::function<void(const char* step)> stepHook;

private:
    bool chooseDataFile(); // ChooseDataFile without the hold
    struct Pending {
        std::int32_t record = -1;
        std::int32_t last = -1;     // the chain's old last record; -1 for a new row
        std::int32_t oldNext = -1;  // its old next
        std::int32_t serial = 0;
        LinkEntry lastEntry;        // the old last entry as read
        bool lastEndKnown = false;  // inside a batch: the old last record's period end...
        PackedDateTime lastEnd = 0; // ...as the chronology check knew it
        QString key;
    };
    // An index row as the batch scope sees it: read from the table once, then changed in
    // memory and written to the table when the batch goes to the disk.
    struct BatchRow {
        bool exists = false;  // the identification has a row (in the table or made in the batch)
        bool inTable = false; // the row is in the table
        bool dirty = false;   // changed since it was written
        std::int32_t serial = 0;
        std::int32_t first = -1;
        std::int32_t last = -1;
        std::int32_t count = 0;
        // The chain's end as storing needs it, once read or stored: its last entry and the
        // period end of its last record (the chronology check).
        bool lastEntryKnown = false;
        LinkEntry lastEntry;
        bool lastEndKnown = false;
        PackedDateTime lastEnd = 0;
    };
    struct Batch {
        std::int32_t perFlush = 1;
        std::function<void()> beforeFlush;
        QHash<QString, BatchRow> rows;
        QString lastKey;              // the key of the last record stored
        std::int32_t written = 0;    // records of the open batch, written but not yet flushed
        std::int32_t dataStart = 0;  // the record count when the open batch began
        std::int32_t linkStart = 0;  // the link entry count then
        std::vector<Pending> done;   // the open batch's records, for its undo
        // Entries from before the batch and their new next, written once the batch's
        // entries and records are on the disk.
        std::vector<std::pair<std::int32_t, LinkEntry>> relinks;
        // The records of the open batch and their new link entries, held until the batch
        // goes to the disk: record data_.RecordCount + i is records' i-th 797 bytes.
        std::vector<LinkEntry> entries;
        std::vector<std::uint8_t> records;
        QString flushedLastKey;      // lastKey when the last batch went to the disk
    };

    bool loadSelectedRow();
    void updateCountLabels(std::int64_t rows, std::int64_t total);
    void abandonPending();
    // The outcome of the append of the pending record: 0, or the I/O result of a step
    // after it that failed, the record then taken back.
    int completePending(bool stored);
    bool postIndexRow(const Pending& p);
    // Points the chain's old last entry at the new record (inside a batch at the batch's
    // end for an entry from before the batch); false when the entry was not written.
    bool linkToNewRecord(const Pending& p);
    // A new row of the index table, unmarked, posted.
    bool appendIndexRow(const QString& key, std::int32_t serial, std::int32_t first, std::int32_t last, std::int32_t count);
    bool askChronology();
    // The chronology question is due for a record ending at newEnd after one ending at lastEnd.
    static bool chronologyAsks(PackedDateTime newEnd, PackedDateTime lastEnd);
    // Inside a batch: stores the record in CurrentRecord into the batch's memory.
    bool storeInBatch(const QString& key);
    // Record n into SpareRecord, from the batch's memory when it is there; false when it
    // cannot be read.
    bool loadSpareRecord(std::int32_t n);
    // Writes the batch's records and entries held in memory; a write that fails keeps the
    // records before it (the batch is cut there). False with the file and I/O result of
    // the failure; keptAll false when the batch was cut.
    bool writeHeldRecords(QString& failedFile, int& status, bool& keptAll);
    // Takes the records from record on back out of the batch's memory, which holds the
    // records from start on.
    void trimBatchTo(std::int32_t record, std::int32_t start);
    // False, with the user told, when the data file of this name must not be opened.
    bool refuseUnusableName(const QString& path, const QString& name);
    // The message and log line of a data file refused for a companion that is a link.
    void refuseLinkedCompanion(const QString& dataPath, const QString& companion);
    // Every key of the open index table is a text that reads back as it is stored.
    bool keysReadBack();
    // Makes a missing data folder for a data file that does not exist yet.
    void makeDataFolder();
    // The message of a record not stored: the file that failed and its I/O result.
    void storeFailed(const QString& file, int ioResult);
    // The open batch onto the disk in the store's order; again: a next batch follows.
    bool flushBatch(bool again);
    // Cuts the files back to where the open batch began and rolls its index rows back.
    void undoBatch();
    // Before and after a rebuild inside a batch: what is written is flushed and counted
    // (the rebuild indexes it), and the next batch begins after the rebuild.
    void settleBatchForRebuild();
    void resumeBatchAfterRebuild();
    // The batch's view of the row of key (nullptr without a batch or when the table cannot
    // be read).
    BatchRow* batchRow(const QString& key);
    // The changed rows into the table (inside the flush's transaction).
    bool writeBatchRows();

    dbfOXA& data_;
    hakuj& links_;
    platform::Table index1_;
    std::unique_ptr<platform::TableModel> model_;
    IndexView* view_ = nullptr;
    ProgressFactory progressFactory_;
    std::optional<Pending> pending_;
    bool relinkFailed_ = false; // the last append was taken back: its chain could not reach it

    std::optional<Batch> batch_;
};

// The table layout of an index table.
platform::TableSchema IndexTableSchema();
