/*
 * Lets the user correct the identification, primary current and note of the data file's current
 * record, and asks whether to correct the start time. The window only carries values between its
 * fields and correction_, which decides what is accepted. Showing the dialog fills the fields, OK
 * passes an Entry to correction_, and hiding it by either button ends in FormHide. The data file
 * can be absent, so each method that uses it tests for that first.
 */
#include "evaluation/opravy001_window.h"

#include "core/app_context.h"
#include "core/dialog_keys.h"
#include "core/language_texts.h"
#include "core/typed_text_field.h"
#include "store/data_file.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y, int w = 110)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, 20);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int x, int y, int storedLength, int typedLimit)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, 245, 24);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    e->setFont(f);
    LimitToStoredField(e, storedLength, typedLimit);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 89, 33);
    return b;
}

// The field takes more than the limit, so that a value above it can be typed and get its
// message; OK and leaving the field check the limit.
constexpr int SpinFieldMaximum = 9999;
// Passed beside the stored capacity of the note; for the identification both limits are the same.
constexpr int TypedNoteLimit = 50;

} // namespace

Topravy001::Topravy001(AppContext& ctx, QWidget* owner) : QDialog(owner), ctx_(ctx)
{
    setObjectName(QStringLiteral("opravy001"));
    setWindowTitle(QStringLiteral("OPRAVA UDAJU V ULOZENYCH DATECH"));
    setFixedSize(427, 273);
    QFont system(QStringLiteral("Liberation Sans"));
    system.setPixelSize(13);
    setFont(system);

    // Most captions given here last only until FormCreate loads the language texts. Label6, the
    // two radio buttons and OK keep theirs, and Label2 gets the serial number at each show.
    Label1 = label(this, "Label1", QStringLiteral("V.C.OXA "), 12, 16);
    Label2 = label(this, "Label2", QStringLiteral("Label2"), 124, 16, 200);
    Label3 = label(this, "Label3", QStringLiteral("Identifikace"), 12, 48);
    Edit1 = edit(this, "Edit1", 124, 44, DataRecord::IdentificationCapacity, DataRecord::IdentificationCapacity);
    Label4 = label(this, "Label4", QStringLiteral("Primar [A]"), 12, 84);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(124, 80, 65, 24);
    SpinEdit1->setRange(0, SpinFieldMaximum);
    SpinEdit1->setSingleStep(5);
    SpinEdit1->setValue(100);
    // The spin box's own editor is needed for its raw text, since an empty field has no number
    // that value() could report. Four characters are enough for SpinFieldMaximum.
    spinLine_ = SpinEdit1->findChild<QLineEdit*>();
    spinLine_->setMaxLength(4);
    // The spin box is the focus proxy of its editor, so the loss of focus arrives at the spin box
    // and has to be caught there.
    SpinEdit1->installEventFilter(this);
    Label5 = label(this, "Label5", QStringLiteral("Poznamka"), 12, 120);
    Edit2 = edit(this, "Edit2", 124, 116, DataRecord::NoteCapacity, TypedNoteLimit);

    Label6 = label(this, "Label6", QStringLiteral("Oprava casu startu"), 12, 172, 130);
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(148, 154, 160, 44);
    auto* columns = new QHBoxLayout(RadioGroup1);
    RadioAno = new QRadioButton(QStringLiteral("ANO"), RadioGroup1);
    RadioAno->setObjectName(QStringLiteral("RadioAno"));
    RadioNe = new QRadioButton(QStringLiteral("NE"), RadioGroup1);
    RadioNe->setObjectName(QStringLiteral("RadioNe"));
    columns->addWidget(RadioAno);
    columns->addWidget(RadioNe);
    RadioAno->setChecked(true);

    BitBtn1 = button(this, "BitBtn1", QStringLiteral("OK"), 280, 220);
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("Zrušit"), 160, 221);
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("Nápověda"), 40, 220);
    BitBtn3->setVisible(false);
    BitBtn3->setEnabled(false);

    connect(spinLine_, &QLineEdit::textChanged, this, &Topravy001::SpinEdit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &Topravy001::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Topravy001::BitBtn2Click);
    SetDialogKeys(*this, BitBtn1);

    // Has to come last, because it sets texts on labels and buttons made above.
    FormCreate();
}

void Topravy001::FormCreate()
{
    LoadCorrectionDialogTexts();
    // Lower than the field's own maximum: 3000 can be typed but is above this limit.
    correction_.PrimaryCurrentLimit = 2500;
}

void Topravy001::LoadCorrectionDialogTexts()
{
    setWindowTitle(lt(1338));
    Label1->setText(lt(1339) + QLatin1Char(' '));
    Label3->setText(lt(1341));
    Label4->setText(lt(1342));
    Label5->setText(lt(1343));
    BitBtn2->setText(lt(1345));
}

// The start-time choice is read even while the question is hidden, so correction_ gets it in that
// case too.
CorrectionEntry Topravy001::Entry() const
{
    CorrectionEntry e;
    e.identification = Edit1->text();
    e.primaryCurrent = SpinEdit1->value();
    e.note = Edit2->text();
    e.recomputeStart = RadioAno->isChecked();
    return e;
}

void Topravy001::FormShow()
{
    const DataRecord* shown = ctx_.dataFile ? &ctx_.dataFile->CurrentRecord : nullptr;
    if (!shown)
        return;
    const CorrectionEntry e = correction_.Show(*shown);
    Label2->setText(QString::number(shown->SerialNumber()));
    Edit1->setText(e.identification);
    SpinEdit1->setValue(e.primaryCurrent);
    Edit2->setText(e.note);
    // The choice of the question stays what it was at the last use.
    Label6->setVisible(correction_.StartTimeOffered == 1);
    RadioGroup1->setVisible(correction_.StartTimeOffered == 1);
    Edit1->setFocus();
}

void Topravy001::FormHide()
{
    // Runs after OK as well as after cancelling, since both hide the dialog.
    if (ctx_.dataFile)
        correction_.Hide(ctx_.dataFile->CurrentRecord, Entry());
}

void Topravy001::SpinEdit1Change()
{
    // An emptied field becomes 1. Setting the text calls this slot again, but the nested call
    // finds text and does nothing; interpretText brings value() in line with the new text.
    if (spinLine_->text().isEmpty()) {
        spinLine_->setText(QStringLiteral("1"));
        SpinEdit1->interpretText();
    }
}

void Topravy001::SpinEdit1Exit()
{
    // The check or the setFocus below can move the focus again, and the flag keeps such a nested
    // loss of focus from starting a second check.
    if (inExit_)
        return;
    inExit_ = true;
    if (correction_.PrimaryCurrentAboveLimit(SpinEdit1->value()))
        SpinEdit1->setFocus();
    inExit_ = false;
}

void Topravy001::BitBtn1Click()
{
    if (!ctx_.dataFile)
        return;
    // Only a refusal keeps the dialog open, with the typed values still in the fields.
    if (correction_.Ok(*ctx_.dataFile, Entry()) != StoredDataCorrection::Outcome::Refused)
        accept();
}

void Topravy001::BitBtn2Click()
{
    // Must come before reject, which hides the dialog and so runs FormHide at once; correction_
    // has to know of the cancel by then.
    correction_.Cancel();
    QDialog::reject();
}

// Escape and closing the window arrive here and so cancel like the button. BitBtn2Click calls
// QDialog::reject by its full name, otherwise the two would call each other without end.
void Topravy001::reject() { BitBtn2Click(); }

void Topravy001::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; filling the fields then would overwrite what the user has typed.
    if (!e->spontaneous())
        FormShow();
}

void Topravy001::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // Minimising is not the end of the correction, so it must not reach FormHide.
    if (!e->spontaneous())
        FormHide();
}

bool Topravy001::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == SpinEdit1 && e->type() == QEvent::FocusOut)
        SpinEdit1Exit();
    // The event is passed on, so the spin box still handles its loss of focus after the check.
    return QDialog::eventFilter(watched, e);
}
