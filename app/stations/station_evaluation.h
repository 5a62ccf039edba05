#pragma once
// The rules of the station evaluation window without the window: its page (the record
// evaluation page with fixed Czech texts and the station window's look), the statistics
// panel that TABULKA puts in place of the diagrams, and the loading of a chosen station's
// last record with the stepping from station to station.
#include "evaluation/evaluation_paint.h"

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class dbfOXA;
namespace platform {
class Table;
}

// --- the page --------------------------------------------------------------------------

// The texts of the station window's page; with the statistics panel column 2 carries the
// panel's heading and column 3 none.
EvaluationTexts StationEvaluationTexts(bool statistics = false);

// The station window's look. With statistics the panel is drawn in place of boxes 6..13:
// its area reaches the drawing area's right and bottom (client width and height; on the
// printer the page layout's right edge and the bottom of box 13).
EvaluationLook StationEvaluationLook(bool statistics = false, int clientWidth = 0, int clientHeight = 0);

// The print footer's three lines.
std::array<QString, 3> StationPrintFooter(const QString& dataFolder, const QString& dataFileName, const QDate& today);
// The footer's pixel height on a printer of dpi dots per inch (its font is of size 30).
int StationFooterPixels(int dpi);

// --- the statistics panel --------------------------------------------------------------

// Figures of a record, in extended precision; what cannot be computed (no histogram
// samples) is empty.
struct StationStatistics {
    std::array<long double, 3> mean{};            // amperes, from the histogram classes 1..13
    long double meanSum = 0;
    std::optional<long double> measuredMean;      // K1 × RawSampleSum / HistogramSamples
    long double kiloAmpereHours = 0;              // K1 × RawSampleSum / 60000
    std::optional<long double> unmeasuredShare;   // percent of HistogramSamples
    std::int32_t unsupplied = 0, histogramSamples = 0, unmeasured = 0;
};
// K1 is the record's current scale (RecordCurrentScale).
StationStatistics ComputeStationStatistics(const DataRecord& r, double K1);

// The texts the panel writes, in the order drawn.
struct StationStatisticsTexts {
    std::array<QString, 3> mean;   // 6:1
    QString meanSum;               // 6:1
    QString measuredMean;          // 6:1, "---" without samples
    QString kiloAmpereHours;       // 11:3
    QString unsuppliedLine, samplesLine, unmeasuredLine;
};
StationStatisticsTexts FormatStationStatistics(const StationStatistics& s);

// The green panel's rectangle for a layout.
BoxRect StationStatisticsPanelRect(const BoxRectArray& boxes, bool printing, int clientWidth, int clientHeight);
// The panel's drawing at its two places in the page: the green area (after the
// background), and the means and the lines (in place of boxes 6..13).
void DrawStationStatisticsArea(EvaluationPainter& p, const BoxRect& panel);
void DrawStationStatistics(EvaluationPainter& p, const BoxRect& panel);

// --- stations and their records --------------------------------------------------------

// What the loading reads: the data file (its one record buffer), the index table and the
// aggregation window's chosen stations (rows 1..count), all read at each call.
struct StationSources {
    dbfOXA* data = nullptr;
    std::function<platform::Table*()> index;          // nullptr: no data file open
    std::function<int()> chosenCount;
    std::function<QString(int row)> chosenIdentification;
    std::function<void(const QString& text)> warn;    // a warning with OK
};

enum class StationLoad { Shown, NotFound, Unreadable };

// One station window's place among the chosen stations and what it shows.
class StationBrowse {
public:
    explicit StationBrowse(StationSources sources) : s_(std::move(sources)) {}

    // The last record of the station in row StationGridRow into the data file's current
    // record; ShownRecord points at it when it was read. An identification the index
    // table does not hold is warned about and nothing is loaded (ShownRecord nil, the data
    // file's chain as it was).
    StationLoad LoadStationRecord();

    // Id.dal / Id.pred against the count at this moment: true when the row moved and the
    // station was loaded; false when at the end (nothing moves).
    bool NextStation();
    bool PreviousStation();

    int chosenCount() const { return s_.chosenCount ? s_.chosenCount() : 0; }
    dbfOXA* data() const { return s_.data; }

    std::uint16_t StationGridRow = 0;
    DataRecord* ShownRecord = nullptr;
    StationLoad lastLoad = StationLoad::Unreadable;

private:
    StationSources s_;
};

// The station window's messages.
inline constexpr char kStationShowError[] = "CHYBA pri vyhodnoceni dat !\nData nemohou byt zobrazena !";
inline constexpr char kStationReadError[] = "CHYBA pri cteni dat !\nData nemohou byt zobrazena !";
