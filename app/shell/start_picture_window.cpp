#include "shell/start_picture_window.h"

#include "shell/pictures.h"

#include "core/yield_to_windows.h"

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

    new YieldToLaterWindows(*this);
}
