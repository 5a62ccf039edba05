/*
 * Loads a dBase table into memory through shapelib and decodes its texts. read drops the earlier
 * contents, picks the decoder from the declared code page, copies the field descriptions and then
 * the rows, and closes the file before it returns, so the accessors work on memory alone. A failed
 * read leaves no fields and no rows, only the error text. findFile supplies a path for read, and
 * fieldIndex the column number for value().
 */
#include "stations/dbase_table.h"

#include "platform/cp1250.h"
#include "platform/cp852.h"
#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <charconv>
#include <shapefil.h>

namespace {

// The code page a file declares: its language driver ("LDID/n") or the text of a .cpg
// beside it. dBase files of this system were written in cp1250 or, by DOS programs, in
// cp852; a file that declares nothing is taken as cp1250.
QString codePageOf(const char* declared, bool* known)
{
    *known = true;
    // A null declaration becomes "" and so counts as cp1250; trimming and upper case let " cp852 "
    // match "CP852".
    const QString d = QString::fromLatin1(declared ? declared : "").trimmed().toUpper();
    if (d.isEmpty() || d == QLatin1String("LDID/200") || d == QLatin1String("LDID/87") || d == QLatin1String("LDID/0")
        || d == QLatin1String("1250") || d == QLatin1String("CP1250") || d == QLatin1String("WINDOWS-1250"))
        return QStringLiteral("cp1250");
    if (d == QLatin1String("LDID/100") || d == QLatin1String("LDID/31") || d == QLatin1String("852")
        || d == QLatin1String("CP852") || d == QLatin1String("IBM852"))
        return QStringLiteral("cp852");
    *known = false;
    // The unknown declaration itself goes back, so that read can name it in its error text.
    return d;
}

} // namespace

QString DbaseTable::findFile(const QString& folder, const QString& baseName)
{
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    const QString exact = QDir(dir).filePath(baseName + QStringLiteral(".DBF"));
    if (QFileInfo(exact).isFile())
        return exact;
    // Reached only when the exact name with ".DBF" is not there: for "teploty" a file
    // "Teploty.dbf" is found here. If several names differ only in case, the first in the listing
    // is taken.
    const QString wanted = (baseName + QStringLiteral(".dbf")).toLower();
    const QStringList names = QDir(dir).entryList(QDir::Files);
    for (const QString& n : names)
        if (n.toLower() == wanted)
            return QDir(dir).filePath(n);
    return {};
}

int DbaseTable::fieldIndex(const QString& name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString DbaseTable::numberText(double v)
{
    if (!std::isfinite(v))
        return {};
    // 15 significant digits, no trailing zeros, '.' whatever the locale.
    char buf[64];
    // 400.0 gives "400" and 0.1 + 0.2 gives "0.3", as the 15 digits round off the binary
    // remainder. From 1e15 on the form changes to an exponent, "1e+15". The buffer has ample room
    // for 15 digits, sign and exponent, so the result's error code is not looked at.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

bool DbaseTable::read(const QString& path)
{
    path_ = path;
    fields_.clear();
    rows_.clear();
    error_.clear();
    if (!QFileInfo(path).isFile()) {
        error_ = QStringLiteral("Soubor %1 neexistuje !").arg(QDir::toNativeSeparators(path));
        return false;
    }
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!h) {
        error_ = QStringLiteral("Soubor %1 neni tabulka dBase !").arg(QDir::toNativeSeparators(path));
        return false;
    }
    bool known = true;
    codePage_ = codePageOf(DBFGetCodePage(h), &known);
    if (!known) {
        error_ = QStringLiteral("Soubor %1 je v kodove strance %2, kterou program neumi cist !")
                     .arg(QDir::toNativeSeparators(path), codePage_);
        // The handle is a plain library handle that nothing closes by itself, so each return after
        // a successful DBFOpen needs its own DBFClose.
        DBFClose(h);
        return false;
    }
    const bool dos = codePage_ == QLatin1String("cp852");
    auto text = [dos](const char* s) {
        const QByteArrayView bytes(s ? s : "");
        return dos ? platform::fromCp852(bytes) : platform::fromCp1250(bytes);
    };

    const int fieldCount = DBFGetFieldCount(h);
    for (int f = 0; f < fieldCount; ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DbaseField field;
        DBFGetFieldInfo(h, f, name, &field.width, &field.decimals);
        field.name = QString::fromLatin1(name);
        field.type = DBFGetNativeFieldType(h, f);
        fields_.push_back(field);
    }
    const int records = DBFGetRecordCount(h);
    for (int r = 0; r < records; ++r) {
        // Skipped records leave no gap: if record 1 of 0, 1 and 2 is deleted, row 1 holds record
        // 2. A row number is therefore not a record number in the file.
        if (DBFIsRecordDeleted(h, r))
            continue;
        // Has a cell for each field from the start, so a cell skipped below keeps an empty text
        // and an invalid number, and value() can still index it.
        std::vector<DbaseValue> row(static_cast<std::size_t>(fieldCount));
        for (int f = 0; f < fieldCount; ++f) {
            DbaseValue& v = row[std::size_t(f)];
            if (DBFIsAttributeNULL(h, r, f))
                continue;
            const DbaseField& field = fields_[std::size_t(f)];
            // The library reuses its buffer: the text is copied at once.
            const QString raw = text(DBFReadStringAttribute(h, r, f)).trimmed();
            if (field.type == 'N' || field.type == 'F') {
                bool ok = false;
                const double d = raw.toDouble(&ok);
                // A blank or unreadable number stays empty instead of turning into 0. A stored
                // "7.00" gives the number 7 and the text "7", whatever decimals the field
                // declares.
                if (ok) {
                    v.number = d;
                    v.text = numberText(d);
                }
            } else if (field.type == 'D') {
                // Dates are stored as yyyymmdd: "20020315" gives "15", "03" and "2002", joined to
                // "15.03.2002". A blank date is trimmed to length 0 and stays empty.
                if (raw.size() == 8)
                    v.text = raw.mid(6, 2) + QLatin1Char('.') + raw.mid(4, 2) + QLatin1Char('.') + raw.left(4);
            } else {
                v.text = raw;
            }
        }
        rows_.push_back(std::move(row));
    }
    DBFClose(h);
    return true;
}
