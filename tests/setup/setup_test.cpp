// The installer bootstrap: its rules, the expansion of SZDD files and whole runs of the
// built program from a distribution folder.
#include "expand_copy.h"
#include "setup_main.h"
#include "setup_rules.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// ------------------------------------------------------------------ SZDD files

// The header: signature, mode 'A', the missing character, the length (u32 LE).
QByteArray szddHeader(quint32 length, char mode = 'A')
{
    // The explicit size keeps the signature at exactly eight bytes. With the mode, the missing
    // character and four length bytes the header is 14 bytes long, and the cut-short cases below
    // count on that.
    QByteArray h("SZDD\x88\xF0\x27\x33", 8);
    h += mode;
    h += '\0';
    // The low byte goes first: a length of 40 becomes 28 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        h += char((length >> (8 * i)) & 0xFF);
    return h;
}

// Literals only: a control byte of ones before every eight bytes.
QByteArray szddLiteral(const QByteArray& data)
{
    // The header holds the size of the expanded data, not of the stream. A text of 28 bytes gives
    // 14 header bytes, 4 control bytes and 28 literals, 46 in all.
    QByteArray out = szddHeader(quint32(data.size()));
    for (int i = 0; i < data.size(); i += 8) {
        const QByteArray group = data.mid(i, 8);
        // One bit is set for each literal of the group, lowest bit first. Eight bytes give 0xFF
        // and a last group of four gives 0x0F, so bits without an item behind them stay clear.
        out += char((1 << group.size()) - 1);
        out += group;
    }
    return out;
}

// For a case that must fail, expanded stays empty and is not looked at; the error text and the
// missing target are checked instead.
struct ExpandCase {
    const char* name;
    QByteArray source;
    bool ok;
    QByteArray expanded; // when ok
};

// Each case expands from a fresh folder, so a target left by one case cannot hide the failure of
// the next. A full eight-byte signature decides that a file is SZDD: from there on damage is an
// error, while five bytes starting like the signature are copied as they are.
TEST(ExpandCopyFile, ExpandsSzddAndCopiesAnythingElse)
{
    const QByteArray text = "[Install]\r\nFolder=/opt/oxa\r\n";
    // In the first match case 0x07 announces three literals and then a match. F0 F3 means position
    // 0xFF0, where writing into the window starts, and length 3 + 3 = 6. The match therefore reads
    // bytes it has just written itself and turns ABC into nine characters. In the blank-window
    // case 00 02 means position 0 and length 2 + 3 = 5, which yields spaces because the window
    // starts out filled with them. Cutting the body to 20 bytes leaves the header, one control
    // byte and five literals.
    const ExpandCase cases[] = {
        {"literals only", szddLiteral(text), true, text},
        {"a match back into what was written", szddHeader(9) + QByteArray("\x07" "ABC" "\xF0\xF3", 6), true,
         "ABCABCABC"},
        {"a match into the blank window", szddHeader(5) + QByteArray("\x00\x00\x02", 3), true, "     "},
        {"a wrong mode byte", szddHeader(3, 'B') + QByteArray("\x07" "abc", 4), false, {}},
        {"a header cut short", szddHeader(3).left(11), false, {}},
        {"a body cut short", szddLiteral(text).left(20), false, {}},
        {"a length beyond the data", szddHeader(40) + QByteArray("\x07" "abc", 4), false, {}},
        {"a plain file", QByteArray("#!/bin/sh\necho hi\n"), true, "#!/bin/sh\necho hi\n"},
        {"a plain file of five bytes", QByteArray("SZDD\x88", 5), true, QByteArray("SZDD\x88", 5)},
        {"an empty file", QByteArray(), true, QByteArray()},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        writeFile(tmp.file("src"), c.source);
        const std::string target = tmp.file("dst").toStdString();
        if (c.ok) {
            EXPECT_NO_THROW(setup::ExpandCopyFile(tmp.file("src").toStdString(), target, 0600));
            EXPECT_EQ(readFile(tmp.file("dst")), c.expanded);
            // The mode passed in must arrive on the target unchanged. An ordinary umask such as
            // 022 takes nothing away from 0600.
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        } else {
            // A plain try block is used because the text of the error matters as well as its type.
            // Returning without an exception reaches ADD_FAILURE.
            try {
                setup::ExpandCopyFile(tmp.file("src").toStdString(), target, 0600);
                ADD_FAILURE() << "no error";
            } catch (const setup::SetupIoError& e) {
                EXPECT_EQ(std::string(e.what()), "Chyba při kopírování souboru \"" + tmp.file("src").toStdString() + "\"");
            }
            EXPECT_FALSE(QFileInfo::exists(tmp.file("dst"))) << "a failed target is removed";
        }
    }
}

// Two failures to open are told apart by their text: first the source is missing, then the source
// exists and the target cannot be created.
TEST(ExpandCopyFile, NamesTheFileItCouldNotOpen)
{
    TempFolder tmp;
    const std::string missing = tmp.file("missing").toStdString();
    try {
        setup::ExpandCopyFile(missing, tmp.file("dst").toStdString(), 0600);
        ADD_FAILURE();
    } catch (const setup::SetupIoError& e) {
        EXPECT_EQ(std::string(e.what()), "Chyba otevření zdrojového souboru \"" + missing + "\"");
    }
    // With a readable source in place, the error that follows can come only from the target.
    writeFile(tmp.file("src"), "x");
    // A target that exists already, or a link in its place, is never written through.
    ASSERT_EQ(::symlink(tmp.file("victim").toLocal8Bit().constData(), tmp.file("dst").toLocal8Bit().constData()), 0);
    try {
        setup::ExpandCopyFile(tmp.file("src").toStdString(), tmp.file("dst").toStdString(), 0600);
        ADD_FAILURE();
    } catch (const setup::SetupIoError& e) {
        EXPECT_EQ(std::string(e.what()), "Chyba otevření cílového souboru \"" + tmp.file("dst").toStdString() + "\"");
    }
    // The link points at a file that does not exist, so an ordinary create through it would have
    // made that file. Its absence shows that the link was not followed.
    EXPECT_FALSE(QFileInfo::exists(tmp.file("victim")));
}

// ------------------------------------------------------------------ rules

TEST(SetupRules, GetEnvVarComparesNamesWithoutCase)
{
    // The 300-character value guards against a cut in the value. The 260-character name has no
    // entry of its own length: it can match only the 253-character entry, and only after being
    // cut.
    const std::string longValue(300, 'v');
    const std::string longName(260, 'n');
    const std::vector<std::string> env = {"PATH=/bin", "Temp=/var/tmp/x", "temp=/second", "LONG=" + longValue,
                                          longName.substr(0, 253) + "=cut"};
    // Both Temp and temp match without regard to case, and the first entry in the list wins. A
    // name that is not there gives an empty string.
    EXPECT_EQ(setup::GetEnvVar("temp", env), "/var/tmp/x");
    EXPECT_EQ(setup::GetEnvVar("TEMP", env), "/var/tmp/x");
    EXPECT_EQ(setup::GetEnvVar("tmp", env), "");
    EXPECT_EQ(setup::GetEnvVar("HOME", env), "");
    EXPECT_EQ(setup::GetEnvVar("long", env), longValue) << "the value is taken whole";
    EXPECT_EQ(setup::GetEnvVar(longName, env), "cut") << "the name is cut to 253 characters";
}

TEST(SetupRules, AddBackslashAndTheTildeRepair)
{
    EXPECT_EQ(setup::AddBackslash("/tmp"), "/tmp/");
    EXPECT_EQ(setup::AddBackslash("/tmp/"), "/tmp/");
    // The separator is still added at 255 characters, giving 256, so the result is not held to a
    // 255-character limit.
    EXPECT_EQ(setup::AddBackslash(std::string(255, 'a')), std::string(255, 'a') + "/");
    // Four upper-case endings get their lost first letter back. With another ending, or the same
    // one in lower case, the tilde is just dropped: x.~xe becomes x.xe, not x.exe. A tilde that
    // does not follow a dot is left alone.
    const std::pair<const char*, const char*> names[] = {
        {"X.~NI", "X.INI"}, {"X.~XE", "X.EXE"}, {"A.~LL", "A.DLL"}, {"B.~FG", "B.CFG"},
        {"x.~xe", "x.xe"},  {"X.~AB", "X.AB"},  {"inst.exe", "inst.exe"}, {"~X", "~X"},
    };
    for (const auto& [from, to] : names)
        EXPECT_EQ(setup::RepairTildeName(from), to) << from;
}

// The chosen folder comes back with its closing slash even when ok is false. A bad TEMP is refused
// and not replaced by the default folder.
TEST(SetupRules, TheTemporaryFolderMustBeAnAbsoluteExistingFolder)
{
    TempFolder tmp;
    const std::string t = tmp.path().toStdString();
    struct Case {
        std::vector<std::string> env;
        std::string folder;
        bool ok;
    };
    // The name of 260 letters is longer than the 255 bytes a file name may usually have, so that
    // folder cannot exist. The last row has no variables at all and falls back to P_tmpdir, which
    // may or may not end in a slash.
    const Case cases[] = {
        {{"TEMP=" + t}, t + "/", true},
        {{"tEmP=" + t + "/"}, t + "/", true},
        {{"TMPDIR=" + t}, t + "/", true},
        {{"temp=relative/dir"}, "relative/dir/", false},
        {{"TEMP=" + t + "/missing"}, t + "/missing/", false},
        {{"TEMP=/" + std::string(260, 'a')}, "/" + std::string(260, 'a') + "/", false},
        {{}, std::string(P_tmpdir) + (std::string(P_tmpdir).back() == '/' ? "" : "/"), true},
    };
    for (const Case& c : cases) {
        const setup::TempFolderChoice r = setup::ChooseTempFolder(c.env);
        EXPECT_EQ(r.folder, c.folder);
        EXPECT_EQ(r.ok, c.ok) << r.folder;
    }
}

// The paths contain blanks on purpose: joining the arguments into one command line and splitting
// it again would give more than three.
TEST(SetupRules, EachArgumentStaysOneArgument)
{
    const auto args = setup::InstallerArguments("/tmp/my temp/oxa-setup.abc/inst.exe", "/media/cd rom/dist/");
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "/tmp/my temp/oxa-setup.abc/inst.exe");
    EXPECT_EQ(args[1], setup::kInstallerWord);
    EXPECT_EQ(std::string(setup::kInstallerWord).size(), 6u);
    EXPECT_EQ(args[2], "/media/cd rom/dist/");
}

// ------------------------------------------------------------------ whole runs

// A distribution folder with the built setup, a settings file and the stand-in installer
// stored as SZDD, and a TEMP folder of its own.
class SetupRunTest : public ::testing::Test {
public:
    // The folders are made first because QFile::copy does not create them. GoogleTest builds a new
    // fixture for each test, so every test starts from an untouched distribution.
    SetupRunTest()
    {
        QDir().mkpath(dist());
        QDir().mkpath(temp());
        QFile::copy(QStringLiteral(SETUP_PATH), dist() + QStringLiteral("setup"));
        QFile::setPermissions(dist() + QStringLiteral("setup"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Stored this way the installer cannot be executed directly; a run succeeds only if setup
        // expands it first.
        writeFile(dist() + QStringLiteral("inst.~xe"), szddLiteral(readFile(QStringLiteral(STANDIN_PATH))));
        writeFile(dist() + QStringLiteral("OXA1WIN.ini"), ini);
    }
    // The distribution folder has a blank in its name, as a mounted medium may.
    QString dist() const { return root.folder() + QStringLiteral("dist folder/"); }
    // Unlike dist(), this path has no closing slash, so callers add one themselves.
    QString temp() const { return root.folder() + QStringLiteral("temp dir"); }
    QString out() const { return root.file(QStringLiteral("standin.out")); }

    int run(QProcessEnvironment env, QString* errors = nullptr)
    {
        env.insert(QStringLiteral("OXA_STANDIN_OUT"), out());
        env.insert(QStringLiteral("OXA_DIALOGS"), QStringLiteral("stderr"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(dist() + QStringLiteral("setup"), {});
        // A setup that hangs or does not start fails here after at most 20 seconds instead of
        // blocking the whole suite.
        EXPECT_TRUE(p.waitForFinished(20000));
        if (errors)
            *errors = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
    // The environment starts empty rather than as a copy of the system's, so a TEMP or TMPDIR of
    // the machine running the tests has no influence.
    QProcessEnvironment baseEnv() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("TEMP"), temp());
        return env;
    }
    // The stand-in writes its report after setup has ended.
    QString standinReport()
    {
        for (int i = 0; i < 200 && !QFileInfo::exists(out()); ++i)
            QThread::msleep(25);
        return QString::fromUtf8(readFile(out()));
    }
    QStringList privateFolders(const QString& in) const
    {
        return QDir(in).entryList({QStringLiteral("oxa-setup.*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    TempFolder root;
    const QByteArray ini = "[Setup]\r\nTarget=C:\\OXA\r\n";
};

TEST_F(SetupRunTest, StartsTheExpandedInstallerInAPrivateFolderWithItsTwoArguments)
{
    // A link planted under the old fixed name in TEMP is never followed.
    ASSERT_EQ(::symlink(root.file("victim").toLocal8Bit().constData(),
                        (temp() + QStringLiteral("/inst.exe")).toLocal8Bit().constData()),
              0);
    QString errors;
    EXPECT_EQ(run(baseEnv(), &errors), 0) << errors.toStdString();
    const QString report = standinReport();
    const QStringList folders = privateFolders(temp());
    ASSERT_EQ(folders.size(), 1);
    const QString folder = temp() + QLatin1Char('/') + folders[0] + QLatin1Char('/');
    // The mode line is that of the private folder, open to its owner alone. The settings text must
    // keep its CR LF, so the comparison also covers an unchanged copy. One arg() call fills all
    // four places at once, so a percent sign in a path is not taken for a place marker.
    EXPECT_EQ(report, QStringLiteral("argc=3\narg0=%1inst.exe\narg1=%2\narg2=%3\nmode=700\nini=%4")
                          .arg(folder, QString::fromLatin1(setup::kInstallerWord), dist(), QString::fromLatin1(ini)));
    EXPECT_FALSE(QFileInfo::exists(root.file("victim")));
    // The planted link must also survive: setup neither followed it nor replaced it.
    EXPECT_TRUE(QFileInfo(temp() + QStringLiteral("/inst.exe")).isSymLink());
    // Qt reports the rights of the owner and of the current user separately, so mode 0600 shows up
    // as both pairs, 0x6600.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("OXA1WIN.ini")).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(SetupRunTest, WithoutTempTheEnvironmentsTmpdirIsUsedAndPathIsNeverSearched)
{
    // An inst.exe on PATH that would leave a mark.
    const QString bin = root.folder() + QStringLiteral("bin");
    QDir().mkpath(bin);
    writeFile(bin + QStringLiteral("/inst.exe"), "#!/bin/sh\ntouch \"$OXA_STANDIN_OUT.path\"\n");
    QFile::setPermissions(bin + QStringLiteral("/inst.exe"), QFile::ReadOwner | QFile::ExeOwner);
    QProcessEnvironment env = baseEnv();
    env.remove(QStringLiteral("TEMP"));
    env.insert(QStringLiteral("TMPDIR"), temp());
    // The folder comes first, so a search along PATH would find this inst.exe before any other.
    env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    EXPECT_EQ(run(env), 0);
    EXPECT_TRUE(standinReport().startsWith(QStringLiteral("argc=3\n")));
    EXPECT_EQ(privateFolders(temp()).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral(".path")));
}

TEST_F(SetupRunTest, AFailedCopyStartsNothingAndLeavesNoFolder)
{
    struct Case {
        const char* name;
        // Damages the distribution folder or the environment just before the run; the environment
        // is passed by reference so that the change reaches setup.
        std::function<void(SetupRunTest&, QProcessEnvironment&)> spoil;
        QString secondMessage;
    };
    const Case cases[] = {
        {"settings missing",
         [](SetupRunTest& t, QProcessEnvironment&) { QFile::remove(t.dist() + QStringLiteral("OXA1WIN.ini")); },
         QStringLiteral("Chyba otevření zdrojového souboru \"%1OXA1WIN.ini\"").arg(dist())},
        {"installer cut short",
         [](SetupRunTest& t, QProcessEnvironment&) {
             const QString f = t.dist() + QStringLiteral("inst.~xe");
             // 200 bytes are the 14 of the header and 186 of the body, that is 20 whole groups of
             // nine and a control byte with five literals. The header is intact, so the loss shows
             // only while expanding.
             writeFile(f, readFile(f).left(200));
         },
         QStringLiteral("Chyba při kopírování souboru \"%1inst.~xe\"").arg(dist())},
        {"temp folder missing",
         [](SetupRunTest& t, QProcessEnvironment& env) {
             env.insert(QStringLiteral("TEMP"), t.temp() + QStringLiteral("/gone"));
         },
         QStringLiteral("Chyba otevření cílového souboru \"%1/gone/inst.exe\"").arg(temp())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupRunTest& t = *this;
        // The cases share one distribution folder, so both files are put back before the next one
        // is damaged.
        writeFile(dist() + QStringLiteral("OXA1WIN.ini"), ini);
        writeFile(dist() + QStringLiteral("inst.~xe"), szddLiteral(readFile(QStringLiteral(STANDIN_PATH))));
        QProcessEnvironment env = baseEnv();
        c.spoil(t, env);
        QString errors;
        EXPECT_EQ(run(env, &errors), 1);
        // The whole of stderr is compared: the general message, then the one naming the file, and
        // nothing else.
        EXPECT_EQ(errors, QStringLiteral("Fatal Error: Failed to copy files to temp directory\n") + c.secondMessage
                              + QLatin1Char('\n'));
        EXPECT_TRUE(privateFolders(temp()).isEmpty());
        // An installer started by mistake would write its report after setup has ended, so it gets
        // a moment to do so before the check.
        QThread::msleep(100);
        EXPECT_FALSE(QFileInfo::exists(out())) << "nothing was started";
    }
}

TEST_F(SetupRunTest, AnInstallerThatCannotRunIsReportedAndEndsWithCodeTwo)
{
    // The stream itself is valid, so copying succeeds and the failure comes only when the text,
    // which has no interpreter line, is executed. That separates exit code 2 from the 1 of a
    // failed copy.
    writeFile(dist() + QStringLiteral("inst.~xe"), szddLiteral("not a program\n"));
    QString errors;
    EXPECT_EQ(run(baseEnv(), &errors), 2);
    EXPECT_EQ(errors, QStringLiteral("Fatal Error: Failed to spawn INST.EXE. Error code: %1\n").arg(ENOEXEC));
    EXPECT_TRUE(privateFolders(temp()).isEmpty());
}

} // namespace
