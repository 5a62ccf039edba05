/*
 * Checks how Tdataparam1 reads and writes OXA1WIN.CFG, down to the bytes. Most tests put a file
 * into the fixture's temporary folder, load it, and look at the fields, the load outcome and the
 * dialogs shown; many then save and compare the file again. The outcome of a load matters later:
 * after a failed read, saving at exit leaves the file alone unless a setting was changed, and a
 * changed one keeps the old file as a backup. Items are read strictly in order, so damage in one
 * item leaves the earlier ones as read and the later ones at their defaults.
 */
#include "core/configuration.h"

#include "platform/file_util.h"
#include "platform/typed_file.h"
#include "support/shell_fixtures.h"

#include <QDir>
#include <QFile>

using namespace platform;
using shelltest::ShellTest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The file written from the defaults for a program folder, as the program has always
// written it.
QByteArray defaultFile(const QString& programFolder, char recalc)
{
    // The order of the lines is the format: data folder, data file, two more folders, colours,
    // widths, styles, grid, the two lists with their counts, then SaveConfig, Language, OnlyForQEL
    // and the histogram option.
    QByteArray f;
    f += programFolder.toUtf8() + "DATA/\r\n";
    f += "OXA1DEMO.DB1\r\n";
    f += "\r\n";
    f += "\r\n";
    // Colours and widths are tables of 4 rows by 6 columns, written row by row on one line, 24
    // numbers each. Styles and grid have 2 rows, so 12 numbers.
    f += "16711680 32768 65280 255 0 8388608 16711680 32768 65280 255 0 8388608 "
         "16711680 32768 65280 255 0 8388608 16711680 32768 65280 255 0 8388608 \r\n";
    f += "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 \r\n";
    f += "1 1 1 1 1 1 1 1 1 1 1 1 \r\n";
    f += "0 0 0 0 0 0 0 0 0 0 0 0 \r\n";
    // Two empty lists, each only a count of 0, then SaveConfig 1, Language 0 and OnlyForQEL 1.
    f += "0\r\n0\r\n1\r\n0\r\n1\r\n";
    f += QByteArray(1, recalc) + "\r\n";
    return f;
}

// A complete file whose every item differs from the defaults, column 6 and rows 3-4
// included.
QByteArray customFile()
{
    // The spare list entry holds the single bytes 8a and 9e, which load as Š and ž. The last two
    // colours try a negative number and the largest signed 32-bit value. The final 0 has to stay 0
    // for the round trip to match, because a complete read switches that option off.
    return "/srv/oxa/data/\r\n"
           "VYCHOD.DB1\r\n"
           "/opt/evid/\r\n"
           "/srv/evid/\r\n"
           "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 -23 2147483647 \r\n"
           "3 2 1 3 2 9 1 1 1 1 1 7 4 4 4 4 4 4 5 5 5 5 5 5 \r\n"
           "2 1 2 1 2 6 1 2 1 2 1 8 \r\n"
           "1 0 1 0 1 1 0 0 0 0 1 1 \r\n"
           "2\r\n"
           "prvni\r\n"
           "druhy \x8a\x9e\r\n"
           "1\r\n"
           "/srv/oxa/data/ZAPAD.DB1\r\n"
           "1\r\n"
           "1\r\n"
           "0\r\n"
           "0\r\n";
}

class Configuration : public ShellTest {
protected:
    QString cfgPath() const { return tmp.file(QStringLiteral("OXA1WIN.CFG")); }
    // This English text is expected while no language texts are loaded; after SetLines the message
    // comes from those texts instead.
    QString readErrorEnglish() const { return QStringLiteral("Error by reading the configuration file OXA1WIN.CFG !"); }
};

TEST_F(Configuration, FirstStartWithoutFileGivesDefaultsAndWritesTheDefaultFile)
{
    Tdataparam1 cfg(tmp.folder());
    QStringList settled;
    // Records each call, so the single entry expected below shows that Load reports the settled
    // data file exactly once, even when there is no configuration file.
    cfg.dataFileSettled = [&] { settled << cfg.DataFolder + cfg.DataFileName; };
    cfg.Load();
    EXPECT_EQ(settled, QStringList({tmp.folder() + "DATA/OXA1DEMO.DB1"}));
    EXPECT_EQ(cfg.lastLoad(), Tdataparam1::LoadOutcome::Missing);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, readErrorEnglish());
    EXPECT_EQ(dialogs.shown()[0].kind, mkError);
    EXPECT_EQ(dialogs.shown()[0].buttons, mbOK);
    EXPECT_EQ(cfg.DataFolder, tmp.folder() + "DATA/");
    EXPECT_EQ(cfg.DataFileName, "OXA1DEMO.DB1");
    EXPECT_EQ(cfg.RecalcHistogramByTrafoPower, 1);

    cfg.SaveAtExit();
    EXPECT_TRUE(cfg.lastSaveWrote());
    EXPECT_EQ(readFile(cfgPath()), defaultFile(tmp.folder(), '1'));
    // A leftover .~new file would mean that the save did not finish replacing the old file.
    EXPECT_FALSE(QFile::exists(cfgPath() + ".~new"));

    // Read back: every item, and the histogram option is off after a complete read.
    dialogs.clear();
    // A fresh object, so what it holds can only come from its defaults or the file just written.
    Tdataparam1 again(tmp.folder());
    again.Load();
    EXPECT_EQ(again.lastLoad(), Tdataparam1::LoadOutcome::Complete);
    EXPECT_TRUE(dialogs.shown().empty());
    // The file says 1 here, but a complete read leaves the option at 0, and the next save writes
    // that 0.
    EXPECT_EQ(again.RecalcHistogramByTrafoPower, 0);
    again.Save();
    EXPECT_EQ(readFile(cfgPath()), defaultFile(tmp.folder(), '0'));
}

TEST_F(Configuration, CompleteFileRoundTripsByteForByte)
{
    writeFile(cfgPath(), customFile());
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    ASSERT_EQ(cfg.lastLoad(), Tdataparam1::LoadOutcome::Complete);
    EXPECT_EQ(cfg.DataFolder, "/srv/oxa/data/");
    EXPECT_EQ(cfg.DataFileName, "VYCHOD.DB1");
    EXPECT_EQ(cfg.TechProgramFolder, "/opt/evid/");
    EXPECT_EQ(cfg.CurveColours[0][0], 1);
    EXPECT_EQ(cfg.CurveColours[0][5], 6);
    // Row 3, column 4 is number 3 * 6 + 4 = 22 counted from zero, the -23 in the colour line.
    EXPECT_EQ(cfg.CurveColours[3][4], -23);
    EXPECT_EQ(cfg.CurveColours[3][5], 2147483647);
    EXPECT_EQ(cfg.CurveWidths[0][5], 9);
    EXPECT_EQ(cfg.CurveWidths[3][0], 5);
    EXPECT_EQ(cfg.CurveStyles[1][5], 8);
    EXPECT_EQ(cfg.CurveGrid[1][4], 1);
    EXPECT_EQ(cfg.SpareList, QStringList({"prvni", QString::fromUtf8("druhy Šž")}));
    EXPECT_EQ(cfg.DataFiles, QStringList({"/srv/oxa/data/ZAPAD.DB1"}));
    EXPECT_EQ(cfg.SaveConfig, 1);
    EXPECT_EQ(cfg.Language, 1);
    EXPECT_EQ(cfg.OnlyForQEL, 0);
    cfg.Save();
    EXPECT_EQ(readFile(cfgPath()), customFile());
}

TEST_F(Configuration, HistogramOptionIsOffAfterEveryCompleteRead)
{
    QByteArray f = customFile();
    // The file ends in the option's digit, a carriage return and a line feed, so the digit is the
    // third byte from the end.
    f.replace(f.size() - 3, 1, "1");
    writeFile(cfgPath(), f);
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    EXPECT_EQ(cfg.RecalcHistogramByTrafoPower, 0);
}

TEST_F(Configuration, AFolderLongerThan255CharactersReadsBackAsSaved)
{
    // All three texts are longer than a one-byte length could express: the folder has 306
    // characters, the file name 274 and the list entry 411.
    Tdataparam1 cfg(tmp.folder());
    cfg.DataFolder = "/srv/" + QString(300, 'd') + "/";
    cfg.DataFileName = QString(270, 'n') + ".DB1";
    cfg.DataFiles << "/srv/" + QString(400, 'f') + "/X.DB1";
    cfg.Save();
    Tdataparam1 back(tmp.folder());
    back.Load();
    EXPECT_EQ(back.lastLoad(), Tdataparam1::LoadOutcome::Complete);
    EXPECT_EQ(back.DataFolder, cfg.DataFolder);
    EXPECT_EQ(back.DataFileName, cfg.DataFileName);
    EXPECT_EQ(back.DataFiles, cfg.DataFiles);
}

TEST_F(Configuration, ListsOfThreeHundredEntriesAndEmptyLists)
{
    Tdataparam1 cfg(tmp.folder());
    // Only the list is filled. The count in the file must follow from it, since the test never
    // sets DataFilesCount.
    for (int i = 0; i < 300; ++i)
        cfg.DataFiles << QStringLiteral("/data/F%1.DB1").arg(i);
    cfg.Save();
    // Splitting at the line feed leaves the carriage return on each piece. With 300 entries
    // starting at index 10, the last one stands at 309.
    const QList<QByteArray> lines = readFile(cfgPath()).split('\n');
    // Items 1-8, the empty spare list's count, then the data-file count and its entries.
    EXPECT_EQ(lines[8], "0\r");
    EXPECT_EQ(lines[9], "300\r");
    EXPECT_EQ(lines[10], "/data/F0.DB1\r");
    EXPECT_EQ(lines[309], "/data/F299.DB1\r");
    EXPECT_EQ(lines[310], "1\r"); // SaveConfig follows the last entry

    Tdataparam1 back(tmp.folder());
    back.Load();
    EXPECT_EQ(back.DataFiles, cfg.DataFiles);
    EXPECT_EQ(back.DataFilesCount, 300);
    EXPECT_TRUE(back.SpareList.isEmpty());
}

// One damaged or unusual file and what must remain after loading it. In this table a message goes
// with the outcome Failed; a file that only ends early is accepted without one.
struct BadFileCase {
    const char* name;
    QByteArray content;
    Tdataparam1::LoadOutcome outcome;
    bool message;
    std::function<void(const Tdataparam1&)> check;
};

// GoogleTest finds this by the type's namespace and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class ConfigurationBadFiles : public Configuration, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(ConfigurationBadFiles, KeepWhatWasReadAndDefaultsForTheRest)
{
    const BadFileCase& c = GetParam();
    writeFile(cfgPath(), c.content);
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    EXPECT_EQ(cfg.lastLoad(), c.outcome);
    if (c.message) {
        // ASSERT, because the next line reads the first message and must not run when there is
        // none.
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages()[0], readErrorEnglish());
    } else {
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
    }
    c.check(cfg);
}

// Valid pieces that the cases join up to the point of damage. The colours count from 1 to 24, so a
// value tells its place, and widths, styles and grid differ from their defaults, so a value that
// was read can be told from one that was not.
const QByteArray kHead = "/srv/d/\r\nA.DB1\r\n\r\n\r\n";
const QByteArray kColours = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 \r\n";
const QByteArray kWidths = "2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 \r\n";
const QByteArray kStylesGrid = "2 2 2 2 2 2 2 2 2 2 2 2 \r\n1 1 1 1 1 1 1 1 1 1 1 1 \r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationBadFiles,
    ::testing::Values(
        BadFileCase{"EmptyDataFileNameResetsFolderToo", "/srv/d/\r\n\r\n", Tdataparam1::LoadOutcome::EndedEarly, false,
                    [](const Tdataparam1& c) {
                        EXPECT_EQ(c.DataFileName, "OXA1DEMO.DB1");
                        // The folder line was good, but without a file name it is given up too:
                        // folder and name fall back together.
                        EXPECT_EQ(c.DataFolder, c.programFolder() + "DATA/");
                    }},
        BadFileCase{"LetterInWidths", kHead + kColours + "2 2 x 2\r\n", Tdataparam1::LoadOutcome::Failed, true,
                    [](const Tdataparam1& c) {
                        EXPECT_EQ(c.DataFileName, "A.DB1");
                        EXPECT_EQ(c.CurveColours[3][5], 24);
                        // Numbers are stored one at a time, so the two before the letter stay
                        // although the line as a whole is bad.
                        EXPECT_EQ(c.CurveWidths[0][1], 2);
                        EXPECT_EQ(c.CurveWidths[0][2], 1); // default: not read
                        EXPECT_EQ(c.SaveConfig, 1);
                        // A failed read leaves this option at its default of 1, unlike a complete
                        // one.
                        EXPECT_EQ(c.RecalcHistogramByTrafoPower, 1);
                    }},
        BadFileCase{"ByteAbove255", kHead + kColours + kWidths + kStylesGrid + "0\r\n0\r\n256\r\n",
                    Tdataparam1::LoadOutcome::Failed, true,
                    [](const Tdataparam1& c) {
                        // The grid's default is 0, so this 1 shows that everything before the bad
                        // byte was kept. The 256 stands in the place of SaveConfig, which keeps
                        // its default.
                        EXPECT_EQ(c.CurveGrid[1][5], 1);
                        EXPECT_EQ(c.SaveConfig, 1);
                    }},
        BadFileCase{"NegativeCount", kHead + kColours + kWidths + kStylesGrid + "-1\r\n",
                    Tdataparam1::LoadOutcome::Failed, true,
                    [](const Tdataparam1& c) { EXPECT_EQ(c.SpareListCount, 0); }},
        BadFileCase{"ColourBeyond32Bits", kHead + "4294967296 \r\n", Tdataparam1::LoadOutcome::Failed, true,
                    [](const Tdataparam1& c) { EXPECT_EQ(c.CurveColours[0][0], 16711680); }},
        BadFileCase{"EndsAfterTheCurves", kHead + kColours + kWidths + kStylesGrid,
                    Tdataparam1::LoadOutcome::EndedEarly, false,
                    [](const Tdataparam1& c) {
                        EXPECT_EQ(c.CurveGrid[0][0], 1);
                        EXPECT_EQ(c.SaveConfig, 1); // saving stays on
                        EXPECT_EQ(c.OnlyForQEL, 1);
                        // A file that just ends here switches the option off, as a complete read
                        // does; only the failed case above keeps the 1.
                        EXPECT_EQ(c.RecalcHistogramByTrafoPower, 0);
                    }},
        BadFileCase{"EndsInsideAList", kHead + kColours + kWidths + kStylesGrid + "0\r\n3\r\n/a/X.DB1\r\n/a/Y.DB1",
                    Tdataparam1::LoadOutcome::EndedEarly, false,
                    [](const Tdataparam1& c) {
                        // The last entry counts although no line end follows it.
                        EXPECT_EQ(c.DataFiles, QStringList({"/a/X.DB1", "/a/Y.DB1"}));
                        // The file announced 3 entries but held 2, and the count is brought into
                        // line with the list.
                        EXPECT_EQ(c.DataFilesCount, 2);
                    }},
        BadFileCase{"EmptyFile", "", Tdataparam1::LoadOutcome::EndedEarly, false,
                    [](const Tdataparam1& c) {
                        EXPECT_EQ(c.DataFileName, "OXA1DEMO.DB1");
                        EXPECT_EQ(c.SaveConfig, 1);
                    }},
        BadFileCase{"LineFeedsOnlyNumbersAcrossLinesAndCtrlZ",
                    "/srv/d/\nA.DB1\n\n\n1 2 3 4 5 6 7 8 9 10 11 12\n13 14 15 16 17 18 19 20 21 22 23 24 99 99\n" +
                        kWidths + kStylesGrid + "0\n0\n0\n2\n0\n0\n\x1a" + "garbage",
                    Tdataparam1::LoadOutcome::Complete, false,
                    [](const Tdataparam1& c) {
                        // Reading numbers runs on over a line end: 12 colours stand on the first
                        // line, and number 13 starts the next.
                        EXPECT_EQ(c.CurveColours[2][0], 13);
                        EXPECT_EQ(c.CurveColours[3][5], 24);
                        // Once the 24 colours are read, the rest of that line, 99 99, is dropped.
                        // Were it not, the widths would begin with 99.
                        EXPECT_EQ(c.CurveWidths[0][0], 2); // the rest of the colour line was skipped
                        EXPECT_EQ(c.SaveConfig, 0);
                        // The 1a byte after the last item ends the text, so the garbage behind it
                        // neither counts as an item nor spoils the outcome.
                        EXPECT_EQ(c.Language, 2);
                    }},
        // A folder longer than 255 characters is read as it was saved, not cut to
        // another folder.
        BadFileCase{"LongTextLineIsReadWhole", "/srv/" + QByteArray(300, 'x') + "\r\nA.DB1\r\n",
                    Tdataparam1::LoadOutcome::EndedEarly, false,
                    [](const Tdataparam1& c) {
                        // The line in the file has no closing slash; loading adds it.
                        EXPECT_EQ(c.DataFolder, "/srv/" + QString(300, 'x') + "/");
                        EXPECT_EQ(c.DataFileName, "A.DB1");
                    }},
        // A control character in a path line: the file is garbled from there on (kept
        // as it is at exit), the data file falls back to the demo file.
        BadFileCase{"NulInTheDataFolder", QByteArray("/srv/d/A.DB1") + QByteArray(1, '\0') + "/\r\nA.DB1\r\n" + kColours,
                    Tdataparam1::LoadOutcome::Failed, true,
                    [](const Tdataparam1& c) {
                        EXPECT_EQ(c.DataFolder, c.programFolder() + "DATA/");
                        // The second line holds a good name, A.DB1, but reading stopped at the
                        // first, so it is not used.
                        EXPECT_EQ(c.DataFileName, "OXA1DEMO.DB1");
                    }},
        BadFileCase{"ControlCharacterInADataFileListEntry",
                    kHead + kColours + kWidths + kStylesGrid + "0\r\n1\r\n/a/X\x0b.DB1\r\n1\r\n",
                    Tdataparam1::LoadOutcome::Failed, true,
                    [](const Tdataparam1& c) {
                        EXPECT_EQ(c.DataFileName, "A.DB1");
                        // The entry with the control character is not taken into the list, while
                        // the data file read long before it stays.
                        EXPECT_TRUE(c.DataFiles.isEmpty());
                    }}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(Configuration, WindowsFoldersOfAnOldFile)
{
    // Drive folders mean nothing on this system, so each place has its own rule. The data folder
    // becomes DATA in the program folder, the first of the other two folders becomes empty, and
    // the relative EVID\TAB is placed under the program folder. A list entry on a drive keeps its
    // file name and gets the DATA folder, while the entry with a / path stays as it is.
    writeFile(cfgPath(), "C:\\OXA\\DATA\\\r\nVYCHOD.DB1\r\nD:\\EVID\r\nEVID\\TAB\r\n" + kColours + kWidths + kStylesGrid
                             + "0\r\n2\r\nC:\\OXA\\DATA\\ZAPAD.DB1\r\n/srv/x/SEVER.DB1\r\n1\r\n0\r\n1\r\n0\r\n");
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    EXPECT_EQ(cfg.lastLoad(), Tdataparam1::LoadOutcome::Complete);
    EXPECT_EQ(cfg.DataFolder, tmp.folder() + "DATA/");
    EXPECT_EQ(cfg.DataFileName, "VYCHOD.DB1"); // the file name stays
    EXPECT_EQ(cfg.TechProgramFolder, "");
    EXPECT_EQ(cfg.TechDatabaseFolder, tmp.folder() + "EVID/TAB/");
    EXPECT_EQ(cfg.DataFiles, QStringList({tmp.folder() + "DATA/ZAPAD.DB1", "/srv/x/SEVER.DB1"}));
}

TEST(NormaliseConfiguredFolder, Table)
{
    struct Case {
        const char* in;
        const char* out;
        bool onDrive;
    } cases[] = {
        {"", "", false},
        {"/srv/data", "/srv/data/", false},
        {"/srv/data/", "/srv/data/", false},
        {"DATA\\", "/pf/DATA/", false},
        {"sub\\dir", "/pf/sub/dir/", false},
        {"\\\\server\\share\\", "//server/share/", false},
        {"C:\\OXA\\", "", true},
        {"c:", "", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // the flag unset in either case.
        bool drive = !c.onDrive;
        EXPECT_EQ(NormaliseConfiguredFolder(QString::fromLatin1(c.in), "/pf/", &drive), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(drive, c.onDrive) << c.in;
    }
}

TEST_F(Configuration, SavingSwitchedOffOnlyTellsTheUser)
{
    // Each numbered text is T and its index, so the expected message T1415 shows exactly which
    // text was chosen.
    languageTexts().SetLines(shelltest::numberedTexts(kLanguageTextCount));
    writeFile(cfgPath(), customFile());
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    cfg.SaveConfig = 0;
    // A real change, so the unchanged file at the end is due to the switched-off saving and not to
    // having nothing to save.
    cfg.DataFileName = "JINY.DB1";
    cfg.SaveAtExit();
    EXPECT_FALSE(cfg.lastSaveWrote());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "T1415");
    EXPECT_EQ(dialogs.shown()[0].kind, mkInformation);
    EXPECT_EQ(readFile(cfgPath()), customFile());
}

TEST_F(Configuration, FailedWriteLeavesTheOldFileAndTellsTheUser)
{
    languageTexts().SetLines(shelltest::numberedTexts(kLanguageTextCount));
    writeFile(cfgPath(), customFile());
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    cfg.DataFileName = "JINY.DB1";
    // Makes the atomic write report a disk error without needing a full disk.
    setAtomicWriteFault([](const QString&) { return int(ioDiskWriteError); });
    cfg.Save();
    // The hook is global and would make the saves of later tests fail too, so it is removed before
    // anything is checked.
    setAtomicWriteFault(nullptr);
    EXPECT_FALSE(cfg.lastSaveWrote());
    EXPECT_EQ(dialogs.messages(), QStringList({"T1416 OXA1WIN.CFG !"}));
    EXPECT_EQ(readFile(cfgPath()), customFile());
}

TEST_F(Configuration, ReadErrorUsesTheLanguageTextOnceTextsAreLoaded)
{
    languageTexts().SetLines(shelltest::numberedTexts(kLanguageTextCount));
    // There is no file in the folder, so this is the message for a missing one, put together from
    // text 1414 and the file name.
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    EXPECT_EQ(dialogs.messages(), QStringList({"T1414 OXA1WIN.CFG !"}));
}

TEST_F(Configuration, FolderInPlaceOfTheFileIsReportedOnReadAndWrite)
{
    // A folder with the file's name exists but cannot be read as a file, so the outcome is Failed
    // and not Missing.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("OXA1WIN.CFG"));
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    EXPECT_EQ(cfg.lastLoad(), Tdataparam1::LoadOutcome::Failed);
    cfg.DataFileName = "JINY.DB1";
    cfg.Save();
    EXPECT_FALSE(cfg.lastSaveWrote());
    // One message from the read and one from the write. ASSERT guards the index used below.
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages()[1].endsWith(" OXA1WIN.CFG !"));
    // The failed save must not have removed or replaced the folder.
    EXPECT_TRUE(QFileInfo(cfgPath()).isDir());
}

TEST_F(Configuration, GarbledFileIsNotOverwrittenAtExitWhenNothingChanged)
{
    // The letter stops the reading in the widths, so the list with /keep/ME.DB1 is never reached.
    // Writing the loaded state back would lose that entry for good.
    const QByteArray garbled = kHead + kColours + "1 1 x\r\n0\r\n1\r\n/keep/ME.DB1\r\n";
    writeFile(cfgPath(), garbled);
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    cfg.SaveAtExit();
    EXPECT_FALSE(cfg.lastSaveWrote());
    EXPECT_EQ(readFile(cfgPath()), garbled);
    // Nothing was replaced, so there is no backup either.
    EXPECT_FALSE(QFile::exists(cfgPath() + ".bak"));
}

TEST_F(Configuration, GarbledFileIsKeptAsBackupWhenAChangedConfigurationReplacesIt)
{
    const QByteArray garbled = kHead + kColours + "1 1 x\r\n0\r\n1\r\n/keep/ME.DB1\r\n";
    writeFile(cfgPath(), garbled);
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    // This change is what makes the exit save write; without it the garbled file would stay in
    // place.
    cfg.DataFileName = "JINY.DB1";
    cfg.SaveAtExit();
    EXPECT_TRUE(cfg.lastSaveWrote());
    EXPECT_EQ(readFile(cfgPath() + ".bak"), garbled);
    // The new file begins with the folder read before the damage, so the good part of the old file
    // lives on.
    EXPECT_TRUE(readFile(cfgPath()).startsWith("/srv/d/\r\nJINY.DB1\r\n"));

    // The backup is made once: a later save does not replace it with the new file.
    cfg.DataFileName = "DALSI.DB1";
    cfg.Save();
    EXPECT_EQ(readFile(cfgPath() + ".bak"), garbled);
}

TEST_F(Configuration, FileNamedInOtherCaseIsReadAndWrittenInPlace)
{
    // The lower-case name is found by a search that ignores case. Saving must go to that same
    // file; otherwise two configurations would lie side by side on a case-sensitive file system.
    const QString lower = tmp.file("oxa1win.cfg");
    writeFile(lower, customFile());
    Tdataparam1 cfg(tmp.folder());
    cfg.Load();
    EXPECT_EQ(cfg.DataFileName, "VYCHOD.DB1");
    cfg.DataFileName = "JINY.DB1";
    cfg.Save();
    EXPECT_FALSE(QFile::exists(cfgPath()));
    EXPECT_TRUE(readFile(lower).startsWith("/srv/oxa/data/\r\nJINY.DB1\r\n"));
}

TEST_F(Configuration, CharactersOutsideTheCodePageAreWrittenAsQuestionMarksAndLogged)
{
    Tdataparam1 cfg(tmp.folder());
    cfg.DataFolder = QString::fromUtf8("/data/Москва/");
    cfg.Save();
    EXPECT_TRUE(readFile(cfgPath()).startsWith("/data/??????" "/\r\n"));
    // The saved folder no longer names the real one, so the loss has to leave a trace in the log.
    EXPECT_FALSE(log.filter("code page").isEmpty());
}

} // namespace
