#pragma once
// What the measured-values table (Tvistab) shows of one record, and its printout, without
// the window: the header lines, the three grids with their title row 0 and title column 0,
// the labels of the pages and whether the captured currents are shown. The window copies
// this content into its controls; the print reads the content, title cells included.
//
// A fill writes every cell it owns and leaves the others as they are (the sum row's
// columns 3 to 6 of the maxima), so the content lives as long as the window and keeps the
// last fill. The record is only read.
#include "platform/printer.h"
#include "store/data_record.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

// What the fill takes from outside the record: the record evaluation window's switches,
// the service mode, the data file's path and today's date as text.
struct MeasuredValuesSettings {
    std::uint8_t thirdSums = 0;             // ThirdSumsFlag: sums shown divided by 3
    std::uint8_t useReferenceCurrent = 0;   // UseReferenceCurrent
    double referenceCurrent = 0;            // ReferenceCurrent, amperes
    std::uint8_t serviceMode = 0;           // ServiceModeFlag
    QString dataFilePath;                   // the data file's Path
    QString today;                          // today in the short date format
};

// Today's date from the program's clock in the short date format of UserDateLocale().
QString TodayShortDate();

// A printed line: its runs in order, each bold or normal (none: an empty line).
using PrintRun = platform::TextRun;
using PrintLine = platform::TextLine;

// Builds a line from texts, joining neighbours of the same style into one run.
class PrintLineBuilder {
public:
    void add(const QString& text, bool bold);
    // The margin when asked, the text, then blanks up to width + 1 characters when the
    // text is not longer than the width (a text of the full width gets one blank, a
    // longer one none).
    void WritePaddedText(const QString& text, int width, bool withMargin, bool bold);
    PrintLine take();

private:
    PrintLine line_;
};

inline constexpr int PrintMarginBlanks = 5;

class MeasuredValuesTable {
public:
    static constexpr int MaximaColumns = 8;
    static constexpr int MaximaRows = 5;
    static constexpr int HistogramColumns = 15;
    static constexpr int HistogramRows = 4;
    static constexpr int DiagramColumns = 6;
    static constexpr int DiagramRows = 28;

    using MaximaGrid = std::array<std::array<QString, MaximaColumns>, MaximaRows>;
    using HistogramGrid = std::array<std::array<QString, HistogramColumns>, HistogramRows>;
    using DiagramGrid = std::array<std::array<QString, DiagramColumns>, DiagramRows>;

    // The fixed labels: the histogram classes and the hour rows.
    void SetFixedLabels();
    // The title cells from the language texts (also after a language reload).
    void LoadTexts();
    // Every page from the record (the header, the service lines, the maxima, the
    // histograms, the daily diagrams, the captured currents).
    void Fill(const DataRecord& r, const MeasuredValuesSettings& s);
    // The printout of every page, line by line.
    std::vector<PrintLine> PrintLines() const;

    QStringList HeaderLines;          // ListBox1
    MaximaGrid Maxima{};              // StringGrid1 [row][column]
    HistogramGrid Histograms{};       // StringGrid2
    DiagramGrid Diagrams{};           // StringGrid3
    QString HistogramSamplesText;     // Label2
    QString UnmeasuredSamplesText;    // Label4
    QString DiagramCaption;           // Label5
    bool CapturedCurrentsShown = false;         // GroupBox1 visible
    std::array<QString, 3> CapturedCurrents{};  // Label6..Label8

private:
    void setClassLabels();
    void fillHeader(const DataRecord& r, const MeasuredValuesSettings& s, const CurrentScale& k);
    void fillServiceLines(const DataRecord& r, const CurrentScale& k);
    void fillMaxima(const DataRecord& r, const MeasuredValuesSettings& s, const CurrentScale& k);
    void fillHistograms(const DataRecord& r);
    void fillDiagrams(const DataRecord& r, const MeasuredValuesSettings& s, const CurrentScale& k);
    void fillCapturedCurrents(const DataRecord& r, const MeasuredValuesSettings& s, const CurrentScale& k);
};

// The rounded phase mean of the service lines: over classes 1 to 13 of the phase's
// histogram, UnmeasuredSamples taken off class 1; 0 without samples.
long long HistogramPhaseMean(const DataRecord& r, int phase);
