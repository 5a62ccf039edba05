/*
 * Turns measurement records into separated text columns. TextConversionHeaderGroups and
 * FormatRecordTextFields build parallel lists of groups, one from the language texts and one from
 * a record, and TextConversionLineBytes turns either list into the bytes of a line. Nothing checks
 * the two lists against each other: a field added, dropped or moved in one builder needs the same
 * change in the other, or the labels slide off their values. No state is kept between calls; the
 * header reads the language texts afresh each time.
 */
#include "store/text_conversion.h"

#include "core/calendar.h"
#include "core/language_texts.h"
#include "core/number_text.h"
#include "platform/cp1250.h"

namespace {

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// The width is a minimum: 1400 at width 7 gets three leading blanks, while a longer number is kept
// whole and pushes the rest of the line to the right.
QString integer(long long v, int width) { return QString::number(v).rightJustified(width, QLatin1Char(' ')); }

// Text already at or over the width comes back uncut, so blanks() is not asked for a negative
// count.
QString padRight(const QString& s, int width) { return s.size() >= width ? s : s + blanks(width - s.size()); }

// A raw phase value: Lo for 0, Hi above 254, otherwise K1 × raw + K0.
QString phaseValue(std::uint32_t raw, const CurrentScale& k, int width)
{
    // The words take the same width as a number, so a raw 0 at width 6 gives four blanks and "Lo"
    // and the next column stays in place.
    switch (ClassifyPhaseRaw(raw)) {
    case RawClass::Lo: return QStringLiteral("Lo").rightJustified(width, QLatin1Char(' '));
    case RawClass::Hi: return QStringLiteral("Hi").rightJustified(width, QLatin1Char(' '));
    case RawClass::InRange: break;
    }
    return FormatReal(k.PhaseAmperes(raw), width, 1);
}

// A raw sum value: Lo for 0, Hi above 782, otherwise K1 × raw.
QString sumValue(std::uint32_t raw, const CurrentScale& k, int width)
{
    switch (ClassifySumRaw(raw)) {
    case RawClass::Lo: return QStringLiteral("Lo").rightJustified(width, QLatin1Char(' '));
    case RawClass::Hi: return QStringLiteral("Hi").rightJustified(width, QLatin1Char(' '));
    case RawClass::InRange: break;
    }
    return FormatReal(k.SumAmperes(raw), width, 1);
}

// Column labels "<prefix>1 " .. "<prefix>9 ", "<prefix>10" .. : the number, then blanks
// to the prefix's length plus 2.
QString numberedLabel(const QString& prefix, int n) { return padRight(prefix + QString::number(n), prefix.size() + 2); }

// Collects the fields of one group and puts the separator after each, the last included, so groups
// can be joined with nothing between them. take() moves the text out, which is why every group is
// built in a fresh object and taken once.
class Group {
public:
    explicit Group(QChar sep) : sep_(sep) {}
    Group& operator<<(const QString& field)
    {
        text_ += field;
        text_ += sep_;
        return *this;
    }
    QString take() { return std::move(text_); }

private:
    QChar sep_;
    QString text_;
};

} // namespace

QStringList TextConversionHeaderGroups(QChar sep)
{
    QStringList groups;
    {
        Group g(sep);
        // The blanks are a fixed number added to each label, not padding to a width, so the length
        // of a language text decides how wide its heading becomes.
        g << lt(924) + blanks(8) << lt(925) << lt(926) << lt(927) + blanks(14) << lt(928) + blanks(14);
        groups << g.take();
    }
    const QString maxLabels[3] = {lt(929), lt(935), lt(936)};
    for (int p = 0; p < 3; ++p) {
        Group g(sep);
        g << maxLabels[p] + blanks(1) << lt(930) + blanks(16) << lt(931) << QStringLiteral("n MAX") << QStringLiteral("t MAX")
          << lt(934);
        groups << g.take();
    }
    {
        Group g(sep);
        g << lt(937) + blanks(1) << lt(930) + blanks(16) << lt(934);
        groups << g.take();
    }
    // Thirteen numbered classes and the open last one, ">", stand over the 14 histogram values of
    // a phase. Only the first group has the extra label for the sample count, as in the record
    // line.
    for (int p = 1; p <= 3; ++p) {
        Group g(sep);
        if (p == 1)
            g << lt(938);
        const QString prefix = QStringLiteral("Hi%1.").arg(p);
        for (int c = 1; c <= 13; ++c)
            g << numberedLabel(prefix, c);
        g << prefix + QStringLiteral("> ");
        groups << g.take();
    }
    {
        Group g(sep);
        g << lt(981) + blanks(2) << lt(982);
        groups << g.take();
    }
    for (int row = 1; row <= 3; ++row) {
        Group g(sep);
        const QString prefix = QStringLiteral("DD%1.").arg(row);
        for (int s = 1; s <= 25; ++s)
            g << numberedLabel(prefix, s);
        groups << g.take();
    }
    {
        // The leading label belongs to the shift flag that opens this group in the record line;
        // the next group is built the same way.
        Group g(sep);
        g << lt(1058) + blanks(1);
        for (int s = 1; s <= 25; ++s)
            g << numberedLabel(QStringLiteral("DDS."), s);
        groups << g.take();
    }
    {
        Group g(sep);
        g << lt(1084);
        for (int s = 1; s <= 25; ++s)
            g << numberedLabel(QStringLiteral("DDSa."), s);
        groups << g.take();
    }
    {
        Group g(sep);
        g << lt(1110) + blanks(42);
        groups << g.take();
    }
    return groups;
}

QStringList FormatRecordTextFields(const DataRecord& r, QChar sep)
{
    // The scale is worked out once from this record and used for every current in its line, so
    // records with different scales can follow each other in one file.
    const CurrentScale k = CurrentScale::ForRecord(r);
    QStringList groups;
    {
        Group g(sep);
        g << padRight(r.Identification(), 20) << integer(r.SerialNumber(), 7) << integer(r.PrimaryCurrent(), 6)
          << FormatPackedDateTime(r.PeriodStart(), 5) << FormatPackedDateTime(r.PeriodEnd(), 5);
        groups << g.take();
    }
    // The instantaneous sum collects the phases: in range their amperes, above the range
    // a value that marks the sum as Hi, 0 nothing.
    constexpr double kHiMark = 1000000;
    double instantaneousSum = 0;
    // Besides writing the phase groups, the loop prepares the sum for the group after it. Phases
    // of 120.0, 80.5 and 99.5 A give 300.0; with the third one Hi the total is 1000200.5, which
    // reaches kHiMark and is written as Hi. Three Lo phases leave 0, written as Lo.
    for (int p = 1; p <= 3; ++p) {
        Group g(sep);
        // A record without a stored duration gets five blanks, not a missing field, so the fields
        // after it keep their numbers.
        g << phaseValue(r.PhaseMaximum(p), k, 6) << FormatPackedDateTime(r.PhaseMaximumTime(p), 5)
          << integer(r.PhaseInfluence(p), 5) << integer(r.PhaseMaximumMinutes(p), 5)
          << (r.hasPhaseMaximumDuration() ? integer(r.PhaseMaximumDuration(p), 5) : blanks(5));
        const std::uint16_t raw = r.InstantaneousCurrent(p);
        g << phaseValue(raw, k, 11);
        switch (ClassifyPhaseRaw(raw)) {
        case RawClass::Lo: break;
        case RawClass::Hi: instantaneousSum += kHiMark; break;
        case RawClass::InRange: instantaneousSum += k.PhaseAmperes(raw); break;
        }
        groups << g.take();
    }
    {
        Group g(sep);
        g << sumValue(r.SumMaximum(), k, 6) << FormatPackedDateTime(r.SumMaximumTime(), 5);
        if (instantaneousSum <= 0)
            g << QStringLiteral("Lo").rightJustified(11, QLatin1Char(' '));
        else if (instantaneousSum >= kHiMark)
            g << QStringLiteral("Hi").rightJustified(11, QLatin1Char(' '));
        else
            g << FormatReal(instantaneousSum, 11, 1);
        groups << g.take();
    }
    const std::int32_t samples = r.HistogramSamples();
    // Dividing by 1 when there are no samples avoids a division by zero. Otherwise each class
    // becomes its share in percent: 5000 of 20000 samples give 25.0.
    const double n = samples == 0 ? 1.0 : double(samples);
    for (int p = 1; p <= 3; ++p) {
        Group g(sep);
        if (p == 1)
            g << integer(samples, 12);
        for (int c = 1; c <= 14; ++c)
            g << FormatReal(r.PhaseHistogram(p, c) / n * 100.0, 6, 1);
        groups << g.take();
    }
    {
        Group g(sep);
        // Flags are written as -1 for set and 0 for clear, padded to equal length so that either
        // value fills the column: five characters here, nine for the two shift flags below.
        g << FormatPackedDateTime(r.DailyDiagramDate(), 2)
          << ((r.RecordStatusBits() & rsDiagramDayWinter) ? QStringLiteral("   -1") : QStringLiteral("    0"));
        groups << g.take();
    }
    for (int row = 1; row <= 3; ++row) {
        Group g(sep);
        for (int s = 1; s <= 25; ++s)
            g << phaseValue(r.DailyDiagram(row, s), k, 6);
        groups << g.take();
    }
    {
        // Rows 4 and 5 of the diagram hold sums, so they go through sumValue with its higher
        // limit, not phaseValue. Row 5 is one character wider because its label prefix "DDSa." is
        // one longer than "DDS.".
        Group g(sep);
        g << (r.SumMaximumShift() != 0 ? QStringLiteral("       -1") : QStringLiteral("        0"));
        for (int s = 1; s <= 25; ++s)
            g << sumValue(r.DailyDiagram(4, s), k, 6);
        groups << g.take();
    }
    {
        Group g(sep);
        g << (r.SumActualShift() != 0 ? QStringLiteral("       -1") : QStringLiteral("        0"));
        for (int s = 1; s <= 25; ++s)
            g << sumValue(r.DailyDiagram(5, s), k, 7);
        groups << g.take();
    }
    {
        Group g(sep);
        g << padRight(r.Note(), 50);
        groups << g.take();
    }
    return groups;
}

QByteArray TextConversionLineBytes(const QStringList& groups)
{
    // The groups already end in separators, hence the empty joiner. The line end is added after
    // the conversion, as plain bytes.
    QByteArray line = platform::toCp1250(groups.join(QString()));
    line += "\r\n";
    return line;
}
