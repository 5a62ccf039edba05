#include "store/text_conversion.h"

#include "core/calendar.h"
#include "core/language_texts.h"
#include "core/number_text.h"
#include "platform/cp1250.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Text already at or over the width comes back uncut, so blanks() is not asked for a negative
// count.
QString padRight(const QString& s, int width) { return s.size() >= width ? s : s + blanks(width - s.size()); }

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

namespace {

// The amperes of the raw values a record can show, as text, for one primary current: K1
// and K0 follow from it alone, and the same few primary currents come back record after
// record, so each value is formatted once. Filled as the values come.
class AmpereTexts {
public:
    static constexpr int Phases = PhaseRawLimit + 1; // raw 1 .. PhaseRawLimit
    static constexpr int Sums = SumRawLimit + 1;     // raw 1 .. SumRawLimit
    static constexpr int Longest = 23;               // longer texts are not kept

    // The text of PhaseAmperes(raw) (sum false) or SumAmperes(raw) (sum true); raw in range.
    std::string_view text(const CurrentScale& k, std::uint32_t raw, bool sum)
    {
        Text& t = sum ? sums_[raw] : phases_[raw];
        if (t.length == 0) {
            char buf[400];
            const int n = FormatRealChars(buf, sum ? k.SumAmperes(raw) : k.PhaseAmperes(raw), 1);
            if (n > Longest) {
                overflow_.assign(buf, std::size_t(n));
                return overflow_;
            }
            std::memcpy(t.bytes, buf, std::size_t(n));
            t.length = std::uint8_t(n);
        }
        return {t.bytes, t.length};
    }

    // The texts of a primary current; 64 are kept (some 1.6 MB), then they start anew.
    static AmpereTexts& of(std::uint16_t primaryCurrent)
    {
        thread_local std::unordered_map<std::uint16_t, std::unique_ptr<AmpereTexts>> kept;
        auto it = kept.find(primaryCurrent);
        if (it == kept.end()) {
            if (kept.size() >= 64)
                kept.clear();
            it = kept.emplace(primaryCurrent, std::make_unique<AmpereTexts>()).first;
        }
        return *it->second;
    }

private:
    struct Text {
        char bytes[Longest];
        std::uint8_t length = 0; // 0: not formatted yet (a formatted real has 3 bytes or more)
    };
    Text phases_[Phases];
    Text sums_[Sums];
    std::string overflow_;
};

// The shares of a histogram's counts in per cent, as text, for one number of samples:
// the counts of a period are small numbers, and the same numbers of samples come back
// record after record. Filled as the counts come; counts from Kept on are not kept.
class ShareTexts {
public:
    static constexpr std::uint32_t Kept = 1024;
    static constexpr int Longest = 23;

    // The text of count / n × 100 (n the samples, 1 for none), for a count below Kept.
    std::string_view text(std::uint32_t count, double n)
    {
        if (count >= texts_.size())
            texts_.resize(std::max<std::size_t>(count + 1, std::min<std::size_t>(Kept, texts_.size() * 2)));
        Text& t = texts_[count];
        if (t.length == 0) {
            const std::string_view f = format(count, n);
            if (f.size() > std::size_t(Longest))
                return f;
            std::memcpy(t.bytes, f.data(), f.size());
            t.length = std::uint8_t(f.size());
        }
        return {t.bytes, t.length};
    }

    // The texts of a number of samples; 256 are kept (at most some 6 MB), then they start
    // anew.
    static ShareTexts& of(std::int32_t samples)
    {
        thread_local std::unordered_map<std::int32_t, std::unique_ptr<ShareTexts>> kept;
        auto it = kept.find(samples);
        if (it == kept.end()) {
            if (kept.size() >= 256)
                kept.clear();
            it = kept.emplace(samples, std::make_unique<ShareTexts>()).first;
        }
        return *it->second;
    }

private:
    std::string_view format(std::uint32_t count, double n)
    {
        const int length = FormatRealChars(overflow_, count / n * 100.0, 1);
        return {overflow_, std::size_t(length)};
    }
    struct Text {
        char bytes[Longest];
        std::uint8_t length = 0; // 0: not formatted yet
    };
    std::vector<Text> texts_;
    char overflow_[400];
};

// A record line written as the file's bytes onto the end of out: every field followed by
// the separator; the ends of the groups (from where the line began) noted for those who
// want the groups apart. The bytes are gathered here and go to out in a few pieces.
class LineBytes {
public:
    LineBytes(QByteArray& out, char sep, std::vector<qsizetype>* groupEnds)
        : out_(out), start_(out.size()), sep_(sep), ends_(groupEnds)
    {
    }
    ~LineBytes() { flush(); }

    void integer(long long v, int width)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        shortOrField(buf, int(r.ptr - buf), width);
    }
    void real(double v, int width)
    {
        char buf[400];
        shortOrField(buf, FormatRealChars(buf, v, 1), width);
    }
    // A text whose bytes can be read 16 at a time when it is no longer (the kept texts).
    void text(std::string_view t, int width) { shortOrField(t.data(), int(t.size()), width); }
    // "Lo" or "Hi" right-aligned to width.
    void mark(bool hi, int width)
    {
        static constexpr char Lo[Short] = {'L', 'o'};
        static constexpr char Hi[Short] = {'H', 'i'};
        shortOrField(hi ? Hi : Lo, 2, width);
    }
    void literal(const char* text) { field(text, int(std::strlen(text)), 0); }
    void dateTime(PackedDateTime p, int layout)
    {
        thread_local QByteArray scratch;
        scratch.resize(0);
        AppendPackedDateTime(scratch, p, layout);
        field(scratch.constData(), int(scratch.size()), 0);
    }
    void blanks(int n) { field("", 0, n); }
    // A text of the record (a length byte, then up to capacity bytes) padded with blanks
    // on the right to width, a longer one in full, as its cp1250 bytes. Plain ASCII,
    // which cp1250 maps to itself, goes as it stands.
    void recordText(const DataRecord& r, std::size_t offset, int capacity, int width)
    {
        const std::uint8_t* b = r.data() + offset;
        const int n = std::min<int>(b[0], capacity);
        bool ascii = true;
        for (int i = 1; i <= n && ascii; ++i)
            ascii = b[i] < 0x80;
        if (ascii)
            return field(reinterpret_cast<const char*>(b + 1), n, 0, n < width ? width - n : 0);
        const QByteArray t = platform::toCp1250(offset == DataRecord::ofNote ? r.Note() : r.Identification());
        const int m = int(t.size());
        field(t.constData(), m, 0, m < width ? width - m : 0);
    }
    void endGroup()
    {
        if (ends_)
            ends_->push_back(out_.size() + qsizetype(used_) - start_);
    }

private:
    static constexpr int Short = 16;
    static constexpr std::size_t Slack = 2 * Short;

    // A field of at most Short bytes in a width of at most Short, from Short readable bytes
    // at p: by fixed copies, the bytes after it written over by the next; else field().
    void shortOrField(const char* p, int n, int width)
    {
        if (n > Short || width > Short || used_ + Slack + 1 > sizeof bytes_)
            return field(p, n, width);
        static constexpr char Blanks[Short + 1] = "                ";
        const int pad = n < width ? width - n : 0;
        char* d = bytes_ + used_;
        std::memcpy(d, Blanks, Short);
        std::memcpy(d + pad, p, Short);
        d[pad + n] = sep_;
        used_ += std::size_t(pad + n + 1);
    }

    // Right-aligned to width (or followed by trail blanks), never cut.
    void field(const char* p, int n, int width, int trail = 0)
    {
        const int pad = n < width ? width - n : 0;
        const std::size_t size = std::size_t(pad) + std::size_t(n) + std::size_t(trail) + 1;
        if (used_ + size > sizeof bytes_) {
            flush();
            if (size > sizeof bytes_) {
                out_.append(pad, ' ');
                out_.append(p, n);
                out_.append(trail, ' ');
                out_ += sep_;
                return;
            }
        }
        char* d = bytes_ + used_;
        std::memset(d, ' ', std::size_t(pad));
        std::memcpy(d + pad, p, std::size_t(n));
        std::memset(d + pad + n, ' ', std::size_t(trail));
        d[pad + n + trail] = sep_;
        used_ += size;
    }
    void flush()
    {
        out_.append(bytes_, qsizetype(used_));
        used_ = 0;
    }
    char bytes_[4096];
    std::size_t used_ = 0;
    QByteArray& out_;
    qsizetype start_;
    char sep_;
    std::vector<qsizetype>* ends_;
};

// A raw phase value: Lo for 0, Hi from 255 on, otherwise K1 × raw + K0.
void phaseValue(LineBytes& line, std::uint32_t raw, const CurrentScale& k, AmpereTexts& texts, int width)
{
    switch (ClassifyPhaseRaw(raw)) {
    case RawClass::Lo: return line.mark(false, width);
    case RawClass::Hi: return line.mark(true, width);
    case RawClass::InRange: break;
    }
    line.text(texts.text(k, raw, false), width);
}

// A raw sum value: Lo for 0, Hi from 783 on, otherwise K1 × raw.
void sumValue(LineBytes& line, std::uint32_t raw, const CurrentScale& k, AmpereTexts& texts, int width)
{
    switch (ClassifySumRaw(raw)) {
    case RawClass::Lo: return line.mark(false, width);
    case RawClass::Hi: return line.mark(true, width);
    case RawClass::InRange: break;
    }
    line.text(texts.text(k, raw, true), width);
}

char separatorByte(QChar sep)
{
    const QByteArray b = platform::toCp1250(QString(sep));
    return b.isEmpty() ? ',' : b[0];
}

void formatRecord(const DataRecord& r, char sep, QByteArray& out, std::vector<qsizetype>* groupEnds)
{
    const CurrentScale k = CurrentScale::ForRecord(r);
    AmpereTexts& texts = AmpereTexts::of(r.PrimaryCurrent());
    LineBytes line(out, sep, groupEnds);

    line.recordText(r, DataRecord::ofIdentification, DataRecord::IdentificationCapacity, 20);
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
        phaseValue(line, r.PhaseMaximum(p), k, texts, 6);
        line.dateTime(r.PhaseMaximumTime(p), 5);
        line.integer(r.PhaseInfluence(p), 5);
        line.integer(r.PhaseMaximumMinutes(p), 5);
        if (r.hasPhaseMaximumDuration())
            line.integer(r.PhaseMaximumDuration(p), 5);
        else
            line.blanks(5);
        const std::uint16_t raw = r.InstantaneousCurrent(p);
        phaseValue(line, raw, k, texts, 11);
        switch (ClassifyPhaseRaw(raw)) {
        case RawClass::Lo: break;
        case RawClass::Hi: instantaneousSum += kHiMark; break;
        case RawClass::InRange: instantaneousSum += k.PhaseAmperes(raw); break;
        }
        line.endGroup();
    }

    sumValue(line, r.SumMaximum(), k, texts, 6);
    line.dateTime(r.SumMaximumTime(), 5);
    if (instantaneousSum <= 0)
        line.mark(false, 11);
    else if (instantaneousSum >= kHiMark)
        line.mark(true, 11);
    else
        line.real(instantaneousSum, 11);
    line.endGroup();

    const std::int32_t samples = r.HistogramSamples();
    const double n = samples == 0 ? 1.0 : double(samples);
    ShareTexts& shares = ShareTexts::of(samples);
    for (int p = 1; p <= 3; ++p) {
        if (p == 1)
            line.integer(samples, 12);
        for (int c = 1; c <= 14; ++c) {
            const double count = r.PhaseHistogram(p, c);
            if (count >= 0 && count < ShareTexts::Kept && !std::signbit(count) && count == std::floor(count))
                line.text(shares.text(std::uint32_t(count), n), 6);
            else
                line.real(count / n * 100.0, 6);
        }
        line.endGroup();
    }

    line.dateTime(r.DailyDiagramDate(), 2);
    line.literal((r.RecordStatusBits() & rsDiagramDayWinter) ? "   -1" : "    0");
    line.endGroup();

    for (int row = 1; row <= 3; ++row) {
        for (int slot = 1; slot <= 25; ++slot)
            phaseValue(line, r.DailyDiagram(row, slot), k, texts, 6);
        line.endGroup();
    }

    // The sum rows' shift bytes are read as the windows read them: only 1 is a shift.
    line.literal(r.dailyDiagramRowShifted(4) ? "       -1" : "        0");
    for (int slot = 1; slot <= 25; ++slot)
        sumValue(line, r.DailyDiagram(4, slot), k, texts, 6);
    line.endGroup();

    line.literal(r.dailyDiagramRowShifted(5) ? "       -1" : "        0");
    for (int slot = 1; slot <= 25; ++slot)
        sumValue(line, r.DailyDiagram(5, slot), k, texts, 7);
    line.endGroup();

    line.recordText(r, DataRecord::ofNote, DataRecord::NoteCapacity, 50);
    line.endGroup();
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
    // The groups already end in separators, hence the empty joiner. The line end is added after
    // the conversion, as plain bytes.
    QByteArray line = platform::toCp1250(groups.join(QString()));
    line += "\r\n";
    return line;
}
