// A data file with its link file, as copied from another machine or left by a crash.
// Input: [mode][n low][n high][data file: n bytes, n taken modulo what follows + 1]
// [link file: the rest].
//   mode bit 0 clear: the opening steps on the two files with no index table (so they
//     rebuild); afterwards every record is in exactly one ascending, doubly linked chain
//     whose index row counts it.
//   mode bit 0 set: the data file is opened once (index and link file made), then the
//     input's link file is put in place and the data file opened again: when the counts
//     agree the damaged chains are used as they are; walking every chain both ways ends.
//   mode bit 1: one more record (the data file's first, or an empty one) is stored.
// The data file's records are never changed by opening: its bytes stay the input's (with
// the stored record after them).
#include "fuzz_support.h"

#include "store/data_file.h"
#include "store/index_store.h"
#include "store/link_file.h"

#include <QFileInfo>
#include <set>
#include <vector>

using fuzzsupport::Check;

namespace {

const QString kDataName = QStringLiteral("F.DB1");
const QString kLinkName = QStringLiteral("F.id1");

std::vector<LinkEntry> readLinks(const QString& path)
{
    const QByteArray b = fuzzsupport::ReadFile(path);
    std::vector<LinkEntry> entries;
    for (qsizetype at = 0; at + 13 <= b.size(); at += 13)
        entries.push_back(LinkEntry::fromBytes(reinterpret_cast<const std::uint8_t*>(b.constData() + at)));
    return entries;
}

// Every record in exactly one chain, chains ascending and doubly linked, the rows'
// counts and ends right, one link entry per record.
void checkRebuilt(IndexStore& store, dbfOXA& data, hakuj& links)
{
    const std::int64_t n = data.RecordCount;
    const std::vector<LinkEntry> e = readLinks(links.Path);
    Check(std::int64_t(e.size()) == n, "the link file has not one entry per record");
    std::set<std::int32_t> seen;
    std::int64_t sum = 0;
    platform::Table& t = store.indexTable();
    Check(t.isOpen(), "the index table is not open after a rebuild");
    for (t.first(); !t.eof(); t.next()) {
        const std::int32_t first = t.intValue(QStringLiteral("Prvni"));
        const std::int32_t last = t.intValue(QStringLiteral("Posledni"));
        const std::int32_t count = t.intValue(QStringLiteral("Celkem"));
        const std::int32_t serial = t.intValue(QStringLiteral("VcOXA"));
        sum += count;
        std::int32_t r = first, prev = -1, steps = 0;
        while (r >= 0) {
            Check(r < n && steps < n, "a chain leaves the file or loops");
            Check(seen.insert(r).second, "a record is in two chains");
            Check(e[std::size_t(r)].previous == prev && r > prev, "a chain is not ascending and doubly linked");
            Check(e[std::size_t(r)].serial == serial, "a link entry names another serial than its row");
            prev = r;
            r = e[std::size_t(r)].next;
            ++steps;
        }
        Check(prev == last && steps == count, "a row's last record or count is wrong");
    }
    Check(std::int64_t(seen.size()) == n && sum == n && store.IndexTotal == n, "not every record is indexed once");
}

// Every row's chain, forwards from its first and backwards from its last record.
void walkChains(IndexStore& store, dbfOXA& data)
{
    platform::Table& t = store.indexTable();
    if (!t.isOpen())
        return;
    const std::int64_t limit = std::int64_t(data.RecordCount) + 2;
    for (t.first(); !t.eof(); t.next()) {
        if (!store.OpenCurrentIdentificationAtFirst())
            continue;
        std::int64_t steps = 0;
        do {
            data.Move(mdNext);
            Check(++steps <= limit, "walking a chain forwards does not end");
        } while (data.Status == 0);
        data.Move(mdLast);
        steps = 0;
        while (data.Status == 0) {
            data.Move(mdPrevious);
            Check(++steps <= limit, "walking a chain backwards does not end");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 3 || size > 64 * 1024)
        return 0;
    const std::uint8_t mode = bytes[0];
    const std::size_t rest = size - 3;
    const std::size_t n = (std::size_t(bytes[1]) | std::size_t(bytes[2]) << 8) % (rest + 1);
    const QByteArray dataBytes(reinterpret_cast<const char*>(bytes + 3), qsizetype(n));
    const QByteArray linkBytes(reinterpret_cast<const char*>(bytes + 3 + n), qsizetype(rest - n));
    const bool reuseLinks = mode & 1;
    const bool storeOne = mode & 2;
    const bool whole = dataBytes.size() % qsizetype(DataRecordSize) == 0;

    fuzzsupport::TempFolder folder;
    const QString dataPath = folder.file(kDataName);
    const QString linkPath = folder.file(kLinkName);
    fuzzsupport::WriteFile(dataPath, dataBytes);
    if (!reuseLinks)
        fuzzsupport::WriteFile(linkPath, linkBytes);

    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    store.ProgramFolder = folder.path();
    store.setDataFile(folder.path(), kDataName);

    bool opened = store.OpeningSteps();
    Check(opened == whole, "a data file of whole records was refused, or a torn one taken");
    if (opened && reuseLinks) {
        data.Close();
        links.Close();
        store.indexTable().close();
        fuzzsupport::WriteFile(linkPath, linkBytes);
        opened = store.OpeningSteps();
        Check(opened, "a data file opened before could not be opened again");
        walkChains(store, data);
    } else if (opened) {
        checkRebuilt(store, data, links);
    }
    Check(fuzzsupport::ReadFile(dataPath) == dataBytes, "opening changed the data file");

    if (opened && storeOne) {
        DataRecord record;
        if (data.RecordCount > 0) {
            data.Read(0);
            record = data.CurrentRecord;
        }
        data.CurrentRecord = record;
        links.Entry.mark = 0;
        if (store.IndexAppendedRecord()) {
            data.Append();
            Check(data.Status == 0, "a record could not be appended");
            const QByteArray after = fuzzsupport::ReadFile(dataPath);
            Check(after.size() == dataBytes.size() + qsizetype(DataRecordSize) && after.startsWith(dataBytes)
                      && after.mid(dataBytes.size()) == QByteArray(reinterpret_cast<const char*>(record.data()),
                                                                   qsizetype(DataRecordSize)),
                  "storing a record changed more than the end of the data file");
        }
    }
    if (!opened)
        Check(!QFileInfo::exists(folder.file(QStringLiteral("F.DB"))) || whole,
              "a refused data file got an index table");
    return 0;
}
