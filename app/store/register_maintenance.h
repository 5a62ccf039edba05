#pragma once
// Maintenance of the identification register: the purge of the history rows (keeping the
// whole register in identbak.db) and the merge of another installation's register file.
//
// The purge writes the whole register into a new identbak.db beside it (a file of its
// own name, forced to the disk and renamed over the old backup once it is checked to
// hold every row), and only then removes the history rows in one transaction. A failure,
// or a program killed anywhere, leaves the register whole and the backup whole, old or
// new.
//
// The merge reads the other file as outside input: read only, on a connection of its
// own, with the file's schema not trusted; a file that is no register of this program
// is refused, and a row whose values do not fit the register's fields is skipped. Each
// row's copy, replacement or update is one transaction, so the counter counts what is
// stored, and a merge killed midway and run again ends as one run would. A copy whose key
// (serial, identification, date) is in the register already is skipped and counted.
#include <QString>
#include <functional>

class IdentRegister;

using MaintenanceStepHook = std::function<void(const char* step)>;

// RegisterPurgeDiscarded: 583 on an empty register; 536 when identbak.db exists (only
// Yes goes on). True when the history rows are gone. stepHook stops tests at
// "backup-written" (new backup complete, not renamed yet) and "backup-renamed".
bool RegisterPurgeDiscarded(IdentRegister& reg, const MaintenanceStepHook& stepHook = {});

// Page 2 of the register window as the merge uses it.
class RegisterMergeView {
public:
    virtual ~RegisterMergeView() = default;
    // Page 2 with the header, Label9 := the register's path; shown without being modal.
    virtual void showMergePage(const QString& header, const QString& registerPath) = 0;
    // The labels, each painted at once: Label26, Label11, Label27, Label13.
    virtual void setRegisterCount(const QString& text) = 0;
    virtual void setOtherFile(const QString& text) = 0;
    virtual void setOtherCount(const QString& text) = 0;
    virtual void setTransferred(const QString& text) = 0;
    virtual void closeMergePage() = 0;
};

struct MergeResult {
    bool ran = false;        // the file was accepted and its rows walked
    int transferred = 0;     // rows stored (copied, replaced or updated)
    int keyClashes = 0;      // copies skipped: their key is in the register already
    int unfitRows = 0;       // rows skipped: a value that does not fit its field
};

// RegisterMergeFile: asks for the other IDENT.DB (open dialog in dataFolder), refuses what
// is no other register (542-552), then brings its rows in by the register's rules, asking
// 554-556 where the valid identifications differ. stepHook("row") after each row.
MergeResult RegisterMergeFile(IdentRegister& reg, RegisterMergeView& view, const QString& dataFolder,
                              const MaintenanceStepHook& stepHook = {});
