/*
 * Checks the dialog's entry, puts the differences into the data file's current record and writes
 * that record back. Show prepares the state for one use of the dialog, Ok does the checks and the
 * write, and Hide acts only after a stored change. CorrectionCancelled links them: Show and Cancel
 * set it to 1, and only a successful write in Ok sets it to 0.
 */
#include "evaluation/stored_data_correction.h"

#include "core/calendar.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "store/data_file.h"

namespace {

bool IsCalendarTime(const DateTimeParts& t)
{
    // The month is tested first, so DaysInMonth is asked only for months 1 to 12.
    return t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= DaysInMonth(t.Month, t.Year) && t.Hour <= 23 &&
           t.Min <= 59 && t.Sec <= 59;
}

constexpr std::int64_t MinutesPerDay = 1440;
constexpr std::uint16_t FirstPackedYear = 1980;

void Error(const QString& text) { ShowMessageBox(text, platform::mkError, platform::mbOK); }

} // namespace

std::int64_t MeasuredMinutes(const DataRecord& r)
{
    const std::int64_t h = r.HistogramSamples();
    const std::int64_t u = r.UnmeasuredSamples();
    // Counts of 1000 and 440 give 1440 minutes, while 1440 and 1440 also give 1440, not 2880.
    const std::int64_t m = h == u ? h : h + u;
    return m < 0 ? 0 : m;
}

std::optional<DateTimeParts> RecomputedPeriodStart(const DataRecord& r)
{
    const DateTimeParts end = UnpackDateTime(r.PeriodEnd());
    if (!IsCalendarTime(end))
        return std::nullopt;
    const std::int64_t m = MeasuredMinutes(r);
    // Whole days first, so that no count of seconds overflows; a span longer than the
    // packed years can hold is out of range before any arithmetic.
    const std::int64_t days = m / MinutesPerDay;
    // For an end in 2000 the bound is 21 * 366 = 7686 days. It is generous, so the year is tested
    // again after the subtraction.
    if (days > std::int64_t(end.Year - FirstPackedYear + 1) * 366)
        return std::nullopt;
    vseocase t(end);
    // 3000 minutes are 2 days and 120 minutes, so this step goes back 7200 seconds and the next
    // one 2 days. The seconds part is at most 1439 * 60 = 86340.
    t.AddSecondsBackward(-std::int32_t((m % MinutesPerDay) * 60));
    t.StepBackDays(std::int32_t(days));
    if (t.Year < FirstPackedYear)
        return std::nullopt;
    return t.Get();
}

CorrectionEntry StoredDataCorrection::Show(const DataRecord& shown)
{
    CorrectionEntry e;
    e.identification = shown.Identification();
    e.primaryCurrent = shown.PrimaryCurrent();
    e.note = shown.Note();
    CorrectionCancelled = 1;
    StartTimeOffered = 0;
    StartTimeParts = UnpackDateTime(shown.PeriodStart());
    if (StartTimeParts.Day == 0 || StartTimeParts.Month == 0)
        StartTimeOffered = 1;
    return e;
}

bool StoredDataCorrection::PrimaryCurrentAboveLimit(int value) const
{
    if (value <= PrimaryCurrentLimit)
        return false;
    Error(lt(1358) + QLatin1Char('\n') + lt(1359));
    return true;
}

StoredDataCorrection::Outcome StoredDataCorrection::Ok(dbfOXA& file, const CorrectionEntry& entry)
{
    DataRecord& r = file.CurrentRecord;
    const int p = entry.primaryCurrent;
    if (p < 1 || p > PrimaryCurrentLimit) {
        Error(lt(1353));
        return Outcome::Refused;
    }
    if (entry.identification.isEmpty()) {
        Error(lt(1354));
        return Outcome::Refused;
    }
    // The start is worked out before anything changes: when it cannot be, OK is refused
    // as a whole.
    std::optional<DateTimeParts> start;
    if (StartTimeOffered == 1 && entry.recomputeStart) {
        start = RecomputedPeriodStart(r);
        if (!start) {
            Error(lt(130));
            return Outcome::Refused;
        }
    }

    // Copied before the first setter runs, so that a failed write can put the whole buffer back,
    // including fields that had already been changed.
    const DataRecord before = r;
    bool changed = false;
    if (entry.identification != r.Identification()) {
        r.setIdentification(entry.identification.left(DataRecord::IdentificationCapacity));
        changed = true;
        ShowMessageBox(lt(1355) + QLatin1Char('\n') + lt(1356), platform::mkWarning, platform::mbOK);
    }
    if (entry.note != r.Note()) {
        r.setNote(entry.note.left(DataRecord::NoteCapacity));
        changed = true;
    }
    if (p != r.PrimaryCurrent()) {
        r.setPrimaryCurrent(std::uint16_t(p));
        changed = true;
    }
    if (start) {
        StartTimeParts = *start;
        r.setPeriodStart(PackDateTime(StartTimeParts));
        changed = true;
    }
    if (!changed)
        return Outcome::NothingChanged;

    file.WriteBackChecked(file.CurrentRecordNumber);
    // The result of the write is read from Status, where 0 means success. Anything else restores
    // the copy and leaves CorrectionCancelled at 1, so Hide does not put the refused values back.
    if (file.Status != 0) {
        r = before;
        Error(lt(1357));
        return Outcome::NotStored;
    }
    CorrectionCancelled = 0;
    return Outcome::Stored;
}

void StoredDataCorrection::Hide(DataRecord& shown, const CorrectionEntry& entry) const
{
    if (CorrectionCancelled != 0)
        return;
    shown.setIdentification(entry.identification.left(DataRecord::IdentificationCapacity));
    shown.setPrimaryCurrent(std::uint16_t(entry.primaryCurrent));
    shown.setNote(entry.note.left(DataRecord::NoteCapacity));
}
