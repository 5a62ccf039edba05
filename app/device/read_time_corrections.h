#pragma once
// Read-time corrections of a freshly decoded record. Device clocks run on summer time all
// year: every stamp of the record that falls into the winter-time part of its year is
// moved back one hour, by the change dates of that year's row of the summer/winter time
// table, and the record is marked with what was moved. Old devices that do not know
// 29 February get the stamps after February of a leap year moved back one day.
#include "device/time_table.h"
#include "store/data_record.h"

#include <cstdint>

// The change dates of one year's row of the time table.
struct DstChangeDates {
    std::uint16_t Denletni = 0;   // day of the change to summer time
    std::uint16_t Mesicletni = 0; // its month
    std::uint16_t Denzimni = 0;   // day of the change to winter time
    std::uint16_t Mesiczimni = 0; // its month
};

// The summer/winter time table as the device operations use it: the year check, which
// leaves the table on the year's row, the change dates of that row, and the time
// management window shown modally so that the user can complete the table.
class DstTimeTable {
public:
    virtual ~DstTimeTable() = default;
    // Checks the year's row (0: the current year), showing its errors when asked; returns
    // YearCheckFlags (YearCheckValue, time_table.h) and leaves the table on the row when
    // there is one.
    virtual std::uint8_t CheckTimeTableYear(std::uint16_t year, bool showErrors) = 0;
    // The change dates of the row the last check found.
    virtual DstChangeDates LoadDstChangeDates() = 0;
    // Shows the time management window modally.
    virtual void ShowTimeManagement() = 0;
};

// The summer rule on one stamp (all comparisons unsigned): summer when
// Ms < M < Mw, or M = Ms and D > Ds, or M = Mw and D < Dw, or on the summer change day
// from 02:00, or on the winter change day before 01:00.
bool IsSummerTime(const DateTimeParts& stamp, const DstChangeDates& dates);

// Serial numbers of the devices that do not know 29 February.
constexpr std::int32_t FirstLeapBlindSerial = 1;
constexpr std::int32_t LastLeapBlindSerial = 1250;

// Corrects the record in place: the winter shift of PeriodEnd, PeriodStart, the three
// phase-maximum times and the sum-maximum time (DailyDiagramDate is only marked), with
// RecordStatusBits 0x80, 0x40, 0x20, 0x08, 0x04, 0x02, SumActualShift and SumMaximumShift;
// then the leap-day fix by deviceLeapFlag and the record's serial number. With ask (a
// record read from a device by the read command) the year check of PeriodEnd shows its
// errors, and years missing from the table are asked about: Yes shows the time management
// window and starts again, No keeps the stamps of those years as they are. The caller has
// cleared the marks.
void CorrectReadTimes(DataRecord& record, bool ask, DstTimeTable& table, std::uint8_t deviceLeapFlag);
