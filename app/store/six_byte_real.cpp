#include "store/six_byte_real.h"

#include <bit>
#include <cmath>

namespace {
constexpr std::uint64_t kMantissaOne = std::uint64_t(1) << 39;
}

double SixByteRealToDouble(const std::uint8_t* b)
{
    if (b[0] == 0)
        return 0.0;
    const std::uint64_t mantissa = std::uint64_t(b[1]) | std::uint64_t(b[2]) << 8 | std::uint64_t(b[3]) << 16
        | std::uint64_t(b[4]) << 24 | std::uint64_t(b[5] & 0x7f) << 32;
    // (1 + m / 2^39) × 2^(e − 129) is a normal double for every exponent byte e of 1 to 255:
    // its 39 fraction bits go to the top of the double's 52 and the exponent is rebiased.
    const std::uint64_t bits = (std::uint64_t(b[5] & 0x80) << 56) | (std::uint64_t(b[0]) - 129 + 1023) << 52
        | mantissa << 13;
    return std::bit_cast<double>(bits);
}

void DoubleToSixByteReal(double value, std::uint8_t* b)
{
    for (int i = 0; i < 6; ++i)
        b[i] = 0;
    if (std::isnan(value) || value == 0.0)
        return;
    const bool negative = std::signbit(value);
    int exponent = 0;
    std::uint64_t mantissa = 0; // 39 bits below the implied 1
    if (std::isinf(value)) {
        exponent = 255;
        mantissa = kMantissaOne - 1;
    } else {
        int e2 = 0;
        const double f = std::frexp(std::fabs(value), &e2); // |value| = f × 2^e2, f in [0.5, 1)
        // (1 + m / 2^39) × 2^(e2 − 1): the biased exponent is e2 + 128.
        exponent = e2 + 128;
        const double scaled = std::ldexp(f, 40); // in [2^39, 2^40)
        std::uint64_t whole = std::uint64_t(std::nearbyint(scaled)); // half to even (default mode)
        if (whole == 2 * kMantissaOne) { // rounded up to the next power of two
            whole = kMantissaOne;
            ++exponent;
        }
        mantissa = whole - kMantissaOne;
        if (exponent < 1)
            return; // below the smallest magnitude: 0
        if (exponent > 255) {
            exponent = 255;
            mantissa = kMantissaOne - 1;
        }
    }
    b[0] = std::uint8_t(exponent);
    for (int i = 0; i < 5; ++i)
        b[1 + i] = std::uint8_t(mantissa >> (8 * i));
    b[5] = std::uint8_t((b[5] & 0x7f) | (negative ? 0x80 : 0));
}

SixByteReal DoubleToSixByteReal(double value)
{
    SixByteReal r{};
    DoubleToSixByteReal(value, r.data());
    return r;
}
