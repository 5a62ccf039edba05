/*
 * Builds a fixed-size dialog with a clock page and a primary-current page, and passes what the
 * user does there to entry_, which holds the resulting flags and values. ShowModalPage picks the
 * page and runs the dialog; the show event then lets FormShow reset entry_ for that page and fill
 * the widgets from it. Button handlers change entry_ first and then copy its text, or the current
 * clock time, back into a label. A one-second timer keeps the displayed time running while the
 * clock page is shown.
 */
#include "device/prozad1_window.h"

#include "platform/clock.h"
#include "core/dialog_keys.h"
#include "core/language_texts.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>

namespace {

QLabel* label(QWidget* parent, const char* name, const char* caption, int x, int y, int w)
{
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, 22);
    return l;
}

// A new spin box holds 0, and setRange moves that into the range, so the year box starts at 1997
// before FormShow fills it.
QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int x, int y, int w)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setGeometry(x, y, w, 26);
    return s;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int x, int y)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 89, 27);
    return b;
}

} // namespace

Tprozad1::Tprozad1(AppContext&, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("prozad1"));
    setWindowTitle(QStringLiteral("ZADANI PRO OXA"));
    setFixedSize(400, 240);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, 400, 41);
    Label1 = label(Panel2, "Label1", "ZADANI PRO OXA", 10, 10, 380);
    Label1->setAlignment(Qt::AlignCenter);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setGeometry(0, 41, 400, 199);
    QWidget* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("strana1"));
    QWidget* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("strana2"));
    QWidget* page3 = new QWidget;
    page3->setObjectName(QStringLiteral("strana3"));
    // The order of adding sets the page index, which must agree with ClockPage and PrimaryPage.
    // The stack also takes ownership of the pages, which were created without a parent.
    Notebook1->addWidget(page1);
    Notebook1->addWidget(page2);
    Notebook1->addWidget(page3);

    Label2 = label(page1, "Label2", "Aktualni :", 16, 12, 90);
    Label3 = label(page1, "Label3", "", 110, 12, 270);
    Label5 = label(page1, "Label5", "datum", 110, 44, 130);
    Label6 = label(page1, "Label6", "cas", 250, 44, 130);
    Label4 = label(page1, "Label4", "Novy    :", 16, 70, 90);
    SpinEdit1 = spin(page1, "SpinEdit1", 1, 31, 110, 68, 42);
    SpinEdit2 = spin(page1, "SpinEdit2", 1, 12, 154, 68, 42);
    SpinEdit3 = spin(page1, "SpinEdit3", kEntryYearFirst, kEntryYearLast, 198, 68, 56);
    SpinEdit4 = spin(page1, "SpinEdit4", 0, 23, 262, 68, 40);
    SpinEdit5 = spin(page1, "SpinEdit5", 0, 59, 304, 68, 40);
    SpinEdit6 = spin(page1, "SpinEdit6", 0, 59, 346, 68, 40);
    BitBtn1 = button(page1, "BitBtn1", "Konec", 290, 160);
    Button1 = button(page1, "Button1", "Novy", 190, 160);

    Label7 = label(page2, "Label7", "Nova hodnota primaru :", 16, 20, 180);
    SpinEdit7 = spin(page2, "SpinEdit7", kPrimaryCurrentFirst, kPrimaryCurrentLast, 200, 18, 80);
    // Set before valueChanged is connected below, so the initial 100 does not count as a request
    // for a new value.
    SpinEdit7->setValue(kPrimaryCurrentInitial);
    Label8 = label(page2, "Label8", "[ A ]", 290, 20, 60);
    Label9 = label(page2, "Label9", "Pro prenos nove hodnoty primaru do OXA stisknete 'Novy'.", 16, 70, 370);
    Label9->setWordWrap(true);
    Label9->setFixedHeight(60);
    BitBtn2 = button(page2, "BitBtn2", "Konec", 290, 160);
    Button2 = button(page2, "Button2", "Novy", 190, 160);
    Button3 = button(page2, "Button3", "Puvodni", 90, 160);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Single shot: Timer1Timer starts it again after each repaint, so ticks cannot pile up.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Tprozad1::Timer1Timer);

    connect(Button1, &QPushButton::clicked, this, &Tprozad1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tprozad1::Button2Click);
    connect(SpinEdit7, &QSpinBox::valueChanged, this, &Tprozad1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tprozad1::Button3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tprozad1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tprozad1::BitBtn1Click);
    // No OK here: Return presses the focused button ("Konec" when the window comes up),
    // never "Novy" from a spin edit; Escape closes as "Konec" does.
    SetDialogKeys(*this, nullptr);

    LoadDeviceEntryTexts();
}

// The page must be chosen before exec, because exec shows the window and FormShow then reads the
// current index.
int Tprozad1::ShowModalPage(int page)
{
    Notebook1->setCurrentIndex(page);
    return exec();
}

// Returns the number in the box whether or not it was requested; NewPrimaryRequested tells whether
// it is to be used.
int Tprozad1::PrimaryCurrent() const { return SpinEdit7->value(); }

// Needs every widget to exist, so the constructor calls it last. The heading set here stays only
// until FormShow replaces it with the page's own.
void Tprozad1::LoadDeviceEntryTexts()
{
    setWindowTitle(lt(1225));
    Label1->setText(lt(1226));
    Label2->setText(lt(1230));
    Label4->setText(lt(1232));
    Label5->setText(lt(1233));
    Label6->setText(lt(1234));
    BitBtn1->setText(lt(1235));
    Button1->setText(lt(1236));
    Label7->setText(lt(1237));
    Label9->setText(lt(1239));
    BitBtn2->setText(lt(1240));
    Button2->setText(lt(1241));
    Button3->setText(lt(1242));
}

void Tprozad1::FormShow()
{
    if (Notebook1->currentIndex() == ClockPage) {
        Label1->setText(lt(1250));
        entry_.ShowClockPage();
        const DateTimeParts& p = entry_.ClockParts;
        // The boxes take one snapshot of the clock, while Label3 runs on. A PC year outside 1997
        // to 2050 is clamped: 1980 appears as 1997.
        SpinEdit1->setValue(p.Day);
        SpinEdit2->setValue(p.Month);
        SpinEdit3->setValue(p.Year);
        SpinEdit4->setValue(p.Hour);
        SpinEdit5->setValue(p.Min);
        SpinEdit6->setValue(p.Sec);
        Timer1->start();
        Label3->setText(PcTimeEntry::ClockText(entry_.ShowTime));
        BitBtn1->setFocus();
    } else if (Notebook1->currentIndex() == PrimaryPage) {
        // Clears the request but leaves SpinEdit7 alone, so a number from an earlier showing stays
        // visible without being requested.
        entry_.ShowPrimaryPage();
        Label1->setText(lt(1251));
        Label9->setText(entry_.PrimaryHint);
        BitBtn2->setFocus();
    }
}

void Tprozad1::Timer1Timer()
{
    Timer1->stop();
    if (Notebook1->currentIndex() != ClockPage)
        return;
    // Reads the clock afresh instead of adding a second, so a late tick still shows the right
    // time.
    Label3->setText(PcTimeEntry::ClockText(platform::appClock().now()));
    Timer1->start();
}

void Tprozad1::Button1Click()
{
    // Takes over text still being typed; it must run before the values are read.
    for (QSpinBox* s : {SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6})
        s->interpretText();
    // The order is year, month, day, hour, minute, second: 5.3.2024 14:07:30 gives 2024, 3, 5, 14,
    // 7, 30. Each box checks only its own range, so 31 February gets this far and is refused by
    // SetPcClock.
    const DateTimeParts entered{std::uint16_t(SpinEdit3->value()), std::uint16_t(SpinEdit2->value()),
                                std::uint16_t(SpinEdit1->value()), std::uint16_t(SpinEdit4->value()),
                                std::uint16_t(SpinEdit5->value()), std::uint16_t(SpinEdit6->value())};
    // The result is not needed here: SetPcClock shows the message itself, and the window stays
    // open either way.
    entry_.SetPcClock(entered);
    Label3->setText(PcTimeEntry::ClockText(platform::appClock().now()));
}

void Tprozad1::Button2Click()
{
    entry_.RequestNewPrimary();
    Label9->setText(entry_.PrimaryHint);
}

// The number in SpinEdit7 stays; changing it afterwards requests it again through valueChanged.
void Tprozad1::Button3Click()
{
    entry_.KeepDevicePrimary();
    Label9->setText(entry_.PrimaryHint);
}

void Tprozad1::BitBtn1Click() { accept(); }

void Tprozad1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void Tprozad1::hideEvent(QHideEvent* e)
{
    // Without this the timer would keep restarting itself behind a hidden window, since
    // Timer1Timer checks only the page.
    Timer1->stop();
    QDialog::hideEvent(e);
}
