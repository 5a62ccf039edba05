/*
 * Runs export, import and the deleting of discarded records against real files in a temporary
 * folder and compares the files byte for byte. Store joins links, data, index and operations; the
 * fixtures open a written K.DB1 in it and add a register or a rebuild counter where needed. Export
 * and import tests script the dialog answers, set OperationMode, call PrepareForShow and press OK,
 * while deleting is called directly. Hooks for write faults, free space and hard links raise a
 * failure at a chosen point.
 */
#include "store/data_file_operations.h"

#include "store/file_names.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store_fixtures.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_util.h"
#include "platform/table.h"
#include "platform/typed_file.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using storetest::packed;
using storetest::Rec;
using storetest::indexRows;
using namespace platform; // modal results

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

QByteArray bytesOf(const DataRecord& r) { return QByteArray(reinterpret_cast<const char*>(r.data()), DataRecordSize); }

// The records of a data or exchange file.
std::vector<DataRecord> recordsOf(const QString& path)
{
    const QByteArray b = testsupport::readFile(path);
    std::vector<DataRecord> out;
    // Only whole records are returned; a shorter rest at the end of the file is dropped without
    // notice, so tests that care about such bytes compare the raw file instead.
    for (qsizetype i = 0; i + qsizetype(DataRecordSize) <= b.size(); i += qsizetype(DataRecordSize)) {
        DataRecord r;
        std::memcpy(r.data(), b.constData() + i, DataRecordSize);
        out.push_back(r);
    }
    return out;
}

// Builds the expected file from the picked positions, in the order they are given, so a wrong
// order of the records fails the comparison as well as a wrong choice.
QByteArray concat(const std::vector<DataRecord>& recs, std::initializer_list<int> pick)
{
    QByteArray out;
    for (int i : pick)
        out += bytesOf(recs[std::size_t(i)]);
    return out;
}

// A data store over one folder, with its operations.
struct Store {
    // The members are built in this order and each takes the ones above it by pointer or
    // reference, so the order of these four lines must stay.
    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    DataFileOperations ops{store, data, links};

    bool open(const QString& folder, const QString& name)
    {
        store.setDataFile(folder, name);
        return store.OpeningSteps();
    }
};

class OpsTest : public ::testing::Test {
protected:
    // With numbered texts a message shows as T and its number, followed directly by any value:
    // "T897 5T898 5" is text 897, a 5, text 898 and another 5. The expectations hold whatever the
    // wording or language.
    void SetUp() override { testsupport::useNumberedTexts(); }
    // The write fault is static and would outlive the test that set it; taking it back here covers
    // a test that returns early from a failed ASSERT.
    void TearDown() override { platform::SafeFileWriter::setWriteFault(nullptr); }

    // K.DB1 with these records, opened and indexed.
    void makeDataFile(const std::vector<Rec>& recs, const QString& name = QStringLiteral("K.DB1"))
    {
        testsupport::writeFile(tmp.file(name), storetest::dataFileBytes(recs));
        ASSERT_TRUE(s.open(tmp.folder(), name));
        // Messages and answers from the opening are dropped, so a test sees only what its own
        // steps show. Answers must therefore be scripted after this call, not before it.
        dialogs.clear();
    }
    void mark(std::initializer_list<int> entries)
    {
        for (int e : entries) {
            // Read brings the entry into links.Entry and Write puts that buffer back. Without the
            // Read, the links of whichever entry was handled last would be written over entry e.
            s.links.Read(e);
            s.links.Entry.mark = 1;
            s.links.Write(e);
        }
    }
    // The export as the window runs it: shown, then OK.
    void exportWith(int selection, const QString& file)
    {
        // The mode must be set before PrepareForShow, and the file name after it, because
        // preparing an export puts the default exchange file name in place.
        s.ops.OperationMode = 2;
        s.ops.RecordSelection = std::uint8_t(selection);
        s.ops.PrepareForShow();
        s.ops.ExchangeFileName = file;
        s.ops.TargetText = file;
        // The first OK runs the operation and returns false, which keeps the window open with the
        // result; a second OK would return true and close it.
        EXPECT_FALSE(s.ops.OkPressed());
    }
    void importFrom(const QString& file)
    {
        s.ops.OperationMode = 3;
        s.ops.PrepareForShow();
        s.ops.ExchangeFileName = file;
        s.ops.TargetText = file;
        EXPECT_FALSE(s.ops.OkPressed());
    }

    // Members are destroyed from the bottom up: the store goes before the folder that holds its
    // files, and scoped goes before the dialogs it refers to.
    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped{dialogs};
    Store s;
    // A stands at positions 0, 2 and 4, B at 1 and C at 3, so the chain of A has gaps. The dates
    // rise by a day with each record, which keeps them in chronological order.
    const std::vector<Rec> fiveRecords{{q("A"), 1, packed(2001, 1, 1)},
                                       {q("B"), 2, packed(2001, 1, 2)},
                                       {q("A"), 1, packed(2001, 1, 3)},
                                       {q("C"), 3, packed(2001, 1, 4)},
                                       {q("A"), 1, packed(2001, 1, 5)}};
};

// ---------------------------------------------------------------- export

TEST_F(OpsTest, ExportWritesTheSelectedRecordsByteForByte)
{
    struct Case {
        int selection;
        std::initializer_list<int> expected;
        const char* result; // the selection's part of the result line
    };
    // Selection 0 takes every record, 1 the marked ones, 2 the chain of the index row the table
    // stands on. The last result text ends with that row's identification, here A.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}, "T1115T1117"},
        {1, {1, 4}, "T1115T1118"},
        {2, {0, 2, 4}, "T1115T1119A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        makeDataFile(fiveRecords);
        mark({1, 4});
        // Moves the index table to the row of A, which selection 2 exports. The other two
        // selections must give their result regardless of this position.
        ASSERT_TRUE(s.store.indexTable().findKey({q("A")}));
        const QString file = tmp.file("OUT.DBE");
        // The folder is shared by the cases. An OUT.DBE left by the one before would bring up the
        // question about an existing file, and no answer is scripted here.
        QFile::remove(file);
        exportWith(c.selection, file);
        const std::vector<DataRecord> source = recordsOf(tmp.file("K.DB1"));
        EXPECT_EQ(testsupport::readFile(file), concat(source, c.expected));
        EXPECT_EQ(s.ops.ProcessedCount, std::int32_t(c.expected.size()));
        // The two numbers are the records processed and the records in the data file: with
        // selection 1 they are 2 and 5.
        EXPECT_EQ(s.ops.StatusText, QStringLiteral("T1120 %1\nT897 %2T898 5").arg(q(c.result)).arg(c.expected.size()));
        EXPECT_EQ(s.ops.TargetText, QStringLiteral("%1\nT911 %2T912").arg(file).arg(c.expected.size()));
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(OpsTest, ExportIntoAnExistingFileAsksThenOverwritesOrAppends)
{
    // The old exchange file holds two records of its own, so overwriting leaves 5 records in it
    // and appending leaves 7.
    makeDataFile(fiveRecords);
    const QString file = s.ops.DefaultExchangeFileName();
    EXPECT_EQ(file, tmp.file("OXA1DBE.DBE"));
    const QByteArray old = storetest::dataFileBytes({{q("OLD"), 9, 0}, {q("OLD"), 9, 0}});
    const std::vector<DataRecord> source = recordsOf(tmp.file("K.DB1"));
    // The same question serves both outcomes: Yes overwrites the file, No appends to it. No does
    // not cancel the export.
    const QString ask = q("T889") + file + q("T890\nT891\nT892");

    // OK without choosing a file: the default name, asked about because it exists.
    for (int answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        testsupport::writeFile(file, old);
        dialogs.clear();
        dialogs.answer(answer);
        s.ops.OperationMode = 2;
        s.ops.RecordSelection = 0;
        s.ops.PrepareForShow();
        // The mode is still 10 after preparing, even though the default file exists already. The
        // question comes with OK, or when a file is chosen.
        EXPECT_EQ(s.ops.OutputFileMode, 10);
        EXPECT_FALSE(s.ops.OkPressed());
        EXPECT_EQ(dialogs.messages(), QStringList{ask});
        const bool appended = answer == mrNo;
        // Appending keeps the old bytes in front untouched and adds all five records behind them.
        EXPECT_EQ(testsupport::readFile(file), (appended ? old : QByteArray()) + concat(source, {0, 1, 2, 3, 4}));
        EXPECT_EQ(s.ops.TargetText, QStringLiteral("%1\nT911 %2T912").arg(file).arg(appended ? 7 : 5));
        EXPECT_TRUE(s.ops.StatusText.startsWith(appended ? q("T1120 T1116T1117") : q("T1120 T1115T1117")));
        // The second OK closes and runs nothing.
        EXPECT_TRUE(s.ops.OkPressed());
    }
}

TEST_F(OpsTest, ChoosingTheExchangeFileChecksItsExtensionAndAsksAboutAnExistingOne)
{
    makeDataFile(fiveRecords);
    s.ops.OperationMode = 2;
    s.ops.PrepareForShow();
    const QString def = s.ops.ExchangeFileName;

    // The extension is checked whether or not the file exists: x.txt was never written, and still
    // the message is about its ending. Name and mode stay as they were.
    dialogs.answerFile(tmp.file("x.txt"));
    s.ops.ChooseExchangeFile();
    EXPECT_EQ(dialogs.messages(), QStringList{q("T889") + tmp.file("x.txt") + q("\nT919\nT920")});
    EXPECT_EQ(s.ops.ExchangeFileName, def);
    EXPECT_EQ(s.ops.OutputFileMode, 10);

    // Cancelling changes nothing either.
    dialogs.clear();
    dialogs.answerFile(std::nullopt);
    s.ops.ChooseExchangeFile();
    EXPECT_EQ(s.ops.ExchangeFileName, def);
    EXPECT_EQ(s.ops.OutputFileMode, 10);

    // The extension compares without case; an existing file asks, No appends.
    testsupport::writeFile(tmp.file("x.dbe"), QByteArray());
    dialogs.clear();
    // The file is empty and has a lower-case extension; it is accepted, and its mere existence is
    // enough for the question. No sets the mode to 1, which appends.
    dialogs.answerFile(tmp.file("x.dbe")).answer(mrNo);
    s.ops.ChooseExchangeFile();
    EXPECT_EQ(s.ops.ExchangeFileName, tmp.file("x.dbe"));
    EXPECT_EQ(s.ops.TargetText, tmp.file("x.dbe"));
    EXPECT_EQ(s.ops.OutputFileMode, 1);
    EXPECT_EQ(dialogs.messages().size(), 1);

    // The import: a wrong extension, a missing file.
    s.ops.OperationMode = 3;
    s.ops.PrepareForShow();
    dialogs.clear();
    dialogs.answerFile(tmp.file("y.db1"));
    s.ops.ChooseExchangeFile();
    dialogs.answerFile(tmp.file("missing.DBE"));
    s.ops.ChooseExchangeFile();
    EXPECT_EQ(dialogs.messages(), (QStringList{q("T889") + tmp.file("y.db1") + q("\nT917\nT918"),
                                               q("T889") + tmp.file("missing.DBE") + q("T919\nT920")}));
    // A missing import file is reported, but its name is taken over all the same. The refused
    // extension in the export above left the old name in place.
    EXPECT_EQ(s.ops.ExchangeFileName, tmp.file("missing.DBE"));
}

TEST_F(OpsTest, AnUnreadableRecordIsNeverExportedYesLeavesItOutNoEndsTheExport)
{
    for (int answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        makeDataFile(fiveRecords);
        // Read before the file is cut, since afterwards only the first three records could be
        // fetched for the comparison.
        const std::vector<DataRecord> source = recordsOf(tmp.file("K.DB1"));
        // The file is cut short behind the program's back.
        ASSERT_TRUE(QFile::resize(tmp.file("K.DB1"), 3 * qint64(DataRecordSize)));
        // Records 3 and 4 are gone while the index still lists them. Yes skips record 3 and leads
        // to a second question for record 4, so it needs two answers; No ends the export at the
        // first question.
        dialogs.answer(answer);
        if (answer == mrYes)
            dialogs.answer(mrYes);
        const QString file = tmp.file("OUT.DBE");
        QFile::remove(file);
        exportWith(0, file);
        const QStringList shown = dialogs.messages();
        ASSERT_EQ(shown.size(), answer == mrYes ? 2 : 1);
        // Text 1113 is followed directly by the number of the record, counted from 0: "T1113" and
        // "3".
        EXPECT_EQ(shown[0], q("T11133\nT1114"));
        // Both answers give the same file. Ending the export with No still keeps the three records
        // that were read before it.
        EXPECT_EQ(testsupport::readFile(file), concat(source, {0, 1, 2}));
        EXPECT_EQ(s.ops.ProcessedCount, 3);
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
}

TEST_F(OpsTest, AFailedExportLeavesTheExchangeFileAsItWas)
{
    for (int answer : {mrYes, mrNo}) { // overwrite, append
        SCOPED_TRACE(answer);
        makeDataFile(fiveRecords);
        const QString file = tmp.file("OUT.DBE");
        const QByteArray old = storetest::dataFileBytes({{q("OLD"), 9, 0}});
        testsupport::writeFile(file, old);
        // The fault is returned for every write, whatever the path or position, so the export
        // fails whether it starts a new file or extends the old one.
        platform::SafeFileWriter::setWriteFault([](const QString&, std::int64_t) { return int(platform::ioDiskWriteError); });
        dialogs.answer(answer);
        exportWith(0, file);
        platform::SafeFileWriter::setWriteFault(nullptr);
        // The question about the existing file comes first, so the failure is looked for in the
        // last message.
        EXPECT_EQ(dialogs.messages().last(), q("T1111 ") + file + q(" !"));
        EXPECT_EQ(testsupport::readFile(file), old);
        // The new content goes to a neighbouring .~new file; a failure has to remove it and leave
        // the exchange file with its old bytes.
        EXPECT_FALSE(QFileInfo::exists(file + q(".~new")));
        EXPECT_EQ(s.ops.TargetText, file + q("\nT911 0T912"));
        EXPECT_EQ(s.ops.ProcessedCount, 0);
    }
}

TEST_F(OpsTest, ExportWithoutRecordsRefuses)
{
    makeDataFile({});
    exportWith(0, tmp.file("OUT.DBE"));
    // Without records the export stops with a message and creates no file, not even an empty one.
    EXPECT_EQ(dialogs.messages(), QStringList{q("T900\nT901")});
    EXPECT_FALSE(QFileInfo::exists(tmp.file("OUT.DBE")));
}

// ---------------------------------------------------------------- import

TEST_F(OpsTest, ExportedRecordsImportedIntoAnEmptyFileGiveTheSameFilesAndIndex)
{
    makeDataFile(fiveRecords);
    const QString file = tmp.file("ALL.DBE");
    exportWith(0, file);

    // A second store with its own links, data and index, so nothing held in memory by the first
    // one can help the import.
    Store target;
    ASSERT_TRUE(QDir(tmp.path()).mkdir(q("b")));
    // NEW.DB1 does not exist yet. Opening it succeeds all the same and gives a data file without
    // records.
    ASSERT_TRUE(target.open(tmp.folder() + q("b/"), q("NEW.DB1")));
    dialogs.clear();
    target.ops.OperationMode = 3;
    target.ops.PrepareForShow();
    target.ops.ExchangeFileName = file;
    target.ops.TargetText = file;
    EXPECT_FALSE(target.ops.OkPressed());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(q(" | ")).toStdString();
    EXPECT_EQ(target.ops.ProcessedCount, 5);
    EXPECT_EQ(target.ops.StatusText, q("T1130\nT897 5T898 5"));
    EXPECT_EQ(target.ops.TargetText, file + q("\nT911 5T912"));
    EXPECT_EQ(testsupport::readFile(tmp.file("b/NEW.DB1")), testsupport::readFile(tmp.file("K.DB1")));
    // The link file matches too: storing the records one after another must build the same chains,
    // in the same entry order, as opening the finished K.DB1 did.
    EXPECT_EQ(testsupport::readFile(tmp.file("b/NEW.id1")), testsupport::readFile(tmp.file("K.id1")));
    EXPECT_EQ(indexRows(target.store.indexTable()), indexRows(s.store.indexTable()));
}

TEST_F(OpsTest, ImportOfAMissingOrEmptyFileStoresNothing)
{
    makeDataFile(fiveRecords);
    importFrom(tmp.file("NONE.DBE"));
    EXPECT_EQ(dialogs.messages(), QStringList{q("T889") + tmp.file("NONE.DBE") + q("T919\nT920")});
    EXPECT_EQ(s.ops.StatusText, q("T1122"));

    dialogs.clear();
    // 100 bytes are less than one record, so two messages follow: one that the file holds no
    // record, and one that names the 100 bytes left over.
    testsupport::writeFile(tmp.file("EMPTY.DBE"), QByteArray(100, 'x')); // no whole record
    importFrom(tmp.file("EMPTY.DBE"));
    EXPECT_EQ(dialogs.messages(), (QStringList{q("T889") + tmp.file("EMPTY.DBE") + q("T1129"),
                                               tmp.file("EMPTY.DBE") + q("\nT1480 100")}));
    EXPECT_EQ(s.ops.StatusText, q("T1130\nT897 0T898 0"));
    EXPECT_EQ(s.data.RecordCount, 5);
}

// The whole records of an exchange file are imported; the bytes after the last one are
// named on the screen, not only in the log.
TEST_F(OpsTest, ImportSaysHowManyBytesAtTheEndWereNotImported)
{
    makeDataFile(fiveRecords);
    // The day runs on across the cases, giving 1 and 2, then 3 and 4, then 5 and 6. Starting again
    // at 1 would put NEW records behind later ones and bring up the chronology question.
    int day = 1;
    for (int tail : {0, 1, 796}) {
        SCOPED_TRACE(tail);
        dialogs.clear();
        QByteArray in;
        for (int i = 0; i < 2; ++i, ++day)
            in += bytesOf(storetest::makeRecord({q("NEW"), 9, packed(2002, 1, day)}, std::uint16_t(day)));
        const QString file = tmp.file("PART.DBE");
        testsupport::writeFile(file, in + QByteArray(tail, 'z'));
        // The data file is not rebuilt between the cases and grows by two records each time, from
        // 5 to 7, 9 and 11, so the count is compared with the one just before the import.
        const std::int32_t before = s.data.RecordCount;
        importFrom(file);
        EXPECT_EQ(s.data.RecordCount, before + 2);
        if (tail == 0)
            EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(q(" | ")).toStdString();
        else
            EXPECT_EQ(dialogs.messages(), QStringList{file + QStringLiteral("\nT1480 %1").arg(tail)});
    }
}

// The import stores in batches: a record counts once its batch is on the disk; a store
// that fails ends the import with what went to the disk before it.
TEST_F(OpsTest, ImportCountsTheRecordsOfTheBatchesOnTheDiskAndStopsAtAFailedStore)
{
    makeDataFile(fiveRecords);
    const QByteArray before = testsupport::readFile(tmp.file("K.DB1"));
    QByteArray in;
    // Even positions go to NEW and odd ones to A, so a batch of two both starts or extends a new
    // chain and extends an existing one.
    for (int i = 0; i < 6; ++i)
        in += bytesOf(storetest::makeRecord({i % 2 ? q("A") : q("NEW"), 1, packed(2002, 1, 1 + i)}, std::uint16_t(50 + i)));
    testsupport::writeFile(tmp.file("IN.DBE"), in);
    // Six records in batches of two: the first batch is whole, and the second holds the record
    // that fails as its last one.
    s.ops.ImportBatchRecords = 2;
    // The fourth imported record cannot be written.
    const QString dataPath = s.data.Path;
    platform::TypedFile::setWriteFault([&](const QString& path, std::int64_t record) {
        return path == dataPath && record == 5 + 3 ? int(platform::ioDiskWriteError) : 0;
    });
    importFrom(tmp.file("IN.DBE"));
    // The fault is static and refers to the local dataPath, so it has to be gone before this test
    // returns.
    platform::TypedFile::setWriteFault(nullptr);
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[1], q("T1111 ") + tmp.file("IN.DBE") + q(" !"));
    // The data file held records 0 to 4, so the import writes 5, 6, 7 and fails at 8. Records 5
    // and 6 are the first batch; 7 was written before the failure and is kept and counted too,
    // which makes 3 of 6.
    EXPECT_EQ(s.ops.ProcessedCount, 3);
    EXPECT_EQ(s.ops.StatusText, q("T1130\nT897 3T898 6"));
    EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), before + in.left(3 * qsizetype(DataRecordSize)));
    EXPECT_EQ(s.store.IndexTotal, 8);
    EXPECT_EQ(s.links.EntryCount, 8);
    const std::vector<std::string> rows = indexRows(s.store.indexTable());

    // What the next opening finds agrees without a rebuild.
    Store again;
    // Opens the same files a second time. Index and links on the disk must already describe the
    // eight records, including the one from the interrupted batch.
    ASSERT_TRUE(again.open(tmp.folder(), q("K.DB1")));
    EXPECT_EQ(again.store.IndexTotal, 8);
    EXPECT_EQ(indexRows(again.store.indexTable()), rows);
    // Each row gives identification, serial, first entry, last entry and count. A gained the
    // imported record 6 after 0, 2 and 4, hence first 0, last 6, count 4; NEW holds 5 and 7.
    EXPECT_EQ(rows, (std::vector<std::string>{"A|1|0|6|4", "B|2|1|1|1", "C|3|3|3|1", "NEW|1|5|7|2"}));
}

TEST_F(OpsTest, ABatchThatCannotGoToTheDiskIsTakenBackWhole)
{
    makeDataFile(fiveRecords);
    // The files are read while everything is sound. The triggers come only after the opening,
    // which has to fill the index table itself.
    const QByteArray data = testsupport::readFile(tmp.file("K.DB1"));
    const QByteArray links = testsupport::readFile(tmp.file("K.id1"));
    const std::vector<std::string> rows = indexRows(s.store.indexTable());
    // The index table refuses every change, as a full disk would.
    for (const char* event : {"INSERT", "UPDATE"}) {
        // {table} stands for the table's own name. Both events are needed: a new identification
        // inserts a row, while one more record of a known identification updates its row.
        platform::TableQuery t(s.store.indexTable());
        ASSERT_TRUE(t.prepare(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON {table} BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                  .arg(q(event))));
        ASSERT_TRUE(t.exec()) << t.errorText().toStdString();
    }
    QByteArray in;
    for (int i = 0; i < 5; ++i)
        in += bytesOf(storetest::makeRecord({i % 2 ? q("A") : q("NEW"), 1, packed(2002, 1, 1 + i)}, std::uint16_t(50 + i)));
    testsupport::writeFile(tmp.file("IN.DBE"), in);
    // The first batch holds NEW, A, NEW and is refused; the import ends there, and the remaining
    // two records are not tried.
    s.ops.ImportBatchRecords = 3;
    importFrom(tmp.file("IN.DBE"));
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[1], q("T1111 ") + tmp.file("IN.DBE") + q(" !"));
    // Unlike a data record that cannot be written, a refused index leaves nothing of the batch
    // behind: the data and link files return to their old bytes, and all three counts return to 5.
    EXPECT_EQ(s.ops.ProcessedCount, 0);
    EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), data);
    EXPECT_EQ(testsupport::readFile(tmp.file("K.id1")), links);
    EXPECT_EQ(indexRows(s.store.indexTable()), rows);
    EXPECT_EQ(s.store.IndexTotal, 5);
    EXPECT_EQ(s.data.RecordCount, 5);
    EXPECT_EQ(s.links.EntryCount, 5);
}

// Adds an identification register to the operations, kept in the same temporary folder, and holds
// the clock at a fixed moment so that nothing depends on the day of the run.
class ImportTest : public OpsTest {
protected:
    ImportTest() : clock(QDateTime(QDate(2005, 6, 1), QTime(10, 0))), useClock(clock) {}
    void SetUp() override
    {
        OpsTest::SetUp();
        ASSERT_TRUE(reg.OpenRegisterTable());
        // The operations get only a pointer; the fixture keeps the register. OpsTest leaves this
        // out, so its imports run without a register and ask no question about identifications.
        s.ops.setRegister(&reg);
    }
    void seed(int serial, const QString& ident)
    {
        // Writes a row straight into the register's table, so the starting state does not depend
        // on the rules by which the register enters identifications.
        platform::Table& t = reg.table();
        ASSERT_TRUE(t.append());
        t.setValue(QStringLiteral("VcOXA"), serial);
        t.setValue(QStringLiteral("Identifikace"), ident);
        t.setValue(QStringLiteral("Datum"), QDate(2000, 1, 1));
        t.setValue(QStringLiteral("Nasmazani"), q("NE"));
        ASSERT_TRUE(t.post()) << t.errorText().toStdString();
    }
    // The valid identification of a serial, "-" for none.
    QString valid(int serial)
    {
        // The lookup has to come first, because RegisterLookupState tells the outcome of the
        // latest lookup; state 1 means that no valid identification was found.
        const QString t = reg.RegisterLookupSerial(serial, true);
        return reg.RegisterLookupState == 1 ? q("-") : t;
    }
    platform::FakeClock clock;
    platform::ScopedClock useClock;
    IdentRegister reg{tmp.folder()};
};

TEST_F(ImportTest, EachRecordsIdentificationIsSettledWithTheRegisterBeforeItIsStored)
{
    struct Case {
        const char* name;
        const char* own;          // the record's identification
        const char* registered;   // the register's valid one for serial 4711, nullptr none
        int answer;               // to the question, mrNone when none is asked
        const char* stored;       // identification the record is stored under
        const char* registerAfter;
    };
    // An empty identification is filled from the register, or else from the serial with leading
    // zeros and trailing blanks, and that made-up one is not registered. Trailing blanks do not
    // count as a difference. On a real difference the record keeps its own identification either
    // way; the answer decides only whether the register changes: Yes turns STANICE into JINA, No
    // leaves it.
    const Case cases[] = {
        {"own empty, register has one", "", "STANICE", mrNone, "STANICE", "STANICE"},
        {"own empty, register none", "", nullptr, mrNone, "004711              ", "-"},
        {"own, serial unknown", "NOVA", nullptr, mrNone, "NOVA", "NOVA"},
        {"own equals register", "STANICE", "STANICE", mrNone, "STANICE", "STANICE"},
        {"own equals padded register", "STANICE", "STANICE   ", mrNone, "STANICE", "STANICE   "},
        {"own differs, Yes", "JINA", "STANICE", mrYes, "JINA", "JINA"},
        {"own differs, No", "JINA", "STANICE", mrNo, "JINA", "STANICE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(reg.table().isOpen());
        platform::TableQuery clear(reg.table());
        // The register lives through all cases, so the row of the case before must go, or serial
        // 4711 would already be known.
        ASSERT_TRUE(clear.prepare(q("DELETE FROM {table}")) && clear.exec());
        if (c.registered)
            seed(4711, q(c.registered));
        makeDataFile({{q("X"), 1, packed(2001, 1, 1)}});
        DataRecord r = storetest::makeRecord({q(c.own), 4711, packed(2002, 2, 2)}, 77);
        testsupport::writeFile(tmp.file("IN.DBE"), bytesOf(r));
        // Scripted after makeDataFile, which clears the answers.
        if (c.answer != mrNone)
            dialogs.answer(c.answer);
        importFrom(tmp.file("IN.DBE"));
        const QStringList shown = dialogs.messages();
        if (c.answer != mrNone) {
            ASSERT_EQ(shown.size(), 1);
            // The question shows the register's entry first and the record's own second, each as
            // serial, comma, identification placed directly behind the text number.
            EXPECT_EQ(shown[0], q("T1124\nT11254711,STANICE\nT11264711,JINA\nT1127\nT1128"));
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(q(" | ")).toStdString();
        }
        EXPECT_EQ(s.ops.ProcessedCount, 1);
        const std::vector<DataRecord> stored = recordsOf(tmp.file("K.DB1"));
        ASSERT_EQ(stored.size(), 2u);
        // Position 0 is the record X the file started with, so the imported one is at 1. Its sum
        // of 77 shows that settling the identification left the rest of the record alone.
        EXPECT_EQ(stored[1].Identification(), q(c.stored));
        EXPECT_EQ(stored[1].InstantaneousSum(), 77);
        EXPECT_EQ(valid(4711), q(c.registerAfter));
    }
}

TEST_F(ImportTest, ARecordRefusedAtTheChronologyQuestionIsNotCounted)
{
    makeDataFile({{q("A"), 1, packed(2003, 3, 3)}});
    // Serial 1 is already registered as A, so the identification raises no question and the
    // scripted No goes to the chronology.
    seed(1, q("A"));
    // One record earlier than the stored one (asked, refused), one later.
    const QByteArray in = bytesOf(storetest::makeRecord({q("A"), 1, packed(2002, 2, 2)}, 1))
        + bytesOf(storetest::makeRecord({q("A"), 1, packed(2004, 4, 4)}, 2));
    testsupport::writeFile(tmp.file("IN.DBE"), in + QByteArray(10, 'z'));
    dialogs.answer(mrNo);
    importFrom(tmp.file("IN.DBE"));
    ASSERT_EQ(dialogs.messages().size(), 2); // the question, then the 10 bytes left out
    EXPECT_EQ(dialogs.messages()[1], tmp.file("IN.DBE") + q("\nT1480 10"));
    EXPECT_EQ(s.ops.ProcessedCount, 1);
    // The refused record lowers only the first number: 1 stored out of 2 whole records in the
    // file. The import goes on after the refusal, and the 10 odd bytes are still reported.
    EXPECT_EQ(s.ops.StatusText, q("T1130\nT897 1T898 2"));
    const std::vector<DataRecord> stored = recordsOf(tmp.file("K.DB1"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].InstantaneousSum(), 2);
}

} // namespace

// ---------------------------------------------------------------- deleting the discarded records

namespace {

// The store asks its factory for one of these when it rebuilds, so counting the constructions
// counts the rebuilds. The percentages are of no interest here.
struct CountingProgress : RebuildProgress {
    explicit CountingProgress(int* n) { ++*n; }
    void setPercent(int) override {}
};

class PurgeTest : public OpsTest {
protected:
    void SetUp() override
    {
        OpsTest::SetUp();
        s.store.setProgressFactory([this] { return std::make_unique<CountingProgress>(&rebuilds); });
    }
    // K.DB1 of n records, those listed discarded.
    void makeDiscarded(int n, std::initializer_list<int> discarded)
    {
        std::vector<Rec> recs;
        // Three identifications take turns: with n = 6, ID0 has records 0 and 3, ID1 has 1 and 4,
        // ID2 has 2 and 5. Deleting some of them shortens chains and shifts the entries behind.
        for (int i = 0; i < n; ++i)
            recs.push_back({QStringLiteral("ID%1").arg(i % 3), 10 + i % 3, packed(2001, 1, 1 + i)});
        // The mark is set in the raw bytes before the file is opened: record d starts at d *
        // DataRecordSize, and the mark lies ofDiscardedMark bytes further on.
        QByteArray bytes = storetest::dataFileBytes(recs);
        for (int d : discarded)
            bytes[qsizetype(d) * qsizetype(DataRecordSize) + qsizetype(DataRecord::ofDiscardedMark)] = 1;
        testsupport::writeFile(tmp.file("K.DB1"), bytes);
        ASSERT_TRUE(s.open(tmp.folder(), q("K.DB1")));
        dialogs.clear();
        // Opening a freshly written file may rebuild the index itself; from here on only rebuilds
        // caused by the deletion are counted.
        rebuilds = 0;
        old = bytes;
    }
    QStringList leftovers() const
    {
        // Catches working files such as K.~purge and K.~bak, hidden ones included. K.DB1, K.BAK
        // and K.id1 do not match the pattern.
        return QDir(tmp.path()).entryList({q("*.~*")}, QDir::Files | QDir::Hidden);
    }
    int rebuilds = 0;
    QByteArray old;
};

TEST_F(PurgeTest, KeepsTheRecordsNotDiscardedInOrderAndTheOldFileAsBackup)
{
    struct Case {
        const char* name;
        int n;
        std::initializer_list<int> discarded;
    };
    const Case cases[] = {
        {"none discarded", 6, {}},
        {"some", 6, {0, 2, 5}},
        {"all", 3, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would find the first one's backup and ask whether to
        // replace it.
        QFile::remove(tmp.file("K.BAK"));
        makeDiscarded(c.n, c.discarded);
        const std::vector<DataRecord> before = recordsOf(tmp.file("K.DB1"));
        s.ops.OperationMode = 4;
        s.ops.PrepareForShow();
        s.ops.DeleteDiscardedRecords();
        // Built from the records read before the deletion, in their old order, so the comparison
        // also shows that the kept records were not changed or moved among each other.
        QByteArray expected;
        for (int i = 0; i < c.n; ++i)
            if (std::find(c.discarded.begin(), c.discarded.end(), i) == c.discarded.end())
                expected += bytesOf(before[std::size_t(i)]);
        const int kept = int(expected.size() / qsizetype(DataRecordSize));
        EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), expected);
        // The backup is the complete old file, discarded records included, and it is made even
        // when nothing is discarded.
        EXPECT_EQ(testsupport::readFile(tmp.file("K.BAK")), old);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(q(" ")).toStdString();
        EXPECT_EQ(s.ops.TargetText, QStringLiteral("%1\nT911 %2T912").arg(tmp.file("K.BAK")).arg(c.n));
        // For "some" this reads 3 kept of 6 and 3 deleted; for "all" it is 0 of 3 and 3 deleted.
        EXPECT_EQ(s.ops.StatusText, QStringLiteral("T897 %1T898 %2\nT916 %3").arg(kept).arg(c.n).arg(c.discarded.size()));
        // The index is rebuilt only when record positions changed and records remain: "none
        // discarded" keeps every position, and "all" leaves nothing to index.
        EXPECT_EQ(rebuilds > 0, c.discarded.size() != 0 && kept > 0);
        EXPECT_EQ(s.data.RecordCount, kept);
        EXPECT_EQ(s.links.EntryCount, kept);
        EXPECT_EQ(s.store.IndexTotal, kept);
    }
}

TEST_F(PurgeTest, AnExistingBackupIsReplacedOnlyOnYes)
{
    for (int answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        makeDiscarded(4, {1});
        testsupport::writeFile(tmp.file("K.BAK"), QByteArray("old backup"));
        dialogs.answer(answer);
        s.ops.DeleteDiscardedRecords();
        // value(0) gives an empty text when no message was shown, so the test fails here instead
        // of reading past the list.
        EXPECT_EQ(dialogs.messages().value(0), q("T889") + tmp.file("K.BAK") + q("T890\nT902\nT892"));
        if (answer == mrNo) {
            // No stops before anything is touched: the old backup, the data file and its open
            // state all stay.
            EXPECT_EQ(testsupport::readFile(tmp.file("K.BAK")), QByteArray("old backup"));
            EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), old);
            EXPECT_EQ(s.ops.OutputFileMode, 1);
            EXPECT_EQ(s.ops.TargetText, q("T899"));
            EXPECT_TRUE(s.data.IsOpen);
        } else {
            EXPECT_EQ(testsupport::readFile(tmp.file("K.BAK")), old);
            EXPECT_EQ(s.data.RecordCount, 3);
        }
    }
}

TEST_F(PurgeTest, TheDataFolderMustHoldTheDataFilesSize)
{
    // Room for exactly the old size is enough, and one byte less refuses. The measure is the full
    // old file of 4 records, although only 3 will be written. The real hard link probe runs here,
    // so the temporary folder must support hard links.
    for (std::int64_t spare : {0, -1}) {
        SCOPED_TRACE(spare);
        QFile::remove(tmp.file("K.BAK"));
        makeDiscarded(4, {1});
        QString asked;
        s.ops.freeSpace = [&](const QString& folder) -> std::optional<std::int64_t> {
            asked = folder;
            return 4 * std::int64_t(DataRecordSize) + spare;
        };
        s.ops.DeleteDiscardedRecords();
        // The space is asked for in the data folder, where the new file and the backup are made.
        EXPECT_EQ(asked, tmp.folder());
        if (spare == 0) {
            EXPECT_EQ(s.data.RecordCount, 3);
        } else {
            EXPECT_EQ(dialogs.messages(), QStringList{q("T904\nT905\nT906")});
            EXPECT_EQ(s.ops.TargetText, q("T907"));
            EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), old);
            EXPECT_FALSE(QFileInfo::exists(tmp.file("K.BAK")));
            EXPECT_TRUE(s.data.IsOpen);
        }
    }
}

// Without hard links the backup is a full copy of the old file: the new file and the
// copy need twice its size.
TEST_F(PurgeTest, WithoutHardLinksTheDataFolderMustHoldTwiceTheSize)
{
    const std::int64_t size = 4 * std::int64_t(DataRecordSize);
    struct Case {
        bool links;
        std::int64_t free;
        bool runs;
    };
    // With links one size is enough; without them a single size and even 2 * size - 1 are refused,
    // and 2 * size runs.
    const Case cases[] = {{true, size, true}, {false, size, false}, {false, 2 * size - 1, false}, {false, 2 * size, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.links << " " << c.free);
        QFile::remove(tmp.file("K.BAK"));
        makeDiscarded(4, {1});
        QString probedFile, probe;
        s.ops.hardLinksWork = [&](const QString& file, const QString& p) {
            probedFile = file, probe = p;
            return c.links;
        };
        s.ops.freeSpace = [&](const QString&) -> std::optional<std::int64_t> { return c.free; };
        s.ops.DeleteDiscardedRecords();
        // The probe links the data file itself, under the working name K.~bak next to it, so the
        // answer holds for the very file system the backup will be on.
        EXPECT_EQ(probedFile, tmp.file("K.DB1"));
        EXPECT_EQ(probe, tmp.file("K.~bak"));
        if (c.runs) {
            EXPECT_EQ(s.data.RecordCount, 3);
            EXPECT_EQ(testsupport::readFile(tmp.file("K.BAK")), old);
        } else {
            EXPECT_EQ(dialogs.messages(), QStringList{q("T904\nT905\nT906")});
            EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), old);
            EXPECT_FALSE(QFileInfo::exists(tmp.file("K.BAK")));
        }
        // Refused or run, the folder must end up without working files.
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(q(" ")).toStdString();
    }
}

TEST(HardLinkProbe, FindsTheFileSystemsLinksAndLeavesNoProbe)
{
    testsupport::TempFolder tmp;
    testsupport::writeFile(tmp.file("K.DB1"), QByteArray("data"));
    // The probe really makes the link and removes it again; the check at the end shows that
    // removing it leaves the data file's content in place.
    EXPECT_TRUE(platform::canHardLink(tmp.file("K.DB1"), tmp.file("K.~bak")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("K.~bak")));
    // A source that does not exist counts as no link, not as an error.
    EXPECT_FALSE(platform::canHardLink(tmp.file("NONE.DB1"), tmp.file("K.~bak")));
    EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), QByteArray("data"));
}

TEST_F(PurgeTest, AFailedStepLeavesTheDataFileAsItWas)
{
    using Step = DataFileOperations::PurgeStep;
    struct Case {
        Step step;
        const char* text;
    };
    // Leftover and backup faults share text 908, so the case is told apart by its step and not by
    // the text alone.
    const Case cases[] = {
        {Step::EraseLeftover, "T908"}, {Step::Open, "T910"},   {Step::Read, "T913"},   {Step::Write, "T914"},
        {Step::Close, "T915"},         {Step::Backup, "T908"}, {Step::Rename, "T909"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        makeDiscarded(5, {1, 3});
        // An old backup is put there so that each case also shows what became of it. It brings up
        // the replace question, which is why the fault is the second message.
        testsupport::writeFile(tmp.file("K.BAK"), QByteArray("old backup"));
        dialogs.answer(mrYes);
        // The hook is asked at each step and fails only the one under test; the steps before it
        // really run and must be undone. It refers to the case, so it is removed right after the
        // call.
        s.ops.purgeFault = [&](Step st) { return st == c.step ? int(platform::ioDiskWriteError) : 0; };
        s.ops.DeleteDiscardedRecords();
        s.ops.purgeFault = nullptr;
        ASSERT_EQ(dialogs.messages().size(), 2);
        EXPECT_EQ(dialogs.messages()[1], q(c.text));
        EXPECT_EQ(testsupport::readFile(tmp.file("K.DB1")), old);
        // Up to the renaming the old backup stays; from there on the backup is the old file.
        EXPECT_EQ(testsupport::readFile(tmp.file("K.BAK")), c.step == Step::Rename ? old : QByteArray("old backup"));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(q(" ")).toStdString();
        EXPECT_EQ(s.ops.TargetText, q("T899"));
        // The store goes on with all five records and its old index; a failed deletion must not
        // cause a rebuild.
        EXPECT_EQ(s.data.RecordCount, 5);
        EXPECT_EQ(rebuilds, 0);
    }
}

TEST_F(PurgeTest, ALeftoverOfAKilledPurgeIsRemovedAndNeverTakenForData)
{
    makeDiscarded(4, {0});
    // Both working names are occupied with bytes that are no part of the data. If either were
    // reused or appended to, the new file or the backup would differ from what is expected.
    testsupport::writeFile(tmp.file("K.~purge"), QByteArray(797, 'x'));
    testsupport::writeFile(tmp.file("K.~bak"), QByteArray(797, 'y'));
    s.ops.DeleteDiscardedRecords();
    // Record 0 of the four is discarded, which leaves 3.
    EXPECT_EQ(s.data.RecordCount, 3);
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(testsupport::readFile(tmp.file("K.BAK")), old);
}

TEST_F(PurgeTest, NothingToDeleteWithoutRecords)
{
    makeDiscarded(0, {});
    s.ops.DeleteDiscardedRecords();
    // An empty data file ends with a message, and no backup is made.
    EXPECT_EQ(dialogs.messages(), QStringList{q("T887\nT888")});
    EXPECT_FALSE(QFileInfo::exists(tmp.file("K.BAK")));
}

} // namespace
