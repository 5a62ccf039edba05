// Reals written as w:d: exact halves to the even neighbour, never cut, no locale.
#include "core/number_text.h"

#include <QLocale>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One value v with its width w and decimals d, and the text expected, leading blanks included.
struct RealCase {
    double v;
    int w, d;
    const char* text;
};

TEST(FormatReal, WritesFixedPointRightAlignedAndRoundsExactHalvesToEven)
{
    // A tie needs a value that binary holds exactly: 579.5 lies between 579 and 580 and goes to
    // the even 580, while 578.5 goes down to 578.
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
    // Copied, because a later setlocale call may overwrite the string that the pointer leads to.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8"); // may not exist; the result must not care
    QLocale::setDefault(QLocale(QLocale::Czech));
    EXPECT_EQ(FormatReal(12.5, 6, 2), QStringLiteral(" 12.50"));
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(FormatReal(std::numeric_limits<double>::quiet_NaN(), 4, 1), QStringLiteral(" nan"));
    EXPECT_EQ(FormatReal(-std::numeric_limits<double>::infinity(), 2, 1), QStringLiteral("-inf"));
    // 309 digits before the point, the point and one decimal make 311; a width of 0 adds no
    // blanks.
    EXPECT_EQ(FormatReal(1.7e308, 0, 1).size(), 311);
}

// The quick way for ordinary values must give exactly the exact way's digits.
TEST(FormatReal, GivesTheExactDigitsForEveryKindOfValue)
{
    // The reference: std::to_chars rounds from the double's exact binary value.
    auto exact = [](double v, int d) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
        return std::string(buf, r.ptr);
    };
    std::vector<double> values;
    // Scaled currents as the records give them, sums, percentages.
    for (int primary : {1, 5, 40, 100, 150, 400, 600, 1000, 2500, 10000})
        for (int raw = 0; raw <= 800; ++raw) {
            values.push_back(raw * (0.00498 * primary) + 0.0299 * primary);
            values.push_back(raw * (0.00498 * primary));
            values.push_back(raw / double(primary) * 100.0);
        }
    // Exact halves and their neighbours, negative values, zeros of both signs, large ones.
    for (int i = -2000; i <= 2000; ++i) {
        // Eighths are exact in binary, so they give true ties: 0.5 with no decimals, 0.25 with
        // one, 0.125 with two. The neighbours from nextafter are no longer ties and must round to
        // their own side.
        const double h = i / 8.0;
        values.insert(values.end(), {h, std::nextafter(h, 1e9), std::nextafter(h, -1e9), i * 0.05, i * 0.005, i * 1e10});
    }
    values.insert(values.end(), {0.0, -0.0, -0.04, 1e14, 9.99e14, 1e15, 1e20, 12.95, 0.05, 0.15, 2.675});
    std::uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned overflow wraps, and the fixed seed gives the same values on every run.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits make a fraction from 0 up to but not including 1; the power of ten runs
        // from -4 to 9.
        values.push_back(double(seed >> 11) / double(1ULL << 53) * std::pow(10.0, int(seed % 14) - 4));
    }
    int checked = 0;
    for (double v : values)
        for (int d = 0; d <= 7; ++d) {
            char buf[400];
            const int n = FormatRealChars(buf, v, d);
            // The text is taken by the returned length, so the check needs no closing zero.
            ASSERT_EQ(std::string(buf, std::size_t(n)), exact(v, d)) << v << " with " << d << " decimals";
            ++checked;
        }
    // 24030 scaled, 24006 around the eighths, 11 single and 20000 random values, each with 8
    // counts of decimals, make 544376 checks.
    EXPECT_GT(checked, 500000);
}

TEST(RoundHalfEven, TakesHalvesToTheEvenNeighbourAndClamps)
{
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    EXPECT_EQ(RoundHalfEvenToInt(1e300), INT_MAX);
    EXPECT_EQ(RoundHalfEvenToInt(-1e300), INT_MIN);
    EXPECT_EQ(RoundHalfEvenToInt(std::nan("")), 0);
    // Cut toward zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(TruncateToInt(-2.9), -2);
    EXPECT_EQ(TruncateToInt(2.9), 2);
    EXPECT_EQ(TruncateToInt(1e20), INT_MAX);
}

} // namespace
