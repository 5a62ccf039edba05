// Reals written as w:d: exact halves to the even neighbour, never cut, no locale.
#include "core/number_text.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct RealCase {
    double v;
    // w is the least width, filled with blanks on the left; d is the number of digits after the
    // point.
    int w, d;
    const char* text;
};

TEST(FormatReal, WritesFixedPointRightAlignedAndRoundsExactHalvesToEven)
{
    // What counts is the stored double: 0.375 is an exact half at two digits and goes up to 0.38,
    // because 8 is even, while 1.25 at one digit goes down to 1.2.
    const RealCase cases[] = {
        {6.25, 4, 1, " 6.2"},      // exact half: to the even neighbour
        {6.35, 4, 1, " 6.3"},      // 6.35 is 6.3499999... in binary
        {6.75, 4, 1, " 6.8"},
        {0.125, 5, 2, " 0.12"},
        {0.375, 5, 2, " 0.38"},
        {0.2, 6, 1, "   0.2"},
        {0.8, 6, 1, "   0.8"},
        {1.25, 6, 1, "   1.2"},
        {579.5, 3, 0, "580"},
        {578.5, 3, 0, "578"},
        {2.5, 1, 0, "2"},
        {-2.5, 1, 0, "-2"},
        {123456.789, 4, 1, "123456.8"}, // wider than w: written whole
        {0.0, 7, 3, "  0.000"},
        {-1.5, 6, 1, "  -1.5"},
    };
    for (const RealCase& c : cases)
        EXPECT_EQ(FormatReal(c.v, c.w, c.d), QString::fromLatin1(c.text)) << c.v << ':' << c.w << ':' << c.d;
}

TEST(FormatReal, IgnoresTheLocaleAndSurvivesAnyValue)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale may overwrite the string that the pointer leads
    // to.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8"); // may not exist; the result must not care
    // Qt keeps a default locale apart from the C library's, so both are switched to one with a
    // decimal comma.
    QLocale::setDefault(QLocale(QLocale::Czech));
    EXPECT_EQ(FormatReal(12.5, 6, 2), QStringLiteral(" 12.50"));
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(FormatReal(std::numeric_limits<double>::quiet_NaN(), 4, 1), QStringLiteral(" nan"));
    EXPECT_EQ(FormatReal(-std::numeric_limits<double>::infinity(), 2, 1), QStringLiteral("-inf"));
    // 309 digits before the point, the point and one decimal make 311 characters.
    EXPECT_EQ(FormatReal(1.7e308, 0, 1).size(), 311);
}

TEST(RoundHalfEven, TakesHalvesToTheEvenNeighbourAndClamps)
{
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    // Values outside the int range are clamped before conversion, which would otherwise be
    // undefined; NaN has no nearer end and becomes 0.
    EXPECT_EQ(RoundHalfEvenToInt(1e300), INT_MAX);
    EXPECT_EQ(RoundHalfEvenToInt(-1e300), INT_MIN);
    EXPECT_EQ(RoundHalfEvenToInt(std::nan("")), 0);
    // Truncation goes towards zero, so -2.9 gives -2, where rounding would give -3.
    EXPECT_EQ(TruncateToInt(-2.9), -2);
    EXPECT_EQ(TruncateToInt(2.9), 2);
    EXPECT_EQ(TruncateToInt(1e20), INT_MAX);
}

} // namespace
