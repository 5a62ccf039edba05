#pragma once
// What the targets over a data file, its link file and its index table check alike.
#include "core/app_context.h"
#include "core/calendar.h"
#include "core/configuration.h"
#include "store/data_file.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/link_file.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace fuzzstore {

// Points store at folder/name, folder being its program folder too, and runs the opening
// steps; a refusal is a failure.
void OpenDataFile(IndexStore& store, const QString& folder, const QString& name);

// The program over folder as the device operations see it: the data file folder/F.DB1
// opened with its link file and index table, a new register, a configuration naming them
// and a context holding it all.
struct ProgramStore {
    explicit ProgramStore(const QString& folder);
    ProgramStore(const ProgramStore&) = delete;
    ProgramStore& operator=(const ProgramStore&) = delete;

    Tdataparam1 config;
    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    IdentRegister reg;
    AppContext ctx;
};

// The link entries of a link file, as many whole ones as it holds.
std::vector<LinkEntry> ReadLinks(const QString& path);
// Every record in exactly one chain, chains ascending and doubly linked, the rows'
// counts and ends right, one link entry per record.
void CheckRebuilt(IndexStore& store, dbfOXA& data, hakuj& links);
// Every row's chain, forwards from its first and backwards from its last record, ends.
void WalkChains(IndexStore& store, dbfOXA& data);
// A walk over the index table's rows ends both ways, each way visiting every row once,
// and every key it shows finds its row.
void WalkIndex(platform::Table& t);
// The first whole records of bytes.
QByteArray WholeRecords(const QByteArray& bytes);
// n records of two identifications by turns, "AB C" of serial 4321 and "TR Horni 1" of
// 4322: a data file that an operation stores more into.
QByteArray TwoIdentificationsRecords(int n);
// A date-time of the calendar (a month and day of 0 meaning "no date"), as every date-time
// of a record must be.
bool IsCalendarDateTime(PackedDateTime p);
// The record's stamps (period end and start, daily diagram date, the phases' and the sum's
// maximum times) are date-times of the calendar; else a failure (what).
void CheckRecordDates(const DataRecord& r, const char* what);

} // namespace fuzzstore
