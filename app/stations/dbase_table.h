#pragma once
// A dBase table read whole and never written: the operator's technical records INSTALAC
// and the temperature table teploty. Deleted rows are left out. Every value is kept as the
// text the program shows (a trimmed text, a number in its shortest general form, a date
// as dd.mm.yyyy, a null as "") and, for numbers, as a number too.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

struct DbaseField {
    QString name;   // as stored, upper case in the files of this system
    char type = 'C';  // C, N, F, D, L, ...
    int width = 0;
    int decimals = 0;
};

struct DbaseValue {
    QString text;
    QVariant number;  // double for N and F fields with a value; invalid otherwise
    // The file holds something that is not a value of the field's type (a number field
    // "abc", "nan" or "inf", a date that is no calendar day): text and number are empty.
    bool malformed = false;
};

class DbaseTable {
public:
    // Finds <folder>/<name>.DBF in any letter case. Empty when there is none.
    static QString findFile(const QString& folder, const QString& baseName);

    // Reads the whole table; false with errorText() naming the file and the problem (not
    // a dBase file, fields that do not fit in its records, a code page this program cannot
    // read). Only the records the file really holds are read: a header that claims more
    // gives one warning naming the file (warnings(), also logged).
    bool read(const QString& path);
    QString errorText() const { return error_; }
    const QStringList& warnings() const { return warnings_; }
    QString path() const { return path_; }

    const std::vector<DbaseField>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // any letter case; -1 when missing
    int rowCount() const { return int(rows_.size()); }
    const DbaseValue& value(int row, int field) const { return rows_[std::size_t(row)][std::size_t(field)]; }
    // The code page the texts were decoded from: "cp1250" or "cp852".
    QString codePage() const { return codePage_; }

    // A number as the technical records show it: the shortest general form ("7", "400",
    // "0.4").
    static QString numberText(double v);
    // A number as a dBase file writes it, trimmed; a decimal comma counts as a point
    // ("1,5"). Empty for a text that is no finite number ("abc", "nan", "inf").
    static std::optional<double> parseNumber(const QString& text);
    // A day of a date field (yyyymmdd) or of a text ("dd.mm.yyyy", also "d.m.yyyy"); empty
    // when it is no calendar day.
    static std::optional<QDate> parseDate(const QString& text);

private:
    QString path_;
    QString error_;
    QStringList warnings_;
    QString codePage_;
    std::vector<DbaseField> fields_;
    std::vector<std::vector<DbaseValue>> rows_;
};
