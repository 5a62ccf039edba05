/*
 * Turns one record into the texts of the measured-values window and lays the same texts out as
 * lines for the printer. SetFixedLabels and LoadTexts put in the title cells, Fill writes the
 * values with one CurrentScale taken from the record, and PrintLines reads the stored texts
 * without going back to the record. A printout therefore shows the last fill, whatever has
 * happened to the record since. The label methods belong before a fill, because Fill replaces some
 * title cells to suit the reference current.
 */
#include "evaluation/measured_values_table.h"

#include "core/calendar.h"
#include "core/language_texts.h"
#include "core/number_text.h"
#include "core/qt_translation.h"
#include "platform/clock.h"

#include <QLocale>

namespace {

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// A phase value in amperes, or its out-of-range text ("Lo" for 0, "Hi" above the limit).
QString phaseText(std::uint32_t raw, const CurrentScale& k, int width, const char* hi)
{
    // The out-of-range texts carry their own blanks and ignore width, so the caller picks a "Hi"
    // text for its column; "Lo" is the same everywhere.
    switch (ClassifyPhaseRaw(raw)) {
    case RawClass::Lo:
        return QStringLiteral("   Lo");
    case RawClass::Hi:
        return QLatin1String(hi);
    case RawClass::InRange:
        break;
    }
    return FormatReal(k.PhaseAmperes(raw), width, 1);
}

} // namespace

QString TodayShortDate() { return UserDateLocale().toString(platform::appClock().now().date(), QLocale::ShortFormat); }

// ------------------------------------------------------------------ printed lines

void PrintLineBuilder::add(const QString& text, bool bold)
{
    // An empty text must not make a run: a line without runs stands for an empty line, and an
    // empty run of the other style would split neighbours that can be joined.
    if (text.isEmpty())
        return;
    if (!line_.empty() && line_.back().bold == bold)
        line_.back().text += text;
    else
        line_.push_back(PrintRun{text, bold});
}

void PrintLineBuilder::WritePaddedText(const QString& text, int width, bool withMargin, bool bold)
{
    if (withMargin)
        add(blanks(PrintMarginBlanks), bold);
    add(text, bold);
    // With width 4, "10.0" gets one blank and "-" gets four, so both take 5 characters. A longer
    // text is neither cut nor followed by a blank, so it touches the next cell and shifts the rest
    // of the line. The margin does not count towards the width.
    if (text.size() <= width)
        add(blanks(width + 1 - int(text.size())), bold);
}

PrintLine PrintLineBuilder::take()
{
    // The swap leaves line_ empty, so the next line can start at once, and a take with nothing
    // added gives an empty line.
    PrintLine l;
    l.swap(line_);
    return l;
}

// ------------------------------------------------------------------ fixed labels and texts

void MeasuredValuesTable::setClassLabels()
{
    // From class 2 on the label is the upper limit alone, padded to four characters: class 2 (10
    // to 20 %) is "  20" and class 13 is " 130". Column 14 is not a class of this kind and gets
    // its title in LoadTexts.
    Histograms[0][1] = QStringLiteral("0-10");
    for (int c = 2; c <= 13; ++c)
        Histograms[0][std::size_t(c)] = QStringLiteral("%1").arg(c * 10, 4);
}

void MeasuredValuesTable::SetFixedLabels()
{
    Histograms[0][0] = QStringLiteral("[%]");
    setClassLabels();
    // Hour h stands in row h + 1, so "0-1" is row 2 and "23-24" is row 25. Rows 1 and 26 take the
    // one value that falls before or after the 24 hours, depending on the column's shift in
    // fillDiagrams.
    Diagrams[1][0] = QStringLiteral("-");
    for (int h = 1; h <= 24; ++h)
        Diagrams[std::size_t(h + 1)][0] = QStringLiteral("%1-%2").arg(h - 1).arg(h);
    Diagrams[26][0] = QStringLiteral("+");
}

void MeasuredValuesTable::LoadTexts()
{
    for (int r = 1; r <= 4; ++r)
        Maxima[std::size_t(r)][0] = ltSeq(1305, 4, r - 1);
    // The title of column 6 lasts only until the next fill, where fillHeader overwrites it with
    // the base of the percentages.
    for (int c = 1; c <= 7; ++c)
        Maxima[0][std::size_t(c)] = ltSeq(1309, 7, c - 1);
    // Both grids take their row titles from 1305 on; the histograms have no sum row, so they ask
    // for three instead of four.
    for (int r = 1; r <= 3; ++r)
        Histograms[std::size_t(r)][0] = ltSeq(1305, 3, r - 1);
    Histograms[0][14] = lt(1316);
    Diagrams[27][0] = lt(1317);
    Diagrams[0][0] = lt(1318);
    for (int c = 1; c <= 5; ++c)
        Diagrams[0][std::size_t(c)] = ltSeq(1319, 5, c - 1);
}

// ------------------------------------------------------------------ the fill

void MeasuredValuesTable::Fill(const DataRecord& r, const MeasuredValuesSettings& s)
{
    // All pages convert raw values with this one scale. The steps write separate cells and none
    // reads what another wrote, so the content does not depend on their order.
    const CurrentScale k = CurrentScale::ForRecord(r);
    fillHeader(r, s, k);
    fillMaxima(r, s, k);
    fillHistograms(r);
    fillDiagrams(r, s, k);
    fillCapturedCurrents(r, s, k);
}

void MeasuredValuesTable::fillHeader(const DataRecord& r, const MeasuredValuesSettings& s, const CurrentScale& k)
{
    // Only the value 1 switches the reference current or the divided sums on, while any value but
    // 0 switches the service mode on.
    const bool reference = s.useReferenceCurrent == 1;
    // The lines are appended, so without the clear each fill would add to those of the last one.
    HeaderLines.clear();
    HeaderLines << lt(1286) + QLatin1Char(' ') + r.Identification();
    HeaderLines << lt(1287) + QLatin1Char(' ') + QString::number(r.SerialNumber());
    QString primary = lt(1288) + QLatin1Char(' ') + QString::number(r.PrimaryCurrent()) + QStringLiteral(" [A]");
    if (reference)
        primary += QStringLiteral(" , Ijm : ") + QString::number(RoundHalfEven(s.referenceCurrent)) + QStringLiteral(" [A]");
    // The cut at 60 characters takes from the end, so the reference current suffers first.
    HeaderLines << primary.left(60);
    HeaderLines << lt(1289) + QLatin1Char(' ') + FormatPackedDateTime(r.PeriodStart(), 0) + QStringLiteral(" / ")
                       + FormatPackedDateTime(r.PeriodEnd(), 0);
    HeaderLines << lt(1290) + QLatin1Char(' ') + FormatPackedDateTime(r.DailyDiagramDate(), 1);
    HeaderLines << lt(1291) + QLatin1Char(' ') + r.Note();
    HeaderLines << lt(1292) + QLatin1Char(' ') + s.dataFilePath;
    HeaderLines << lt(1293) + QLatin1Char(' ') + s.today;
    if (s.thirdSums == 1)
        HeaderLines << lt(1294);
    if (s.serviceMode != 0)
        fillServiceLines(r, k);

    // The class limits in percent of the reference current; without a usable reference
    // current (none, or 0 A) the plain class labels.
    Maxima[0][6] = reference ? lt(1314) : QStringLiteral("% Ipri");
    // The limits are percentages of the primary current, converted to the reference current: with
    // 200 A primary and 160 A reference, class 4 becomes 40 * 200 / 160 = 50 and class 5 becomes
    // 62.5, rounded half to even to 62. The other branch has to write the plain labels again,
    // because an earlier fill may have left converted ones.
    if (reference && s.referenceCurrent != 0) {
        for (int c = 1; c <= 13; ++c)
            Histograms[0][std::size_t(c)] =
                QString::number(RoundHalfEven(c * 10.0 * r.PrimaryCurrent() / s.referenceCurrent));
    } else {
        setClassLabels();
    }
}

long long HistogramPhaseMean(const DataRecord& r, int phase)
{
    double n = 0;
    double sum = 0;
    for (int c = 1; c <= 13; ++c) {
        // Each class counts with its middle in percent of the primary current, 5 for class 1 and
        // 25 for class 3. At 200 A, 30 samples in class 1 of which 10 are unmeasured and 20 in
        // class 3 give n = 40 and sum = 20 * 5 + 20 * 25 = 600, so the mean is 600 * 200 / 4000 =
        // 30 A. Class 14 is left out.
        double h = r.PhaseHistogram(phase, c);
        if (c == 1)
            h -= r.UnmeasuredSamples();
        n += h;
        sum += h * ((c - 1) * 10 + 5);
    }
    // n is 0 without samples and falls below 0 when more samples are unmeasured than counted; both
    // end here, before the division.
    if (!(n > 0))
        return 0;
    return RoundHalfEven(sum * r.PrimaryCurrent() / (n * 100));
}

void MeasuredValuesTable::fillServiceLines(const DataRecord& r, const CurrentScale& k)
{
    HeaderLines << QString(39, QLatin1Char('-'));
    HeaderLines << lt(1295) + QLatin1Char(' ');
    HeaderLines << lt(1296) + QLatin1Char(' ') + QString::number(r.RecordOrigin());
    // Adds the phase means after each was rounded to whole amperes, so the total can differ
    // slightly from a mean of the unrounded values.
    double means = 0;
    for (int p = 1; p <= 3; ++p)
        means += double(HistogramPhaseMean(r, p));
    // Ampere-minutes divided by 60 * 1000 give kiloampere-hours: 1200000 is shown as 20 kAh.
    const double charge = k.ChargeAmpereMinutes(r);
    HeaderLines << QStringLiteral("AMPERHODINY SUMA : ") + FormatReal(charge / 60000, 11, 3) + QStringLiteral(" [kAh]");
    // Without samples the divisor is 1, which avoids a division by zero.
    const double m = r.HistogramSamples() == 0 ? 1.0 : double(r.HistogramSamples());
    HeaderLines << QStringLiteral("PRUMERNA HODNOTA : ") + FormatReal(charge / m, 11, 1) + QStringLiteral(" [A] ")
                       + QStringLiteral(" z Hi ") + FormatReal(means, 11, 1) + QStringLiteral(" [A]");
    HeaderLines << QStringLiteral("Celkovy pocet vzorku bez napajeni : ") + QString::number(r.UnsuppliedSamples());
}

void MeasuredValuesTable::fillMaxima(const DataRecord& r, const MeasuredValuesSettings& s, const CurrentScale& k)
{
    const bool reference = s.useReferenceCurrent == 1;
    // The base of column 6 follows the same switch as its title in fillHeader; if only one of them
    // changed, the title would name the wrong base. A phase maximum of 150 A on a base of 200 A
    // gives 75.
    const double base = reference ? s.referenceCurrent : double(r.PrimaryCurrent());
    for (int p = 1; p <= 3; ++p) {
        auto& row = Maxima[std::size_t(p)];
        const std::uint16_t v = r.PhaseMaximum(p);
        row[1] = phaseText(v, k, 6, "    Hi");
        row[2] = FormatPackedDateTime(r.PhaseMaximumTime(p), 3);
        row[3] = QString::number(r.PhaseInfluence(p));
        row[4] = QString::number(r.PhaseMaximumMinutes(p));
        row[5] = r.hasPhaseMaximumDuration() ? QString::number(r.PhaseMaximumDuration(p)) : QStringLiteral("-");
        // A percentage of nothing (a primary or reference current of 0) has no value.
        if (ClassifyPhaseRaw(v) != RawClass::InRange || base == 0)
            row[6] = QStringLiteral("---");
        else
            row[6] = QString::number(RoundHalfEven(k.PhaseAmperes(v) / base * 100));
        const std::uint16_t i = r.InstantaneousCurrent(p);
        row[7] = phaseText(i, k, 7, "   Hi");
    }

    auto& sum = Maxima[4];
    switch (ClassifySumRaw(r.SumMaximum())) {
    case RawClass::Lo:
        sum[1] = QStringLiteral("   Lo");
        break;
    case RawClass::Hi:
        sum[1] = QStringLiteral("    Hi");
        break;
    case RawClass::InRange:
        sum[1] = FormatReal(k.SumAmperes(r.SumMaximum()), 6, 1);
        break;
    }
    sum[2] = FormatPackedDateTime(r.SumMaximumTime(), 3);
    double a = 0;
    // A phase out of range above adds 1000000, which lifts the total to the limit tested below, so
    // one such phase makes the whole sum "Hi". Phases at 0 add nothing, and three of them give
    // "Lo".
    for (int p = 1; p <= 3; ++p) {
        const std::uint16_t i = r.InstantaneousCurrent(p);
        if (i >= 255)
            a += 1000000;
        else if (i > 0)
            a += k.PhaseAmperes(i);
    }
    if (!(a > 0))
        sum[7] = QStringLiteral("   Lo  ");
    else if (a >= 1000000)
        sum[7] = QStringLiteral("   Hi  ");
    else
        sum[7] = FormatReal(a, 7, 1);
}

void MeasuredValuesTable::fillHistograms(const DataRecord& r)
{
    HistogramSamplesText = QString::number(r.HistogramSamples());
    const double n = r.HistogramSamples() == 0 ? 1.0 : double(r.HistogramSamples());
    UnmeasuredSamplesText = QString::number(r.UnmeasuredSamples()) + QLatin1Char(',')
                            + FormatReal(r.UnmeasuredSamples() / n * 100, 4, 1) + QLatin1Char('%');
    for (int p = 1; p <= 3; ++p)
        for (int c = 1; c <= 14; ++c) {
            QString t = FormatReal(r.PhaseHistogram(p, c) / n * 100, 4, 1);
            // A full 100 % comes out as "100.0", five characters for a column of four, so the
            // point and the decimal are dropped and "100" remains. "99.9" fits and stays.
            if (t.size() > 4) {
                const qsizetype dot = t.indexOf(QLatin1Char('.'));
                if (dot >= 0)
                    t.remove(dot, 2);
            }
            Histograms[std::size_t(p)][std::size_t(c)] = t;
        }
}

void MeasuredValuesTable::fillDiagrams(const DataRecord& r, const MeasuredValuesSettings& s, const CurrentScale& k)
{
    const bool third = s.thirdSums == 1;
    DiagramCaption = lt(1303) + QLatin1Char(' ') + FormatPackedDateTime(r.DailyDiagramDate(), 4)
                     + (third ? lt(1301) : lt(1302) + QLatin1Char(' ')) + FormatPackedDateTime(r.SumMaximumTime(), 4)
                     + lt(1304) + QLatin1Char(' ') + FormatPackedDateTime(r.PeriodEnd(), 3);
    // Each column fills only 25 of the rows 1 to 26, so one of these two stays unwritten. Without
    // the clear it would keep the value of an earlier record whose column was shifted the other
    // way.
    for (int c = 1; c <= 5; ++c) {
        Diagrams[1][std::size_t(c)].clear();
        Diagrams[26][std::size_t(c)].clear();
    }
    for (int c = 1; c <= 5; ++c) {
        const bool phase = c <= 3;
        const bool shifted = r.dailyDiagramRowShifted(c);
        double total = 0;
        for (int j = 1; j <= 25; ++j) {
            const std::uint16_t v = r.DailyDiagram(c, j);
            QString t;
            if (v == 0)
                t = QStringLiteral("   Lo");
            else if (v >= (phase ? 255 : 783))
                t = QStringLiteral("   Hi");
            else if (phase)
                t = FormatReal(k.PhaseAmperes(v), 7, 1);
            else
                t = FormatReal(third ? k.SumAmperes(v) / 3 : k.SumAmperes(v), 7, 1);
            // The shift is decided for each column: a shifted one puts values 1 to 25 into rows 1
            // to 25, any other into rows 2 to 26. The mean thus leaves out value 1 of a shifted
            // column and value 25 of the others.
            const int row = shifted ? j : j + 1;
            Diagrams[std::size_t(row)][std::size_t(c)] = t;
            // The mean over the 24 hour rows 2 to 25; values beyond "Hi" count as they are.
            if (row >= 2 && row <= 25)
                total += phase ? k.PhaseAmperes(v) : k.SumAmperes(v);
        }
        // Either way exactly 24 values were added. The total holds undivided sums even when the
        // cells show thirds, so the division by 3 follows here: 90 A in every hour gives cells and
        // a mean of 30.0.
        double mean = total / 24;
        if (!phase && third)
            mean /= 3;
        Diagrams[27][std::size_t(c)] = FormatReal(mean, 7, 1);
    }
}

void MeasuredValuesTable::fillCapturedCurrents(const DataRecord& r, const MeasuredValuesSettings& s,
                                               const CurrentScale& k)
{
    // The currents appear only when all conditions hold together: service mode, a serial number
    // above 1000000 (itself excluded) or from 30000 to 39999 (both included), and no instantaneous
    // current in any phase.
    const std::int32_t serial = r.SerialNumber();
    CapturedCurrentsShown = s.serviceMode != 0 && (serial > 1000000 || (serial >= 30000 && serial <= 39999))
                            && r.InstantaneousCurrent(1) == 0 && r.InstantaneousCurrent(2) == 0
                            && r.InstantaneousCurrent(3) == 0;
    // The old texts stay in CapturedCurrents, so a reader has to test CapturedCurrentsShown first,
    // as PrintLines does.
    if (!CapturedCurrentsShown)
        return;
    for (int p = 1; p <= 3; ++p)
        CapturedCurrents[std::size_t(p - 1)] =
            QStringLiteral("I%1 = ").arg(p) + phaseText(r.CapturedCurrent(p), k, 6, "    Hi");
}

// ------------------------------------------------------------------ the printout

std::vector<PrintLine> MeasuredValuesTable::PrintLines() const
{
    const QString margin = blanks(PrintMarginBlanks);
    std::vector<PrintLine> lines;
    PrintLineBuilder b;
    // Closes the line built so far; called with nothing added, it gives an empty line, as in the
    // two calls that follow.
    auto end = [&] { lines.push_back(b.take()); };

    end();
    end();
    b.add(margin + lt(1324), true);
    end();
    for (const QString& l : HeaderLines) {
        b.add(margin + l, false);
        end();
    }
    end();

    b.add(margin + lt(1325), true);
    end();
    // Six blanks and the margin that comes with column 1 make 11 characters, as many as the margin
    // and the padded row title take in the rows below (5 + 6). Column 2 is wider because it holds
    // date and time.
    b.add(blanks(6), true);
    for (int c = 1; c <= 7; ++c)
        b.WritePaddedText(Maxima[0][std::size_t(c)], c == 2 ? 22 : 7, c == 1, true);
    end();
    for (int r = 1; r <= 4; ++r) {
        const auto& row = Maxima[std::size_t(r)];
        b.WritePaddedText(row[0], 5, true, true);
        for (int c = 1; c <= 7; ++c)
            b.WritePaddedText(row[std::size_t(c)], c == 2 ? 22 : 7, false, false);
        end();
    }

    if (CapturedCurrentsShown) {
        end();
        b.add(margin + QStringLiteral("Zachycene proudy [A]:") + CapturedCurrents[0], false);
        end();
        // The 21 blanks are the length of the caption in the line above, which lines the three
        // currents up.
        b.add(margin + blanks(21) + CapturedCurrents[1], false);
        end();
        b.add(margin + blanks(21) + CapturedCurrents[2], false);
        end();
    }

    b.add(margin + lt(1326), true);
    end();
    for (int r = 0; r < HistogramRows; ++r) {
        for (int c = 0; c < HistogramColumns; ++c)
            b.WritePaddedText(Histograms[std::size_t(r)][std::size_t(c)], 4, c == 0, r == 0 || c == 0);
        end();
    }

    b.add(margin + lt(1327), true);
    end();
    b.add(margin + DiagramCaption, false);
    end();
    for (int r = 0; r < DiagramRows; ++r) {
        for (int c = 0; c < DiagramColumns; ++c)
            b.WritePaddedText(Diagrams[std::size_t(r)][std::size_t(c)], 7, c == 0, r == 0 || c == 0);
        end();
    }
    return lines;
}
