#pragma once
// Files of fixed-size records, used the way the program has always used them: every
// operation returns an I/O result number instead of throwing, and the caller decides
// which message to show.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

// I/O result numbers. 0 is success; the rest keep the numbers the program's messages
// and status words have always carried.
enum IoResult : int {
    ioOk = 0,
    ioFileNotFound = 2,
    ioPathNotFound = 3,
    ioTooManyOpenFiles = 4,
    ioAccessDenied = 5,
    ioInvalidHandle = 6,
    ioReadBeyondEnd = 100,   // read past the last record (also a failed read)
    ioDiskWriteError = 101,  // write failed, disk full
    ioFileNotAssigned = 102,
    ioFileNotOpen = 103,
    ioInvalidName = 123,     // the path holds a control character (NUL, line feed, ...)
    ioLinkRefused = 124,     // the file is a symbolic link where the program follows none
};

// True when path holds a character below U+0020 or U+007F. The system cuts a path at a
// NUL, so such a path would name another file than the one the program checked; no
// file operation takes one.
bool hasControlCharacter(const QString& path);

// The I/O result that best describes an errno value.
int ioResultFromErrno(int err);

class TypedFile {
public:
    explicit TypedFile(std::size_t recordSize);
    ~TypedFile();
    TypedFile(const TypedFile&) = delete;
    TypedFile& operator=(const TypedFile&) = delete;

    std::size_t recordSize() const { return recordSize_; }
    void assign(const QString& path);
    const QString& path() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }

    int reset();    // opens an existing file for reading and writing, at record 0
    int resetReadOnly(); // opens an existing file for reading only, at record 0
    // Creates or empties the file, opened for reading and writing; a file it creates has
    // its folder entry forced to the disk.
    int rewrite();
    // Creates a file that is not there, opened for reading and writing; an existing name
    // (a file, or a symbolic link even to nothing) is refused, so nothing is made
    // elsewhere: ioLinkRefused for a link. Its folder entry is forced to the disk.
    int create();
    // Off: the file itself is never opened through a symbolic link (ioLinkRefused); the
    // files the program keeps beside a data file. On by default.
    void setFollowLinks(bool follow) { followLinks_ = follow; }
    int close();

    int seek(std::int64_t record);
    int read(void* record);        // the record at the position; the position advances
    int write(const void* record); // the record at the position; the position advances
    // Up to count records from the position into records, in as few calls as the system
    // allows; got: the whole records read, by which the position advances. 0 when all
    // count came, otherwise the I/O result of read() (the end of the file, an error).
    int readBlock(void* records, std::int64_t count, std::int64_t& got);
    // count records at the position in one call where the system takes them all; written:
    // the whole records written, by which the position advances. The write fault is asked
    // for every record, so a failure falls where write() record by record would meet it.
    int writeBlock(const void* records, std::int64_t count, std::int64_t& written);
    int fileSize(std::int64_t& records) const; // whole records in the file
    std::int64_t filePos() const { return pos_; }
    int truncate();                // cuts the file at the position
    int flush();                   // data on the disk before it returns (fsync)

    // The last errno behind a failed operation, for logs that want the system's words.
    int lastErrno() const { return lastErrno_; }

    // Tests make writes fail: the hook sees the path and the record number and returns
    // an I/O result (0 lets the write through).
    using WriteFault = std::function<int(const QString& path, std::int64_t record)>;
    static void setWriteFault(WriteFault fault);

private:
    int open(int flags);
    int fail(int err);

    std::size_t recordSize_;
    QString path_;
    int fd_ = -1;
    bool followLinks_ = true;
    std::int64_t pos_ = 0;
    int lastErrno_ = 0;
};

// False for a path with a control character.
bool fileExists(const QString& path);
// True when path itself is a symbolic link (whether its target exists or not).
bool isSymbolicLink(const QString& path);

} // namespace platform
