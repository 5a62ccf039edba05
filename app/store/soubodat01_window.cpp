/*
 * Lets the user edit a list of data files held in list_. The buttons change list_ and then refill
 * the list box from it, so box and list stay in step. Store() is called from the OK handler alone;
 * the cancel button goes straight to reject().
 */
#include "store/soubodat01_window.h"

#include "core/dialog_keys.h"

#include <QListWidget>
#include <QPushButton>

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect at)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(at);
    return b;
}
} // namespace

TSoubodat01::TSoubodat01(Tdataparam1& config, QWidget* owner) : QDialog(owner), config_(config), list_(config)
{
    setObjectName(QStringLiteral("soubodat01"));
    setWindowTitle(QStringLiteral("Soubory dat ke zpracovani"));
    setFixedSize(480, 300);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 8, 464, 240);
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("Najit"), {8, 260, 84, 28});
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("Vyradit"), {100, 260, 84, 28});
    BitBtn3 = button(this, "BitBtn3", QStringLiteral(" Zrusit "), {200, 260, 84, 28});
    BitBtn1 = button(this, "BitBtn1", QStringLiteral(" OK "), {292, 260, 84, 28});
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("Help"), {388, 260, 84, 28});
    BitBtn2->setEnabled(false);
    connect(BitBtn5, &QPushButton::clicked, this, &TSoubodat01::BitBtn5Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TSoubodat01::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &TSoubodat01::BitBtn1Click);
    SetDialogKeys(*this, BitBtn1);
    showLines();
}

void TSoubodat01::showLines()
{
    // Emptying the box also drops the selection, so each removal needs a newly selected line.
    ListBox1->clear();
    ListBox1->addItems(list_.Lines());
}

void TSoubodat01::BitBtn5Click()
{
    list_.Find();
    showLines();
}

void TSoubodat01::BitBtn4Click()
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    // The box holds the lines in list order, so its row serves as the line's index: the third line
    // gives 2, no selection gives -1.
    list_.Remove(selected.isEmpty() ? -1 : ListBox1->row(selected.front()));
    showLines();
}

void TSoubodat01::BitBtn1Click()
{
    // Stored before accept(), so the configuration has the list once the dialog reports its
    // result.
    list_.Store(config_);
    accept();
}
