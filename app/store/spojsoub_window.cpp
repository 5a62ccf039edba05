/*
 * Shows the state of a DataFileAppend and passes the user's clicks to it. The texts, the colours
 * and whether appending is allowed all live in append_; after each action showLabels() copies them
 * into the widgets and lays the lines out again. The chosen file is closed on the way out, in
 * done().
 */
#include "store/spojsoub_window.h"

#include "core/dialog_keys.h"
#include "platform/dialogs.h"

#include <QLabel>
#include <QPushButton>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect at)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    return l;
}

// An invalid colour means a plain label. A valid one needs the automatic fill too, since a label
// does not paint its Window colour by itself; the plain case sets an empty palette so that an
// earlier colour does not stay behind.
void showLabel(QLabel* l, const DataFileAppend::Label& v)
{
    l->setText(v.text);
    if (v.colour.isValid()) {
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, v.colour);
        l->setPalette(p);
    } else {
        l->setAutoFillBackground(false);
        l->setPalette(QPalette());
    }
}

} // namespace

Tspojsoub::Tspojsoub(dbfOXA& data, QString dataFolder, QWidget* owner)
    : QDialog(owner), append_(data), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("spojsoub"));
    setWindowTitle(QStringLiteral("Pripojeni datoveho souboru"));
    setFixedSize(520, 260);
    Label1 = label(this, "Label1",
                   QStringLiteral("K aktualnimu souboru dat budou pripojena data z dalsiho datoveho souboru. "),
                   {8, 8, 504, 18});
    Label2 = label(this, "Label2", QStringLiteral("Neprobiha kontrola identifikaci ani casove chronologie(duplicity) !"),
                   {8, 28, 504, 18});
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(red);
    Label3 = label(this, "Label3",
                   QStringLiteral("Po pripojeni posledniho dilciho souboru, celkovy soubor dat preindexujte."),
                   {8, 48, 504, 18});
    Label4 = label(this, "Label4", QStringLiteral("Aktualni soubor :"), {8, 78, 130, 18});
    Label5 = label(this, "Label5", QString(), {140, 78, 372, 18});
    Label10 = label(this, "Label10", QString(), {140, 98, 372, 18});
    // With wrapping on, heightForWidth() in arrangeLines() can report several lines for a long
    // path.
    for (QLabel* l : {Label5, Label10})
        l->setWordWrap(true);
    Label7 = label(this, "Label7", QStringLiteral("Pripojovany soubor :"), {8, 124, 130, 18});
    Label6 = label(this, "Label6", QString(), {140, 124, 372, 18});
    Label11 = label(this, "Label11", QString(), {140, 144, 372, 18});
    for (QLabel* l : {Label6, Label11})
        l->setWordWrap(true);
    Label8 = label(this, "Label8", QStringLiteral("Pripojeno zaznamu :"), {8, 172, 130, 18});
    Label9 = label(this, "Label9", QString(), {140, 172, 300, 18});
    BitBtn3 = new QPushButton(QStringLiteral("Najit soubor"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(8, 220, 110, 28);
    BitBtn1 = new QPushButton(QStringLiteral("Pripojit"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(140, 220, 110, 28);
    BitBtn4 = new QPushButton(QStringLiteral("Konec"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setGeometry(272, 220, 110, 28);
    BitBtn2 = new QPushButton(QStringLiteral("Help"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(404, 220, 108, 28);
    BitBtn2->setEnabled(false);

    connect(BitBtn3, &QPushButton::clicked, this, &Tspojsoub::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tspojsoub::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    SetDialogKeys(*this, BitBtn1);
    // Must come last: it writes to the labels and moves all four buttons, so each of them has to
    // exist by now.
    showLabels();
}

void Tspojsoub::showLabels()
{
    showLabel(Label5, append_.Label5);
    showLabel(Label6, append_.Label6);
    showLabel(Label9, append_.Label9);
    showLabel(Label10, append_.Label10);
    showLabel(Label11, append_.Label11);
    BitBtn1->setEnabled(append_.AppendEnabled);
    arrangeLines();
}

void Tspojsoub::arrangeLines()
{
    // The file lines as designed, each as high as its wrapped text (a long path takes
    // more lines); the buttons and the window's bottom follow.
    constexpr int kLine = 18, kGap = 2;
    // With one-line texts the rows land at 78, 98, 124, 144 and 172, y ends at 190, the buttons
    // stay at 220 and the window is 260 high. If Label5 wraps to 36 pixels, all below it moves
    // down by 18: buttons at 238, height 278.
    int y = 78;
    // Listed from top to bottom, because y adds up from row to row; the number is the gap above
    // the row.
    const std::pair<QLabel*, int> rows[] = {{Label5, 0}, {Label10, kGap}, {Label6, 8}, {Label11, kGap}, {Label9, 10}};
    for (const auto& [value, gapAbove] : rows) {
        if (value != Label5)
            y += gapAbove;
        const int h = std::max(kLine, value->heightForWidth(value->width()));
        value->setGeometry(value->x(), y, value->width(), h);
        // The captions beside Label6 and Label9 follow their rows. Label4 needs no move, as Label5
        // stays at 78.
        if (value == Label6)
            Label7->move(Label7->x(), y);
        else if (value == Label9)
            Label8->move(Label8->x(), y);
        y += h;
    }
    const int buttonsTop = std::max(220, y + 30);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        b->move(b->x(), buttonsTop);
    setFixedSize(520, buttonsTop + 40);
}

void Tspojsoub::BitBtn3Click()
{
    platform::FileDialogRequest r;
    r.defaultSuffix = QStringLiteral("DB1");
    r.folder = dataFolder_;
    r.fileName = QStringLiteral("*.DB1");
    const std::optional<QString> chosen = platform::dialogs().openFileName(r);
    // A cancelled dialog leaves the earlier choice and its labels as they were.
    if (!chosen)
        return;
    append_.ChooseFile(*chosen);
    showLabels();
}

void Tspojsoub::BitBtn1Click()
{
    // The callback refreshes only the count. repaint() draws it at once, without waiting for the
    // event loop, which this handler holds until it returns; the other labels and the button
    // follow in showLabels().
    append_.AppendClick([this] {
        showLabel(Label9, append_.Label9);
        Label9->repaint();
    });
    showLabels();
}

// accept() and reject() both end here, so the button, Esc and the window's close box all close the
// chosen file, before the dialog is hidden.
void Tspojsoub::done(int r)
{
    append_.CloseChosenFile();
    QDialog::done(r);
}
