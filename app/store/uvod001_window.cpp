/*
 * Builds the data-file window in code and keeps its lines and buttons in step with the operation
 * mode. The state sits in ops_, and the window's public fields are references into it, so a mode
 * set through either is the same value. Each show prepares the operations first, then copies their
 * texts into the labels and picks captions and visible lines for the mode. Button presses go down
 * to the store or ops_, while target and status texts come back through the view interface.
 * Whatever changes a text or hides a line is followed by arrangeLines, which sets the window's
 * height.
 */
#include "store/uvod001_window.h"

#include "store/index_store.h"

#include "platform/dialogs.h"
#include "core/dialog_keys.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
// The parent owns the label, so nothing here deletes it. The position is only the designed one:
// arrangeLines moves the labels below the title later.
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, h);
    return l;
}
QPushButton* button(QWidget* parent, const char* name, const QString& text, int x)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 9, 89, 27);
    return b;
}
} // namespace

Tuvod001::Tuvod001(IndexStore& store, QWidget* owner)
    : QDialog(owner)
    , OperationMode(ops_.OperationMode)
    , OutputFileMode(ops_.OutputFileMode)
    , RecordSelection(ops_.RecordSelection)
    , OperationDone(ops_.OperationDone)
    , ResultText(ops_.ResultText)
    , ExchangeFileName(ops_.ExchangeFileName)
    , ProcessedCount(ops_.ProcessedCount)
    , FieldSeparator(ops_.FieldSeparator)
    , store_(store)
    , ops_(store, store.dataFileObject(), store.linkFileObject())
{
    setObjectName(QStringLiteral("uvod001"));
    setWindowTitle(QStringLiteral("DATOVY SOUBOR"));
    setFixedSize(478, 234);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, 478, 41);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    Label1 = label(Panel2, "Label1", QStringLiteral("ZVOLTE DATOVY SOUBOR"), 8, 4, 462, 33);
    Label1->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(21);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setStyleSheet(QStringLiteral("color: #008080;"));

    Label2 = label(this, "Label2", QStringLiteral("Datovy soubor :"), 12, 52, 120, 18);
    Label3 = label(this, "Label3", QString(), 136, 52, 334, 18);
    Label4 = label(this, "Label4", QStringLiteral("Cesta :"), 12, 74, 120, 18);
    Label5 = label(this, "Label5", QString(), 136, 74, 334, 18);
    Label6 = label(this, "Label6", QStringLiteral("Cilovy soubor :"), 12, 96, 120, 18);
    Label7 = label(this, "Label7", QString(), 136, 96, 334, 36);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label8 = label(this, "Label8", QString(), 12, 136, 458, 50);
    Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Long names and messages break over several lines, and arrangeLines measures the wrapped
    // height.
    for (QLabel* l : {Label3, Label5, Label7, Label8})
        l->setWordWrap(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 189, 478, 45);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    BitBtn1 = button(Panel1, "BitBtn1", QStringLiteral(" OK "), 16);
    BitBtn2 = button(Panel1, "BitBtn2", QStringLiteral(" Help"), 128);
    BitBtn2->hide();
    BitBtn2->setEnabled(false);
    BitBtn3 = button(Panel1, "BitBtn3", QStringLiteral("Najit"), 240);
    BitBtn4 = button(Panel1, "BitBtn4", QStringLiteral("Zrušit"), 370);

    connect(BitBtn1, &QPushButton::clicked, this, &Tuvod001::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tuvod001::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tuvod001::BitBtn4Click);
    SetDialogKeys(*this, BitBtn1);

    // FormCreate.
    FieldSeparator = QLatin1Char(',');
    ApplyDataFileFormTexts();
    // The view is attached last because its callbacks write to Label7 and Label8 and move Panel1,
    // which must exist by then.
    ops_.setView(this);
}

// Detaches the view before ops_ is destroyed as a member, so that no callback reaches a window
// already being taken down.
Tuvod001::~Tuvod001() { ops_.setView(nullptr); }

// The lines are arranged before the repaint, since a longer path can need more height. repaint
// draws at once instead of waiting for the event loop, which does not run on its own while a
// button handler is busy in an operation.
void Tuvod001::setTargetText(const QString& text)
{
    Label7->setText(text);
    arrangeLines();
    Label7->repaint();
}

void Tuvod001::setStatusText(const QString& text)
{
    Label8->setText(text);
    arrangeLines();
    Label8->repaint();
}

// Only Label2, Label4 and BitBtn4 keep these captions in every mode. FormShow replaces the title
// and most others with those of the mode, so after a language reload the mode's own captions
// return with the next show.
void Tuvod001::ApplyDataFileFormTexts()
{
    setWindowTitle(lt(853));
    Label2->setText(lt(854));
    Label4->setText(lt(856));
    Label6->setText(lt(858));
    Label1->setText(lt(861));
    BitBtn1->setText(lt(862) + QLatin1Char(' '));
    BitBtn3->setText(lt(864));
    BitBtn4->setText(lt(865));
}

// FormShow runs before the base handler, so captions and size are settled first.
void Tuvod001::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

void Tuvod001::FormShow()
{
    // Must come before the labels are filled: StatusText and TargetText are read from ops_ just
    // below.
    ops_.PrepareForShow();
    // The window is reused, so the caption left by an earlier export or import is reset here;
    // modes 2 and 3 set their own further down.
    BitBtn1->setText(QStringLiteral(" OK "));
    Label3->setText(store_.DataFileName);
    Label5->setText(store_.DataFolder);
    Label8->setText(ops_.StatusText);
    Label7->setText(ops_.TargetText);
    // Each mode has to show again what another may have hidden: after mode 0, Label6 to Label8
    // would otherwise stay hidden in an export.
    switch (OperationMode) {
    case 0:
        Label1->setText(lt(872));
        setWindowTitle(lt(873));
        Label6->hide();
        Label7->hide();
        Label8->hide();
        BitBtn3->show();
        BitBtn3->setText(lt(874));
        break;
    case 1:
        Label1->setText(lt(875));
        setWindowTitle(lt(876));
        Label6->show();
        Label6->setText(lt(877));
        Label7->show();
        Label8->show();
        BitBtn3->hide();
        break;
    case 2:
    case 3:
        Label1->setText(OperationMode == 2 ? lt(878) : lt(881));
        setWindowTitle(OperationMode == 2 ? lt(878) : lt(881));
        Label6->show();
        Label6->setText(OperationMode == 2 ? lt(877) : lt(882));
        Label7->show();
        Label8->show();
        BitBtn3->show();
        BitBtn3->setText(OperationMode == 2 ? lt(879) : lt(883));
        BitBtn1->setText(lt(880));
        break;
    case 4:
        Label1->setText(lt(884));
        setWindowTitle(lt(885));
        Label6->show();
        Label6->setText(lt(886));
        Label7->show();
        Label8->show();
        BitBtn3->hide();
        break;
    default: break;
    }
    // Comes after the switch because hidden lines take no room in the layout.
    arrangeLines();
}

// With short texts this gives the designed layout: the rows start at 52, 74 and 96, the status
// line at 136, and the panel at 136 + 50 + 3 = 189, for a height of 234. If Label7 needs 54
// instead of 36, the status line moves to 154, the panel to 207 and the height becomes 252.
void Tuvod001::arrangeLines()
{
    // The lines as designed (value column 334 wide, the status line 458), each as high as
    // its wrapped text; the window grows below the designed 234 when they need more.
    constexpr int kCaptionHeight = 18, kGap = 4;
    int y = 52;
    const std::pair<QLabel*, QLabel*> rows[] = {{Label2, Label3}, {Label4, Label5}, {Label6, Label7}};
    for (const auto& [caption, value] : rows) {
        // isHidden tells whether the line itself was hidden; isVisible would also be false for
        // every line while the window is not shown.
        if (caption->isHidden() && value->isHidden())
            continue;
        const int h = std::max(value == Label7 ? 36 : kCaptionHeight, value->heightForWidth(value->width()));
        caption->move(caption->x(), y);
        value->setGeometry(value->x(), y, value->width(), h);
        y += h + kGap;
    }
    int panelTop = 189;
    if (!Label8->isHidden()) {
        const int h = std::max(50, Label8->heightForWidth(Label8->width()));
        Label8->setGeometry(Label8->x(), y, Label8->width(), h);
        panelTop = std::max(panelTop, y + h + 3);
    }
    Panel1->move(0, panelTop);
    // The height is worked out afresh from 189 each time, so the window shrinks again when the
    // texts get shorter.
    setFixedSize(478, panelTop + Panel1->height());
}

void Tuvod001::BitBtn3Click()
{
    // The labels hold copies of the store's name and folder, so they are set again after the
    // choice.
    if (OperationMode == 0) {
        store_.ChooseDataFile();
        Label3->setText(store_.DataFileName);
        Label5->setText(store_.DataFolder);
    }
    ops_.ChooseExchangeFile();
    arrangeLines();
}

// OkPressed decides whether the window closes. After a finished export or import that keeps it
// open, the result stays readable, the button turns back to OK and the file choice disappears; the
// next press asks OkPressed again.
void Tuvod001::BitBtn1Click()
{
    if (ops_.OkPressed()) {
        accept();
        return;
    }
    if (OperationDone == 1 && (OperationMode == 2 || OperationMode == 3)) {
        BitBtn1->setText(QStringLiteral(" OK "));
        BitBtn3->hide();
    }
}

// Closes with the rejected result and calls nothing in ops_.
void Tuvod001::BitBtn4Click() { reject(); }
