#pragma once
// Real numbers as the program writes them in windows, reports and text files: fixed point
// "w:d", d decimals, right-aligned with blanks to at least w characters and never cut.
// The value is taken to d decimals by its exact binary value, an exact half going to the
// even neighbour (6.25 with one decimal is "6.2", 0.125 with two is "0.12"). The decimal
// mark is always '.', whatever the locale.
#include <QByteArray>
#include <QString>

// w:d of v. d of 0 writes a whole number, rounded the same way. Not-a-number and the
// infinities are written as "nan", "inf" and "-inf", padded the same way.
QString FormatReal(double v, int width, int decimals);
// The same text appended to out as ASCII bytes, for writers of many lines.
void AppendReal(QByteArray& out, double v, int width, int decimals);
// The digits of v with decimals decimals (not padded) into buf, which holds 400
// characters; their number.
int FormatRealChars(char* buf, double v, int decimals);

// A real taken to the nearest whole number, a half to the even neighbour, and clamped to
// the range of the result type first (not-a-number gives 0): safe on any stored value.
long long RoundHalfEven(double v);
int RoundHalfEvenToInt(double v);
// A real cut toward zero, clamped the same way.
int TruncateToInt(double v);
