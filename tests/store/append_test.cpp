// The append of another data file and the data-file list: the checks of the chosen file,
// the records appended one by one, the rebuild by the opening steps, and the list's edits.
#include "store/data_file_append.h"
#include "store/data_file_list.h"

#include "core/configuration.h"
#include "store/data_file.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "store_fixtures.h"

#include "platform/dialogs.h"
#include "platform/typed_file.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace platform;
using storetest::Rec;
using testsupport::writeFile;

namespace {

// Builds n records of one identification and serial number, one day apart from 1 January 2001, so
// they are already in order of time. An n above 31 would run past the end of January.
std::vector<Rec> recs(int n, const QString& ident, std::int32_t serial)
{
    std::vector<Rec> out;
    for (int i = 0; i < n; ++i)
        out.push_back({ident, serial, storetest::packed(2001, 1, 1 + i, 12, 0)});
    return out;
}

// Opens a data file of twelve records, A with serial 1000, for each test. The stores are declared
// in the order they need each other: data takes links, and store takes both.
class AppendTest : public ::testing::Test {
protected:
    AppendTest()
    {
        testsupport::useNumberedTexts();
        writeFile(tmp.file("OPEN.DB1"), storetest::dataFileBytes(recs(12, "A", 1000)));
        store.setDataFile(tmp.folder(), "OPEN.DB1");
        // The scripted dialogs are members, so they are installed before this body runs and catch
        // what the opening shows. Clearing them afterwards leaves each test with its own messages.
        EXPECT_TRUE(store.OpeningSteps());
        dialogs.clear();
    }
    // The write fault is set on the class and not on an object, so it would stay in force for
    // later tests if it were not taken off here.
    ~AppendTest() override { TypedFile::setWriteFault({}); }

    testsupport::TempFolder tmp;
    ScriptedDialogs dialogs;
    ScopedDialogs scoped{dialogs};
    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
};

TEST_F(AppendTest, TheChosenFileIsChecked)
{
    // A size passes when it is a whole multiple of 797, zero included: 2 * 797 is taken, while 1,
    // 796 and 3 * 797 + 1 leave a remainder. DATA.TXT has a good size, so its extension alone
    // refuses it, and TWO.db1 shows that letter case does not matter.
    const struct {
        const char* name;
        qint64 size; // -1: no file
        bool taken;
        QString message;
    } cases[] = {
        {"EMPTY.DB1", 0, true, ""},
        {"TWO.db1", 2 * 797, true, ""},
        {"ONE.DB1", 1, false, "T321 %1\nT322"},
        {"SHORT.DB1", 796, false, "T321 %1\nT322"},
        {"TORN.DB1", 3 * 797 + 1, false, "T321 %1\nT322"},
        {"MISSING.DB1", -1, false, "T889%1T919\nT920"},
        {"DATA.TXT", 797, false, "T889DATA.TXT\nT917\nPovolena pripona je *.DB1."},
    };
    for (const auto& c : cases) {
        const QString path = tmp.file(c.name);
        // Size 0 still creates a file, so an empty file and a missing one remain separate cases.
        if (c.size >= 0)
            writeFile(path, QByteArray(c.size, '\0'));
        dialogs.clear();
        DataFileAppend a(data);
        EXPECT_EQ(a.ChooseFile(path), c.taken) << c.name;
        EXPECT_EQ(a.AppendEnabled, c.taken) << c.name;
        // The path replaces %1 where the message has one. The DATA.TXT message has none, because
        // it shows the bare file name.
        EXPECT_EQ(dialogs.messages(), c.message.isEmpty() ? QStringList{} : QStringList{c.message.arg(path)})
            << c.name;
        if (c.taken) {
            EXPECT_EQ(a.Label11.text, QStringLiteral("Zaznamu: %1").arg(c.size / 797));
            EXPECT_EQ(a.Label6.text, path);
            EXPECT_EQ(a.Label10.text, "Zaznamu: 12");
        } else {
            // After a refusal the labels still show that no file is chosen.
            EXPECT_EQ(a.Label6.text, "Nvybran");
            EXPECT_EQ(a.Label11.text, "?");
        }
    }
    // The empty file is taken, then reported empty.
    DataFileAppend a(data);
    // Zero bytes pass the size check of ChooseFile, so AppendClick has to report the missing
    // records itself.
    ASSERT_TRUE(a.ChooseFile(tmp.file("EMPTY.DB1")));
    dialogs.clear();
    a.AppendClick();
    EXPECT_EQ(dialogs.messages(), QStringList{"T889" + tmp.file("EMPTY.DB1") + "T1129"});
    EXPECT_FALSE(a.AppendedAny());
    EXPECT_EQ(data.RecordCount, 12);
}

TEST_F(AppendTest, TheOpenFileIsRefusedWhateverItsSpelling)
{
    // The four spellings differ as text but lead to one file, so comparing the strings would let
    // three of them through and append the file to itself.
    QFile::link(tmp.file("OPEN.DB1"), tmp.file("LINK.DB1"));
    const QString spellings[] = {
        tmp.file("OPEN.DB1"),
        tmp.file("LINK.DB1"),
        tmp.folder() + "./OPEN.DB1",
        tmp.folder() + "sub/../OPEN.DB1",
    };
    // The folder has to exist for the path through sub/.. to be resolved by the file system.
    QDir().mkpath(tmp.file("sub"));
    for (const QString& path : spellings) {
        dialogs.clear();
        DataFileAppend a(data);
        EXPECT_FALSE(a.ChooseFile(path)) << path.toStdString();
        EXPECT_EQ(dialogs.messages(), QStringList{"Pripojovany soubor je stejny !"}) << path.toStdString();
        EXPECT_EQ(dialogs.shown().front().kind, mkError);
    }
    EXPECT_EQ(data.RecordCount, 12);
}

TEST_F(AppendTest, FiveRecordsOntoTwelveAndTheRebuildAfterwards)
{
    writeFile(tmp.file("MORE.DB1"), storetest::dataFileBytes(recs(5, "B", 2000)));
    DataFileAppend a(data);
    ASSERT_TRUE(a.ChooseFile(tmp.file("MORE.DB1")));
    int progress = 0;
    // The callback runs once for each record, here five times.
    a.AppendClick([&] { ++progress; });
    EXPECT_EQ(progress, 5);
    EXPECT_EQ(a.AppendedCount, 5);
    EXPECT_EQ(a.AppendError, 0);
    EXPECT_FALSE(a.AppendEnabled);
    EXPECT_EQ(a.AppendFileOpen, 0);
    EXPECT_EQ(a.Label9.text, "5 z 5 ; Pripojovani je ukonceno.");
    EXPECT_EQ(a.Label9.colour, QColor(0, 255, 0));
    EXPECT_EQ(a.Label10.text, "Zaznamu: 12+5");
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The append writes to the data file alone: 12 + 5 = 17 records there, while the link file
    // still counts 12 until the opening steps run again.
    EXPECT_EQ(data.RecordCount, 17);
    EXPECT_EQ(links.EntryCount, 12); // no link entries yet

    // The window closed: the opening steps rebuild link file and index table.
    ASSERT_TRUE(store.OpeningSteps());
    EXPECT_EQ(links.EntryCount, 17);
    // One index row for each identification and serial: A 1000 with 12 records and B 2000 with 5,
    // together 17.
    EXPECT_EQ(store.IndexRowCount(), 2);
    EXPECT_EQ(store.IndexTotal, 17);
    // A record stored now is chained behind the appended ones of its identification.
    data.CurrentRecord = storetest::makeRecord({"B", 2000, storetest::packed(2001, 2, 1, 12, 0)}, 99);
    ASSERT_TRUE(store.StoreReadRecord(true));
    const std::vector<LinkEntry> entries = storetest::readLinks(tmp.file("OPEN.id1"));
    // Entries count from zero: A has 0 to 11, the appended B records 12 to 16, and the new one is
    // 17. Its previous entry must therefore be 16, and -1 ends the chain.
    ASSERT_EQ(entries.size(), 18u);
    EXPECT_EQ(entries[16].next, 17);
    EXPECT_EQ(entries[17].previous, 16);
    EXPECT_EQ(entries[17].next, -1);
}

TEST_F(AppendTest, ARefusedRecordIsReportedAndTheOthersAreAppended)
{
    writeFile(tmp.file("MORE.DB1"), storetest::dataFileBytes(recs(5, "B", 2000)));
    const QString open = data.Path;
    // The third record is refused once (the disk full for a moment).
    auto refused = std::make_shared<bool>(false);
    // Record numbers start at zero, so 14 is the third record after the twelve old ones. The flag
    // is shared through a pointer because the lambda cannot change its own captured copy. Without
    // it the fourth record, which then goes to the same position 14, would be refused too.
    TypedFile::setWriteFault([open, refused](const QString& path, std::int64_t record) {
        if (path != open || record != 14 || *refused)
            return 0;
        *refused = true;
        return int(ioDiskWriteError);
    });
    DataFileAppend a(data);
    ASSERT_TRUE(a.ChooseFile(tmp.file("MORE.DB1")));
    a.AppendClick();
    // The error is kept although later records succeed, and 4 of 5 are counted: 12 + 4 = 16
    // records.
    EXPECT_EQ(a.AppendError, 221);
    EXPECT_EQ(a.AppendedCount, 4);
    EXPECT_EQ(a.Label9.text, "4 z 5 ; Pripojovani je ukonceno.");
    EXPECT_EQ(dialogs.messages(), QStringList{"Chyba pri pripojovani dat ze souboru !\n" + tmp.file("MORE.DB1")});
    EXPECT_EQ(data.RecordCount, 16);
    EXPECT_EQ(QFileInfo(open).size(), 16 * 797); // whole records only
}

TEST_F(AppendTest, AnUnreadableFileGives1111)
{
    writeFile(tmp.file("MORE.DB1"), storetest::dataFileBytes(recs(2, "B", 2000)));
    DataFileAppend a(data);
    ASSERT_TRUE(a.ChooseFile(tmp.file("MORE.DB1")));
    // The file vanishes between the choice and the click, so the checks of ChooseFile have passed
    // and the failure has to come from AppendClick.
    QFile::remove(tmp.file("MORE.DB1"));
    a.AppendClick();
    EXPECT_EQ(dialogs.messages(), QStringList{"T1111 " + tmp.file("MORE.DB1") + " !"});
    EXPECT_EQ(a.AppendFileOpen, 0);
    EXPECT_EQ(data.RecordCount, 12);
}

// The configuration names three files but counts two, so /d/C.DB1 must not appear in the list.
class DataFileListTest : public ::testing::Test {
protected:
    DataFileListTest() : config(tmp.folder())
    {
        testsupport::useNumberedTexts();
        config.DataFiles = {"/d/A.DB1", "/d/B.DB1", "/d/C.DB1"};
        config.DataFilesCount = 2; // the list shows the counted entries only
    }
    testsupport::TempFolder tmp;
    ScriptedDialogs dialogs;
    ScopedDialogs scoped{dialogs};
    Tdataparam1 config;
};

TEST_F(DataFileListTest, EditsReachTheConfigurationOnlyOnStore)
{
    DataFileList l(config);
    EXPECT_EQ(l.Lines(), (QStringList{"/d/A.DB1", "/d/B.DB1"}));
    EXPECT_FALSE(l.Add("/d/a.db1")); // the same, in other letters
    EXPECT_EQ(dialogs.messages(), QStringList{"Soubor dat je jiz vybran !"});
    EXPECT_EQ(dialogs.shown().back().kind, mkError);
    // An index of -1 stands for no selected line: it brings a message and removes nothing.
    l.Remove(-1);
    EXPECT_EQ(dialogs.messages().last(), "Soubor dat musi byt oznacen !");
    l.Remove(0);
    EXPECT_TRUE(l.Add("/d/D.DB1"));
    EXPECT_EQ(config.DataFilesCount, 2); // nothing stored yet
    // The list now holds B and D. Storing replaces the names and the count together, so the
    // uncounted C is gone as well.
    l.Store(config);
    EXPECT_EQ(config.DataFiles, (QStringList{"/d/B.DB1", "/d/D.DB1"}));
    EXPECT_EQ(config.DataFilesCount, 2);
}

TEST_F(DataFileListTest, FindOffersANewFileAsAQuestion)
{
    // A file that exists is added without a question, even when it is empty.
    writeFile(tmp.file("OLD.DB1"), {});
    DataFileList l(config);
    dialogs.answerFile(tmp.file("OLD.DB1"));
    l.Find();
    // The file dialog and the question take their answers in turn. NEW.DB1 does not exist, so it
    // is asked about both times: No leaves the list alone, Yes adds the name.
    dialogs.answerFile(tmp.file("NEW.DB1")).answer(mrNo);
    l.Find();
    dialogs.answerFile(tmp.file("NEW.DB1")).answer(mrYes);
    l.Find();
    // No file name stands for a cancelled dialog, which must neither add a line nor show a
    // message.
    dialogs.answerFile(std::nullopt);
    l.Find();
    EXPECT_EQ(l.Lines(), (QStringList{"/d/A.DB1", "/d/B.DB1", tmp.file("OLD.DB1"), tmp.file("NEW.DB1")}));
    EXPECT_EQ(dialogs.messages(), (QStringList{tmp.file("NEW.DB1") + "\nT181", tmp.file("NEW.DB1") + "\nT181"}));
    EXPECT_EQ(dialogs.shown().front().text, "NALEZENI DATOVYCH SOUBORU");
    EXPECT_TRUE(dialogs.allAnswersUsed());
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

TEST_F(DataFileListTest, APathTheConfigurationCannotHoldIsNotAdded)
{
    DataFileList l(config);
    dialogs.answerFile(QString::fromUtf8("/d/Данные.DB1"));
    l.Find();
    EXPECT_EQ(l.Lines(), (QStringList{"/d/A.DB1", "/d/B.DB1"}));
    EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8("T31 /d/Данные.DB1")});
}

} // namespace
