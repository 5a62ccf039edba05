#pragma once
// What the time-management window "SPRAVA CASU" does, without the window: the entries
// that show the row under the cursor of the time table, when the row is being edited,
// how it is checked and stored, and what OK, cancel, store and the year buttons do. The
// window Tsprcasu only passes the user's typing and clicks here and shows the result.
//
// The four change entries and the PC-time choice stand for fields of the row: typing
// into them puts the row into edit state. The three entries of the daily-diagram date
// are plain: leaving one with a changed text puts the row into edit state. Values reach
// the row only when the entries pass the checks, just before the row is stored, so a
// row never holds what the checks refused.
#include "device/time_table.h"

#include <QString>
#include <array>

class TimeManagement {
public:
    enum Entry {
        SummerDay,    // DBEdit2, Denletni
        SummerMonth,  // DBEdit1, Mesicletni
        WinterDay,    // DBEdit4, Denzimni
        WinterMonth,  // DBEdit5, Mesiczimni
        DiagramDay,   // Edit1
        DiagramMonth, // Edit2
        DiagramYear,  // Edit3
        EntryCount,
        NoEntry = EntryCount,
    };

    explicit TimeManagement(TimeTable& table) : table_(table) {}

    TimeTable& timeTable() { return table_; }
    QString entry(Entry e) const { return entries_[std::size_t(e)]; }
    QString pcTime() const { return pcTime_; }

    // Every entry from the row under the cursor (empty texts for empty fields).
    void ShowRow();
    // The three date entries from the row's daily-diagram date.
    void ShowDailyDiagramDate();

    // The user typed into a change entry, or chose the PC time: the row is edited.
    void SetChangeEntry(Entry e, const QString& text);
    void SetPcTime(const QString& text);
    // The user typed into a date entry.
    void SetDateEntry(Entry e, const QString& text);
    // A date entry got the focus: its text is remembered.
    void EnterDateEntry(Entry e);
    // A date entry lost the focus. The year entry must hold a year of 1995..2100: else
    // the warning is shown and the result is false (the focus goes back to it). A text
    // other than the remembered one puts the row into edit state.
    bool LeaveDateEntry(Entry e);

    bool Editing() const;
    // Text 835 and the table's state name.
    QString StateText() const;

    // The checks of the edited row: the four change entries in their order, then the
    // date. On success every entry is written into the row (not yet stored). On failure
    // FocusRequest() names the change entry that failed (NoEntry when it was the date).
    bool ValidateDstRow();
    // The date check alone; on success the date is written into the row.
    bool StoreDailyDiagramDate();
    Entry FocusRequest() const { return focus_; }

    // OK: true when the window is to close (the row was stored, or nothing was edited).
    bool Ok();
    // Cancel: the edit is dropped and the entries show the row again.
    void Cancel();
    // The store button: only while editing.
    void Store();
    // The year buttons; validate false skips the checks on Yes.
    void NextYear(bool validate) { move(true, validate); }
    void PriorYear(bool validate) { move(false, validate); }

private:
    void beginEdit();
    bool post();
    void move(bool forward, bool validate);
    void writeEntriesUnchecked();

    TimeTable& table_;
    std::array<QString, EntryCount> entries_;
    QString pcTime_;
    QString remembered_;
    Entry focus_ = NoEntry;
};
