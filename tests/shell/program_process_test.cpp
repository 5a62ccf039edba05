// OXAWIN1 as a user starts it: a real process on the offscreen platform with a program
// folder of its own. Questions go to standard error and get their safe answers.
#include "shell/program_main.h"

#include "support/shell_fixtures.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <unistd.h>
#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr int kTimeoutMs = 60000; // sanitizer builds start slowly

class Program {
public:
    explicit Program(const QString& programFolder, const QStringList& args = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OXA_PROGRAM_FOLDER", programFolder);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert(QString::fromLatin1(kDialogsVariable), "stderr");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(OXAWIN1_PATH), args);
    }
    ~Program()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kTimeoutMs);
        }
    }

    // Waits until the output holds text.
    bool waitFor(const QString& text)
    {
        QDeadlineTimer deadline(kTimeoutMs);
        while (!output().contains(text)) {
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return output().contains(text);
            process_.waitForReadyRead(100);
        }
        return true;
    }
    int finish()
    {
        EXPECT_TRUE(process_.waitForFinished(kTimeoutMs)) << output().toStdString();
        output();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void signal(int sig) { ::kill(pid_t(process_.processId()), sig); }
    QString output()
    {
        output_ += QString::fromUtf8(process_.readAll());
        return output_;
    }

private:
    QProcess process_;
    QString output_;
};

const QString kShown = "the main window is shown";

class ProgramProcess : public ::testing::Test {
protected:
    ProgramProcess()
    {
        writeFile(tmp.file("oxa1cz.txz"), shelltest::languageFileBytes(shelltest::numberedTexts(kLanguageTextCount)));
    }
    testsupport::TempFolder tmp;
};

TEST_F(ProgramProcess, StartsAndSavesItsConfigurationWhenAskedToEnd)
{
    Program p(tmp.path());
    ASSERT_TRUE(p.waitFor(kShown)) << p.output().toStdString();
    EXPECT_TRUE(p.output().contains("[message 1] Error by reading the configuration file OXA1WIN.CFG !"));
    // After the start tick the data-file window is up, modal; ending closes it first.
    ASSERT_TRUE(p.waitFor("the start tick opens the data file")) << p.output().toStdString();
    p.signal(SIGTERM);
    EXPECT_EQ(p.finish(), 0) << p.output().toStdString();
    const QByteArray cfg = readFile(tmp.file("OXA1WIN.CFG"));
    EXPECT_TRUE(cfg.startsWith((tmp.folder() + "DATA/\r\nOXA1DEMO.DB1\r\n").toUtf8())) << cfg.toStdString();
    EXPECT_TRUE(cfg.endsWith("\r\n0\r\n1\r\n0\r\n1\r\n1\r\n"));
    // What went to standard error is also in the log beside the configuration.
    EXPECT_TRUE(readFile(tmp.file("OXAWIN1.log")).contains("the start tick opens the data file"));

    // The second start reads it without a message.
    Program again(tmp.path());
    ASSERT_TRUE(again.waitFor(kShown)) << again.output().toStdString();
    again.signal(SIGINT);
    EXPECT_EQ(again.finish(), 0);
    // (The time table asks at every start until its PC time is chosen.)
    QString messages = again.output();
    messages.remove(QStringLiteral("[message 0] T825 | T826"));
    EXPECT_FALSE(messages.contains("[message")) << messages.toStdString();
    EXPECT_TRUE(readFile(tmp.file("OXA1WIN.CFG")).endsWith("\r\n0\r\n"));
}

TEST_F(ProgramProcess, SecondCopyIsRefusedAndACrashedCopyBlocksNothing)
{
    Program first(tmp.path());
    ASSERT_TRUE(first.waitFor(kShown)) << first.output().toStdString();

    Program second(tmp.path());
    EXPECT_EQ(second.finish(), kExitAlreadyRunning);
    EXPECT_TRUE(second.output().contains(
        QString("[message 2] ") + QString::fromUtf16(kAlreadyRunningMessage).replace('\n', " | ")))
        << second.output().toStdString();
    EXPECT_FALSE(second.output().contains(kShown));

    // Another program folder is another installation.
    testsupport::TempFolder other;
    writeFile(other.file("oxa1cz.txz"), shelltest::languageFileBytes(shelltest::numberedTexts(kLanguageTextCount)));
    Program elsewhere(other.path());
    EXPECT_TRUE(elsewhere.waitFor(kShown)) << elsewhere.output().toStdString();
    elsewhere.signal(SIGTERM);
    EXPECT_EQ(elsewhere.finish(), 0);

    first.signal(SIGKILL);
    first.finish();
    Program third(tmp.path());
    EXPECT_TRUE(third.waitFor(kShown)) << third.output().toStdString();
    third.signal(SIGTERM);
    EXPECT_EQ(third.finish(), 0);
}

TEST_F(ProgramProcess, ArgumentsThatLookLikeQtOptionsStayTheProgramsOwn)
{
    Program p(tmp.path(), {"/v:", "-reverse", "1234"});
    ASSERT_TRUE(p.waitFor(kShown)) << p.output().toStdString();
    EXPECT_TRUE(p.output().contains("Start: command-line option /v:, identification \"-reverse\", serial number \"1234\""))
        << p.output().toStdString();
    p.signal(SIGTERM);
    EXPECT_EQ(p.finish(), 0);
}

TEST_F(ProgramProcess, AProgramFolderThatCannotBeWrittenEndsTheStartWithoutAWindow)
{
    // A folder where nothing can be made: read-only for an ordinary user; for root, who
    // may write anywhere on a disk, a folder of the process file system.
    QString folder = tmp.path();
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    if (::geteuid() == 0)
        folder = QStringLiteral("/proc");
    Program p(folder);
    EXPECT_EQ(p.finish(), kExitNoProgramFolder) << p.output().toStdString();
    const QString message = QString::fromUtf16(kProgramFolderMessage).replace('\n', " | ");
    EXPECT_TRUE(p.output().contains("[message 1] " + message + " | " + folder + "/ | (")) << p.output().toStdString();
    EXPECT_FALSE(p.output().contains(kShown));
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(QFile::exists(tmp.file("OXA1WIN.CFG")));
}

TEST_F(ProgramProcess, MissingLanguageFileEndsTheProgramWithoutSaving)
{
    QFile::remove(tmp.file("oxa1cz.txz"));
    Program p(tmp.path());
    EXPECT_EQ(p.finish(), kExitStartFailed);
    EXPECT_TRUE(p.output().contains("[message 1] Nenalezen soubor ! | File is missing ! | oxa1cz.txz"))
        << p.output().toStdString();
    EXPECT_FALSE(p.output().contains(kShown));
    EXPECT_FALSE(QFile::exists(tmp.file("OXA1WIN.CFG")));
}

} // namespace
