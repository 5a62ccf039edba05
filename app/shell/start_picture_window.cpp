#include "shell/start_picture_window.h"

#include "shell/pictures.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>

namespace {

QLabel* picture(QWidget* parent, const char* name, int language, int top)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(8, top, kStartPictureSize.width(), kStartPictureSize.height());
    l->setPixmap(StartPicture(language));
    return l;
}

} // namespace

Tobraz1::Tobraz1(int language, QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("obraz1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(318, 163);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setLineWidth(2);
    Bevel1->setGeometry(rect());

    Image1 = picture(this, "Image1", 0, 8);
    Image2 = picture(this, "Image2", 1, 8);
    Image3 = picture(this, "Image3", 2, 5);
    Image2->hide();
    Image2->setEnabled(false);
    Image3->hide();
    Image3->setEnabled(false);

    Label1 = new QLabel(QStringLiteral(" 3/2002   "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(pal);
    Label1->move(108, 128);
    Label1->adjustSize();

    // FormCreate: the picture of the language.
    if (language >= 0 && language <= 2) {
        QLabel* const shown[] = {Image1, Image2, Image3};
        for (int i = 0; i < 3; ++i) {
            shown[i]->setVisible(i == language);
            shown[i]->setEnabled(i == language);
        }
        if (language == 2)
            Label1->move(Label1->x() + 10, Label1->y());
    }

    // Every window that appears while the picture is up passes by here: one watch over
    // the whole program instead of a step before each message.
    qApp->installEventFilter(this);
}

bool Tobraz1::coversThePicture(const QWidget* w) const
{
    if (w == this || !w->isWindow() || w == parentWidget())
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

bool Tobraz1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if ((t == QEvent::Show || t == QEvent::Hide) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (coversThePicture(w)) {
            if (t == QEvent::Show)
                windowShown(w);
            else
                windowHidden(w);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tobraz1::closeEvent(QCloseEvent* event)
{
    // Closed for good, also while it is hidden: no window that goes shows it again.
    qApp->removeEventFilter(this);
    yielding_ = false;
    shownWindows_.clear();
    QWidget::closeEvent(event);
}

void Tobraz1::windowShown(QWidget* w)
{
    if (!shownWindows_.contains(w))
        shownWindows_.append(w);
    // Hidden before the window is mapped, so the window is never drawn under it.
    if (isVisible()) {
        yielding_ = true;
        hide();
    }
}

void Tobraz1::windowHidden(QWidget* w)
{
    shownWindows_.removeAll(w);
    shownWindows_.removeAll(nullptr);
    for (const QPointer<QWidget>& other : std::as_const(shownWindows_))
        if (other && other->isVisible())
            return;
    shownWindows_.clear();
    if (yielding_) {
        yielding_ = false;
        show();
        raise();
    }
}
