/*
 * Keeps a table of serials and identifications in which a serial is to have one valid row, while
 * its earlier rows stay as history. Reads go through fetchRows, which turns a selection and an
 * order into a statement; RunRegisterQuery puts the result in browseRows_, where the lookups and
 * the browse page find it. Changes that decide which row is valid run inside changeInTransaction.
 * The lookup of a serial leaves its station, transformer text and battery date in the Saved
 * fields, and insertValidRow copies them, so that lookup has to come first. The edit page and the
 * services share one table cursor, so a service drops pending edits before it appends.
 */
#include "store/ident_register.h"

#include "store/serial_input.h"

#include "platform/clock.h"
#include "platform/log.h"
#include "core/calendar.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <QLocale>
#include <QRegularExpression>
#include <utility>

using platform::FieldType;
using platform::TableQuery;
using platform::TableSchema;
using platform::TableState;
using namespace platform; // message kinds, buttons and modal results

namespace {

const QString fSerial = QStringLiteral("VcOXA");
const QString fIdent = QStringLiteral("Identifikace");
const QString fDate = QStringLiteral("Datum");
const QString fDiscarded = QStringLiteral("Nasmazani");
const QString fStation = QStringLiteral("Stanice");
const QString fTrafo = QStringLiteral("Trafo");
const QString fPlatny = QStringLiteral("Platny");
const QString fBattery = QStringLiteral("Vymenabaterie");

// The width of the column and the length to which cutIdent trims texts. Padding in
// PadIdentificationText fills up to the same length, so changing the number also changes how
// padded serials are stored.
constexpr int kIdentSize = 20;

// The two searches for a row of today answer with this text for a hit and with an empty one
// otherwise. SaveRegisterEntry tests only for emptiness.
const QString kFound = QStringLiteral("NALEZENA");

// The register and its backup get their structure from this one place and differ only in the table
// name, so a field added here reaches both.
TableSchema registerSchema(const QString& tableName)
{
    return TableSchema{
        tableName,
        {
            {fSerial, FieldType::Integer},
            {fIdent, FieldType::String, kIdentSize},
            {fDate, FieldType::Date},
            {fDiscarded, FieldType::String, 3},
            {fStation, FieldType::String, 20},
            {fTrafo, FieldType::String, 20},
            {fPlatny, FieldType::Boolean},
            {fBattery, FieldType::Date},
        },
        QStringLiteral("ident"),
        {fSerial, fIdent, fDate},
    };
}

QString valid() { return QString::fromLatin1(kRowValid); }
QString history() { return QString::fromLatin1(kRowHistory); }
// The row states are the program's own constants and stand in the statements' texts: a
// value bound where the valid rows' partial index has its condition would make SQLite
// prepare the statement again at every run, without that index.
const QString kIsValid = QStringLiteral("\"Nasmazani\" = '%1'").arg(QLatin1String(kRowValid));
const QString kIsHistory = QStringLiteral("\"Nasmazani\" = '%1'").arg(QLatin1String(kRowHistory));

// Texts are cut before they are compared as well as before they are stored. A typed text of 25
// characters is stored as its first 20, and a search for all 25 would miss that row.
QString cutIdent(const QString& s) { return s.left(kIdentSize); }

// A column list in the order the browse query shows its fields.
const QString kSelectRows = QStringLiteral(
    "SELECT rowid, \"VcOXA\", \"Nasmazani\", \"Identifikace\", \"Datum\", \"Vymenabaterie\", "
    "\"Stanice\", \"Trafo\", \"Platny\" FROM {table}");

RegisterRow readRow(const TableQuery& q)
{
    RegisterRow r;
    // The row id is read by position, so it must stay the first column of kSelectRows. The other
    // columns are read by name and may change places.
    r.rowId = q.value(0).toLongLong();
    r.serial = q.value(fSerial).toInt();
    r.identification = q.value(fIdent).toString();
    r.date = q.value(fDate).toDate();
    r.discarded = q.value(fDiscarded).toString();
    r.station = q.value(fStation).toString();
    r.trafo = q.value(fTrafo).toString();
    const QVariant p = q.value(fPlatny);
    // A null in the column leaves the member as RegisterRow made it, which keeps "not set" apart
    // from a stored false.
    if (p.isValid() && !p.isNull())
        r.platny = p.toBool();
    r.batteryDate = q.value(fBattery).toDate();
    return r;
}

// The begins-with pattern for LIKE with '\' as escape character: the typed text matches
// itself only, '%' and '_' included.
QString likePrefixPattern(const QString& text)
{
    // For example, the typed text A_1 becomes A\_1%, so the underscore stands for itself and only
    // the added percent sign is a wildcard. A typed backslash is doubled in the same way.
    QString p;
    p.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            p += QLatin1Char('\\');
        p += c;
    }
    return p + QLatin1Char('%');
}

// A transaction on the register's file that is rolled back unless committed.
// One change: a transaction of its own, or inside a change group a savepoint of the
// group's transaction.
class Transaction {
public:
    Transaction(platform::Table& t, bool nested) : t_(t), nested_(nested)
    {
        // A plain BEGIN fails in SQLite while a transaction is open, so a change inside a group
        // takes a savepoint. The caller has to ask started() before it changes anything.
        started_ = nested_ ? t_.savepoint(kSavepoint) : t_.transaction();
    }
    // Leaving the scope early, by a return or an exception, undoes the change. If the start failed
    // there is nothing of its own to undo, and a group around it is left alone.
    ~Transaction()
    {
        if (started_ && !done_)
            undo();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool started() const { return started_; }
    bool commit()
    {
        // Marked as done before the attempt, because a failed commit is undone right here and the
        // destructor must not undo a second time.
        done_ = true;
        if (nested_ ? t_.releaseSavepoint(kSavepoint) : t_.commit())
            return true;
        // The error text is taken before the rollback, since the rollback is a statement of its
        // own and could replace it.
        const QString e = t_.errorText();
        undo();
        error_ = e;
        return false;
    }
    // Rolls back now and gives the error that made the change fail.
    QString abandon(const QString& error)
    {
        // After a failed commit() this does nothing, as that has already rolled back; abandon()
        // then only hands the error through.
        if (started_ && !done_)
            undo();
        done_ = true;
        return error;
    }
    QString error() const { return error_; }

private:
    static constexpr const char* kSavepoint = "register_change";
    void undo()
    {
        // Inside a group only this change is taken back, and the group's earlier changes stay.
        // Outside a group the whole transaction goes.
        if (nested_)
            t_.rollbackToSavepoint(kSavepoint);
        else
            t_.rollback();
    }

    platform::Table& t_;
    bool nested_ = false;
    bool started_ = false;
    bool done_ = false;
    QString error_;
};

// The ask page used when no window is there: it holds the texts and answers Cancel.
class HeadlessAskPage final : public RegisterAskPage {
public:
    explicit HeadlessAskPage(IdentRegister& reg) : reg_(reg) {}
    void showAskPage(const QString&) override {}
    void setAskSerialText(const QString& t) override { serial_ = t; }
    QString askSerialText() const override { return serial_; }
    void setAskIdentificationText(const QString& t) override { ident_ = t.left(kIdentSize); }
    QString askIdentificationText() const override { return ident_; }
    void setAskDateText(const QString&) override {}
    void focusAskIdentification() override {}
    // The answer comes at once: askPageCancel pads the serial's text held here and stores it as
    // the identification. The serial text must therefore be set before this call, as
    // RegisterAskIdentification does.
    void execAskPage() override { reg_.askPageCancel(); }

private:
    IdentRegister& reg_;
    QString serial_;
    QString ident_;
};

} // namespace

TableSchema RegisterTableSchema() { return registerSchema(QStringLiteral("ident")); }
TableSchema RegisterBackupTableSchema() { return registerSchema(QStringLiteral("identbak")); }

IdentRegister::IdentRegister(const QString& programFolder, QObject* parent)
    : QObject(parent), programFolder_(programFolder),
      table_(std::make_unique<platform::Table>(RegisterTableSchema(), this))
{
}

IdentRegister::~IdentRegister() = default;

QString IdentRegister::registerPath() const { return programFolder_ + QLatin1String(kRegisterFileName); }

QDate IdentRegister::today() const { return platform::appClock().now().date(); }

void IdentRegister::showFailure(const QString& detail)
{
    platform::logLine(QStringLiteral("identification register: %1").arg(detail));
    ShowMessageBox(lt(492) + QLatin1Char('\n') + detail, mkError, mbOK);
}

void IdentRegister::showKeyExists(std::int32_t serial, const QString& identification, const QDate& date)
{
    // The identification and the date go in with one arg call, which fills both places in a single
    // pass. With separate calls, a typed identification containing "%3" would have the date
    // written into it.
    platform::logLine(QStringLiteral("identification register: the row %1 / %2 / %3 exists already")
                          .arg(serial)
                          .arg(identification, date.toString(Qt::ISODate)));
    ShowMessageBox(lt(491) + QLatin1Char('\n') + QString::number(serial) + QStringLiteral(" - ") + identification
                       + QStringLiteral(" - ") + date.toString(QStringLiteral("dd.MM.yyyy")),
                   mkError, mbOK);
}

void IdentRegister::dropPending()
{
    // In other states there is nothing to cancel, so callers may use this without looking at the
    // state first.
    if (table_->state() == TableState::Edit || table_->state() == TableState::Insert)
        table_->cancel();
}

// ------------------------------------------------------------------ the file

bool IdentRegister::OpenRegisterTable()
{
    // The table is closed before it gets its path, so calling this again reopens the register from
    // the start. A missing file is created empty; only a failure to create or open makes the
    // result false.
    table_->close();
    table_->setPath(registerPath());
    if (!table_->fileExists() && !table_->createTable()) {
        showFailure(table_->errorText());
        return false;
    }
    if (!table_->open()) {
        showFailure(table_->errorText());
        return false;
    }
    // The unique primary index, and the one that holds every serial to one valid row.
    // A file that lacks them gets them; when rows break them, the indexes are rebuilt
    // once and tried again.
    auto ensureIndexes = [this]() {
        // The second index covers valid rows only: a serial may have any number of history rows,
        // but a second valid one is refused. Its condition is written out here and has to name the
        // same state as kRowValid, otherwise it would guard the wrong rows.
        const QString statements[] = {
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"key_ident\" ON {table} "
                           "(\"VcOXA\", \"Identifikace\", \"Datum\")"),
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"valid_ident\" ON {table} (\"VcOXA\") "
                           "WHERE \"Nasmazani\" = 'NE'"),
        };
        // Both statements are tried even when the first fails, so rows that break one index do not
        // cost the file the other.
        bool ok = true;
        for (const QString& s : statements) {
            TableQuery q(*table_);
            if (!q.prepare(s) || !q.exec()) {
                platform::logLine(QStringLiteral("identification register: index not made: %1").arg(q.errorText()));
                ok = false;
            }
        }
        return ok;
    };
    if (!ensureIndexes()) {
        {
            // The query has a block of its own so that it is gone before the indexes are tried
            // again. Its result is not looked at, because the second ensureIndexes call shows
            // whether it helped.
            TableQuery q(*table_);
            if (q.prepare(QStringLiteral("REINDEX {table}")))
                q.exec();
        }
        // Rows that still break an index lead to a message, not to a refusal: the register stays
        // open. One valid row per serial is then not enforced by the file, which is why validRowIs
        // counts the rows it finds.
        if (!ensureIndexes())
            ShowMessageBox(lt(490), mkError, mbOK);
    }
    return true;
}

// ------------------------------------------------------------------ queries

bool IdentRegister::selectionClause(const RegisterSelection& s, QString& where) const
{
    // Only the text of the condition is made here, with named placeholders for the values.
    // fetchRows looks for those names in the finished statement and binds what it finds, so a new
    // placeholder needs a matching bind there.
    switch (s.kind) {
    case RegisterSelection::All: where.clear(); return true;
    case RegisterSelection::Valid: where = kIsValid; return true;
    case RegisterSelection::History: where = kIsHistory; return true;
    case RegisterSelection::ValidOfSerial:
        where = kIsValid + QStringLiteral(" AND \"VcOXA\" = :serial");
        return true;
    case RegisterSelection::ValidOfIdentification:
        // Identifications that differ only in trailing blanks are the same one (the index
        // table keeps its keys without them).
        where = kIsValid + QStringLiteral(" AND rtrim(\"Identifikace\", ' ') = rtrim(:text, ' ')");
        return true;
    case RegisterSelection::ValidIdentificationBeginning:
    case RegisterSelection::IdentificationBeginning:
        // LIKE narrows the rows; the comparison of the beginning keeps the match exact
        // (LIKE itself ignores the case of ASCII letters).
        where = QStringLiteral("\"Identifikace\" LIKE :pattern ESCAPE '\\' "
                               "AND substr(\"Identifikace\", 1, length(:prefix)) = :prefix2");
        if (s.kind == RegisterSelection::ValidIdentificationBeginning)
            where = kIsValid + QStringLiteral(" AND ") + where;
        return true;
    case RegisterSelection::RowsOfSerial: where = QStringLiteral("\"VcOXA\" = :serial"); return true;
    // The comparison is strict, and a null date satisfies no comparison in SQL. Rows without a
    // battery date are therefore not selected.
    case RegisterSelection::ValidBatteryBefore:
        where = kIsValid + QStringLiteral(" AND \"Vymenabaterie\" < :date");
        return true;
    }
    return false;
}

bool IdentRegister::fetchRows(const RegisterSelection& s, RegisterOrder order, std::vector<RegisterRow>& rows)
{
    // Emptied before anything can fail, so after an error the caller holds no rows of an earlier
    // query. Failures are reported to the user in here, and callers only need to stop.
    rows.clear();
    if (!table_->isOpen()) {
        showFailure(QStringLiteral("the register is not open"));
        return false;
    }
    QString where;
    selectionClause(s, where);
    QString sql = kSelectRows;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // None sorts like the order by serial. Callers that take the first row rely on this: it is the
    // one with the lowest serial. The row id at the end settles ties, so the sequence does not
    // change between runs.
    sql += order == RegisterOrder::ByIdentification
        ? QStringLiteral(" ORDER BY \"Identifikace\", \"VcOXA\", \"Datum\", rowid")
        : QStringLiteral(" ORDER BY \"VcOXA\", \"Identifikace\", \"Datum\", rowid");

    // Values are bound and not written into the text, so one statement text serves all serials and
    // can be kept for the next call.
    TableQuery* kept = table_->keptQuery(sql);
    if (!kept) {
        showFailure(table_->errorText());
        return false;
    }
    TableQuery& q = *kept;
    if (sql.contains(QLatin1String(":serial")))
        q.bind(QStringLiteral(":serial"), s.serial);
    if (sql.contains(QLatin1String(":text")))
        q.bind(QStringLiteral(":text"), cutIdent(s.text));
    // For this selection the text member carries a date in ISO form, as QueryBatteryNotReplaced
    // writes it; another format would give an invalid date here.
    if (sql.contains(QLatin1String(":date")))
        q.bind(QStringLiteral(":date"), QDate::fromString(s.text, Qt::ISODate));
    if (sql.contains(QLatin1String(":pattern"))) {
        q.bind(QStringLiteral(":pattern"), likePrefixPattern(s.text));
        // The condition uses the typed text twice, under two placeholder names, and both must get
        // the same value.
        q.bind(QStringLiteral(":prefix"), s.text);
        q.bind(QStringLiteral(":prefix2"), s.text);
    }
    if (!q.exec()) {
        showFailure(q.errorText());
        return false;
    }
    while (q.next())
        rows.push_back(readRow(q));
    // Ends the read now. A kept statement outlives this call and could otherwise hold its read on
    // the file open.
    q.finish();
    return true;
}

bool IdentRegister::RunRegisterQuery(bool warnIfEmpty)
{
    const bool ok = fetchRows(BrowseFilter, BrowseOrder, browseRows_);
    // The warning is for a query that ran and found nothing. After a failure the user has already
    // had a message, but the signal below is still sent, with 0 rows, so the view is emptied as
    // well.
    if (ok && warnIfEmpty && browseRows_.empty())
        ShowMessageBox(lt(535) + QStringLiteral("  "), mkWarning, mbOK);
    emit browseQueryRefilled(int(browseRows_.size()));
    return ok;
}

bool IdentRegister::QueryBatteryNotReplaced(int days)
{
    const QDate t = today();
    DateTimeParts parts{};
    parts.Year = std::uint16_t(t.year());
    parts.Month = std::uint16_t(t.month());
    parts.Day = std::uint16_t(t.day());
    vseocase day(parts);
    day.StepBackDays(days);
    // The selection is a local one and BrowseFilter keeps its value, so the next RunRegisterQuery
    // goes back to the earlier selection. If stepping back gives 10 March, a battery dated 9 March
    // is listed and one dated 10 March is not.
    RegisterSelection s;
    s.kind = RegisterSelection::ValidBatteryBefore;
    s.text = QDate(day.Year, day.Month, day.Day).toString(Qt::ISODate);
    const bool ok = fetchRows(s, RegisterOrder::None, browseRows_);
    if (ok && browseRows_.empty())
        ShowMessageBox(lt(535) + QStringLiteral("  "), mkWarning, mbOK);
    emit browseQueryRefilled(int(browseRows_.size()));
    return ok;
}

std::optional<RegisterRow> IdentRegister::validRowOf(std::int32_t serial)
{
    std::vector<RegisterRow> rows;
    // A serial without a valid row and a failed query both give nullopt; only the failure has
    // shown a message. The rows go into a local list, so the browse page's rows are not disturbed.
    if (!fetchRows({RegisterSelection::ValidOfSerial, serial, {}}, RegisterOrder::None, rows) || rows.empty())
        return std::nullopt;
    return rows.front();
}

bool IdentRegister::keyExists(std::int32_t serial, const QString& identification, const QDate& date,
                              std::int64_t exceptRowId)
{
    // A row about to be rewritten is left out by its row id, because it would otherwise collide
    // with itself when its key stays the same. Row states play no part: a history row with the
    // same serial, identification and date counts too.
    TableQuery* kept = table_->keptQuery(QStringLiteral("SELECT count(*) FROM {table} WHERE \"VcOXA\" = :serial "
                                                       "AND \"Identifikace\" = :ident AND \"Datum\" = :date AND rowid <> :except"));
    if (!kept)
        return false;
    TableQuery& q = *kept;
    q.bind(QStringLiteral(":serial"), serial);
    q.bind(QStringLiteral(":ident"), cutIdent(identification));
    q.bind(QStringLiteral(":date"), date);
    q.bind(QStringLiteral(":except"), qint64(exceptRowId));
    const bool found = q.exec() && q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    return found;
}

// ------------------------------------------------------------------ lookups

QString IdentRegister::RegisterLookupSerial(std::int32_t serial, bool keepSerialText)
{
    // The state tells the caller how the search ended: 0 for an identification, 1 for no valid
    // row, 2 for a row whose identification is empty or only repeats the serial.
    // RegisterAskIdentification reads it later. The lookup also replaces the browse page's
    // selection and rows.
    RegisterLookupState = 0;
    BrowseFilter = {RegisterSelection::ValidOfSerial, serial, {}};
    BrowseOrder = RegisterOrder::None;
    RunRegisterQuery(false);
    if (browseRows_.empty()) {
        // The values of the serial looked up before are cleared, or insertValidRow would give them
        // to this one.
        SavedStation.clear();
        SavedTrafo.clear();
        SavedBatteryDate = QDate();
        lookupRow_.reset();
        RegisterLookupState = 1;
        return {};
    }
    const RegisterRow& row = browseRows_.front();
    lookupRow_ = row;
    SavedStation = row.station;
    SavedTrafo = row.trafo;
    SavedBatteryDate = row.batteryDate;
    const QString& t = row.identification;
    if (t.isEmpty()) {
        RegisterLookupState = 2;
        return {};
    }
    // An identification that is only the serial number, zero-filled in front and blanks
    // after it, counts as none.
    qsizetype end = t.size();
    // For serial 123 the text "000123" followed by blanks ends at 6 and starts at 3, leaving
    // "123", so it counts as none. "00A123" leaves "A123" and is returned as a real
    // identification. A text of zeros only leaves nothing and is returned unchanged.
    while (end > 0 && t[end - 1] == QLatin1Char(' '))
        --end;
    qsizetype start = 0;
    while (start < end && t[start] == QLatin1Char('0'))
        ++start;
    const QString rest = t.mid(start, end - start);
    if (!rest.isEmpty() && rest == QString::number(serial)) {
        RegisterLookupState = 2;
        return keepSerialText ? t : QString();
    }
    return t;
}

std::optional<double> IdentRegister::trafoNumber(const QString& text)
{
    // The whole text has to be a number: "250", "2,5" and ".5" pass, while "250 kVA", "1 000" and
    // "1e3" do not. The comma then becomes a point and the C locale reads it, so the system's
    // settings have no influence.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString s = text.trimmed();
    if (!number.match(s).hasMatch())
        return std::nullopt;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

double IdentRegister::RegisterLookupTransformer(const QString& identification)
{
    // A result of 0 means no usable value, and the state says why: 1 for no valid row, 2 for an
    // empty identification, 3 for a text that is no number or is zero. When several serials share
    // the identification, the lowest one supplies the value.
    RegisterLookupState = 0;
    BrowseFilter = {RegisterSelection::ValidOfIdentification, 0, cutIdent(identification)};
    BrowseOrder = RegisterOrder::None;
    RunRegisterQuery(false);
    if (browseRows_.empty()) {
        RegisterLookupState = 1;
        return 0;
    }
    const RegisterRow& row = browseRows_.front();
    if (row.identification.isEmpty()) {
        RegisterLookupState = 2;
        return 0;
    }
    const std::optional<double> kva = trafoNumber(row.trafo);
    if (!kva || *kva == 0) {
        RegisterLookupState = 3;
        return 0;
    }
    return *kva;
}

std::optional<IdentificationLookup> IdentRegister::RegisterLookupIdentification(const QString& identification)
{
    BrowseFilter = {RegisterSelection::ValidOfIdentification, 0, cutIdent(identification)};
    BrowseOrder = RegisterOrder::None;
    RunRegisterQuery(false);
    if (browseRows_.empty())
        return std::nullopt;
    // Gives the lowest serial together with the number of valid rows, so a caller can see that the
    // identification is not unique. RegisterLookupState is left as it was.
    return IdentificationLookup{browseRows_.front().serial, int(browseRows_.size())};
}

QString IdentRegister::foundToday(const QString& identification, std::int32_t serial, bool historyOnly)
{
    QString sql = QStringLiteral("SELECT count(*) FROM {table} WHERE \"VcOXA\" = :serial "
                                 "AND \"Identifikace\" = :ident AND \"Datum\" = :date");
    // The condition is part of the text, so the two searches are two kept statements. An error
    // gives the same empty answer as no hit, after its message.
    if (historyOnly)
        sql += QStringLiteral(" AND ") + kIsHistory;
    TableQuery* kept = table_->keptQuery(sql);
    if (!kept) {
        showFailure(table_->errorText());
        return {};
    }
    TableQuery& q = *kept;
    q.bind(QStringLiteral(":serial"), serial);
    q.bind(QStringLiteral(":ident"), cutIdent(identification));
    q.bind(QStringLiteral(":date"), today());
    if (!q.exec() || !q.next()) {
        showFailure(q.errorText());
        return {};
    }
    const bool found = q.value(0).toLongLong() > 0;
    q.finish();
    return found ? kFound : QString();
}

QString IdentRegister::RegisterFindDiscardedToday(const QString& identification, std::int32_t serial)
{
    return foundToday(identification, serial, true);
}

QString IdentRegister::RegisterFindSameToday(const QString& identification, std::int32_t serial)
{
    return foundToday(identification, serial, false);
}

// ------------------------------------------------------------------ changes

bool IdentRegister::makeHistory(std::int32_t serial)
{
    // All rows of the serial are set, including those that are history already. A serial without
    // rows updates nothing and still succeeds, so new serials can take the same path.
    TableQuery* kept = table_->keptQuery(QStringLiteral("UPDATE {table} SET \"Nasmazani\" = :history WHERE \"VcOXA\" = :serial"));
    if (!kept) {
        // The error is kept in a member because a failed query reports it through the query, where
        // changeInTransaction, which asks the table, would not find it.
        statementError_ = table_->errorText();
        return false;
    }
    TableQuery& q = *kept;
    q.bind(QStringLiteral(":history"), history());
    q.bind(QStringLiteral(":serial"), serial);
    if (!q.exec()) {
        statementError_ = q.errorText();
        return false;
    }
    return true;
}

bool IdentRegister::changeInTransaction(std::int32_t serial, bool historyFirst, const std::function<bool()>& change)
{
    platform::Table& t = *table_;
    // Nested only if the group's transaction is still open. Should it have ended in the meantime,
    // the change gets a transaction of its own.
    Transaction tr(t, grouped_ && t.inTransaction());
    if (!tr.started()) {
        showFailure(t.errorText());
        return false;
    }
    QString error;
    // The old rows must become history before the change adds or revives a valid one; in the other
    // order the index valid_ident would refuse the second valid row. Each error is picked up
    // before the rollback below.
    bool ok = !historyFirst || makeHistory(serial);
    if (!ok)
        error = statementError_;
    else if (!(ok = change()))
        error = t.errorText();
    if (!ok || !tr.commit()) {
        showFailure(tr.abandon(ok ? tr.error() : error));
        return false;
    }
    return true;
}

void IdentRegister::BeginChangeGroup()
{
    if (grouped_ || !table_->isOpen())
        return;
    // If the transaction cannot be started the flag stays false, and each change then commits
    // alone. A second call while a group is open does nothing, so groups do not nest.
    grouped_ = table_->transaction();
    if (!grouped_)
        platform::logLine(QStringLiteral("register changes stored one by one: %1").arg(table_->errorText()));
}

bool IdentRegister::CommitChangeGroup()
{
    if (!grouped_)
        return true;
    // Cleared before the outcome is known, so later changes no longer take savepoints of a
    // transaction that is over. When the commit fails, all changes of the group are rolled back
    // together, even those whose own call reported success.
    grouped_ = false;
    if (!table_->inTransaction())
        return true;
    if (table_->commit())
        return true;
    const QString e = table_->errorText();
    table_->rollback();
    showFailure(e);
    return false;
}

bool IdentRegister::insertValidRow(const QString& identificationIn, std::int32_t serial)
{
    if (!table_->isOpen()) {
        showFailure(QStringLiteral("the register is not open"));
        return false;
    }
    // A service runs while the register window is closed: nothing of the edit page is pending.
    dropPending();
    const QString identification = cutIdent(identificationIn);
    const QDate day = today();
    // Checked before the transaction so the user is told which row is in the way. A history row of
    // today with this identification also blocks, since the key does not include the state.
    if (keyExists(serial, identification, day)) {
        showKeyExists(serial, identification, day);
        return false;
    }

    // Another serial's valid row with this identification: a warning only. The serial's
    // own rows are history rows once the new row is there, so they do not count.
    {
        TableQuery* kept = table_->keptQuery(QStringLiteral("SELECT \"VcOXA\" FROM {table} WHERE ") + kIsValid
                                             + QStringLiteral(" AND \"Identifikace\" = :ident AND \"VcOXA\" <> :serial "
                                                              "ORDER BY \"VcOXA\", \"Identifikace\", \"Datum\", rowid"));
        if (kept) {
            TableQuery& q = *kept;
            q.bind(QStringLiteral(":ident"), identification);
            q.bind(QStringLiteral(":serial"), serial);
            if (q.exec()) {
                int count = 0;
                std::int32_t first = 0;
                while (q.next()) {
                    if (count++ == 0)
                        first = q.value(0).toInt();
                }
                if (count > 0) {
                    // The statement is ended before the message, which can stand on the screen for
                    // as long as the user likes.
                    q.finish();
                    ShowMessageBox(lt(521) + QLatin1Char('\n') + lt(522) + QLatin1Char(' ') + identification
                                       + QLatin1Char('\n') + lt(523) + QLatin1Char(' ') + QString::number(first)
                                       + QStringLiteral("\n(") + QString::number(count) + QLatin1Char(')'),
                                   mkWarning, mbOK);
                }
            }
        }
    }

    platform::Table& t = *table_;
    // The chain stops at the first call that fails, and the transaction then also brings back the
    // rows just turned into history. Station, transformer text and battery date are what the last
    // lookup or save left behind, so RegisterLookupSerial must have run for this same serial.
    // Without a saved battery date the field stays null.
    if (!changeInTransaction(serial, true, [&] {
            return t.append() && t.setValue(fIdent, identification) && t.setValue(fSerial, serial)
                && t.setValue(fDiscarded, valid()) && t.setValue(fDate, day) && t.setValue(fStation, SavedStation)
                && t.setValue(fTrafo, SavedTrafo)
                && (!SavedBatteryDate.isValid() || t.setValue(fBattery, SavedBatteryDate)) && t.post();
        }))
        return false;
    // What was stored is read back: the serial's one valid row is the new one.
    if (!validRowIs(serial, identification, day)) {
        showFailure(QStringLiteral("%1: after storing, the serial %2 has no valid row %3 of %4")
                        .arg(registerPath())
                        .arg(serial)
                        .arg(identification, day.toString(Qt::ISODate)));
        return false;
    }
    return true;
}

bool IdentRegister::validRowIs(std::int32_t serial, const QString& identification, const QDate& date)
{
    TableQuery* kept = table_->keptQuery(
        QStringLiteral("SELECT \"Identifikace\", \"Datum\" FROM {table} WHERE \"VcOXA\" = :serial AND ") + kIsValid);
    if (!kept)
        return false;
    TableQuery& q = *kept;
    q.bind(QStringLiteral(":serial"), serial);
    if (!q.exec())
        return false;
    int rows = 0;
    bool same = false;
    while (q.next()) {
        ++rows;
        same = q.value(0).toString() == identification && q.value(1).toDate() == date;
    }
    q.finish();
    // Two valid rows fail the test even if the last one read is the right one.
    return rows == 1 && same;
}

bool IdentRegister::RegisterInsertIdentification(const QString& identification, std::int32_t serial)
{
    // Takes the same path as the replacing call: for a serial that has no rows yet, the step that
    // makes history finds nothing to change.
    return insertValidRow(identification, serial);
}

bool IdentRegister::RegisterReplaceIdentification(const QString& identification, std::int32_t serial)
{
    // Turning the serial's rows into history and adding the new row are one change.
    return insertValidRow(identification, serial);
}

bool IdentRegister::SaveRegisterEntry(bool /*cancelEditFirst*/)
{
    IdentificationChanged = 0;
    StationChanged = 0;
    platform::Table& t = *table_;
    if (!t.isOpen()) {
        showFailure(QStringLiteral("the register is not open"));
        return false;
    }

    if (t.isNull(fSerial)) {
        ShowMessageBox(lt(496) + QLatin1Char('\n') + lt(497), mkError, mbOK);
        dropPending();
        return false;
    }
    // The values are copied out now because dropPending further down cancels the row they come
    // from, and the new row is built from these copies.
    const std::int32_t serial = t.intValue(fSerial);
    const QDate battery = t.dateValue(fBattery);
    const QString station = t.stringValue(fStation).left(20);
    const QString trafo = t.stringValue(fTrafo).left(20);
    const QString identification = cutIdent(t.stringValue(fIdent));

    // A No to the first question does not return at once. The check for a row of today still runs
    // and may show its message before the entry is dropped.
    bool refused = false;
    if (!identification.isEmpty()) {
        std::vector<RegisterRow> rows;
        if (!fetchRows({RegisterSelection::ValidOfIdentification, 0, identification}, RegisterOrder::None, rows)) {
            dropPending();
            return false;
        }
        if (!rows.empty()) {
            int same = 0, other = 0;
            // An example for an entry of serial 5: if only serial 5 has the identification,
            // nothing is asked. If serials 5 and 8 have it, same and other are both 1, and the
            // question appears with serial 8, the last row.
            for (const RegisterRow& r : rows)
                (r.serial == serial ? same : other)++;
            if (same == 0 || other > 0) {
                const RegisterRow& last = rows.back();
                if (ShowMessageBox(lt(500) + QLatin1Char('\n') + QString::number(last.serial) + QStringLiteral(" - ")
                                       + last.identification + QLatin1Char('\n') + lt(499),
                                   mkWarning, mbYesNo)
                    != mrYes)
                    refused = true;
            }
        }
    } else if (ShowMessageBox(lt(498) + QLatin1Char('\n') + lt(499), mkWarning, mbYesNo) != mrYes) {
        dropPending();
        return false;
    }

    if (!RegisterFindSameToday(identification, serial).isEmpty()) {
        ShowMessageBox(lt(499) + QLatin1Char(' ') + QString::number(serial) + lt(502) + QStringLiteral(" \n") + lt(503)
                           + QStringLiteral(" \n") + lt(504) + QLatin1Char(' '),
                       mkError, mbOK);
        dropPending();
        return false;
    }

    // The serial's valid row gives way to the entry. Once the entry is refused nothing is
    // changed any more, so the question is not asked then.
    bool replaceValid = false;
    if (!refused) {
        std::vector<RegisterRow> rows;
        if (!fetchRows({RegisterSelection::ValidOfSerial, serial, {}}, RegisterOrder::None, rows)) {
            dropPending();
            return false;
        }
        if (!rows.empty()) {
            const RegisterRow& v = rows.front();
            // A valid row without an identification is replaced without asking, as no name is lost
            // with it.
            if (!v.identification.isEmpty()
                && ShowMessageBox(lt(505) + QStringLiteral(" \n") + QString::number(v.serial) + QStringLiteral(" - ")
                                      + v.identification + QLatin1Char('\n') + lt(506) + QLatin1Char(' '),
                                  mkError, mbYesNo)
                    != mrYes) {
                ShowMessageBox(lt(507) + QStringLiteral(" \n") + lt(508) + QLatin1Char(' '), mkError, mbOK);
                refused = true;
            } else {
                // The replaced row's battery date is needed below when none was typed. Only this
                // branch sets replaceValid, so without a valid row the change skips makeHistory.
                SavedStation = v.station;
                SavedTrafo = v.trafo;
                SavedBatteryDate = v.batteryDate;
                replaceValid = true;
            }
        }
    }
    if (refused) {
        dropPending();
        return false;
    }

    // A new entry is the new valid row itself. Otherwise the entry becomes a new row and
    // the row it was typed over keeps what it held: its pending changes are dropped, with
    // cancelEditFirst or without (posting them would rewrite a row that is history now).
    const bool postPending = NewEntryMode == 1 && (t.state() == TableState::Insert || t.state() == TableState::Edit);
    const QDate day = today();
    // A new entry keeps a date it already carries and otherwise gets today's. An entry that
    // becomes a separate row is dated today in any case.
    QDate keyDate = day;
    if (postPending) {
        if (t.value(fDate).isValid())
            keyDate = t.dateValue(fDate);
        // A row in edit state is stored already and must not count against itself; a row being
        // inserted has no row id yet, so -1 is passed.
        if (keyExists(serial, identification, keyDate, t.state() == TableState::Edit ? t.rowId() : -1)) {
            showKeyExists(serial, identification, keyDate);
            dropPending();
            return false;
        }
    } else {
        dropPending();
        if (keyExists(serial, identification, day)) {
            showKeyExists(serial, identification, day);
            return false;
        }
    }

    const bool stored = changeInTransaction(serial, replaceValid, [&] {
        if (postPending)
            return t.setValue(fDiscarded, valid()) && t.setValue(fDate, keyDate) && t.post();
        // A typed battery date wins, then the one of the replaced row, and with neither the field
        // stays null.
        const QDate b = battery.isValid() ? battery : (replaceValid ? SavedBatteryDate : QDate());
        return t.append() && t.setValue(fIdent, identification) && t.setValue(fSerial, serial)
            && t.setValue(fDiscarded, valid()) && t.setValue(fDate, day) && t.setValue(fStation, station)
            && t.setValue(fTrafo, trafo) && (!b.isValid() || t.setValue(fBattery, b)) && t.post();
    });
    // After a failed store the row can still be pending. Cancelling it takes the cursor out of the
    // edit state, so a later move cannot store it by accident.
    if (!stored)
        dropPending();
    return stored;
}

bool IdentRegister::UpdateBatteryDate(std::int32_t serial)
{
    BatteryDateChanged = 0;
    const QDate d = table_->dateValue(fBattery);
    if (!d.isValid())
        return true;
    // The date goes to every row of the serial, history included, because the battery belongs to
    // the device and not to one identification. The statement works beside the cursor: the pending
    // row stays pending and the caller decides what becomes of it. An empty date changes nothing.
    TableQuery q(*table_);
    if (!q.prepare(QStringLiteral("UPDATE {table} SET \"Vymenabaterie\" = :date WHERE \"VcOXA\" = :serial"))) {
        showFailure(q.errorText());
        return false;
    }
    q.bind(QStringLiteral(":date"), d);
    q.bind(QStringLiteral(":serial"), serial);
    if (!q.exec()) {
        showFailure(q.errorText());
        return false;
    }
    return true;
}

bool IdentRegister::RestoreHistoryRow()
{
    platform::Table& t = *table_;
    if (!t.isOpen() || t.state() == TableState::Insert)
        return false;
    // This has to come before the tests and reads below, so that state and serial are the stored
    // ones and not typed ones.
    if (t.state() == TableState::Edit)
        t.cancel(); // a history row is restored as it is stored
    if (!t.hasRow() || t.stringValue(fDiscarded) == valid())
        return false;
    // Serial and row id are noted first because the update of the serial's rows goes past the
    // cursor. Inside the change the cursor is set on the row again before it is edited, and after
    // a failure it returns there.
    const std::int32_t serial = t.intValue(fSerial);
    const std::int64_t row = t.rowId();

    if (!changeInTransaction(serial, true,
                             [&] { return t.gotoRowId(row) && t.edit() && t.setValue(fDiscarded, valid()) && t.post(); })) {
        t.gotoRowId(row);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ the ask page

QString IdentRegister::zeroFilledSerial(std::int32_t serial)
{
    // Serial 45 gives "000045"; a serial of seven digits is left as it is, since padding does not
    // shorten.
    return QString::number(serial).rightJustified(6, QLatin1Char('0'));
}

RegisterAskPage& IdentRegister::currentAskPage()
{
    if (askPage_)
        return *askPage_;
    if (!headlessAskPage_)
        headlessAskPage_ = std::make_unique<HeadlessAskPage>(*this);
    return *headlessAskPage_;
}

QString IdentRegister::RegisterAskIdentification(std::int32_t serial, const QString& header)
{
    RegisterAskPage& page = currentAskPage();
    // Both members are read by storeAskAnswer while the page is up, so they are set before
    // execAskPage. Whether the serial needs a new row comes from the state of the preceding
    // lookup, which must have been for this serial.
    AskSerial = serial;
    askNewRow_ = RegisterLookupState == 1;
    page.showAskPage(header);
    // Dates are day.month.year whatever the system's locale.
    page.setAskDateText(today().toString(QStringLiteral("dd.MM.yyyy")));
    std::optional<RegisterRow> row;
    if (!askNewRow_) {
        // The row found by the lookup is used only if it belongs to this serial; otherwise it is
        // read again. If it has disappeared, the page asks as for a new serial.
        row = lookupRow_ && lookupRow_->serial == serial ? lookupRow_ : validRowOf(serial);
        if (!row)
            askNewRow_ = true;
    }
    if (askNewRow_) {
        page.setAskSerialText(QString::number(serial));
        page.setAskIdentificationText(zeroFilledSerial(serial));
    } else {
        page.setAskIdentificationText(row->identification);
        page.setAskSerialText(QString::number(row->serial));
    }
    RegisterShownByUser = 0;
    page.execAskPage();
    // The answer was stored while the page was shown, by askPageOk or askPageCancel. What is
    // returned is the page's final text, also when storing failed.
    return cutIdent(page.askIdentificationText());
}

void IdentRegister::PadIdentificationText()
{
    RegisterAskPage& page = currentAskPage();
    QString s = page.askSerialText();
    // Serial text 123 becomes "000123" and then gets 14 blanks, 20 characters in all.
    // RegisterLookupSerial recognises this form and counts it as no identification.
    s = s.rightJustified(6, QLatin1Char('0'));
    s = s.leftJustified(kIdentSize, QLatin1Char(' '));
    page.setAskIdentificationText(cutIdent(s));
}

bool IdentRegister::askPageOk()
{
    RegisterAskPage& page = currentAskPage();
    if (page.askIdentificationText().isEmpty()) {
        // Yes takes the user back to the field; any other answer accepts the padded serial. A
        // false result means that the page stays open.
        if (ShowMessageBox(lt(565) + QLatin1Char('\n') + lt(566), mkError, mbYesNo) == mrYes) {
            page.focusAskIdentification();
            return false;
        }
        PadIdentificationText();
        ShowMessageBox(lt(563) + QLatin1Char('\n') + lt(564) + QLatin1Char(' ') + page.askIdentificationText(),
                       mkWarning, mbOK);
    }
    // Only an existing key keeps the page open, since another text can solve that. Other failures
    // have shown their message and let the page close.
    if (storeAskAnswer(true) == AskStore::KeyExists) {
        page.focusAskIdentification();
        return false;
    }
    return true;
}

void IdentRegister::askPageCancel()
{
    RegisterAskPage& page = currentAskPage();
    // Cancelling stores a row too: the typed text is replaced by the padded serial before the
    // message shows it and before it is saved.
    PadIdentificationText();
    ShowMessageBox(lt(563) + QLatin1Char('\n') + lt(564) + QLatin1Char(' ') + page.askIdentificationText(), mkWarning,
                   mbOK);
    storeAskAnswer(false);
}

IdentRegister::AskStore IdentRegister::storeAskAnswer(bool fromOk)
{
    platform::Table& t = *table_;
    if (!t.isOpen()) {
        showFailure(QStringLiteral("the register is not open"));
        return AskStore::Failed;
    }
    dropPending();
    const QString identification = cutIdent(currentAskPage().askIdentificationText());
    const std::int32_t serial = AskSerial;
    const QDate day = today();

    // The valid row is read afresh and not taken from the lookup. If there is none, or a new row
    // was decided on, the serial gets a new row with an empty station and transformer text.
    std::optional<RegisterRow> v;
    if (!askNewRow_)
        v = validRowOf(serial);
    if (!v) {
        // The serial gets a new valid row.
        if (keyExists(serial, identification, day)) {
            showKeyExists(serial, identification, day);
            return AskStore::KeyExists;
        }
        const bool stored = changeInTransaction(serial, true, [&] {
            return t.append() && t.setValue(fSerial, serial) && t.setValue(fDiscarded, valid()) && t.setValue(fDate, day)
                && t.setValue(fIdent, identification) && t.post();
        });
        return stored ? AskStore::Stored : AskStore::Failed;
    }

    // The valid row takes the answer; OK also dates it today.
    const QDate date = fromOk ? day : v->date;
    if (keyExists(serial, identification, date, v->rowId)) {
        showKeyExists(serial, identification, date);
        return AskStore::KeyExists;
    }
    // One statement on the row found, so it needs no transaction of its own. Serial and state are
    // not touched, and the serial's valid row remains the same one.
    TableQuery q(t);
    if (!q.prepare(QStringLiteral("UPDATE {table} SET \"Identifikace\" = :ident, \"Datum\" = :date WHERE rowid = :row"))) {
        showFailure(q.errorText());
        return AskStore::Failed;
    }
    q.bind(QStringLiteral(":ident"), identification);
    q.bind(QStringLiteral(":date"), date);
    q.bind(QStringLiteral(":row"), qint64(v->rowId));
    if (!q.exec()) {
        showFailure(q.errorText());
        return AskStore::Failed;
    }
    return AskStore::Stored;
}

// ------------------------------------------------------------------ the edit page's row

namespace {

// A typed date: d.M.yyyy (leading zeros optional) or yyyy-MM-dd.
QDate parseTypedDate(const QString& text)
{
    const QString s = text.trimmed();
    // The first format that yields a real date wins. "5.3.2024" is read as 5 March, while
    // "31.2.2024" and "5.3.24" fit none and give an invalid date.
    for (const char* f : {"d.M.yyyy", "dd.MM.yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

bool IdentRegister::EntryPending() const
{
    const TableState s = table_->state();
    return s == TableState::Edit || s == TableState::Insert;
}

TypedEntryFault IdentRegister::PutTypedEntry(const TypedRegisterEntry& typed)
{
    if (!EntryPending())
        return TypedEntryFault::None;
    // Serial and battery date are both checked before the first setValue, so a fault leaves the
    // pending row as it was and the user can correct the text. An empty field is no fault; it is
    // stored as null, and SaveRegisterEntry later turns away a null serial.
    std::optional<std::int32_t> serial;
    if (!typed.serial.trimmed().isEmpty()) {
        serial = ParseSerialNumber(typed.serial);
        if (!serial) {
            ShowMessageBox(lt(112) + QLatin1Char('\n') + lt(114), mkError, mbOK);
            return TypedEntryFault::Serial;
        }
    }
    QDate battery;
    if (!typed.batteryDate.trimmed().isEmpty()) {
        battery = parseTypedDate(typed.batteryDate);
        if (!battery.isValid()) {
            ShowMessageBox(lt(113) + QLatin1Char('\n') + lt(114), mkError, mbOK);
            return TypedEntryFault::BatteryDate;
        }
    }
    Table& t = *table_;
    t.setValue(fSerial, serial ? QVariant(*serial) : QVariant());
    t.setValue(fIdent, typed.identification);
    t.setValue(fStation, typed.station);
    t.setValue(fTrafo, typed.trafo);
    t.setValue(fBattery, battery.isValid() ? QVariant(battery) : QVariant());
    return TypedEntryFault::None;
}

EntryLeave IdentRegister::LeaveChangedEntry(const TypedRegisterEntry& typed, const QString& question, bool closing)
{
    if (!EntryPending())
        return {};
    // The texts are checked before the question, so the user is not asked about saving something
    // that cannot be saved. The fault sent back tells the window which field to focus.
    const TypedEntryFault fault = PutTypedEntry(typed);
    if (fault != TypedEntryFault::None)
        return {false, fault};
    Table& t = *table_;
    if (ShowMessageBox(question, mkWarning, mbYesNo) != mrYes) {
        t.cancel();
        return {};
    }
    if (closing && NewEntryMode == 1) {
        // With the mode cleared first, SaveRegisterEntry no longer posts the pending row: it
        // cancels that row and appends a new one dated today from the copied values.
        NewEntryMode = 0;
        if (IdentificationChanged)
            SaveRegisterEntry(true);
        return {};
    }
    // The battery date has to be written while the row is still pending, because SaveRegisterEntry
    // posts or cancels it. It then also finds the new date in the valid row it replaces.
    if (BatteryDateChanged)
        UpdateBatteryDate(t.intValue(fSerial));
    if (IdentificationChanged) {
        // A changed identification makes a new row and leaves the old one as history. A change of
        // station alone is posted into the existing row. If only the battery date changed, it is
        // in the file already and the pending row is just cancelled.
        SaveRegisterEntry(true);
    } else if (StationChanged && t.state() == TableState::Edit) {
        if (!t.post()) {
            showFailure(t.errorText());
            t.cancel();
        }
    } else if (EntryPending()) {
        t.cancel();
    }
    return {};
}
