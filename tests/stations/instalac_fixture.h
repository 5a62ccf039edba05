/*
 * Writes a small INSTALAC table to disk through shapelib, so that the tests read a real dBase
 * file. someStations supplies the rows, writeInstalac creates the fields and then fills one record
 * for each row, and encode turns the texts into bytes of the chosen code page. The table is
 * complete only once it is closed, which happens before writeInstalac returns normally.
 */
#pragma once
// Technical-records tables INSTALAC written by the tests through shapelib's dBase
// functions, in either code page.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <iconv.h>
#include <shapefil.h>
#include <vector>

namespace stationtest {

inline QByteArray encode(const QString& text, const char* codePage)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(codePage, "UTF-8");
    QByteArray out(utf8.size() * 2 + 4, '\0');
    // iconv takes a pointer to non-const text but only reads through it. It moves in and o
    // forward, while out keeps the start of the buffer.
    char* in = const_cast<char*>(utf8.constData());
    char* o = out.data();
    size_t inLeft = size_t(utf8.size()), outLeft = size_t(out.size());
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // outLeft is the room iconv did not use: "Čej" has 4 bytes in UTF-8, the buffer 12, and 9 stay
    // free, so 3 bytes remain.
    out.truncate(out.size() - int(outLeft));
    return out;
}

// A station row of INSTALAC; an empty number text writes a null.
struct Station {
    // someStations fills the members by position, so their order here must match its rows.
    QString obec, nazev, cvedeni;
    QString vykon, cstanice;
    bool deleted = false;
    QString datum = QStringLiteral("19970315");
};

// INSTALAC written with shapelib in a code page ("" declares none). cstanice as F(10,2)
// when floatKey, N(10,0) otherwise; without the field named in leaveOut.
inline void writeInstalac(const QString& path, const char* codePage, const std::vector<Station>& rows,
                   bool floatKey = false, const char* leaveOut = "")
{
    DBFHandle h = *codePage ? DBFCreateEx(QFile::encodeName(path).constData(), codePage)
                            : DBFCreate(QFile::encodeName(path).constData());
    ASSERT_NE(h, nullptr);
    // Every other code page, and a table that declares none, gets CP1250 bytes.
    const char* cp = QByteArray(codePage) == "LDID/100" ? "CP852" : "CP1250";
    struct F {
        const char* name;
        char type;
        int width, decimals;
    };
    const F fields[] = {{"IDENTIFIK_", 'N', 10, 0}, {"PORCISLO", 'N', 5, 0},   {"OBEC", 'C', 30, 0},
                        {"NAZEV", 'C', 50, 0},      {"VYKONTRAFA", 'F', 10, 2}, {"CVEDENI", 'C', 6, 0},
                        {"COXA", 'N', 6, 0},        {"CSTANICE", floatKey ? 'F' : 'N', 10, floatKey ? 2 : 0},
                        {"MTI", 'N', 6, 0},         {"DATUM_INST", 'D', 8, 0},  {"VLASTNIK", 'C', 10, 0},
                        {"POZNAMKA", 'C', 100, 0}};
    // Keeps one entry for each row of fields, -1 for the one left out, because the positions in
    // the file shift behind it: without CSTANICE, MTI is field 7 and not 8.
    std::vector<int> index;
    for (const F& f : fields)
        index.push_back(QByteArray(f.name) == leaveOut ? -1 : DBFAddNativeFieldType(h, f.name, f.type, f.width, f.decimals));
    auto fieldOf = [&](const char* name) {
        for (std::size_t i = 0; i < std::size(fields); ++i)
            if (QByteArray(fields[i].name) == name)
                return index[i];
        return -1;
    };
    for (int r = 0; r < int(rows.size()); ++r) {
        const Station& s = rows[std::size_t(r)];
        auto text = [&](const char* f, const QString& v) {
            if (fieldOf(f) >= 0)
                DBFWriteStringAttribute(h, r, fieldOf(f), encode(v, cp).constData());
        };
        auto number = [&](const char* f, const QString& v) {
            if (fieldOf(f) < 0)
                return;
            if (v.isEmpty())
                DBFWriteNULLAttribute(h, r, fieldOf(f));
            else
                DBFWriteDoubleAttribute(h, r, fieldOf(f), v.toDouble());
        };
        number("IDENTIFIK_", QString::number(r + 1));
        number("PORCISLO", QString::number(r + 1));
        text("OBEC", s.obec);
        text("NAZEV", s.nazev);
        number("VYKONTRAFA", s.vykon);
        text("CVEDENI", s.cvedeni);
        number("COXA", QStringLiteral("12"));
        number("CSTANICE", s.cstanice);
        number("MTI", QString());
        // A date is written as its eight digits: the library's text write would pad it.
        QByteArray date = s.datum.toLatin1();
        DBFWriteAttributeDirectly(h, r, fieldOf("DATUM_INST"), date.data());
        text("VLASTNIK", QStringLiteral("EON"));
        text("POZNAMKA", QString());
        // Marked after the values, since shapelib refuses to mark a record that does not exist
        // yet.
        if (s.deleted)
            DBFMarkRecordDeleted(h, r, 1);
    }
    // Closing writes out the pending record and the final record count.
    DBFClose(h);
}

// The rows cover the edge cases: Bystrc has an empty vykon, Řečkovice a five-digit cstanice, and
// the deleted row has a town and numbers found on no other row, so it is noticed at once if it
// gets into a result.
inline std::vector<Station> someStations()
{
    return {
        {QStringLiteral("Hodonín"), QStringLiteral("Nádraží Čejč"), QStringLiteral("V12"), QStringLiteral("400"), QStringLiteral("7")},
        {QStringLiteral("Cheb"), QStringLiteral("Žižkova ŠKOLA"), QStringLiteral("V3"), QStringLiteral("630"), QStringLiteral("12")},
        {QStringLiteral("Brno"), QStringLiteral("Řečkovice"), QStringLiteral("V12"), QStringLiteral("400"), QStringLiteral("12345")},
        {QStringLiteral("Brno"), QStringLiteral("Bystrc"), QStringLiteral("V3"), QStringLiteral(""), QStringLiteral("33")},
        {QStringLiteral("Zlín"), QStringLiteral("smazaná"), QStringLiteral("V9"), QStringLiteral("250"), QStringLiteral("44"), true},
    };
}

} // namespace stationtest
