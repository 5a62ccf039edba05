#pragma once
// The identification register: IDENT.DB in the program folder ties device serial numbers
// to identifications (the names of metering points) with the station, the transformer
// rating and the day of the last battery replacement, and keeps every earlier
// identification of a serial as a history row.
//
// IdentRegister is the one register component of the program. It owns the table cursor
// that the register window's edit page shows, the browse query's rows, and the state the
// register keeps between operations. Everything here runs without a window; the register
// window Tident001 is a thin view over it and implements RegisterAskPage for the ask page.
//
// The rule of the register: a serial number has at most one valid row (Nasmazani "NE");
// every operation that makes a row valid or adds a valid row first turns all rows of that
// serial into history rows ("ANO"). Each change that touches several rows runs in one
// transaction: a refused, failed or interrupted change leaves the register as it was. The
// file also holds a unique index over the valid rows' serial numbers, so no statement can
// leave two valid rows of one serial.
//
// How the device operations and the imports settle an identification
// ---------------------------------------------------------------------
//     IdentRegister& reg = *context.identRegister;
//     QString t = reg.RegisterLookupSerial(serial, keepSerialText);
//     switch (reg.RegisterLookupState) {
//     case 0: ...                  // t is the serial's identification
//     case 1: ...                  // no valid row: RegisterInsertIdentification(id, serial),
//                                  // or ask: t = reg.RegisterAskIdentification(serial, lt(696));
//     case 2: ...                  // an empty or serial-only identification: the same choices
//     }
//     // another identification for a known serial:
//     if (reg.RegisterFindDiscardedToday(id, serial).isEmpty())
//         reg.RegisterReplaceIdentification(id, serial);
//
// Call RegisterLookupSerial for the serial first: it fills SavedStation, SavedTrafo and
// SavedBatteryDate, which the next inserted row of that serial takes over.
//
// The services show their own messages through ShowMessageBox (warnings, a row that exists
// already, a database failure); a false result means the register was left unchanged and
// the message has been shown. They never throw.
#include "platform/table.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Names of the register's files in the program folder, and of the tables inside them.
inline constexpr char kRegisterFileName[] = "IDENT.DB";
inline constexpr char kRegisterBackupFileName[] = "identbak.db";

// Values of Nasmazani.
inline constexpr char kRowValid[] = "NE";
inline constexpr char kRowHistory[] = "ANO";

// Fields of the register in their order: VcOXA, Identifikace, Datum, Nasmazani, Stanice,
// Trafo, Platny, Vymenabaterie; primary index "ident" on VcOXA, Identifikace, Datum.
platform::TableSchema RegisterTableSchema();
// The backup identbak.db: the same fields in a table of its own name.
platform::TableSchema RegisterBackupTableSchema();

// One row of the register as the browse query reads it.
struct RegisterRow {
    std::int64_t rowId = -1;
    std::int32_t serial = 0;    // VcOXA
    QString identification;     // Identifikace
    QDate date;                 // Datum: the day the row was entered
    QString discarded;          // Nasmazani: "NE" valid, "ANO" history
    QString station;            // Stanice
    QString trafo;              // Trafo: the rating in kVA as text
    std::optional<bool> platny; // Platny: carried along, never interpreted
    QDate batteryDate;          // Vymenabaterie: invalid when never entered

    bool isValid() const { return discarded == QLatin1String(kRowValid); }
};

// The selection of the browse query. Values are bound as parameters; the begins-with
// selections match the text literally ('%' and '_' are plain characters).
struct RegisterSelection {
    enum Kind {
        All,
        Valid,
        History,
        ValidOfSerial,
        ValidOfIdentification,
        ValidIdentificationBeginning,
        RowsOfSerial,
        IdentificationBeginning,
        ValidBatteryBefore, // valid rows whose battery date lies before date
    };
    Kind kind = All;
    std::int32_t serial = 0; // ValidOfSerial, RowsOfSerial
    QString text;            // the identification or its beginning; ValidBatteryBefore:
                             // the day as yyyy-MM-dd

    bool operator==(const RegisterSelection&) const = default;
};

enum class RegisterOrder { None, BySerial, ByIdentification };

// Result of RegisterLookupIdentification.
struct IdentificationLookup {
    std::int32_t serial = 0; // VcOXA of the first valid row found
    int count = 0;           // valid rows with that identification
};

class IdentRegister;

// The edit page's five texts as the user typed them.
struct TypedRegisterEntry {
    QString serial;         // VcOXA
    QString identification; // Identifikace
    QString station;        // Stanice
    QString trafo;          // Trafo
    QString batteryDate;    // Vymenabaterie: d.M.yyyy, dd.MM.yyyy or yyyy-MM-dd
};

// A typed text that is no value of its field.
enum class TypedEntryFault { None, Serial, BatteryDate };

// What leaving the edit page's row came to.
struct EntryLeave {
    bool goOn = true;                              // the way off the row may go on
    TypedEntryFault fault = TypedEntryFault::None; // why not: the field to go back to
};

// The register window's ask page as the services see it. Tident001 implements it; tests
// script it. Only RegisterAskIdentification uses it.
class RegisterAskPage {
public:
    virtual ~RegisterAskPage() = default;
    // Switches the window to its ask page and puts header into the window's title label.
    virtual void showAskPage(const QString& header) = 0;
    // The ask page's serial label, identification edit (at most 20 characters) and date.
    virtual void setAskSerialText(const QString& text) = 0;
    virtual QString askSerialText() const = 0;
    virtual void setAskIdentificationText(const QString& text) = 0;
    virtual QString askIdentificationText() const = 0;
    virtual void setAskDateText(const QString& text) = 0;
    virtual void focusAskIdentification() = 0;
    // Shows the window modally and returns when it has closed. The page's OK button calls
    // IdentRegister::askPageOk() and closes the window when that returns true; its Cancel
    // button, and closing the window in any other way, call askPageCancel() and close it.
    virtual void execAskPage() = 0;
};

class IdentRegister : public QObject {
    Q_OBJECT
public:
    // programFolder ends with '/'. Nothing is opened until OpenRegisterTable.
    explicit IdentRegister(const QString& programFolder, QObject* parent = nullptr);
    ~IdentRegister() override;

    // The register file, programFolder + IDENT.DB.
    QString registerPath() const;
    const QString& programFolder() const { return programFolder_; }
    // The table cursor of the edit page.
    platform::Table& table() { return *table_; }

    // Opens IDENT.DB, creating it empty when it does not exist, and makes sure it has its
    // unique primary index and the index of the valid rows; when an index cannot be made
    // (rows that break it) language text 490 is shown and the table is opened without it.
    // False (after a message) when the file cannot be opened or created.
    bool OpenRegisterTable();
    bool isOpen() const { return table_->isOpen(); }

    // --- register state -------------------------------------------------------------
    std::uint8_t RegisterLookupState = 0; // outcome of the last lookup, see the lookups
    std::uint8_t RegisterShownByUser = 0; // 1: the main window opened the register for the user
    std::uint8_t NewEntryMode = 0;        // 1: the pending row is a new entry being typed
    std::int32_t AskSerial = 0;           // serial the ask page is asking about
    // Station, rating and battery date of the last valid row looked up or replaced; the
    // next inserted row takes them over.
    QString SavedStation;
    QString SavedTrafo;
    QDate SavedBatteryDate; // invalid = none
    // Change flags of the edit page (set by the window, cleared by the rules below).
    std::uint8_t IdentificationChanged = 0;
    std::uint8_t BatteryDateChanged = 0;
    std::uint8_t StationChanged = 0;
    QString MergeFileName;

    // --- the browse query -----------------------------------------------------------
    RegisterSelection BrowseFilter;
    RegisterOrder BrowseOrder = RegisterOrder::None;
    // Runs the browse query (BrowseFilter, BrowseOrder) into browseRows(). With warnIfEmpty
    // and no row found, shows language text 535 (warning). False after a database failure.
    bool RunRegisterQuery(bool warnIfEmpty);
    const std::vector<RegisterRow>& browseRows() const { return browseRows_; }
    // The valid rows whose battery was last replaced before today 00:00 stepped back by
    // days (rows without a battery date never); BrowseFilter and BrowseOrder stay. No
    // row: language text 535 (warning).
    bool QueryBatteryNotReplaced(int days);

    // --- lookups ----------------------------------------------------------------------
    // The identification of the serial's valid row. RegisterLookupState:
    //   0  a valid row with a proper identification (the result);
    //   1  the serial has no valid row (empty result; the saved values are cleared);
    //   2  the valid row's identification is empty, or is only the serial number
    //      (zero-filled, blanks after it): the result is that text when keepSerialText is
    //      true, otherwise empty.
    // Fills SavedStation, SavedTrafo and SavedBatteryDate from the valid row.
    QString RegisterLookupSerial(std::int32_t serial, bool keepSerialText);
    // The transformer rating in kVA of the identification's valid row, 0 when none.
    // RegisterLookupState: 0 found; 1 no valid row; 2 the row's identification is empty;
    // 3 the rating is not a number, or is 0.
    double RegisterLookupTransformer(const QString& identification);
    // The serial of the first valid row with this identification and the number of such
    // rows; nothing when there is none.
    std::optional<IdentificationLookup> RegisterLookupIdentification(const QString& identification);
    // The serial's valid row, read without changing the register's state; nothing when it
    // has none or the register cannot be read.
    std::optional<RegisterRow> validRowOf(std::int32_t serial);
    // "NALEZENA" when a history row of this serial with this identification was entered
    // today, otherwise an empty text.
    QString RegisterFindDiscardedToday(const QString& identification, std::int32_t serial);
    // "NALEZENA" when any row of this serial with this identification was entered today.
    QString RegisterFindSameToday(const QString& identification, std::int32_t serial);

    // --- grouped changes ----------------------------------------------------------------
    // A caller making many changes (the import) groups them into one transaction: every
    // change still succeeds or fails alone, but they reach the disk together at
    // CommitChangeGroup. Nothing changes for a register that is not open.
    void BeginChangeGroup();
    // Commits the changes made since BeginChangeGroup; false (after the failure has been
    // shown) when they could not be stored, and then none of them is.
    bool CommitChangeGroup();
    bool inChangeGroup() const { return grouped_; }

    // --- changes ----------------------------------------------------------------------
    // Adds a valid row (identification, serial, today) with the saved station, rating and
    // battery date; a valid row the serial may still have becomes history first. Warns
    // (and goes on) when another serial's valid row has the identification already. A row
    // with this serial, identification and today's date existing already is reported with
    // a message and nothing changes. The cursor is on the new row afterwards.
    bool RegisterInsertIdentification(const QString& identification, std::int32_t serial);
    // Turns every row of the serial into history, then inserts as above; one transaction.
    bool RegisterReplaceIdentification(const QString& identification, std::int32_t serial);

    // Stores the entry pending on the table cursor (the edit page's row with the values
    // the user typed) by the register rule, asking the user where the entry clashes with
    // the register. cancelEditFirst is true for the edit page's OK and navigation buttons,
    // false for its save button. A new entry (NewEntryMode 1) is posted here, together
    // with the history rows it makes, so the caller finds nothing pending afterwards.
    // Any other entry is appended as a new row dated today, and the row it was typed over
    // keeps what it held: its pending changes are dropped with either cancelEditFirst.
    // Refused or failed: the pending changes are dropped and the register is unchanged.
    // True when an entry was stored.
    bool SaveRegisterEntry(bool cancelEditFirst);
    // --- the edit page's row --------------------------------------------------------
    // True while the cursor's row has changes not stored (edit or insert state).
    bool EntryPending() const;
    // Puts the typed texts into the pending row (nothing when none is pending). A serial
    // that is no 32-bit number or a battery date that is no date is refused with its
    // message (112 or 113, then 114) and the row stays pending as it was.
    TypedEntryFault PutTypedEntry(const TypedRegisterEntry& typed);
    // Every way off a changed row of the edit page (the step buttons, the new entry, the
    // find, the delete, another page, closing) comes here first. When the row has pending
    // changes: the typed texts go into the row (refused: the user stays on the row), the
    // question is asked (kind 0, Yes and No); No drops the changes, Yes stores them: the
    // battery date into every row of the serial when it changed, then the entry by
    // SaveRegisterEntry(true) when the serial or the identification changed, else the
    // station and the rating into the row itself. closing: OK and closing the window,
    // where a new entry is stored only when its serial or identification changed.
    EntryLeave LeaveChangedEntry(const TypedRegisterEntry& typed, const QString& question, bool closing);

    // Writes the battery date of the cursor's row (pending changes included) into every
    // row of the serial, history rows too; an empty date changes nothing.
    bool UpdateBatteryDate(std::int32_t serial);
    // Makes the cursor's history row the serial's valid row; a valid row is left alone.
    bool RestoreHistoryRow();

    // --- the ask page -----------------------------------------------------------------
    // The ask page reached through RegisterAskIdentification; not owned.
    void setAskPage(RegisterAskPage* page) { askPage_ = page; }
    RegisterAskPage* askPage() const { return askPage_; }
    // Asks the user for the serial's identification on the register window's ask page
    // (header in its title label) and returns the text of the page's identification edit
    // when the window has closed: what the user confirmed, or on Cancel the serial
    // zero-filled to 6 digits and blank-filled to 20 characters. Expects
    // RegisterLookupState 1 or 2 from a RegisterLookupSerial of the same serial just
    // before. The answer is stored in the register (a new valid row for state 1, the valid
    // row's identification for state 2). Without an ask page, Cancel's rule applies.
    QString RegisterAskIdentification(std::int32_t serial, const QString& header);
    // The ask page's OK: true when the window is to close.
    bool askPageOk();
    // The ask page's Cancel: stores the padded serial as identification; the window closes.
    void askPageCancel();
    // The serial label's text zero-filled to 6 and blank-filled to 20 characters, into the
    // identification edit.
    void PadIdentificationText();

    // The serial's identification as the ask page proposes it: zero-filled to 6 digits.
    static QString zeroFilledSerial(std::int32_t serial);
    // The text of a rating converted to kVA; nothing when it is not a number.
    static std::optional<double> trafoNumber(const QString& text);

signals:
    // The browse query was refilled with count rows.
    void browseQueryRefilled(int count);

private:
    enum class AskStore { Stored, KeyExists, Failed };

    bool fetchRows(const RegisterSelection& selection, RegisterOrder order, std::vector<RegisterRow>& rows);
    bool selectionClause(const RegisterSelection& selection, QString& where) const;
    // The serial has exactly one valid row, of this identification and day.
    bool validRowIs(std::int32_t serial, const QString& identification, const QDate& date);
    bool keyExists(std::int32_t serial, const QString& identification, const QDate& date, std::int64_t exceptRowId = -1);
    bool makeHistory(std::int32_t serial); // sets statementError_ when it fails
    // One change in one transaction: the serial's rows become history rows first (when
    // historyFirst), then change() makes the rest. False, with the failure shown and the
    // register as it was, when a step failed.
    bool changeInTransaction(std::int32_t serial, bool historyFirst, const std::function<bool()>& change);
    // "NALEZENA" when a row (with historyOnly, a history row) of the serial with the
    // identification was entered today.
    QString foundToday(const QString& identification, std::int32_t serial, bool historyOnly);
    bool insertValidRow(const QString& identification, std::int32_t serial);
    AskStore storeAskAnswer(bool fromOk);
    RegisterAskPage& currentAskPage();
    void dropPending();
    void showKeyExists(std::int32_t serial, const QString& identification, const QDate& date);
    void showFailure(const QString& detail);
    QDate today() const;

    QString programFolder_;
    std::unique_ptr<platform::Table> table_;
    std::vector<RegisterRow> browseRows_;
    RegisterAskPage* askPage_ = nullptr;
    std::unique_ptr<RegisterAskPage> headlessAskPage_;
    bool askNewRow_ = false;               // the ask page's answer becomes a new valid row
    std::optional<RegisterRow> lookupRow_; // valid row found by the last RegisterLookupSerial
    QString statementError_;
    bool grouped_ = false; // a change group's transaction is running
};
