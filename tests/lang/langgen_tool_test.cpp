// The generator as the build runs it: a faulty table fails it without writing anything.
#include "lang/text_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// exitCode stays -1 when the tool crashes, times out or cannot be started, so a test that expects
// 0 or 1 fails in those cases too.
struct ToolRun {
    int exitCode = -1;
    QString errors;
};

class Langgen : public ::testing::Test {
protected:
    QString out(const char* name) const { return tmp.file(QString::fromLatin1(name)); }

    void writeTable(const QString& rows)
    {
        testsupport::writeFile(out("texts.tsv"),
                               (QLatin1String(lang::kTableHeader) + QLatin1Char('\n') + rows).toUtf8());
    }

    // Passes the full set of options, with ten lines as the minimum length and text 3 as the
    // marker, so the small tables here are enough for a whole run.
    ToolRun run(QStringList extra = {})
    {
        QStringList args = {QStringLiteral("--table"),         out("texts.tsv"),
                            QStringLiteral("--lines"),         QStringLiteral("10"),
                            QStringLiteral("--czech"),         out("cz.txz"),
                            QStringLiteral("--english"),       out("an.txz"),
                            QStringLiteral("--croatian"),      out("cr.txz"),
                            QStringLiteral("--marker-line"),   QStringLiteral("3"),
                            QStringLiteral("--marker-header"), out("include/lang/croatian_marker.h")};
        args += extra;
        QProcess p;
        p.start(QStringLiteral(OXA_LANGGEN_PATH), args);
        ToolRun r;
        // False also when the program could not be started. Returning here leaves the exit code at
        // -1, and QProcess kills a process that is still running when it is destroyed.
        if (!p.waitForFinished(30000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.errors = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    bool anyOutput() const
    {
        for (const char* name : {"cz.txz", "an.txz", "cr.txz", "include/lang/croatian_marker.h"})
            if (QFile::exists(out(name)))
                return true;
        return false;
    }

    testsupport::TempFolder tmp;
};

const QString kGoodRows = QStringLiteral("1\tc\tJedna\tOne\tJedan\n3\tc\tČas\tTime\tvrijeme\n");

TEST_F(Langgen, WritesTheThreeFilesAndTheMarkerHeader)
{
    writeTable(kGoodRows);
    const ToolRun r = run();
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_EQ(testsupport::readFile(out("cz.txz")), QByteArray("\r\nJedna\r\n\r\n\xC8" "as\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(testsupport::readFile(out("an.txz")).count("\r\n"), 10);
    EXPECT_TRUE(testsupport::readFile(out("cr.txz")).startsWith("\r\nJedan\r\n\r\nvrijeme\r\n"));
    EXPECT_TRUE(testsupport::readFile(out("include/lang/croatian_marker.h"))
                    .contains("kCroatianMarker[] = \"vrijeme\";"));
}

TEST_F(Langgen, FaultyTableFailsNamingTheLineAndWritesNothing)
{
    writeTable(kGoodRows + QStringLiteral("3\tc\tA\tB\tC\n4\tc\tA\tB\n"));
    const ToolRun r = run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains(out("texts.tsv") + QStringLiteral(":4: number 3 again"))) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(out("texts.tsv") + QStringLiteral(":5: has 4 tab-separated fields")))
        << r.errors.toStdString();
    EXPECT_FALSE(anyOutput());
}

TEST_F(Langgen, TableWithoutTheMarkerWordFails)
{
    // The row is a valid table row; only the capital V makes it unfit as the marker.
    writeTable(QStringLiteral("3\tc\tČas\tTime\tVrijeme\n"));
    const ToolRun r = run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains(QLatin1String("marker word"))) << r.errors.toStdString();
    EXPECT_FALSE(anyOutput());
}

TEST_F(Langgen, MissingOptionIsRefused)
{
    writeTable(kGoodRows);
    // Started by hand, because run() always passes the required options. Exit code 2 keeps a wrong
    // call apart from a faulty table, which gives 1.
    QProcess p;
    p.start(QStringLiteral(OXA_LANGGEN_PATH), {QStringLiteral("--table"), out("texts.tsv")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_FALSE(anyOutput());
}

// Unchanged outputs keep their time stamps, so nothing that includes the header rebuilds.
TEST_F(Langgen, LeavesUnchangedOutputsUntouched)
{
    writeTable(kGoodRows);
    ASSERT_EQ(run().exitCode, 0);
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (const char* name : {"cz.txz", "include/lang/croatian_marker.h"}) {
        QFile f(out(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Only the English text differs from the first run, so the backdated Czech file and header
    // must be left alone while the English file is rewritten.
    writeTable(QStringLiteral("1\tc\tJedna\tOne, changed\tJedan\n3\tc\tČas\tTime\tvrijeme\n"));
    ASSERT_EQ(run().exitCode, 0);
    // A rewritten file would be about three days newer than this limit; the ten seconds allow for
    // file systems that round their time stamps.
    EXPECT_LT(QFileInfo(out("cz.txz")).lastModified(), old.addSecs(10));
    EXPECT_LT(QFileInfo(out("include/lang/croatian_marker.h")).lastModified(), old.addSecs(10));
    EXPECT_TRUE(testsupport::readFile(out("an.txz")).startsWith("\r\nOne, changed\r\n"));
}

} // namespace
