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

#include <cstdint>
#include <optional>

namespace platform {

// Forces the entry of path in its folder to the disk (after a rename or a new file).
void syncFolderOf(const QString& path);

// The bytes that an unprivileged process may still write on the file system holding
// folder; nothing when that cannot be found out.
std::optional<std::int64_t> freeBytesOf(const QString& folder);

// Whether the file system holding existingFile gives it a second name (a hard link): tries
// to link probePath to it and removes the link again. probePath must be a name the caller
// owns in the same folder; a file of that name is removed first.
bool canHardLink(const QString& existingFile, const QString& probePath);

// A file written so that a failure leaves the name as it was. Replace writes path +
// ".~new" beside it and, on commit, forces it to the disk and renames it over path (an
// existing file's permissions are kept); Append writes at the end of the existing file and
// on commit forces it to the disk. A failed write or commit, or a writer destroyed without
// commit, removes the new file or cuts the appended file back to its old length. Writes
// are gathered in 64 KiB blocks. Every operation returns an I/O result (typed_file.h).
class SafeFileWriter {
public:
    enum Mode { Replace, Append };

    SafeFileWriter() = default;
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Append writes from the end of the file's last whole block of appendUnit bytes on
    // (a tail shorter than a unit is written over).
    int open(const QString& path, Mode mode, std::int64_t appendUnit = 1);
    int write(const void* data, std::size_t size);
    int write(const QByteArray& bytes) { return write(bytes.constData(), std::size_t(bytes.size())); }
    int commit();
    // Undoes everything written since open.
    void abandon();

    bool isOpen() const { return fd_ >= 0; }
    // Bytes the file held at open (0 for Replace; for Append its whole units), and bytes
    // written since.
    std::int64_t oldSize() const { return oldSize_; }
    std::int64_t written() const { return written_; }

    // Tests make the writes fail: the hook sees the target path and the offset in the
    // file of the block about to go out and returns an I/O result (0 lets it through).
    using WriteFault = std::function<int(const QString& path, std::int64_t offset)>;
    static void setWriteFault(WriteFault fault);

private:
    int flushBuffer();
    int fail(int ioResult);

    QString path_;
    QByteArray target_, temp_;
    Mode mode_ = Replace;
    int fd_ = -1;
    std::int64_t oldSize_ = 0;
    std::int64_t written_ = 0;
    QByteArray buffer_;
    bool failed_ = false;
    bool committed_ = false;
};

} // namespace platform
