#pragma once
// The six-byte real of the records and the configuration file: byte 0 the exponent with
// bias 129 (0 means the value 0), bytes 1..5 a 39-bit mantissa, least significant byte
// first, with an implied leading 1, and the sign in the top bit of byte 5.
// Value = (-1)^sign × (1 + mantissa / 2^39) × 2^(exponent − 129).
#include <array>
#include <cstdint>

using SixByteReal = std::array<std::uint8_t, 6>;

// The value of six bytes. Every byte pattern has a value: an exponent byte of 0 is 0.0
// whatever the other bytes hold.
double SixByteRealToDouble(const std::uint8_t* bytes);
inline double SixByteRealToDouble(const SixByteReal& r) { return SixByteRealToDouble(r.data()); }

// The six bytes nearest to a value (the mantissa rounded half to even). Magnitudes
// below the smallest (2^-128) become 0; larger than the largest, and infinities, become
// the largest of that sign; NaN becomes 0.
SixByteReal DoubleToSixByteReal(double value);
void DoubleToSixByteReal(double value, std::uint8_t* bytes);

// A value rounded to six-byte precision, the way the program's typed constants and
// real variables hold it.
inline double RoundToSixByteReal(double value) { return SixByteRealToDouble(DoubleToSixByteReal(value)); }
