#pragma once
// The lines of the time-flags window (TZVK1): which times of a record the read-time
// corrections moved from summer to winter time, and which daily diagrams therefore start
// one slot later.
#include "store/data_record.h"

#include <QString>
#include <array>

inline constexpr int TimeFlagLineCount = 7;

// Line i: text 1429 + i, a blank, then text 1427 (yes) or 1428 (no), each cut to 80
// characters, by bits 0x80, 0x40, 0x20, 0x08, 0x04, 0x02 of RecordStatusBits and by
// SumMaximumShift = 1.
std::array<QString, TimeFlagLineCount> TimeFlagLines(const DataRecord& r);
