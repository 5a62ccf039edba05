/*
 * Builds one message window with its four icons and nine buttons hidden, then rearranges it for
 * the message passed to Show. Show has LayoutMessage work out the geometry, reveals the icon and
 * buttons that layout names, and runs the window modally. A button ends the dialog by handing its
 * own modal result to done(); Escape and the close box arrive in reject() instead. That result
 * depends on the button set, so Show stores it in escapeResult_ before the window opens.
 */
#include "shell/md_dialog.h"

#include "platform/dialogs.h"
#include "core/app_context.h"
#include "core/language_texts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// With mrNone the click stays unconnected and the window stays open; HelpBtn is made that way.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int result, QDialog* dialog)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(0, 0, kMessageButtonWidth, kMessageButtonHeight);
    // The focused button takes Return; the first shown is the default (Show).
    b->setAutoDefault(true);
    // A child that is not hidden explicitly would appear together with the dialog.
    b->hide();
    if (result != platform::mrNone)
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
    return b;
}

QLabel* makeIcon(QWidget* parent, const char* name, QStyle::StandardPixmap which)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(8, 8, 32, 32);
    l->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    l->hide();
    return l;
}

} // namespace

TMD::TMD(AppContext& ctx, QWidget* owner) : QDialog(owner), ctx_(ctx)
{
    setObjectName(QStringLiteral("MD"));
    setWindowTitle(QStringLiteral("Dialog"));
    // CustomizeWindowHint switches off the default title bar hints, so just the title and the
    // close button are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Arial"), 8);
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    setFont(f);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(kMessageMemoLeft, kMessageMemoTop, kMessageMemoDesignWidth, 121);
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    // The memo must not take the focus, or Return would go to it rather than to a button.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Together with the missing frame this keeps the whole memo area for text, so the size from
    // the layout is not eaten up by borders.
    Memo1->document()->setDocumentMargin(0);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(pal);

    Iwar = makeIcon(this, "Iwar", QStyle::SP_MessageBoxWarning);
    Ierror = makeIcon(this, "Ierror", QStyle::SP_MessageBoxCritical);
    Iinfo = makeIcon(this, "Iinfo", QStyle::SP_MessageBoxInformation);
    Iconf = makeIcon(this, "Iconf", QStyle::SP_MessageBoxQuestion);

    using namespace platform;
    YesBtn = makeButton(this, "YesBtn", MessageButtonCaption(0, false), mrYes, this);
    NoBtn = makeButton(this, "NoBtn", MessageButtonCaption(1, false), mrNo, this);
    OKBtn = makeButton(this, "OKBtn", MessageButtonCaption(2, false), mrOk, this);
    CancelBtn = makeButton(this, "CancelBtn", MessageButtonCaption(3, false), mrCancel, this);
    KonecBtn = makeButton(this, "KonecBtn", MessageButtonCaption(4, false), mrAbort, this);
    ZnovuBtn = makeButton(this, "ZnovuBtn", MessageButtonCaption(5, false), mrRetry, this);
    ignoreBtn = makeButton(this, "ignoreBtn", MessageButtonCaption(6, false), mrIgnore, this);
    VSEBtn = makeButton(this, "VSEBtn", MessageButtonCaption(7, false), mrAll, this);
    HelpBtn = makeButton(this, "HelpBtn", MessageButtonCaption(8, false), mrNone, this);
    // The position in this array is the button's bit and has to agree with the caption numbers
    // above, because Show indexes it with MessageButtonPlace::bit.
    buttonsByBit = {YesBtn, NoBtn, OKBtn, CancelBtn, KonecBtn, ZnovuBtn, ignoreBtn, VSEBtn, HelpBtn};

    resize(kMessageMemoLeft + kMessageMemoDesignWidth + kMessageWindowMargin, 200);
    FormCreate();
}

void TMD::FormCreate() { icons = {Iwar, Ierror, Iinfo, Iconf}; }

int TMD::Show(const QString& text, int kind, std::uint16_t buttons, std::int32_t context)
{
    // Without a title from MessageTitle the window keeps the one it already had.
    const bool textsLoaded = !languageTexts().IsEmpty();
    if (const auto title = MessageTitle(kind, textsLoaded))
        setWindowTitle(*title);
    helpContext = context;

    // Measured with the memo's own font, so the widths match the text it draws. The line height
    // passed on is at least 10 pixels.
    const QFontMetrics fm(Memo1->font());
    lastLayout_ = LayoutMessage(text, kind, buttons, [&fm](const QString& s) { return fm.horizontalAdvance(s); },
                                std::max(10, fm.lineSpacing()));
    const MessageLayout& m = lastLayout_;

    for (QLabel* icon : icons)
        icon->hide();
    // A negative index means a message without an icon.
    if (m.icon >= 0)
        icons[size_t(m.icon)]->show();

    Memo1->setPlainText(m.lines.join(QLatin1Char('\n')));
    Memo1->setGeometry(kMessageMemoLeft, kMessageMemoTop, m.memoWidth, m.memoHeight);

    for (QPushButton* b : buttonsByBit)
        b->hide();
    // Links the shown buttons in layout order, so Tab skips the hidden ones.
    QWidget* previous = nullptr;
    for (const MessageButtonPlace& place : m.buttons) {
        QPushButton* b = buttonsByBit[size_t(place.bit)];
        b->move(place.x, place.y);
        if (textsLoaded)
            b->setText(MessageButtonCaption(place.bit, true));
        b->show();
        if (previous)
            setTabOrder(previous, b);
        previous = b;
    }
    // Return and Enter press the first button (OK, Yes), wherever the focus is; Escape
    // and the close box give the cancelling one.
    for (QPushButton* b : buttonsByBit)
        b->setDefault(false);
    if (!m.buttons.empty()) {
        QPushButton* first = buttonsByBit[size_t(m.buttons.front().bit)];
        first->setDefault(true);
        first->setFocus();
    }
    // Has to be set before exec(), since reject() reads it while the window is open.
    escapeResult_ = MessageEscapeResult(buttons);

    // A layout height of 150 gives a client area of 124. The size is fixed before the move below,
    // which centres by rect().
    setFixedSize(m.windowWidth, m.windowHeight - kTitleBarHeight);
    if (const QScreen* screen = (parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()))
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

// Calls done() rather than QDialog::reject(), which would return the fixed Rejected code.
void TMD::reject() { done(escapeResult_); }
