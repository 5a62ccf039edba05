#pragma once
// The summer/winter time table as the device operations and the read-time corrections use
// it: the year check of the table, the change dates of the year it found, and the time
// management window shown modally.
#include "device/read_time_corrections.h"

#include <functional>

class TimeTable;

class TimeTableChecks : public DstTimeTable {
public:
    // showWindow shows the time management window modally (nothing when empty).
    TimeTableChecks(TimeTable& table, std::function<void()> showWindow);

    std::uint8_t CheckTimeTableYear(std::uint16_t year, bool showErrors) override;
    // The change dates of the row the last check found; all 0 when it found none.
    DstChangeDates LoadDstChangeDates() override;
    void ShowTimeManagement() override;

    TimeTable& table() { return table_; }

private:
    TimeTable& table_;
    std::function<void()> showWindow_;
};
