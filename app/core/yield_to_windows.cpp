#include "core/yield_to_windows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

YieldToLaterWindows::YieldToLaterWindows(QWidget& window) : QObject(&window), window_(window)
{
    qApp->installEventFilter(this);
}

bool YieldToLaterWindows::counts(const QWidget* w) const
{
    if (w == &window_ || !w->isWindow() || w == window_.parentWidget())
        return false;
    // Menus, tooltips and the like come and go over anything.
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

bool YieldToLaterWindows::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (watched == &window_ && t == QEvent::Close) {
        // Closed for good, also while it is hidden: no window that goes shows it again.
        yielding_ = false;
        later_.clear();
    } else if ((t == QEvent::Show || t == QEvent::Hide) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (counts(w)) {
            if (t == QEvent::Show)
                shown(w);
            else
                hidden(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

void YieldToLaterWindows::shown(QWidget* w)
{
    // Only what comes while the window is up: a window that was there before it stays under it.
    if (!window_.isVisible() && !yielding_)
        return;
    if (!later_.contains(w))
        later_.append(w);
    // Hidden before the later window is mapped, so that one is never drawn under it.
    if (window_.isVisible()) {
        yielding_ = true;
        window_.hide();
    }
}

void YieldToLaterWindows::hidden(QWidget* w)
{
    if (!later_.removeAll(w))
        return;
    for (const QPointer<QWidget>& other : std::as_const(later_))
        if (other && other->isVisible())
            return;
    later_.clear();
    if (yielding_) {
        yielding_ = false;
        window_.show();
        window_.raise();
    }
}
