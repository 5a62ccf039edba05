#pragma once
// The rules of the stored-data correction (Topravy001): what the dialog shows of the
// record, the checks of OK, the start time recomputed from the end of the period, and the
// write-back of the corrected record at its place in the data file. A refused or failed
// write-back leaves the file and the record buffer as they were before OK.
#include "store/data_record.h"

#include "kronlib.h"

#include <QString>
#include <cstdint>
#include <optional>

class dbfOXA;

// What the user has in the dialog's fields when OK is pressed.
struct CorrectionEntry {
    QString identification;     // Edit1
    int primaryCurrent = 0;     // SpinEdit1
    QString note;               // Edit2
    bool recomputeStart = true; // RadioGroup1 on "ANO"
};

// The minutes the period measured: HistogramSamples + UnmeasuredSamples, or
// HistogramSamples alone when the two are equal; a negative count is 0.
std::int64_t MeasuredMinutes(const DataRecord& r);

// PeriodEnd less the measured minutes, in calendar arithmetic. Nothing when PeriodEnd is
// no calendar date-time or the start would fall before 1980 (outside the packed range).
std::optional<DateTimeParts> RecomputedPeriodStart(const DataRecord& r);

class StoredDataCorrection {
public:
    enum class Outcome {
        Refused,        // a check failed (its message shown): the dialog stays open
        NothingChanged, // the dialog closes, nothing was written
        Stored,         // the corrected record is on the disk
        NotStored,      // refused or failed write-back (1357): file and buffer as before
    };

    // FormShow: the entry the dialog shows for the record, and the start-time question
    // offered (StartTimeOffered) when PeriodStart has day or month 0.
    CorrectionEntry Show(const DataRecord& shown);
    // SpinEdit1Exit: true (after 1358 and 1359) when the value is above the limit.
    bool PrimaryCurrentAboveLimit(int value) const;
    // OK on the data file's current record at CurrentRecordNumber.
    Outcome Ok(dbfOXA& file, const CorrectionEntry& entry);
    // Zrušit.
    void Cancel() { CorrectionCancelled = 1; }
    // FormHide: after a stored change the entry's values into the shown record (the
    // values OK has already put into that same buffer).
    void Hide(DataRecord& shown, const CorrectionEntry& entry) const;

    std::uint8_t CorrectionCancelled = 1;
    std::uint8_t StartTimeOffered = 0;
    DateTimeParts StartTimeParts{};
    std::uint16_t PrimaryCurrentLimit = 2500;
};
