/*
 * Builds register files for the tests and turns their contents into text, one string for a row, so
 * that whole files compare as vectors of strings. Writing and reading go through the same
 * platform::Table layer and the same two schemas, with RegRow as the row in between.
 * registerFileRows opens a table of its own and leaves the walk to tableRows, which also serves a
 * table the caller already holds open.
 */
#include "register_files.h"

#include "platform/table.h"

#include <gtest/gtest.h>

namespace storetest {

std::string describe(const RegRow& r)
{
    const QString platny = r.platny ? (*r.platny ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("-");
    // The seven strings go in with one arg call, so a "%" inside a value is not taken for a
    // placeholder.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(r.serial)
        .arg(r.ident, r.date.toString(Qt::ISODate), r.discarded, r.station, r.trafo, platny,
             r.battery.toString(Qt::ISODate))
        .toStdString();
}

void writeRegisterFile(const QString& path, const std::vector<RegRow>& rows, bool backup)
{
    platform::Table t(backup ? RegisterBackupTableSchema() : RegisterTableSchema());
    t.setPath(path);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(t.createTable()) << t.errorText().toStdString();
    ASSERT_TRUE(t.open()) << t.errorText().toStdString();
    for (const RegRow& r : rows) {
        ASSERT_TRUE(t.append());
        t.setValue(QStringLiteral("VcOXA"), r.serial);
        t.setValue(QStringLiteral("Identifikace"), r.ident);
        t.setValue(QStringLiteral("Datum"), r.date);
        t.setValue(QStringLiteral("Nasmazani"), r.discarded);
        t.setValue(QStringLiteral("Stanice"), r.station);
        t.setValue(QStringLiteral("Trafo"), r.trafo);
        // An absent value is left unset, so it reads back as null and describe shows "-", distinct
        // from "0".
        if (r.platny)
            t.setValue(QStringLiteral("Platny"), *r.platny);
        if (r.battery.isValid())
            t.setValue(QStringLiteral("Vymenabaterie"), r.battery);
        ASSERT_TRUE(t.post()) << t.errorText().toStdString();
    }
}

std::vector<std::string> registerFileRows(const QString& path, bool backup)
{
    std::vector<std::string> out;
    platform::Table t(backup ? RegisterBackupTableSchema() : RegisterTableSchema());
    t.setPath(path);
    if (!t.open()) {
        ADD_FAILURE() << t.errorText().toStdString();
        return out;
    }
    return tableRows(t);
}

std::vector<std::string> tableRows(platform::Table& t)
{
    std::vector<std::string> out;
    // hasRow keeps an empty table from yielding one blank row.
    for (bool more = t.first() && t.hasRow(); more; more = t.next()) {
        RegRow r;
        r.serial = t.intValue(QStringLiteral("VcOXA"));
        r.ident = t.stringValue(QStringLiteral("Identifikace"));
        r.date = t.dateValue(QStringLiteral("Datum"));
        r.discarded = t.stringValue(QStringLiteral("Nasmazani"));
        r.station = t.stringValue(QStringLiteral("Stanice"));
        r.trafo = t.stringValue(QStringLiteral("Trafo"));
        if (!t.isNull(QStringLiteral("Platny")))
            r.platny = t.boolValue(QStringLiteral("Platny"));
        r.battery = t.dateValue(QStringLiteral("Vymenabaterie"));
        out.push_back(describe(r));
    }
    return out;
}

} // namespace storetest
