#pragma once
// The long-lived objects of the program, created at start and kept to the end. The
// windows and the operations get them from here, passed explicitly, instead of reaching
// for globals.
#include "platform/log.h"
#include "shell/command_line.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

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

    // Evaluation (app/evaluation).
    std::function<bool()> graphHasRecord;                  // ShownRecord of visual1 set
    std::function<void()> showGraph;                       // shows visual1

    // Device communication (app/device).
    // Creates the communication window when needed, sets its caption and label, enables
    // its close button, shows it and paints the label at once.
    std::function<void(const QString& caption, const QString& label)> showCommunicationWindow;
    std::function<void()> resetDevice;                     // ResetDevice
    std::function<void()> readDeviceData;                  // ReadDeviceData
    std::function<void()> readReaderData;                  // ReadReaderData
    std::function<void()> startControlMeasurement;         // StartControlMeasurement
    std::function<void()> readDeviceParameters;            // ReadDeviceParameters
    std::function<void()> visualiseDeviceData;             // VisualiseDeviceData
    std::function<void()> setDeviceLcdStepping;            // SetDeviceLcdStepping
};

// Calls a hook or a service when it is set; an unset one does nothing.
inline void CallIfSet(const std::function<void()>& fn)
{
    if (fn)
        fn();
}

// Runs what a part of the program plugged in; when that part is not in this build the
// log says so, naming what.
inline void RunService(const std::function<void()>& fn, const char* what)
{
    if (fn)
        fn();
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
