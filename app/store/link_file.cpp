/*
 * Reads and writes link entries through a typed file that counts in entries of 13 bytes, not in
 * bytes, so a seek to n lands on entry n. Open takes EntryCount from the file size; the appends
 * and TruncateTo keep it in step, and both appends write at that number. The calls that touch the
 * file leave their I/O result in Status, and a failing seek skips the read, write or cut that
 * would follow it.
 */
#include "store/link_file.h"

#include "store/file_names.h"

#include <algorithm>

namespace {
// The bytes are laid down lowest first by shifts, so the file has the same layout on any
// processor. 258 becomes 02 01 00 00 and -1 becomes FF FF FF FF.
void putI32(std::uint8_t* b, std::int32_t v)
{
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        b[i] = std::uint8_t(u >> (8 * i));
}
std::int32_t getI32(const std::uint8_t* b)
{
    return std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}
} // namespace

void LinkEntry::toBytes(std::uint8_t* b) const
{
    putI32(b, next);
    putI32(b + 4, previous);
    putI32(b + 8, serial);
    b[12] = mark;
}

LinkEntry LinkEntry::fromBytes(const std::uint8_t* b)
{
    LinkEntry e;
    e.next = getI32(b);
    e.previous = getI32(b + 4);
    e.serial = getI32(b + 8);
    e.mark = b[12];
    return e;
}

hakuj::hakuj() { ClearEntry(); }

void hakuj::Open(bool recreate, const QString& dataFolder, const QString& dataFileName)
{
    if (IsOpen)
        return;
    if (dataFileName.isEmpty())
        return;
    // The whole path is kept: a cut path would name, and on a rebuild empty, another file.
    Path = ResolveExistingPath(dataFolder, LinkFileNameOf(dataFileName));
    if (Path.isEmpty())
        return;
    Status = 0;
    file_.assign(Path);
    // The link file is the program's own: a symbolic link in its place is refused, so that
    // a rebuild never empties another file.
    file_.setFollowLinks(false);
    if (!platform::fileExists(Path) || recreate) {
        // The new empty file is closed at once and then opened by reset below, the same way as an
        // existing one. If rewrite fails, its result stays in Status, reset is not tried and
        // IsOpen stays false.
        Status = std::int16_t(file_.rewrite());
        file_.close();
    }
    EntryCount = 0;
    if (Status == 0) {
        Status = std::int16_t(file_.reset());
        IsOpen = Status == 0;
        std::int64_t n = 0;
        if (IsOpen)
            file_.fileSize(n);
        EntryCount = std::int32_t(n);
    }
    // IsOpen was settled above and is true here, so a caller has to test IsOpen, not Status, to
    // learn whether Open worked.
    if (Status == 0 && EntryCount == 0)
        Status = lfEmpty;
    EntryNumber = 0;
}

int hakuj::writeEntry(std::int32_t n)
{
    std::uint8_t b[LinkEntrySize];
    Entry.toBytes(b);
    int r = file_.seek(n);
    if (r == 0)
        r = file_.write(b);
    return r;
}

void hakuj::Append()
{
    const int r = writeEntry(EntryCount);
    Status = std::int16_t(r);
    if (r == 0)
        ++EntryCount;
    else if (file_.isOpen() && file_.seek(EntryCount) == 0)
        file_.truncate(); // no partial entry stays behind
}

void hakuj::Write(std::int32_t n) { Status = std::int16_t(writeEntry(n)); }

void hakuj::Read(std::int32_t n)
{
    std::uint8_t b[LinkEntrySize];
    int r = file_.seek(n);
    if (r == 0)
        r = file_.read(b);
    Status = std::int16_t(r);
    if (r == 0)
        Entry = LinkEntry::fromBytes(b);
    // The number moves even when the read failed, while Entry then keeps its former values.
    EntryNumber = n;
}

void hakuj::ReadBlock(std::int32_t first, std::int32_t count, std::vector<LinkEntry>& out)
{
    out.clear();
    std::vector<std::uint8_t> bytes(std::size_t(std::max(count, 0)) * LinkEntrySize);
    int r = file_.seek(first);
    std::int64_t got = 0;
    if (r == 0)
        r = file_.readBlock(bytes.data(), count, got);
    Status = std::int16_t(r);
    out.reserve(std::size_t(got));
    for (std::int64_t i = 0; i < got; ++i)
        out.push_back(LinkEntry::fromBytes(bytes.data() + std::size_t(i) * LinkEntrySize));
}

void hakuj::AppendBlock(const std::vector<LinkEntry>& entries)
{
    std::vector<std::uint8_t> bytes(entries.size() * LinkEntrySize);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].toBytes(bytes.data() + i * LinkEntrySize);
    int r = file_.seek(EntryCount);
    std::int64_t written = 0;
    if (r == 0)
        r = file_.writeBlock(bytes.data(), std::int64_t(entries.size()), written);
    // Entries written whole count even when the pass failed: 3 of 5 written onto 100 give 103, and
    // the cut below falls right behind entry 102.
    EntryCount += std::int32_t(written);
    Status = std::int16_t(r);
    if (r != 0 && file_.isOpen() && file_.seek(EntryCount) == 0)
        file_.truncate(); // no partial entry stays behind
}

void hakuj::Close()
{
    if (!IsOpen)
        return;
    Status = std::int16_t(file_.close());
    IsOpen = false;
}

void hakuj::Flush() { Status = std::int16_t(file_.flush()); }

void hakuj::TruncateTo(std::int32_t count)
{
    int r = file_.seek(count);
    if (r == 0)
        r = file_.truncate();
    Status = std::int16_t(r);
    if (r == 0)
        EntryCount = count;
}
