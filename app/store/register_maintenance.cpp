/*
 * Purges the identification register of its history rows and merges the rows of another register
 * file into it. The purge first writes a full backup under a temporary name, checks and syncs it,
 * renames it into place and only then deletes, so the order of its steps is what protects the
 * data. The merge reads the other file completely into memory, then compares each row with our
 * rows of the same serial and copies, updates, replaces or skips it, with one transaction for each
 * copy or update. Both hold the store for their whole run and work on the register's one shared
 * table, whose unfinished edit they cancel first.
 */
#include "store/register_maintenance.h"

#include "store/ident_register.h"

#include "core/language_texts.h"
#include "core/message_box.h"
#include "core/store_hold.h"
#include "platform/dialogs.h"
#include "platform/file_util.h"
#include "platform/log.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

using namespace platform;
using platform::Table;
using platform::TableQuery;
using platform::TableState;

namespace {

// The SQL texts below spell some of these field names out again, so a renamed field has to be
// changed in both places.
const QString fSerial = QStringLiteral("VcOXA");
const QString fIdent = QStringLiteral("Identifikace");
const QString fDate = QStringLiteral("Datum");
const QString fDiscarded = QStringLiteral("Nasmazani");
const QString fStation = QStringLiteral("Stanice");
const QString fTrafo = QStringLiteral("Trafo");
const QString fPlatny = QStringLiteral("Platny");
const QString fBattery = QStringLiteral("Vymenabaterie");

void step(const MaintenanceStepHook& hook, const char* s)
{
    if (hook)
        hook(s);
}

// Logs the failure and shows it, so callers that get a failure from inTransaction just stop and
// add no message of their own.
void showFailure(const QString& detail)
{
    logLine(QStringLiteral("identification register: %1").arg(detail));
    ShowMessageBox(lt(492) + QLatin1Char('\n') + detail, mkError, mbOK);
}

// An edit or insert still open on the shared table would otherwise get mixed up with the changes
// made here. In other states there is nothing to cancel.
void dropPending(Table& t)
{
    if (t.state() == TableState::Edit || t.state() == TableState::Insert)
        t.cancel();
}

// Compares the files themselves and not their names, so a link or another spelling of the path is
// recognised; it works for folders too. When a path does not exist the comparison reports an error
// and the answer is false, so callers test for existence separately.
bool sameFile(const QString& a, const QString& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                       std::filesystem::path(QFile::encodeName(b).toStdString()), ec)
        && !ec;
}

// ------------------------------------------------------------------ the other register

// A row of the other file, its values checked against the register's fields.
struct OtherRow {
    std::int32_t serial = 0;
    QString identification;
    QDate date;
    QString discarded;
    QString station;
    QString trafo;
    std::optional<bool> platny;
    QDate batteryDate;
};

// A text of at most size characters; null is the empty text.
bool textValue(const QSqlQuery& q, int column, int size, QString& out)
{
    // SQLite lets a column hold values of any type whatever its declaration, so the type is taken
    // from the typeof() column that follows each value. A number in a text field is refused here
    // instead of being converted silently.
    const QString type = q.value(column + 1).toString();
    if (type == QLatin1String("null")) {
        out.clear();
        return true;
    }
    if (type != QLatin1String("text"))
        return false;
    out = q.value(column).toString();
    return out.size() <= size;
}

// A date as the register stores it (yyyy-MM-dd); null or an empty text is none.
bool dateValue(const QSqlQuery& q, int column, bool required, QDate& out)
{
    const QString type = q.value(column + 1).toString();
    out = QDate();
    if (type == QLatin1String("null") || (type == QLatin1String("text") && q.value(column).toString().isEmpty()))
        return !required;
    if (type != QLatin1String("text"))
        return false;
    out = QDate::fromString(q.value(column).toString(), Qt::ISODate);
    // The length test holds the text to the exact stored form: 2024-03-05 has 10 characters and
    // passes, while 2024-03-05T10:00 has 16 and is refused even if its date part can be parsed.
    return out.isValid() && q.value(column).toString().size() == 10;
}

// Returns false as soon as one value does not fit, and the caller then counts the whole row as
// unfit; r may be partly filled by that time and must not be used.
bool readOtherRow(const QSqlQuery& q, OtherRow& r)
{
    // Columns: each value followed by its typeof().
    if (q.value(1).toString() != QLatin1String("integer"))
        return false;
    // The range is checked in 64 bits before narrowing: 2147483648 would otherwise turn into a
    // negative serial and match the wrong rows.
    const qint64 serial = q.value(0).toLongLong();
    if (serial < std::numeric_limits<std::int32_t>::min() || serial > std::numeric_limits<std::int32_t>::max())
        return false;
    r.serial = std::int32_t(serial);
    if (!textValue(q, 2, 20, r.identification) || !dateValue(q, 4, true, r.date) || !textValue(q, 6, 3, r.discarded)
        || !textValue(q, 8, 20, r.station) || !textValue(q, 10, 20, r.trafo) || !dateValue(q, 14, false, r.batteryDate))
        return false;
    // Three states are kept apart: null leaves platny unset, 0 and 1 give false and true, and
    // other numbers or types make the row unfit.
    const QString pt = q.value(13).toString();
    if (pt == QLatin1String("null"))
        r.platny.reset();
    else if (pt == QLatin1String("integer") && (q.value(12).toLongLong() == 0 || q.value(12).toLongLong() == 1))
        r.platny = q.value(12).toLongLong() == 1;
    else
        return false;
    return true;
}

// NotRegister also covers a file that cannot be opened, a query that fails and a table without
// rows. FieldMissing is reported only when the number of fields is right but a name is not among
// them.
enum class OtherFileCheck { Fit, NotRegister, FieldMissing };

// Reads the other register whole through a read-only connection of its own. Its schema
// is not trusted: only a real table named as the register's is read, and nothing of the
// file (views, triggers, functions it names) runs.
OtherFileCheck readOtherFile(const QString& path, std::vector<OtherRow>& rows, int& unfit, QString& why)
{
    rows.clear();
    unfit = 0;
    // Qt finds connections by name, and adding one under a name in use would replace that
    // connection; the random part keeps this one apart from the rest.
    const QString connection = QStringLiteral("merge-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // This is the result of every early return below; a return that means something else has to
    // set it first.
    OtherFileCheck result = OtherFileCheck::NotRegister;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // The lambda gives the checks many early exits that still all reach the close below. The
        // query and the database object must also be gone before removeDatabase is called, which
        // is why both live in this inner block.
        [&] {
            if (!db.open()) {
                why = db.lastError().text();
                return;
            }
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
            q.exec(QStringLiteral("PRAGMA query_only = ON"));
            const QString table = RegisterTableSchema().name;
            if (!q.prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE name = :name"))) {
                why = q.lastError().text();
                return;
            }
            q.bindValue(QStringLiteral(":name"), table);
            // A view of the same name has the type "view" and is turned down here, before a SELECT
            // could run its definition.
            if (!q.exec() || !q.next() || q.value(0).toString() != QLatin1String("table")) {
                why = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("no table %1").arg(table);
                return;
            }
            q.finish();
            QStringList names;
            if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
                why = q.lastError().text();
                return;
            }
            while (q.next())
                names << q.value(1).toString();
            const platform::TableSchema schema = RegisterTableSchema();
            // Equal counts together with the name test below mean that the table has exactly the
            // register's fields, with no extra ones. The test must come before the SELECT: SQLite
            // can take an unknown name in double quotes as a plain text, and the query would then
            // succeed with wrong values.
            if (names.size() != qsizetype(schema.fields.size())) {
                why = QStringLiteral("%1 fields").arg(names.size());
                return;
            }
            for (const platform::FieldDef& f : schema.fields)
                if (!names.contains(f.name)) {
                    why = QStringLiteral("no field %1").arg(f.name);
                    result = OtherFileCheck::FieldMissing;
                    return;
                }
            // The eight fields give sixteen columns, the value of field k at 2k and its type at 2k
            // + 1. readOtherRow relies on this order: fPlatny is field 6, so its value is in
            // column 12 and its type in column 13.
            QStringList columns;
            for (const QString& f : {fSerial, fIdent, fDate, fDiscarded, fStation, fTrafo, fPlatny, fBattery})
                columns << QStringLiteral("\"%1\", typeof(\"%1\")").arg(f);
            if (!q.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"VcOXA\", \"Identifikace\", \"Datum\"")
                            .arg(columns.join(QLatin1String(", ")), table))) {
                why = q.lastError().text();
                return;
            }
            while (q.next()) {
                OtherRow r;
                if (readOtherRow(q, r))
                    rows.push_back(std::move(r));
                else
                    ++unfit;
            }
            // next() returns false at the end of the rows and also on an error, and only lastError
            // tells them apart. The rows read so far are dropped, so a damaged file is not merged
            // in part.
            if (q.lastError().isValid()) {
                why = q.lastError().text();
                rows.clear();
                return;
            }
            // A table that holds only unfit rows still counts as a register; the merge then
            // transfers nothing and reports their number.
            if (rows.empty() && unfit == 0) {
                why = QStringLiteral("no rows");
                return;
            }
            result = OtherFileCheck::Fit;
        }();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

// ------------------------------------------------------------------ rows of this register

struct OwnRow {
    std::int64_t rowId = -1;
    QString identification;
    QDate date;
    QString discarded;
    QString station;
    QString trafo;
    QDate batteryDate;
};

// Returns the rows in a fixed order with their rowid, so that a row can be found again for an
// edit. An empty list with true means that the serial is unknown here; false means that the query
// failed.
bool rowsOfSerial(Table& t, std::int32_t serial, std::vector<OwnRow>& rows)
{
    rows.clear();
    TableQuery q(t);
    if (!q.prepare(QStringLiteral("SELECT rowid, \"Identifikace\", \"Datum\", \"Nasmazani\", \"Stanice\", \"Trafo\", "
                                  "\"Vymenabaterie\" FROM {table} WHERE \"VcOXA\" = :serial "
                                  "ORDER BY \"VcOXA\", \"Identifikace\", \"Datum\", rowid")))
        return false;
    q.bind(QStringLiteral(":serial"), serial);
    if (!q.exec())
        return false;
    while (q.next()) {
        OwnRow r;
        r.rowId = q.value(0).toLongLong();
        r.identification = q.value(fIdent).toString();
        r.date = q.value(fDate).toDate();
        r.discarded = q.value(fDiscarded).toString();
        r.station = q.value(fStation).toString();
        r.trafo = q.value(fTrafo).toString();
        r.batteryDate = q.value(fBattery).toDate();
        rows.push_back(std::move(r));
    }
    return true;
}

// KeyClash comes from copyRow's check before a transaction is begun and does not end the merge.
// Failed comes from the database and has been shown already when inTransaction returns it.
enum class RowOutcome { Stored, KeyClash, Failed };

// One row's change in one transaction.
RowOutcome inTransaction(Table& t, const std::function<bool()>& change)
{
    if (!t.transaction()) {
        showFailure(t.errorText());
        return RowOutcome::Failed;
    }
    // If change fails, commit is not reached. The error text is read before cancel and rollback,
    // since these calls on the same table may replace it.
    if (!change() || !t.commit()) {
        const QString e = t.errorText();
        dropPending(t);
        t.rollback();
        showFailure(e);
        return RowOutcome::Failed;
    }
    return RowOutcome::Stored;
}

RowOutcome copyRow(Table& t, const OtherRow& r, const std::vector<OwnRow>& own)
{
    // All rows in own share the serial of r, so comparing identification and date completes the
    // key of serial, identification and date.
    for (const OwnRow& o : own)
        if (o.identification == r.identification && o.date == r.date)
            return RowOutcome::KeyClash;
    return inTransaction(t, [&] {
        return t.append() && t.setValue(fIdent, r.identification) && t.setValue(fSerial, r.serial)
            && t.setValue(fDiscarded, r.discarded) && t.setValue(fStation, r.station) && t.setValue(fTrafo, r.trafo)
            && (!r.platny || t.setValue(fPlatny, *r.platny)) && t.setValue(fDate, r.date)
            && (!r.batteryDate.isValid() || t.setValue(fBattery, r.batteryDate)) && t.post();
    });
}

QString keyText(std::int32_t serial, const QString& identification, const QDate& date)
{
    return QString::number(serial) + QLatin1Char(',') + identification + QLatin1Char(',')
        + date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// ------------------------------------------------------------------ the purge

bool RegisterPurgeDiscarded(IdentRegister& reg, const MaintenanceStepHook& stepHook)
{
    const StoreHold hold(lt(281));
    if (!hold)
        return false;
    Table& t = reg.table();
    if (!t.isOpen()) {
        showFailure(QStringLiteral("the register is not open"));
        return false;
    }
    dropPending(t);
    // This count, taken before the copy, is what the number of rows in the backup is measured
    // against.
    const std::int64_t count = t.rowCount();
    if (count == 0) {
        ShowMessageBox(lt(583), mkWarning, mbOK);
        return false;
    }
    const QString backup = reg.programFolder() + QLatin1String(kRegisterBackupFileName);
    // Declining leaves both the register rows and the old backup as they are. Without an old
    // backup nothing is asked.
    if (QFileInfo::exists(backup) && ShowMessageBox(lt(536), mkWarning, mbYesNo) != mrYes)
        return false;

    // The new backup under a name of its own, complete and checked before it replaces
    // the old one.
    const QString temp = backup + QStringLiteral(".~new");
    auto abandon = [&](const QString& why) {
        removeDurably(temp);
        showFailure(QStringLiteral("the backup %1 was not written: %2").arg(backup, why));
        return false;
    };
    // A temporary file left by an interrupted run must not get in the way of the new table or add
    // its rows to the copy.
    removeDurably(temp);
    {
        Table bak(RegisterBackupTableSchema());
        bak.setPath(temp);
        if (!bak.createTable() || !bak.open() || !bak.copyRowsFrom(t))
            return abandon(bak.errorText());
        const std::int64_t copied = bak.rowCount();
        bak.close();
        if (copied == 0) {
            removeDurably(temp);
            ShowMessageBox(lt(539) + QLatin1Char(' '), mkWarning, mbOK);
            return false;
        }
        // Deleting after a short copy would lose rows for good. With 120 rows counted and 119
        // copied the purge stops here, and the old backup is still in place.
        if (copied != count)
            return abandon(QStringLiteral("%1 of %2 rows copied").arg(copied).arg(count));
    }
    // The content has to reach the disk before the rename; otherwise a power failure could leave
    // the backup's name on a file with incomplete data, the old backup being gone.
    if (const int r = syncFile(temp))
        return abandon(QStringLiteral("I/O result %1").arg(r));
    step(stepHook, "backup-written");
    // From here on the old backup is replaced. If the delete below fails, the register keeps its
    // rows and the new backup stays.
    if (const int r = renameDurably(temp, backup))
        return abandon(QStringLiteral("it cannot replace %1 (I/O result %2)").arg(backup).arg(r));
    step(stepHook, "backup-renamed");

    // The history rows go in one transaction.
    bool ok = t.transaction();
    // This text matters only if the transaction could not be started; later failures overwrite it.
    QString error = t.errorText();
    if (ok) {
        TableQuery q(t);
        // The test for NULL is needed because in SQL a comparison of NULL with <> is not true, so
        // rows without a mark would survive the delete.
        ok = q.prepare(QStringLiteral("DELETE FROM {table} WHERE \"Nasmazani\" IS NULL OR \"Nasmazani\" <> :valid"));
        if (ok) {
            q.bind(QStringLiteral(":valid"), QString::fromLatin1(kRowValid));
            ok = q.exec();
        }
        if (!ok)
            error = q.errorText();
        if (ok && !t.commit()) {
            ok = false;
            error = t.errorText();
        }
        if (!ok)
            t.rollback();
    }
    // The delete ran as SQL beside the table's own cursor, which may stand on a row that is gone,
    // so it is moved to the first row, after a failure too.
    t.first();
    if (!ok) {
        showFailure(error);
        return false;
    }
    logLine(QStringLiteral("identification register purged: %1 rows kept of %2, all of them in %3")
                .arg(t.rowCount())
                .arg(count)
                .arg(backup));
    return true;
}

// ------------------------------------------------------------------ the merge

MergeResult RegisterMergeFile(IdentRegister& reg, RegisterMergeView& view, const QString& dataFolder,
                              const MaintenanceStepHook& stepHook)
{
    // ran stays false on every return before the rows are gone through, which tells the caller
    // that no merge took place.
    MergeResult result;
    const StoreHold hold(lt(280));
    if (!hold)
        return result;
    Table& t = reg.table();
    dropPending(t);
    view.showMergePage(lt(541), reg.registerPath());

    FileDialogRequest request;
    request.folder = dataFolder;
    request.fileName = QStringLiteral("IDENT*.DB");
    request.filter = QStringLiteral("IDENT*.DB (IDENT*.DB ident*.db IDENT*.db)");
    request.defaultSuffix = QStringLiteral("DB");
    view.setTransferred(QStringLiteral("0"));
    view.setRegisterCount(lt(553) + QLatin1Char(' ') + QString::number(t.rowCount()));
    view.setOtherCount(QString());
    const std::optional<QString> chosen = dialogs().openFileName(request);
    if (!chosen) {
        // Only a cancelled dialog closes the page; the refusals further down leave it open with
        // the chosen file shown.
        view.closeMergePage();
        return result;
    }
    // The path as chosen: on this system a name that differs in case is another file.
    const QString path = *chosen;
    reg.MergeFileName = path;
    view.setOtherFile(path);
    const QString p = lt(542) + path;
    const QFileInfo fi(path);
    // The whole file name must be the register's own, ignoring case. The dialog's pattern is wider
    // and also lets through other names that begin with IDENT.
    if (fi.suffix().compare(QLatin1String("DB"), Qt::CaseInsensitive) != 0
        || fi.fileName().compare(QLatin1String(kRegisterFileName), Qt::CaseInsensitive) != 0) {
        ShowMessageBox(p + QLatin1Char('\n') + lt(543) + QLatin1Char('\n') + lt(544), mkError, mbOK);
        return result;
    }
    // Merging the register into itself is refused even when it is reached through a link. A
    // missing file does not match here and is caught by the next test.
    if (path == reg.registerPath() || sameFile(path, reg.registerPath())) {
        ShowMessageBox(p + QLatin1Char('\n') + lt(545) + QLatin1Char('\n') + lt(546), mkError, mbOK);
        return result;
    }
    if (!fi.exists() || !fi.isFile()) {
        ShowMessageBox(p + lt(547) + QLatin1Char('\n') + lt(548), mkWarning, mbOK);
        return result;
    }
    if (sameFile(fi.absolutePath(), reg.programFolder())) {
        ShowMessageBox(p + QLatin1Char('\n') + lt(549) + QLatin1Char('\n') + lt(550), mkWarning, mbOK);
        return result;
    }
    std::vector<OtherRow> rows;
    QString why;
    switch (readOtherFile(path, rows, result.unfitRows, why)) {
    case OtherFileCheck::Fit: break;
    case OtherFileCheck::NotRegister:
        logLine(QStringLiteral("merge: %1 is no identification register: %2").arg(path, why));
        ShowMessageBox(p + QLatin1Char('\n') + lt(551), mkWarning, mbOK);
        return result;
    case OtherFileCheck::FieldMissing:
        logLine(QStringLiteral("merge: %1: %2").arg(path, why));
        ShowMessageBox(p + QLatin1Char('\n') + lt(552), mkWarning, mbOK);
        return result;
    }

    // The other file is closed by now and its rows are in memory. ran stays true even if the loop
    // below breaks off, so the counts and not ran show how far it came.
    result.ran = true;
    view.setRegisterCount(lt(553) + QLatin1Char(' ') + QString::number(t.rowCount()));
    // Unfit rows are included: 40 usable and 2 unfit rows show as 42.
    view.setOtherCount(lt(553) + QLatin1Char(' ') + QString::number(rows.size() + std::size_t(result.unfitRows)));
    std::vector<OwnRow> own;
    for (const OtherRow& r : rows) {
        RowOutcome outcome = RowOutcome::Failed;
        bool changed = false;
        bool replaced = false; // the replacement shows its own messages and may refuse
        // Our rows are read anew for each row, so those stored earlier in this loop are seen. If
        // the other file holds the same history row twice, the first is copied and the second is
        // found as already present.
        if (!rowsOfSerial(t, r.serial, own)) {
            showFailure(QStringLiteral("the rows of %1 cannot be read").arg(r.serial));
            break;
        }
        if (own.empty()) {
            outcome = copyRow(t, r, own);
            changed = true;
        } else if (r.discarded == QLatin1String(kRowHistory)) {
            // A history row is skipped without being counted if we have the same one as history.
            // If our row with that identification and date is not history, same stays false and
            // copyRow reports a key clash.
            bool same = false;
            for (const OwnRow& o : own)
                same = same
                    || (o.identification == r.identification && o.date == r.date
                        && o.discarded == QLatin1String(kRowHistory));
            if (!same) {
                outcome = copyRow(t, r, own);
                changed = true;
            }
        } else {
            // The other row is not history, so it is compared with our valid row, the first one in
            // query order. Without a valid row it is simply added beside the rows we have.
            const OwnRow* v = nullptr;
            for (const OwnRow& o : own)
                if (o.discarded == QLatin1String(kRowValid)) {
                    v = &o;
                    break;
                }
            bool update = false;
            if (!v) {
                outcome = copyRow(t, r, own);
                changed = true;
            } else if (v->identification != r.identification) {
                // Yes makes the other identification replace ours. No keeps our identification but
                // goes on to the update, so station, transformer and battery date are still taken
                // over.
                if (ShowMessageBox(lt(554) + QLatin1Char(' ') + keyText(r.serial, v->identification, v->date)
                                       + QLatin1Char('\n') + lt(555) + keyText(r.serial, r.identification, r.date)
                                       + QLatin1Char('\n') + lt(556),
                                   mkWarning, mbYesNo)
                    == mrYes) {
                    // These values come from our valid row, not from the other file, and are put
                    // into the register object before the replacement is called.
                    reg.SavedStation = v->station;
                    reg.SavedTrafo = v->trafo;
                    reg.SavedBatteryDate = v->batteryDate;
                    changed = true;
                    replaced = true;
                    outcome = reg.RegisterReplaceIdentification(r.identification, r.serial) ? RowOutcome::Stored
                                                                                             : RowOutcome::Failed;
                } else {
                    update = true;
                }
            } else {
                update = true;
            }
            if (update) {
                // An empty value of the other row never erases a filled one of ours: the
                // station and the transformer are taken over like the battery date, only
                // when the other row has them.
                const QString station = r.station.trimmed().isEmpty() ? v->station : r.station;
                // With our value T1, an other value of only blanks leaves T1, while T2 replaces
                // it.
                const QString trafo = r.trafo.trimmed().isEmpty() ? v->trafo : r.trafo;
                const QDate battery = r.batteryDate.isValid() ? r.batteryDate : v->batteryDate;
                // When all three values equal ours no transaction is begun, and the row does not
                // add to the transferred count.
                if (v->station != station || v->trafo != trafo || v->batteryDate != battery) {
                    // v points into own, which is refilled for the next row. The lambda captures
                    // by reference, which works because inTransaction calls it before returning.
                    const std::int64_t row = v->rowId;
                    changed = true;
                    outcome = inTransaction(t, [&] {
                        return t.gotoRowId(row) && t.edit() && t.setValue(fStation, station) && t.setValue(fTrafo, trafo)
                            && (!battery.isValid() || t.setValue(fBattery, battery))
                            && t.setValue(fPlatny, r.platny ? QVariant(*r.platny) : QVariant()) && t.post();
                    });
                }
            }
        }
        // A failed replacement may just be a refusal, so the loop goes on to the next row. After a
        // break the summary below is still logged.
        if (changed && outcome == RowOutcome::Failed && !replaced)
            break; // a database failure ends the merge; the rows stored so far stay
        // Rows that needed no change appear in none of the counts, so transferred, clashes and
        // unfit rows together can be fewer than the rows of the other file.
        if (changed) {
            if (outcome == RowOutcome::Stored)
                ++result.transferred;
            else if (outcome == RowOutcome::KeyClash) {
                ++result.keyClashes;
                logLine(QStringLiteral("merge: the row %1 is in the register already; skipped")
                            .arg(keyText(r.serial, r.identification, r.date)));
            }
        }
        view.setTransferred(QString::number(result.transferred));
        step(stepHook, "row");
    }
    t.first();
    logLine(QStringLiteral("merge of %1: %2 rows transferred, %3 skipped as their key exists, %4 skipped as unfit")
                .arg(path)
                .arg(result.transferred)
                .arg(result.keyClashes)
                .arg(result.unfitRows));
    // The box appears only when something was skipped; a merge without skipped rows ends with the
    // log line and the numbers on the page.
    if (result.keyClashes > 0 || result.unfitRows > 0)
        ShowMessageBox(lt(110) + QLatin1Char(' ') + QString::number(result.keyClashes) + QLatin1Char('\n') + lt(111)
                           + QLatin1Char(' ') + QString::number(result.unfitRows),
                       mkWarning, mbOK);
    return result;
}
