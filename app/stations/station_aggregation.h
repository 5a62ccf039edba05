#pragma once
// The rules of the station aggregation: the technical records INSTALAC filtered into the
// list of stations found, the stations matched with the identifications of the data file's
// index table, and the list of chosen stations the station reports and the station
// evaluation window read. No widgets: Tsdruzeni01 shows what this holds.
#include "stations/dbase_table.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Table;
}

// The folder of the technical records: TechDatabaseFolder as configured, the program
// folder when none is configured.
QString TechnicalRecordsFolder(const QString& configured, const QString& programFolder);

class StationAggregation {
public:
    // The folder the technical records are in (TechDatabaseFolder; empty: the program
    // folder), read again at every query; the index table of the main window; OnlyForQEL.
    struct Seams {
        std::function<QString()> techFolder;
        std::function<platform::Table*()> indexTable;   // nullptr: no data file open
        std::function<int()> onlyForQel;
        std::function<void(const QString& text)> warn;  // a warning with OK
    };
    explicit StationAggregation(Seams seams);

    // ------------------------------------------------------------ the technical records
    // Reads INSTALAC; false after the warning naming the file and the problem (a missing
    // file or field, not a dBase file, an unknown code page).
    bool loadTechnicalRecords();
    const DbaseTable& technicalRecords() const { return instalac_; }

    // The filter lists, each starting with "-": the towns in Czech alphabetical order, the
    // lines in the order of the file, the transformer powers by value. Empty values are
    // left out. Empty lists (only "-") when the table cannot be read.
    std::array<QStringList, 3> filterValues();

    // "Vybrat": the stations whose OBEC, CVEDENI and VYKONTRAFA equal the filters that are
    // not "-", ordered by OBEC, then NAZEV, in Czech alphabetical order. A power filter
    // that is not a whole number gets a warning and no station. Returns false when
    // nothing could be queried.
    bool runStationQuery(const QString& obec, const QString& cvedeni, const QString& vykontrafa);
    bool queryRan() const { return queryRan_; }
    // Rows of the table (indexes into technicalRecords()) the query found.
    const std::vector<int>& stationsFound() const { return found_; }
    QString stationValue(int foundRow, const char* field) const;

    // ------------------------------------------------------------ the chosen stations
    // The grid of chosen stations: row 0 the header ("Identifikace", "Vykon Tr"), rows 1..
    // the stations; at least one data row.
    int gridRowCount() const { return int(grid_.size()); }
    const std::array<QString, 2>& gridRow(int r) const { return grid_[std::size_t(r)]; }
    int ChosenStationCount() const { return count_; }

    // The station key: CSTANICE as text, "0" put in front up to 4 characters.
    static QString StationKey(const QString& cstanice);

    // ">": the station on row foundRow of the stations found. False when it was not
    // added (no data file, no match: after the warning).
    bool addStation(int foundRow);
    // ">>": every station found, in order, the list started anew.
    void addAllStations();
    // "<": removes grid row r (rows below move up; the grid keeps its rows).
    void removeStation(int r);
    // Clear: one empty data row, count 0.
    void clear();

private:
    // The index row of the station, or nullopt (after the warning) when it has none.
    std::optional<QString> matchStation(int foundRow, bool nameTest);
    void setCountFromGrid();

    Seams seams_;
    DbaseTable instalac_;
    QStringList shownWarnings_;
    bool queryRan_ = false;
    std::vector<int> found_;
    std::vector<std::array<QString, 2>> grid_;
    int count_ = 0;
};

// Warnings of the aggregation.
inline constexpr char kNoDataFileForChoice[] = "Neni vybran soubor dat !";
inline constexpr char kNoDataFileForAnalysis[] = "Soubor dat pro vyhodnoceni musi byt zadan !";

// What an item of the analyses menu does with the chosen stations: run, do nothing, or
// warn that no data file is open. Kind -1 is the station evaluation window ("Listovani").
enum class AnalysisGate { Run, Nothing, NoDataFile };
AnalysisGate CheckAnalysis(int kind, int chosenCount, bool dataFileOpen);

// The items of the analyses menu: object name, caption, report kind (-1: the station
// evaluation window), and whether the kind goes through the report pre-dialog.
struct AnalysisItem {
    const char* name;
    const char* caption;
    int kind;
    bool preDialog;
};
extern const AnalysisItem kAnalysisItems[10];

// The temperature table teploty: teploty.dbf in the program folder, a dBase table with the
// fields DATUM (the day, a Date or a text) and PRUMTEPL (the day's mean temperature), read
// as text in the order of the file: DATUM as dd.mm.yyyy, PRUMTEPL as a number's shortest
// text; a value that is none ("abc", "nan", a date "xyzw1234") is an empty text.
struct TemperatureRow {
    QString DATUM;
    QString PRUMTEPL;
};
// False with *error naming the file and the problem. *warning (when given) is empty, or
// names the file once for a header that claims more records than the file holds and
// once for the first row whose day or temperature is none.
bool ReadTemperatureTable(const QString& programFolder, std::vector<TemperatureRow>* rows, QString* error,
                          QString* warning = nullptr);
