/*
 * Builds records from a few chosen values, lays them end to end as a data file, and turns link
 * files and index tables back into values a test can compare.
 */
#include "store_fixtures.h"

#include "support/test_support.h"

namespace storetest {

DataRecord makeRecord(const Rec& r, std::uint16_t tag)
{
    DataRecord d;
    d.setIdentification(r.ident);
    d.setSerialNumber(r.serial);
    d.setPeriodEnd(r.periodEnd);
    d.setPrimaryCurrent(400);
    d.setInstantaneousSum(tag);
    return d;
}

QByteArray dataFileBytes(const std::vector<Rec>& recs)
{
    QByteArray out;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        // The tag is the record's position, cast to 16 bits, so it is unique only up to 65536
        // records.
        const DataRecord d = makeRecord(recs[i], std::uint16_t(i));
        out.append(reinterpret_cast<const char*>(d.data()), DataRecordSize);
    }
    return out;
}

std::vector<LinkEntry> readLinks(const QString& path)
{
    const QByteArray b = testsupport::readFile(path);
    std::vector<LinkEntry> out;
    // Bytes at the end that do not fill a whole entry are ignored.
    for (qsizetype i = 0; i + qsizetype(LinkEntrySize) <= b.size(); i += qsizetype(LinkEntrySize))
        out.push_back(LinkEntry::fromBytes(reinterpret_cast<const std::uint8_t*>(b.constData() + i)));
    return out;
}


std::vector<std::string> indexRows(platform::Table& t)
{
    std::vector<std::string> out;
    // Walks the table itself, so its current row is lost and it is left at the end.
    for (t.first(); !t.eof(); t.next())
        out.push_back(QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(t.stringValue(QStringLiteral("Identifikace")))
                          .arg(t.intValue(QStringLiteral("VcOXA")))
                          .arg(t.intValue(QStringLiteral("Prvni")))
                          .arg(t.intValue(QStringLiteral("Posledni")))
                          .arg(t.intValue(QStringLiteral("Celkem")))
                          .toStdString());
    return out;
}

} // namespace storetest
