#pragma once
// While an operation works on the data file or the identification register (a device or
// reader read, the ITRON import, the export and the import, the deletion of the discarded
// records, the text conversion, the rename of an identification, the merge and the purge of
// the register, the append, a station report) it holds them: a StoreHold made with the
// operation's name for its whole run. Whatever would switch, close or rewrite them is such
// an operation too (the choice and the opening of a data file, the rebuild of the index) or
// asks FreeOrRefuse (the end of the program). While one hold is taken no other is: the
// command is refused with a message naming what runs (texts 1460, 1461) and does nothing.
//
// Holds are taken where a command starts, never by the steps an operation runs itself
// (the opening steps after a deletion, the rebuild after a rename).
//
// The program runs on one thread; a second command gets in while an operation runs
// through the pending messages the operation lets run (the ITRON import between its
// records).
#include <QString>

class StoreHold {
public:
    // Takes the hold for the operation named as the user knows it (its menu caption, '&'
    // marks left out, or its window's heading). When another operation holds it nothing is
    // taken, the hold is false and the refusal has been shown.
    explicit StoreHold(const QString& operation);
    ~StoreHold();
    StoreHold(const StoreHold&) = delete;
    StoreHold& operator=(const StoreHold&) = delete;

    explicit operator bool() const { return taken_; }

    // The name of the operation that holds the store; empty when none does.
    static QString RunningOperation();
    // For a command that only has to wait for the store: true when no operation holds it;
    // otherwise the refusal is shown and the answer is false.
    static bool FreeOrRefuse(const QString& command);

private:
    bool taken_ = false;
};
