#include "busy.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>

#include <chrono>

namespace platform {
namespace {

constexpr auto PaintInterval = std::chrono::milliseconds(15);

bool onGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

} // namespace

void PaintPendingWindows()
{
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last;
    const Clock::time_point now = Clock::now();
    if (now - last < PaintInterval || !onGuiThread())
        return;
    last = now;
    // Only these two kinds are taken from the queue: the layouts first (a longer text gets
    // its room), then the paints. A widget's update() posts its window's update request,
    // whose delivery paints every dirty widget of that window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

BusyCursor::BusyCursor()
{
    if (!onGuiThread())
        return;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!w->isVisible())
            continue;
        held_.append({w, w->cursor()});
        w->setCursor(Qt::WaitCursor);
    }
}

BusyCursor::~BusyCursor()
{
    for (const Held& h : held_)
        if (h.window)
            h.window->setCursor(h.before);
}

} // namespace platform
