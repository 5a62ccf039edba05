#include "device/sprcasu_window.h"

#include "platform/clock.h"
#include "core/app_context.h"
#include "core/dialog_keys.h"
#include "core/language_texts.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// With w left at 0 the label takes the size of its caption at this moment, and a later setText
// does not resize it. Labels whose text is set afterwards therefore need an explicit width.
QLabel* label(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 0)
{
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    if (w > 0)
        l->setFixedWidth(w);
    else
        l->adjustSize();
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, w, 24);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h = 27)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    return b;
}

} // namespace

Tsprcasu::Tsprcasu(AppContext& ctx, QWidget* owner) : QDialog(owner), ctx_(ctx)
{
    setObjectName(QStringLiteral("sprcasu"));
    setWindowTitle(QStringLiteral("SPRAVA CASU"));
    setFixedSize(510, 300);

    Label1 = label(this, "Label1", "Nastaveni casovych udaju pro rok :", 16, 14, 270);
    DBText1 = label(this, "DBText1", "", 290, 14, 60);
    Label2 = label(this, "Label2", "Na pocitaci je cas :", 16, 48, 270);
    DBComboBox1 = new QComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->setGeometry(290, 44, 120, 24);
    Label8 = label(this, "Label8", "", 420, 48, 84);
    Label6 = label(this, "Label6", "Den     Mesic", 290, 80, 120);
    Label3 = label(this, "Label3", "Datum prechodu na letni cas   :", 16, 102, 270);
    DBEdit2 = edit(this, "DBEdit2", 290, 98, 40);
    DBEdit1 = edit(this, "DBEdit1", 340, 98, 40);
    Label4 = label(this, "Label4", "Datum prechodu na zimni cas :", 16, 134, 270);
    DBEdit4 = edit(this, "DBEdit4", 290, 130, 40);
    DBEdit5 = edit(this, "DBEdit5", 340, 130, 40);
    Label9 = label(this, "Label9", "Rok", 390, 162, 60);
    Label5 = label(this, "Label5", "Datum pro sejmuti dennich diagramu :", 16, 186, 270);
    Edit1 = edit(this, "Edit1", 290, 182, 40);
    Edit2 = edit(this, "Edit2", 340, 182, 40);
    Edit3 = edit(this, "Edit3", 390, 182, 60);
    DBEdit3 = edit(this, "DBEdit3", 290, 214, 100);
    DBEdit3->setEnabled(false);
    DBEdit3->hide();
    Label7 = label(this, "Label7", "", 16, 216, 200);
    Label7->hide();

    BitBtn5 = button(this, "BitBtn5", "<", 16, 256, 40);
    BitBtn4 = button(this, "BitBtn4", ">", 60, 256, 40);
    SpeedButton2 = button(this, "SpeedButton2", "<<", 104, 256, 30);
    SpeedButton1 = button(this, "SpeedButton1", ">>", 138, 256, 30);
    SpeedButton2->hide();
    SpeedButton1->hide();
    SpeedButton3 = button(this, "SpeedButton3", "*", 240, 256, 30);
    SpeedButton3->hide();
    BitBtn3 = button(this, "BitBtn3", "OK", 280, 256, 70);
    BitBtn1 = button(this, "BitBtn1", "Zrusit", 354, 256, 70);
    BitBtn2 = button(this, "BitBtn2", "Help", 428, 256, 70);
    BitBtn2->setEnabled(false);

    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit4, DBEdit5, Edit1, Edit2, Edit3})
        e->setValidator(new QIntValidator(-32768, 32767, e));
    // The year entry takes any text: a text that is no year is refused when it is left.
    Edit3->setValidator(nullptr);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tsprcasu::Timer1Timer);

    connect(BitBtn3, &QPushButton::clicked, this, &Tsprcasu::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tsprcasu::BitBtn1Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &Tsprcasu::SpeedButton3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tsprcasu::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tsprcasu::BitBtn5Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &Tsprcasu::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tsprcasu::SpeedButton2Click);
    // Return in an entry or in the PC-time choice is OK; Escape is the cancel button.
    SetDialogKeys(*this, BitBtn3);

    // FormCreate: the texts, then the table opened (or made) for the whole run.
    table_ = std::make_unique<TimeTable>(ctx_.programFolder);
    management_ = std::make_unique<TimeManagement>(*table_);
    table_->YearCheckFlags = 0;
    LoadTimeManagementTexts();
    table_->OpenDstTable();
    management_->ShowRow();
    showEntries();
    ctx_.timeTable = table_.get();

    // Typing into the data entries and choosing the PC time edit the row.
    const std::pair<QLineEdit*, TimeManagement::Entry> dataEntries[] = {
        {DBEdit2, TimeManagement::SummerDay},
        {DBEdit1, TimeManagement::SummerMonth},
        {DBEdit4, TimeManagement::WinterDay},
        {DBEdit5, TimeManagement::WinterMonth},
    };
    for (const auto& [e, entry] : dataEntries)
        connect(e, &QLineEdit::textEdited, this, [this, entry = entry](const QString& text) {
            management_->SetChangeEntry(entry, text);
            showState();
        });
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& text) { management_->SetDateEntry(entryOf(e), text); });
        e->installEventFilter(this);
    }
    // The entries follow the cursor as data controls do: a year check of a device
    // operation moves it to the year it checks. An edit in progress is left alone.
    connect(&table_->table(), &platform::Table::cursorMoved, this, [this] {
        if (!management_->Editing()) {
            management_->ShowRow();
            showEntries();
        }
    });
    connect(DBComboBox1, &QComboBox::activated, this, [this](int index) {
        management_->SetPcTime(DBComboBox1->itemText(index));
        showState();
    });
}

Tsprcasu::~Tsprcasu()
{
    // The context is cleared only while it still points to this window's table, so a pointer set
    // by someone else survives.
    if (ctx_.timeTable == table_.get())
        ctx_.timeTable = nullptr;
}

void Tsprcasu::LoadTimeManagementTexts()
{
    setWindowTitle(lt(790));
    Label2->setText(lt(791));
    Label3->setText(lt(792));
    Label4->setText(lt(793));
    Label5->setText(lt(794));
    Label6->setText(lt(795));
    Label1->setText(lt(798));
    Label9->setText(lt(194));
    // The items again in the current language; the chosen one stays chosen.
    const int chosen = DBComboBox1->currentIndex();
    DBComboBox1->clear();
    DBComboBox1->addItem(SummerTimeWord());
    DBComboBox1->addItem(WinterTimeWord());
    // Only positions 0 and 1 exist after the refill. An earlier choice of 2, the further item made
    // by showEntries, becomes -1, which means no selection.
    DBComboBox1->setCurrentIndex(chosen <= 1 ? chosen : -1);
    SpeedButton1->setToolTip(lt(801));
    BitBtn4->setToolTip(lt(801));
    SpeedButton2->setToolTip(lt(802));
    BitBtn5->setToolTip(lt(802));
    SpeedButton3->setToolTip(lt(803));
    BitBtn1->setText(lt(805));
    // The refill also dropped any further item. showEntries adds it again when the PC time held by
    // TimeManagement matches neither word, and selects by text.
    if (management_)
        showEntries();
}

// ------------------------------------------------------------------ showing

void Tsprcasu::showEntries()
{
    const TimeManagement& m = *management_;
    const std::optional<TimeTableRow> row = table_->CurrentRow();
    DBText1->setText(row ? QString::number(row->year) : QString());
    DBEdit2->setText(m.entry(TimeManagement::SummerDay));
    DBEdit1->setText(m.entry(TimeManagement::SummerMonth));
    DBEdit4->setText(m.entry(TimeManagement::WinterDay));
    DBEdit5->setText(m.entry(TimeManagement::WinterMonth));
    Edit1->setText(m.entry(TimeManagement::DiagramDay));
    Edit2->setText(m.entry(TimeManagement::DiagramMonth));
    Edit3->setText(m.entry(TimeManagement::DiagramYear));
    // This hidden entry shows the stored date of the row, while Edit1 to Edit3 show the texts
    // being edited.
    DBEdit3->setText(row && row->diagramDate.isValid() ? row->diagramDate.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    // A word of another language is shown as it is, as a further item.
    while (DBComboBox1->count() > 2)
        DBComboBox1->removeItem(2);
    const QString pc = m.pcTime();
    int index = DBComboBox1->findText(pc);
    if (index < 0 && !pc.isEmpty()) {
        DBComboBox1->addItem(pc);
        // The loop above left just the two fixed items, so the added one stands at index 2. With
        // an empty PC time the index stays -1 and the box shows no choice.
        index = 2;
    }
    DBComboBox1->setCurrentIndex(index);
    showState();
}

// Besides the handlers, the timer calls this once a second, so a state change that came from
// outside the window appears too.
void Tsprcasu::showState()
{
    Label7->setText(management_->StateText());
    SpeedButton3->setVisible(management_->Editing());
}

QLineEdit* Tsprcasu::editOf(TimeManagement::Entry e) const
{
    switch (e) {
    case TimeManagement::SummerDay: return DBEdit2;
    case TimeManagement::SummerMonth: return DBEdit1;
    case TimeManagement::WinterDay: return DBEdit4;
    case TimeManagement::WinterMonth: return DBEdit5;
    case TimeManagement::DiagramDay: return Edit1;
    case TimeManagement::DiagramMonth: return Edit2;
    case TimeManagement::DiagramYear: return Edit3;
    // NoEntry ends up here; the null result tells focusRequested to leave the focus where it is.
    default: return nullptr;
    }
}

TimeManagement::Entry Tsprcasu::entryOf(const QLineEdit* e) const
{
    if (e == Edit1)
        return TimeManagement::DiagramDay;
    if (e == Edit2)
        return TimeManagement::DiagramMonth;
    // Every edit other than Edit1 and Edit2 is taken for the year, so only the three date entries
    // may be passed in.
    return TimeManagement::DiagramYear;
}

void Tsprcasu::focusRequested()
{
    if (QLineEdit* e = editOf(management_->FocusRequest()))
        e->setFocus();
}

// ------------------------------------------------------------------ handlers

void Tsprcasu::FormActivate()
{
    // Starting a running timer merely restarts its interval, so repeated activations do no harm.
    // The date label is refreshed here as well, because the window can stay open past midnight.
    Timer1->start();
    Label8->setText(platform::appClock().now().date().toString(QStringLiteral("dd.MM.yyyy")));
}

void Tsprcasu::FormShow()
{
    if (!table_->isOpen())
        return;
    // An edit still in progress keeps its change entries and PC time; only the three date entries
    // are read again from the row. Without an edit everything is read again.
    if (management_->Editing())
        management_->ShowDailyDiagramDate();
    else
        management_->ShowRow();
    showEntries();
}

void Tsprcasu::Timer1Timer() { showState(); }

void Tsprcasu::BitBtn3Click()
{
    if (!leaveFocusedDateEntry())
        return;
    Timer1->stop();
    if (management_->Ok()) {
        showEntries();
        accept();
        return;
    }
    focusRequested();
    Timer1->start();
}

void Tsprcasu::BitBtn1Click()
{
    management_->Cancel();
    showEntries();
    // The base class is called directly, because the override in this class would cancel and
    // refresh a second time.
    QDialog::reject();
}

void Tsprcasu::SpeedButton3Click()
{
    management_->Store();
    showEntries();
    focusRequested();
}

void Tsprcasu::BitBtn4Click()
{
    // The move can be refused by the checks, in which case the cursor stays on the row and
    // showEntries shows the texts as typed. The focus then goes to the entry that failed.
    management_->NextYear(true);
    showEntries();
    focusRequested();
}

void Tsprcasu::BitBtn5Click()
{
    management_->PriorYear(true);
    showEntries();
    focusRequested();
}

void Tsprcasu::SpeedButton1Click()
{
    // No checks run on this path, so there is no failed entry to focus.
    management_->NextYear(false);
    showEntries();
}

void Tsprcasu::SpeedButton2Click()
{
    management_->PriorYear(false);
    showEntries();
}

void Tsprcasu::Edit1Enter(QLineEdit* e) { management_->EnterDateEntry(entryOf(e)); }

void Tsprcasu::Edit1Exit(QLineEdit* e)
{
    // The text is handed over once more before the comparison in LeaveDateEntry, so the decision
    // rests on what the entry shows now.
    management_->SetDateEntry(entryOf(e), e->text());
    if (!management_->LeaveDateEntry(entryOf(e))) {
        // Back to the year once the focus change that left it is over.
        QTimer::singleShot(0, e, [e] { e->setFocus(); });
        return;
    }
    showState();
}

bool Tsprcasu::leaveFocusedDateEntry()
{
    // A click on a button takes the focus and so leaves the entry first; a Return in the
    // entry presses OK while the entry keeps the focus, so it is left here: the year is
    // checked and a changed date puts the row into edit state. The entry keeps the focus
    // and counts as entered again.
    QWidget* f = focusWidget();
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
        if (f != e)
            continue;
        management_->SetDateEntry(entryOf(e), e->text());
        if (!management_->LeaveDateEntry(entryOf(e)))
            return false;
        management_->EnterDateEntry(entryOf(e));
        showState();
    }
    return true;
}

// ------------------------------------------------------------------ events

void Tsprcasu::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
    // A window is often not active yet when it is shown. The activation then arrives later through
    // changeEvent, which calls FormActivate in its turn.
    if (isActiveWindow())
        FormActivate();
}

void Tsprcasu::hideEvent(QHideEvent* e)
{
    Timer1->stop();
    QDialog::hideEvent(e);
}

void Tsprcasu::changeEvent(QEvent* e)
{
    // ActivationChange is sent for losing the activation too, hence the test for being active. The
    // test for visibility keeps the timer from starting while the window is hidden.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
    QDialog::changeEvent(e);
}

bool Tsprcasu::eventFilter(QObject* watched, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (edit == Edit1 || edit == Edit2 || edit == Edit3)
        && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        // Only a move of the focus inside the window enters or leaves an entry; the
        // window losing or getting the activation (a message box, another window) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (e->type() == QEvent::FocusIn)
                Edit1Enter(edit);
            else
                Edit1Exit(edit);
        }
    }
    // The event is passed on and not consumed, because the line edit needs its focus events to
    // show the cursor and the selection.
    return QDialog::eventFilter(watched, e);
}

// Escape and the close box are the cancel button: the edit is dropped.
void Tsprcasu::reject() { BitBtn1Click(); }
