#pragma once
// What the PC-time and primary-current window "ZADANI PRO OXA" does, without the window.
// Its first page sets the PC clock, from which the device clocks are set; its second
// page decides whether a device reset writes a new rated primary current, and which.
//
// Setting the clock needs a privilege the program usually does not have: the clock is
// set only when the system allows it, the user is told plainly when it was not set, and
// ClockSetFlag then stays as it was. A date the calendar does not have (31 February) is
// refused before anything is set.
#include "kronlib.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

// Sets the PC clock (local time): 0 when it was set, else the reason as an errno value.
using PcClockSetter = std::function<int(const DateTimeParts& parts)>;
// The program's setter: kronlib's SETDATETIME.
int SetPcClockWithKronlib(const DateTimeParts& parts);

// Ranges of the window's spin edits.
inline constexpr int kEntryYearFirst = 1997;
inline constexpr int kEntryYearLast = 2050;
inline constexpr int kPrimaryCurrentFirst = 10;
inline constexpr int kPrimaryCurrentLast = 2000;
inline constexpr int kPrimaryCurrentInitial = 100;

class PcTimeEntry {
public:
    PcTimeEntry();

    // Page 1 is shown: the PC time is taken into the clock parts; ClockSetFlag := 0.
    void ShowClockPage();
    // The running PC time as the page shows it, "dd.mm.yyyy    hh:nn:ss".
    static QString ClockText(const QDateTime& t);
    // "Novy" on page 1: sets the PC clock to the entered date and time. False (after the
    // message) when the date does not exist or the system did not set the clock.
    bool SetPcClock(const DateTimeParts& entered);

    // Page 2 is shown: NewPrimaryRequested := 0 and the page's hint is the instruction.
    void ShowPrimaryPage();
    // "Novy" on page 2, and every change of the value: the new value is requested.
    void RequestNewPrimary();
    // "Puvodni": the device keeps its own primary current.
    void KeepDevicePrimary();

    // The date and time taken when page 1 was shown, and last handed to the setter.
    DateTimeParts ClockParts{};
    QDateTime ShowTime;
    std::uint8_t ClockSetFlag = 0;
    std::uint8_t NewPrimaryRequested = 0;
    // The text of Label9 on page 2 (texts 1239, 1252, 1253).
    QString PrimaryHint;

    PcClockSetter setter = SetPcClockWithKronlib;
};
