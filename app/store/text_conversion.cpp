#include "store/text_conversion.h"

#include "core/calendar.h"
#include "core/language_texts.h"
#include "core/number_text.h"
#include "platform/cp1250.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

QString padRight(const QString& s, int width) { return s.size() >= width ? s : s + blanks(width - s.size()); }

// Column labels "<prefix>1 " .. "<prefix>9 ", "<prefix>10" .. : the number, then blanks
// to the prefix's length plus 2.
QString numberedLabel(const QString& prefix, int n) { return padRight(prefix + QString::number(n), prefix.size() + 2); }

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

namespace {

// A record line built as the file's bytes: every field followed by the separator; the
// ends of the groups noted for those who want the groups apart.
class LineBytes {
public:
    LineBytes(char sep, std::vector<qsizetype>* groupEnds) : sep_(sep), ends_(groupEnds) { line_.reserve(4096); }

    void integer(long long v, int width)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        field(buf, int(r.ptr - buf), width);
    }
    void real(double v, int width)
    {
        char buf[400];
        field(buf, FormatRealChars(buf, v, 1), width);
    }
    // "Lo" or "Hi" right-aligned to width.
    void mark(const char* loHi, int width) { field(loHi, 2, width); }
    void literal(const char* text) { field(text, int(std::strlen(text)), 0); }
    void dateTime(PackedDateTime p, int layout)
    {
        QByteArray b;
        AppendPackedDateTime(b, p, layout);
        field(b.constData(), int(b.size()), 0);
    }
    void blanks(int n) { field("", 0, n); }
    // A text padded with blanks on the right to width, a longer one in full.
    void text(const QString& s, int width)
    {
        const QByteArray b = platform::toCp1250(s);
        line_.append(b.constData(), std::size_t(b.size()));
        if (b.size() < width)
            line_.append(std::size_t(width - b.size()), ' ');
        line_ += sep_;
    }
    void endGroup()
    {
        if (ends_)
            ends_->push_back(qsizetype(line_.size()));
    }
    const std::string& bytes() const { return line_; }

private:
    // Right-aligned to width, never cut.
    void field(const char* p, int n, int width)
    {
        if (n < width)
            line_.append(std::size_t(width - n), ' ');
        line_.append(p, std::size_t(n));
        line_ += sep_;
    }
    std::string line_;
    char sep_;
    std::vector<qsizetype>* ends_;
};

// A raw phase value: Lo for 0, Hi from 255 on, otherwise K1 × raw + K0.
void phaseValue(LineBytes& line, std::uint32_t raw, const CurrentScale& k, int width)
{
    switch (ClassifyPhaseRaw(raw)) {
    case RawClass::Lo: return line.mark("Lo", width);
    case RawClass::Hi: return line.mark("Hi", width);
    case RawClass::InRange: break;
    }
    line.real(k.PhaseAmperes(raw), width);
}

// A raw sum value: Lo for 0, Hi from 783 on, otherwise K1 × raw.
void sumValue(LineBytes& line, std::uint32_t raw, const CurrentScale& k, int width)
{
    switch (ClassifySumRaw(raw)) {
    case RawClass::Lo: return line.mark("Lo", width);
    case RawClass::Hi: return line.mark("Hi", width);
    case RawClass::InRange: break;
    }
    line.real(k.SumAmperes(raw), width);
}

char separatorByte(QChar sep)
{
    const QByteArray b = platform::toCp1250(QString(sep));
    return b.isEmpty() ? ',' : b[0];
}

void formatRecord(const DataRecord& r, char sep, QByteArray& out, std::vector<qsizetype>* groupEnds)
{
    const CurrentScale k = CurrentScale::ForRecord(r);
    LineBytes line(sep, groupEnds);

    line.text(r.Identification(), 20);
    line.integer(r.SerialNumber(), 7);
    line.integer(r.PrimaryCurrent(), 6);
    line.dateTime(r.PeriodStart(), 5);
    line.dateTime(r.PeriodEnd(), 5);
    line.endGroup();

    // The instantaneous sum collects the phases: in range their amperes, from 255 on a
    // value that marks the sum as Hi, 0 nothing.
    constexpr double kHiMark = 1000000;
    double instantaneousSum = 0;
    for (int p = 1; p <= 3; ++p) {
        phaseValue(line, r.PhaseMaximum(p), k, 6);
        line.dateTime(r.PhaseMaximumTime(p), 5);
        line.integer(r.PhaseInfluence(p), 5);
        line.integer(r.PhaseMaximumMinutes(p), 5);
        if (r.hasPhaseMaximumDuration())
            line.integer(r.PhaseMaximumDuration(p), 5);
        else
            line.blanks(5);
        const std::uint16_t raw = r.InstantaneousCurrent(p);
        phaseValue(line, raw, k, 11);
        switch (ClassifyPhaseRaw(raw)) {
        case RawClass::Lo: break;
        case RawClass::Hi: instantaneousSum += kHiMark; break;
        case RawClass::InRange: instantaneousSum += k.PhaseAmperes(raw); break;
        }
        line.endGroup();
    }

    sumValue(line, r.SumMaximum(), k, 6);
    line.dateTime(r.SumMaximumTime(), 5);
    if (instantaneousSum <= 0)
        line.mark("Lo", 11);
    else if (instantaneousSum >= kHiMark)
        line.mark("Hi", 11);
    else
        line.real(instantaneousSum, 11);
    line.endGroup();

    const std::int32_t samples = r.HistogramSamples();
    const double n = samples == 0 ? 1.0 : double(samples);
    for (int p = 1; p <= 3; ++p) {
        if (p == 1)
            line.integer(samples, 12);
        for (int c = 1; c <= 14; ++c)
            line.real(r.PhaseHistogram(p, c) / n * 100.0, 6);
        line.endGroup();
    }

    line.dateTime(r.DailyDiagramDate(), 2);
    line.literal((r.RecordStatusBits() & rsDiagramDayWinter) ? "   -1" : "    0");
    line.endGroup();

    for (int row = 1; row <= 3; ++row) {
        for (int slot = 1; slot <= 25; ++slot)
            phaseValue(line, r.DailyDiagram(row, slot), k, 6);
        line.endGroup();
    }

    line.literal(r.SumMaximumShift() != 0 ? "       -1" : "        0");
    for (int slot = 1; slot <= 25; ++slot)
        sumValue(line, r.DailyDiagram(4, slot), k, 6);
    line.endGroup();

    line.literal(r.SumActualShift() != 0 ? "       -1" : "        0");
    for (int slot = 1; slot <= 25; ++slot)
        sumValue(line, r.DailyDiagram(5, slot), k, 7);
    line.endGroup();

    line.text(r.Note(), 50);
    line.endGroup();
    out.append(line.bytes().data(), qsizetype(line.bytes().size()));
}

} // namespace

QStringList FormatRecordTextFields(const DataRecord& r, QChar sep)
{
    QByteArray bytes;
    std::vector<qsizetype> ends;
    formatRecord(r, separatorByte(sep), bytes, &ends);
    QStringList groups;
    qsizetype from = 0;
    for (qsizetype end : ends) {
        groups << platform::fromCp1250(QByteArrayView(bytes).sliced(from, end - from));
        from = end;
    }
    return groups;
}

void AppendRecordTextLine(QByteArray& out, const DataRecord& r, QChar sep)
{
    formatRecord(r, separatorByte(sep), out, nullptr);
    out += "\r\n";
}

QByteArray TextConversionLineBytes(const QStringList& groups)
{
    QByteArray line = platform::toCp1250(groups.join(QString()));
    line += "\r\n";
    return line;
}
