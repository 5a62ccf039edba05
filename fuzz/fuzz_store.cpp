/*
 * Builds the set of stores that fuzz targets run against and checks that the data file, link file
 * and index table still agree. ProgramStore opens the data file first, then the register, and ties
 * them together in its context. CheckRebuilt holds the index table's rows against the link entries
 * read straight from disk, while WalkChains moves through the same chains by way of the data
 * file's own Move and asks only that they end. The walks and CheckRebuilt move the current row of
 * the table they are given, so a caller cannot count on its position afterwards.
 */
#include "fuzz_store.h"

#include "fuzz_support.h"

#include <set>

using fuzzsupport::Check;

namespace fuzzstore {

void OpenDataFile(IndexStore& store, const QString& folder, const QString& name)
{
    // The folder and file name must be set before the opening steps run, since those steps take no
    // arguments.
    store.ProgramFolder = folder;
    store.setDataFile(folder, name);
    Check(store.OpeningSteps(), "a data file of whole records was refused");
}

ProgramStore::ProgramStore(const QString& folder)
    : config(folder), reg(folder)
{
    config.DataFolder = folder;
    config.DataFileName = QStringLiteral("F.DB1");
    OpenDataFile(store, folder, config.DataFileName);
    Check(reg.OpenRegisterTable(), "a new register could not be made");
    ctx.programFolder = folder;
    // The context holds plain pointers to this object's own members, so it is usable only as long
    // as the ProgramStore lives; a copy would still point into the original.
    ctx.config = &config;
    ctx.dataFile = &data;
    ctx.linkFile = &links;
    ctx.indexStore = &store;
    ctx.identRegister = &reg;
}

std::vector<LinkEntry> ReadLinks(const QString& path)
{
    const QByteArray b = fuzzsupport::ReadFile(path);
    std::vector<LinkEntry> entries;
    // An entry takes 13 bytes and a shorter tail is left out: 30 bytes give two entries, the last
    // 4 being ignored.
    for (qsizetype at = 0; at + 13 <= b.size(); at += 13)
        entries.push_back(LinkEntry::fromBytes(reinterpret_cast<const std::uint8_t*>(b.constData() + at)));
    return entries;
}

// Every record in exactly one chain, chains ascending and doubly linked, the rows'
// counts and ends right, one link entry per record.
void CheckRebuilt(IndexStore& store, dbfOXA& data, hakuj& links)
{
    const std::int64_t n = data.RecordCount;
    const std::vector<LinkEntry> e = ReadLinks(links.Path);
    // This equality also makes the later test r < n enough to keep the lookups in e within bounds.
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
            // The links come from a file, so the range is tested before e[r] is read. A chain 0, 2
            // runs with prev -1, then 0, and ends with prev 2 and steps 2; its row must then say
            // Posledni 2 and Celkem 2.
            Check(r < n && steps < n, "a chain leaves the file or loops");
            Check(seen.insert(r).second, "a record is in two chains");
            Check(e[std::size_t(r)].previous == prev && r > prev, "a chain is not ascending and doubly linked");
            Check(e[std::size_t(r)].serial == serial, "a link entry names another serial than its row");
            prev = r;
            r = e[std::size_t(r)].next;
            ++steps;
        }
        // A row with a negative Prvni skips the loop and passes only with Posledni -1 and Celkem
        // 0.
        Check(prev == last && steps == count, "a row's last record or count is wrong");
    }
    Check(std::int64_t(seen.size()) == n && sum == n && store.IndexTotal == n, "not every record is indexed once");
}

// Every row's chain, forwards from its first and backwards from its last record.
void WalkChains(IndexStore& store, dbfOXA& data)
{
    platform::Table& t = store.indexTable();
    if (!t.isOpen())
        return;
    // The move that ends a walk is counted too: from the first of 3 records, two moves succeed and
    // the third stops it. The limit leaves a little room above that, and a loop in the links runs
    // past it.
    const std::int64_t limit = std::int64_t(data.RecordCount) + 2;
    for (t.first(); !t.eof(); t.next()) {
        if (!store.OpenCurrentIdentificationAtFirst())
            continue;
        std::int64_t steps = 0;
        do {
            data.Move(mdNext);
            Check(++steps <= limit, "walking a chain forwards does not end");
        } while (data.Status == 0);
        // The forward walk has ended with a nonzero Status; if this move fails as well, the
        // backward loop is not entered.
        data.Move(mdLast);
        steps = 0;
        while (data.Status == 0) {
            data.Move(mdPrevious);
            Check(++steps <= limit, "walking a chain backwards does not end");
        }
    }
}

void WalkIndex(platform::Table& t)
{
    if (!t.isOpen())
        return;
    const std::int64_t rows = t.rowCount();
    std::int64_t steps = 0;
    std::set<std::int64_t> seen;
    for (t.first(); !t.eof(); t.next()) {
        Check(++steps <= rows, "a walk over the index table does not end");
        seen.insert(t.rowId());
    }
    // The step limit alone would accept a row visited twice in place of another; the set of row
    // ids rules that out.
    Check(std::int64_t(seen.size()) == rows, "a walk over the index table misses rows");
    steps = 0;
    for (t.last(); !t.bof(); t.prior())
        Check(++steps <= rows, "a walk back over the index table does not end");
    Check(steps == rows, "a walk back over the index table misses rows");
    for (t.first(); !t.eof(); t.next()) {
        const std::int64_t id = t.rowId();
        const QString key = t.stringValue(QStringLiteral("Identifikace"));
        Check(t.findKey({key}), "a key shown by the index table finds no row");
        // findKey moves the current row. If it lands elsewhere, the walk returns to its own row,
        // or next() would go on from the wrong place.
        if (t.rowId() != id)
            t.gotoRowId(id);
    }
}

QByteArray WholeRecords(const QByteArray& bytes)
{
    return bytes.left(bytes.size() - bytes.size() % qsizetype(DataRecordSize));
}

QByteArray TwoIdentificationsRecords(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        DataRecord r;
        r.setIdentification(i % 2 ? QStringLiteral("TR Horni 1") : QStringLiteral("AB C"));
        r.setSerialNumber(4321 + i % 2);
        out.append(reinterpret_cast<const char*>(r.data()), qsizetype(DataRecordSize));
    }
    return out;
}

bool IsCalendarDateTime(PackedDateTime p)
{
    const DateTimeParts d = UnpackDateTime(p);
    // The time is checked even when there is no date, so month 0 with hour 24 is refused.
    if (d.Month > 12 || d.Day > 31 || d.Hour > 23 || d.Min > 59 || d.Sec > 59)
        return false;
    // DaysInMonth is asked only once the month is known to be neither 0 nor above 12. The 31st of
    // month 4 passes the coarse test above and fails here.
    return d.Month == 0 || d.Day == 0 || d.Day <= DaysInMonth(d.Month, d.Year);
}

void CheckRecordDates(const DataRecord& r, const char* what)
{
    const PackedDateTime stamps[] = {r.PeriodEnd(), r.PeriodStart(), r.DailyDiagramDate(), r.PhaseMaximumTime(1),
                                     r.PhaseMaximumTime(2), r.PhaseMaximumTime(3), r.SumMaximumTime()};
    for (PackedDateTime p : stamps)
        Check(IsCalendarDateTime(p), what);
}

} // namespace fuzzstore
