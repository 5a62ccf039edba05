#include "shell/password_dialog.h"

#include "core/app_context.h"
#include "core/dialog_keys.h"
#include "core/language_texts.h"
#include "platform/clock.h"
#include "shell/service_password.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TPasswordDlg1::TPasswordDlg1(AppContext& ctx, QWidget* owner) : QDialog(owner), ctx_(ctx)
{
    setObjectName(QStringLiteral("PasswordDlg1"));
    setWindowTitle(lt(390));
    setFixedSize(233, 143);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    Label1 = new QLabel(lt(391), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 217, 17);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setGeometry(8, 32, 217, 21);
    Password->setEchoMode(QLineEdit::Password);
    // Each typed character shows as '*'.
    Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(30, 100, 75, 25);
    CancelBtn = new QPushButton(lt(392), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(126, 100, 75, 25);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg1::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    SetDialogKeys(*this, OKBtn);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Password->setFocus();
}

void TPasswordDlg1::OKBtnClick()
{
    // The comparison has to come before clear(), which empties the text it reads.
    const bool right = ServicePassword(ctx_.programFolder).Matches(Password->text());
    Password->clear();
    if (right) {
        ctx_.serviceMode = 1;
    } else {
        Label1->setText(lt(393));
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::red);
        setPalette(p);
        setAutoFillBackground(true);
        // repaint() paints at once instead of queueing an update, so the red is on screen before
        // the pause begins.
        repaint();
        platform::appClock().sleepMs(1000);
    }
    accept();
}
