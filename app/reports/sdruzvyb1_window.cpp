/*
 * Collects a day, a month and a year and hands them, with the pending report kind, to a callback.
 * The radio choice decides which inputs are visible, the combo box copies a preset date into the
 * three start fields, and OK hides the dialog before it calls openReport. The fields hold text,
 * and ValueOf turns it into a number, so empty or bad text still gives an int. PendingReportKind
 * and openReport are read at the click, so both must be set before OK.
 */
#include "reports/sdruzvyb1_window.h"

#include "core/dialog_keys.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

// Two-digit day and month are required: ComboBox1Change cuts the parts out by position, and
// 1.11.1997 would split wrongly.
const char* const kPresetDiagramDates[12] = {"16.10.1997", "24.10.1997", "01.11.1997", "09.11.1997",
                                             "17.11.1997", "25.11.1997", "10.12.1997", "24.12.1997",
                                             "11.02.1998", "12.03.1998", "12.04.1998", "29.04.1998"};

// The range is stored before setValue runs, since setValue clamps to it; minimum must not exceed
// maximum, as std::clamp requires.
SpinEdit::SpinEdit(int minimum, int maximum, int value, int maxLength, QWidget* parent)
    : QLineEdit(parent), min_(minimum), max_(maximum)
{
    setMaxLength(maxLength);
    setValue(value);
}

// Does not clamp: with minimum 1, "45" gives 45, while "", "ab" or a number too large for an int
// gives 1.
int SpinEdit::ValueOf(const QString& text, int minimum)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : minimum;
}

// May lie outside the range while the user is typing; setValue is what brings it back.
int SpinEdit::value() const { return ValueOf(text(), min_); }

void SpinEdit::setValue(int v) { setText(QString::number(std::clamp(v, min_, max_))); }

// Writes the value back through the clamp: a 1 to 31 field left with 45 shows 31, and left empty
// shows 1.
void SpinEdit::focusOutEvent(QFocusEvent* e)
{
    setValue(value());
    QLineEdit::focusOutEvent(e);
}

Tsdruzvyb1::Tsdruzvyb1(AppContext&, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("sdruzvyb1"));
    setWindowTitle(QStringLiteral("Vyber cinnosti"));
    setModal(false);
    setFixedSize(415, 250);
    Label1 = new QLabel(QStringLiteral("Maxima sum a prumerna hodnota z DD sumy"), this);
    Label1->setGeometry(8, 8, 400, 20);
    RadioGroup1 = new QGroupBox(QStringLiteral(" Zaznamy dle "), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 32, 130, 100);
    auto* v = new QVBoxLayout(RadioGroup1);
    const char* items[] = {"posledni", "datum DD", "od..do"};
    for (int i = 0; i < 3; ++i) {
        RadioGroup1Items[i] = new QRadioButton(QLatin1String(items[i]), RadioGroup1);
        v->addWidget(RadioGroup1Items[i]);
        // setChecked does not emit clicked, so checking the first item below does not run
        // RadioGroup1Click; the hide loop at the end sets the matching view.
        connect(RadioGroup1Items[i], &QRadioButton::clicked, this, [this, i] { RadioGroup1Click(i); });
    }
    RadioGroup1Items[0]->setChecked(true);
    Label5 = new QLabel(QStringLiteral("datum DD, od"), this);
    Label5->setGeometry(150, 32, 120, 20);
    SpinEdit1 = new SpinEdit(1, 31, 1, 2, this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(150, 54, 40, 24);
    SpinEdit2 = new SpinEdit(1, 12, 1, 2, this);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    SpinEdit2->setGeometry(196, 54, 40, 24);
    SpinEdit3 = new SpinEdit(1996, 2050, 1997, 4, this);
    SpinEdit3->setObjectName(QStringLiteral("SpinEdit3"));
    SpinEdit3->setGeometry(242, 54, 56, 24);
    Label2 = new QLabel(QStringLiteral("datum do"), this);
    Label2->setGeometry(150, 84, 120, 20);
    SpinEdit4 = new SpinEdit(1, 31, 1, 2, this);
    SpinEdit4->setObjectName(QStringLiteral("SpinEdit4"));
    SpinEdit4->setGeometry(150, 106, 40, 24);
    SpinEdit5 = new SpinEdit(1, 12, 1, 2, this);
    SpinEdit5->setObjectName(QStringLiteral("SpinEdit5"));
    SpinEdit5->setGeometry(196, 106, 40, 24);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(306, 54, 100, 24);
    for (const char* d : kPresetDiagramDates)
        ComboBox1->addItem(QLatin1String(d));
    RadioGroup2 = new QGroupBox(this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup2->setGeometry(8, 140, 130, 70);
    auto* v2 = new QVBoxLayout(RadioGroup2);
    auto* screen = new QRadioButton(QStringLiteral("Obrazovka"), RadioGroup2);
    screen->setChecked(true);
    v2->addWidget(screen);
    v2->addWidget(new QRadioButton(QStringLiteral("Soubor"), RadioGroup2));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(320, 210, 80, 28);
    // FormCreate: the first preset is selected; the fields keep their own values.
    ComboBox1->setCurrentIndex(0);
    // activated comes from the user's choice and not from setCurrentIndex, so the fields stay at
    // 1.1.1997 until a preset is picked.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, &Tsdruzvyb1::Button1Click);
    // Return in a date field or on a choice is OK.
    SetDialogKeys(*this, Button1);
    for (QWidget* w : {static_cast<QWidget*>(SpinEdit1), static_cast<QWidget*>(SpinEdit2),
                       static_cast<QWidget*>(SpinEdit3), static_cast<QWidget*>(SpinEdit4),
                       static_cast<QWidget*>(SpinEdit5), static_cast<QWidget*>(ComboBox1)})
        w->hide();
}

// Item 0 shows no date, item 1 the start date with the presets, and item 2 adds the second day and
// month.
void Tsdruzvyb1::RadioGroup1Click(int item)
{
    SpinEdit1->setVisible(item >= 1);
    SpinEdit2->setVisible(item >= 1);
    SpinEdit3->setVisible(item >= 1);
    ComboBox1->setVisible(item >= 1);
    SpinEdit4->setVisible(item == 2);
    SpinEdit5->setVisible(item == 2);
}

// For 24.10.1997 the cuts are "24" at 0, "10" at 3 and "1997" at 6.
void Tsdruzvyb1::ComboBox1Change()
{
    const QString t = ComboBox1->currentText();
    SpinEdit1->setValue(SpinEdit::ValueOf(t.mid(0, 2), 1));
    SpinEdit2->setValue(SpinEdit::ValueOf(t.mid(3, 2), 1));
    SpinEdit3->setValue(SpinEdit::ValueOf(t.mid(6, 4), 1996));
}

void Tsdruzvyb1::Button1Click()
{
    // Hiding does not destroy the dialog, so the fields can still be read below, and the dialog
    // can be the owner passed on.
    hide();
    if (openReport)
        openReport(PendingReportKind, SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value(), this);
}
