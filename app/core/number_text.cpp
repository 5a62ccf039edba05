#include "core/number_text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

int FormatRealChars(char* buf, double v, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 60)
        decimals = 60;
    if (std::isnan(v)) {
        std::memcpy(buf, "nan", 3);
        return 3;
    }
    if (std::isinf(v)) {
        std::memcpy(buf, v < 0 ? "-inf" : "inf", v < 0 ? 4 : 3);
        return v < 0 ? 4 : 3;
    }
    // Most values are far from a half of the last decimal: scaled and rounded in double
    // they give the same digits as the exact value. Values near a half (where the scaling
    // itself may have rounded) and large ones go the exact way: to_chars with a precision
    // rounds by the exact value, ties to even, and knows no locale.
    if (decimals <= 6) {
        static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        const double x = std::fabs(v) * kScale[decimals];
        if (x < 1e15) {
            const double f = x - std::floor(x);
            if (std::fabs(f - 0.5) > x * 1e-15 + 1e-300) {
                auto r = static_cast<std::uint64_t>(std::nearbyint(x));
                char digits[24];
                int n = 0;
                do {
                    digits[n++] = char('0' + r % 10);
                    r /= 10;
                } while (r != 0 || n <= decimals);
                char* p = buf;
                if (std::signbit(v))
                    *p++ = '-';
                for (int i = n - 1; i >= 0; --i) {
                    *p++ = digits[i];
                    if (i == decimals && decimals > 0)
                        *p++ = '.';
                }
                return int(p - buf);
            }
        }
    }
    const auto r = std::to_chars(buf, buf + 400, v, std::chars_format::fixed, decimals);
    return int(r.ptr - buf);
}

void AppendReal(QByteArray& out, double v, int width, int decimals)
{
    char buf[400];
    const int n = FormatRealChars(buf, v, decimals);
    if (n < width)
        out.append(qsizetype(width - n), ' ');
    out.append(buf, n);
}

QString FormatReal(double v, int width, int decimals)
{
    QByteArray b;
    AppendReal(b, v, width, decimals);
    return QString::fromLatin1(b);
}

long long RoundHalfEven(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2e18)
        return LLONG_MAX;
    if (v <= -9.2e18)
        return LLONG_MIN;
    return static_cast<long long>(std::nearbyint(v)); // default rounding: to nearest, ties to even
}

int RoundHalfEvenToInt(double v)
{
    const long long r = RoundHalfEven(v);
    return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : int(r);
}

int TruncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}
