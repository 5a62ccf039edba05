#pragma once
// The six operations that serve an OXA ammeter from the communication window: read its
// data into the data file, reset it for a new measuring period, run the control
// measurement, read its parameters, switch its display stepping, and show its data
// without storing them. Each runs to its end inside the call (the control measurement
// goes on from the window's timer), writing its log into the communication window.
//
// One operation at a time. An operation that starts while the control measurement holds
// the port ends the measurement first; an operation never starts inside another one (a
// modal window of a running operation does not let a second one through).
//
// The connection: each operation creates the link object, connects it and logs what
// answered; whatever way it ends (its last step, a failed command, an error raised inside
// it) DTR is dropped, the port closed and the link object freed.
#include "device/device_image.h"
#include "device/read_time_corrections.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

struct AppContext;
class TimeTable;
class ovlcom1;

// The communication window as the operations see it.
class CommunicationWindow {
public:
    virtual ~CommunicationWindow() = default;
    virtual void ClearLog() = 0;
    // Adds the line at the end of the log, selects it and paints the log at once.
    virtual void LogLine(const QString& line) = 0;
    // The lines in the log; a line's row is its place from 0.
    virtual int LineCount() const = 0;
    // Puts line in place of the line at row (nothing for a row the log lacks), selects it
    // and paints the log at once.
    virtual void ReplaceLine(int row, const QString& line) = 0;
    // Paints the heading at once.
    virtual void RepaintHeading() {}
    // Lets the pending messages of the program run (the ITRON import between records).
    virtual void ProcessPendingMessages() {}
    // Between the two, lines logged in quick succession may reach the screen together, a
    // few times a second, instead of each at once: for an operation that lets the pending
    // messages run between its lines. EndLogBurst paints what is left at once.
    virtual void BeginLogBurst() {}
    virtual void EndLogBurst() {}
    // Timer1, the 500 ms poll of the control measurement.
    virtual void SetPollTimerEnabled(bool on) = 0;
    virtual bool PollTimerEnabled() const = 0;

    // Adds the line and returns its row, to be replaced later.
    int LogRememberedLine(const QString& line)
    {
        LogLine(line);
        return LineCount() - 1;
    }

    // 1 once a visualisation ran in this window.
    std::uint8_t VisualisationDone = 0;
    // The ITRON file chosen last, whole.
    QString ItronFileName;
};

// The PC-time and primary-current window as the reset uses it.
class DeviceEntryWindow {
public:
    virtual ~DeviceEntryWindow() = default;
    virtual void ShowClockPageModal() = 0;   // page 1, the PC clock
    virtual void ShowPrimaryPageModal() = 0; // page 2, the primary current
    virtual bool ClockSetFlag() const = 0;
    virtual bool NewPrimaryRequested() const = 0;
    virtual int NewPrimaryCurrent() const = 0; // SpinEdit7
};

// The PC time line of an operation's log: text, a blank, "hh:nn:ss Www dd.mm.yy", two
// blanks, and text 634 in a year divisible by 4, else text 633.
QString PcTimeLine(const QString& text);

// Serial numbers whose display can step: 30000 to 39999, and 1000002.
bool HasLcdStepping(std::int32_t serial);

// The year check before a read: until the current year's flags are 0, 4, 8 or 12 (or the
// user stops), the missing row (644, 645), a missing change date (644, 701) and an empty
// PC-time field (652, 653) are shown, as errors the first time and afterwards as questions
// ending with 646; the time management window is shown unless the flags are 0, 4 or 8.
void ReadYearCheck(DstTimeTable& table);
// The year check before a reset: shows the time management window at least once and
// repeats until the flags are 0 or 2 or the user stops; besides the missing row it shows a
// missing (644, 649/647) or past (650, 651) daily-diagram date and an empty PC-time field.
void ResetYearCheck(DstTimeTable& table);

// What the operations work with besides the context.
struct DeviceOperationSeams {
    DstTimeTable* dstTable = nullptr;     // the year checks and the read-time corrections
    TimeTable* timeTable = nullptr;       // the row the clock set and the diagram date use
    DeviceEntryWindow* entryWindow = nullptr;
    // The record evaluation window's ShownRecord and the measured-values table's
    // TableRecord (nullptr: none).
    std::function<void(DataRecord*)> setShownRecord;
    std::function<void(DataRecord*)> setTableRecord;
    // After a visualisation, the window's "Konec": whether the evaluation window has a
    // record, and showing it marked as showing device data.
    std::function<bool()> hasShownRecord;
    std::function<void()> showDeviceView;
};

class DeviceOperations {
public:
    DeviceOperations(AppContext& ctx, DeviceOperationSeams seams);
    ~DeviceOperations();
    DeviceOperations(const DeviceOperations&) = delete;
    DeviceOperations& operator=(const DeviceOperations&) = delete;

    DeviceOperationSeams& seams() { return seams_; }
    AppContext& context() { return ctx_; }

    // The operations. An error raised inside one (the outside identification library
    // missing, say) ends the connection and is shown; nothing is stored then.
    void ReadDeviceData(CommunicationWindow& w);
    void ResetDevice(CommunicationWindow& w);
    void StartControlMeasurement(CommunicationWindow& w);
    void ReadDeviceParameters(CommunicationWindow& w);
    void SetDeviceLcdStepping(CommunicationWindow& w);
    void VisualiseDeviceData(CommunicationWindow& w);

    // The portable reader's operations (reader_operations.cpp): its clock, daily-diagram
    // date and record count; setting its clock and daily-diagram date; erasing it; and
    // reading its records into the data file ("CTENI ZE CTECKY" and "/c:").
    void ReadReaderParameters(CommunicationWindow& w);
    void SetReaderParameters(CommunicationWindow& w);
    void EraseReaderData(CommunicationWindow& w);
    void ReadReaderData(CommunicationWindow& w);
    // Imports the records of an ITRON file (*.DTX) into the data file (itron_import.cpp).
    // The window's pending messages run between records; meanwhile no other operation
    // starts and the window does not close.
    void ImportItronFile(CommunicationWindow& w);

    // The timer's tick while the control measurement runs.
    void ControlMeasurementTick(CommunicationWindow& w);
    // Ends a control measurement that holds the port (the window's "Konec" and close).
    void EndControlMeasurement(CommunicationWindow& w);
    bool ControlMeasurementHoldsPort() const;
    bool OperationRunning() const { return running_; }

    // Runs an operation of the communication window the way the six above run: after the
    // control measurement is ended, never inside another operation, holding the data file
    // and the register (StoreHold, under title: the window's heading) for its whole run,
    // and showing an error raised inside it. The reader operations use it too. False when
    // it did not run (name is for the log).
    bool RunExclusive(CommunicationWindow& w, const char* name, const QString& title,
                      const std::function<void()>& operation);

    // The register's "COM": connects (the link's own messages when no port or no device
    // answers), and gives the ammeter's serial number; any other outcome shows 533 and
    // 534 and gives 0. Run under RunExclusive (0 when refused); the link is ended on
    // every way out.
    std::uint32_t ReadAmmeterSerial(CommunicationWindow& w);

    // The block list of the last image read (the visualisation's stays for the windows).
    celafeprom* DeviceImageObject() const { return image_.get(); }

private:
    class LinkSession;
    // The connect lines; false (and the operation ends) when nothing answered or the
    // device is not of the wanted kind.
    bool connectionSteps(CommunicationWindow& w, LinkSession& link, std::uint8_t wantedKind = 0);
    bool checkCommandLineIdentificationForRead(CommunicationWindow& w, std::int32_t serial);
    void checkCommandLineIdentificationForReset(CommunicationWindow& w, std::int32_t serial);
    bool readImage(ovlcom1& link);

    void readDeviceData(CommunicationWindow& w);
    void resetDevice(CommunicationWindow& w);
    void startControlMeasurement(CommunicationWindow& w);
    void readDeviceParameters(CommunicationWindow& w);
    void setDeviceLcdStepping(CommunicationWindow& w);
    void visualiseDeviceData(CommunicationWindow& w);
    void readReaderParameters(CommunicationWindow& w);
    void setReaderParameters(CommunicationWindow& w);
    void eraseReaderData(CommunicationWindow& w);
    void readReaderData(CommunicationWindow& w);
    void storeReaderRecords(CommunicationWindow& w, int records);
    void importItronFile(CommunicationWindow& w);

    AppContext& ctx_;
    DeviceOperationSeams seams_;
    std::unique_ptr<celafeprom> image_;
    bool running_ = false;
    bool measuring_ = false; // the control measurement keeps the link
    CommunicationWindow* measuringWindow_ = nullptr;
};
