/*
 * Runs the store against files in a temporary folder and checks what ends up on the disk: a data
 * file of 797-byte records, a link file of 13-byte entries that chain the records of one
 * identification, and an index table with one row for each chain. A test writes raw bytes, opens
 * them through setDataFile and OpeningSteps, stores by filling CurrentRecord and calling
 * StoreReadRecord, then reads the files back. The StoreTest fixture holds the store, its two
 * files, the scripted dialogs and the rebuild gauge. A gauge still empty after an opening means
 * nothing was rebuilt, so it is cleared before the opening being judged.
 */
#include "store/index_store.h"

#include "store/file_names.h"
#include "store_fixtures.h"

#include "platform/dialogs.h"
#include "platform/log.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

using storetest::packed;
using storetest::Rec;

namespace {

// Keeps the last texts the store set, so a test can compare them after the call. Hiding is counted
// as well as remembered, because a rebuild shows the grid again before it returns and gridShown
// alone would not tell that it was ever hidden.
struct RecordingView : IndexView {
    QString rows, total, path;
    int hidden = 0;
    bool gridShown = true;
    void setCountLabels(const QString& r, const QString& t) override { rows = r, total = t; }
    void setDataFileLabel(const QString& p) override { path = p; }
    void setGridShown(bool shown) override
    {
        gridShown = shown;
        hidden += shown ? 0 : 1;
    }
};

// The store receives this object through the factory's unique_ptr and the object is gone when the
// rebuild ends, so what it records goes through pointers to the fixture's fields. The constructor
// and destructor flip *open, which lets a test check that the gauge was closed.
struct RecordingProgress : RebuildProgress {
    std::vector<int>* seen;
    bool* open;
    RecordingProgress(std::vector<int>* s, bool* o) : seen(s), open(o) { *open = true; }
    ~RecordingProgress() override { *open = false; }
    void setPercent(int p) override { seen->push_back(p); }
};

// gtest makes a new object of this class for each test, so a test finds no files, answers or
// percentages of another one.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.setView(&view);
        // A new gauge is made for each rebuild, but they write into one vector: the percentages of
        // successive rebuilds pile up until a test clears it.
        store.setProgressFactory([this] { return std::make_unique<RecordingProgress>(&gauge, &progressOpen); });
    }

    // Replaces the data file alone. A link file or index table left by an earlier opening of the
    // same name stays, and the next opening has to cope with it unless the test removes it first.
    void write(const QString& name, const std::vector<Rec>& recs)
    {
        testsupport::writeFile(tmp.file(name), storetest::dataFileBytes(recs));
    }
    bool open(const QString& name)
    {
        // The folder must end in a separator, since file names are appended to it as they stand. A
        // false from OpeningSteps means the opening was refused or failed.
        store.setDataFile(tmp.folder(), name);
        return store.OpeningSteps();
    }

    // Every record in exactly one chain, chains ascending and doubly linked, the rows'
    // counts and ends right, one link entry per record.
    void expectConsistent(bool allUnmarked = true)
    {
        // The checks below move things: data.Read fills CurrentRecord, and the walk leaves the
        // index table at its end. A test that needs a certain record or row afterwards has to read
        // or find it again.
        const QString dataPath = data.Path;
        // The count comes from the file's size and not from the store, so RecordCount is checked
        // against the disk. 50 records take 39850 bytes, and 39850 / 797 = 50.
        const std::int64_t n = QFileInfo(dataPath).size() / 797;
        const std::vector<LinkEntry> e = storetest::readLinks(links.Path);
        // This has to be an ASSERT: the walk indexes e with record numbers up to n - 1, and a
        // shorter link file would send it outside the vector.
        ASSERT_EQ(std::int64_t(e.size()), n);
        ASSERT_EQ(data.RecordCount, n);
        std::set<std::int32_t> seen;
        std::int64_t sum = 0;
        platform::Table& t = store.indexTable();
        ASSERT_TRUE(t.isOpen());
        for (t.first(); !t.eof(); t.next()) {
            const QString key = t.stringValue(QStringLiteral("Identifikace"));
            SCOPED_TRACE(key.toStdString());
            const std::int32_t first = t.intValue(QStringLiteral("Prvni"));
            const std::int32_t last = t.intValue(QStringLiteral("Posledni"));
            const std::int32_t count = t.intValue(QStringLiteral("Celkem"));
            sum += count;
            std::int32_t r = first, prev = -1, steps = 0;
            // A next of -1 ends a chain. The bound on steps ends the walk when a damaged next runs
            // in a circle; the EXPECT checks inside go on after a failure, so without the bound
            // the loop might not stop.
            while (r >= 0 && steps <= n) {
                ASSERT_LT(r, n);
                EXPECT_TRUE(seen.insert(r).second) << "record " << r << " in two chains";
                // prev is the record the walk came from, -1 at the start, so one comparison covers
                // the first entry and the later ones. In a chain 0, 2, 3 the entry 3 must hold
                // previous 2.
                EXPECT_EQ(e[std::size_t(r)].previous, prev);
                EXPECT_GT(r, prev);
                if (allUnmarked) {
                    EXPECT_EQ(e[std::size_t(r)].mark, 0);
                }
                // An entry carries the serial number of its chain's row, which is that of the
                // chain's first record and not of its own record. A record with serial 12 stored
                // into a chain begun with 10 has 10 in its entry.
                EXPECT_EQ(e[std::size_t(r)].serial, t.intValue(QStringLiteral("VcOXA")));
                data.Read(r);
                EXPECT_EQ(IndexStore::IndexKeyOf(data.CurrentRecord), key) << "record " << r;
                prev = r;
                r = e[std::size_t(r)].next;
                ++steps;
            }
            EXPECT_EQ(prev, last);
            EXPECT_EQ(steps, count);
        }
        // No record was met twice, as checked above, so n distinct ones mean that none is missing
        // from the chains either. The sum holds the rows' own counts against the same n.
        EXPECT_EQ(std::int64_t(seen.size()), n);
        EXPECT_EQ(sum, n);
        EXPECT_EQ(store.IndexTotal, n);
    }

    // Opens the data file with its link file as linkBytes, damages the files, and opens
    // it again with the gauge cleared (a rebuild fills it).
    ::testing::AssertionResult reopenDamaged(const QString& name, const QByteArray& linkBytes, const std::function<void()>& damage)
    {
        // The first opening repairs whatever the previous case left damaged, so a case does not
        // depend on the one before it. Putting linkBytes back afterwards restores marks that a
        // rebuild has cleared, and the second opening takes the restored file in.
        if (!open(name))
            return ::testing::AssertionFailure() << "first opening";
        testsupport::writeFile(links.Path, linkBytes);
        if (!open(name))
            return ::testing::AssertionFailure() << "opening with the link file restored";
        // The damage is done while the table and the link file are still open, because several
        // cases edit through them. Closing both afterwards makes the next opening start from what
        // is on the disk.
        damage();
        store.indexTable().close();
        links.Close();
        // Cleared as late as this because the openings above may themselves have rebuilt and
        // filled it.
        gauge.clear();
        if (!open(name))
            return ::testing::AssertionFailure() << "opening after the damage";
        return ::testing::AssertionSuccess();
    }

    // The record in CurrentRecord, stored with the chronology question.
    bool storeNew(const Rec& r, std::uint16_t tag = 500)
    {
        // makeRecord puts the tag into the record's InstantaneousSum, by which a test can
        // recognise its record later: stored with 900, it reads 900 after a restart.
        data.CurrentRecord = storetest::makeRecord(r, tag);
        return store.StoreReadRecord(true);
    }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // store goes before the data and link files it was built on, the data file before links, whose
    // address it was given, and the folder after everything that uses files in it.
    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped{dialogs};
    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    RecordingView view;
    std::vector<int> gauge;
    bool progressOpen = false;
};

// Spreads n records over five names that make four identifications, the two forms of TR Horni 1
// being one key. The index (i * 7 + i / 3) % 5 mixes them unevenly: records 0 to 5 take names 0,
// 2, 4, 2, 4, 1. With twelve records the chains are 0-8-10-11, 1-3, 2-4-6 and 5-7-9, and tests
// that damage single entries depend on this.
std::vector<Rec> mixedRecords(int n)
{
    const char* names[] = {"TR Horni 1", "TR Dolni 2", "", "TR Horni 1 ", "Žďár nad Sázavou 12"};
    std::vector<Rec> out;
    // The month starts over after twelve records, so a chain can run backwards in time: record 11
    // falls in December and record 12, of the same chain, in January. A rebuild chains by record
    // number and asks nothing about it.
    for (int i = 0; i < n; ++i)
        out.push_back({QString::fromUtf8(names[(i * 7 + i / 3) % 5]), 2000 + i, packed(2001, 1 + i % 12, 1 + i % 28, 12)});
    return out;
}

TEST_F(StoreTest, RebuildChainsEveryRecordOnce)
{
    write(QStringLiteral("MIX.DB1"), mixedRecords(50));
    // A stale link file with marks and a broken chain: the counts agree with nothing.
    testsupport::writeFile(tmp.file("MIX.id1"), QByteArray(13 * 7, '\1'));
    // The rebuild happens inside this opening: the link file has seven entries for fifty records,
    // and there is no index table yet.
    ASSERT_TRUE(open(QStringLiteral("MIX.DB1")));
    expectConsistent();
    EXPECT_EQ(store.IndexRowCount(), 4); // a trailing blank makes no other identification
    // An empty identification is indexed under text 328 and not under an empty key, so it has a
    // row that can be found like the others.
    ASSERT_TRUE(store.indexTable().findKey({QStringLiteral("<328>")})); // the empty identification
    EXPECT_EQ(view.rows, QStringLiteral("<329> 4"));
    EXPECT_EQ(view.total, QStringLiteral("<330> 50"));
    EXPECT_TRUE(view.gridShown);
    EXPECT_GT(view.hidden, 0);

    // The gauge: set only when the percentage changes, rising to 100; closed after.
    ASSERT_FALSE(gauge.empty());
    EXPECT_LE(gauge.size(), 101u);
    EXPECT_EQ(gauge.back(), 100);
    // Sorted, with no two neighbours equal, means strictly rising. That is also why 101 values, 0
    // to 100, are the most there can be.
    EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end()));
    EXPECT_EQ(std::adjacent_find(gauge.begin(), gauge.end()), gauge.end());
    EXPECT_FALSE(progressOpen);

    // The first record's serial stands for its identification.
    ASSERT_TRUE(store.indexTable().findKey({QStringLiteral("TR Horni 1")}));
    EXPECT_EQ(store.indexTable().intValue(QStringLiteral("VcOXA")), 2000);
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

// An identification is a length byte with up to twenty bytes of text after it. IndexKeyOf has to
// make a different key of each one listed here, and one that the table can hold and find again
// although it contains NULs, quotes or SQL. Where a NUL is part of it the QByteArray is given its
// length, since a bare literal would end at the first NUL.
TEST_F(StoreTest, IdentificationsOfAnyBytesAreKeys)
{
    // Identifications made of every byte value, quotes, NUL and SQL words included.
    std::vector<QByteArray> idents = {QByteArray("x'); DROP TABLE IndexTable;--").left(20), QByteArray("\0\0", 2),
                                      QByteArray("\0A", 2), QByteArray("A\0", 2), QByteArray("\"", 1), QByteArray("%_*?")};
    // b takes the thirteen values 1, 21, up to 241, each giving one byte b and nineteen bytes 255
    // - b; b = 1 gives 01 and nineteen times FE. With the six above that makes nineteen
    // identifications.
    for (int b = 1; b < 256; b += 20)
        idents.push_back(QByteArray(1, char(b)) + QByteArray(19, char(255 - b)));
    QByteArray file;
    // Two rounds over the list, so record i and record i + 19 share a chain. This is why the rows
    // number nineteen and each has a Celkem of 2.
    for (std::size_t i = 0; i < idents.size() * 2; ++i) {
        DataRecord r;
        const QByteArray& id = idents[i % idents.size()];
        r.data()[0] = std::uint8_t(id.size());
        std::copy(id.begin(), id.end(), r.data() + 1);
        r.setSerialNumber(std::int32_t(i));
        file.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
    }
    testsupport::writeFile(tmp.file("BYTES.DB1"), file);
    ASSERT_TRUE(open(QStringLiteral("BYTES.DB1")));
    expectConsistent();
    EXPECT_EQ(store.IndexRowCount(), std::int64_t(idents.size()));
    for (const QByteArray& id : idents) {
        DataRecord r;
        r.data()[0] = std::uint8_t(id.size());
        std::copy(id.begin(), id.end(), r.data() + 1);
        ASSERT_TRUE(store.indexTable().findKey({IndexStore::IndexKeyOf(r)})) << id.toHex().toStdString();
        EXPECT_EQ(store.indexTable().intValue(QStringLiteral("Celkem")), 2);
    }
    // Record 0 stored once more joins its chain (its period end is no date: no question).
    data.Read(0);
    // The key is taken before storing, because expectConsistent reads other records into
    // CurrentRecord and the find after it still needs this one.
    const QString key0 = IndexStore::IndexKeyOf(data.CurrentRecord);
    ASSERT_TRUE(store.StoreReadRecord(true));
    expectConsistent();
    ASSERT_TRUE(store.indexTable().findKey({key0}));
    EXPECT_EQ(store.indexTable().intValue(QStringLiteral("Celkem")), 3);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The rebuild reads the data file in blocks and finds known identifications by their
// bytes; the files it writes are those of entering the records one by one: each record
// read alone, its key from its text, the link entries and the index rows made in record
// order.
TEST_F(StoreTest, RebuildWritesWhatEnteringRecordByRecordWrites)
{
    // Over two blocks and a part: keys that share a row with different bytes (the text of
    // the empty identification, a length byte above 20, bytes after the length, code page
    // 1250 bytes), and keys that differ only in case or a trailing blank.
    const std::vector<QByteArray> idents = {
        QByteArray("TR Horni 1"), QByteArray("TR horni 1"), QByteArray("TR Horni 1 "), QByteArray(),
        QByteArray("<328>"), QByteArray("\x8e\x9e\xe1r 12"), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        QByteArray("ABCDEFGHIJKLMNOPQRST"), QByteArray("\x81\x83"), QByteArray("\x88\x90"),
    };
    // Two full blocks and 300 records more, so chains run across the block boundaries and the last
    // block is read short.
    const std::int32_t n = 2 * DataBlockRecords + 300;
    QByteArray file;
    for (std::int32_t i = 0; i < n; ++i) {
        DataRecord r;
        // The ten names come in an order that shifts every five records: record 0 takes name 0,
        // record 1 name 7, record 5 name (35 + 1) % 10 = 6.
        const QByteArray& id = idents[std::size_t((i * 7 + i / 5) % std::int32_t(idents.size()))];
        // The length byte is the true length, 26 for the whole alphabet, although twenty bytes at
        // most are copied. Its key must come out as that of the twenty-letter name, so the two
        // share a chain.
        r.data()[0] = std::uint8_t(id.size());
        std::copy(id.begin(), id.begin() + std::min<qsizetype>(id.size(), 20), r.data() + 1);
        // A stray byte just past the text changes the record's bytes but not its identification.
        // Records of one key thus differ in their raw bytes, and a rebuild that took each new byte
        // pattern for a new key would split the chain.
        if (i % 3 == 0)
            r.data()[1 + std::min<qsizetype>(id.size(), 20)] = std::uint8_t('x'); // beyond the length
        r.setSerialNumber(5000 + i);
        file.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
    }
    testsupport::writeFile(tmp.file("SAME.DB1"), file);

    // What entering record by record writes.
    struct Row {
        std::int32_t serial, first, last, count;
    };
    // A vector in the order of first appearance and not a map, because the row ids are compared
    // with this order at the end.
    std::vector<std::pair<QString, Row>> rows;
    std::vector<LinkEntry> entries(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        DataRecord r;
        std::memcpy(r.data(), file.constData() + std::size_t(i) * DataRecordSize, DataRecordSize);
        const QString key = IndexStore::IndexKeyOf(r);
        auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == key; });
        if (it == rows.end()) {
            // A key not met yet: the record is both first and last of its row, and its entry has
            // no neighbours. The row's serial is fixed here and handed on to the later entries of
            // the chain.
            rows.push_back({key, Row{r.SerialNumber(), i, i, 1}});
            entries[std::size_t(i)] = LinkEntry{-1, -1, r.SerialNumber(), 0};
        } else {
            // The old last entry gets its next when the successor turns up. last is moved on after
            // both entries are made; moved earlier, it would make the new entry name itself as its
            // previous.
            entries[std::size_t(it->second.last)].next = i;
            entries[std::size_t(i)] = LinkEntry{-1, it->second.last, it->second.serial, 0};
            it->second.last = i;
            ++it->second.count;
        }
    }
    // The entries go through toBytes, so the comparison covers the file's byte layout and not just
    // the values read back.
    QByteArray expectedLinks(int(std::size_t(n) * LinkEntrySize), '\0');
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].toBytes(reinterpret_cast<std::uint8_t*>(expectedLinks.data()) + i * LinkEntrySize);

    ASSERT_TRUE(open(QStringLiteral("SAME.DB1")));
    EXPECT_EQ(testsupport::readFile(links.Path), expectedLinks);
    EXPECT_EQ(testsupport::readFile(data.Path), file); // the data file is only read
    // The buffer holds the last record, as after reading every record into it.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data.CurrentRecord.data()), int(DataRecordSize)),
              file.right(int(DataRecordSize)));
    platform::Table& t = store.indexTable();
    ASSERT_EQ(t.rowCount(), std::int64_t(rows.size()));
    for (const auto& [key, row] : rows) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(t.findKey({key}));
        EXPECT_EQ(t.intValue(QStringLiteral("VcOXA")), row.serial);
        EXPECT_EQ(t.intValue(QStringLiteral("Prvni")), row.first);
        EXPECT_EQ(t.intValue(QStringLiteral("Posledni")), row.last);
        EXPECT_EQ(t.intValue(QStringLiteral("Celkem")), row.count);
        EXPECT_FALSE(t.boolValue(QStringLiteral("Oznaceni")));
    }
    // The rows were entered in the order of their first records.
    std::vector<std::int64_t> rowIds;
    for (const auto& [key, row] : rows) {
        ASSERT_TRUE(t.findKey({key}));
        rowIds.push_back(t.rowId());
    }
    EXPECT_TRUE(std::is_sorted(rowIds.begin(), rowIds.end()));
    EXPECT_EQ(store.IndexTotal, n);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Storing in batches writes the files that storing the same records one by one writes,
// and asks the same chronology questions with the same texts.
TEST_F(StoreTest, BatchesWriteWhatStoringOneByOneWrites)
{
    // Two chains to start from: OLD is records 0 and 2, EARLY is record 1, with the date that a
    // later record repeats.
    const std::vector<Rec> before = {{QStringLiteral("OLD"), 1, packed(2002, 1, 1)},
                                     {QStringLiteral("EARLY"), 2, packed(2002, 1, 5)},
                                     {QStringLiteral("OLD"), 1, packed(2002, 1, 2)}};
    // New chains and old ones, across batches of three; a padded identification, the
    // empty one, two records not later than their chain's last (answered Yes, then No).
    std::vector<Rec> stored;
    for (int i = 0; i < 14; ++i) {
        const char* names[] = {"OLD", "NEW", "NEW ", "", "MANY"};
        stored.push_back({QString::fromUtf8(names[i % 5]), 10 + i % 5, packed(2003, 1 + i / 28, 1 + i % 28, 12)});
    }
    // The positions decide what each of the three is compared with. At 4, EARLY's last record has
    // the same 5 January 2002, and equal counts as not later. At 9, OLD's last is the one of 6
    // January 2003, three places before. At 11, EARLY's last is the record accepted at 4.
    stored.insert(stored.begin() + 4, Rec{QStringLiteral("EARLY"), 2, packed(2002, 1, 5)}); // Yes
    stored.insert(stored.begin() + 9, Rec{QStringLiteral("OLD"), 1, packed(2002, 1, 3)});   // No
    stored.insert(stored.begin() + 11, Rec{QStringLiteral("EARLY"), 2, packed(2001, 1, 1)}); // No

    // What a run leaves behind: the bytes of both files, the index rows, the result of each call,
    // the texts shown, the total and the current row. Comparing two outcomes compares two ways of
    // storing.
    struct Outcome {
        QByteArray data, links;
        std::vector<std::string> rows;
        std::vector<bool> results;
        QStringList messages;
        std::int32_t indexTotal = 0;
        QString current; // the grid's row afterwards
    };
    // Each run has a folder, dialogs and a store to itself, so it finds no link file or index of
    // an earlier run. The folder has to end in a slash, and a perBatch of 0 stores without a
    // batch.
    auto run = [&](const QString& folder, int perBatch) {
        Outcome o;
        QDir().mkpath(folder);
        testsupport::writeFile(folder + QStringLiteral("B.DB1"), storetest::dataFileBytes(before));
        platform::ScriptedDialogs d;
        platform::ScopedDialogs scope(d);
        // The answers are queued in the order of the records that bring up the questions. A
        // question more or less in a batched run would shift them and show in the results.
        for (int answer : {platform::mrYes, platform::mrNo, platform::mrNo})
            d.answer(answer);
        hakuj l;
        dbfOXA df(&l);
        IndexStore s(df, l);
        s.setDataFile(folder, QStringLiteral("B.DB1"));
        // A failed opening returns an empty outcome, which then fails the comparisons for lack of
        // files, rows and messages.
        if (!s.OpeningSteps())
            return o;
        {
            // The optional lets one loop serve both ways of storing. The scope has to end before
            // the files are read: with 100 per batch these seventeen records never fill it, and
            // what is waiting is written when the scope is destroyed.
            std::optional<IndexStore::BatchScope> batch;
            if (perBatch > 0)
                batch.emplace(s, perBatch);
            for (std::size_t i = 0; i < stored.size(); ++i) {
                df.CurrentRecord = storetest::makeRecord(stored[i], std::uint16_t(700 + i));
                o.results.push_back(s.StoreReadRecord(true));
            }
        }
        o.data = testsupport::readFile(df.Path);
        o.links = testsupport::readFile(l.Path);
        platform::Table& t = s.indexTable();
        // Read before the walk below, which moves the table away from the row the last store left
        // it on.
        o.current = t.stringValue(QStringLiteral("Identifikace"));
        for (t.first(); !t.eof(); t.next())
            o.rows.push_back(QStringLiteral("%1|%2|%3|%4|%5|%6")
                                 .arg(t.stringValue(QStringLiteral("Identifikace")))
                                 .arg(t.intValue(QStringLiteral("VcOXA")))
                                 .arg(t.intValue(QStringLiteral("Prvni")))
                                 .arg(t.intValue(QStringLiteral("Posledni")))
                                 .arg(t.intValue(QStringLiteral("Celkem")))
                                 .arg(t.boolValue(QStringLiteral("Oznaceni")))
                                 .toStdString());
        o.messages = d.messages();
        o.indexTotal = s.IndexTotal;
        return o;
    };
    const Outcome one = run(tmp.file("one/"), 0);
    ASSERT_EQ(one.messages.size(), 3);
    // Seventeen records are offered and two of them are answered with No, so fifteen calls return
    // true.
    EXPECT_EQ(std::count(one.results.begin(), one.results.end(), true), std::ptrdiff_t(stored.size()) - 2);
    // Batches of 3 and 4 end at different records, so chains cross their boundaries in different
    // places. With 100 everything stays in one batch, and the question about OLD has to be decided
    // by a last record that is still waiting in it.
    for (int perBatch : {3, 4, 100}) {
        SCOPED_TRACE(perBatch);
        const Outcome batched = run(tmp.file(QStringLiteral("b%1/").arg(perBatch)), perBatch);
        EXPECT_EQ(batched.data, one.data);
        EXPECT_EQ(batched.links, one.links);
        EXPECT_EQ(batched.rows, one.rows);
        EXPECT_EQ(batched.results, one.results);
        EXPECT_EQ(batched.messages, one.messages);
        EXPECT_EQ(batched.indexTotal, one.indexTotal);
        EXPECT_EQ(batched.current, one.current);
    }
}

// A batch's records and entries go to the disk together; when a write fails part of the
// way, the records before it stay and end the batch as if only they had been stored,
// chains and index rows included, and the store fails naming the file.
TEST_F(StoreTest, AWriteThatFailsInsideABatchKeepsTheRecordsBeforeIt)
{
    const std::vector<Rec> before = {{QStringLiteral("A"), 1, packed(2001, 1, 1)}, {QStringLiteral("B"), 2, packed(2001, 1, 1)}};
    // Records 2..7; the third of the first batch of four (record 4, B's) cannot be written.
    const std::vector<Rec> stored = {{QStringLiteral("A"), 1, packed(2002, 1, 1)}, {QStringLiteral("A"), 1, packed(2002, 1, 2)},
                                     {QStringLiteral("B"), 2, packed(2002, 1, 3)}, {QStringLiteral("A"), 1, packed(2002, 1, 4)},
                                     {QStringLiteral("C"), 3, packed(2002, 1, 5)}, {QStringLiteral("A"), 1, packed(2002, 1, 6)}};
    // What storing the first two one by one writes.
    QDir().mkpath(tmp.file("ref"));
    // The reference: the same two records from before and the first two of stored, entered one by
    // one in a folder of their own. A batch broken at record 4 has to end with exactly these bytes
    // and rows.
    testsupport::writeFile(tmp.file("ref/R.DB1"), storetest::dataFileBytes(before));
    QByteArray refData, refLinks;
    std::vector<std::string> refRows;
    {
        hakuj l;
        dbfOXA d(&l);
        IndexStore s(d, l);
        s.setDataFile(tmp.file("ref/"), QStringLiteral("R.DB1"));
        ASSERT_TRUE(s.OpeningSteps());
        for (int i = 0; i < 2; ++i) {
            d.CurrentRecord = storetest::makeRecord(stored[std::size_t(i)], std::uint16_t(600 + i));
            ASSERT_TRUE(s.StoreReadRecord(true));
        }
        refData = testsupport::readFile(d.Path);
        refLinks = testsupport::readFile(l.Path);
        refRows = storetest::indexRows(s.indexTable());
    }
    ASSERT_EQ(refData.size(), 4 * qsizetype(DataRecordSize));

    // Each of the two files fails in turn, and the outcome must be the same: whatever the other
    // file already took beyond record 3 has to be gone again.
    for (const char* failing : {"id1", "DB1"}) {
        SCOPED_TRACE(failing);
        const QString name = QStringLiteral("F%1.DB1").arg(QLatin1String(failing));
        write(name, before);
        ASSERT_TRUE(open(name));
        dialogs.clear();
        // Taken after the opening, when both paths name this round's files.
        const QString failPath = QString::fromLatin1(failing) == QLatin1String("id1") ? links.Path : data.Path;
        // Fails the write of record 4 in the chosen file and returns 0, no error, for the rest, so
        // records 2 and 3 get through. The fault is set for the whole class and refers to this
        // round's failPath, so it has to be taken off before the round ends.
        platform::TypedFile::setWriteFault(
            [&](const QString& p, std::int64_t r) { return p == failPath && r == 4 ? int(platform::ioDiskWriteError) : 0; });
        std::vector<bool> results;
        {
            IndexStore::BatchScope batch(store, 4);
            for (std::size_t i = 0; i < stored.size(); ++i) {
                data.CurrentRecord = storetest::makeRecord(stored[i], std::uint16_t(600 + i));
                results.push_back(store.StoreReadRecord(true));
                // A record refused with No also gives false, so the result alone does not tell
                // that a write failed.
                if (store.LastStoreFailed)
                    break; // as the import does
            }
        }
        platform::TypedFile::setWriteFault(nullptr);
        // The first three stores join the batch and succeed, the one for record 4 included. The
        // fourth fills the batch, the writing starts and fails, and the failure is reported on
        // that call.
        EXPECT_EQ(results, (std::vector<bool>{true, true, true, false}));
        // Counts the batch's own records that reached the disk, 2 and 3, without the two that were
        // there before.
        EXPECT_EQ(store.BatchRecordsOnDisk, 2);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].contains(failPath)) << dialogs.messages()[0].toStdString();
        EXPECT_EQ(testsupport::readFile(data.Path), refData);
        EXPECT_EQ(testsupport::readFile(links.Path), refLinks);
        EXPECT_EQ(storetest::indexRows(store.indexTable()), refRows);
        expectConsistent();

        // Storing goes on after the failure as after storing the two alone.
        data.CurrentRecord = storetest::makeRecord(stored[2], 602);
        // This is B's record from the batch, with the tag it had there. It has to land right after
        // record 3 and join the chain that starts at record 1.
        ASSERT_TRUE(store.StoreReadRecord(true));
        expectConsistent();
        gauge.clear();
        ASSERT_TRUE(open(name));
        EXPECT_TRUE(gauge.empty()); // no rebuild at the next opening
    }
}

TEST_F(StoreTest, OpeningRebuildsOnlyWhenTheCountsDisagree)
{
    write(QStringLiteral("A.DB1"), mixedRecords(12));
    ASSERT_TRUE(open(QStringLiteral("A.DB1")));
    // Mark entry 3: an opening that does not rebuild keeps the mark.
    links.Read(3);
    links.Entry.mark = 1;
    links.Write(3);
    // Saved with the mark in it, so entry 3 is marked again at the start of each case. Afterwards
    // a mark of 1 shows that the link file was kept, and 0 that it was written anew.
    const QByteArray linkBytes = testsupport::readFile(links.Path);

    struct Case {
        const char* what;
        std::function<void()> damage;
        bool rebuilds;
    };
    // The flag says whether the opening after the damage must fill the gauge. The first case
    // changes nothing and shows that files which agree are left alone; the others differ from them
    // in one point each.
    const Case cases[] = {
        {"consistent", [] {}, false},
        {"a link entry missing", [&] { links.TruncateTo(11); }, true},
        {"a link entry too many",
         [&] {
             // A thirteenth entry for twelve records.
             links.Entry = LinkEntry{};
             links.Append();
         },
         true},
        {"the index total differs",
         [&] {
             // One row counts a record too many, so the rows add up to 13 while the data file and
             // the link file both still have 12.
             platform::Table& t = store.indexTable();
             t.first();
             t.edit();
             t.setValue(QStringLiteral("Celkem"), t.intValue(QStringLiteral("Celkem")) + 1);
             t.post();
         },
         true},
        {"the index table is empty", [&] { store.indexTable().emptyTable(); }, true},
        {"a key with trailing blanks (an older version's)",
         [&] {
             // IndexKeyOf makes keys without trailing blanks, so a find for this identification
             // would miss the changed row although the counts agree.
             platform::Table& t = store.indexTable();
             t.first();
             t.edit();
             t.setValue(QStringLiteral("Identifikace"), t.stringValue(QStringLiteral("Identifikace")) + QStringLiteral("  "));
             t.post();
         },
         true},
        {"the index table is missing", [&] { QFile::remove(tmp.file("A.DB")); }, true},
        {"the index table is not a table", [&] { testsupport::writeFile(tmp.file("A.DB"), "Paradox"); }, true},
        // The counts agree, but a walk over the keys or a find cannot be trusted.
        {"a key that is not UTF-8",
         [&] { testsupport::runSql(tmp.file("A.DB"), {"UPDATE IndexTable SET Identifikace = CAST(x'ff54' AS TEXT) WHERE rowid = 2"}); },
         true},
        {"a key that is a number",
         [&] { testsupport::runSql(tmp.file("A.DB"), {"UPDATE IndexTable SET Identifikace = CAST(7 AS BLOB) WHERE rowid = 1"}); },
         true},
        {"a trigger in the index table",
         [&] {
             // The counts are untouched, but with this trigger the first update of a row would
             // delete the whole index, so the table has to be made again before a store updates
             // it.
             testsupport::runSql(tmp.file("A.DB"), {"CREATE TRIGGER t AFTER UPDATE ON IndexTable BEGIN DELETE FROM IndexTable; END"});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(reopenDamaged(QStringLiteral("A.DB1"), linkBytes, c.damage));
        EXPECT_EQ(!gauge.empty(), c.rebuilds);
        // A rebuild writes entries without marks, so they can be checked as unmarked in those
        // cases alone; otherwise entry 3 still carries its mark.
        expectConsistent(c.rebuilds);
        links.Read(3);
        EXPECT_EQ(links.Entry.mark, c.rebuilds ? 0 : 1);
    }
}

// The index keeps keys without trailing blanks: an identification padded with blanks
// and the same one without them are one chain, whether rebuilt or stored.
TEST_F(StoreTest, AnIdentificationPaddedWithBlanksJoinsTheChainWithoutThem)
{
    // Records 0 and 1 differ in trailing blanks alone, and so do 2 and 3, where three blanks stand
    // against no identification at all. Four records therefore give two keys with two records
    // each.
    write(QStringLiteral("P.DB1"), {{QStringLiteral("004711              "), 4711, packed(2001, 1, 1)},
                                    {QStringLiteral("004711"), 4711, packed(2001, 1, 2)},
                                    {QStringLiteral("   "), 5, packed(2001, 1, 3)},
                                    {QString(), 5, packed(2001, 1, 4)}});
    ASSERT_TRUE(open(QStringLiteral("P.DB1")));
    expectConsistent();
    auto rows = [&] {
        QStringList out;
        platform::Table& t = store.indexTable();
        for (t.first(); !t.eof(); t.next())
            out << t.stringValue(QStringLiteral("Identifikace")) + QLatin1Char('|')
                    + QString::number(t.intValue(QStringLiteral("Celkem")));
        return out;
    };
    const QString empty = IndexStore::IndexKeyOf(DataRecord{}); // the text for no identification
    QStringList expected{QStringLiteral("004711|2"), empty + QStringLiteral("|2")};
    expected.sort();
    // Both lists are sorted, so the order of the rows in the table plays no part in the
    // comparison.
    QStringList got = rows();
    got.sort();
    EXPECT_EQ(got, expected);
    // Storing one record reaches its row by another way than a rebuild does, so the key without
    // blanks is checked there too: the count goes from 2 to 3 and no third row appears.
    ASSERT_TRUE(storeNew({QStringLiteral("004711    "), 4711, packed(2001, 1, 5)}));
    expectConsistent();
    ASSERT_TRUE(store.indexTable().findKey({QStringLiteral("004711")}));
    EXPECT_EQ(store.indexTable().intValue(QStringLiteral("Celkem")), 3);
    EXPECT_EQ(store.IndexRowCount(), 2);
}

// The counts agree, but a chain is broken: a power cut kept the rewrite of an old last
// entry and lost what it points at, an older program or a damaged disk left a bad
// pointer, an index row names the wrong end. The opening checks the chains and rebuilds.
TEST_F(StoreTest, OpeningRebuildsChainsThatTheCountsDoNotShowBroken)
{
    write(QStringLiteral("C.DB1"), mixedRecords(12));
    ASSERT_TRUE(open(QStringLiteral("C.DB1")));
    const QByteArray linkBytes = testsupport::readFile(links.Path);
    // The chains as the opening made them. A rebuild from the same data file has to bring back
    // these very entries, and each case is compared with them at the end.
    const std::vector<LinkEntry> good = storetest::readLinks(links.Path);
    // Entry 1 and the chain it is in.
    const std::int32_t second = good[1].next;
    // Entry 1 starts the chain of the empty identification, and its second record is 3. The cases
    // need a number that is neither 0 nor 1, so the test stops here if the mix of names no longer
    // gives one.
    ASSERT_GT(second, 1);
    auto setEntry = [&](std::int32_t n, auto change) {
        links.Read(n);
        change(links.Entry);
        links.Write(n);
    };
    // The row of TR Dolni 2 has first 5 and last 9, so a first of 3, a last of 1 or a last of 500
    // is wrong while Celkem still agrees. The lambda returns nothing because an ASSERT inside it
    // requires that.
    auto setRow = [&](const char* field, std::int32_t value) {
        platform::Table& t = store.indexTable();
        ASSERT_TRUE(t.findKey({QString::fromUtf8("TR Dolni 2")}));
        t.edit();
        t.setValue(QString::fromLatin1(field), value);
        t.post();
    };

    struct Case {
        const char* what;
        std::function<void()> damage;
        bool rebuilds;
    };
    // None of these changes the number of whole entries or the sum of the counts, so a comparison
    // of counts would let them pass and the pointers have to be followed. With twelve records, a
    // next of 12 is the first number past the end.
    const Case cases[] = {
        {"consistent", [] {}, false},
        {"a last entry points past the end", [&] { setEntry(11, [](LinkEntry& e) { e.next = 12; }); }, true},
        {"a next into another chain", [&] { setEntry(0, [&](LinkEntry& e) { e.next = second; }); }, true},
        {"a previous into another chain", [&] { setEntry(second, [](LinkEntry& e) { e.previous = 0; }); }, true},
        {"a next backwards", [&] { setEntry(second, [](LinkEntry& e) { e.next = 1; }); }, true},
        {"a negative previous", [&] { setEntry(1, [](LinkEntry& e) { e.previous = -7; }); }, true},
        {"a chain cut short", [&] { setEntry(1, [](LinkEntry& e) { e.next = -1; }); }, true},
        {"a row's first not a chain's start", [&] { setRow("Prvni", second); }, true},
        {"a row's last not its chain's end", [&] { setRow("Posledni", 1); }, true},
        {"a row's last outside the file", [&] { setRow("Posledni", 500); }, true},
        {"a torn entry after the last", [&] {
             // Five bytes are less than a 13-byte entry, so there are still twelve whole entries
             // and the remainder alone gives the damage away.
             QFile f(links.Path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("\1\2\3\4\5", 5);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(reopenDamaged(QStringLiteral("C.DB1"), linkBytes, c.damage));
        EXPECT_EQ(!gauge.empty(), c.rebuilds);
        expectConsistent();
        EXPECT_EQ(storetest::readLinks(links.Path), good);
    }
}

// A power cut kept the old last entry's new pointer and lost the entry and the record it
// points at; the next record stored, of another identification, takes that place. The
// chain of the first identification must not run into it.
TEST_F(StoreTest, ALostEntryLeavesNoChainRunningIntoTheNextRecord)
{
    write(QStringLiteral("P.DB1"), {{QStringLiteral("A"), 1, packed(2001, 1, 1)}, {QStringLiteral("B"), 2, packed(2001, 1, 1)}});
    ASSERT_TRUE(open(QStringLiteral("P.DB1")));
    links.Read(0);
    // Entry 0 now points at record 2 while the files end with record 1, and 2 is the number the
    // next stored record will get.
    links.Entry.next = 2;
    links.Write(0);
    links.Close();
    store.indexTable().close();

    // This opening has to drop the pointer that leads nowhere. If it stayed, C would be stored as
    // record 2 and A's chain would run into it.
    ASSERT_TRUE(open(QStringLiteral("P.DB1")));
    ASSERT_TRUE(storeNew({QStringLiteral("C"), 3, packed(2002, 1, 1)}));
    expectConsistent();
    ASSERT_TRUE(store.indexTable().findKey({QStringLiteral("A")}));
    // Opens the chain of the index table's current row, so the find before it chooses the
    // identification.
    ASSERT_TRUE(store.OpenCurrentIdentificationAtFirst());
    // A has a single record. Moving on from it has to end with dfNoNext and leave A's record in
    // the buffer.
    data.Move(mdNext);
    EXPECT_EQ(data.Status, dfNoNext);
    EXPECT_EQ(data.CurrentRecord.Identification(), QStringLiteral("A"));
}

// What the files hold at each step of a store: the new entry, then the record, each on
// the disk before the old last entry points at them, then the index row.
TEST_F(StoreTest, NoPointerIsWrittenBeforeWhatItPointsAt)
{
    write(QStringLiteral("O.DB1"), {{QStringLiteral("A"), 1, packed(2001, 1, 1)}, {QStringLiteral("B"), 2, packed(2001, 1, 1)}});
    ASSERT_TRUE(open(QStringLiteral("O.DB1")));
    // The state of the three files at one step, taken by the hook from inside the running store.
    // The records and entries are read from the files on the disk and not from the store's own
    // fields.
    struct Seen {
        std::string step;
        qint64 records;
        std::vector<LinkEntry> entries;
        std::int32_t indexTotal;
    };
    std::vector<Seen> seen;
    store.stepHook = [&](const char* step) {
        std::int32_t total = 0;
        platform::TableQuery q(store.indexTable());
        // If the query fails, total stays 0 and the checks for 2 below catch it.
        if (q.prepare(QStringLiteral("SELECT sum(Celkem) FROM {table}")) && q.exec() && q.next())
            total = q.value(0).toInt();
        seen.push_back({step, QFileInfo(data.Path).size() / 797, storetest::readLinks(links.Path), total});
    };
    ASSERT_TRUE(storeNew({QStringLiteral("A"), 1, packed(2002, 1, 1)}));
    // The hook refers to the local vector seen, so it is taken off as soon as the store it watches
    // is over.
    store.stepHook = nullptr;
    ASSERT_EQ(seen.size(), 3u);
    // What A's second record must get: no next, record 0 before it, and serial 1 from A's row.
    const LinkEntry newEntry{-1, 0, 1, 0};
    EXPECT_EQ(seen[0].step, "links-written");
    EXPECT_EQ(seen[0].records, 2);
    ASSERT_EQ(seen[0].entries.size(), 3u);
    EXPECT_EQ(seen[0].entries[2], newEntry);
    // The new entry is there, but entry 0 still ends its chain and the data file still has two
    // records. A stop at this step leaves no pointer to something that is missing.
    EXPECT_EQ(seen[0].entries[0].next, -1);
    EXPECT_EQ(seen[1].step, "record-written");
    EXPECT_EQ(seen[1].records, 3);
    EXPECT_EQ(seen[1].entries[0].next, -1);
    EXPECT_EQ(seen[1].indexTotal, 2);
    EXPECT_EQ(seen[2].step, "chain-linked");
    EXPECT_EQ(seen[2].entries[0].next, 2);
    // The row is brought up to date after the chain. Until then the rows add up to 2 against three
    // entries, a difference that makes the next opening rebuild.
    EXPECT_EQ(seen[2].indexTotal, 2);
    expectConsistent();
}

// Inside a batch an entry from before the batch points at the batch's first record of
// its chain only once the batch's entries and records went to the disk.
TEST_F(StoreTest, ABatchPointsOldEntriesAtItsRecordsAfterFlushingThem)
{
    write(QStringLiteral("Q.DB1"), {{QStringLiteral("A"), 1, packed(2001, 1, 1)}, {QStringLiteral("B"), 2, packed(2001, 1, 1)}});
    ASSERT_TRUE(open(QStringLiteral("Q.DB1")));
    std::vector<std::int32_t> nextOfA;
    store.stepHook = [&](const char* step) {
        // This step is reported for each record stored, also for one that waits in the batch, so
        // five values are collected, one for each store.
        if (std::string(step) == "record-written")
            nextOfA.push_back(storetest::readLinks(links.Path)[0].next);
    };
    {
        IndexStore::BatchScope batch(store, 3);
        // A, B, A, B, A become records 2 to 6, each a day later than the one before, so no
        // question comes up. The batch of three holds 2, 3 and 4; 5 and 6 do not fill another and
        // are written when the scope ends.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(storeNew({QString::fromLatin1(i % 2 ? "B" : "A"), i % 2 ? 2 : 1, packed(2002, 1, 1 + i)}));
    }
    store.stepHook = nullptr;
    // Records 2, 4 and 6 are A's; the first batch (2, 3, 4) linked entry 0 at its end.
    EXPECT_EQ(nextOfA, (std::vector<std::int32_t>{-1, -1, -1, 2, 2}));
    // Links within a batch and between batches come out alike: 2 to 4 lies inside the first batch,
    // while 4 to 6 leads from the first into the second.
    const std::vector<LinkEntry> e = storetest::readLinks(links.Path);
    EXPECT_EQ(e[0].next, 2);
    EXPECT_EQ(e[1].next, 3);
    EXPECT_EQ(e[2].next, 4);
    EXPECT_EQ(e[4].next, 6);
    expectConsistent();
}

// An empty file is accepted as a data file without records. The user is told with text 326, Status
// is dfEmpty, and an empty link file and index table are made, so that a first record can be
// stored at once.
TEST_F(StoreTest, EmptyDataFileOpensWithAnEmptyIndex)
{
    testsupport::writeFile(tmp.file("E.DB1"), QByteArray());
    ASSERT_TRUE(open(QStringLiteral("E.DB1")));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("<326>")});
    EXPECT_EQ(data.Status, dfEmpty);
    EXPECT_EQ(store.IndexRowCount(), 0);
    EXPECT_EQ(testsupport::readFile(tmp.file("E.id1")).size(), 0);
    EXPECT_TRUE(store.indexTable().isOpen());

    // The first record stored into it.
    EXPECT_TRUE(storeNew({QStringLiteral("NOVA"), 77, packed(2003, 3, 3)}));
    expectConsistent();
}

TEST_F(StoreTest, StoringChainsTheRecordAndFindsItAfterARestart)
{
    // A's chain is 0-2 and B's is record 1 alone. A's two records have serials 10 and 11, so the
    // serial in the row shows which of them it came from.
    write(QStringLiteral("S.DB1"), {{QStringLiteral("A"), 10, packed(2001, 1, 1)},
                                    {QStringLiteral("B"), 20, packed(2001, 1, 1)},
                                    {QStringLiteral("A"), 11, packed(2001, 2, 1)}});
    ASSERT_TRUE(open(QStringLiteral("S.DB1")));
    // The record gets number 3. A's row has to end there and count three, while its serial stays
    // 10 although this record has 12.
    ASSERT_TRUE(storeNew({QStringLiteral("A"), 12, packed(2001, 3, 1)}, 900));
    EXPECT_EQ(store.LastRecordStored, 1);
    EXPECT_EQ(data.RecordCount, 4);
    platform::Table& t = store.indexTable();
    ASSERT_TRUE(t.findKey({QStringLiteral("A")}));
    EXPECT_EQ(t.intValue(QStringLiteral("Posledni")), 3);
    EXPECT_EQ(t.intValue(QStringLiteral("Celkem")), 3);
    EXPECT_EQ(t.intValue(QStringLiteral("VcOXA")), 10);
    std::vector<LinkEntry> e = storetest::readLinks(tmp.file("S.id1"));
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[2].next, 3); // the old last entry points at the new record
    EXPECT_EQ(e[3], (LinkEntry{-1, 2, 10, 0}));

    // There is no row for C, so the record starts a chain: its entry has no neighbours, and its
    // own serial 30 becomes the row's.
    ASSERT_TRUE(storeNew({QStringLiteral("C"), 30, packed(2001, 3, 1)}, 901));
    EXPECT_EQ(e = storetest::readLinks(tmp.file("S.id1")), e);
    EXPECT_EQ(storetest::readLinks(tmp.file("S.id1"))[4], (LinkEntry{-1, -1, 30, 0}));
    expectConsistent();

    // A new program run: nothing to rebuild, and the chain leads to the stored record.
    {
        // A second set of objects over the same files takes nothing from the memory of the first,
        // so what it finds has come from the disk.
        hakuj links2;
        dbfOXA data2(&links2);
        IndexStore store2(data2, links2);
        store2.setProgressFactory([this] { return std::make_unique<RecordingProgress>(&gauge, &progressOpen); });
        gauge.clear();
        store2.setDataFile(tmp.folder(), QStringLiteral("S.DB1"));
        ASSERT_TRUE(store2.OpeningSteps());
        EXPECT_TRUE(gauge.empty());
        ASSERT_TRUE(store2.indexTable().findKey({QStringLiteral("A")}));
        // Opens the chain at its newest record, number 3 in the file and third in the chain:
        // record numbers count from 0, ChainPosition from 1.
        ASSERT_TRUE(store2.OpenCurrentIdentificationForGraph());
        EXPECT_EQ(data2.Status, 0);
        EXPECT_EQ(data2.CurrentRecordNumber, 3);
        EXPECT_EQ(data2.ChainPosition, 3);
        EXPECT_EQ(data2.CurrentRecord.InstantaneousSum(), 900);
        // Back along the previous pointers, 3 to 2 to 0, passing over B's record 1. One step more
        // gives dfNoPrevious.
        data2.Move(mdPrevious);
        EXPECT_EQ(data2.CurrentRecordNumber, 2);
        data2.Move(mdPrevious);
        EXPECT_EQ(data2.CurrentRecordNumber, 0);
        data2.Move(mdPrevious);
        EXPECT_EQ(data2.Status, dfNoPrevious);
        // This way in starts at the oldest record, with NextRecord already holding the number of
        // the one that follows it in the chain.
        ASSERT_TRUE(store2.OpenCurrentIdentificationAtFirst());
        EXPECT_EQ(data2.CurrentRecordNumber, 0);
        EXPECT_EQ(data2.ChainPosition, 1);
        EXPECT_EQ(data2.NextRecord, 2);
    }
}

// A store has to turn the empty field into text 328 before it looks for the row. Looking for an
// empty key instead would miss the row made at the opening and add another.
TEST_F(StoreTest, AnEmptyIdentificationIsStoredAgainUnderItsText)
{
    write(QStringLiteral("E.DB1"), {{QString(), 5, packed(2001, 1, 1)}});
    ASSERT_TRUE(open(QStringLiteral("E.DB1")));
    ASSERT_TRUE(storeNew({QString(), 5, packed(2001, 1, 2)}));
    // The serial number differs, but the identification alone decides the chain, so this becomes
    // the third record of the same row.
    ASSERT_TRUE(storeNew({QString(), 6, packed(2001, 1, 3)}));
    EXPECT_EQ(store.IndexRowCount(), 1);
    ASSERT_TRUE(store.indexTable().findKey({QStringLiteral("<328>")}));
    EXPECT_EQ(store.indexTable().intValue(QStringLiteral("Celkem")), 3);
    expectConsistent();
}

// A store asks when the new record's end is not later than that of the last record in its chain.
// Each case gives two dates and whether they bring up the question; those that do are run with
// both answers.
TEST_F(StoreTest, ChronologyQuestion)
{
    const PackedDateTime last = packed(2002, 6, 15, 10, 30, 20);
    struct Case {
        const char* what;
        PackedDateTime lastEnd;
        PackedDateTime newEnd;
        bool asks;
    };
    // The dates are compared as a whole: 10:29:58 is earlier than 10:30:20 in spite of its larger
    // seconds. Seconds go in steps of two, so 18 is the next value below 20. A month or day of 0
    // makes no date, and a pair with one brings no question.
    const Case cases[] = {
        {"equal to the second", last, last, true},
        {"one second earlier (odd seconds are stored as the even one below)", last, packed(2002, 6, 15, 10, 30, 18), true},
        {"two seconds later", last, packed(2002, 6, 15, 10, 30, 22), false},
        {"a minute earlier, more seconds", last, packed(2002, 6, 15, 10, 29, 58), true},
        {"a year earlier", last, packed(2001, 12, 31, 23, 59, 58), true},
        {"a day later", last, packed(2002, 6, 16, 0, 0, 0), false},
        {"last record in 1994", packed(1994, 6, 15), packed(1994, 1, 1), false},
        {"last record without a month", packed(2002, 0, 15), packed(2001, 1, 1), false},
        {"new record without a day", last, packed(2001, 1, 0), false},
    };
    for (const Case& c : cases) {
        for (int answer : {platform::mrYes, platform::mrNo}) {
            SCOPED_TRACE(std::string(c.what) + (answer == platform::mrYes ? ", Yes" : ", No"));
            const QString name = QStringLiteral("C.DB1");
            // With its companions gone, the rewritten file of one record is indexed afresh, and
            // nothing stored in the round before counts.
            QFile::remove(tmp.file("C.id1"));
            QFile::remove(tmp.file("C.DB"));
            write(name, {{QStringLiteral("X"), 1, c.lastEnd}});
            ASSERT_TRUE(open(name));
            const QByteArray dataBefore = testsupport::readFile(tmp.file("C.DB1"));
            const QByteArray linksBefore = testsupport::readFile(tmp.file("C.id1"));
            dialogs.clear();
            // An answer is queued just for a question that is due, so none is left over for a
            // later one.
            if (c.asks)
                dialogs.answer(answer);
            const bool stored = storeNew({QStringLiteral("X"), 1, c.newEnd});
            EXPECT_EQ(dialogs.messages().size(), c.asks ? 1 : 0);
            const bool expectStored = !c.asks || answer == platform::mrYes;
            EXPECT_EQ(stored, expectStored);
            EXPECT_EQ(store.LastRecordStored, expectStored ? 1 : 0);
            // A No must leave no trace: both files keep their bytes and the row its count of 1.
            if (!expectStored) {
                EXPECT_EQ(testsupport::readFile(tmp.file("C.DB1")), dataBefore);
                EXPECT_EQ(testsupport::readFile(tmp.file("C.id1")), linksBefore);
                ASSERT_TRUE(store.indexTable().findKey({QStringLiteral("X")}));
                EXPECT_EQ(store.indexTable().intValue(QStringLiteral("Celkem")), 1);
            }
            expectConsistent();
            // Where nothing is asked, the second answer would repeat the same round.
            if (!c.asks)
                break;
        }
    }
}

TEST_F(StoreTest, ChronologyQuestionText)
{
    write(QStringLiteral("Q.DB1"), {{QStringLiteral("Stanice 7"), 1, packed(2002, 6, 5, 8, 7, 6)}});
    ASSERT_TRUE(open(QStringLiteral("Q.DB1")));
    dialogs.answer(platform::mrNo);
    // The new record ends two seconds before the stored one, so the question comes. The No keeps
    // it out of the file; what matters here is how the question looks.
    storeNew({QStringLiteral("Stanice 7"), 1, packed(2002, 6, 5, 8, 7, 4)});
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const auto& shown = dialogs.shown()[0];
    EXPECT_EQ(shown.kind, platform::mkWarning);
    EXPECT_EQ(shown.buttons, platform::mbYesNo);
    // The left column is the record already in the chain, the right one the new record. Numbers
    // are written without leading zeros, 8:7:6 and not 08:07:06.
    EXPECT_EQ(shown.text, QStringLiteral("<331>\n<332>\n"
                                         "Stanice 7                     Stanice 7\n"
                                         "5.6.2002  8:7:6               5.6.2002  8:7:4\n"
                                         "<333>"));
}

// A store writes in several steps, so a failure part of the way has to undo the steps already
// done, and the files must read as they did before it.
TEST_F(StoreTest, AFailedAppendLeavesNoEntryOrRowBehind)
{
    write(QStringLiteral("F.DB1"), {{QStringLiteral("A"), 1, packed(2001, 1, 1)}, {QStringLiteral("B"), 2, packed(2001, 1, 1)}});
    ASSERT_TRUE(open(QStringLiteral("F.DB1")));
    const QByteArray dataBefore = testsupport::readFile(tmp.file("F.DB1"));
    const QByteArray linksBefore = testsupport::readFile(tmp.file("F.id1"));
    const QString dataPath = data.Path;
    // A joins a chain that exists, so a row and an old last entry could be left changed; NEW has
    // none, so a row could be left over.
    for (const char* ident : {"A", "NEW"}) {
        SCOPED_TRACE(ident);
        dialogs.clear();
        // Writes to the data file fail and those to the link file do not. The new entry is written
        // before the record, so when the fault strikes there is already an entry to take back.
        platform::TypedFile::setWriteFault([&](const QString& p, std::int64_t) { return p == dataPath ? platform::ioDiskWriteError : 0; });
        EXPECT_FALSE(storeNew({QString::fromLatin1(ident), 3, packed(2002, 1, 1)}));
        platform::TypedFile::setWriteFault(nullptr);
        EXPECT_EQ(store.LastRecordStored, 0);
        EXPECT_EQ(dialogs.messages().size(), 1); // the user is told
        EXPECT_EQ(testsupport::readFile(tmp.file("F.DB1")), dataBefore);
        EXPECT_EQ(testsupport::readFile(tmp.file("F.id1")), linksBefore);
        EXPECT_EQ(store.IndexRowCount(), 2);
        EXPECT_EQ(store.IndexTotal, 2);
        expectConsistent();
    }
    // A failing link file stores nothing either.
    const QString linkPath = links.Path;
    // Now the write of entry 0 fails, the old last entry of A's chain. By then the new entry and
    // the record have been written, so both have to go again for the files to match.
    platform::TypedFile::setWriteFault([&](const QString& p, std::int64_t r) { return p == linkPath && r == 0 ? platform::ioDiskWriteError : 0; });
    EXPECT_FALSE(storeNew({QStringLiteral("A"), 3, packed(2002, 1, 1)}));
    platform::TypedFile::setWriteFault(nullptr);
    EXPECT_EQ(testsupport::readFile(tmp.file("F.DB1")), dataBefore);
    EXPECT_EQ(testsupport::readFile(tmp.file("F.id1")), linksBefore);

    // The next store works and chains right.
    ASSERT_TRUE(storeNew({QStringLiteral("A"), 3, packed(2002, 1, 1)}));
    expectConsistent();
    // The failed tries used up no number: the record became number 2, and entry 0 points at it.
    EXPECT_EQ(storetest::readLinks(tmp.file("F.id1"))[0].next, 2);
}

TEST_F(StoreTest, LinksDamagedDuringARunAreRepairedBeforeStoring)
{
    write(QStringLiteral("D.DB1"), mixedRecords(5));
    ASSERT_TRUE(open(QStringLiteral("D.DB1")));
    // Three of the five entries are gone while the files stay open, so no opening can repair them.
    // The store has to do it before it adds the new record, as a chain cannot be continued from an
    // entry that is missing.
    links.TruncateTo(2);
    ASSERT_TRUE(storeNew({QStringLiteral("NOVY"), 99, packed(2004, 4, 4)}, 777));
    expectConsistent();
    // The new record is number 5 and holds what was stored. A rebuild reads the file's records
    // into CurrentRecord, so the record to be stored has to be kept over the repair.
    data.Read(5);
    EXPECT_EQ(data.CurrentRecord.InstantaneousSum(), 777);
    EXPECT_EQ(data.CurrentRecord.Identification(), QStringLiteral("NOVY"));
}

// IndexAppendedRecord enters the record in CurrentRecord into the links and the index before it is
// in the data file, and the caller's data.Append then writes it. The two calls belong together, in
// this order.
TEST_F(StoreTest, IndexAppendedRecordThenAppend)
{
    write(QStringLiteral("I.DB1"), {{QStringLiteral("A"), 1, packed(2001, 1, 1)}});
    ASSERT_TRUE(open(QStringLiteral("I.DB1")));
    // No chronology question on this path, even for an older record.
    data.CurrentRecord = storetest::makeRecord({QStringLiteral("A"), 1, packed(2000, 1, 1)});
    ASSERT_TRUE(store.IndexAppendedRecord());
    data.Append();
    EXPECT_EQ(data.Status, 0);
    expectConsistent();
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // Prepared but never appended: the next entry undoes it first.
    data.CurrentRecord = storetest::makeRecord({QStringLiteral("A"), 1, packed(2002, 1, 1)});
    ASSERT_TRUE(store.IndexAppendedRecord());
    // The first call's entry has no record behind it. The second call must take it back before
    // adding its own, or the one Append would leave four entries for three records.
    ASSERT_TRUE(store.IndexAppendedRecord());
    data.Append();
    expectConsistent();
    EXPECT_EQ(data.RecordCount, 3);
}

// A refusal leaves the open file in use; an acceptance closes it and names the new one, which
// OpeningSteps then opens. Each case therefore starts by opening OLD.DB1 again.
TEST_F(StoreTest, ChooseDataFile)
{
    write(QStringLiteral("OLD.DB1"), mixedRecords(3));
    ASSERT_TRUE(open(QStringLiteral("OLD.DB1")));
    // 1595 bytes are two records and one byte over; the file after it has 796 bytes, one short of
    // a single record.
    testsupport::writeFile(tmp.file("BAD.DB1"), QByteArray(797 * 2 + 1, 'x'));
    testsupport::writeFile(tmp.file("SMALL.DB1"), QByteArray(796, 'x'));
    testsupport::writeFile(tmp.file("EXCH.DBE"), QByteArray(797, 'x'));   // fits, but is not the file used
    testsupport::writeFile(tmp.file("EXCH.db1"), QByteArray(10, 'x'));    // the file used
    write(QStringLiteral("GOOD.DB1"), mixedRecords(2));
    // The dot in the folder's name must not be taken for the start of the extension: nova.txt
    // becomes nova.db1, and oxa.2002 stays as it is.
    QDir(tmp.path()).mkdir(QStringLiteral("oxa.2002"));

    struct Case {
        const char* what;
        std::optional<QString> chosen;
        bool accepted;
        QString path;      // the data file's path afterwards
        QStringList shown; // messages
    };
    const QString oldPath = tmp.file("OLD.DB1");
    const Case cases[] = {
        {"cancelled", std::nullopt, false, oldPath, {}},
        {"not a multiple of 797", tmp.file("BAD.DB1"), false, oldPath, {QStringLiteral("<321> %1\n<322>").arg(tmp.file("BAD.DB1"))}},
        {"shorter than a record", tmp.file("SMALL.DB1"), false, oldPath, {QStringLiteral("<321> %1\n<322>").arg(tmp.file("SMALL.DB1"))}},
        {"another extension: the file checked is the one used", tmp.file("EXCH.DBE"), false, oldPath,
         {QStringLiteral("<321> %1\n<322>").arg(tmp.file("EXCH.db1"))}},
        {"the program's own table", tmp.file("IDENT.DB1"), false, oldPath, {}},
        {"an existing data file", tmp.file("GOOD.DB1"), true, tmp.file("GOOD.DB1"), {}},
        {"a new file in a folder with a dot", tmp.file("oxa.2002/nova.txt"), true, tmp.file("oxa.2002/nova.db1"),
         {QStringLiteral("<323> %1\n<324>").arg(tmp.file("oxa.2002/nova.db1"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(QStringLiteral("OLD.DB1")));
        dialogs.clear();
        dialogs.answerFile(c.chosen);
        EXPECT_EQ(store.ChooseDataFile(), c.accepted);
        // The chooser takes the name of a new file (texts 323/324 follow).
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_TRUE(dialogs.shown().front().newFileAllowed);
        EXPECT_EQ(data.Path, c.path);
        // The index table of IDENT.DB1 would be IDENT.DB, a table of the program itself, and the
        // message has to name that table.
        if (std::string(c.what) == "the program's own table") {
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("IDENT.DB")));
        } else {
            EXPECT_EQ(dialogs.messages(), c.shown);
        }
        if (!c.accepted) {
            EXPECT_TRUE(data.IsOpen); // the open file stays open and named
            EXPECT_EQ(store.DataFileName, QStringLiteral("OLD.DB1"));
            EXPECT_TRUE(store.indexTable().isOpen());
        } else {
            QString folder, name;
            SplitPath(c.path, folder, name);
            EXPECT_EQ(store.DataFolder, folder);
            EXPECT_EQ(store.DataFileName, name);
            EXPECT_EQ(store.IndexTableName, IndexTableNameOf(name));
            EXPECT_EQ(view.path, c.path);
            // Accepting a file just names it. The old one is closed, and nothing is open until
            // OpeningSteps runs.
            EXPECT_FALSE(data.IsOpen);
            dialogs.clear();
            ASSERT_TRUE(store.OpeningSteps());
            EXPECT_TRUE(QFileInfo::exists(folder + IndexTableNameOf(name)));
            expectConsistent();
        }
    }
    // Nothing of the program's tables was made or touched.
    EXPECT_FALSE(QFileInfo::exists(tmp.file("IDENT.DB")));
}

TEST_F(StoreTest, OpeningAReservedNameFromTheConfigurationTouchesNoTable)
{
    testsupport::writeFile(tmp.file("sprcas2.db"), "the time table");
    write(QStringLiteral("sprcas2.DB1"), mixedRecords(2));
    // A name set this way does not pass the chooser, so OpeningSteps has to make the check itself.
    // The index table would be sprcas2.DB, and opening that as an index could replace a table the
    // program needs.
    store.setDataFile(tmp.folder(), QStringLiteral("sprcas2.DB1"));
    EXPECT_FALSE(store.OpeningSteps());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("sprcas2.DB")));
    EXPECT_EQ(testsupport::readFile(tmp.file("sprcas2.db")), QByteArray("the time table"));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("sprcas2.DB")));
    EXPECT_FALSE(store.indexTable().isOpen());
}

TEST_F(StoreTest, AnUnopenableDataFileStopsTheOpening)
{
    // A folder outside the program folder whose parent is missing too (a drive that is
    // not there) is not made.
    store.setDataFile(tmp.folder() + QStringLiteral("missing/deeper/"), QStringLiteral("X.DB1"));
    EXPECT_FALSE(store.OpeningSteps());
    // What failed, on which file, and why in words.
    EXPECT_EQ(dialogs.messages(), QStringList{"<16> " + tmp.file("missing/deeper/X.DB1") + "\n<23>"});
    EXPECT_TRUE(gauge.empty()); // no rebuild over a stale count
    EXPECT_FALSE(data.IsOpen);
    // After a failed opening the count is 0, so nothing can go on with records that are not there.
    EXPECT_EQ(data.RecordCount, 0);
    EXPECT_FALSE(QFileInfo::exists(tmp.file("missing")));
}

// The link file and the index table take the data file's name with its last extension replaced.
// Cut at the first dot, both files here would share st.id1 and st.DB, and opening one would
// rebuild over the chains of the other.
TEST_F(StoreTest, DataFilesThatDifferAfterTheirFirstDotKeepTheirOwnIndexAndChains)
{
    write(QStringLiteral("st.2019.DB1"), {{QStringLiteral("A"), 10, packed(2019, 1, 1)},
                                          {QStringLiteral("B"), 20, packed(2019, 1, 1)}});
    write(QStringLiteral("st.2020.DB1"), {{QStringLiteral("C"), 30, packed(2020, 1, 1)},
                                          {QStringLiteral("D"), 40, packed(2020, 1, 1)}});
    auto listed = [this] {
        QStringList keys;
        platform::Table& t = store.indexTable();
        for (t.first(); !t.eof(); t.next())
            keys << t.stringValue(QStringLiteral("Identifikace"));
        return keys;
    };
    ASSERT_TRUE(open(QStringLiteral("st.2019.DB1")));
    EXPECT_EQ(listed(), (QStringList{"A", "B"}));
    ASSERT_TRUE(open(QStringLiteral("st.2020.DB1")));
    EXPECT_EQ(listed(), (QStringList{"C", "D"}));
    // A record stored into the second file joins the chain of its own identification.
    ASSERT_TRUE(storeNew({QStringLiteral("C"), 31, packed(2020, 2, 1)}));
    // C is record 0 of the second file, and the record just stored is number 2.
    EXPECT_EQ(storetest::readLinks(tmp.file("st.2020.id1"))[0].next, 2);
    expectConsistent();
    // The first file still has its own, untouched by the second.
    ASSERT_TRUE(open(QStringLiteral("st.2019.DB1")));
    EXPECT_EQ(listed(), (QStringList{"A", "B"}));
    EXPECT_EQ(storetest::readLinks(tmp.file("st.2019.id1")).size(), 2u);
    expectConsistent();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(" | ").toStdString();
}

// With such a name a file the program makes beside the data file could be the data file itself:
// the index table of X.DB would be X.DB again, the link file of Y.id1 would be Y.id1. The opening
// has to stop before any of them is made, or the records would be lost.
TEST_F(StoreTest, ADataFileNamedLikeItsIndexTableLinkFileOrBackupIsRefusedUntouched)
{
    const QByteArray bytes = storetest::dataFileBytes(mixedRecords(3));
    for (const char* name : {"X.DB", "Y.id1", "Z.ID1", "w.db", "B.BAK", "b.bak", "P.~purge"}) {
        SCOPED_TRACE(name);
        const QString file = QString::fromLatin1(name);
        testsupport::writeFile(tmp.file(file), bytes);
        dialogs.clear();
        store.setDataFile(tmp.folder(), file);
        EXPECT_FALSE(store.OpeningSteps());
        EXPECT_EQ(dialogs.messages(), QStringList{"<14> " + tmp.file(file)});
        EXPECT_EQ(testsupport::readFile(tmp.file(file)), bytes);
        EXPECT_FALSE(data.IsOpen);
        EXPECT_FALSE(store.indexTable().isOpen());
        // One file in the folder, the data file, shows that nothing was made beside it. The count
        // holds because each round removes its file at the end.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 1) << QDir(tmp.path()).entryList(QDir::Files).join(' ').toStdString();
        QFile::remove(tmp.file(file));
    }
}

// A companion that is a symbolic link is refused, since emptying or writing it would change the
// file it points at. Both the chooser and the opening have to refuse it, and the message names the
// data file and the link.
TEST_F(StoreTest, ALinkedCompanionIsRefusedNamedAndItsTargetKept)
{
    write(QStringLiteral("A.DB1"), mixedRecords(3));
    const QByteArray bytes = testsupport::readFile(tmp.file("A.DB1"));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("elsewhere")));
    const QString victim = tmp.file("elsewhere/keep.txt");
    for (const char* companion : {"A.id1", "A.DB", "a.ID1"}) {
        SCOPED_TRACE(companion);
        testsupport::writeFile(victim, "keep me");
        const QString link = tmp.file(QString::fromLatin1(companion));
        ASSERT_TRUE(QFile::link(victim, link));
        for (bool choose : {false, true}) {
            dialogs.clear();
            bool opened = false;
            if (choose) {
                dialogs.answerFile(tmp.file("A.DB1"));
                opened = store.ChooseDataFile();
            } else {
                opened = open(QStringLiteral("A.DB1"));
            }
            EXPECT_FALSE(opened);
            EXPECT_EQ(dialogs.messages(), QStringList{"<16> " + tmp.file("A.DB1") + "\n" + link + ": <1510>"});
            EXPECT_EQ(testsupport::readFile(victim), QByteArray("keep me"));
            EXPECT_EQ(testsupport::readFile(tmp.file("A.DB1")), bytes);
            EXPECT_FALSE(data.IsOpen);
        }
        // Removes the link and not its target; keep.txt is written afresh in the next round.
        QFile::remove(link);
    }
    // Without the links the data file opens.
    ASSERT_TRUE(open(QStringLiteral("A.DB1")));
    expectConsistent();
}

TEST_F(StoreTest, ALinkedLinkFileIsNeverEmptiedEvenWhenPlantedAfterTheChoice)
{
    write(QStringLiteral("A.DB1"), mixedRecords(3));
    ASSERT_TRUE(open(QStringLiteral("A.DB1")));
    links.Close();
    const QString victim = tmp.file("keep.txt");
    testsupport::writeFile(victim, "keep me");
    // The swap comes after the opening has accepted the name, so the checks made there saw an
    // ordinary link file.
    QFile::remove(tmp.file("A.id1"));
    ASSERT_TRUE(QFile::link(victim, tmp.file("A.id1")));
    // Called directly, without OpeningSteps before it, so the refusal has to come from Open itself
    // and before the target is emptied.
    links.Open(true, tmp.folder(), QStringLiteral("A.DB1"));
    EXPECT_EQ(links.Status, platform::ioLinkRefused);
    EXPECT_FALSE(links.IsOpen);
    EXPECT_EQ(testsupport::readFile(victim), QByteArray("keep me"));
}

TEST_F(StoreTest, ADataFileLinkedToNothingIsRefusedAndNothingIsMadeElsewhere)
{
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("elsewhere")));
    const QString target = tmp.file("elsewhere/new.DB1");
    // The link points at a file that does not exist. Opening such a link for writing would
    // normally create its target in the other folder, so the opening has to refuse it first.
    ASSERT_TRUE(QFile::link(target, tmp.file("B.DB1")));
    EXPECT_FALSE(open(QStringLiteral("B.DB1")));
    EXPECT_EQ(dialogs.messages(), QStringList{"<16> " + tmp.file("B.DB1") + "\n<1511>"});
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(tmp.file("elsewhere")).entryList(QDir::Files), QStringList{});
    // A link to a data file that is there is used.
    write(QStringLiteral("elsewhere/new.DB1"), mixedRecords(2));
    dialogs.clear();
    ASSERT_TRUE(open(QStringLiteral("B.DB1")));
    EXPECT_EQ(data.RecordCount, 2);
    EXPECT_TRUE(QFileInfo(tmp.file("B.id1")).isFile()) << "the companions are made beside the link";
}

TEST_F(StoreTest, APathWithAControlCharacterIsRefusedAndNamedVisibly)
{
    write(QStringLiteral("S.DB1"), mixedRecords(2));
    const QByteArray bytes = testsupport::readFile(tmp.file("S.DB1"));
    // The system would cut the path at the NUL: the link file and the index table would
    // then name the data file itself.
    store.setDataFile(tmp.folder() + QStringLiteral("S.DB1") + QChar(0) + QStringLiteral("/"), QStringLiteral("S.DB1"));
    EXPECT_FALSE(store.OpeningSteps());
    // The NUL is spelled out as \x00, so the message shows the whole path and the place where it
    // is broken.
    EXPECT_EQ(dialogs.messages(), QStringList{"<16> " + tmp.file("S.DB1") + "\\x00/S.DB1\n<29>"});
    EXPECT_EQ(testsupport::readFile(tmp.file("S.DB1")), bytes);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"S.DB1"});
}

TEST_F(StoreTest, APathTheConfigurationCannotHoldIsRefusedWhenChosenAndWhenOpened)
{
    // Cyrillic has no byte in code page 1250: saved as '?', the next start would open
    // another file. Czech letters are stored as they are.
    testsupport::useNumberedTexts();
    write(QStringLiteral("OK.DB1"), mixedRecords(2));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QString::fromUtf8("Данные")));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QString::fromUtf8("Měření")));
    const QString foreign = tmp.folder() + QString::fromUtf8("Данные/");
    ASSERT_TRUE(open(QStringLiteral("OK.DB1")));
    dialogs.clear();
    dialogs.answerFile(foreign + QStringLiteral("NEW.DB1"));
    EXPECT_FALSE(store.ChooseDataFile());
    EXPECT_EQ(dialogs.messages(), QStringList{"T31 " + foreign + "NEW.DB1"});
    EXPECT_EQ(store.DataFileName, QStringLiteral("OK.DB1"));
    EXPECT_TRUE(data.IsOpen) << "the open file stays open";

    dialogs.clear();
    // The same path by the other way in: no chooser is involved, and OpeningSteps has to give the
    // same refusal before it makes a file in that folder.
    store.setDataFile(foreign, QStringLiteral("NEW.DB1"));
    EXPECT_FALSE(store.OpeningSteps());
    EXPECT_EQ(dialogs.messages(), QStringList{"T31 " + foreign + "NEW.DB1"});
    EXPECT_TRUE(QDir(foreign).entryList(QDir::Files).isEmpty()) << "nothing made";

    dialogs.clear();
    // These letters do have bytes in code page 1250, so the folder is accepted although its name
    // is not plain ASCII.
    dialogs.answerFile(tmp.folder() + QString::fromUtf8("Měření/NEW.DB1"));
    EXPECT_TRUE(store.ChooseDataFile());
    EXPECT_EQ(store.DataFolder, tmp.folder() + QString::fromUtf8("Měření/"));
}

TEST_F(StoreTest, ATornLastRecordIsRefusedAtOpeningAsWhenChosen)
{
    write(QStringLiteral("OK.DB1"), mixedRecords(2));
    QByteArray torn = storetest::dataFileBytes(mixedRecords(3));
    // 2291 bytes are left, two whole records and 697 bytes of the third.
    torn.chop(100);
    testsupport::writeFile(tmp.file("TORN.DB1"), torn);
    const QString refusal = "<321> " + tmp.file("TORN.DB1") + "\n<322>";

    ASSERT_TRUE(open(QStringLiteral("OK.DB1")));
    dialogs.answerFile(tmp.file("TORN.DB1"));
    EXPECT_FALSE(store.ChooseDataFile());
    EXPECT_EQ(dialogs.messages(), QStringList{refusal});

    dialogs.clear();
    // No link file or index table shows how many records there were, so the part at the end cannot
    // be taken for an append cut short. The file is refused, and no companions are made for it.
    EXPECT_FALSE(open(QStringLiteral("TORN.DB1")));
    EXPECT_EQ(dialogs.messages(), QStringList{refusal});
    EXPECT_EQ(testsupport::readFile(tmp.file("TORN.DB1")), torn);
    EXPECT_FALSE(data.IsOpen);
    EXPECT_FALSE(QFileInfo::exists(tmp.file("TORN.id1")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("TORN.DB")));
}

// A power cut during an append leaves the whole records and a part of the next one. When
// the companions show a torn append, the whole records are kept, the part goes into a
// side file and the user is told; a file that is no torn append is refused untouched.
TEST_F(StoreTest, ATornAppendKeepsItsWholeRecordsAndSetsItsTailAside)
{
    const std::vector<Rec> recs = mixedRecords(6);
    const QByteArray all = storetest::dataFileBytes(recs);
    auto records = [&](int n) { return all.left(797 * n); };
    const QByteArray part = all.mid(797 * 5, 100); // the start of a record
    QByteArray entry(13, '\0');
    // An entry as a store writes it for a new chain, thirteen bytes long. The cases add it, or its
    // first five bytes, to the link file.
    LinkEntry{-1, -1, 77, 0}.toBytes(reinterpret_cast<std::uint8_t*>(entry.data()));

    struct Case {
        const char* what;
        int whole;              // whole records in the torn file
        int entriesMore;        // link entries beyond the 3 indexed ones (-1: one torn entry)
        bool indexKept;
        bool kept;
    };
    // The index, where it is kept, covers three records. Entries or whole records beyond them
    // speak for an append that was under way. Without the index, one extra entry is still what a
    // single store leaves, but three are not. With one whole record left, two that were indexed
    // are gone, which no append explains.
    const Case cases[] = {
        {"a store: its entry came, its record was torn", 3, 1, true, true},
        {"a store: its entry and its record were torn", 3, -1, true, true},
        {"an import batch cut short", 5, 4, true, true},
        {"an append of records without entries cut short", 5, 0, true, true},
        {"a store without the index table", 3, 1, false, true},
        {"more entries than a store writes, no index table", 3, 3, false, false},
        {"whole records lost before the tail", 1, 0, true, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("T%1.DB1").arg(i);
        const QString path = tmp.file(name);
        const QString linkPath = tmp.file(QStringLiteral("T%1.id1").arg(i));
        const QString side = path + QStringLiteral(".torn-tail");
        // Opened whole first, so that the link file and the index table are those the store makes
        // for three records. Then all is closed and the files are changed from outside.
        testsupport::writeFile(path, records(3));
        ASSERT_TRUE(open(name));
        data.Close();
        links.Close();
        store.indexTable().close();
        QByteArray linkBytes = testsupport::readFile(linkPath);
        // A negative number adds five bytes, a torn entry; 0 adds nothing, since repeated(0) is
        // empty.
        linkBytes += c.entriesMore < 0 ? entry.left(5) : entry.repeated(c.entriesMore);
        testsupport::writeFile(linkPath, linkBytes);
        if (!c.indexKept)
            QFile::remove(tmp.file(QStringLiteral("T%1.DB").arg(i)));
        const QByteArray torn = records(c.whole) + part;
        testsupport::writeFile(path, torn);

        // Chosen, a torn append is taken; anything else is refused as before.
        const QString refusal = QStringLiteral("<321> %1\n<322>").arg(path);
        dialogs.clear();
        dialogs.answerFile(path);
        // The chooser judges the file as the opening does, but for a file it takes it repairs
        // nothing and shows nothing: the tail is still there for the opening below to cut off and
        // report.
        EXPECT_EQ(store.ChooseDataFile(), c.kept);
        EXPECT_EQ(dialogs.messages(), c.kept ? QStringList{} : QStringList{refusal});

        dialogs.clear();
        gauge.clear();
        EXPECT_EQ(open(name), c.kept);
        // A refusal has to leave the data file and the link file byte for byte as they were, with
        // no side file beside them.
        if (!c.kept) {
            EXPECT_EQ(dialogs.messages(), QStringList{refusal});
            EXPECT_EQ(testsupport::readFile(path), torn);
            EXPECT_EQ(testsupport::readFile(linkPath), linkBytes);
            EXPECT_FALSE(QFileInfo::exists(side));
            continue;
        }
        // The message names the data file, the length of the tail, here 100 bytes, and the side
        // file that now holds it.
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("<1470> %1\n<1471> 100\n<1472> %2\n<1473>").arg(path, side)});
        EXPECT_EQ(testsupport::readFile(side), part);
        EXPECT_EQ(testsupport::readFile(path), records(c.whole));
        EXPECT_FALSE(gauge.empty()); // indexed again
        EXPECT_EQ(data.RecordCount, c.whole);
        expectConsistent();
        // Opened again, nothing more happens.
        dialogs.clear();
        gauge.clear();
        EXPECT_TRUE(open(name));
        EXPECT_TRUE(dialogs.messages().isEmpty());
        EXPECT_TRUE(gauge.empty());
    }
}

// The side file is never written over: a repair cut short after writing it finds its own
// bytes there and keeps them; another tail goes into a side file of a new name.
TEST_F(StoreTest, ATornTailNeverOverwritesAnEarlierSideFile)
{
    const QByteArray all = storetest::dataFileBytes(mixedRecords(4));
    write(QStringLiteral("S.DB1"), mixedRecords(3));
    ASSERT_TRUE(open(QStringLiteral("S.DB1")));
    const QString path = data.Path;
    const QString side = path + QStringLiteral(".torn-tail");
    struct Case {
        const char* what;
        QByteArray before; // the side file as found; empty: none
        QString used;      // the side file that holds the tail afterwards
    };
    // Forty bytes of record 3, which go after three whole records as an append cut short would
    // leave them.
    const QByteArray tail = all.mid(797 * 3, 40);
    // In the first case the side file already holds this very tail and is used as it is. In the
    // second it holds other bytes, which have to stay, so the tail goes to the name with .2 added.
    const Case cases[] = {
        {"its own bytes", tail, side},
        {"another tail", QByteArray("earlier"), side + QStringLiteral(".2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed in each round, so a .2 file found afterwards was made in that round.
        QFile::remove(side + QStringLiteral(".2"));
        testsupport::writeFile(side, c.before);
        data.Close();
        links.Close();
        testsupport::writeFile(path, all.left(797 * 3) + tail);
        dialogs.clear();
        ASSERT_TRUE(open(QStringLiteral("S.DB1")));
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].contains(c.used + QStringLiteral("\n<1473>")));
        EXPECT_EQ(testsupport::readFile(c.used), tail);
        // Whichever file took the tail, the first side file still has what it had before the
        // opening.
        EXPECT_EQ(testsupport::readFile(side), c.before);
        EXPECT_EQ(QFileInfo(path).size(), 797 * 3);
    }
}

TEST_F(StoreTest, AMissingDataFolderIsMadeBeforeItsFirstDataFile)
{
    QStringList log;
    // The earlier sink is kept and put back at the end, since the new one refers to this test's
    // own log.
    auto old = platform::setLogSink([&](const QString& line) { log << line; });
    // Inside the program folder with its parents; outside only a last level.
    store.ProgramFolder = tmp.folder() + QStringLiteral("program/");
    QDir(tmp.path()).mkdir(QStringLiteral("program"));
    // Two levels are missing below the program folder, DATA and 2026 in it, and the opening has to
    // make both.
    const QString inside = store.ProgramFolder + QStringLiteral("DATA/2026/");
    store.setDataFile(inside, QStringLiteral("OXA1DEMO.DB1"));
    EXPECT_TRUE(store.OpeningSteps());
    EXPECT_TRUE(QFileInfo::exists(inside + QStringLiteral("OXA1DEMO.DB1")));
    EXPECT_TRUE(log.contains("data folder " + inside + " did not exist; it was made")) << log.join('\n').toStdString();
    ASSERT_TRUE(storeNew({QStringLiteral("A"), 1, packed(2026, 1, 1)}));
    // The opening made the file without a record; the first store brings it to one record of 797
    // bytes.
    EXPECT_EQ(QFileInfo(inside + QStringLiteral("OXA1DEMO.DB1")).size(), 797);

    // Outside the program folder this one level is made, because its parent, the temporary folder,
    // exists.
    store.setDataFile(tmp.folder() + QStringLiteral("elsewhere/"), QStringLiteral("E.DB1"));
    EXPECT_TRUE(store.OpeningSteps());
    EXPECT_TRUE(QFileInfo::exists(tmp.file("elsewhere/E.DB1")));
    platform::setLogSink(std::move(old));
}

// With no data file open, the click calls the function it is given, and as that opens none, text
// 358 follows. With a file open the function is not called, and the rebuild waits for a Yes.
TEST_F(StoreTest, Preindexovat)
{
    // No data file, and the data-file window does not open one.
    int asked = 0;
    store.PREINDEXOVAT1Click([&] { ++asked; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("<358>")});

    write(QStringLiteral("P.DB1"), mixedRecords(6));
    ASSERT_TRUE(open(QStringLiteral("P.DB1")));
    // The mark in entry 1 shows what happened to the link file: a rebuild clears it, a No leaves
    // it.
    links.Read(1);
    links.Entry.mark = 1;
    links.Write(1);
    // No has to come first, while the mark is still there to be kept; after a Yes it is gone.
    for (int answer : {platform::mrNo, platform::mrYes}) {
        dialogs.clear();
        gauge.clear();
        dialogs.answer(answer);
        store.PREINDEXOVAT1Click([&] { ++asked; });
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("<372>\n<318>")});
        EXPECT_EQ(!gauge.empty(), answer == platform::mrYes);
        links.Read(1);
        EXPECT_EQ(links.Entry.mark, answer == platform::mrYes ? 0 : 1);
    }
    EXPECT_EQ(asked, 1);
    expectConsistent();
}

TEST_F(StoreTest, TheGridShowsTheIdentificationsAndFollowsFinds)
{
    // B is records 0 and 2 and A is record 1, so the order in the data file differs from that in
    // the grid, where A is row 0 and B row 1.
    write(QStringLiteral("G.DB1"), {{QStringLiteral("B"), 2, packed(2001, 1, 1)},
                                    {QStringLiteral("A"), 1, packed(2001, 1, 1)},
                                    {QStringLiteral("B"), 3, packed(2001, 1, 2)}});
    ASSERT_TRUE(open(QStringLiteral("G.DB1")));
    platform::TableModel& m = store.gridModel();
    QItemSelectionModel sel(&m);
    // Once attached, the selection and the table's current row follow each other: a find in the
    // table moves the selection, and a row picked in the grid moves the table.
    m.attachSelection(&sel);
    store.ApplyTexts();
    // Lets queued changes reach the model and the selection before they are read.
    QCoreApplication::processEvents();
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("<308>"));
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("<310>"));
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("B"));
    // B's row shows serial 2, that of its first record and not the 3 of its second, and after it a
    // count of 2.
    EXPECT_EQ(m.data(m.index(1, 1)).toInt(), 2);
    EXPECT_EQ(m.data(m.index(1, 2)).toInt(), 2);
    // The calculated columns: empty, and filled only where the caller sets them.
    EXPECT_EQ(m.data(m.index(1, GridStation)).toString(), QString());
    EXPECT_EQ(m.data(m.index(1, GridTrafo)).toString(), QString());
    // A value can be set in a calculated column of a row that exists. GridCount comes from the
    // table, and row 2 is past the end of two rows, so both of those are refused and change
    // nothing.
    EXPECT_TRUE(m.setCalculatedValue(1, GridTrafo, QStringLiteral("400")));
    EXPECT_FALSE(m.setCalculatedValue(1, GridCount, 7));
    EXPECT_FALSE(m.setCalculatedValue(2, GridTrafo, QStringLiteral("400")));
    EXPECT_EQ(m.data(m.index(1, GridTrafo)).toString(), QStringLiteral("400"));
    EXPECT_EQ(m.data(m.index(1, GridCount)).toInt(), 2);
    EXPECT_EQ(sel.currentIndex().row(), 0); // the first row after opening

    // A store finds its row: the grid's current row is the stored identification.
    ASSERT_TRUE(storeNew({QStringLiteral("B"), 2, packed(2001, 1, 3)}));
    QCoreApplication::processEvents();
    EXPECT_EQ(sel.currentIndex().row(), 1);
    EXPECT_EQ(m.data(m.index(1, 2)).toInt(), 3);
    EXPECT_EQ(m.data(m.index(1, GridTrafo)).toString(), QString()); // read again: empty

    // The user picks a row: the loaders read that identification.
    sel.setCurrentIndex(m.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // There is no find before this call: the chain opened is that of the row just selected, A with
    // its single record, number 1.
    ASSERT_TRUE(store.OpenCurrentIdentificationForGraph());
    EXPECT_EQ(data.ChainIdentification, QStringLiteral("A"));
    EXPECT_EQ(data.CurrentRecordNumber, 1);
}

} // namespace
