/*
 * Builds the fixed records and register rows that the power-cut cases start from, store, import,
 * append or merge. The record sets go through make, each with its own range of tags.
 * correctedRecord takes its base from initialRecords, so a change to the initial rows or their
 * order also changes the correction.
 */
#include "power_cut_cases.h"

#include "store/store_fixtures.h"

namespace powercut {

using storetest::packed;
using storetest::Rec;

namespace {

// Record i gets the tag firstTag + i. The callers pass 0, 1000, 2000 and 3000, so importedRecords
// has the tags 2000 to 2004 and no two sets share one.
std::vector<DataRecord> make(const std::vector<Rec>& recs, std::uint16_t firstTag)
{
    std::vector<DataRecord> out;
    for (std::size_t i = 0; i < recs.size(); ++i)
        out.push_back(storetest::makeRecord(recs[i], std::uint16_t(firstTag + i)));
    return out;
}

QString q(const char* s) { return QString::fromUtf8(s); }

const QDate d1(1998, 1, 1);

} // namespace

std::vector<DataRecord> initialRecords()
{
    std::vector<DataRecord> r = make({{q("A"), 100, packed(2001, 1, 1)},
                                      {q("B"), 200, packed(2001, 1, 2)},
                                      {q("A"), 100, packed(2001, 1, 3)},
                                      {q("C"), 300, packed(2001, 1, 4)},
                                      {q("B"), 200, packed(2001, 1, 5)},
                                      {q("A"), 100, packed(2001, 1, 6)}},
                                     0);
    r[3].setDiscardedMark(1);
    r[5].setDiscardedMark(1);
    return r;
}

// Nothing goes between the records, so record k starts at byte k * DataRecordSize; no records give
// an empty array.
QByteArray bytesOf(const std::vector<DataRecord>& records)
{
    QByteArray out;
    for (const DataRecord& r : records)
        out.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
    return out;
}

std::vector<DataRecord> readRecords()
{
    return make({{q("A"), 100, packed(2002, 1, 1)}, {q("D"), 400, packed(2002, 1, 2)}, {q("A"), 100, packed(2002, 1, 3)}},
                1000);
}

// Five records at two a batch make batches of 2, 2 and 1: the last one is short, and each full one
// holds both E and A.
std::vector<DataRecord> importedRecords()
{
    return make({{q("E"), 500, packed(2003, 1, 1)},
                 {q("A"), 100, packed(2003, 1, 2)},
                 {q("E"), 500, packed(2003, 1, 3)},
                 {q("A"), 100, packed(2003, 1, 4)},
                 {q("E"), 500, packed(2003, 1, 5)}},
                2000);
}

std::vector<DataRecord> appendedRecords()
{
    return make({{q("F"), 600, packed(2004, 1, 1)}, {q("A"), 100, packed(2004, 1, 2)}, {q("F"), 600, packed(2004, 1, 3)}},
                3000);
}

DataRecord correctedRecord()
{
    // Index 4 is the second record of chain B, which initialRecords leaves without the discarded
    // mark.
    DataRecord r = initialRecords()[std::size_t(kCorrectedRecord)];
    r.setPrimaryCurrent(630);
    r.setDiscardedMark(1);
    return r;
}

std::vector<storetest::RegRow> registerRows()
{
    // The second row of each serial is dated 9, 8 or 7 days before d1, so no two of these older
    // rows share a date.
    return {{100, q("A"), d1, q("NE"), q("STATION A")},     {100, q("OLD A"), d1.addDays(-9), q("ANO")},
            {200, q("B"), d1, q("NE"), q("STATION B")},     {200, q("OLD B"), d1.addDays(-8), q("ANO")},
            {300, q("C"), d1, q("NE"), q("STATION C")},     {300, q("OLD C"), d1.addDays(-7), q("ANO")}};
}

std::vector<storetest::RegRow> oldBackupRows() { return {{7, q("AN OLD BACKUP"), d1}}; }

std::vector<storetest::RegRow> otherRegisterRows()
{
    return {{700, q("M1"), d1, q("NE"), q("S1")}, {800, q("M2"), d1, q("NE"), q("S2")}, {900, q("M3"), d1, q("ANO"), q("S3")}};
}

} // namespace powercut
