#pragma once
// The windows while the program is busy with one operation (a device exchange, a wait for
// the device, long work on the store): they keep painting what changes and a busy cursor
// shows over them, but nothing else of the event queue runs then: no user input, no
// timers, no queued calls. So one operation at a time stays true, and the program never
// looks hung.
//
// Both do nothing without a GUI application (headless tests, tools, fuzzers).
#include <QCursor>
#include <QList>
#include <QPointer>
#include <QWindow>

namespace platform {

// Paints what the program has asked to be repainted since (the layout and update requests
// of the windows), at most about every 15 ms; calls in between return at once. Every other
// event stays queued for the event loop after the operation.
void PaintPendingWindows();

// A busy cursor over the windows shown when it is made, for its lifetime. Windows opened
// later (a question asked during the operation) keep their normal cursor.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    struct Held {
        QPointer<QWindow> window;
        QCursor before;
    };
    QList<Held> held_;
};

} // namespace platform
