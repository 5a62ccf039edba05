#pragma once
// Replacing a file so that it is never left short or half written.
#include <QByteArray>
#include <QString>
#include <functional>

namespace platform {

// Replaces the file at path with bytes: writes path + ".~new", forces it to the disk,
// renames it over path and forces the folder entry to the disk. Returns an I/O result
// (typed_file.h); on failure path is left as it was and the new file is removed. An
// existing file's permissions are kept.
int writeFileAtomically(const QString& path, const QByteArray& bytes);

// Tests make atomic writes fail: the hook sees the target path and returns an I/O
// result (0 lets the write through). Nullptr removes it.
using AtomicWriteFault = std::function<int(const QString& path)>;
void setAtomicWriteFault(AtomicWriteFault fault);

// Forces a file's contents to the disk. An I/O result.
int syncFile(const QString& path);
// Renames from over to (a file; a folder of that name refuses) and forces the folder
// entry to the disk. An I/O result; on failure both are left as they were.
int renameDurably(const QString& from, const QString& to);
// Removes a file and forces the folder entry to the disk. ioOk also when there was none.
int removeDurably(const QString& path);

} // namespace platform
