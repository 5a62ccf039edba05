#pragma once
// Packed date-times for tests to compare with, packed by kronlib itself.
#include "kronlib.h"

#include <cstdint>

namespace testsupport {

inline PackedDateTime packed(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    const DateTimeParts p{std::uint16_t(year), std::uint16_t(month), std::uint16_t(day),
                          std::uint16_t(hour), std::uint16_t(minute), std::uint16_t(second)};
    PackedDateTime r = 0;
    MPACKTIME(&p, &r);
    return r;
}

} // namespace testsupport
