#pragma once
// The device operations inside the program: made once the long-lived windows exist, with
// the time table and time-management window, the PC-time and primary-current window and
// the evaluation windows they use; they serve the main window's menu and the start tick
// through AppContext::services. The communication window is made when an operation needs
// it and frees itself when it is closed.
#include "device/device_operations.h"
#include "device/komunikaceki1_window.h"

#include <QPointer>
#include <QString>
#include <memory>

class QWidget;
class TimeTableChecks;
struct AppContext;

class DevicePart {
public:
    DevicePart(AppContext& ctx, QWidget* mainWindow);
    ~DevicePart();
    DevicePart(const DevicePart&) = delete;
    DevicePart& operator=(const DevicePart&) = delete;

    DeviceOperations& operations() { return *ops_; }
    // The communication window, nullptr while there is none.
    Tkomunikaceki1* communicationWindow() const { return komunikaceki1_; }
    // Makes the window when needed, sets its caption and heading, enables "Konec", shows
    // it and paints the heading at once.
    Tkomunikaceki1& showCommunicationWindow(const QString& caption, const QString& label);

private:
    class EntryWindow;
    Tkomunikaceki1& window();
    void run(void (DeviceOperations::*operation)(CommunicationWindow&));

    AppContext& ctx_;
    QWidget* mainWindow_;
    std::unique_ptr<TimeTableChecks> checks_;
    std::unique_ptr<EntryWindow> entry_;
    std::unique_ptr<DeviceOperations> ops_;
    QPointer<Tkomunikaceki1> komunikaceki1_;
};
