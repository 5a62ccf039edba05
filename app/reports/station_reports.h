#pragma once
// The station reports: the kinds' grid layouts, the walk over a station's records and the
// fillers that write the rows. No widgets: Tposlstav01 shows the grid these fill. The
// reports read records into the data file's one record buffer and leave the data file's
// chain and the index table's cursor as the last station left them, as the other windows
// expect.
#include "reports/report_grid.h"
#include "stations/station_aggregation.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class dbfOXA;
class DataRecord;
namespace platform {
class Table;
}

// The layout of a kind: title, column widths and header row 0.
struct ReportKindLayout {
    QString title;
    std::vector<int> widths;
    QStringList header;
};
ReportKindLayout ReportLayout(int kind);

// What the reports read.
struct ReportSources {
    dbfOXA* data = nullptr;
    platform::Table* index = nullptr;          // the main window's index table
    std::function<int()> chosenCount;          // ChosenStationCount of the aggregation window
    std::function<QString(int row)> chosenIdentification;
    std::function<QString(int row)> chosenPower;
    // The aggregation window's temperature query (read and closed by kind 7).
    std::function<std::optional<std::vector<TemperatureRow>>*()> temperatureQuery;
    std::function<void(const QString&)> warn;   // a warning with OK
};

class StationReports {
public:
    explicit StationReports(ReportSources sources) : s_(std::move(sources)) {}

    // vytvor: lays the grid out for the kind and fills it. day, month and year are the
    // pre-dialog's date (ReportDiagramDate).
    void Prepare(int kind, ReportGrid& grid, int day, int month, int year);

    // The fillers, each writing into a grid laid out for its kind.
    void FillLastStateReport(ReportGrid& g);
    void FillSumMaximaReport(ReportGrid& g);
    void FillStationMaximumReport(ReportGrid& g);
    void FillMaximaHourDistributionForDate(ReportGrid& g);
    void FillMaximaHourDistributionOneStation(ReportGrid& g);
    void FillMaximaHourDistributionWholePeriod(ReportGrid& g);
    void FillMaximaTemperatureReport(ReportGrid& g);
    void FillDailyDiagramReport(ReportGrid& g);
    void FillDailyDiagramSumReport(ReportGrid& g);

    // K1 and K0 of the record evaluated last.
    double RecordCurrentScale = 0;
    double RecordCurrentOffset = 0;
    // ReportDiagramDate.
    int DiagramDay = 1, DiagramMonth = 1, DiagramYear = 1997;

    // The transformer power of chosen row s as the reports take it: a whole number, 1
    // when the text is none or 0.
    static int TransformerPower(const QString& text);
    // A duration of d minutes: days "." hours ":" minutes.
    static QString DurationText(long long minutes);

private:
    enum class Chain { Opened, Missing };
    // Missing leaves the data file on the chain of the last station found;
    // missingIdentification_ is then the station's identification as chosen.
    Chain OpenStationChain(int s);
    QString missingIdentification_;
    // The data file takes the chain of the index table's current row.
    void takeChainOfIndexRow();
    bool FindDiagramDateRecord();
    bool recordRead() const;
    bool moveNext();
    void RestoreChainPosition();
    void setScale(const DataRecord& r);
    // The hourly phase sum of the record for hour h (1..24).
    double hourlyPhaseSum(const DataRecord& r, int h) const;
    // The chains of the index table, read once per report: one statement instead of a
    // search per station. The index table's cursor is put on the last station found when
    // the report ends, as a search per station leaves it.
    struct ChainRow {
        QString identification;
        int first = 0, last = 0, count = 0;
    };
    const ChainRow* findChain(const QString& identification);
    void endChainLookups();
    QHash<QString, ChainRow> chains_;
    bool chainsRead_ = false;
    bool chainsReadable_ = false;
    QString lastFound_;
    int keySize_ = 0;
    ChainRow searched_; // stands for the index table's current row after a search
    void hourDistribution(ReportGrid& g, bool byDate, bool toFirstRow);
    int chosen() const { return s_.chosenCount ? s_.chosenCount() : 0; }

    ReportSources s_;
};
