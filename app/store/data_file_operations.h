#pragma once
// The operations of the data-file window Tuvod001 without the window: choosing and
// opening the data file (mode 0), the text conversion (mode 1), the export of records to
// an exchange file (mode 2), the import of an exchange file (mode 3) and the deletion of
// the discarded records (mode 4). The window shows TargetText (its Label7) and
// StatusText (Label8) through DataFileOperationsView and leaves every rule to this class.
//
// Files are never left half written:
// - an exchange or text file that is new or overwritten is written beside its name,
//   forced to the disk and renamed over it; an append is forced to the disk and, when it
//   fails, cut back to its old length (platform::SafeFileWriter);
// - the deletion writes the records it keeps into "<base>.~purge" beside the data file,
//   forces it to the disk and closes it; only then the old data file becomes the backup
//   "<base>.BAK" (a hard link "<base>.~bak" renamed over it, or a copy forced to the disk
//   where the file system has no hard links) and the new file is renamed over the data
//   file, the folder forced to the disk after each rename. At every instant the data
//   file's name holds the complete old or the complete new file. A leftover of a killed
//   deletion carries a name no data file has and is removed by the next deletion.
#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

class dbfOXA;
class hakuj;
class IdentRegister;
class IndexStore;

class DataFileOperationsView {
public:
    virtual ~DataFileOperationsView() = default;
    virtual void setTargetText(const QString& text) = 0; // Label7
    virtual void setStatusText(const QString& text) = 0; // Label8
};

class DataFileOperations {
public:
    DataFileOperations(IndexStore& store, dbfOXA& data, hakuj& links);

    void setView(DataFileOperationsView* view) { view_ = view; }
    // The identification register the import reconciles with (not owned; none: the
    // import takes every identification as it is).
    void setRegister(IdentRegister* reg) { register_ = reg; }

    // Fields of the window.
    std::uint8_t OperationMode = 0;   // 0 choose, 1 text, 2 export, 3 import, 4 delete discarded
    std::uint8_t OutputFileMode = 0;  // 0 create or overwrite, 1 append (deletion: keep the backup), 10 not decided
    std::uint8_t RecordSelection = 0; // 0 all, 1 marked, 2 one identification (export), 3 the current record (text)
    std::uint8_t OperationDone = 0;   // 1 once OK has started the export or the import
    QString ResultText;
    QString ExchangeFileName;         // the exchange file, or the deletion's backup
    std::int32_t ProcessedCount = 0;
    std::int16_t WalkStatus = 0;      // read status of the text conversion's last record
    QChar FieldSeparator = QLatin1Char(',');
    QString TargetText;               // Label7 as last set
    QString StatusText;               // Label8 as last set

    // The field part of showing the window: OperationDone, Label7 "?", Label8 " ", and in
    // modes 2 and 3 OutputFileMode 10 and the default exchange file.
    void PrepareForShow();
    // "Najit" in modes 2 and 3: the save (export) or open (import) dialog.
    void ChooseExchangeFile();
    // OK. True when the window is to close.
    bool OkPressed();

    void ExportRecords();
    void ImportRecords();
    void DeleteDiscardedRecords();
    void ConvertDataFileToText();
    // Writes the text file named by TargetText (OutputFileMode 0 new with its header, 1
    // appended); false after an I/O failure (its message shown).
    bool WriteTextConversion(const QString& path);
    // Opens data file, link file and index table and rebuilds the index unless the counts
    // agree; the main window's data-file label follows.
    void ReopeningSteps();

    // The default exchange file "OXA1DBE.DBE" in the data folder.
    QString DefaultExchangeFileName() const;
    // The deletion's backup: the data folder, the data file's name up to its first '.',
    // ".BAK"; empty when the name would leave the data folder.
    QString BackupFileName() const;

    // Seams for tests.
    // Free bytes on the file system of a folder (platform::freeBytesOf by default).
    std::function<std::optional<std::int64_t>(const QString& folder)> freeSpace;
    // Whether the data file can have a second name, the probe being a name of ours beside
    // it (platform::canHardLink by default): without one the backup is a full copy.
    std::function<bool(const QString& file, const QString& probe)> hardLinksWork;
    // The deletion's steps, for a failure injected at one of them: returns an I/O
    // result, 0 lets the step go on.
    enum class PurgeStep { EraseLeftover, Open, Read, Write, Close, Backup, Rename };
    std::function<int(PurgeStep)> purgeFault;
    // Called at the deletion's points "mid-copy", "new-complete", "backup-made",
    // "renamed" (a test stops the process there).
    std::function<void(const char* point)> stepHook;
    // Records the import stores between two flushes of the store.
    std::int32_t ImportBatchRecords = 5000;

private:
    void setTarget(const QString& text);
    void setStatus(const QString& text);
    bool fault(PurgeStep step, int& ioResult) const;
    // The purge's file steps; the failure's text number, or 0.
    int purgeFiles(const QString& dataPath, const QString& backupPath, std::int32_t& kept, std::int32_t& skipped,
                   std::int32_t& total);
    // The import's reconciliation of the record in CurrentRecord with the register.
    void reconcileIdentification();

    IndexStore& store_;
    dbfOXA& data_;
    hakuj& links_;
    IdentRegister* register_ = nullptr;
    DataFileOperationsView* view_ = nullptr;

    // The register's answers during one import, by serial number.
    struct Lookup {
        QString identification;
        std::uint8_t state = 0;
    };
    std::unordered_map<std::int32_t, Lookup> lookups_;
};
