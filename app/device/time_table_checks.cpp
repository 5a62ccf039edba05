/*
 * Serves year checks, change dates and the management window from one TimeTable held by reference
 * and a callback. Both date loading and the check use the table's last looked-up year, so run the
 * check first.
 */
#include "device/time_table_checks.h"

#include "device/time_table.h"

#include <algorithm>

namespace {
// Clamping keeps an out-of-range value from wrapping in the cast: -1 becomes 0, not 65535.
std::uint16_t field(int v) { return std::uint16_t(std::clamp(v, 0, 0xFFFF)); }
} // namespace

TimeTableChecks::TimeTableChecks(TimeTable& table, std::function<void()> showWindow)
    : table_(table), showWindow_(std::move(showWindow))
{
}

std::uint8_t TimeTableChecks::CheckTimeTableYear(std::uint16_t year, bool showErrors)
{
    table_.CheckTimeTableYear(year, showErrors);
    return table_.YearCheckFlags;
}

DstChangeDates TimeTableChecks::LoadDstChangeDates()
{
    const std::optional<TimeTableRow> row = table_.LookedUpRow();
    if (!row)
        return {};
    return {field(row->summerDay), field(row->summerMonth), field(row->winterDay), field(row->winterMonth)};
}

void TimeTableChecks::ShowTimeManagement()
{
    if (showWindow_)
        showWindow_();
}
