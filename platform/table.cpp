/*
 * Keeps one table in an SQLite file of its own and puts a cursor with a one-row buffer over it.
 * open() checks the file, prepares the fixed statements and lands on the first row; moves load a
 * row in key order into buffer_, setValue() changes it there and post() writes it back. toStored()
 * and fromStored() convert between callers' values and the form that the buffer and the file hold.
 * TableQuery runs other SQL on the same connection and reports changes through afterStatement(),
 * which finds the cursor a row again. Closing drops the statements before the connection.
 */
#include "table.h"

#include "log.h"
#include "typed_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <limits>

namespace platform {
namespace {

// Qt registers database connections by name for the whole program, so each Table takes its own
// number from here. Being atomic, it gives different numbers to tables constructed on different
// threads.
std::atomic<int> connectionCounter{0};

// Inside a quoted SQL name a quote is written twice: a"b becomes "a""b". Names cannot be bound as
// parameters, so the statements built here pass table, field and index names through this.
QString quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// This text goes into CREATE TABLE and is compared again by validateSchema() and copyRowsFrom(). A
// String field of size 20 gives VARCHAR(20); changing a spelling here would make open() refuse the
// files that exist already.
QString declaredType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::String: return QStringLiteral("VARCHAR(%1)").arg(f.size);
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Float: return QStringLiteral("DOUBLE");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Date: return QStringLiteral("DATE");
    }
    return {};
}

// The database's own message is preferred; the driver's stands in only when that is empty, for
// example when the failure arose before SQLite had anything to say.
QString sqlError(const QSqlError& e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.driverText();
    return t;
}

// Lets execStore() report a duplicate key in words of its own. The message is tested as well as
// the code, so the case is still recognised when the error carries another native code.
bool isUniqueViolation(const QSqlError& e)
{
    // SQLITE_CONSTRAINT_UNIQUE (2067) or the primary key variant (1555).
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("2067") || code == QLatin1String("1555")
        || e.databaseText().contains(QLatin1String("UNIQUE constraint failed"));
}

} // namespace

// Names compare without regard to case, as SQLite compares column names. The result indexes
// schema_.fields and buffer_ alike; -1 means that there is no such field, and callers must test
// for it before indexing.
int TableSchema::fieldIndex(const QString& field) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString tableStateName(TableState state)
{
    switch (state) {
    case TableState::Inactive: return QStringLiteral("dsinactive");
    case TableState::Browse: return QStringLiteral("dsbrowse");
    case TableState::Edit: return QStringLiteral("dsedit");
    case TableState::Insert: return QStringLiteral("dsinsert");
    }
    return {};
}

// The key's field names are resolved once into keyFields_, in key order, and the ordering,
// searching and binding below work on these indexes. A table without a key leaves keyFields_ empty
// and is ordered by rowid alone.
Table::Table(TableSchema schema, QObject* parent) : QObject(parent), schema_(std::move(schema))
{
    for (const QString& k : schema_.primaryKey) {
        int i = schema_.fieldIndex(k);
        Q_ASSERT_X(i >= 0, "Table", "a primary-key field is not a field of the table");
        if (i >= 0)
            keyFields_.push_back(i);
    }
    connection_ = QStringLiteral("oxa-table-%1").arg(++connectionCounter);
}

// The kept queries go first: each one unregisters itself from this table while it dies, so the
// table's list must still exist. The queries left belong to callers and may outlive the table;
// their table_ is set to null so that their destructors do not call back into it.
Table::~Table()
{
    kept_.clear();
    for (TableQuery* q : queries_)
        q->table_ = nullptr, q->detach();
    queries_.clear();
    closeConnection();
}

// Naming the same path again leaves the table open with its cursor and edits. Another path closes
// the table first, which rolls back a running transaction and drops an unposted row.
void Table::setPath(const QString& path)
{
    if (path == path_)
        return;
    close();
    path_ = path;
}

bool Table::fileExists() const
{
    if (hasControlCharacter(path_))
        return false;
    QFileInfo fi(path_);
    return !path_.isEmpty() && fi.exists() && fi.isFile();
}

QString Table::sqlName() const { return quoteIdentifier(schema_.name); }

// Returns false in all cases, so a caller can set the error, log it and leave in one statement.
// With a detail the text reads "cannot commit: database is locked"; without one, only the first
// part is kept.
bool Table::fail(const QString& what, const QString& detail)
{
    error_ = detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
    logLine(QStringLiteral("table %1 (%2): %3").arg(schema_.name, path_, error_));
    return false;
}

bool Table::ensureOpen(const char* op)
{
    if (state_ != TableState::Inactive)
        return true;
    return fail(QStringLiteral("%1: the table is not open").arg(QLatin1String(op)));
}

QString Table::fieldList() const
{
    QStringList names;
    for (const FieldDef& f : schema_.fields)
        names << quoteIdentifier(f.name);
    return names.join(QLatin1String(", "));
}

// The rowid comes last as a tie-breaker, so the order stays total when there is no key or when
// rows share one. For the fields A and B, descending, it gives "A" DESC, "B" DESC, rowid DESC;
// every part needs its own DESC, since SQL applies it to one term only.
QString Table::keyOrder(bool descending) const
{
    QStringList parts;
    const QLatin1String dir(descending ? " DESC" : "");
    for (int i : keyFields_)
        parts << quoteIdentifier(schema_.fields[std::size_t(i)].name) + dir;
    parts << QLatin1String("rowid") + dir;
    return parts.join(QLatin1String(", "));
}

// Lists the same parts in the same order as keyOrder(). The two must change together: qNext_ and
// qPrior_ compare by this tuple and sort by that order, and a difference would make a walk skip or
// repeat rows.
QString Table::keyTuple() const
{
    QStringList parts;
    for (int i : keyFields_)
        parts << quoteIdentifier(schema_.fields[std::size_t(i)].name);
    parts << QStringLiteral("rowid");
    return QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

// For example, 3 gives (?, ?, ?). The parentheses suit VALUES; prepareStatements() cuts them off
// where it needs the bare list.
QString Table::placeholders(int n) const
{
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return QLatin1Char('(') + p.join(QLatin1String(", ")) + QLatin1Char(')');
}

// Statements must be gone before the connection is closed and removed, because Qt warns about and
// breaks queries that still use a removed connection. The kept queries are destroyed; callers'
// queries are only detached and can be prepared again after the next open(). It leaves state_, the
// buffer and the cursor alone, which close() resets.
void Table::closeConnection()
{
    kept_.clear();
    keptSavepoints_.clear();
    qFirst_.reset();
    qLast_.reset();
    qNext_.reset();
    qPrior_.reset();
    qByRowId_.reset();
    qInsert_.reset();
    qUpdate_.reset();
    qDelete_.reset();
    qCount_.reset();
    qFindKey_.clear();
    qFindNearest_.clear();
    for (TableQuery* q : queries_)
        q->detach();
    if (db_.isValid()) {
        db_.close();
        // db_ is itself a handle on the connection, so it is emptied before removeDatabase(),
        // which expects that no handle is left.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
    inTransaction_ = false;
}

// ---------------------------------------------------------------- the file

QString Table::primaryIndexStatement() const
{
    QStringList keys;
    for (int i : keyFields_)
        keys << quoteIdentifier(schema_.fields[std::size_t(i)].name);
    // Tables and indexes share one name space in the file: the index gets a prefix.
    const QString indexName = QStringLiteral("key_") + (schema_.primaryIndexName.isEmpty() ? schema_.name : schema_.primaryIndexName);
    // IF NOT EXISTS lets open() run the same statement on a file that has its index already. A
    // schema named Items without an index name of its own gets key_Items.
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(quoteIdentifier(indexName), sqlName(), keys.join(QLatin1String(", ")));
}

// Makes a new file in place of whatever table file stands at the path, then closes it again: on
// success the table is still inactive and the caller has to open() it. A failure after the old
// file is deleted does not bring it back.
bool Table::createTable()
{
    close();
    error_.clear();
    if (path_.isEmpty())
        return fail(QStringLiteral("create: no file named"));
    if (hasControlCharacter(path_))
        return fail(QStringLiteral("cannot create %1").arg(path_), QStringLiteral("the path holds a control character"));
    if (!deleteTable())
        return false;

    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(path_);
    if (!db_.open()) {
        QString e = sqlError(db_.lastError());
        closeConnection();
        return fail(QStringLiteral("cannot create %1").arg(path_), e);
    }
    // The durability settings come before CREATE TABLE so that making the table is covered by them
    // too. On failure the new file is removed, and the text set by setDurable() is put back after
    // the cleanup.
    if (!setDurable()) {
        QString e = error_;
        closeConnection();
        QFile::remove(path_);
        error_ = e;
        return false;
    }
    QStringList columns;
    // SQLite does not enforce the size in VARCHAR(20), hence the CHECK. A required text field Name
    // of that size becomes "Name" VARCHAR(20) CHECK (length("Name") <= 20) NOT NULL. A null passes
    // the CHECK, so only NOT NULL keeps nulls out; key fields get it even when they are not marked
    // as required, and completeRow() prepares rows to meet it.
    for (std::size_t i = 0; i < schema_.fields.size(); ++i) {
        const FieldDef& f = schema_.fields[i];
        QString c = quoteIdentifier(f.name) + QLatin1Char(' ') + declaredType(f);
        // Statements cannot store a longer text than the cursor would.
        if (f.type == FieldType::String)
            c += QStringLiteral(" CHECK (length(%1) <= %2)").arg(quoteIdentifier(f.name)).arg(f.size);
        bool isKey = std::find(keyFields_.begin(), keyFields_.end(), int(i)) != keyFields_.end();
        if (f.required || isKey)
            c += QStringLiteral(" NOT NULL");
        columns << c;
    }
    bool ok = true;
    QString err;
    {
        // The inner block ends the query before closeConnection() removes the connection that it
        // uses.
        QSqlQuery q(db_);
        ok = q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(sqlName(), columns.join(QLatin1String(", "))));
        if (!ok)
            err = sqlError(q.lastError());
        if (ok && !keyFields_.empty()) {
            ok = q.exec(primaryIndexStatement());
            if (!ok)
                err = sqlError(q.lastError());
        }
    }
    closeConnection();
    // A file without its table or index must not stay behind, or fileExists() would report a table
    // that open() then refuses.
    if (!ok) {
        QFile::remove(path_);
        return fail(QStringLiteral("cannot create the table in %1").arg(path_), err);
    }
    return true;
}

// SQLite keeps the synchronous setting per connection and not in the file, so open() has to call
// this each time, not only createTable().
bool Table::setDurable()
{
    // One file per table, rolled back from a journal beside it that a commit deletes;
    // EXTRA also puts that deletion on the disk (an fsync of the folder), so that a power
    // cut after a commit cannot leave the journal to undo it at the next opening.
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) || !q.next()
        || q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("%1: the rollback journal cannot be set").arg(path_), sqlError(q.lastError()));
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA synchronous = EXTRA")))
        return fail(QStringLiteral("%1: durable commits cannot be set").arg(path_), sqlError(q.lastError()));
    return true;
}

// Ends with no file at the path: an empty path or a missing file counts as success, which lets
// createTable() call this without looking first. A folder of that name is refused and left alone.
bool Table::deleteTable()
{
    close();
    if (path_.isEmpty())
        return true;
    if (hasControlCharacter(path_))
        return fail(QStringLiteral("cannot delete %1").arg(path_), QStringLiteral("the path holds a control character"));
    QFileInfo fi(path_);
    if (fi.exists() && !fi.isFile())
        return fail(QStringLiteral("cannot delete %1").arg(path_), QStringLiteral("it is not a file"));
    if (fi.exists() && !QFile::remove(path_))
        return fail(QStringLiteral("cannot delete %1").arg(path_), QFile(path_).errorString());
    // A rollback journal left by a crash belongs to the deleted file.
    QFile::remove(path_ + QStringLiteral("-journal"));
    return true;
}

bool Table::checkFile()
{
    // The whole check, not the quick one: an index whose entries disagree with the rows
    // (which the quick check does not look at) would send a walk back to the same row.
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return fail(QStringLiteral("%1 is not a table file").arg(path_), sqlError(q.lastError()));
    QStringList problems;
    // Three problems are enough for a message; a badly damaged file could list many more.
    while (q.next() && problems.size() < 3)
        problems << q.value(0).toString();
    q.finish();
    // A sound file answers with exactly one row, "ok". Comparing the whole list also turns down an
    // empty answer and one in which other rows stand beside it.
    if (problems != QStringList{QStringLiteral("ok")})
        return fail(QStringLiteral("%1 is damaged").arg(path_), problems.join(QLatin1String("; ")));
    // The program makes tables and indexes only; a trigger or a view in the file would
    // change or hide rows behind the program's back.
    if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type NOT IN ('table', 'index') ORDER BY rowid")))
        return fail(QStringLiteral("%1 is not a table file").arg(path_), sqlError(q.lastError()));
    if (q.next())
        return fail(QStringLiteral("%1 holds a %2 \"%3\" that the program did not make")
                        .arg(path_, q.value(0).toString(), q.value(1).toString()));
    return true;
}

// Requires the file's fields to match the schema in number, order, name and declared type,
// ignoring case. loadRow() and the statements address fields by position, so even two swapped
// fields must be refused. NOT NULL and CHECK clauses are not compared.
bool Table::validateSchema()
{
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return fail(QStringLiteral("%1 is not a table file").arg(path_), sqlError(q.lastError()));
    q.finish();
    q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(schema_.name);
    if (!q.exec() || !q.next())
        return fail(QStringLiteral("%1 is not a table file").arg(path_), sqlError(q.lastError()));
    if (q.value(0).toInt() != 1)
        return fail(QStringLiteral("%1 holds no table %2").arg(path_, schema_.name));
    q.finish();

    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(sqlName())))
        return fail(QStringLiteral("cannot read the fields of %1").arg(path_), sqlError(q.lastError()));
    QStringList found;
    while (q.next())
        found << q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
    QStringList expected;
    for (const FieldDef& f : schema_.fields)
        expected << f.name + QLatin1Char(' ') + declaredType(f);
    bool same = found.size() == expected.size();
    for (qsizetype i = 0; same && i < found.size(); ++i)
        same = found[i].compare(expected[i], Qt::CaseInsensitive) == 0;
    if (!same)
        return fail(QStringLiteral("the table in %1 has other fields than %2").arg(path_, schema_.name),
                    QStringLiteral("expected (%1), found (%2)")
                        .arg(expected.join(QLatin1String(", ")), found.join(QLatin1String(", "))));
    return true;
}

// Prepares the fixed statements once per opening. The selects return rowid first and then the
// fields in schema order, the layout that loadRow() reads; insert and update take their values in
// the same field order. On failure some members are already filled, and open() clears them through
// closeConnection().
bool Table::prepareStatements()
{
    const QString cols = QStringLiteral("rowid, ") + fieldList();
    const QString from = QStringLiteral(" FROM ") + sqlName();
    // One more than the key has fields, for the rowid at the end of keyTuple().
    const int keyN = int(keyFields_.size()) + 1;
    struct Def {
        std::unique_ptr<QSqlQuery>* q;
        QString sql;
    };
    QStringList sets;
    for (const FieldDef& f : schema_.fields)
        sets << quoteIdentifier(f.name) + QStringLiteral(" = ?");
    // A neighbour is found from the current row's stored key as the file holds it (the
    // row looked up by its row id), not from the key read back: a text that is not valid
    // UTF-8 reads back with its bytes replaced and would find the same row again. Only
    // when the row is gone (deleted by a statement) do the key values read back stand in.
    const QString currentRowTuple = QStringLiteral("(SELECT ") + keyTuple().mid(1).chopped(1) + from
        + QStringLiteral(" WHERE rowid = ? UNION ALL SELECT ") + placeholders(keyN).mid(1).chopped(1)
        + QStringLiteral(" LIMIT 1)");
    // For a key of A and B, qNext_ asks for ("A", "B", rowid) > (the current row's tuple) and
    // takes the lowest match, with four parameters: rowid, A, B, rowid, as bindCurrentKey() binds
    // them. With the keys 10, 20 and 30 and the cursor on 20, it finds 30. qPrior_ must sort
    // descending: ascending, with the cursor on 30, it would find 10 and not its neighbour 20.
    const Def defs[] = {
        {&qFirst_, QStringLiteral("SELECT ") + cols + from + QStringLiteral(" ORDER BY ") + keyOrder(false) + QStringLiteral(" LIMIT 1")},
        {&qLast_, QStringLiteral("SELECT ") + cols + from + QStringLiteral(" ORDER BY ") + keyOrder(true) + QStringLiteral(" LIMIT 1")},
        {&qNext_, QStringLiteral("SELECT ") + cols + from + QStringLiteral(" WHERE ") + keyTuple() + QStringLiteral(" > ")
                      + currentRowTuple + QStringLiteral(" ORDER BY ") + keyOrder(false) + QStringLiteral(" LIMIT 1")},
        {&qPrior_, QStringLiteral("SELECT ") + cols + from + QStringLiteral(" WHERE ") + keyTuple() + QStringLiteral(" < ")
                       + currentRowTuple + QStringLiteral(" ORDER BY ") + keyOrder(true) + QStringLiteral(" LIMIT 1")},
        {&qByRowId_, QStringLiteral("SELECT ") + cols + from + QStringLiteral(" WHERE rowid = ?")},
        {&qInsert_, QStringLiteral("INSERT INTO ") + sqlName() + QStringLiteral(" (") + fieldList() + QStringLiteral(") VALUES ")
                        + placeholders(int(schema_.fields.size()))},
        {&qUpdate_, QStringLiteral("UPDATE ") + sqlName() + QStringLiteral(" SET ") + sets.join(QLatin1String(", "))
                        + QStringLiteral(" WHERE rowid = ?")},
        {&qDelete_, QStringLiteral("DELETE FROM ") + sqlName() + QStringLiteral(" WHERE rowid = ?")},
        {&qCount_, QStringLiteral("SELECT count(*)") + from},
    };
    for (const Def& d : defs) {
        *d.q = std::make_unique<QSqlQuery>(db_);
        (*d.q)->setForwardOnly(true);
        if (!(*d.q)->prepare(d.sql))
            return fail(QStringLiteral("cannot prepare the statements of %1").arg(path_), sqlError((*d.q)->lastError()));
    }
    return true;
}

// Opens in a fixed order: path, connection, checks, settings, statements, index, first row.
// Success leaves the table in Browse state, also when it holds no rows. Any failure leaves it
// inactive with the reason in error_.
bool Table::open()
{
    close();
    error_.clear();
    if (path_.isEmpty())
        return fail(QStringLiteral("open: no file named"));
    if (hasControlCharacter(path_))
        return fail(QStringLiteral("cannot open %1").arg(path_), QStringLiteral("the path holds a control character"));
    QFileInfo fi(path_);
    // SQLite creates a missing database file when it opens it, so the test comes first; otherwise
    // a wrong path would leave an empty file behind.
    if (!fi.exists())
        return fail(QStringLiteral("the table file %1 does not exist").arg(path_));
    if (!fi.isFile())
        return fail(QStringLiteral("%1 is not a table file").arg(path_), QStringLiteral("it is a folder"));

    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(path_);
    // A file locked by another connection is waited for up to 5000 milliseconds before a statement
    // fails as busy.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db_.open()) {
        QString e = sqlError(db_.lastError());
        closeConnection();
        return fail(QStringLiteral("cannot open %1").arg(path_), e);
    }
    {
        // What the file itself declares (defaults, checks, indexes on expressions) runs no
        // function that has side effects.
        QSqlQuery q(db_);
        q.exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    }
    // The order matters: && stops at the first failure, so settings and statements are reached
    // only after the file has passed the integrity and field checks.
    if (!checkFile() || !validateSchema() || !setDurable() || !prepareStatements()) {
        QString e = error_;
        closeConnection();
        error_ = e;
        return false;
    }
    // The primary index is made again when it is missing. Rows that break it (two with
    // one key) keep the table usable; indexError() tells.
    indexError_.clear();
    if (!keyFields_.empty()) {
        QSqlQuery q(db_);
        if (!q.exec(primaryIndexStatement())) {
            indexError_ = sqlError(q.lastError());
            logLine(QStringLiteral("table %1 (%2): primary index missing: %3").arg(schema_.name, path_, indexError_));
        }
    }
    // first() begins with ensureOpen(), so the state must change before the call.
    state_ = TableState::Browse;
    // first() returns false for an empty table as well as for a failed read; only the failure
    // leaves text in error_, and only then is the opening undone.
    if (!first()) {
        if (!error_.isEmpty()) {
            QString e = error_;
            close();
            error_ = e;
            return false;
        }
    }
    emit rowsChanged();
    return true;
}

// Discards what is not finished: an unposted row is dropped and a running transaction is rolled
// back. The signals come last, when the cursor fields already describe a closed table; closing a
// closed table sends none.
void Table::close()
{
    // The connection is tested too, because an opening that failed halfway can have one while the
    // state is still Inactive.
    if (state_ == TableState::Inactive && !db_.isValid())
        return;
    if (inTransaction_)
        db_.rollback();
    closeConnection();
    state_ = TableState::Inactive;
    clearBuffer();
    rowId_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
    emit rowsChanged();
    emit cursorMoved();
}

// Deletes all rows with one statement, inside the caller's transaction if one is running. An edit
// or insert in progress is cancelled first, since its row would have nothing to return to.
bool Table::emptyTable()
{
    if (!ensureOpen("empty"))
        return false;
    if (state_ != TableState::Browse)
        cancel();
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("DELETE FROM ") + sqlName()))
        return fail(QStringLiteral("cannot empty the table"), sqlError(q.lastError()));
    clearBuffer();
    rowId_ = -1;
    eof_ = bof_ = true;
    emit rowsChanged();
    emit cursorMoved();
    return true;
}

// Replaces this table's rows with those of the source, which must have the same fields in the same
// order. Values go across in stored form, without toStored(). Rows are read in the source's key
// order and get new rowids here, so rowids remembered from before must not be used afterwards.
bool Table::copyRowsFrom(Table& source)
{
    if (!ensureOpen("copy") || !source.ensureOpen("copy"))
        return false;
    bool same = source.schema_.fields.size() == schema_.fields.size();
    for (std::size_t i = 0; same && i < schema_.fields.size(); ++i)
        same = declaredType(source.schema_.fields[i]) == declaredType(schema_.fields[i])
            && source.schema_.fields[i].name.compare(schema_.fields[i].name, Qt::CaseInsensitive) == 0;
    if (!same)
        return fail(QStringLiteral("copy: %1 has other fields").arg(source.path_));
    if (state_ != TableState::Browse)
        cancel();
    // Without a running transaction the copy makes its own, and a failed row brings the old rows
    // back. Inside a caller's transaction a failure undoes nothing here: the caller has to roll
    // back.
    const bool own = !inTransaction_;
    if (own && !transaction())
        return false;
    bool ok = true;
    QString err;
    {
        // This block ends the delete and source queries before the transaction is committed or
        // rolled back.
        QSqlQuery del(db_);
        ok = del.exec(QStringLiteral("DELETE FROM ") + sqlName());
        if (!ok)
            err = sqlError(del.lastError());
        QSqlQuery src(source.db_);
        src.setForwardOnly(true);
        if (ok) {
            ok = src.exec(QStringLiteral("SELECT ") + source.fieldList() + QStringLiteral(" FROM ") + source.sqlName()
                          + QStringLiteral(" ORDER BY ") + source.keyOrder(false));
            if (!ok)
                err = sqlError(src.lastError());
        }
        QSqlQuery& ins = stmt(qInsert_);
        // Binding by position works because source.fieldList() and qInsert_ both follow the schema
        // order, which was compared above.
        while (ok && src.next()) {
            for (std::size_t i = 0; i < schema_.fields.size(); ++i)
                ins.bindValue(int(i), src.value(int(i)));
            ok = ins.exec();
            if (!ok)
                err = sqlError(ins.lastError());
        }
        ins.finish();
    }
    if (!ok) {
        if (own)
            rollback();
        return fail(QStringLiteral("cannot copy the rows of %1").arg(source.path_), err);
    }
    if (own && !commit())
        return false;
    emit rowsChanged();
    first();
    return true;
}

// ---------------------------------------------------------------- the cursor

QSqlQuery& Table::stmt(std::unique_ptr<QSqlQuery>& q) { return *q; }

// The buffer keeps one null per field and does not become empty, because setValue() and post()
// index it by field. rowId_ is not touched; callers that leave the row set it to -1 themselves.
void Table::clearBuffer()
{
    buffer_.assign(schema_.fields.size(), QVariant());
    keyValues_.clear();
}

// Expects the rowid in firstColumn and the fields after it in schema order. The key is copied
// apart from the buffer, so that editing a key field in buffer_ does not change the position that
// bindCurrentKey() steps from.
bool Table::loadRow(QSqlQuery& q, int firstColumn)
{
    rowId_ = q.value(firstColumn).toLongLong();
    buffer_.resize(schema_.fields.size());
    for (std::size_t i = 0; i < schema_.fields.size(); ++i)
        buffer_[i] = q.value(firstColumn + 1 + int(i));
    keyValues_.clear();
    for (int k : keyFields_)
        keyValues_.push_back(buffer_[std::size_t(k)]);
    return true;
}

// Runs a prepared single-row select; true with the row loaded, false with no row (error_
// empty) or on an error (error_ set).
bool Table::selectOne(QSqlQuery& q)
{
    // Clearing the error first is what lets callers tell "no row" from a failed read, since both
    // return false.
    error_.clear();
    if (!q.exec()) {
        fail(QStringLiteral("cannot read the table"), sqlError(q.lastError()));
        return false;
    }
    bool got = q.next();
    if (got)
        loadRow(q, 0);
    // Resets the statement at once; an unfinished select would keep its read lock on the file.
    q.finish();
    return got;
}

// False means no current row, a row that is gone, or a failed read. The buffer, the key and rowId_
// then keep their old values, which afterStatement() uses to find a neighbour.
bool Table::reloadCurrent()
{
    if (rowId_ < 0)
        return false;
    QSqlQuery& q = stmt(qByRowId_);
    q.bindValue(0, qint64(rowId_));
    return selectOne(q);
}

// Moves, searches, appends and insertRow() call this first. A changed row is posted, an untouched
// edit or insert is cancelled. If post() fails, for instance on a duplicate key, the caller's
// action is refused and the row stays in the buffer for correction.
bool Table::checkBrowseMode()
{
    if (state_ == TableState::Edit || state_ == TableState::Insert) {
        if (modified_)
            return post();
        cancel();
    }
    return true;
}

bool Table::first()
{
    if (!ensureOpen("first") || !checkBrowseMode())
        return false;
    bool got = selectOne(stmt(qFirst_));
    if (!got) {
        clearBuffer();
        rowId_ = -1;
    }
    // On a row, only the start mark is set. Without one both marks are true, so a loop that runs
    // until the end mark does not start on an empty table.
    bof_ = true;
    eof_ = !got;
    emit cursorMoved();
    return got;
}

// Sets the end mark while standing on the last row, whereas next() sets it only when a further
// step finds nothing.
bool Table::last()
{
    if (!ensureOpen("last") || !checkBrowseMode())
        return false;
    bool got = selectOne(stmt(qLast_));
    if (!got) {
        clearBuffer();
        rowId_ = -1;
    }
    eof_ = true;
    bof_ = !got;
    emit cursorMoved();
    return got;
}

// Without a current row there is no key to step from, so the walk starts at the first row; prior()
// does the same from the last.
bool Table::next()
{
    if (!ensureOpen("next") || !checkBrowseMode())
        return false;
    if (rowId_ < 0)
        return first();
    return stepFrom(stmt(qNext_), eof_);
}

bool Table::prior()
{
    if (!ensureOpen("prior") || !checkBrowseMode())
        return false;
    if (rowId_ < 0)
        return last();
    return stepFrom(stmt(qPrior_), bof_);
}

void Table::bindCurrentKey(QSqlQuery& q) const
{
    int i = 0;
    q.bindValue(i++, qint64(rowId_));
    for (const QVariant& v : keyValues_)
        q.bindValue(i++, v);
    q.bindValue(i, qint64(rowId_));
}

// Moves one row, or stays and sets the mark passed in. With the keys 1, 2 and 3 and the cursor on
// 3, next() returns false, keeps row 3 loaded and sets eof_. In a table of one row both marks can
// thus be true while a row is loaded, so rowId_ < 0 is the test for having no row.
bool Table::stepFrom(QSqlQuery& q, bool& endMark)
{
    bindCurrentKey(q);
    const std::vector<QVariant> keep = buffer_;
    const std::vector<QVariant> keepKeys = keyValues_;
    const std::int64_t keepId = rowId_;
    if (selectOne(q)) {
        if (rowId_ != keepId) {
            bof_ = eof_ = false;
            emit cursorMoved();
            return true;
        }
        // Only a file damaged while open finds the row itself: the walk ends there.
        fail(QStringLiteral("the index of %1 is damaged: a move found the same row again").arg(path_));
        // The message has been logged by now. With the error cleared, the code below treats the
        // case as the end of the table, and a loop over the rows stops.
        error_.clear();
    }
    buffer_ = keep, keyValues_ = keepKeys, rowId_ = keepId;
    // After a failed read the mark stays as it was, so an error is not taken for the end of the
    // table.
    if (error_.isEmpty())
        endMark = true;
    return false;
}

// Counts in the file on each call, so a row not yet posted is not included. A failure also gives
// 0, with the reason in error_.
std::int64_t Table::rowCount()
{
    if (!ensureOpen("count"))
        return 0;
    QSqlQuery& q = stmt(qCount_);
    if (!q.exec() || !q.next()) {
        fail(QStringLiteral("cannot count the rows"), sqlError(q.lastError()));
        return 0;
    }
    std::int64_t n = q.value(0).toLongLong();
    q.finish();
    return n;
}

// Takes values for the first key fields, from one up to all of them, and lands on the first match
// in key order: for a key of Year and Number, one value finds the lowest number of that year. When
// nothing matches, the cursor and its marks stay put and error_ is empty.
bool Table::findKey(const QVariantList& values)
{
    if (!ensureOpen("find") || !checkBrowseMode())
        return false;
    if (values.isEmpty() || values.size() > qsizetype(keyFields_.size()))
        return fail(QStringLiteral("find: %1 key values for a key of %2 fields").arg(values.size()).arg(keyFields_.size()));
    QVariantList bound;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const FieldDef& f = schema_.fields[std::size_t(keyFields_[std::size_t(i)])];
        // The same conversion as for storing, so the search sees what the file would hold: in a
        // text field of size 5, "abcdefg" is cut and finds "abcde".
        QVariant s = toStored(f, values[i]);
        if (!s.isValid() && !values[i].isNull())
            return fail(QStringLiteral("find: %1 is no value for the field %2").arg(values[i].toString(), f.name));
        bound << s;
    }
    QSqlQuery* found = findStatement(false, int(values.size()));
    if (!found)
        return false;
    QSqlQuery& q = *found;
    for (qsizetype i = 0; i < bound.size(); ++i)
        q.bindValue(int(i), bound[i]);
    error_.clear();
    if (!q.exec())
        return fail(QStringLiteral("cannot search the table"), sqlError(q.lastError()));
    if (!q.next()) {
        q.finish();
        return false;
    }
    loadRow(q, 0);
    q.finish();
    bof_ = eof_ = false;
    emit cursorMoved();
    return true;
}

// Lands on the first row at or after the values. With the keys 10, 20 and 30, searching 20 finds
// 20 and 25 finds 30, both returning true; 35 goes to the last row, sets the end mark and returns
// false.
bool Table::findNearest(const QVariantList& values)
{
    if (!ensureOpen("find") || !checkBrowseMode())
        return false;
    if (values.isEmpty() || values.size() > qsizetype(keyFields_.size()))
        return fail(QStringLiteral("find: %1 key values for a key of %2 fields").arg(values.size()).arg(keyFields_.size()));
    QVariantList bound;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const FieldDef& f = schema_.fields[std::size_t(keyFields_[std::size_t(i)])];
        QVariant s = toStored(f, values[i]);
        // A null is refused here, unlike in findKey(), where "= NULL" just matches no row: SQL
        // cannot place a null before or after other values in this comparison.
        if (!s.isValid())
            return fail(QStringLiteral("find: %1 is no value for the field %2").arg(values[i].toString(), f.name));
        bound << s;
    }
    QSqlQuery* found = findStatement(true, int(values.size()));
    if (!found)
        return false;
    QSqlQuery& q = *found;
    for (qsizetype i = 0; i < bound.size(); ++i)
        q.bindValue(int(i), bound[i]);
    error_.clear();
    if (!q.exec())
        return fail(QStringLiteral("cannot search the table"), sqlError(q.lastError()));
    if (q.next()) {
        loadRow(q, 0);
        q.finish();
        bof_ = eof_ = false;
        emit cursorMoved();
        return true;
    }
    q.finish();
    last();
    eof_ = true;
    return false;
}

// Keeps one prepared statement per kind of search and number of values; the statement for two
// values sits in slot 1. keyValues must lie between 1 and the number of key fields, which both
// callers check first. A slot is filled only after a successful prepare, so a failed one is tried
// again next time.
QSqlQuery* Table::findStatement(bool nearest, int keyValues)
{
    std::vector<std::unique_ptr<QSqlQuery>>& cache = nearest ? qFindNearest_ : qFindKey_;
    if (cache.size() < keyFields_.size())
        cache.resize(keyFields_.size());
    std::unique_ptr<QSqlQuery>& slot = cache[std::size_t(keyValues - 1)];
    if (slot)
        return slot.get();
    QStringList cols, marks;
    for (int i = 0; i < keyValues; ++i) {
        cols << quoteIdentifier(schema_.fields[std::size_t(keyFields_[std::size_t(i)])].name);
        marks << QStringLiteral("?");
    }
    // Equal on the first fields, or the first row at or after them in key order.
    const QString where = nearest
        ? QStringLiteral("(") + cols.join(QLatin1String(", ")) + QStringLiteral(") >= (") + marks.join(QLatin1String(", "))
            + QLatin1Char(')')
        : cols.join(QLatin1String(" = ? AND ")) + QStringLiteral(" = ?");
    // For two values the condition reads "A" = ? AND "B" = ?, or ("A", "B") >= (?, ?). The second
    // compares from the left: for (1, 5) it accepts (1, 7) and (2, 0) but not (1, 4), which
    // separate tests on each field would get wrong.
    auto q = std::make_unique<QSqlQuery>(db_);
    q->setForwardOnly(true);
    if (!q->prepare(QStringLiteral("SELECT rowid, ") + fieldList() + QStringLiteral(" FROM ") + sqlName()
                    + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") + keyOrder(false)
                    + QStringLiteral(" LIMIT 1"))) {
        fail(QStringLiteral("cannot search the table"), sqlError(q->lastError()));
        return nullptr;
    }
    slot = std::move(q);
    return slot.get();
}

// Reads the named fields of all rows in key order, converted as value() converts them, with a
// query of its own, so the cursor does not walk. A pending change is posted first and is therefore
// included. The output is emptied before anything can fail.
bool Table::readAllRows(const QStringList& fields, std::vector<QVariantList>& rows)
{
    rows.clear();
    if (!ensureOpen("read rows") || !checkBrowseMode())
        return false;
    std::vector<int> index;
    QStringList cols;
    for (const QString& name : fields) {
        const int i = schema_.fieldIndex(name);
        if (i < 0)
            return fail(QStringLiteral("read rows: there is no field %1").arg(name));
        index.push_back(i);
        cols << quoteIdentifier(schema_.fields[std::size_t(i)].name);
    }
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ") + cols.join(QLatin1String(", ")) + QStringLiteral(" FROM ") + sqlName()
                + QStringLiteral(" ORDER BY ") + keyOrder(false)))
        return fail(QStringLiteral("cannot read the table"), sqlError(q.lastError()));
    while (q.next()) {
        QVariantList row;
        row.reserve(qsizetype(index.size()));
        for (std::size_t c = 0; c < index.size(); ++c)
            row << fromStored(schema_.fields[std::size_t(index[c])], q.value(int(c)));
        rows.push_back(std::move(row));
    }
    return true;
}

// An id that is current already returns true without reading the file or sending a signal. When
// the row does not exist, the cursor stays where it was.
bool Table::gotoRowId(std::int64_t id)
{
    if (!ensureOpen("go to row") || !checkBrowseMode())
        return false;
    if (id == rowId_ && id >= 0)
        return true;
    const std::vector<QVariant> keep = buffer_;
    const std::vector<QVariant> keepKeys = keyValues_;
    const std::int64_t keepId = rowId_;
    QSqlQuery& q = stmt(qByRowId_);
    q.bindValue(0, qint64(id));
    if (!selectOne(q)) {
        buffer_ = keep, keyValues_ = keepKeys, rowId_ = keepId;
        return false;
    }
    bof_ = eof_ = false;
    emit cursorMoved();
    return true;
}

// ---------------------------------------------------------------- the row buffer

bool Table::append()
{
    if (!ensureOpen("append") || !checkBrowseMode())
        return false;
    // Remembered for cancel(). It has to follow checkBrowseMode(), which may post or cancel a row
    // and so change rowId_.
    rowIdBeforeAppend_ = rowId_;
    // Only the field values are emptied; rowId_ and keyValues_ still belong to the row that the
    // cursor left.
    buffer_.assign(schema_.fields.size(), QVariant());
    state_ = TableState::Insert;
    modified_ = false;
    return true;
}

// Calling it again during an edit or insert changes nothing and keeps the values set so far. The
// row is not read again, so the edit starts from the buffer as last loaded.
bool Table::edit()
{
    if (!ensureOpen("edit"))
        return false;
    if (state_ == TableState::Edit || state_ == TableState::Insert)
        return true;
    if (rowId_ < 0)
        return fail(QStringLiteral("edit: there is no current row"));
    state_ = TableState::Edit;
    modified_ = false;
    return true;
}

// Writes the buffer as a new row or over the current one. Every failure leaves the state and the
// values as they are, so the caller can correct a field and post again, or cancel.
bool Table::post()
{
    if (!ensureOpen("post"))
        return false;
    if (state_ != TableState::Edit && state_ != TableState::Insert)
        return fail(QStringLiteral("post: the table is not in edit or insert state"));
    if (!completeRow(buffer_))
        return false;
    QSqlQuery& q = stmt(state_ == TableState::Insert ? qInsert_ : qUpdate_);
    for (std::size_t i = 0; i < buffer_.size(); ++i)
        q.bindValue(int(i), buffer_[i]);
    // The rowid is the last parameter of qUpdate_, after one per field: with four fields it has
    // index 4.
    if (state_ == TableState::Edit)
        q.bindValue(int(buffer_.size()), qint64(rowId_));
    if (!execStore(q, buffer_))
        return false;
    // An insert learns its rowid from the database. An update that touched no row succeeds as SQL,
    // so the count is the only sign that the row has been deleted meanwhile.
    if (state_ == TableState::Insert) {
        rowId_ = q.lastInsertId().toLongLong();
    } else if (q.numRowsAffected() == 0) {
        q.finish();
        return fail(QStringLiteral("post: the row being edited is gone"));
    }
    q.finish();
    state_ = TableState::Browse;
    modified_ = false;
    // Reading the row back also renews keyValues_, which still holds the key from before the edit
    // or, after an insert, that of the row left by append().
    reloadCurrent();
    bof_ = eof_ = false;
    emit rowsChanged();
    emit cursorMoved();
    return true;
}

// Applies the schema's rules before SQL sees the row, and may change it: a null text in a key
// field that is not required becomes an empty text, since the column is NOT NULL. A null number or
// date in the key has no such substitute and is refused.
bool Table::completeRow(std::vector<QVariant>& row)
{
    for (std::size_t i = 0; i < schema_.fields.size(); ++i) {
        const FieldDef& f = schema_.fields[i];
        const bool isKey = std::find(keyFields_.begin(), keyFields_.end(), int(i)) != keyFields_.end();
        // Empty text counts as missing, but 0 and false are values and satisfy a required field.
        const bool empty = row[i].isNull() || (f.type == FieldType::String && row[i].toString().isEmpty());
        if (f.required && empty)
            return fail(QStringLiteral("post: the field %1 needs a value").arg(f.name));
        if (isKey && row[i].isNull()) {
            if (f.type == FieldType::String)
                row[i] = QStringLiteral(""); // an empty text, not a null one
            else
                return fail(QStringLiteral("post: the key field %1 needs a value").arg(f.name));
        }
    }
    return true;
}

bool Table::execStore(QSqlQuery& q, const std::vector<QVariant>& row)
{
    if (q.exec())
        return true;
    // Copied before finish(), which may reset the query's error.
    const QSqlError e = q.lastError();
    q.finish();
    if (isUniqueViolation(e)) {
        QStringList key;
        for (int k : keyFields_)
            key << row[std::size_t(k)].toString();
        return fail(QStringLiteral("key violation: a row with the key (%1) exists already").arg(key.join(QLatin1String(", "))));
    }
    return fail(QStringLiteral("cannot store the row"), sqlError(e));
}

// Adds a row without using the cursor: buffer_ and rowId_ stay on the current row and only
// rowsChanged() is sent. The values must come in schema order, one per field; a null is allowed
// where the field permits it.
bool Table::insertRow(const QVariantList& values)
{
    if (!ensureOpen("insert") || !checkBrowseMode())
        return false;
    if (std::size_t(values.size()) != schema_.fields.size())
        return fail(QStringLiteral("insert: %1 values for %2 fields").arg(values.size()).arg(schema_.fields.size()));
    // This member is reused between calls, so the loop below has to write every element, or a
    // value from the row before would be stored again.
    std::vector<QVariant>& row = insertValues_;
    row.resize(schema_.fields.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const FieldDef& f = schema_.fields[i];
        const QVariant& v = values[qsizetype(i)];
        row[i] = toStored(f, v);
        // toStored() returns an invalid value both for a null and for a value that does not fit.
        // Only the second is an error, so the input is looked at as well; setValue() does the
        // same.
        if (!row[i].isValid() && v.isValid() && !v.isNull())
            return fail(QStringLiteral("%1 is no value for the field %2").arg(v.toString(), f.name));
    }
    if (!completeRow(row))
        return false;
    QSqlQuery& q = stmt(qInsert_);
    for (std::size_t i = 0; i < row.size(); ++i)
        q.bindValue(int(i), row[i]);
    if (!execStore(q, row))
        return false;
    q.finish();
    emit rowsChanged();
    return true;
}

// Drops the unposted values. After append() the cursor returns to the row it stood on before, or
// to the first row if that one is gone; after edit() the row is read again. In Browse state
// nothing happens.
void Table::cancel()
{
    if (state_ == TableState::Insert) {
        // The state changes first because first(), called below, goes through checkBrowseMode(),
        // which would otherwise post or cancel the same row again.
        state_ = TableState::Browse;
        modified_ = false;
        rowId_ = -1;
        if (rowIdBeforeAppend_ >= 0) {
            rowId_ = rowIdBeforeAppend_;
            if (!reloadCurrent()) {
                rowId_ = -1;
                first();
                return;
            }
        } else {
            clearBuffer();
        }
        emit cursorMoved();
    } else if (state_ == TableState::Edit) {
        state_ = TableState::Browse;
        modified_ = false;
        reloadCurrent();
        emit cursorMoved();
    }
}

// In Insert state the new row is not in the file yet, so cancelling it is all the deletion there
// is. An edit is cancelled first, and then the stored row is deleted.
bool Table::deleteRow()
{
    if (!ensureOpen("delete"))
        return false;
    if (state_ == TableState::Insert) {
        cancel();
        return true;
    }
    if (state_ == TableState::Edit)
        cancel();
    if (rowId_ < 0)
        return fail(QStringLiteral("delete: there is no current row"));
    QSqlQuery& d = stmt(qDelete_);
    d.bindValue(0, qint64(rowId_));
    if (!d.exec())
        return fail(QStringLiteral("cannot delete the row"), sqlError(d.lastError()));
    d.finish();
    // The cursor goes to the row after the deleted one, or before it at the end.
    QSqlQuery& n = stmt(qNext_);
    // The row is gone, but rowId_ and keyValues_ still hold its place, and the statement falls
    // back on them. With the keys 10, 20 and 30, deleting 20 leads to 30; deleting 30 leads to 20
    // with the end mark set.
    bindCurrentKey(n);
    if (selectOne(n)) {
        bof_ = eof_ = false;
    } else {
        QSqlQuery& p = stmt(qPrior_);
        bindCurrentKey(p);
        if (selectOne(p)) {
            bof_ = false;
            eof_ = true;
        } else {
            clearBuffer();
            rowId_ = -1;
            bof_ = eof_ = true;
        }
    }
    emit rowsChanged();
    emit cursorMoved();
    return true;
}

// Gives the form kept in the buffer and the file: text cut to its size, whole numbers, 0 or 1 for
// booleans, ISO text for dates, which sorts by time because the year comes first. An invalid
// result means null or "does not fit": 40000 in a SmallInt field exceeds 32767 and gives one.
QVariant Table::toStored(const FieldDef& f, const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    bool ok = true;
    switch (f.type) {
    case FieldType::String: {
        QString s = v.toString().left(f.size);
        if (s.isNull())
            s = QStringLiteral(""); // an empty text, which binds as text, not as null
        return s;
    }
    case FieldType::SmallInt:
    case FieldType::Integer: {
        const qlonglong n = v.toLongLong(&ok);
        const qlonglong lo = f.type == FieldType::SmallInt ? std::numeric_limits<std::int16_t>::min()
                                                           : std::numeric_limits<std::int32_t>::min();
        const qlonglong hi = f.type == FieldType::SmallInt ? std::numeric_limits<std::int16_t>::max()
                                                           : std::numeric_limits<std::int32_t>::max();
        if (!ok || n < lo || n > hi)
            return {};
        return n;
    }
    case FieldType::Float: {
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean: return qlonglong(v.toBool() ? 1 : 0);
    case FieldType::Date: {
        QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString(), Qt::ISODate);
        // A value with a time keeps only its date; this replaces the result of the text parse
        // above.
        if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    }
    return {};
}

// The way back from toStored(). A null stays an invalid value, and so does a stored date that
// cannot be read as ISO text, so callers see both alike.
QVariant Table::fromStored(const FieldDef& f, const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (f.type) {
    case FieldType::String: return v.toString();
    case FieldType::SmallInt:
    case FieldType::Integer: return v.toInt();
    case FieldType::Float: return v.toDouble();
    case FieldType::Boolean: return v.toLongLong() != 0;
    case FieldType::Date: {
        QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    }
    return {};
}

// Reads the buffer and not the file, so during an edit it shows values that are not posted yet. An
// unknown field name gives an invalid value without setting error_.
QVariant Table::value(const QString& field) const
{
    const int i = schema_.fieldIndex(field);
    if (i < 0 || std::size_t(i) >= buffer_.size())
        return {};
    return fromStored(schema_.fields[std::size_t(i)], buffer_[std::size_t(i)]);
}

// These getters turn a null into the type's default, so 0 or false may mean either; isNull() tells
// the difference.
QString Table::stringValue(const QString& field) const { return value(field).toString(); }
std::int32_t Table::intValue(const QString& field) const { return value(field).toInt(); }
double Table::floatValue(const QString& field) const { return value(field).toDouble(); }
bool Table::boolValue(const QString& field) const { return value(field).toBool(); }
QDate Table::dateValue(const QString& field) const { return value(field).toDate(); }

// Empty text counts as null, matching completeRow(), which takes it as missing for a required
// field.
bool Table::isNull(const QString& field) const
{
    const QVariant v = value(field);
    return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Works only between edit() or append() and post() or cancel(). A refused value leaves the old one
// in place. modified_ is set even when the new value equals the old, so the next move posts the
// row.
bool Table::setValue(const QString& field, const QVariant& v)
{
    if (!ensureOpen("set field"))
        return false;
    if (state_ != TableState::Edit && state_ != TableState::Insert)
        return fail(QStringLiteral("set %1: the table is not in edit or insert state").arg(field));
    const int i = schema_.fieldIndex(field);
    if (i < 0)
        return fail(QStringLiteral("there is no field %1").arg(field));
    const FieldDef& f = schema_.fields[std::size_t(i)];
    QVariant s = toStored(f, v);
    if (!s.isValid() && v.isValid() && !v.isNull())
        return fail(QStringLiteral("%1 is no value for the field %2").arg(v.toString(), f.name));
    buffer_[std::size_t(i)] = s;
    modified_ = true;
    return true;
}

// ---------------------------------------------------------------- transactions

bool Table::transaction()
{
    // Only one transaction can run at a time; parts of it are undone through savepoints.
    if (!ensureOpen("transaction"))
        return false;
    if (inTransaction_)
        return fail(QStringLiteral("a transaction is running already"));
    if (!db_.transaction())
        return fail(QStringLiteral("cannot start a transaction"), sqlError(db_.lastError()));
    inTransaction_ = true;
    return true;
}

// A row still being edited is not posted by this and is not part of the commit. When the commit
// fails, inTransaction_ stays set, so the caller can try again or roll back.
bool Table::commit()
{
    if (!inTransaction_)
        return fail(QStringLiteral("commit: no transaction is running"));
    if (!db_.commit())
        return fail(QStringLiteral("cannot commit"), sqlError(db_.lastError()));
    inTransaction_ = false;
    return true;
}

bool Table::rollback()
{
    if (!inTransaction_)
        return fail(QStringLiteral("rollback: no transaction is running"));
    // afterStatement() places the cursor anew only in Browse state, so an open edit is ended
    // first.
    if (state_ != TableState::Browse)
        cancel();
    const bool ok = db_.rollback();
    inTransaction_ = false;
    if (!ok)
        return fail(QStringLiteral("cannot roll back"), sqlError(db_.lastError()));
    // Rows may have vanished or come back, the current one among them.
    afterStatement(true);
    return true;
}

// Keeps each statement prepared under its full text, so using the same savepoint names again costs
// no new prepare. It leaves the bare database message in error_, which the callers wrap with
// fail().
bool Table::execSavepointStatement(const QString& sql)
{
    auto it = keptSavepoints_.find(sql);
    if (it == keptSavepoints_.end()) {
        auto q = std::make_unique<QSqlQuery>(db_);
        if (!q->prepare(sql)) {
            error_ = sqlError(q->lastError());
            return false;
        }
        it = keptSavepoints_.emplace(sql, std::move(q)).first;
    }
    if (!it->second->exec()) {
        error_ = sqlError(it->second->lastError());
        return false;
    }
    return true;
}

// The name goes into the SQL as written, so it must be a plain identifier, and the same one must
// be given to releaseSavepoint() or rollbackToSavepoint().
bool Table::savepoint(const char* name)
{
    if (!inTransaction_)
        return fail(QStringLiteral("savepoint: no transaction is running"));
    if (!execSavepointStatement(QStringLiteral("SAVEPOINT %1").arg(QLatin1String(name))))
        return fail(QStringLiteral("cannot start a part of the transaction"), error_);
    return true;
}

// Ends the part and keeps its changes, which still depend on the commit of the whole transaction.
bool Table::releaseSavepoint(const char* name)
{
    if (!inTransaction_ || !execSavepointStatement(QStringLiteral("RELEASE %1").arg(QLatin1String(name))))
        return fail(QStringLiteral("cannot end a part of the transaction"), inTransaction_ ? error_ : QString());
    return true;
}

bool Table::rollbackToSavepoint(const char* name)
{
    if (!inTransaction_)
        return fail(QStringLiteral("rollback to a savepoint: no transaction is running"));
    if (state_ != TableState::Browse)
        cancel();
    // ROLLBACK TO undoes the changes but leaves the savepoint standing; the RELEASE after it takes
    // it away, so the caller must not release it again.
    const bool ok = execSavepointStatement(QStringLiteral("ROLLBACK TO %1").arg(QLatin1String(name)))
        && execSavepointStatement(QStringLiteral("RELEASE %1").arg(QLatin1String(name)));
    if (!ok)
        return fail(QStringLiteral("cannot undo a part of the transaction"), error_);
    afterStatement(true);
    return true;
}

// The table owns the returned query, and the pointer is valid until the table is closed. The same
// text gives the same object with its earlier result finished, so two loops over one statement
// cannot be nested. A null return leaves the reason in error_.
TableQuery* Table::keptQuery(const QString& statement)
{
    auto it = kept_.find(statement);
    if (it != kept_.end()) {
        it->second->finish();
        return it->second.get();
    }
    auto q = std::make_unique<TableQuery>(*this);
    if (!q->prepare(statement)) {
        error_ = q->errorText();
        return nullptr;
    }
    return kept_.emplace(statement, std::move(q)).first->second.get();
}

// Brings the cursor in line after a change made without it, by a TableQuery or a rollback. During
// an edit or insert the buffer is left alone, and only the signals are sent.
void Table::afterStatement(bool changedRows)
{
    if (!changedRows)
        return;
    if (state_ == TableState::Browse) {
        if (rowId_ >= 0 && !reloadCurrent()) {
            // The current row is gone: the next row after its key, else the last.
            QSqlQuery& n = stmt(qNext_);
            bindCurrentKey(n);
            // With the keys 10, 20 and 30 and the cursor on 20, a statement that deletes 20 moves
            // it to 30; one that deletes 20 and 30 moves it to 10.
            if (!selectOne(n) && !selectOne(stmt(qLast_))) {
                clearBuffer();
                rowId_ = -1;
                bof_ = eof_ = true;
            }
        } else if (rowId_ < 0) {
            // The table had no current row, but the statement may have added some.
            if (selectOne(stmt(qFirst_)))
                bof_ = true, eof_ = false;
        }
    }
    emit rowsChanged();
    emit cursorMoved();
}

// ---------------------------------------------------------------- TableQuery

TableQuery::TableQuery(Table& table) : table_(&table) { table_->registerQuery(this); }

// table_ is null when the table was destroyed first; there is then nothing to unregister from.
TableQuery::~TableQuery()
{
    q_.reset();
    if (table_)
        table_->unregisterQuery(this);
}

// Called when the connection goes away. The column data belongs to the dropped statement and goes
// with it; table_ stays, so prepare() works again once the table is open.
void TableQuery::detach()
{
    q_.reset();
    columnFields_.clear();
    columnNames_.clear();
    columnsKnown_ = false;
}

// Replaces every {table} by the quoted table name: SELECT * FROM {table} becomes SELECT * FROM
// "Items" for a table Items. An earlier statement and its column data are dropped first, even if
// the new text is refused.
bool TableQuery::prepare(const QString& statement)
{
    error_.clear();
    q_.reset();
    columnFields_.clear();
    columnNames_.clear();
    columnsKnown_ = false;
    if (!table_ || !table_->isOpen()) {
        error_ = QStringLiteral("the table of the statement is not open");
        return false;
    }
    QString sql = statement;
    sql.replace(QLatin1String("{table}"), table_->sqlName());
    q_ = std::make_unique<QSqlQuery>(table_->db_);
    q_->setForwardOnly(true);
    if (!q_->prepare(sql)) {
        error_ = sqlError(q_->lastError());
        logLine(QStringLiteral("statement on %1 refused: %2").arg(table_->path_, error_));
        return false;
    }
    return true;
}

// Dates and booleans are turned into the form that toStored() writes, so that comparisons with
// stored fields match; other types are bound unchanged. An invalid date binds as null. Without a
// prepared statement the call does nothing.
void TableQuery::bind(const QString& name, const QVariant& value)
{
    if (!q_)
        return;
    QVariant v = value;
    if (v.typeId() == QMetaType::QDate)
        v = v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
    else if (v.typeId() == QMetaType::Bool)
        v = qlonglong(v.toBool() ? 1 : 0);
    q_->bindValue(name, v);
}

// Runs the statement with the values bound so far. A select leaves its rows to next(); any other
// statement reports to the table at once, which can move the table's cursor and send its signals
// before this returns.
bool TableQuery::exec()
{
    error_.clear();
    if (!q_ || !table_ || !table_->isOpen()) {
        error_ = QStringLiteral("the statement is not prepared or its table is closed");
        return false;
    }
    if (!q_->exec()) {
        error_ = sqlError(q_->lastError());
        logLine(QStringLiteral("statement on %1 failed: %2").arg(table_->path_, error_));
        return false;
    }
    select_ = q_->isSelect();
    if (select_) {
        // The result's columns are the statement's: read once per prepare.
        if (!columnsKnown_) {
            // Result columns are matched to fields by name. One that matches none, such as
            // count(*), gets -1, and convert() passes its values through as they come.
            const QSqlRecord r = q_->record();
            columnFields_.clear();
            columnNames_.clear();
            for (int i = 0; i < r.count(); ++i) {
                columnNames_ << r.fieldName(i);
                columnFields_.push_back(table_->schema_.fieldIndex(r.fieldName(i)));
            }
            columnsKnown_ = true;
        }
    } else {
        // A count of -1 means that the driver does not know, and is treated as a change.
        table_->afterStatement(q_->numRowsAffected() != 0);
    }
    return true;
}

bool TableQuery::next() { return q_ && select_ && q_->next(); }

// With this, a Boolean field selected by its name reads as true or false, while the same value
// under another alias stays 0 or 1.
QVariant TableQuery::convert(int column, const QVariant& v) const
{
    if (column < 0 || std::size_t(column) >= columnFields_.size() || columnFields_[std::size_t(column)] < 0)
        return v;
    return table_->fromStored(table_->schema_.fields[std::size_t(columnFields_[std::size_t(column)])], v);
}

QVariant TableQuery::value(int column) const
{
    if (!q_)
        return {};
    return convert(column, q_->value(column));
}

QVariant TableQuery::value(const QString& column) const
{
    if (!q_)
        return {};
    // The names are known only after a select has run through exec(); before that the query's own
    // record is asked.
    if (!columnsKnown_) {
        const int i = q_->record().indexOf(column);
        return i < 0 ? QVariant() : convert(i, q_->value(i));
    }
    int i = -1;
    // If two columns share a name, the first one is taken.
    for (qsizetype c = 0; c < columnNames_.size() && i < 0; ++c)
        if (columnNames_[c].compare(column, Qt::CaseInsensitive) == 0) // as QSqlRecord::indexOf
            i = int(c);
    return i < 0 ? QVariant() : convert(i, q_->value(i));
}

int TableQuery::columnCount() const { return q_ ? q_->record().count() : 0; }

QString TableQuery::columnName(int column) const { return q_ ? q_->record().fieldName(column) : QString(); }

int TableQuery::rowsAffected() const { return q_ ? q_->numRowsAffected() : -1; }

// Ends the result and frees its read lock on the file, but keeps the statement prepared for
// another exec().
void TableQuery::finish()
{
    if (q_)
        q_->finish();
}

} // namespace platform
