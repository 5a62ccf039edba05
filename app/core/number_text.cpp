#include "core/number_text.h"

#include <charconv>
#include <climits>
#include <cmath>

QString FormatReal(double v, int width, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    QString text;
    if (std::isnan(v)) {
        text = QStringLiteral("nan");
    } else if (std::isinf(v)) {
        text = v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    } else {
        // to_chars with a precision rounds by the exact value, ties to even, and knows no
        // locale. 309 digits before the point and the decimals fit.
        char buf[400];
        if (decimals > 60)
            decimals = 60;
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        text = QString::fromLatin1(buf, int(r.ptr - buf));
    }
    return text.rightJustified(width, QLatin1Char(' '));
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
