#pragma once
// A window that stays on top of the program's windows (the start picture, the rebuild's
// progress) must never cover what the program asks or tells while it is up. Made for
// such a window, YieldToLaterWindows watches every window the program shows (one event
// filter on the application, not a step before each message): while any window shown
// after it is up, other than its owner and menus or tooltips, is shown (a message, a
// file dialog, an input box, another window), the window is hidden; it comes back when
// the last of them is gone, unless it was closed meanwhile.
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

class YieldToLaterWindows final : public QObject {
public:
    // A child of window; it ends with it.
    explicit YieldToLaterWindows(QWidget& window);

    // Hidden now because a later window is shown.
    bool yielding() const { return yielding_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool counts(const QWidget* w) const;
    void shown(QWidget* w);
    void hidden(QWidget* w);

    QWidget& window_;
    QList<QPointer<QWidget>> later_;
    bool yielding_ = false;
};
