/*
 * Checks the naming of companion files and how a data file works with its link file, using real
 * files in a temporary folder. writeFiles lays both files down as raw bytes, so the opening code
 * meets input it did not write itself. ChainTest opens such a pair, puts the cursor on a chain
 * through load, then moves, writes back or appends. Disk failures come from a fault function set
 * statically on platform::TypedFile; the test that sets it has to clear it before its further
 * writes. Outcomes are read from Status, the counters and the bytes on disk.
 */
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/link_file.h"

#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The tag goes into the phase count so that a test can tell which record was read: writeFiles
// stores the record number there, and after reading record 5 PhaseCount() must give 5. It is one
// byte, so numbers from 256 up would wrap.
DataRecord recordOf(const char* ident, std::int32_t serial, std::uint8_t tag = 0)
{
    DataRecord r;
    r.setIdentification(QString::fromLatin1(ident));
    r.setSerialNumber(serial);
    r.setPhaseCount(tag);
    return r;
}

// A data file and its link file written directly: records with the given
// identifications, chained in record order.
void writeFiles(const testsupport::TempFolder& tmp, const QString& name, const std::vector<const char*>& idents)
{
    QByteArray data, links;
    // An entry without a neighbour keeps its default. For {"A", "B", "A"} entry 0 reads back as
    // {2, -1, 0, 0}, so -1 stands for no neighbour.
    std::vector<LinkEntry> entries(idents.size());
    for (std::size_t i = 0; i < idents.size(); ++i) {
        DataRecord r = recordOf(idents[i], 1000 + std::int32_t(i), std::uint8_t(i));
        data.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
        // Looks backwards for the nearest earlier record of the same identification and links the
        // two both ways. With "A" at 1, 3 and 5, record 5 meets 3 first and gets previous 3, and
        // entry 3 gets next 5. Without the break the search would go on to 1 and skip 3 in the
        // chain.
        for (std::size_t j = i; j-- > 0;) {
            if (std::string(idents[j]) == idents[i]) {
                entries[j].next = std::int32_t(i);
                entries[i].previous = std::int32_t(j);
                break;
            }
        }
    }
    for (const LinkEntry& e : entries) {
        std::uint8_t b[LinkEntrySize];
        e.toBytes(b);
        links.append(reinterpret_cast<const char*>(b), LinkEntrySize);
    }
    testsupport::writeFile(tmp.file(name), data);
    testsupport::writeFile(tmp.file(LinkFileNameOf(name)), links);
}

TEST(FileNames, Companions)
{
    struct Case {
        const char* data;
        const char* link;
        const char* index;
    };
    const Case cases[] = {
        {"OXA1DEMO.DB1", "OXA1DEMO.id1", "OXA1DEMO.DB"},
        // Without the last extension only: two files that differ after the first dot keep
        // companions of their own.
        {"st.2019.DB1", "st.2019.id1", "st.2019.DB"},
        {"st.2020.DB1", "st.2020.id1", "st.2020.DB"},
        {"NOEXT", "NOEXT.id1", "NOEXT.DB"},
        {"dlouhy nazev souboru dat.db1", "dlouhy nazev souboru dat.id1", "dlouhy nazev souboru dat.DB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkFileNameOf(QString::fromLatin1(c.data)), QString::fromLatin1(c.link));
        EXPECT_EQ(IndexTableNameOf(QString::fromLatin1(c.data)), QString::fromLatin1(c.index));
    }
    for (const char* own : {"IDENT.DB", "ident.DB", "identbak.DB", "SPRCAS2.DB", "teploty.DB"})
        EXPECT_TRUE(IsReservedTableName(QString::fromLatin1(own))) << own;
    // Longer and shorter names than the reserved ones are free, so whole names have to be
    // compared, not beginnings.
    for (const char* other : {"OXA1DEMO.DB", "identx.DB", "iden.DB", "teplo.DB"})
        EXPECT_FALSE(IsReservedTableName(QString::fromLatin1(other))) << other;
    // A data file named like its own index table, link file or backup (or the deletion's
    // work files), whatever the case.
    for (const char* own : {"X.DB", "x.db", "Y.id1", "Y.ID1", "a.b.DB", "Z.BAK", "z.bak", "a.b.Bak", "P.~purge", "P.~BAK"})
        EXPECT_TRUE(NamesItsOwnCompanion(QString::fromLatin1(own))) << own;
    // The last extension decides, and it must match as a whole: "X.DB.DB1" ends in DB1 and "X.DBF"
    // in DBF. "BAK" has no dot and so no extension.
    for (const char* other : {"X.DB1", "X", "X.DB.DB1", "Y.id1.DB1", "X.DBF", "Z.BAK.DB1", "Z.BAK1", "BAK"})
        EXPECT_FALSE(NamesItsOwnCompanion(QString::fromLatin1(other))) << other;
}

TEST(FileNames, ExistingFilesAreFoundWhateverTheirCase)
{
    testsupport::TempFolder tmp;
    testsupport::writeFile(tmp.file("OLD.ID1"), QByteArray(13, 0));
    EXPECT_EQ(ResolveExistingPath(tmp.folder(), QStringLiteral("OLD.id1")), tmp.file("OLD.ID1"));
    // When nothing matches, the name comes back as it was asked for, so a caller can create the
    // file under it.
    EXPECT_EQ(ResolveExistingPath(tmp.folder(), QStringLiteral("new.id1")), tmp.file("new.id1"));
    // The two spellings are two files only where the file system tells case apart; there the exact
    // one must win.
    testsupport::writeFile(tmp.file("OLD.id1"), QByteArray());
    EXPECT_EQ(ResolveExistingPath(tmp.folder(), QStringLiteral("OLD.id1")), tmp.file("OLD.id1")); // exact first
}

TEST(DataFile, CreateAndClearRecords)
{
    dbfOXA f;
    EXPECT_FALSE(f.IsOpen);
    EXPECT_EQ(f.ChainPosition, 1);
    EXPECT_EQ(f.RecordCount, 0);
    EXPECT_EQ(f.Status, 0);
    EXPECT_TRUE(f.CurrentRecord == DataRecord());

    // A filler other than zero shows both kinds of mistake: a byte that should have been cleared
    // stays 0xAA, and a byte that should have been left alone turns 0.
    std::fill(f.CurrentRecord.data(), f.CurrentRecord.data() + DataRecordSize, std::uint8_t(0xAA));
    std::fill(f.SpareRecord.data(), f.SpareRecord.data() + DataRecordSize, std::uint8_t(0xAA));
    f.ClearRecords();
    // The byte ranges that ClearRecords sets to zero, with the upper end excluded. Both records
    // lose 721 to 723, 726 and everything from 730 on; the current one also loses 21 to 28 and 82
    // to 105. So byte 25 is 0 in the current record and 0xAA in the spare one, while byte 724
    // survives in both.
    auto zeroed = [](std::size_t i, bool current) {
        if (i >= 730 || (i >= 721 && i < 724) || i == 726)
            return true;
        return current && ((i >= 21 && i < 29) || (i >= 82 && i < 106));
    };
    for (std::size_t i = 0; i < DataRecordSize; ++i) {
        EXPECT_EQ(f.CurrentRecord.data()[i], zeroed(i, true) ? 0 : 0xAA) << "current byte " << i;
        EXPECT_EQ(f.SpareRecord.data()[i], zeroed(i, false) ? 0 : 0xAA) << "spare byte " << i;
    }
}

TEST(DataFile, OpeningAMissingPairCreatesEmptyFiles)
{
    testsupport::TempFolder tmp;
    hakuj links;
    dbfOXA data(&links);
    data.Open(tmp.folder(), QStringLiteral("NEW.DB1"));
    // dfEmpty is no failure here: the file has been created and the object is open.
    EXPECT_EQ(data.Status, dfEmpty);
    EXPECT_TRUE(data.IsOpen);
    EXPECT_EQ(data.Path, tmp.file("NEW.DB1"));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("NEW.DB1")));
    // The link file is opened by the name of its data file and works out NEW.id1 from it.
    links.Open(false, tmp.folder(), QStringLiteral("NEW.DB1"));
    EXPECT_EQ(links.Status, lfEmpty);
    EXPECT_TRUE(links.IsOpen);
    EXPECT_EQ(links.Path, tmp.file("NEW.id1"));

    // A data file that cannot be opened leaves the object closed with no records.
    data.Open(tmp.folder() + QStringLiteral("no/such/"), QStringLiteral("X.DB1"));
    EXPECT_EQ(data.Status, platform::ioPathNotFound);
    EXPECT_FALSE(data.IsOpen);
    EXPECT_EQ(data.RecordCount, 0);
}

TEST(LinkFile, OpenOnAnOpenFileChangesNothingAndAppendCountsOnlyWrites)
{
    testsupport::TempFolder tmp;
    writeFiles(tmp, QStringLiteral("L.DB1"), {"A", "B", "A"});
    hakuj links;
    links.Open(false, tmp.folder(), QStringLiteral("L.DB1"));
    ASSERT_EQ(links.Status, 0);
    EXPECT_EQ(links.EntryCount, 3);
    links.Open(true, tmp.folder(), QStringLiteral("L.DB1")); // open already: nothing happens
    EXPECT_EQ(links.EntryCount, 3);
    // Three entries of 13 bytes. Had the second Open taken effect, its true would have emptied the
    // file.
    EXPECT_EQ(testsupport::readFile(tmp.file("L.id1")).size(), 39);

    links.Read(0);
    EXPECT_EQ(links.Entry, (LinkEntry{2, -1, 0, 0}));
    EXPECT_EQ(links.EntryNumber, 0);
    links.Read(7);
    EXPECT_EQ(links.Status, platform::ioReadBeyondEnd);
    // The entry number follows the request even when the read fails, so it does not prove that
    // Entry was filled.
    EXPECT_EQ(links.EntryNumber, 7);

    const QString path = links.Path;
    // A result of 0 lets the write through, another value becomes the Status of the write. The
    // path is compared so that just the link file is hit.
    platform::TypedFile::setWriteFault([&](const QString& p, std::int64_t) { return p == path ? platform::ioDiskWriteError : 0; });
    links.Entry = LinkEntry{-1, 2, 5, 0};
    links.Append();
    platform::TypedFile::setWriteFault(nullptr);
    EXPECT_EQ(links.Status, platform::ioDiskWriteError);
    EXPECT_EQ(links.EntryCount, 3); // entry numbers still match record numbers
    // The failed append left Entry as it was, so the retry stores the same values, now as entry 3.
    links.Append();
    EXPECT_EQ(links.Status, 0);
    EXPECT_EQ(links.EntryCount, 4);
    links.Read(3);
    EXPECT_EQ(links.Entry, (LinkEntry{-1, 2, 5, 0}));

    // Recreating empties the file.
    links.Close();
    links.Open(true, tmp.folder(), QStringLiteral("L.DB1"));
    EXPECT_EQ(links.Status, lfEmpty);
    EXPECT_EQ(links.EntryCount, 0);
}

TEST(LinkFile, FilesOfOtherCaseAreUsed)
{
    testsupport::TempFolder tmp;
    writeFiles(tmp, QStringLiteral("OLD.DB1"), {"A", "A"});
    QFile::rename(tmp.file("OLD.id1"), tmp.file("OLD.ID1"));
    hakuj links;
    links.Open(false, tmp.folder(), QStringLiteral("OLD.DB1"));
    EXPECT_EQ(links.Status, 0);
    EXPECT_EQ(links.EntryCount, 2);
    EXPECT_EQ(links.Path, tmp.file("OLD.ID1"));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("OLD.id1")));
    // Opened without a link object, which counting records does not need. The lower-case name must
    // lead to the stored OLD.DB1 and not to a new, empty file.
    dbfOXA data;
    data.Open(tmp.folder(), QStringLiteral("old.db1"));
    EXPECT_EQ(data.Path, tmp.file("OLD.DB1"));
    EXPECT_EQ(data.RecordCount, 2);
}

// One pair of files with three interleaved chains, so that the neighbour in a chain is not the
// neighbour in the file. A move that simply went to the next record number would show up at once.
class ChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records 0..6; "A" at 1, 3, 5; "B" at 0 only; "C" at 2, 4, 6.
        writeFiles(tmp, QStringLiteral("C.DB1"), {"B", "A", "C", "A", "C", "A", "C"});
        links.Open(false, tmp.folder(), QStringLiteral("C.DB1"));
        data.Open(tmp.folder(), QStringLiteral("C.DB1"));
        ASSERT_EQ(data.Status, 0);
        ASSERT_EQ(data.RecordCount, 7);
    }
    // The chain loaded the way the index loaders load it, at its last record.
    void load(std::int32_t first, std::int32_t last, std::int32_t count, bool atFirst = false)
    {
        // The ends and the count are taken as given and not checked against the links, so they
        // must fit the chains built in SetUp. load(1, 5, 3) stands on record 5 at position 3; with
        // atFirst it stands on record 1 at position 1, as positions count from 1. ReadLinked then
        // fetches the record and its neighbours.
        data.FirstRecord = first;
        data.LastRecord = last;
        data.ChainCount = count;
        data.CurrentRecordNumber = atFirst ? first : last;
        data.ChainPosition = std::uint16_t(atFirst ? 1 : count);
        data.ReadLinked(data.CurrentRecordNumber);
    }
    // The order of these members matters: data holds a pointer to links and goes first, and the
    // folder goes last, after both objects that have files in it.
    testsupport::TempFolder tmp;
    hakuj links;
    dbfOXA data{&links};
};

TEST_F(ChainTest, MoveStatusesAtTheEndsAndInside)
{
    struct Step {
        std::int16_t direction;
        int status;
        std::int32_t record; // CurrentRecordNumber afterwards
        int position;
    };
    struct Case {
        const char* what;
        std::int32_t first, last, count;
        bool atFirst;
        std::vector<Step> steps;
    };
    // The steps of a case run on from one another. In the chain 2, 4, 6 mdFirst gives record 2 at
    // position 1, mdNext record 4 at position 2 and mdLast record 6 at position 3.
    const Case cases[] = {
        {"next at the last record", 1, 5, 3, false, {{mdNext, dfNoNext, 5, 3}}},
        {"back along the chain and past its start", 1, 5, 3, false,
         {{mdPrevious, 0, 3, 2}, {mdPrevious, 0, 1, 1}, {mdPrevious, dfNoPrevious, 1, 1}}},
        {"first, next, last", 2, 6, 3, false, {{mdFirst, 0, 2, 1}, {mdNext, 0, 4, 2}, {mdLast, 0, 6, 3}}},
        {"a one-record chain at record 0", 0, 0, 1, false,
         {{mdFirst, 0, 0, 1}, {mdLast, 0, 0, 1}, {mdNext, dfNoNext, 0, 1}, {mdPrevious, dfNoPrevious, 0, 1}}},
        {"other directions do nothing", 1, 5, 3, true, {{7, 0, 1, 1}, {-2, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded anew because the case before left the cursor somewhere else in its own chain.
        load(c.first, c.last, c.count, c.atFirst);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.direction);
            const DataRecord before = data.CurrentRecord;
            data.Move(s.direction);
            EXPECT_EQ(data.Status, s.status);
            EXPECT_EQ(data.CurrentRecordNumber, s.record);
            EXPECT_EQ(data.ChainPosition, s.position);
            if (s.status != 0) {
                EXPECT_TRUE(data.CurrentRecord == before); // a refused move changes nothing
            } else if (s.direction == mdNext || s.direction == mdPrevious || s.direction == mdFirst || s.direction == mdLast) {
                EXPECT_EQ(data.CurrentRecord.PhaseCount(), s.record); // the record reached was read
            }
        }
    }
    // Position 0 stays 0 going back.
    load(1, 5, 3);
    // A position that does not fit the record. load casts it to 16 unsigned bits, where 0 - 1
    // would come out as 65535.
    data.ChainPosition = 0;
    data.Move(mdPrevious);
    EXPECT_EQ(data.Status, 0);
    EXPECT_EQ(data.ChainPosition, 0);
    // No first or last record.
    data.FirstRecord = -1;
    data.Move(mdFirst);
    EXPECT_EQ(data.Status, dfNoFirst);
    data.LastRecord = -1;
    data.Move(mdLast);
    EXPECT_EQ(data.Status, dfNoLast);
}

TEST_F(ChainTest, DamagedLinksEndTheChainInsteadOfLooping)
{
    // Entry 3 points to itself as next and as previous.
    links.Entry = LinkEntry{3, 3, 0, 0};
    links.Write(3);
    // The start is record 5, whose entry is sound. One step back arrives at 3 and loads the entry
    // that points to itself.
    load(1, 5, 3);
    data.Move(mdPrevious); // to 3
    ASSERT_EQ(data.CurrentRecordNumber, 3);
    data.Move(mdNext);
    EXPECT_EQ(data.Status, dfNoNext);
    data.Move(mdPrevious);
    EXPECT_EQ(data.Status, dfNoPrevious);
    EXPECT_EQ(data.CurrentRecordNumber, 3);

    // A link entry that cannot be read: the record is read, the chain ends there.
    links.TruncateTo(4);
    data.ReadLinked(5);
    EXPECT_EQ(data.Status, 0);
    // The failure shows in the link file's status alone; data.Status tells of the record, which
    // was read.
    EXPECT_EQ(links.Status, platform::ioReadBeyondEnd);
    EXPECT_EQ(data.NextRecord, -1);
    EXPECT_EQ(data.PreviousRecord, -1);
    EXPECT_EQ(data.CurrentRecord.PhaseCount(), 5);
}

TEST_F(ChainTest, WriteBackOnlyOverTheSameSerial)
{
    const QByteArray before = testsupport::readFile(tmp.file("C.DB1"));
    data.Read(3);
    const DataRecord stored = data.CurrentRecord;
    data.CurrentRecord.setNote(QStringLiteral("opraveno"));
    data.CurrentRecord.setSerialNumber(4711);
    // The stored record has serial 1003, the edited one 4711. The stored one is read into
    // SpareRecord for the comparison, and a mismatch ends the call before the file is written.
    data.WriteBackChecked(3);
    EXPECT_EQ(data.Status, dfOtherSerial);
    EXPECT_TRUE(data.SpareRecord == stored);
    EXPECT_EQ(testsupport::readFile(tmp.file("C.DB1")), before);

    data.CurrentRecord.setSerialNumber(stored.SerialNumber());
    data.WriteBackChecked(3);
    EXPECT_EQ(data.Status, 0);
    data.Read(3);
    EXPECT_EQ(data.CurrentRecord.Note(), QStringLiteral("opraveno"));
    data.Read(2);
    EXPECT_EQ(data.CurrentRecord.Note(), QString()); // its neighbour is untouched

    // The comparison has to read record 99 first, which a file of seven records cannot give, so
    // the status of that read comes back.
    data.WriteBackChecked(99);
    EXPECT_EQ(data.Status, platform::ioReadBeyondEnd);
}

TEST_F(ChainTest, AFailedWriteBackPutsTheStoredRecordBack)
{
    const QByteArray before = testsupport::readFile(tmp.file("C.DB1"));
    data.Read(3);
    data.CurrentRecord.setNote(QStringLiteral("opraveno"));
    // The first write tears the record (half of it new) and fails; the write of the
    // stored copy goes through.
    const QString path = data.Path;
    int writes = 0;
    // n is the number of the record being written. Writes to other files are not counted, because
    // the path is compared before writes goes up.
    platform::TypedFile::setWriteFault([&](const QString& p, std::int64_t n) {
        if (p != path || writes++ > 0)
            return 0;
        QByteArray torn = before;
        // Record 3 starts at byte 3 * 797 = 2391. As many bytes go in as come out, so the file
        // keeps its length and the other records stay in place.
        torn.replace(qsizetype(n) * 797, 400,
                     QByteArray(reinterpret_cast<const char*>(data.CurrentRecord.data()), 400));
        testsupport::writeFile(path, torn);
        // The cast gives both returns of the lambda the type int, which the deduced return type
        // needs.
        return int(platform::ioDiskWriteError);
    });
    data.WriteBackChecked(3);
    platform::TypedFile::setWriteFault(nullptr);
    EXPECT_EQ(data.Status, platform::ioDiskWriteError);
    // The failed write and the one that puts the stored copy back. The second succeeds, yet Status
    // keeps the error of the first.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(testsupport::readFile(tmp.file("C.DB1")), before);
}

TEST_F(ChainTest, AppendWritesAtTheEndOrNothing)
{
    data.CurrentRecord = recordOf("D", 9, 7);
    data.Append();
    EXPECT_EQ(data.Status, 0);
    EXPECT_EQ(data.RecordCount, 8);
    EXPECT_EQ(testsupport::readFile(tmp.file("C.DB1")).size(), 8 * 797);

    const QString path = data.Path;
    platform::TypedFile::setWriteFault([&](const QString& p, std::int64_t) { return p == path ? platform::ioDiskWriteError : 0; });
    data.Append();
    platform::TypedFile::setWriteFault(nullptr);
    EXPECT_EQ(data.Status, platform::ioDiskWriteError);
    EXPECT_EQ(data.RecordCount, 8);
    // A failed append must leave no part of a record behind, or the file would no longer be a
    // whole number of records: 8 * 797 = 6376 bytes before and after.
    EXPECT_EQ(testsupport::readFile(tmp.file("C.DB1")).size(), 8 * 797);

    data.Close();
    EXPECT_FALSE(data.IsOpen);
    data.Append();
    EXPECT_EQ(data.Status, platform::ioFileNotOpen);
    // Closing a closed file is reported like any other call on it and does no harm to the object.
    data.Close();
    EXPECT_EQ(data.Status, platform::ioFileNotOpen);
}

} // namespace
