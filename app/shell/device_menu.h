#pragma once
// The main window's commands of the devices (menu KOMUNIKACE: the OXA ammeter, the portable
// reader and the ITRON import): each shows the communication window with its caption and
// heading and runs its device operation there.
#include <QString>
#include <functional>

struct AppContext;

enum class DeviceMenuItem {
    ReadData,           // CTENIZOXA1 "CTENI Z OXA"
    Reset,              // RESETOXA1 "RESET OXA"
    ControlMeasurement, // KONTROLNIMERENI1 "KONTROLNI MERENI"
    Parameters,         // PARAMETRYOXA1 "PARAMETRY OXA"
    Visualise,          // VIZUALIZACEDAT1 "VIZUALIZACE DAT"
    LcdStepping,        // KROKOVATOXA1 "KROKOVAT LCD"
    ReaderReadData,     // CTENIZECTECKY1 "CTENI ZE CTECKY"
    ReaderReadParameters, // PRECIST1 "PRECIST"
    ReaderSetParameters,  // NASTAVIT1 "NASTAVIT"
    ReaderErase,        // SMAZANIDAT1 "SMAZANI DAT"
    ItronImport,        // NACTENIDAT1 "NACTENI DAT"
};

// The main window's part in them.
struct DeviceMenuHooks {
    std::function<void()> closeGraph; // closes the record evaluation window when it is shown
    std::function<void()> showCounts; // the numbers of identifications and records
};

// The reads (ammeter, reader, ITRON file) first make sure a data file is open (the data-file
// window, else text 358) and close the graph, and end with the counts; the ammeter's reset
// asks texts 316, 317, 318 first and the reader's erase texts 316, 366, 318.
void RunDeviceMenuItem(AppContext& ctx, DeviceMenuItem item, const DeviceMenuHooks& hooks);

// What the menu and the start tick's options share.
// The communication window with its caption and heading (services.showCommunicationWindow).
void ShowCommunicationWindow(AppContext& ctx, const QString& caption, const QString& label);
// Texts 316, 317 and 318 as a question: true when the user confirms the reset.
bool ConfirmDeviceReset();
// Texts 316, 366 and 318 as a question: true when the user confirms the reader's erase.
bool ConfirmReaderErase();
