/*
 * Builds a fixed-size dialog of seven text lines and one button and runs it modally. The
 * constructor makes the labels before it calls FormCreate, which writes the texts from
 * TimeFlagLines into them.
 */
#include "evaluation/zvk1_window.h"

#include "core/dialog_keys.h"
#include "core/language_texts.h"
#include "evaluation/time_flags.h"

#include <QLabel>
#include <QPushButton>

QPointer<TZVK1> ZVK1;

TZVK1::TZVK1(const DataRecord& record, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ZVK1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("PREVODY CASU"));
    setFixedSize(468, 176);
    QFont fixed(QStringLiteral("Liberation Mono"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPixelSize(13);
    for (int i = 0; i < 7; ++i) {
        Labels[i] = new QLabel(this);
        Labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        Labels[i]->setFont(fixed);
        // The rows step by 16 from y = 8, so the seventh ends at 120, above the button at 136.
        Labels[i]->setGeometry(8, 8 + 16 * i, 452, 16);
    }
    BitBtn1 = new QPushButton(QStringLiteral("  OK    "), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(188, 136, 89, 33);
    connect(BitBtn1, &QPushButton::clicked, this, &TZVK1::BitBtn1Click);
    SetDialogKeys(*this, BitBtn1);
    FormCreate(record);
}

void TZVK1::FormCreate(const DataRecord& record)
{
    setWindowTitle(lt(1424));
    const auto lines = TimeFlagLines(record);
    for (int i = 0; i < 7; ++i)
        Labels[i]->setText(lines[std::size_t(i)]);
}

void TZVK1::BitBtn1Click() { close(); }

void ShowTimeFlagsWindow(const DataRecord& record, QWidget* owner)
{
    ZVK1 = new TZVK1(record, owner);
    // exec returns after the window is closed, and WA_DeleteOnClose has deleted it by then: ZVK1
    // is null from here on.
    ZVK1->exec();
}
