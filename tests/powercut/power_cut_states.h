#pragma once
// The states a power cut can leave, built from the file calls a process made on a folder
// (the log of file_call_recorder.c).
//
// The disk is taken to keep exactly what an fsync made durable: a file's contents as of
// its last fsync (or fdatasync), a folder's names as of its last fsync. Everything since
// may be lost. After each call of the log, the states are:
//   - every write since each file's last fsync kept (what a killed process leaves);
//   - for one file at a time, with every other file's unsynced writes kept, and again with
//     them all lost: each prefix of its unsynced writes (truncations count as writes),
//     each one of them lost alone, and its last unsynced append torn after 512 bytes;
//   - every unsynced write of every file lost;
//   - the creates, renames, links and unlinks since the folder's last fsync undone from
//     the last one back (each prefix of them kept), with every unsynced write kept and with
//     every one lost.
// States that hold the same files are built once.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

namespace powercut {

struct FileCall {
    char kind = 0;      // O W T S C R L U D K M (file_call_recorder.c)
    int fd = 0;
    long long a = 0;    // flags, offset or length
    QByteArray first;   // path or mark
    QByteArray second;  // second path or the bytes written
};

// The log's calls; false with the reason in error when it cannot be read.
bool readFileCalls(const QString& logPath, std::vector<FileCall>& calls, QString& error);

// The files of a folder: name (a path below the folder) to bytes; a folder below it is a
// name ending with '/' and no bytes.
using Files = std::map<QString, QByteArray>;
Files readFolder(const QString& folder);
// Makes folder (which must not exist) holding exactly these files.
bool writeFolder(const QString& folder, const Files& files);

struct PowerCutState {
    Files files;
    QStringList marks;  // the marks before the cut: what the operation had reported done
    QString how;        // the cut and what was lost, for messages
};

struct StateOptions {
    // The fsyncs (counted from 0 in the log) that are taken as not made: a test of the test.
    std::set<int> droppedSyncs;
    // At most this many states (0: all); more are thinned out evenly, the last state
    // (every call kept) stays.
    std::size_t maxStates = 0;
};

struct StateSet {
    std::vector<PowerCutState> states;
    Files complete;             // every call applied: what the folder holds after the process
    std::size_t distinct = 0;   // distinct states before thinning out
    QStringList errors;         // calls the model cannot follow
};

// folder is the recorded folder's absolute path (no final slash); before its files when
// the process started.
StateSet powerCutStates(const QString& folder, const Files& before, const std::vector<FileCall>& calls,
                        const StateOptions& options = {});

// The numbers, counted from 0 in the log, of the fsyncs of the file name (a folder's too;
// "" the folder itself) before the first mark starting with markPrefix, in their order.
std::vector<int> syncsOfFileBefore(const QString& folder, const std::vector<FileCall>& calls, const QString& name,
                                   const QString& markPrefix);

} // namespace powercut
