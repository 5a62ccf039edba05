/*
 * Connects the device operations to the rest of the program. The constructor builds the year
 * checks and the entry window adapter, hands them to DeviceOperations as plain pointers, and fills
 * the service slots through which menus and other windows start an operation. A started operation
 * goes through run(), which creates the communication window on demand and passes it along as the
 * log. The slots and the log sink capture this object, so the destructor empties them before
 * anything they use is destroyed.
 */
#include "device/device_program.h"

#include "device/komunikaceki1_window.h"
#include "device/operation_log.h"
#include "device/prozad1_window.h"
#include "device/sprcasu_window.h"
#include "device/time_table_checks.h"
#include "platform/log.h"
#include "core/app_context.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

// Tprozad1 as the reset uses it.
class DevicePart::EntryWindow final : public DeviceEntryWindow {
public:
    // Keeps the context rather than the window and looks the window up at every call. While there
    // is none, no page is shown and the answers are false and 0, which makes a reset keep the
    // present primary current.
    explicit EntryWindow(AppContext& ctx) : ctx_(ctx) {}
    void ShowClockPageModal() override
    {
        if (Tprozad1* w = ctx_.windows.prozad1)
            w->ShowModalPage(Tprozad1::ClockPage);
    }
    void ShowPrimaryPageModal() override
    {
        if (Tprozad1* w = ctx_.windows.prozad1)
            w->ShowModalPage(Tprozad1::PrimaryPage);
    }
    bool ClockSetFlag() const override { return ctx_.windows.prozad1 && ctx_.windows.prozad1->ClockSetFlag(); }
    bool NewPrimaryRequested() const override
    {
        return ctx_.windows.prozad1 && ctx_.windows.prozad1->NewPrimaryRequested();
    }
    int NewPrimaryCurrent() const override { return ctx_.windows.prozad1 ? ctx_.windows.prozad1->PrimaryCurrent() : 0; }

private:
    AppContext& ctx_;
};

namespace {

// The communication window of an operation that shows none: its lines go to the log.
class QuietWindow final : public CommunicationWindow {
public:
    void ClearLog() override {}
    void LogLine(const QString& line) override { platform::logLine(QStringLiteral("operation: ") + line); }
    // With 0 lines a remembered row becomes -1. That does no harm, since ReplaceLine ignores the
    // row and logs the text as a new line.
    int LineCount() const override { return 0; }
    void ReplaceLine(int, const QString& line) override { LogLine(line); }
    // There is no timer here, so a control measurement could not be polled through this window.
    void SetPollTimerEnabled(bool) override {}
    bool PollTimerEnabled() const override { return false; }
};

} // namespace

DevicePart::DevicePart(AppContext& ctx, QWidget* mainWindow) : ctx_(ctx), mainWindow_(mainWindow)
{
    // Without a time table checks_ stays null: year checks are then skipped, and a data read ends
    // before its record is decoded.
    if (ctx_.timeTable)
        checks_ = std::make_unique<TimeTableChecks>(*ctx_.timeTable, [&ctx] {
            // Looked up when called, so the window may be created after this object. exec()
            // returns only when it is closed, which lets a year check test the table again
            // afterwards.
            if (Tsprcasu* w = ctx.windows.sprcasu)
                w->exec();
        });
    entry_ = std::make_unique<EntryWindow>(ctx_);

    DeviceOperationSeams seams;
    // The seams hold plain pointers, so checks_ and entry_ must exist before ops_ is built and
    // must outlive its use of them.
    seams.dstTable = checks_.get();
    seams.timeTable = ctx_.timeTable;
    seams.entryWindow = entry_.get();
    // The evaluation part shows what the visualisation decoded.
    seams.setShownRecord = [&ctx](DataRecord* r) {
        // The slot is tested at each call, not once at construction, so the evaluation part may
        // fill or empty it at any time.
        if (ctx.services.setShownRecord)
            ctx.services.setShownRecord(r);
    };
    seams.setTableRecord = [&ctx](DataRecord* r) {
        if (ctx.services.setTableRecord)
            ctx.services.setTableRecord(r);
    };
    seams.hasShownRecord = [&ctx] { return ctx.services.graphHasRecord && ctx.services.graphHasRecord(); };
    seams.showDeviceView = [&ctx] { CallIfSet(ctx.services.showDeviceView); };
    ops_ = std::make_unique<DeviceOperations>(ctx_, std::move(seams));

    AppServices& s = ctx_.services;
    s.showCommunicationWindow = [this](const QString& caption, const QString& label) {
        showCommunicationWindow(caption, label);
    };
    s.readDeviceData = [this] { run(&DeviceOperations::ReadDeviceData); };
    s.resetDevice = [this] { run(&DeviceOperations::ResetDevice); };
    s.startControlMeasurement = [this] { run(&DeviceOperations::StartControlMeasurement); };
    s.readDeviceParameters = [this] { run(&DeviceOperations::ReadDeviceParameters); };
    s.visualiseDeviceData = [this] { run(&DeviceOperations::VisualiseDeviceData); };
    s.setDeviceLcdStepping = [this] { run(&DeviceOperations::SetDeviceLcdStepping); };
    // The register's "COM": one operation like the others, in the communication window
    // when it exists (a control measurement in it is ended first), else without a log.
    s.readAmmeterSerial = [this]() -> std::uint32_t {
        // Tests the pointer instead of calling window(), so asking for a serial number does not
        // bring up a communication window.
        if (komunikaceki1_)
            return ops_->ReadAmmeterSerial(*komunikaceki1_);
        // A local object is enough, because the call finishes with it before returning.
        QuietWindow quiet;
        return ops_->ReadAmmeterSerial(quiet);
    };
    s.readReaderData = [this] { run(&DeviceOperations::ReadReaderData); };
    s.readReaderParameters = [this] { run(&DeviceOperations::ReadReaderParameters); };
    s.setReaderParameters = [this] { run(&DeviceOperations::SetReaderParameters); };
    s.eraseReaderData = [this] { run(&DeviceOperations::EraseReaderData); };
    s.importItronFile = [this] { run(&DeviceOperations::ImportItronFile); };

    // Lines the commands log themselves go to the window's log as well.
    SetOperationLogSink([this](const QString& line) {
        if (komunikaceki1_)
            komunikaceki1_->LogLine(line);
        else
            platform::logLine(QStringLiteral("operation: ") + line);
    });
}

DevicePart::~DevicePart()
{
    // Taken out first, so a line logged during the destruction below does not reach this object.
    SetOperationLogSink({});
    AppServices& s = ctx_.services;
    s.showCommunicationWindow = {};
    s.readDeviceData = {};
    s.resetDevice = {};
    s.startControlMeasurement = {};
    s.readDeviceParameters = {};
    s.visualiseDeviceData = {};
    s.setDeviceLcdStepping = {};
    s.readAmmeterSerial = {};
    s.readReaderData = {};
    s.readReaderParameters = {};
    s.setReaderParameters = {};
    s.eraseReaderData = {};
    s.importItronFile = {};
    // The window uses the operations: it goes first.
    delete komunikaceki1_.data();
}

// Creates the window at first use, and again whenever an earlier one has closed and freed itself.
// Callers should fetch it anew rather than keep the reference.
Tkomunikaceki1& DevicePart::window()
{
    if (!komunikaceki1_) {
        komunikaceki1_ = new Tkomunikaceki1(*ops_, mainWindow_);
        komunikaceki1_->setAttribute(Qt::WA_DeleteOnClose, false); // it frees itself on close
    }
    return *komunikaceki1_;
}

Tkomunikaceki1& DevicePart::showCommunicationWindow(const QString& caption, const QString& label)
{
    Tkomunikaceki1& w = window();
    w.setWindowTitle(caption);
    w.Label1->setText(label);
    w.BitBtn1->setEnabled(true);
    w.show();
    w.raise();
    // Painted at once, because an operation started next blocks the event loop and a normal update
    // would wait until it ends.
    w.Label1->repaint();
    return w;
}

// Serves all the operation slots through a member pointer. A hidden window is shown first so the
// log can be followed, and the call returns when the operation has ended or been refused.
void DevicePart::run(void (DeviceOperations::*operation)(CommunicationWindow&))
{
    Tkomunikaceki1& w = window();
    if (!w.isVisible())
        w.show();
    (ops_.get()->*operation)(w);
}
