#include "core/dialog_keys.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

// Return or Enter on the button the filter watches presses it: for the buttons Qt leaves
// it to (a push button that is not auto-default, any tool button).
class PressOnReturn final : public QObject {
public:
    explicit PressOnReturn(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const bool plain = k->modifiers() == Qt::NoModifier
            || (k->modifiers() == Qt::KeypadModifier && k->key() == Qt::Key_Enter);
        if (!plain || (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter))
            return false;
        auto* b = static_cast<QAbstractButton*>(watched);
        if (b->isEnabled() && b->isVisible())
            b->click();
        return true;
    }
};

} // namespace

void SetDialogKeys(QDialog& dialog, QPushButton* okButton)
{
    auto* filter = new PressOnReturn(&dialog);
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        // With an OK button every button is drawn as the default while it has the focus
        // (that is the one Return presses); without one no button may become the default,
        // which QDialog makes of the first auto-default button when it is shown. An
        // auto-default button presses itself on Return (QPushButton::keyPressEvent).
        b->setAutoDefault(okButton != nullptr);
        if (!okButton)
            b->installEventFilter(filter);
    }
    for (QToolButton* b : dialog.findChildren<QToolButton*>())
        b->installEventFilter(filter);
    if (okButton)
        okButton->setDefault(true);
}
