#pragma once
// Renaming an identification in the data file ("ZMENA IDENTIFIKACE" and the main window's
// "Editace"): every record of one identification's chain gets the new identification,
// then the index table is rebuilt. The register itself is not changed.
//
// All or nothing. Before the first record is rewritten, a journal of every record's old
// and new identification bytes is forced to the disk beside the data file
// (<data file>.ren); the records are rewritten and flushed once; the index is rebuilt;
// then the journal goes. A failure on the way writes the old bytes back. A program killed
// on the way leaves the journal, and the next opening of the data file finishes the
// rename (the new bytes into every listed record, then the rebuild) before the main
// window shows the index.
#include <QString>
#include <cstdint>
#include <functional>

class dbfOXA;
class IndexStore;

// The journal of an unfinished rename beside the data file.
QString RenameJournalPath(const QString& dataFilePath);

enum class RenameOutcome {
    Renamed,        // every record of the chain (but those stored with another serial)
    NotChanged,     // refused before anything was written (the message has been shown)
    Failed,         // reading or writing failed; the data file is as it was (571, 572)
};

// Renames the chain of oldId: refuses an empty newId (567, 568) and one equal to oldId
// (569, 568); loads the chain through the index table (570, 568 when it has no first
// record); rewrites the identification at offset 0 of each record (the length byte and
// at most 20 characters; the bytes after them stay), then rebuilds the index table.
// A record stored with another serial number (213) keeps its identification.
// stepHook lets tests stop the process at "journal-written", "records-written" (not
// flushed yet), "records-flushed" and "index-rebuilt".
RenameOutcome RenameIdentification(IndexStore& store, dbfOXA& data, const QString& oldId, const QString& newId,
                                   const std::function<void(const char* step)>& stepHook = {});

// At the opening of a data file (data open): a journal left by a killed rename is carried
// out, its new bytes written into every listed record that still holds the old or the
// new ones, and flushed. True when the caller must rebuild the index and then remove the
// journal with RemoveRenameJournal. A journal that is not whole is removed (the rename
// had not started) and false returned.
bool FinishInterruptedRename(dbfOXA& data);
void RemoveRenameJournal(const dbfOXA& data);
