#pragma once
// What the power-cut tests start from and what each operation of the helper does, shared
// by the test and the helper (powercut_helper.cpp).
#include "store/data_record.h"
#include "store/register_files.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace powercut {

// The data file K.DB1 of the folder before an operation: the chains A (0, 2, 5),
// B (1, 4) and C (3); records 3 and 5 discarded.
std::vector<DataRecord> initialRecords();
QByteArray bytesOf(const std::vector<DataRecord>& records);

// The records a device read stores ("store"), one by one through StoreReadRecord.
std::vector<DataRecord> readRecords();
// The data file (in DATA/) that "newfile" creates by opening it, then stores readRecords() in.
inline const QString kNewDataFile = QStringLiteral("N.DB1");
// The exchange file's records ("import", two records a batch).
std::vector<DataRecord> importedRecords();
// The other data file's records ("append").
std::vector<DataRecord> appendedRecords();

// The rename: the chain A becomes this.
inline const QString kRenamedId = QStringLiteral("RENAMED");
// The correction writes record kCorrectedRecord back as correctedRecord().
inline constexpr int kCorrectedRecord = 4;
DataRecord correctedRecord();

// IDENT.DB before an operation: three valid rows and three history rows; identbak.db an
// older backup of one row.
std::vector<storetest::RegRow> registerRows();
std::vector<storetest::RegRow> oldBackupRows();
// The other installation's register the merge brings in: rows of serials the register
// does not hold, each stored by a transaction of its own.
std::vector<storetest::RegRow> otherRegisterRows();

// The device read: a simulated ammeter of a serial the register does not hold, read
// unattended with this identification on the command line, on this day (whose year's
// time-table row the folder has filled in).
inline constexpr std::uint32_t kReadSerial = 150;
inline const QString kReadIdentification = QStringLiteral("G");
inline const QDate kReadDay{2025, 3, 20};

// The time-table edit stores this day of the change to summer time for this year (whose
// own change day differs).
inline constexpr int kEditedYear = 2006;
inline constexpr int kEditedSummerDay = 20;

} // namespace powercut
