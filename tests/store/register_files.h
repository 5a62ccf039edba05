#pragma once
// Register files for the maintenance tests: rows written into an IDENT.DB (or a backup)
// through the table layer, and read back whole.
#include "store/ident_register.h"

#include <QDate>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace storetest {

struct RegRow {
    RegRow() = default;
    RegRow(std::int32_t serial, QString ident, QDate date, QString discarded = QStringLiteral("NE"), QString station = {},
           QString trafo = {}, std::optional<bool> platny = {}, QDate battery = {})
        : serial(serial), ident(std::move(ident)), date(date), discarded(std::move(discarded)),
          station(std::move(station)), trafo(std::move(trafo)), platny(platny), battery(battery)
    {
    }
    std::int32_t serial = 0;
    QString ident;
    QDate date;
    QString discarded = QStringLiteral("NE");
    QString station;
    QString trafo;
    std::optional<bool> platny;
    QDate battery;
};

// Creates the file (replacing one) with the rows.
void writeRegisterFile(const QString& path, const std::vector<RegRow>& rows, bool backup = false);
// Every row with every field, "serial|ident|date|discarded|station|trafo|platny|battery",
// in key order.
std::vector<std::string> registerFileRows(const QString& path, bool backup = false);
// The same of an open register or backup table, from its first row.
std::vector<std::string> tableRows(platform::Table& t);
std::string describe(const RegRow& r);

} // namespace storetest
