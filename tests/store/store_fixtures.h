#pragma once
// Data files for the store tests: records with chosen identifications, serial numbers
// and period ends, written straight into a file.
#include "store/data_record.h"
#include "platform/table.h"
#include "store/link_file.h"
#include "support/packed_time.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace storetest {

using testsupport::packed;

struct Rec {
    QString ident;
    std::int32_t serial = 1000;
    PackedDateTime periodEnd = 0;
};

DataRecord makeRecord(const Rec& r, std::uint16_t tag = 0);
// The bytes of a data file of these records; record i carries tag i in InstantaneousSum.
QByteArray dataFileBytes(const std::vector<Rec>& recs);
std::vector<LinkEntry> readLinks(const QString& path);
// The rows of an index table in its order, as "ident|serial|first|last|count".
std::vector<std::string> indexRows(platform::Table& t);

} // namespace storetest
