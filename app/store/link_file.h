#pragma once
// The link file of a data file: one 13-byte entry per record, entry n belonging to
// record n, chaining the records of each identification in ascending record order.
#include "platform/typed_file.h"

#include <QString>
#include <cstdint>
#include <vector>

constexpr std::size_t LinkEntrySize = 13;

struct LinkEntry {
    std::int32_t next = -1;     // next record of the same identification, -1 none
    std::int32_t previous = -1; // previous record of the same identification, -1 none
    std::int32_t serial = 0;    // SerialNumber of the chain's first record
    std::uint8_t mark = 0;      // bit 0: marked for the "marked only" conversion and export

    bool isMarked() const { return mark == 1; } // readers take exactly 1 as marked
    bool operator==(const LinkEntry&) const = default;

    void toBytes(std::uint8_t* b) const;
    static LinkEntry fromBytes(const std::uint8_t* b);
};

// Status besides 0 and the I/O result numbers.
constexpr int lfEmpty = 113; // the link file holds no entries (open and usable)

class hakuj {
public:
    hakuj(); // hakuj.Create: closed, Entry (-1, -1, 0, 0)
    hakuj(const hakuj&) = delete;
    hakuj& operator=(const hakuj&) = delete;

    // Opens the link file of dataFolder + dataFileName; when recreate is true, or when it
    // does not exist, it is created empty first. Nothing happens when it is open already.
    void Open(bool recreate, const QString& dataFolder, const QString& dataFileName);
    // Writes Entry as entry EntryCount. EntryCount grows only when the write succeeded,
    // so entry numbers keep matching record numbers after a failed write.
    void Append();
    void Write(std::int32_t n); // writes Entry as entry n
    void Read(std::int32_t n);  // reads entry n into Entry; EntryNumber := n
    // Entries first.. (at most count) into out, leaving Entry alone; out.size() is the
    // number read. Status := 0 when all count came, otherwise the I/O result.
    void ReadBlock(std::int32_t first, std::int32_t count, std::vector<LinkEntry>& out);
    // Writes entries as entries EntryCount.. in one pass; EntryCount grows by the entries
    // written whole, and a failure leaves no partial entry behind (as Append).
    void AppendBlock(const std::vector<LinkEntry>& entries);
    void Close();               // when open
    // Puts what was written on the disk (fsync); Status := the I/O result.
    void Flush();
    // Cuts the file to count entries (undoing appends); EntryCount follows.
    void TruncateTo(std::int32_t count);
    void ClearEntry() { Entry = LinkEntry{}; }

    QString Path;
    LinkEntry Entry;
    bool IsOpen = false;
    std::int16_t Status = 0;
    std::int32_t EntryCount = 0;
    std::int32_t EntryNumber = 0;

private:
    int writeEntry(std::int32_t n); // Entry as entry n; the I/O result

    platform::TypedFile file_{LinkEntrySize};
};
