#pragma once
// Tables of the program: one SQLite database file per table, at the path the caller
// names, holding one table with the fields and the primary index the caller defines.
// A Table is a cursor over its rows in primary-index order with one row buffer, used the
// way the program has always used its tables: open, find by key, append / edit / post /
// cancel, first / next / end of table. Statements go through TableQuery, whose values are
// always bound parameters.
//
// Nothing here throws: operations return false (or an empty value) and errorText() tells
// why, in words fit for the log and for a message to the user.
#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QSqlQuery;

namespace platform {

enum class FieldType {
    String,   // text of at most `size` characters; longer values are cut
    SmallInt, // signed 16-bit
    Integer,  // signed 32-bit
    Float,    // double
    Boolean,
    Date,     // a calendar day (stored as yyyy-MM-dd)
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          // characters; String only
    bool required = false; // post refuses a row without a value (an empty text counts as none)
};

struct TableSchema {
    QString name;                 // name of the table inside its file: a constant of the program
    std::vector<FieldDef> fields; // in this order
    QString primaryIndexName;     // name of the unique primary index
    QStringList primaryKey;       // its fields, in order; rows are ordered by them

    int fieldIndex(const QString& field) const; // -1 when there is no such field
};

enum class TableState { Inactive, Browse, Edit, Insert };

// Name of a state the way the time-management window shows it: "dsinactive",
// "dsbrowse", "dsedit", "dsinsert".
QString tableStateName(TableState state);

class TableQuery;

class Table : public QObject {
    Q_OBJECT
public:
    explicit Table(TableSchema schema, QObject* parent = nullptr);
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const TableSchema& schema() const { return schema_; }
    // The table's file. Changing it closes the table.
    void setPath(const QString& path);
    const QString& path() const { return path_; }
    bool fileExists() const;

    // --- the file -------------------------------------------------------------------
    // Creates the file anew (an existing file of that path is replaced) with the schema's
    // fields and primary index. The table is closed afterwards.
    bool createTable();
    // Closes the table and removes its file. True also when there was no file.
    bool deleteTable();
    // Opens an existing file. Refused with a clear error when the file is missing, is not
    // a database, fails SQLite's integrity check (a damaged file), holds a trigger or a view
    // (objects the program never makes), or holds no table of this name with exactly the
    // schema's fields. The file's schema is not trusted (trusted_schema off). The cursor
    // is on the first row.
    bool open();
    void close(); // pending changes are cancelled
    // After open: why the primary index could not be made again when it was missing
    // (empty when the index is there).
    QString indexError() const { return indexError_; }
    bool isOpen() const { return state_ != TableState::Inactive; }
    // Removes every row.
    bool emptyTable();
    // Copies every row of source (open, with the same fields) into this table, after
    // removing the rows this table had. One transaction: all rows or none.
    bool copyRowsFrom(Table& source);

    // --- the cursor -----------------------------------------------------------------
    // Every move first posts a changed row in edit or insert state (or cancels an
    // unchanged one); when that post fails the cursor stays and the move returns false.
    bool first();
    bool last();
    bool next();  // at the last row: eof() becomes true and the cursor stays
    bool prior(); // at the first row: bof() becomes true and the cursor stays
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool hasRow() const { return rowId_ >= 0 || state_ == TableState::Insert; }
    std::int64_t rowCount();
    // The first row whose first values.size() key fields equal values. Not found: the
    // cursor does not move and the result is false.
    bool findKey(const QVariantList& values);
    // The first row whose key fields are at least values (compared field by field);
    // when there is none, the last row with eof() true. False when the table is empty or
    // no row is at least values.
    bool findNearest(const QVariantList& values);
    // The row of a row id (from rowId() or the grid model). False when it is gone.
    bool gotoRowId(std::int64_t rowId);
    // The named fields of every row in key order, read by one statement (for walks that
    // look up many rows). The cursor does not move. False, with errorText(), when a field
    // is unknown or the table cannot be read.
    bool readAllRows(const QStringList& fields, std::vector<QVariantList>& rows);
    std::int64_t rowId() const { return rowId_; } // -1 when on no stored row

    // --- the row buffer -------------------------------------------------------------
    TableState state() const { return state_; }
    bool append();    // a new, empty row buffer in insert state
    bool edit();      // the current row into edit state
    bool post();      // stores the buffer; the cursor is then on the stored row
    // Adds a row of values, one for each field in the schema's order and taken as
    // setValue takes them, by the statement post() stores an appended row with, and leaves
    // the cursor where it is: for entering many rows at once. Refused, with errorText(),
    // as post() refuses a row.
    bool insertRow(const QVariantList& values);
    void cancel();    // drops the changes; an appended row is forgotten
    bool deleteRow(); // removes the current row; the cursor goes to the next (or prior) row
    bool isModified() const { return modified_; }

    QVariant value(const QString& field) const; // invalid when null or unknown
    QString stringValue(const QString& field) const;
    std::int32_t intValue(const QString& field) const;
    double floatValue(const QString& field) const;
    bool boolValue(const QString& field) const;
    QDate dateValue(const QString& field) const;
    bool isNull(const QString& field) const; // no value; an empty text counts as none
    // Sets a field of the buffer (edit or insert state only). Texts longer than the field
    // are cut to its size, so what a field holds is what value() reads back; numbers
    // outside the field's range are refused. A null QVariant clears the field.
    bool setValue(const QString& field, const QVariant& v);

    // --- transactions ---------------------------------------------------------------
    bool transaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return inTransaction_; }
    // A part of the running transaction that can be undone alone (an SQL savepoint; the
    // name is a constant of the program). Rolling back to it undoes the part and ends it.
    bool savepoint(const char* name);
    bool releaseSavepoint(const char* name);
    bool rollbackToSavepoint(const char* name);

    QString errorText() const { return error_; }

    // A statement kept prepared while the table is open, by its text: the first call
    // prepares it, later ones give the same statement again, its last result released (a
    // caller running the same statements over and over pays for the preparing once).
    // Bind every value anew before exec. nullptr, with errorText(), when it cannot be
    // prepared. Closing the table drops the kept statements.
    TableQuery* keptQuery(const QString& statement);

    // The table's name quoted for a statement.
    QString sqlName() const;

signals:
    // Rows were added, changed or removed (by the cursor or by a statement), or the
    // table was opened or closed.
    void rowsChanged();
    // The cursor is on another row, or the current row was reloaded.
    void cursorMoved();

private:
    friend class TableQuery;

    bool fail(const QString& what, const QString& detail = {});
    bool ensureOpen(const char* op);
    bool checkBrowseMode();
    bool loadRow(QSqlQuery& q, int firstColumn);
    // Binds the current row's stored key values and row id to a neighbour statement.
    void bindCurrentKey(QSqlQuery& q) const;
    // Moves to the row the neighbour statement q finds from the current row; at the end
    // the cursor stays and endMark is set.
    bool stepFrom(QSqlQuery& q, bool& endMark);
    bool selectOne(QSqlQuery& q);
    bool reloadCurrent();
    void clearBuffer();
    // The file passes SQLite's integrity check and holds no trigger or view.
    bool checkFile();
    bool validateSchema();
    // The rollback journal and commits that are on the disk when they return.
    bool setDurable();
    bool prepareStatements();
    // The required and key fields of a row about to be stored: an empty key text is
    // stored as an empty text; a missing value fails.
    bool completeRow(std::vector<QVariant>& row);
    // Runs a statement that stores row; a key violation fails naming the key.
    bool execStore(QSqlQuery& q, const std::vector<QVariant>& row);
    QSqlQuery& stmt(std::unique_ptr<QSqlQuery>& q);
    QVariant toStored(const FieldDef& f, const QVariant& v) const;
    QVariant fromStored(const FieldDef& f, const QVariant& v) const;
    QString keyOrder(bool descending) const;
    QString keyTuple() const;
    QString primaryIndexStatement() const;
    QString placeholders(int n) const;
    QString fieldList() const;
    void afterStatement(bool changedRows);
    void registerQuery(TableQuery* q) { queries_.insert(q); }
    void unregisterQuery(TableQuery* q) { queries_.erase(q); }
    void closeConnection();

    TableSchema schema_;
    std::vector<int> keyFields_; // indices into schema_.fields
    QString path_;
    QString connection_;
    QSqlDatabase db_;
    TableState state_ = TableState::Inactive;
    std::vector<QVariant> buffer_;    // values of the current row (or the row being edited)
    std::vector<QVariant> insertValues_; // insertRow's stored values, kept for their storage
    std::vector<QVariant> keyValues_; // stored key values of the current row
    std::int64_t rowId_ = -1;
    std::int64_t rowIdBeforeAppend_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
    bool inTransaction_ = false;
    QString error_;
    QString indexError_;
    std::set<TableQuery*> queries_;

    std::unique_ptr<QSqlQuery> qFirst_, qLast_, qNext_, qPrior_, qByRowId_, qInsert_, qUpdate_,
        qDelete_, qCount_;
    // The find statements on the first n key fields, [n - 1], prepared on first use and
    // kept while the table is open: a find costs one execution, not a prepare as well.
    std::vector<std::unique_ptr<QSqlQuery>> qFindKey_, qFindNearest_;
    QSqlQuery* findStatement(bool nearest, int keyValues);
    std::map<QString, std::unique_ptr<TableQuery>> kept_;
    // The savepoint statements (SAVEPOINT, RELEASE, ROLLBACK TO) by their text.
    std::map<QString, std::unique_ptr<QSqlQuery>> keptSavepoints_;
    bool execSavepointStatement(const QString& sql);
};

// A statement on a table's file. "{table}" in the text stands for the table's quoted
// name; values go in only through bind(), never into the text.
//
//     TableQuery q(register);
//     q.prepare("SELECT * FROM {table} WHERE VcOXA = :serial AND Nasmazani = :valid");
//     q.bind(":serial", serial); q.bind(":valid", "NE");
//     q.exec();
//     while (q.next()) ... q.value("Identifikace") ...
//
// Column values of the table's fields come back in their field type (a Date field as a
// QDate). A statement that changes rows tells the table, which reloads its current row.
// A query must not be used after its table is closed (it then fails with an error).
class TableQuery {
public:
    explicit TableQuery(Table& table);
    ~TableQuery();
    TableQuery(const TableQuery&) = delete;
    TableQuery& operator=(const TableQuery&) = delete;

    bool prepare(const QString& statement);
    // name with its colon, ":serial". A QDate binds as the text the table stores.
    void bind(const QString& name, const QVariant& value);
    bool exec();
    bool next();
    QVariant value(int column) const;
    QVariant value(const QString& column) const;
    int columnCount() const;
    QString columnName(int column) const;
    int rowsAffected() const;
    void finish(); // releases the result
    QString errorText() const { return error_; }

private:
    friend class Table;
    void detach(); // the table closes
    QVariant convert(int column, const QVariant& v) const;

    Table* table_;
    std::unique_ptr<QSqlQuery> q_;
    std::vector<int> columnFields_; // schema field index of each result column, or -1
    QStringList columnNames_;       // the result's column names
    bool columnsKnown_ = false;     // the two above are read (once per prepare)
    bool select_ = false;
    QString error_;
};

} // namespace platform
