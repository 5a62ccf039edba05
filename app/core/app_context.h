#pragma once
// The long-lived objects of the program, created at start and kept to the end. The
// windows and the operations get them from here, passed explicitly, instead of reaching
// for globals.
#include "platform/log.h"
#include "core/command_line.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

class DataRecord;
class Tdataparam1;
class dbfOXA;
class hakuj;
class IdentRegister;
class IndexStore;
class TimeTable;

// The windows created once at start (and the record evaluation window, created by the
// main window). Every one lives until the program ends.
class THlavni;
class TMD;
class Tsprcasu;
class Tident001;
class Tprozad1;
class Tuvod001;
class Tvistab;
class Topravy001;
class Tcekat01;
class Tsdruzeni01;
class Tsdruzvyb1;
class Tvisual1;
class Tvisual2;

struct AppWindows {
    THlavni* Hlavni = nullptr;
    TMD* MD = nullptr;
    Tsprcasu* sprcasu = nullptr;
    Tident001* ident001 = nullptr;
    Tprozad1* prozad1 = nullptr;
    Tuvod001* uvod001 = nullptr;
    Tvistab* vistab = nullptr;
    Topravy001* opravy001 = nullptr;
    QPointer<Tcekat01> cekat01;     // the window in use; it frees itself when closed
    Tsdruzeni01* sdruzeni01 = nullptr;
    Tsdruzvyb1* sdruzvyb1 = nullptr;
    Tvisual1* visual1 = nullptr;
    // The station evaluation window created last; a window made per use that frees itself
    // when closed (several may be open).
    QPointer<Tvisual2> visual2;
};

// What one part of the program does for another, plugged in by the part that owns it
// when the program starts (tests plug in fakes). An unset service does nothing and
// answers "no": no data file open, nothing found, nothing to show.
struct AppServices {
    // Data store (app/store).
    std::function<bool()> isDataFileOpen;                  // dbfOXA IsOpen
    std::function<int()> dataFileStatus;                   // dbfOXA status word
    std::function<int()> recordCount;                      // records of the data file
    std::function<int()> indexRowCount;                    // rows of the index table
    std::function<bool(const QString& id)> findIdentification; // index table find by key
    std::function<void()> openCurrentIdentificationForGraph;   // for the index table's current row
    // The data-file window shown modally in an operation mode; the program block plugs
    // in the window it created.
    std::function<void(int operationMode)> showDataFileWindow;
    // The data-file operations window in operation mode 1 to 4 with a record selection,
    // shown and run as the main window's items ask (export and import modal; the text
    // conversion and the purge shown, then run).
    std::function<void(int operationMode, int recordSelection)> runDataFileOperation;
    // The text conversion of the record shown in an evaluation window (selection 3).
    std::function<void()> convertShownRecordToText;
    // The data-file list (TSoubodat01), modal.
    std::function<void()> showDataFileList;

    // The identification register window (app/store).
    std::function<void()> showRegisterEditPage;            // ZADANI,OPRAVA: page 0
    std::function<void()> showRegisterBrowsePage;          // PROHLIZENI: page 1
    std::function<void()> mergeRegisterFile;               // SDRUZIT
    std::function<void()> purgeRegisterDiscarded;          // ODSTRANIT SMAZANE
    // ZMENA IDENTIFIKACE: page 4 for the identification of the grid's row, modal.
    std::function<void(const QString& identification)> showRegisterRenamePage;
    // Page 0 for a serial number's valid row, modal; false when the register holds none.
    std::function<bool(std::uint32_t serial)> showRegisterEntryOfSerial;
    // Rewrites the identification of every record of the chain of oldId, then rebuilds
    // the index table; false (after its message) when it did not happen.
    std::function<bool(const QString& oldId, const QString& newId)> renameIdentification;

    // Evaluation (app/evaluation).
    std::function<bool()> graphHasRecord;                  // ShownRecord of visual1 set
    std::function<void()> showGraph;                       // shows visual1
    std::function<void()> closeGraph;                      // closes visual1 when visible
    // Iddal1/Idpred1 of visual1 shown (Listovani) or hidden.
    std::function<void(bool)> setGraphIdentificationStepping;
    // The record the evaluation window draws and the table lists (nullptr: none).
    std::function<void(DataRecord*)> setShownRecord;
    std::function<void(DataRecord*)> setTableRecord;
    // UseReferenceCurrent and ReferenceCurrent (amperes) of visual1, which the chain loader
    // sets from the register's transformer rating (added: the loader in app/store has no
    // other way to the evaluation window).
    std::function<void(bool use, double amperes)> setGraphReferenceCurrent;
    // visual1 shown as the view of a device read that is not stored.
    std::function<void()> showDeviceView;
    std::function<void()> showMeasuredValuesTable;         // Tvistab, filled and shown
    // When the measured-values table is shown it lists a record again: record (nullptr:
    // the one it lists), station: the station evaluation window asks for one of its
    // stations (the record evaluation window and the device view: false). The table
    // takes the sums switch and the reference current from the record evaluation window
    // either way.
    std::function<void(DataRecord* record, bool station)> refillMeasuredValuesTable;
    std::function<void()> showTimeFlags;                   // TZVK1
    std::function<void()> showStoredDataCorrection;        // Topravy001
    // The parameters window (Tpara1), modal; also from the evaluation windows.
    std::function<void()> showParameters;

    // Stations and reports (app/stations, app/reports).
    std::function<void()> showStationAggregation;          // sdruzeni01
    std::function<void()> showTechnicalRecords;            // Ttechnickaevid
    // A station report of a kind, through the pre-dialog or directly.
    std::function<void(int kind, bool preDialog)> runStationReport;

    // Device communication (app/device).
    // Creates the communication window when needed, sets its caption and label, enables
    // its close button, shows it and paints the label at once.
    std::function<void(const QString& caption, const QString& label)> showCommunicationWindow;
    std::function<void()> resetDevice;                     // ResetDevice
    std::function<void()> readDeviceData;                  // ReadDeviceData
    std::function<void()> startControlMeasurement;         // StartControlMeasurement
    std::function<void()> readDeviceParameters;            // ReadDeviceParameters
    std::function<void()> visualiseDeviceData;             // VisualiseDeviceData
    std::function<void()> setDeviceLcdStepping;            // SetDeviceLcdStepping
    std::function<void()> readReaderData;                  // ReadReaderData
    std::function<void()> readReaderParameters;            // ReadReaderParameters
    std::function<void()> setReaderParameters;             // SetReaderParameters
    std::function<void()> eraseReaderData;                 // EraseReaderData
    std::function<void()> importItronFile;                 // ImportItronFile
    // The register's "COM": the serial number of the ammeter on the line, 0 when none
    // answered or another kind of device did (after the link's own messages).
    std::function<std::uint32_t()> readAmmeterSerial;
};

// Calls a hook or a service when it is set; an unset one does nothing.
inline void CallIfSet(const std::function<void()>& fn)
{
    if (fn)
        fn();
}

// Runs what a part of the program plugged in, with args; when that part is not in this
// build the log says so, naming what.
template <typename Fn, typename... Args>
void RunService(const Fn& fn, const char* what, Args&&... args)
{
    if (fn)
        fn(std::forward<Args>(args)...);
    else
        platform::logLine(QStringLiteral("%1 is not part of this build").arg(QLatin1String(what)));
}

struct AppContext {
    QString programFolder;              // ends with '/'
    Tdataparam1* config = nullptr;      // the configuration object
    // Data store: created by the main window's creation, closed until the start tick's
    // data-file window opens the configured file.
    dbfOXA* dataFile = nullptr;         // the data file with the current record buffer
    hakuj* linkFile = nullptr;
    // The identification register, made and opened by the register window Tident001.
    IdentRegister* identRegister = nullptr;
    IndexStore* indexStore = nullptr;   // the index table and the storing of records
    // The summer/winter time table, made and opened by the time-management window Tsprcasu.
    TimeTable* timeTable = nullptr;

    CommandLineOptions commandLine;     // the options the program was started with
    std::uint8_t serviceMode = 0;       // ServiceModeFlag

    // Set when the program was asked to end (by the system, or by a fatal start error);
    // long operations and start-up steps stop at their next step.
    bool quitRequested = false;

    AppWindows windows;
    AppServices services;
};
