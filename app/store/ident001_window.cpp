#include "store/ident001_window.h"

#include "core/app_context.h"
#include "core/language_texts.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

Tident001::Tident001(AppContext& context, QWidget* owner)
    : QDialog(owner), ownRegister_(std::make_unique<IdentRegister>(context.programFolder)), reg_(ownRegister_.get())
{
    build();
    context.identRegister = reg_;
    // Creation: the table is opened once and stays open to the end; the saved values and
    // the browse clauses start empty.
    reg_->OpenRegisterTable();
    ApplyRegisterFormTexts();
}

Tident001::Tident001(IdentRegister& reg, QWidget* owner) : QDialog(owner), reg_(&reg)
{
    build();
    ApplyRegisterFormTexts();
}

Tident001::~Tident001()
{
    if (reg_->askPage() == this)
        reg_->setAskPage(nullptr);
}

void Tident001::build()
{
    setObjectName(QStringLiteral("ident001"));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 10));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont headerFont = Label1->font();
    headerFont.setBold(true);
    headerFont.setPointSize(12);
    Label1->setFont(headerFont);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    static const char* const pageNames[5] = {"Prvni", "Druha", "Treti", "Ctvrta", "pata"};
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget(Notebook1);
        pages[i]->setObjectName(QLatin1String(pageNames[i]));
        Notebook1->addWidget(pages[i]);
    }

    // The ask page.
    QWidget* ask = pages[AskPage];
    AskSerialCaption = new QLabel(ask);
    Label18 = new QLabel(ask);
    Label18->setObjectName(QStringLiteral("Label18"));
    AskIdentificationCaption = new QLabel(ask);
    Edit1 = new QLineEdit(ask);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(20);
    Edit1->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
    Edit1->setMinimumWidth(Edit1->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 16);
    AskDateCaption = new QLabel(ask);
    AskDateLabel = new QLabel(ask);
    AskDateLabel->setObjectName(QStringLiteral("AskDateLabel"));
    AskOkButton = new QPushButton(QStringLiteral("  OK"), ask);
    AskOkButton->setObjectName(QStringLiteral("AskOkButton"));
    AskOkButton->setDefault(true);
    AskCancelButton = new QPushButton(ask);
    AskCancelButton->setObjectName(QStringLiteral("AskCancelButton"));
    AskCancelButton->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(AskSerialCaption, 0, 0);
    grid->addWidget(Label18, 0, 1);
    grid->addWidget(AskIdentificationCaption, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(AskDateCaption, 2, 0);
    grid->addWidget(AskDateLabel, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AskOkButton);
    buttons->addWidget(AskCancelButton);
    auto* askLayout = new QVBoxLayout(ask);
    askLayout->addLayout(grid);
    askLayout->addStretch();
    askLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Notebook1, 1);

    connect(AskOkButton, &QPushButton::clicked, this, &Tident001::AskOkClick);
    connect(AskCancelButton, &QPushButton::clicked, this, &Tident001::AskCancelClick);

    reg_->setAskPage(this);
    resize(560, 360);
}

void Tident001::ApplyRegisterFormTexts()
{
    setWindowTitle(lt(400));
    Label1->setText(lt(440));
    AskCancelButton->setText(lt(409));
    AskSerialCaption->setText(lt(432));
    AskIdentificationCaption->setText(lt(433));
    AskDateCaption->setText(lt(434));
}

void Tident001::showPage(int page) { Notebook1->setCurrentIndex(page); }

int Tident001::currentPage() const { return Notebook1->currentIndex(); }

void Tident001::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void Tident001::FormActivate()
{
    reg_->IdentificationChanged = 0;
    reg_->BatteryDateChanged = 0;
    reg_->StationChanged = 0;
    if (reg_->RegisterShownByUser == 0) {
        // Opened by a device read: no requery; the ask page waits for its identification.
        if (currentPage() == AskPage)
            focusAskIdentification();
        return;
    }
}

// ------------------------------------------------------------------ the ask page

void Tident001::showAskPage(const QString& header)
{
    showPage(AskPage);
    Label1->setText(header);
}

void Tident001::setAskSerialText(const QString& text) { Label18->setText(text); }
QString Tident001::askSerialText() const { return Label18->text(); }
void Tident001::setAskIdentificationText(const QString& text) { Edit1->setText(text.left(20)); }
QString Tident001::askIdentificationText() const { return Edit1->text(); }
void Tident001::setAskDateText(const QString& text) { AskDateLabel->setText(text); }

void Tident001::focusAskIdentification()
{
    Edit1->setFocus();
    Edit1->selectAll();
}

void Tident001::execAskPage()
{
    asking_ = true;
    exec();
    asking_ = false;
}

void Tident001::AskOkClick()
{
    if (!reg_->askPageOk())
        return;
    asking_ = false;
    accept();
}

void Tident001::AskCancelClick()
{
    asking_ = false;
    reg_->askPageCancel();
    QDialog::reject();
}

void Tident001::reject()
{
    // Leaving the ask page in any other way than its buttons is its Cancel: the device
    // gets its serial number as identification.
    if (asking_ && currentPage() == AskPage) {
        AskCancelClick();
        return;
    }
    QDialog::reject();
}
