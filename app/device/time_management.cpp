/*
 * Keeps the texts of the entries apart from the table row and decides when they may enter it. A
 * changed entry puts the row into edit state through beginEdit, but its text stays here until OK,
 * store or a move to another year. Those check the texts, write them into the row and have the
 * table store it, and ShowRow then reads everything back. A refused check leaves both the texts
 * and the edit state as they are, so the user can correct the entry.
 */
#include "device/time_management.h"

#include "platform/log.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <limits>

using platform::TableState;
using namespace platform; // message kinds, buttons and modal results

namespace {

// Meant for the four change entries only: any other value would be taken for the winter month.
const QString& fieldOf(TimeManagement::Entry e)
{
    switch (e) {
    case TimeManagement::SummerDay: return dstfield::SummerDay;
    case TimeManagement::SummerMonth: return dstfield::SummerMonth;
    case TimeManagement::WinterDay: return dstfield::WinterDay;
    default: return dstfield::WinterMonth;
    }
}

constexpr TimeManagement::Entry kChangeEntries[4] = {TimeManagement::SummerDay, TimeManagement::SummerMonth,
                                                     TimeManagement::WinterDay, TimeManagement::WinterMonth};

// An empty number field is read as 0 in TimeTableRow, and no day or month is 0, so 0 is shown as
// an empty text.
QString numberText(int n) { return n == 0 ? QString() : QString::number(n); }

void showInvalid() { ShowMessageBox(lt(834), mkError, mbOK); }

// Text 807 and why the row could not be stored.
void showStoreFailure(const platform::Table& t)
{
    platform::logLine(QStringLiteral("time table: the row cannot be stored: %1").arg(t.errorText()));
    ShowMessageBox(lt(807) + QLatin1Char('\n') + t.errorText(), mkError, mbOK);
}

} // namespace

// Overwrites all typed texts, so it is called only when no edit is open or after the edit has been
// stored or dropped.
void TimeManagement::ShowRow()
{
    const std::optional<TimeTableRow> row = table_.CurrentRow();
    entries_[SummerDay] = row ? numberText(row->summerDay) : QString();
    entries_[SummerMonth] = row ? numberText(row->summerMonth) : QString();
    entries_[WinterDay] = row ? numberText(row->winterDay) : QString();
    entries_[WinterMonth] = row ? numberText(row->winterMonth) : QString();
    pcTime_ = row ? row->pcTime : QString();
    ShowDailyDiagramDate();
}

void TimeManagement::ShowDailyDiagramDate()
{
    const std::optional<TimeTableRow> row = table_.CurrentRow();
    const QDate d = row ? row->diagramDate : QDate();
    entries_[DiagramDay] = d.isValid() ? QString::number(d.day()) : QString();
    entries_[DiagramMonth] = d.isValid() ? QString::number(d.month()) : QString();
    entries_[DiagramYear] = d.isValid() ? QString::number(d.year()) : QString();
}

void TimeManagement::beginEdit()
{
    platform::Table& t = table_.table();
    // A row already being edited is left as it is. Without a row nothing starts, and the typed
    // text then remains in the entries only.
    if (t.state() == TableState::Browse && t.hasRow())
        t.edit();
}

bool TimeManagement::Editing() const
{
    const TableState s = table_.table().state();
    return s == TableState::Edit || s == TableState::Insert;
}

QString TimeManagement::StateText() const { return lt(835) + platform::tableStateName(table_.table().state()); }

void TimeManagement::SetChangeEntry(Entry e, const QString& text)
{
    entries_[std::size_t(e)] = text;
    beginEdit();
}

void TimeManagement::SetPcTime(const QString& text)
{
    pcTime_ = text;
    beginEdit();
}

void TimeManagement::SetDateEntry(Entry e, const QString& text) { entries_[std::size_t(e)] = text; }

// One remembered text is enough for the three date entries, because only one of them has the focus
// at a time.
void TimeManagement::EnterDateEntry(Entry e) { remembered_ = entries_[std::size_t(e)]; }

bool TimeManagement::LeaveDateEntry(Entry e)
{
    // The year is tested before the comparison, so a refused year does not open an edit.
    if (e == DiagramYear && !DiagramYearAcceptable(entries_[DiagramYear])) {
        ShowMessageBox(lt(340) + QStringLiteral(" %1..%2").arg(kDiagramYearFirst).arg(kDiagramYearLast), mkWarning, mbOK);
        return false;
    }
    // Texts are compared, not numbers: changing "5" to "05" counts as a change and opens an edit.
    if (entries_[std::size_t(e)] != remembered_)
        beginEdit();
    return true;
}

bool TimeManagement::StoreDailyDiagramDate()
{
    const std::optional<QDate> d = DiagramDateFromEntries(entries_[DiagramDay], entries_[DiagramMonth], entries_[DiagramYear]);
    if (!d || !Editing())
        return false;
    return table_.table().setValue(dstfield::DiagramDate, *d);
}

bool TimeManagement::ValidateDstRow()
{
    focus_ = NoEntry;
    // FirstInvalidChangeEntry expects the winter month before the winter day, because its limits
    // run 31, 12, 12, 31. The order array below has to match: a winter month of "13" gives index
    // 2, which is WinterMonth.
    const int bad = FirstInvalidChangeEntry(
        {entries_[SummerDay], entries_[SummerMonth], entries_[WinterMonth], entries_[WinterDay]});
    if (bad >= 0) {
        static constexpr Entry order[4] = {SummerDay, SummerMonth, WinterMonth, WinterDay};
        focus_ = order[bad];
        return false;
    }
    // The date is checked before the first setValue, so an impossible date leaves the row's fields
    // untouched.
    if (!DiagramDateFromEntries(entries_[DiagramDay], entries_[DiagramMonth], entries_[DiagramYear]) || !Editing())
        return false;
    platform::Table& t = table_.table();
    for (Entry e : kChangeEntries)
        if (!t.setValue(fieldOf(e), *WholeNumber(entries_[std::size_t(e)])))
            return false;
    // An unset choice is stored as a null value and not as an empty string.
    if (!t.setValue(dstfield::PcTime, pcTime_.isEmpty() ? QVariant() : QVariant(pcTime_)))
        return false;
    return StoreDailyDiagramDate();
}

bool TimeManagement::post()
{
    platform::Table& t = table_.table();
    if (t.post())
        return true;
    showStoreFailure(t);
    return false;
}

bool TimeManagement::Ok()
{
    if (!Editing())
        return true;
    if (!ValidateDstRow()) {
        showInvalid();
        return false;
    }
    // On a failed store the entries are not refreshed, and the false result keeps the window open.
    if (!post())
        return false;
    ShowRow();
    return true;
}

void TimeManagement::Cancel()
{
    // The table's edit is dropped first, so that ShowRow reads the stored values.
    if (Editing())
        table_.table().cancel();
    ShowRow();
}

void TimeManagement::Store()
{
    if (!Editing())
        return;
    if (!ValidateDstRow()) {
        showInvalid();
        return;
    }
    if (post())
        ShowRow();
}

void TimeManagement::writeEntriesUnchecked()
{
    // The entries that hold a number the field can take go into the row; the others
    // leave the field as it was.
    platform::Table& t = table_.table();
    for (Entry e : kChangeEntries) {
        const std::optional<int> n = WholeNumber(entries_[std::size_t(e)]);
        // The fields are 16 bits wide: 40000 is a whole number but is skipped, and the field keeps
        // its value.
        if (n && *n >= std::numeric_limits<std::int16_t>::min() && *n <= std::numeric_limits<std::int16_t>::max())
            t.setValue(fieldOf(e), *n);
    }
    t.setValue(dstfield::PcTime, pcTime_.isEmpty() ? QVariant() : QVariant(pcTime_));
}

void TimeManagement::move(bool forward, bool validate)
{
    platform::Table& t = table_.table();
    if (Editing()) {
        // Any answer but Yes, closing the box included, drops the edit and still moves on.
        if (ShowMessageBox(lt(833), mkWarning, mbYesNo) != mrYes) {
            t.cancel();
        } else if (!validate) {
            writeEntriesUnchecked();
        } else if (!ValidateDstRow()) {
            showInvalid();
            return;
        }
    }
    // A changed row is stored by the move; when that fails the cursor stays on it.
    const bool moved = forward ? t.next() : t.prior();
    // A move also fails at the first or last row, which is no error. Only a row still in edit
    // state afterwards shows that storing it was what failed.
    if (!moved && Editing()) {
        showStoreFailure(t);
        return;
    }
    ShowRow();
}
