/*
 * Supplies the station evaluation window with its texts and layout, computes and draws a
 * statistics panel, and steps through the chosen stations. The layout carries callbacks that the
 * painter runs while drawing; in the statistics variant they fill the panel area and then compute,
 * format and draw the figures of the record in view. StationBrowse looks up the identification of
 * the current grid row in the index, takes the ends of its record chain from there and reads the
 * last record. Its result is kept in ShownRecord and lastLoad, which are reset at the start of
 * each load.
 */
#include "stations/station_evaluation.h"

#include "evaluation/evaluation_canvas.h"

#include "core/number_text.h"
#include "platform/table.h"
#include "store/data_file.h"

#include <QDate>
#include <algorithm>

// --- the page ----------------------------------------------------------------------------

EvaluationTexts StationEvaluationTexts(bool statistics)
{
    EvaluationTexts t;
    t.heading1 = QStringLiteral("MAXIMA [A]");
    if (statistics) {
        t.heading2 = QStringLiteral("Z Histogramu F1,F2,F3") + QString(17, QLatin1Char(' '));
    } else {
        t.heading2 = QStringLiteral("Histogramy F1,F2,F3| DD Suma Akt");
        t.heading3 = QStringLiteral("Denni diagramy F1,F2,F3| DD Suma MAX");
    }
    t.phaseMaximum = QStringLiteral("F");
    t.sumMaximum = QStringLiteral("Suma");
    t.influence = QStringLiteral("Ovliv    : ");
    t.emptyHistogram = QStringLiteral("NEMERENO !");
    t.phaseTitle = QStringLiteral("f");
    t.axisReference = t.axisPrimary = QStringLiteral("%Ijm");
    t.sumMaximumDay = QStringLiteral("Suma");
    t.sumMaximumDayThird = QStringLiteral("1/3Sumy");
    t.endDay = QStringLiteral("Suma Akt.");
    t.endDayThird = QStringLiteral("1/3Sumy Akt.");
    t.phaseSum = QStringLiteral("Soucet f1+2+3");
    t.endDayCrossed = QStringLiteral("Stary");
    t.phasesTitle = QStringLiteral("f1, f2, f3");
    t.identification = QStringLiteral("Identifikace");
    t.period = QStringLiteral("Od / do");
    t.note = QStringLiteral("Poznamka");
    t.current = t.currentReference = QStringLiteral("Primar");
    t.diagramDate = QStringLiteral("Dat.DD");
    t.serial = QStringLiteral("v.c.OXA");
    t.position = QStringLiteral("Zaznam");
    return t;
}

EvaluationLook StationEvaluationLook(bool statistics, int clientWidth, int clientHeight)
{
    EvaluationLook l;
    l.fixedColumns = true;
    l.backgroundBoxesOnly = true;
    l.nMaxAbove = 60;
    l.nMaxOffset = 46;
    l.tMaxAbove = 75;
    l.tMaxOffset = 59;
    l.histogramWhenOverfull = true;
    l.histogramInset = 10;
    l.plainClassLabels = true;
    l.phaseRowsOwnScale = true;
    l.dailyInset = 10;
    l.smallHourLabels = true;
    l.panel = InfoPanelPlaces{73, 293, 338, 413, 468};
    if (statistics) {
        // Width and height are copied into the lambda, so the look stays usable after this
        // function returns but keeps the client size it was made with; after a resize it has to be
        // built again. The box rectangles and the printing flag are read from the painter at each
        // drawing.
        auto panel = [clientWidth, clientHeight](const EvaluationPainter& p) {
            return StationStatisticsPanelRect(p.BoxRects, p.view().PrintingFlag != 0, clientWidth, clientHeight);
        };
        // Both callbacks take their rectangle from the same lambda, so the filled area and the
        // texts placed on it cannot drift apart.
        l.afterBackground = [panel](EvaluationPainter& p) { DrawStationStatisticsArea(p, panel(p)); };
        l.columns23 = [panel](EvaluationPainter& p) { DrawStationStatistics(p, panel(p)); };
    }
    return l;
}

// The folder and the file name are joined as given, so a separator between them has to be part of
// dataFolder. The first of the three texts is empty.
std::array<QString, 3> StationPrintFooter(const QString& dataFolder, const QString& dataFileName, const QDate& today)
{
    return {QString(), QStringLiteral("Soubor dat :") + dataFolder + dataFileName,
            QStringLiteral("Datum tisku : ") + today.toString(QStringLiteral("dd.MM.yyyy"))};
}

// 30/72 of an inch in pixels, rounded to the nearest by adding half the divisor: at 100 dpi, 3036
// / 72 gives 42. A dpi of zero or less counts as 1, and the result is at least 1.
int StationFooterPixels(int dpi) { return std::max(1, (30 * std::max(dpi, 1) + 36) / 72); }

// --- the statistics panel ----------------------------------------------------------------

StationStatistics ComputeStationStatistics(const DataRecord& r, double K1)
{
    StationStatistics s;
    const long double P = r.PrimaryCurrent();
    for (int p = 1; p <= 3; ++p) {
        long double N = 0, W = 0;
        for (int c = 1; c <= 13; ++c) {
            const long double h = r.PhaseHistogram(p, c);
            N += h;
            // Class c counts with the middle of its ten percent range: 5 for class 1, 15 for class
            // 2, 125 for class 13. With P = 200, three samples in class 1 and one in class 3, W is
            // 40 and N is 4, so the mean is 40 * 200 / 400 = 20.
            W += h * ((c - 1) * 10 + 5);
        }
        // An empty histogram gives a mean of 0 instead of a division by zero, and so adds nothing
        // to the sum of the means.
        s.mean[std::size_t(p - 1)] = N > 0 ? W * P / (N * 100) : 0;
        s.meanSum += s.mean[std::size_t(p - 1)];
    }
    s.unsupplied = r.UnsuppliedSamples();
    s.histogramSamples = r.HistogramSamples();
    s.unmeasured = r.UnmeasuredSamples();
    const long double charge = static_cast<long double>(K1) * r.RawSampleSum();
    s.kiloAmpereHours = charge / 60000;
    // Without histogram samples both values stay unset, which FormatStationStatistics shows as
    // "---"; a 0 would look like a measured result. A charge of 120000 over 600 samples gives a
    // mean of 200.
    if (s.histogramSamples != 0) {
        s.measuredMean = charge / s.histogramSamples;
        s.unmeasuredShare = static_cast<long double>(s.unmeasured) / s.histogramSamples * 100;
    }
    return s;
}

// The panel's number formats are all set here. The values are narrowed from long double to double
// only at this point, after the arithmetic is done.
StationStatisticsTexts FormatStationStatistics(const StationStatistics& s)
{
    auto f = [](long double v, int w, int d) { return FormatReal(double(v), w, d); };
    const QString none = QStringLiteral("---");
    StationStatisticsTexts t;
    for (std::size_t p = 0; p < 3; ++p)
        t.mean[p] = f(s.mean[p], 6, 1);
    t.meanSum = f(s.meanSum, 6, 1);
    t.measuredMean = s.measuredMean ? f(*s.measuredMean, 6, 1) : none;
    t.kiloAmpereHours = f(s.kiloAmpereHours, 11, 3);
    t.unsuppliedLine = QStringLiteral("Celkovy poc. vz. bez napajeni : ") + QString::number(s.unsupplied);
    t.samplesLine = QStringLiteral("Celkovy pocet vzorku HI : ") + QString::number(s.histogramSamples);
    t.unmeasuredLine = QStringLiteral("Nemereno vzorku : ") + QString::number(s.unmeasured) + QStringLiteral(", ") +
                       (s.unmeasuredShare ? f(*s.unmeasuredShare, 4, 1) + QLatin1Char('%') : none);
    return t;
}

// Starts just inside box 10. In print it ends at box 13, because the client size describes the
// window and not the page; on screen it reaches to the client edges.
BoxRect StationStatisticsPanelRect(const BoxRectArray& b, bool printing, int clientWidth, int clientHeight)
{
    BoxRect r;
    r.left = b[10].left + 2;
    r.top = b[10].top + 2;
    if (printing) {
        r.right = b[13].right - 4;
        r.bottom = b[13].bottom - 2;
    } else {
        r.right = clientWidth - 4;
        r.bottom = clientHeight - 2;
    }
    return r;
}

// Only fills the area. It runs as the afterBackground callback, apart from the texts, which
// DrawStationStatistics puts on top.
void DrawStationStatisticsArea(EvaluationPainter& p, const BoxRect& panel) { p.DrawBox(1, Lime, Lime, Lime, panel); }

void DrawStationStatistics(EvaluationPainter& p, const BoxRect& panel)
{
    EvaluationCanvas& c = p.canvas();
    // The view may hold no record, for instance when a station could not be loaded; the figures
    // are then left out, though the area is still filled by its own callback.
    const EvaluationView& v = p.view();
    if (!v.record)
        return;
    const StationStatisticsTexts t = FormatStationStatistics(ComputeStationStatistics(*v.record, p.scale.RecordCurrentScale));
    const QRgb bg = p.background();
    const QString fromHistogram = QStringLiteral("prum z Hi [A]");

    // Boxes 6 to 8 take the means of phases 1 to 3, so box k shows t.mean[k - 6]. Box 9 has no
    // phase of its own: it shows the sum of the means and, below it, the measured mean.
    for (int k = 6; k <= 9; ++k) {
        const BoxRect& b = p.BoxRects[std::size_t(k)];
        p.DrawBox(4, bg, White, Grey, b);
        c.textOut(b.left + 5, b.top + 2, fromHistogram);
        p.DrawLabelBox(b.left + 100, b.top + 2, 50, White, k < 9 ? t.mean[std::size_t(k - 6)] : t.meanSum);
        if (k == 9) {
            c.setBrush(v.buttonFace);
            c.textOut(b.left + 5, b.top + 20, QStringLiteral("prum namer[A]"));
            p.DrawLabelBox(b.left + 100, b.top + 20, 50, White, t.measuredMean);
        }
    }

    const int L = panel.left;
    const int T = panel.top;
    c.setBrush(v.buttonFace);
    c.textOut(L + 5, T + 2, QStringLiteral("Amperhodiny suma [kAh]:"));
    p.DrawLabelBox(L + 165, T + 2, 60, White, t.kiloAmpereHours);
    c.setBrush(v.buttonFace);
    c.textOut(L + 5, T + 20, t.unsuppliedLine);
    c.textOut(L + 5, T + 38, t.samplesLine);
    c.textOut(L + 5, T + 56, t.unmeasuredLine);
}

// --- stations and their records ----------------------------------------------------------

StationLoad StationBrowse::LoadStationRecord()
{
    ShownRecord = nullptr;
    lastLoad = StationLoad::Unreadable;
    if (!s_.data)
        return lastLoad;
    dbfOXA& d = *s_.data;
    const QString id = s_.chosenIdentification ? s_.chosenIdentification(StationGridRow) : QString();
    platform::Table* index = s_.index ? s_.index() : nullptr;
    // A missing or closed index ends the same way as an unknown identification. The search uses
    // the first 20 characters, while the warning names the whole text.
    if (!index || !index->isOpen() || !index->findKey({id.left(20)})) {
        // Another station's record is never shown in its place: nothing is loaded.
        if (s_.warn)
            s_.warn(QStringLiteral("Identifikace ") + id + QStringLiteral(" nenalezena !"));
        lastLoad = StationLoad::NotFound;
        return lastLoad;
    }
    d.ChainIdentification = index->value(QStringLiteral("Identifikace")).toString();
    d.FirstRecord = index->value(QStringLiteral("Prvni")).toInt();
    d.LastRecord = index->value(QStringLiteral("Posledni")).toInt();
    d.ChainCount = index->value(QStringLiteral("Celkem")).toInt();
    // The chain fields above are set before this read, so that the data file object already
    // describes the new station's chain when the record is fetched.
    d.ReadLinked(d.LastRecord);
    if (d.Status == 0 || d.Status == dfEmpty) {
        // ShownRecord points into the data file object and owns nothing: a later read into
        // CurrentRecord changes what it shows. A Status of dfEmpty is accepted like 0.
        ShownRecord = &d.CurrentRecord;
        lastLoad = StationLoad::Shown;
    }
    d.CurrentRecordNumber = d.LastRecord;
    // The last record is the one read, so its position equals the chain's count. The clamp keeps
    // the 16-bit field from wrapping: 70000 becomes 65535 and a negative count 0.
    d.ChainPosition = std::uint16_t(std::clamp<std::int32_t>(d.ChainCount, 0, 0xFFFF));
    return lastLoad;
}

// Returns whether the row moved, not whether the record could be read; lastLoad tells that. On the
// last chosen station nothing is reloaded.
bool StationBrowse::NextStation()
{
    if (StationGridRow >= chosenCount())
        return false;
    ++StationGridRow;
    LoadStationRecord();
    return true;
}

bool StationBrowse::PreviousStation()
{
    // Chosen stations start at row 1, so the step back stops there and does not reach the header
    // row.
    if (StationGridRow <= 1)
        return false;
    --StationGridRow;
    LoadStationRecord();
    return true;
}
