#pragma once
// The text conversion's lines: a header of column labels and one line per record with
// every stored value in amperes, percent, minutes or date-time text, each field followed
// by the separator (the last one too). A record line is 15 groups of 199 fields in all;
// the header names the same columns in the same order. Reals are written by FormatReal
// (exact halves to the even neighbour, '.' whatever the locale), a value wider than its
// column in full. The file itself is cp1250 with CR LF after every line.
#include "store/data_record.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

// The 15 groups of the header line, each field followed by sep (labels from the
// language texts).
QStringList TextConversionHeaderGroups(QChar sep);
// The 15 groups of a record's line. K1 and K0 are the record's own (CurrentScale).
QStringList FormatRecordTextFields(const DataRecord& record, QChar sep);

// Appends a record's whole line as the file holds it (the groups of
// FormatRecordTextFields, cp1250, then CR LF).
void AppendRecordTextLine(QByteArray& out, const DataRecord& record, QChar sep);

// A whole line as the file holds it: the groups joined, cp1250, then CR LF.
QByteArray TextConversionLineBytes(const QStringList& groups);
