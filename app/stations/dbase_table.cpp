#include "stations/dbase_table.h"

#include "platform/cp1250.h"
#include "platform/cp852.h"
#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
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

std::optional<double> DbaseTable::parseNumber(const QString& text)
{
    QString t = text.trimmed();
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<QDate> DbaseTable::parseDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d;
    auto digits = [](const QString& s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    };
    if (t.size() == 8 && digits(t)) {
        d = QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.right(2).toInt());
    } else {
        const QStringList parts = t.split(QLatin1Char('.'));
        if (parts.size() == 3 && parts[0].size() <= 2 && parts[1].size() <= 2 && parts[2].size() == 4
            && digits(parts[0]) && digits(parts[1]) && digits(parts[2]))
            d = QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
    }
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool DbaseTable::read(const QString& path)
{
    path_ = path;
    fields_.clear();
    rows_.clear();
    error_.clear();
    warnings_.clear();
    const QFileInfo info(path);
    if (!info.isFile()) {
        error_ = QStringLiteral("Soubor %1 neexistuje !").arg(QDir::toNativeSeparators(path));
        return false;
    }
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!h) {
        error_ = QStringLiteral("Soubor %1 neni tabulka dBase !").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Every field lies inside the record, after its deletion mark: reads never reach
    // past a record, and a row holds no more values than its record has bytes.
    const int fieldCount = DBFGetFieldCount(h);
    for (int f = 0; f < fieldCount; ++f)
        if (h->panFieldSize[f] < 1 || h->panFieldOffset[f] < 1
            || h->panFieldOffset[f] + h->panFieldSize[f] > h->nRecordLength) {
            error_ = QStringLiteral("Soubor %1 neni tabulka dBase !").arg(QDir::toNativeSeparators(path));
            DBFClose(h);
            return false;
        }
    bool known = true;
    codePage_ = codePageOf(DBFGetCodePage(h), &known);
    if (!known) {
        error_ = QStringLiteral("Soubor %1 je v kodove strance %2, kterou program neumi cist !")
                     .arg(QDir::toNativeSeparators(path), codePage_);
        DBFClose(h);
        return false;
    }
    const bool dos = codePage_ == QLatin1String("cp852");
    auto text = [dos](const char* s) {
        const QByteArrayView bytes(s ? s : "");
        return dos ? platform::fromCp852(bytes) : platform::fromCp1250(bytes);
    };

    for (int f = 0; f < fieldCount; ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DbaseField field;
        DBFGetFieldInfo(h, f, name, &field.width, &field.decimals);
        field.name = QString::fromLatin1(name);
        field.type = DBFGetNativeFieldType(h, f);
        fields_.push_back(field);
    }
    // The records the file holds: a header that claims more (a count written before a
    // crash, a damaged file) is not believed.
    // The size of the file the library opened (it picks the extension's letter case).
    h->sHooks.FSeek(h->fp, 0, SEEK_END);
    const qint64 body = qint64(h->sHooks.FTell(h->fp)) - qint64(h->nHeaderLength);
    const qint64 held = body > 0 && h->nRecordLength > 0 ? body / h->nRecordLength : 0;
    const int claimed = DBFGetRecordCount(h);
    const int records = int(std::min<qint64>(std::max(claimed, 0), held));
    if (claimed > records) {
        warnings_ << QStringLiteral("Soubor %1 udava %2 zaznamu, obsahuje jen %3 ! Ctou se jen zaznamy, ktere obsahuje.")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(claimed)
                         .arg(records);
        platform::logLine(QStringLiteral("dBase table %1: the header claims %2 records, the file holds %3")
                              .arg(path)
                              .arg(claimed)
                              .arg(records));
    }
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(h, r))
            continue;
        std::vector<DbaseValue> row(static_cast<std::size_t>(fieldCount));
        for (int f = 0; f < fieldCount; ++f) {
            DbaseValue& v = row[std::size_t(f)];
            if (DBFIsAttributeNULL(h, r, f))
                continue;
            const DbaseField& field = fields_[std::size_t(f)];
            // The library reuses its buffer: the text is copied at once.
            const QString raw = text(DBFReadStringAttribute(h, r, f)).trimmed();
            if (field.type == 'N' || field.type == 'F') {
                if (const std::optional<double> d = parseNumber(raw)) {
                    v.number = *d;
                    v.text = numberText(*d);
                } else {
                    v.malformed = !raw.isEmpty();
                }
            } else if (field.type == 'D') {
                const std::optional<QDate> d = raw.size() == 8 ? parseDate(raw) : std::nullopt;
                if (d)
                    v.text = d->toString(QStringLiteral("dd.MM.yyyy"));
                else
                    v.malformed = !raw.isEmpty();
            } else {
                v.text = raw;
            }
        }
        rows_.push_back(std::move(row));
    }
    DBFClose(h);
    return true;
}
