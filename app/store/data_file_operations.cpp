/*
 * Runs the long operations on the open data file: export to and import from an exchange file,
 * deletion of the discarded records with a backup, and conversion to text. OperationMode selects
 * what PrepareForShow, ChooseExchangeFile and OkPressed do; the deletion and the conversion are
 * entry points of their own and take the store hold themselves. The operations share dbfOXA and
 * its CurrentRecord, so running one changes the record that is loaded. Export and text are
 * committed at the end or abandoned, while the deletion builds a new file beside the old one and
 * renames it into place.
 */
#include "store/data_file_operations.h"

#include "store/data_file.h"
#include "store/file_names.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "store/text_conversion.h"

#include "core/language_texts.h"
#include "core/message_box.h"
#include "core/store_hold.h"
#include "platform/dialogs.h"
#include "platform/file_util.h"
#include "platform/log.h"
#include "platform/typed_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::mbOK;
using platform::mbYesNo;
using platform::mkError;
using platform::mkWarning;
using platform::mrYes;

namespace {

const QChar LF = QLatin1Char('\n');

const QString Blank = QStringLiteral(" ");

QString num(long long v) { return QString::number(v); }

bool hasExtension(const QString& path, const QString& ext)
{
    // The part after the last dot is compared, so "a.b.dbe" matches DBE and a name without a dot
    // does not.
    return QFileInfo(path).suffix().compare(ext, Qt::CaseInsensitive) == 0;
}

QString trimmedRight(const QString& s)
{
    // Only the padding at the right goes; leading spaces are part of the text, so " 12  " gives "
    // 12".
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == QLatin1Char(' '))
        --end;
    return s.left(end);
}

// Yes/No: the file exists; Yes overwrites it, No appends.
bool askOverwrite(const QString& name)
{
    return ShowMessageBox(lt(889) + name + lt(890) + LF + lt(891) + LF + lt(892), mkWarning, mbYesNo) == mrYes;
}

// The deletion's failure messages, by the step that failed.
enum PurgeFailure { pfNone, pfErase, pfRename, pfOpen, pfRead, pfWrite, pfClose };

QString purgeFailureText(int failure)
{
    switch (failure) {
    case pfErase: return lt(908);
    case pfRename: return lt(909);
    case pfOpen: return lt(910);
    case pfRead: return lt(913);
    case pfWrite: return lt(914);
    case pfClose: return lt(915);
    default: return QString();
    }
}

int writeAllFd(int fd, const char* p, std::size_t left)
{
    // write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // with the rest. A size of 0 succeeds without a call, which purgeFiles relies on when a block
    // keeps no record.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= std::size_t(n);
    }
    return 0;
}

// Reads up to size bytes; the count read, -1 on an error.
ssize_t readFullFd(int fd, char* p, std::size_t size)
{
    std::size_t got = 0;
    // A short read is not yet the end of the file; only a return of 0 is. Reading on until then
    // lets a caller recognise a truncated file by the count alone.
    while (got < size) {
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

// A copy of from as to, on the disk before it returns; errno or 0.
int copyFileSynced(const QByteArray& from, const QByteArray& to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // O_EXCL refuses an existing target, so the unlink on failure below can only remove a file
    // that this call created.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    std::vector<char> buffer(64 * 1024);
    int err = 0;
    for (;;) {
        const ssize_t n = readFullFd(in, buffer.data(), buffer.size());
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0)
            break;
        if ((err = writeAllFd(out, buffer.data(), std::size_t(n))) != 0)
            break;
    }
    // Errors the system held back while writing can surface at fsync or close, so both are
    // checked; the first error found is the one returned.
    if (!err && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && !err)
        err = errno;
    ::close(in);
    // A partial copy is removed so that it cannot pass for a backup.
    if (err)
        ::unlink(to.constData());
    return err;
}

} // namespace

DataFileOperations::DataFileOperations(IndexStore& store, dbfOXA& data, hakuj& links)
    : store_(store), data_(data), links_(links)
{
    // Both are replaceable functions, and DeleteDiscardedRecords tests them before the call: an
    // empty freeSpace counts as too little room, an empty hardLinksWork as no hard links.
    freeSpace = platform::freeBytesOf;
    hardLinksWork = platform::canHardLink;
}

void DataFileOperations::setTarget(const QString& text)
{
    // The text is kept even without a view, because the operations build on it: the export and the
    // import add their record count as a new line to TargetText.
    TargetText = text;
    if (view_)
        view_->setTargetText(text);
}

void DataFileOperations::setStatus(const QString& text)
{
    StatusText = text;
    if (view_)
        view_->setStatusText(text);
}

QString DataFileOperations::DefaultExchangeFileName() const { return store_.DataFolder + QStringLiteral("OXA1DBE.DBE"); }

QString DataFileOperations::BackupFileName() const
{
    // An empty result means that the backup name would lead out of DataFolder: the base name is
    // empty, holds a slash or is "..". DeleteDiscardedRecords tests for it before it touches a
    // file.
    const QString base = DataFileBaseName(store_.DataFileName);
    if (base.isEmpty() || base.contains(QLatin1Char('/')) || base == QLatin1String(".."))
        return QString();
    return store_.DataFolder + BackupFileNameOf(store_.DataFileName);
}

void DataFileOperations::PrepareForShow()
{
    OperationDone = 0;
    TargetText = QStringLiteral("?");
    StatusText = Blank;
    if (OperationMode == 2 || OperationMode == 3) {
        // 10 marks the default name as not asked about yet. OkPressed turns it into 0 (replace) or
        // 1 (append) once it knows whether the file exists.
        OutputFileMode = 10;
        ExchangeFileName = DefaultExchangeFileName();
        TargetText = ExchangeFileName;
    }
}

// ---------------------------------------------------------------- choosing and OK

void DataFileOperations::ChooseExchangeFile()
{
    if (OperationMode != 2 && OperationMode != 3)
        return;
    platform::FileDialogRequest req;
    req.folder = store_.DataFolder;
    req.fileName = QStringLiteral("*.DBE");
    req.filter = QStringLiteral("DBE (*.DBE *.dbe)");
    req.defaultSuffix = QStringLiteral("DBE");
    // The dialog's own overwrite question is off because askOverwrite follows, where No means
    // append and not cancel.
    req.confirmOverwrite = false;
    const std::optional<QString> chosen =
        OperationMode == 2 ? platform::dialogs().saveFileName(req) : platform::dialogs().openFileName(req);
    if (!chosen || chosen->isEmpty())
        return;
    const QString name = *chosen;
    if (OperationMode == 2) {
        if (!hasExtension(name, QStringLiteral("DBE"))) {
            ShowMessageBox(lt(889) + name + LF + lt(919) + LF + lt(920), mkError, mbOK);
            return;
        }
        ExchangeFileName = name;
        setTarget(name);
        // The answer replaces the 10 of PrepareForShow, so OkPressed does not ask a second time
        // about the same file.
        if (QFileInfo::exists(name))
            OutputFileMode = askOverwrite(name) ? 0 : 1;
        else
            OutputFileMode = 0;
        setStatus(Blank);
        return;
    }
    if (!hasExtension(name, QStringLiteral("DBE"))) {
        ShowMessageBox(lt(889) + name + LF + lt(917) + LF + lt(918), mkError, mbOK);
        return;
    }
    ExchangeFileName = name;
    setTarget(name);
    // A missing file only brings a warning here; the name is kept, and ImportRecords tests it
    // again when it runs.
    if (!QFileInfo::exists(name))
        ShowMessageBox(lt(889) + name + lt(919) + LF + lt(920), mkWarning, mbOK);
    setStatus(Blank);
}

bool DataFileOperations::OkPressed()
{
    // Opening another data file, the export and the import hold the store while they run;
    // refused, the window stays as it was.
    const QString names[] = {lt(273), QString(), lt(285), lt(289)};
    // Declared out here so that the hold, once taken, lasts until the function returns and covers
    // the whole switch. The condition admits only 0, 2 and 3, so the empty name at index 1 is not
    // used. With OperationDone at 1 there is nothing left to run and no hold is needed.
    std::optional<StoreHold> hold;
    if (OperationMode == 0 || ((OperationMode == 2 || OperationMode == 3) && OperationDone == 0)) {
        hold.emplace(names[OperationMode]);
        if (!*hold)
            return false;
    }
    switch (OperationMode) {
    case 0:
        if (store_.DataFileName.isEmpty() || store_.DataFolder.isEmpty()) {
            ShowMessageBox(lt(921), mkWarning, mbOK);
            return false;
        }
        ReopeningSteps();
        return true;
    case 2:
        // The first OK runs the export and returns false, so the window stays and shows the
        // result; the next one finds OperationDone at 1 and returns true. The mark is set before
        // the run, so a failed export is not started again by another OK.
        if (OperationDone != 0)
            return true;
        OperationDone = 1;
        // 1 is a No given when the file was chosen, and it stands. Otherwise 10 with an existing
        // file asks now, and 10 with a missing file becomes 0.
        if (OutputFileMode != 1) {
            if (OutputFileMode == 10 && QFileInfo::exists(ExchangeFileName))
                OutputFileMode = askOverwrite(ExchangeFileName) ? 0 : 1;
            else
                OutputFileMode = 0;
        }
        ExportRecords();
        return false;
    case 3:
        if (OperationDone != 0)
            return true;
        OperationDone = 1;
        ImportRecords();
        return false;
    default: return true;
    }
}

void DataFileOperations::ReopeningSteps()
{
    store_.OpeningSteps();
    if (IndexView* v = store_.view())
        v->setDataFileLabel(store_.dataFilePath());
}

// ---------------------------------------------------------------- export

void DataFileOperations::ExportRecords()
{
    if (!data_.IsOpen || data_.RecordCount == 0) {
        ShowMessageBox(lt(900) + LF + lt(901), mkWarning, mbOK);
        return;
    }
    setStatus(lt(1112));
    const bool append = OutputFileMode == 1;
    ProcessedCount = 0;

    platform::SafeFileWriter out;
    // Appended records go at the file's record count: bytes after its last whole record
    // are no record and are written over.
    int io = out.open(ExchangeFileName, append ? platform::SafeFileWriter::Append : platform::SafeFileWriter::Replace,
                      std::int64_t(DataRecordSize));
    bool complete = io == 0;
    QString walked;

    // One record of the walk: false ends it.
    auto handle = [&](std::int32_t counter, int status) {
        if (status != 0) {
            // The buffer holds what the failed read left (another record's copy): it is
            // never written. Yes leaves the record out, No ends the export.
            platform::logLine(QStringLiteral("export: record %1 of %2 unreadable (I/O result %3)").arg(counter).arg(data_.Path).arg(status));
            // After Yes nothing is written and io is still 0, so the walk goes on without this
            // record. After No the walk ends, but io is 0 as well, and the records written before
            // it are committed.
            return ShowMessageBox(lt(1113) + num(counter) + LF + lt(1114), mkError, mbYesNo) == mrYes;
        }
        io = out.write(data_.CurrentRecord.data(), DataRecordSize);
        // Unlike a No above, a failed write leaves io nonzero, which bars the commit below and has
        // the output abandoned.
        if (io != 0)
            return false;
        ++ProcessedCount;
        return true;
    };

    if (io == 0) {
        // The three walks differ only in how they reach the next record; handle decides for all of
        // them whether it is written, left out or ends the export.
        switch (RecordSelection) {
        case 1:
            // Link entry i belongs to data record i, so unmarked records are passed over without
            // reading the data file. An unreadable link entry is put to the user like an
            // unreadable record, since its mark is unknown.
            for (std::int32_t i = 0; i < links_.EntryCount; ++i) {
                links_.Read(i);
                int status = links_.Status;
                if (status == 0) {
                    if (!links_.Entry.isMarked())
                        continue;
                    data_.Read(i);
                    status = data_.Status;
                }
                if (!handle(i, status))
                    break;
            }
            break;
        case 2:
            if (store_.OpenCurrentIdentificationAtFirst()) {
                walked = data_.ChainIdentification;
                // The count is taken before the walk and bounds it, so links that run in a circle
                // cannot keep it going. A chain of 3 makes steps 0, 1 and 2; step 0 uses the
                // record that the opening loaded, and a missing next record ends the walk sooner.
                const std::int32_t count = data_.ChainCount;
                for (std::int32_t step = 0; step < count; ++step) {
                    if (step > 0) {
                        data_.Move(mdNext);
                        if (data_.Status == dfNoNext)
                            break;
                    }
                    if (!handle(step, data_.Status) || data_.NextRecord == -1)
                        break;
                }
            }
            break;
        default:
            for (std::int32_t i = 0; i < data_.RecordCount; ++i) {
                data_.Read(i);
                if (!handle(i, data_.Status))
                    break;
            }
            break;
        }
        // The commit can fail too, so complete is decided only after it.
        if (io == 0)
            io = out.commit();
        complete = io == 0;
    }

    std::int64_t fileRecords = 0;
    if (complete) {
        // Three records added to a file of ten give (7970 + 2391) / 797 = 13.
        fileRecords = (out.oldSize() + out.written()) / std::int64_t(DataRecordSize);
    } else {
        out.abandon();
        ProcessedCount = 0; // the file is as it was
    }
    ResultText = append ? lt(1116) : lt(1115);
    switch (RecordSelection) {
    case 1: ResultText += lt(1118); break;
    case 2: ResultText += lt(1119) + walked; break;
    default: ResultText += lt(1117); break;
    }
    setStatus(lt(1120) + Blank + ResultText + LF + lt(897) + Blank + num(ProcessedCount) + lt(898) + Blank + num(data_.RecordCount));
    setTarget(TargetText + LF + lt(911) + Blank + num(fileRecords) + lt(912));
    if (!complete) {
        platform::logLine(QStringLiteral("export to %1 failed: I/O result %2").arg(ExchangeFileName).arg(io));
        ShowMessageBox(lt(1111) + Blank + ExchangeFileName + QStringLiteral(" !"), mkError, mbOK);
    }
}

// ---------------------------------------------------------------- import

void DataFileOperations::reconcileIdentification()
{
    // Brings the record about to be stored and the register's row for its serial number into line.
    // A blank identification is filled from the register, or from the serial number; one that the
    // register lacks is entered there; where the two differ, the user decides. It works on
    // CurrentRecord and so must run before StoreReadRecord.
    DataRecord& rec = data_.CurrentRecord;
    const std::int32_t serial = rec.SerialNumber();
    QString reg;
    std::uint8_t state = 1;
    // Without a register reg stays empty: a blank identification is then made from the serial
    // number, and one that is filled in is left alone.
    if (register_) {
        // The register changes during an import only by what the import itself does, so
        // one lookup per serial serves until the import changes that serial's rows.
        auto it = lookups_.find(serial);
        if (it == lookups_.end()) {
            Lookup l;
            l.identification = register_->RegisterLookupSerial(serial, true).left(20);
            l.state = register_->RegisterLookupState;
            it = lookups_.emplace(serial, l).first;
        }
        reg = it->second.identification;
        state = it->second.state;
    }
    const QString own = trimmedRight(rec.Identification());
    if (own.isEmpty()) {
        // Serial number 1234 without a registered name becomes "001234", padded with spaces to 20
        // characters. A number of more than 6 digits keeps them all.
        if (!reg.isEmpty())
            rec.setIdentification(reg);
        else
            rec.setIdentification(QString::number(serial).rightJustified(6, QLatin1Char('0')).leftJustified(20, QLatin1Char(' ')));
        return;
    }
    if (!register_)
        return;
    if (reg.isEmpty() && state == 1) {
        // A fresh lookup just before: it sets what the new row takes over.
        register_->RegisterLookupSerial(serial, true);
        register_->RegisterInsertIdentification(rec.Identification(), serial);
        // The cached lookup still says that there is no row; erased, it makes the next record with
        // this serial number find the one just added.
        lookups_.erase(serial);
        return;
    }
    // Compared without the padding, so "AB" equals "AB" filled up to 20 characters.
    if (trimmedRight(reg) == own)
        return;
    const QString text = lt(1124) + LF + lt(1125) + num(serial) + QLatin1Char(',') + reg + LF + lt(1126) + num(serial)
        + QLatin1Char(',') + rec.Identification() + LF + lt(1127) + LF + lt(1128);
    // No leaves the record and the register as they are, different from each other. The answer is
    // not remembered, so a later record with the same conflict asks again.
    if (ShowMessageBox(text, mkWarning, mbYesNo) == mrYes) {
        register_->RegisterLookupSerial(serial, true);
        register_->RegisterReplaceIdentification(rec.Identification(), serial);
        lookups_.erase(serial);
    }
}

void DataFileOperations::ImportRecords()
{
    // An open data file without records is accepted here, unlike in the export, because the import
    // can fill it.
    if (!data_.IsOpen) {
        ShowMessageBox(lt(1121) + Blank, mkWarning, mbOK);
        return;
    }
    if (!QFileInfo::exists(ExchangeFileName)) {
        ShowMessageBox(lt(889) + ExchangeFileName + lt(919) + LF + lt(920), mkWarning, mbOK);
        setStatus(lt(1122));
        return;
    }
    setStatus(lt(1112));
    ProcessedCount = 0;
    // The register may have changed since an earlier import, so its lookups must not be reused.
    lookups_.clear();
    platform::TypedFile in(DataRecordSize);
    in.assign(ExchangeFileName);
    std::int64_t n = 0;
    std::int64_t rest = 0;
    int io = in.resetReadOnly();
    if (io == 0)
        io = in.fileSize(n);
    if (io == 0) {
        // A file of 1600 bytes holds 2 records and leaves a rest of 6. The rest does not stop the
        // import; it is logged here and shown to the user at the end.
        rest = QFileInfo(ExchangeFileName).size() % std::int64_t(DataRecordSize);
        if (rest != 0)
            platform::logLine(QStringLiteral("import: %1 ends with %2 bytes that are no whole record; they are not imported")
                                  .arg(ExchangeFileName)
                                  .arg(rest));
    } else {
        n = 0;
    }
    setTarget(TargetText + LF + lt(911) + Blank + num(n) + lt(912));
    if (io == 0 && n == 0)
        ShowMessageBox(lt(889) + ExchangeFileName + lt(1129), mkWarning, mbOK);
    bool storeFailed = false;
    {
        // The records go to the disk in batches; a record counts once its batch is there.
        // The register's changes for a batch are committed just before it.
        if (register_)
            register_->BeginChangeGroup();
        IndexStore::BatchScope batch(store_, ImportBatchRecords, [this] {
            // Commits the open group and starts the next, so that the register's changes are
            // grouped batch by batch. After a failed commit the cached lookups may describe rows
            // that were undone.
            if (register_ && register_->inChangeGroup()) {
                if (!register_->CommitChangeGroup())
                    lookups_.clear(); // the register is as it was before the group
                register_->BeginChangeGroup();
            }
        });
        // The exchange file is read in blocks.
        std::vector<std::uint8_t> block(std::size_t(DataBlockRecords) * DataRecordSize);
        // inBlock is the number of records the last read gave and at the next one to take. Both
        // start at 0, so the first pass finds them equal and reads.
        std::int64_t inBlock = 0, at = 0;
        for (std::int64_t i = 0; io == 0 && i < n; ++i) {
            if (at == inBlock) {
                at = 0;
                // The last read asks only for what is left: 2500 records are read as 1024, 1024
                // and 452.
                io = in.readBlock(block.data(), std::min<std::int64_t>(DataBlockRecords, n - i), inBlock);
                // With no record gained, io keeps the result of the read, and a failure is
                // reported after the loop.
                if (inBlock == 0)
                    break;
                io = 0; // the records before a failure are imported; the next read meets it
            }
            // Both the reconciling and the store work on CurrentRecord, so the records leave the
            // block one at a time.
            std::memcpy(data_.CurrentRecord.data(), block.data() + std::size_t(at++) * DataRecordSize, DataRecordSize);
            reconcileIdentification();
            store_.StoreReadRecord(true);
            // This counts what has reached the disk, so it can lag behind the records already
            // handed over.
            ProcessedCount = store_.BatchRecordsOnDisk;
            if (store_.LastStoreFailed) {
                // Not a refusal at the chronology question: the store itself failed (its
                // message is shown); the records after it would fail the same way.
                storeFailed = true;
                break;
            }
        }
        // The last batch may still be open here. It has to be ended before the final count is
        // taken, and a failure in it counts as a failed import even when the loop ran to its end.
        if (!batch.end())
            storeFailed = true;
        ProcessedCount = store_.BatchRecordsOnDisk;
        // The callback opens a new group after each commit, so one more commit is needed for the
        // group still open.
        if (register_)
            register_->CommitChangeGroup();
    }
    in.close();
    lookups_.clear();
    setStatus(lt(1130) + LF + lt(897) + Blank + num(ProcessedCount) + lt(898) + Blank + num(n));
    if (io != 0 || storeFailed) {
        platform::logLine(QStringLiteral("import of %1 stopped: I/O result %2, store %3").arg(ExchangeFileName).arg(io).arg(storeFailed ? 1 : 0));
        ShowMessageBox(lt(1111) + Blank + ExchangeFileName + QStringLiteral(" !"), mkError, mbOK);
    }
    if (rest != 0)
        ShowMessageBox(ExchangeFileName + LF + lt(1480) + Blank + num(rest), mkWarning, mbOK);
}

// ---------------------------------------------------------------- deleting the discarded records

bool DataFileOperations::fault(PurgeStep step, int& ioResult) const
{
    // When purgeFault is set, a nonzero result from it makes the step count as failed. The callers
    // ask before the step's system call and report EIO, as there is no errno to show.
    if (!purgeFault)
        return false;
    ioResult = purgeFault(step);
    return ioResult != 0;
}

// Writes the kept records to a temporary file, makes the old data file the backup, then renames
// the temporary file over the data file. Until that last rename the data file keeps its name and
// contents, so an earlier failure loses no record. The caller must have closed the data, link and
// index files. The result is pfNone or the failure whose message fits; on success kept + skipped
// equals total.
int DataFileOperations::purgeFiles(const QString& dataPath, const QString& backupPath, std::int32_t& kept,
                                   std::int32_t& skipped, std::int32_t& total)
{
    const QString base = store_.DataFolder + DataFileBaseName(store_.DataFileName);
    const QByteArray dataName = QFile::encodeName(dataPath);
    const QByteArray backupName = QFile::encodeName(backupPath);
    // Both temporary names lie in the data folder, next to the files they become, because rename
    // and hard links work only within one file system.
    const QByteArray tempName = QFile::encodeName(base + QStringLiteral(".~purge"));
    const QByteArray linkName = QFile::encodeName(base + QStringLiteral(".~bak"));
    int io = 0;
    auto logFailure = [&](const char* what, int err) {
        platform::logLine(QStringLiteral("deleting the discarded records of %1: %2 failed (%3)")
                              .arg(dataPath, QLatin1String(what), QString::fromLocal8Bit(std::strerror(err))));
    };

    // What a killed deletion left.
    for (const QByteArray& leftover : {tempName, linkName}) {
        // A missing leftover is the normal case, hence ENOENT is accepted. An existing one has to
        // go, because the O_EXCL open and the link below refuse a name that is taken.
        if (fault(PurgeStep::EraseLeftover, io) || (::unlink(leftover.constData()) != 0 && errno != ENOENT)) {
            logFailure("removing a leftover", io ? EIO : errno);
            return pfErase;
        }
    }

    int in = -1;
    int out = -1;
    // Serves the failures from here on: it closes what is open and removes both temporary files. A
    // descriptor of -1 counts as closed, so none is closed twice.
    auto cleanUp = [&] {
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
        in = out = -1;
        ::unlink(tempName.constData());
        ::unlink(linkName.constData());
    };

    struct stat st {};
    if (!fault(PurgeStep::Open, io)) {
        in = ::open(dataName.constData(), O_RDONLY | O_CLOEXEC);
        // The new file will take the old one's place, so it is created with the old one's
        // permission bits, as far as the umask lets them through.
        if (in >= 0 && ::fstat(in, &st) == 0)
            out = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    }
    if (in < 0 || out < 0) {
        logFailure("opening", io ? EIO : errno);
        cleanUp();
        return pfOpen;
    }
    // Bytes after the last whole record are not carried over: 8000 bytes make 10 records, and the
    // remaining 30 are found only in the backup.
    total = std::int32_t(st.st_size / std::int64_t(DataRecordSize));
    kept = skipped = 0;

    constexpr std::size_t kBlockRecords = 82; // about 64 KiB
    std::vector<char> block(kBlockRecords * DataRecordSize);
    std::vector<char> keep;
    keep.reserve(block.size());
    std::int32_t done = 0;
    bool midReported = false;
    while (done < total) {
        const std::size_t want = std::size_t(std::min<std::int64_t>(kBlockRecords, total - done));
        const ssize_t got = fault(PurgeStep::Read, io) ? -1 : readFullFd(in, block.data(), want * DataRecordSize);
        // The total comes from the file's size, so a short read is a failure as well, reported as
        // EIO when there is no errno. Going on would put a file with records missing in the place
        // of the data file.
        if (got != ssize_t(want * DataRecordSize)) {
            logFailure("reading", got < 0 && !io ? errno : EIO);
            cleanUp();
            return pfRead;
        }
        keep.clear();
        for (std::size_t r = 0; r < want; ++r) {
            const char* rec = block.data() + r * DataRecordSize;
            // Only bit 0 of the mark counts: 1 and 3 are discarded, 0 and 2 are kept.
            if (std::uint8_t(rec[DataRecord::ofDiscardedMark]) & 1) {
                ++skipped;
            } else {
                keep.insert(keep.end(), rec, rec + DataRecordSize);
                ++kept;
            }
        }
        // After the copy CurrentRecord holds the last record of the old file, whether that one was
        // kept or not.
        std::memcpy(data_.CurrentRecord.data(), block.data() + (want - 1) * DataRecordSize, DataRecordSize);
        const int err = fault(PurgeStep::Write, io) ? EIO : writeAllFd(out, keep.data(), keep.size());
        if (err) {
            logFailure("writing", err);
            cleanUp();
            return pfWrite;
        }
        done += std::int32_t(want);
        // Reported once, after the block that reaches half of the records: with 200 the blocks end
        // at 82, 164 and 200, so it comes at 164.
        if (!midReported && done * 2 >= total) {
            midReported = true;
            if (stepHook)
                stepHook("mid-copy");
        }
    }
    int err = fault(PurgeStep::Close, io) ? EIO : 0;
    // The contents must be on the disk before the file gets the data file's name; otherwise a
    // power failure could leave that name on an incomplete file.
    if (!err && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && !err)
        err = errno;
    out = -1;
    ::close(in);
    in = -1;
    if (err) {
        logFailure("closing", err);
        cleanUp();
        return pfClose;
    }
    if (stepHook)
        stepHook("new-complete");

    // The old data file becomes the backup: a second name for it, renamed over the old
    // backup (a copy on the disk where the file system has no hard links).
    err = fault(PurgeStep::Backup, io) ? EIO : 0;
    // With a hard link the old contents have two names, so the final rename takes away only one of
    // them. The backup name is replaced by a rename as well, so a failed copy does not damage an
    // earlier backup.
    if (!err && ::link(dataName.constData(), linkName.constData()) != 0)
        err = copyFileSynced(dataName, linkName);
    if (!err && ::rename(linkName.constData(), backupName.constData()) != 0)
        err = errno;
    if (err) {
        logFailure("making the backup", err);
        // The message depends on whether a backup was already there: with one the failure is told
        // as erasing, without one as renaming.
        const bool backupExisted = QFileInfo::exists(backupPath);
        cleanUp();
        return backupExisted ? pfErase : pfRename;
    }
    // The backup's name goes to the disk before the data file's name is replaced. In the other
    // order a crash could leave the old records without a name.
    platform::syncFolderOf(backupPath);
    if (stepHook)
        stepHook("backup-made");

    err = fault(PurgeStep::Rename, io) ? EIO : 0;
    // rename swaps the name in one step: a crash leaves either the old data file or the new one
    // under it, not a gap.
    if (!err && ::rename(tempName.constData(), dataName.constData()) != 0)
        err = errno;
    if (err) {
        logFailure("renaming the new data file", err);
        cleanUp();
        return pfRename;
    }
    platform::syncFolderOf(dataPath);
    if (stepHook)
        stepHook("renamed");
    return pfNone;
}

void DataFileOperations::DeleteDiscardedRecords()
{
    // The questions and the check for room come before anything is closed, so a refusal up to
    // there leaves the files open and unchanged. Once they are closed, the store is reopened
    // through finish whether the deletion succeeded or not.
    const StoreHold hold(lt(276));
    if (!hold)
        return;
    if (!data_.IsOpen || data_.RecordCount == 0) {
        ShowMessageBox(lt(887) + LF + lt(888), mkWarning, mbOK);
        return;
    }
    OutputFileMode = 0;
    ResultText = DataFileBaseName(store_.DataFileName);
    ExchangeFileName = BackupFileName();
    setTarget(ExchangeFileName);
    ProcessedCount = 0;

    auto finish = [this] {
        // The early exits come here with the data file still open and holding records, so there is
        // nothing to do. After the files were closed for the deletion, the opening steps run
        // again.
        if (data_.IsOpen && data_.RecordCount > 0)
            return;
        ReopeningSteps();
    };
    auto notRun = [this] {
        setTarget(lt(899));
        setStatus(Blank);
    };

    if (ExchangeFileName.isEmpty()) {
        platform::logLine(QStringLiteral("deleting the discarded records: the backup of %1 would leave the data folder").arg(store_.DataFileName));
        ShowMessageBox(lt(909), mkError, mbOK);
        notRun();
        return finish();
    }
    if (QFileInfo::exists(ExchangeFileName)
        && ShowMessageBox(lt(889) + ExchangeFileName + lt(890) + LF + lt(902) + LF + lt(892), mkWarning, mbYesNo) != mrYes) {
        OutputFileMode = 1;
        notRun();
        return finish();
    }
    setStatus(lt(903));

    // The kept records need at most the data file's size until the old file goes; where
    // the file system gives no second name to the old file, its backup is a full copy
    // and needs that size again.
    const QString dataPath = data_.Path;
    const std::int64_t size = QFileInfo(dataPath).size();
    const bool linked = hardLinksWork
        && hardLinksWork(dataPath, store_.DataFolder + DataFileBaseName(store_.DataFileName) + QStringLiteral(".~bak"));
    // A data file of 1000 records needs 797000 bytes with a hard link and 1594000 without.
    const std::int64_t need = linked ? size : 2 * size;
    const std::optional<std::int64_t> free = freeSpace ? freeSpace(store_.DataFolder) : std::nullopt;
    // Free space that cannot be determined counts as too little.
    if (!free || *free < need) {
        platform::logLine(QStringLiteral("deleting the discarded records: %1 bytes free in %2, %3 needed (%4)")
                              .arg(free ? QString::number(*free) : QStringLiteral("unknown"), store_.DataFolder)
                              .arg(need)
                              .arg(linked ? QStringLiteral("the backup is a second name") : QStringLiteral("the backup is a copy")));
        ShowMessageBox(lt(904) + LF + lt(905) + LF + lt(906), mkWarning, mbOK);
        setTarget(lt(907));
        setStatus(Blank);
        return finish();
    }

    // The data file is replaced by name, and a descriptor left open would stay on the old file,
    // now the backup. Kept records also move up into the gaps and get new numbers, so link entries
    // that go by record number no longer fit.
    data_.Close();
    links_.Close();
    store_.indexTable().close();

    std::int32_t kept = 0, skipped = 0, total = 0;
    const int failure = purgeFiles(dataPath, ExchangeFileName, kept, skipped, total);
    if (failure != pfNone) {
        ShowMessageBox(purgeFailureText(failure), mkError, mbOK);
        notRun();
    } else {
        ProcessedCount = kept;
        setTarget(TargetText + LF + lt(911) + Blank + num(total) + lt(912));
        setStatus(lt(897) + Blank + num(kept) + lt(898) + Blank + num(total) + LF + lt(916) + Blank + num(skipped));
    }
    finish();
}

// ---------------------------------------------------------------- text conversion

void DataFileOperations::ConvertDataFileToText()
{
    const StoreHold hold(lt(282));
    if (!hold)
        return;
    if (!data_.IsOpen || data_.RecordCount == 0) {
        ShowMessageBox(lt(887) + LF + lt(888), mkWarning, mbOK);
        return;
    }
    platform::FileDialogRequest req;
    req.folder = store_.DataFolder;
    req.fileName = QStringLiteral("*.txt");
    req.filter = QStringLiteral("TXT (*.txt *.TXT)");
    req.defaultSuffix = QStringLiteral("TXT");
    req.confirmOverwrite = false;
    // Only a No to the overwrite question makes this 1, which WriteTextConversion takes as the
    // order to append.
    OutputFileMode = 0;
    const std::optional<QString> chosen = platform::dialogs().saveFileName(req);
    if (!chosen || chosen->isEmpty()) {
        setTarget(lt(899));
        return;
    }
    const QString name = *chosen;
    setTarget(name);
    if (QFileInfo::exists(name))
        OutputFileMode = askOverwrite(name) ? 0 : 1;
    setStatus(lt(893));
    WriteTextConversion(name);
    ResultText = OutputFileMode == 1 ? lt(895) : lt(894);
    setStatus(lt(896) + Blank + ResultText + LF + lt(897) + Blank + num(ProcessedCount) + lt(898) + Blank + num(data_.RecordCount));
}

bool DataFileOperations::WriteTextConversion(const QString& path)
{
    // RecordSelection 3 converts CurrentRecord alone, 1 the marked records, another value all of
    // them. False means that the output failed and nothing of it is kept. An unreadable record is
    // no such failure: the lines before it are committed, WalkStatus holds the result, a warning
    // is shown, and the return value is true.
    WalkStatus = 0;
    ProcessedCount = 0;
    platform::SafeFileWriter out;
    int io = out.open(path, OutputFileMode == 1 ? platform::SafeFileWriter::Append : platform::SafeFileWriter::Replace);
    // The header goes only into a file that is replaced; appended lines follow those already
    // there.
    if (io == 0 && OutputFileMode != 1)
        io = out.write(TextConversionLineBytes(TextConversionHeaderGroups(FieldSeparator)));
    // Lines are gathered and written some 64 KiB at a time.
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray pending;
    // The spare 4096 bytes take the line that crosses the 64 KiB limit, since the size is tested
    // only after a line was added.
    pending.reserve(kChunk + 4096);
    auto convert = [&](const DataRecord& r) {
        AppendRecordTextLine(pending, r, FieldSeparator);
        ++ProcessedCount;
        if (pending.size() >= kChunk) {
            // A failed write sets the io that the loops below test, so the walk ends with this
            // record.
            io = out.write(pending);
            pending.resize(0); // keeps its room
        }
    };
    std::int32_t stoppedAt = -1;
    if (io == 0) {
        if (RecordSelection == 3) {
            convert(data_.CurrentRecord);
        } else {
            // The records (and for the marked ones their link entries) come in blocks; a
            // block that comes short is walked again record by record from where it broke,
            // so an unreadable record ends the conversion as it always has.
            const bool markedOnly = RecordSelection == 1;
            std::vector<std::uint8_t> block(std::size_t(DataBlockRecords) * DataRecordSize);
            std::vector<LinkEntry> entries;
            DataRecord record;
            std::int32_t n = 0;
            std::int32_t visited = -1; // the last record the walk came to
            bool oneByOne = false;
            while (io == 0 && n < data_.RecordCount && !oneByOne) {
                const std::int32_t want = std::min(DataBlockRecords, data_.RecordCount - n);
                std::int32_t got = 0;
                data_.ReadBlock(n, want, block.data(), got);
                // A short block ends the walk by blocks once its whole records are used. If record
                // 1500 cannot be read, the second block gives 476 records, n becomes 1500, and the
                // loop below starts exactly there.
                oneByOne = got < want;
                if (markedOnly)
                    links_.ReadBlock(n, got, entries);
                for (std::int32_t i = 0; io == 0 && i < got; ++i) {
                    visited = n + i;
                    // A record whose link entry did not arrive counts as unmarked, as it does in
                    // the loop below when the entry cannot be read.
                    if (markedOnly && (std::size_t(i) >= entries.size() || !entries[std::size_t(i)].isMarked()))
                        continue;
                    std::memcpy(record.data(), block.data() + std::size_t(i) * DataRecordSize, DataRecordSize);
                    convert(record);
                }
                n += got;
            }
            // The buffers end as a walk record by record leaves them: the last record read
            // with its neighbours.
            if (visited >= 0 && (!oneByOne || io != 0)) {
                data_.ReadLinked(visited);
                if (markedOnly)
                    links_.Read(visited);
            }
            for (; io == 0 && n < data_.RecordCount; ++n) {
                data_.ReadLinked(n);
                WalkStatus = data_.Status;
                // Unlike the export, the conversion does not ask whether to go on past an
                // unreadable record.
                if (WalkStatus != 0) {
                    stoppedAt = n;
                    break;
                }
                if (markedOnly) {
                    links_.Read(n);
                    if (links_.Status != 0 || !links_.Entry.isMarked())
                        continue;
                }
                convert(data_.CurrentRecord);
            }
            if (stoppedAt < 0)
                WalkStatus = 0;
        }
    }
    // What stayed below the 64 KiB limit is still in pending and must go out before the commit.
    if (io == 0 && !pending.isEmpty())
        io = out.write(pending);
    if (io == 0)
        io = out.commit();
    if (io != 0) {
        out.abandon();
        ProcessedCount = 0; // the file is as it was
        platform::logLine(QStringLiteral("text conversion into %1 failed: I/O result %2").arg(path).arg(io));
        ShowMessageBox(lt(1111) + Blank + path + QStringLiteral(" !"), mkError, mbOK);
        return false;
    }
    if (stoppedAt >= 0) {
        platform::logLine(QStringLiteral("text conversion: record %1 of %2 unreadable (I/O result %3); the conversion ends there")
                              .arg(stoppedAt)
                              .arg(data_.Path)
                              .arg(WalkStatus));
        ShowMessageBox(lt(90) + Blank + num(stoppedAt) + LF + lt(91), mkWarning, mbOK);
    }
    return true;
}
