/*
 * Exercises record-based file access against real files in a temporary folder made afresh by each
 * test. The usual path is to construct a TypedFile with a record size of 13 bytes, assign a path,
 * open it with reset, resetReadOnly or rewrite, and then move, read and write in units of records,
 * not bytes. Outcomes come back as result numbers, so failures are checked by value, and several
 * tests also compare the raw bytes on disk. The write fault hook is static, shared by all
 * TypedFile objects, so a test that sets it has to clear it again.
 */
#include "platform/typed_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <sys/stat.h>
#include <unistd.h>

using platform::TypedFile;

namespace {

using Rec = std::array<char, 13>;

// The 13 characters match the record size given to TypedFile. Reads and writes take a bare
// pointer, so a shorter buffer would be overrun.
Rec rec(char c)
{
    Rec r;
    r.fill(c);
    return r;
}

TEST(TypedFile, WriteReadSeekAndSize)
{
    testsupport::TempFolder tmp;
    TypedFile f(13);
    f.assign(tmp.file("a.id1"));
    ASSERT_EQ(f.rewrite(), platform::ioOk);
    for (char c : {'a', 'b', 'c'}) {
        Rec r = rec(c);
        ASSERT_EQ(f.write(r.data()), platform::ioOk);
    }
    // Starting at -1 shows that fileSize really stored its answer.
    std::int64_t n = -1;
    ASSERT_EQ(f.fileSize(n), platform::ioOk);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(f.seek(1), platform::ioOk);
    Rec r{};
    ASSERT_EQ(f.read(r.data()), platform::ioOk);
    EXPECT_EQ(r, rec('b'));
    // Reading record 1 leaves the position at 2, so the seek back to 1 is needed before the
    // overwrite below.
    EXPECT_EQ(f.filePos(), 2);
    ASSERT_EQ(f.seek(1), platform::ioOk);
    Rec z = rec('z');
    ASSERT_EQ(f.write(z.data()), platform::ioOk);
    EXPECT_EQ(f.flush(), platform::ioOk);
    ASSERT_EQ(f.close(), platform::ioOk);
    // Record 1 was replaced in place: its neighbours keep their bytes and the file stays at 39
    // bytes.
    EXPECT_EQ(testsupport::readFile(tmp.file("a.id1")), QByteArray(13, 'a') + QByteArray(13, 'z') + QByteArray(13, 'c'));
}

TEST(TypedFile, ResultNumbers)
{
    testsupport::TempFolder tmp;
    TypedFile f(13);
    EXPECT_EQ(f.reset(), platform::ioFileNotAssigned);
    f.assign(tmp.file("missing.id1"));
    EXPECT_EQ(f.reset(), platform::ioFileNotFound);
    // Here the parent folder is missing too, which has its own result number, distinct from a
    // missing file in an existing folder.
    f.assign(tmp.file("no/such/folder.id1"));
    EXPECT_EQ(f.reset(), platform::ioPathNotFound);
    // A path is assigned but no open has succeeded, so each operation must report that the file is
    // not open.
    Rec r{};
    EXPECT_EQ(f.read(r.data()), platform::ioFileNotOpen);
    EXPECT_EQ(f.write(r.data()), platform::ioFileNotOpen);
    EXPECT_EQ(f.seek(0), platform::ioFileNotOpen);
    EXPECT_EQ(f.close(), platform::ioFileNotOpen);
    f.assign(tmp.path());
    EXPECT_EQ(f.reset(), platform::ioAccessDenied); // a folder is no file
}

TEST(TypedFile, ReadBeyondTheEndAndAPartialLastRecord)
{
    testsupport::TempFolder tmp;
    // 18 bytes hold one whole record and 5 bytes over: 18 / 13 gives a size of 1, and the second
    // read fails.
    testsupport::writeFile(tmp.file("p.id1"), QByteArray(13, 'x') + QByteArray(5, 'y'));
    TypedFile f(13);
    f.assign(tmp.file("p.id1"));
    ASSERT_EQ(f.reset(), platform::ioOk);
    std::int64_t n = 0;
    ASSERT_EQ(f.fileSize(n), platform::ioOk);
    EXPECT_EQ(n, 1);
    Rec r{};
    EXPECT_EQ(f.read(r.data()), platform::ioOk);
    EXPECT_EQ(f.read(r.data()), platform::ioReadBeyondEnd);
    // Seeking past the end succeeds; only the read that follows reports the end.
    ASSERT_EQ(f.seek(7), platform::ioOk);
    EXPECT_EQ(f.read(r.data()), platform::ioReadBeyondEnd);
}

TEST(TypedFile, ReadOnlyFileAndInjectedWriteFault)
{
    testsupport::TempFolder tmp;
    const QString path = tmp.file("r.id1");
    testsupport::writeFile(path, QByteArray(13, 'x'));
    TypedFile f(13);
    f.assign(path);
    ASSERT_EQ(f.resetReadOnly(), platform::ioOk);
    Rec r = rec('q');
    // Only failure is required here, not a particular result number.
    EXPECT_NE(f.write(r.data()), platform::ioOk);
    f.close();

    // The hook sees the record number, counted from 0: the first write goes to record 0 and
    // passes, the second to record 1 and fails.
    TypedFile::setWriteFault([](const QString&, std::int64_t record) {
        return record == 1 ? platform::ioDiskWriteError : platform::ioOk;
    });
    ASSERT_EQ(f.reset(), platform::ioOk);
    EXPECT_EQ(f.write(r.data()), platform::ioOk);
    EXPECT_EQ(f.write(r.data()), platform::ioDiskWriteError);
    TypedFile::setWriteFault(nullptr);
    std::int64_t n = 0;
    f.fileSize(n);
    // The refused write added nothing to the file.
    EXPECT_EQ(n, 1);
}

TEST(TypedFile, APathWithAControlCharacterNamesNoFile)
{
    // The system would cut the path at the NUL and empty the file before it.
    testsupport::TempFolder tmp;
    testsupport::writeFile(tmp.file("X.DB1"), "records");
    for (QChar c : {QChar(0), QChar('\n'), QChar(0x1f), QChar(0x7f)}) {
        const QString path = tmp.file("X.DB1") + c + QStringLiteral("/X.id1");
        EXPECT_TRUE(platform::hasControlCharacter(path));
        EXPECT_FALSE(platform::fileExists(path));
        TypedFile f(13);
        f.assign(path);
        EXPECT_EQ(f.rewrite(), platform::ioInvalidName);
        EXPECT_EQ(f.reset(), platform::ioInvalidName);
        EXPECT_FALSE(f.isOpen());
    }
    EXPECT_EQ(testsupport::readFile(tmp.file("X.DB1")), QByteArray("records"));
    // Letters outside ASCII and spaces are not control characters.
    EXPECT_FALSE(platform::hasControlCharacter(QStringLiteral("/srv/Žďár nad Sázavou/a b.DB1")));
}

TEST(TypedFile, TruncateAtThePosition)
{
    testsupport::TempFolder tmp;
    // 39 bytes are three records; cutting at position 1 leaves the first 13 bytes.
    testsupport::writeFile(tmp.file("t.id1"), QByteArray(39, 'x'));
    TypedFile f(13);
    f.assign(tmp.file("t.id1"));
    ASSERT_EQ(f.reset(), platform::ioOk);
    ASSERT_EQ(f.seek(1), platform::ioOk);
    ASSERT_EQ(f.truncate(), platform::ioOk);
    std::int64_t n = 0;
    f.fileSize(n);
    EXPECT_EQ(n, 1);
}

TEST(TypedFile, BlocksReadAndWriteWholeRecordsAndMeetAFaultWhereRecordsWould)
{
    testsupport::TempFolder tmp;
    const QString path = tmp.file("b.id1");
    // Three whole records and a part of a fourth.
    testsupport::writeFile(path, QByteArray(13, 'a') + QByteArray(13, 'b') + QByteArray(13, 'c') + QByteArray(6, 'd'));
    TypedFile f(13);
    f.assign(path);
    ASSERT_EQ(f.reset(), platform::ioOk);
    std::array<char, 13 * 5> buf{};
    std::int64_t got = -1;
    ASSERT_EQ(f.seek(1), platform::ioOk);
    EXPECT_EQ(f.readBlock(buf.data(), 2, got), platform::ioOk);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(QByteArray(buf.data(), 26), QByteArray(13, 'b') + QByteArray(13, 'c'));
    EXPECT_EQ(f.filePos(), 3);
    // Past the last whole record: the whole ones come, the part does not count.
    ASSERT_EQ(f.seek(2), platform::ioOk);
    EXPECT_EQ(f.readBlock(buf.data(), 5, got), platform::ioReadBeyondEnd);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(f.filePos(), 3);

    // A fault at record 5 lets records 3 and 4 of the block through, as single writes would.
    TypedFile::setWriteFault([](const QString&, std::int64_t record) {
        return record == 5 ? platform::ioDiskWriteError : platform::ioOk;
    });
    const QByteArray block = QByteArray(13, 'x') + QByteArray(13, 'y') + QByteArray(13, 'z');
    std::int64_t written = -1;
    ASSERT_EQ(f.seek(3), platform::ioOk);
    EXPECT_EQ(f.writeBlock(block.constData(), 3, written), platform::ioDiskWriteError);
    // Cleared before the checks, so that the full block write further down and later tests do not
    // meet the fault.
    TypedFile::setWriteFault(nullptr);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(f.filePos(), 5);
    // Offset 39 is where record 3 starts. The first block record covers the 6 stray bytes, and the
    // refused third leaves no bytes behind.
    EXPECT_EQ(testsupport::readFile(path).mid(39), QByteArray(13, 'x') + QByteArray(13, 'y'));
    ASSERT_EQ(f.seek(0), platform::ioOk);
    EXPECT_EQ(f.writeBlock(block.constData(), 3, written), platform::ioOk);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(testsupport::readFile(path).left(39), block);
    f.close();
    EXPECT_EQ(f.readBlock(buf.data(), 1, got), platform::ioFileNotOpen);
    EXPECT_EQ(f.writeBlock(block.constData(), 1, written), platform::ioFileNotOpen);
}

} // namespace
