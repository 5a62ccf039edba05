/*
 * Checks on a real temporary folder that writeFileAtomically either puts the whole new content in
 * place or leaves the old bytes, with no helper file left behind either way.
 */
#include "platform/file_util.h"

#include "platform/typed_file.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

TEST(WriteFileAtomically, ReplacesTheWholeFileAndKeepsItsPermissions)
{
    testsupport::TempFolder tmp;
    const QString path = tmp.file("a.cfg");
    // The old content is far longer than the five new bytes, so writing over it without truncation
    // would leave a tail and fail the comparison.
    writeFile(path, QByteArray(5000, 'o'));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_EQ(writeFileAtomically(path, "new\r\n"), ioOk);
    EXPECT_EQ(readFile(path), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"a.cfg"}));
}

TEST(WriteFileAtomically, FailureLeavesTheOldFileAndNoTemporary)
{
    testsupport::TempFolder tmp;
    const QString path = tmp.file("a.cfg");
    writeFile(path, "old");
    // The hook is removed again before the later writes, whose failures must come from the file
    // system itself: a folder in the way and a missing parent folder.
    setAtomicWriteFault([](const QString&) { return int(ioDiskWriteError); });
    EXPECT_EQ(writeFileAtomically(path, "new"), ioDiskWriteError);
    setAtomicWriteFault(nullptr);
    EXPECT_EQ(readFile(path), "old");

    // A folder where the file should be: the rename fails, the temporary goes away.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("b.cfg"));
    EXPECT_NE(writeFileAtomically(tmp.file("b.cfg"), "new"), ioOk);
    EXPECT_FALSE(QFile::exists(tmp.file("b.cfg.~new")));
    EXPECT_EQ(writeFileAtomically(tmp.file("missing/c.cfg"), "new"), ioFileNotFound);
}

} // namespace
