/*
 * Shows and edits the register of identifications in one dialog with five stacked pages: a single
 * row, a grid, the progress of a merge, a question for an identification, and a rename. The table,
 * the change flags and the last query's rows live in an IdentRegister that the pages share. On the
 * edit page a cursor move fills the edits, typing puts the row into edit state, and leaveEntry
 * settles a pending row before the window steps, searches or closes. On the browse page the menu
 * sets a filter and an order, and the register's signal refills the grid. The opening methods
 * choose the page and its header first, since showing the window runs FormActivate, which acts on
 * the current page.
 */
#include "store/ident001_window.h"

#include "store/identification_rename.h"
#include "store/serial_input.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/dialog_keys.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "core/typed_text_field.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "platform/printer.h"
#include "platform/table.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

using namespace platform;

namespace {

// These are column names of the register table, not captions, so they are not translated.
// ShowEntryOfSerialModal writes two of them literally in its SQL; a renamed column has to be
// changed there too.
const QString fSerial = QStringLiteral("VcOXA");
const QString fIdent = QStringLiteral("Identifikace");
const QString fDate = QStringLiteral("Datum");
const QString fDiscarded = QStringLiteral("Nasmazani");
const QString fStation = QStringLiteral("Stanice");
const QString fTrafo = QStringLiteral("Trafo");
const QString fBattery = QStringLiteral("Vymenabaterie");

// Dates on the register's pages and in the printout.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// An invalid date, such as that of an empty column, becomes an empty text. 5 March 2024 gives
// "05.03.2024".
QString dateText(const QDate& d) { return d.isValid() ? d.toString(kDateFormat) : QString(); }

QPushButton* button(QWidget* parent, const char* name, const QString& caption = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// An edit of a register field or of the identification of the records: typing takes as
// many characters as the field holds, only those code page 1250 has.
QLineEdit* edit(QWidget* parent, const char* name, int fieldLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    LimitToStoredField(e, fieldLength);
    return e;
}

// The palette is a copy, so the colour takes effect only through setPalette; the other palette
// colours stay as they were.
void setBase(QLineEdit* e, const QColor& c)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}

// The printout's fields in the query's order with their display widths; the labels are
// the grid's, and the field names for the fields the grid does not show.
constexpr int kPrintWidths[] = {6, 9, 21, 11, 10, 20, 20, 5};

// The labels run parallel to kPrintWidths and to the values in PrintLines: 460 (discarded) comes
// before 459 (identification). All three lists have to change together.
QStringList printLabels()
{
    return {lt(458), lt(460), lt(459), lt(461), lt(462), QStringLiteral("Stanice"), QStringLiteral("Trafo"),
            QStringLiteral("Platny")};
}

// Three spaces part the columns: width 6 gives 9 characters. leftJustified does not cut here, so a
// longer text stays whole and pushes the rest of its line to the right.
QString padded(const QString& text, int width) { return text.leftJustified(width + 3, QLatin1Char(' ')); }

} // namespace

// The browse grid DBGrid1 over the browse query's rows.
class RegisterBrowseModel final : public QAbstractTableModel {
public:
    // The model keeps a reference to the register, which must outlive it, and holds no rows
    // itself. The language comes as a function, so data() asks for it each time and not just once
    // at construction.
    RegisterBrowseModel(IdentRegister& reg, std::function<int()> language, QObject* parent)
        : QAbstractTableModel(parent), reg_(reg), language_(std::move(language))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(reg_.browseRows().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The rows belong to the register and can change apart from the model, so the index is
        // checked against their present number before it is used.
        if (role != Qt::DisplayRole || !index.isValid() || std::size_t(index.row()) >= reg_.browseRows().size())
            return {};
        const RegisterRow& r = reg_.browseRows()[std::size_t(index.row())];
        switch (index.column()) {
        case 0: return QString::number(r.serial);
        case 1:
            // In English the history mark reads YES and NO.
            if (language_() == 1)
                return r.discarded == QLatin1String(kRowHistory) ? QStringLiteral("YES") : QStringLiteral("NO");
            return r.discarded;
        case 2: return r.identification;
        case 3: return dateText(r.date);
        case 4: return dateText(r.batteryDate);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 5)
            return {};
        return titles_[section];
    }
    void setTitles(const QStringList& titles)
    {
        titles_ = titles;
        // The view repaints its header only when told; 0 to 4 are the five columns.
        emit headerDataChanged(Qt::Horizontal, 0, 4);
    }
    void refill()
    {
        // Nothing stands between the two calls because the register has already replaced the rows.
        // The reset makes the view ask for the row count and the cells again.
        beginResetModel();
        endResetModel();
    }

private:
    IdentRegister& reg_;
    std::function<int()> language_;
    QStringList titles_{5};
};

// The window owns this register through ownRegister_, and reg_ is the plain pointer the methods
// use. build() needs reg_ set, because it connects to the register's table and signal; the texts
// need the widgets that build() creates; showRow comes after the table has been opened.
Tident001::Tident001(AppContext& context, QWidget* owner)
    : QDialog(owner), ctx_(&context), ownRegister_(std::make_unique<IdentRegister>(context.programFolder)),
      reg_(ownRegister_.get())
{
    // The service is looked up at each call, so one installed after construction is used as well.
    // 0 means that no serial number was read.
    readAmmeterSerial = [this]() -> std::uint32_t {
        return ctx_->services.readAmmeterSerial ? ctx_->services.readAmmeterSerial() : 0;
    };
    build();
    context.identRegister = reg_;
    // Creation: the table is opened once and stays open to the end; the saved values and
    // the browse clauses start empty.
    reg_->OpenRegisterTable();
    ApplyRegisterFormTexts();
    showRow();
}

// Here the caller owns the register and it has to outlive the window. This constructor does not
// open the table; while it is closed, showRow leaves the edits empty. readAmmeterSerial is not set
// here either, and BitBtn9Click tests for that.
Tident001::Tident001(IdentRegister& reg, QWidget* owner) : QDialog(owner), reg_(&reg)
{
    build();
    ApplyRegisterFormTexts();
    showRow();
}

// The register would otherwise keep a pointer to a destroyed window. The comparison leaves the
// pointer alone when another window has become the ask page in the meantime.
Tident001::~Tident001()
{
    if (reg_->askPage() == this)
        reg_->setAskPage(nullptr);
}

// Without a context or a configuration the language is 0. The grid compares the result with 1, its
// number for English.
int Tident001::language() const { return ctx_ && ctx_->config ? ctx_->config->Language : 0; }

// Creates the pages before their contents, since the page builders put their widgets on pages[i].
// SetDialogKeys comes after buildEditPage because it is given BitBtn3. Captions are mostly left
// empty here; ApplyRegisterFormTexts fills them.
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
    // The pages enter the stack in the order of the array, so one index serves both pages[] and
    // the stack. showPage and currentPage rely on this.
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget(Notebook1);
        pages[i]->setObjectName(QLatin1String(pageNames[i]));
        Notebook1->addWidget(pages[i]);
    }

    buildEditPage();
    buildBrowsePage();
    buildMergePage();

    // The ask page.
    QWidget* ask = pages[AskPage];
    AskSerialCaption = new QLabel(ask);
    Label18 = label(ask, "Label18");
    AskIdentificationCaption = new QLabel(ask);
    // Holds 20 characters, the length to which setAskIdentificationText cuts a suggested
    // identification.
    Edit1 = edit(ask, "Edit1", 20);
    Edit1->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
    // The edit is at least as wide as 16 capital W in its bold font, so the font must be set
    // before the width is measured.
    Edit1->setMinimumWidth(Edit1->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 16);
    AskDateCaption = new QLabel(ask);
    AskDateLabel = label(ask, "AskDateLabel");
    AskOkButton = new QPushButton(QStringLiteral("  OK"), ask);
    AskOkButton->setObjectName(QStringLiteral("AskOkButton"));
    AskCancelButton = button(ask, "AskCancelButton");
    AskHelpButton = button(ask, "AskHelpButton");
    AskHelpButton->hide();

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
    buttons->addWidget(AskHelpButton);
    auto* askLayout = new QVBoxLayout(ask);
    askLayout->addLayout(grid);
    askLayout->addStretch();
    askLayout->addLayout(buttons);

    buildRenamePage();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Notebook1, 1);

    connect(AskOkButton, &QPushButton::clicked, this, &Tident001::AskOkClick);
    connect(AskCancelButton, &QPushButton::clicked, this, &Tident001::AskCancelClick);

    // Return in an edit or in the grid is the shown page's OK (showPage makes it the
    // default); Escape is its cancel button, or closes the pages without one (reject).
    SetDialogKeys(*this, BitBtn3);

    // The register runs the question to the user through this pointer; the destructor takes it
    // back.
    reg_->setAskPage(this);
    resize(620, 420);
}

void Tident001::buildEditPage()
{
    QWidget* p = pages[EditPage];
    Label2 = label(p, "Label2");
    Label3 = label(p, "Label3");
    Label4 = label(p, "Label4");
    Label5 = label(p, "Label5");
    Label6 = label(p, "Label6");
    Label16 = label(p, "Label16");
    Label17 = label(p, "Label17");
    // 11 characters hold the longest signed 32-bit number, "-2147483648".
    DBEdit1 = edit(p, "DBEdit1", 11);
    DBEdit2 = edit(p, "DBEdit2", 20);
    // The identification's font: "ARIAL" on the old systems, "ARIAL CE" elsewhere; here
    // one font serves every character set.
    DBEdit2->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
    DBText2 = label(p, "DBText2");
    // Although hidden, this edit is filled by showRow and read by typedEntry, so the typed entry
    // carries the station of the shown row.
    DBEdit3 = edit(p, "DBEdit3", 20);
    DBEdit3->hide(); // nothing shows the station's edit
    DBEdit4 = edit(p, "DBEdit4", 20);
    DBText1 = label(p, "DBText1");
    // 10 characters are the length of a date written as dd.MM.yyyy.
    DBEdit5 = edit(p, "DBEdit5", 10);
    Label7 = label(p, "Label7");

    BitBtn1 = button(p, "BitBtn1");
    BitBtn2 = button(p, "BitBtn2");
    BitBtn2->hide();
    BitBtn3 = button(p, "BitBtn3", QStringLiteral("  OK"));
    BitBtn4 = button(p, "BitBtn4", QStringLiteral("Ulozit"));
    BitBtn4->hide();
    BitBtn5 = button(p, "BitBtn5", QStringLiteral(">"));
    BitBtn6 = button(p, "BitBtn6", QStringLiteral("<"));
    BitBtn7 = button(p, "BitBtn7", QStringLiteral("+"));
    BitBtn8 = button(p, "BitBtn8", QStringLiteral("Obnovit"));
    BitBtn9 = button(p, "BitBtn9", QStringLiteral("COM"));
    // Reading the serial number from the device belongs to a new entry: BitBtn7Click enables this
    // button and endNewEntry disables it again.
    BitBtn9->setEnabled(false);
    BitBtn11 = button(p, "BitBtn11", QStringLiteral("?"));
    BitBtn13 = button(p, "BitBtn13", QStringLiteral("X"));

    auto* g = new QGridLayout;
    g->addWidget(Label2, 0, 0);
    g->addWidget(DBEdit1, 0, 1);
    g->addWidget(BitBtn9, 0, 2);
    g->addWidget(Label3, 1, 0);
    g->addWidget(DBEdit2, 1, 1, 1, 2);
    g->addWidget(Label4, 2, 0);
    g->addWidget(DBText2, 2, 1, 1, 2);
    g->addWidget(DBEdit3, 2, 3);
    g->addWidget(Label5, 3, 0);
    g->addWidget(DBEdit4, 3, 1, 1, 2);
    g->addWidget(Label16, 4, 0);
    g->addWidget(DBText1, 4, 1, 1, 2);
    g->addWidget(Label17, 5, 0);
    g->addWidget(DBEdit5, 5, 1);
    g->addWidget(Label6, 6, 0);
    g->addWidget(Label7, 6, 1);
    auto* steps = new QHBoxLayout;
    for (QPushButton* b : {BitBtn6, BitBtn5, BitBtn7, BitBtn4, BitBtn8, BitBtn11, BitBtn13})
        steps->addWidget(b);
    steps->addStretch();
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(BitBtn3);
    closing->addWidget(BitBtn1);
    closing->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(p);
    v->addLayout(g);
    v->addStretch();
    v->addLayout(steps);
    v->addLayout(closing);

    // Every change of an edit's text sets its flag, also when a move shows another row;
    // typing puts the row into edit state.
    connect(DBEdit1, &QLineEdit::textChanged, this, [this] { reg_->IdentificationChanged = 1; });
    connect(DBEdit2, &QLineEdit::textChanged, this, [this] { reg_->IdentificationChanged = 1; });
    connect(DBEdit3, &QLineEdit::textChanged, this, [this] { reg_->StationChanged = 1; });
    connect(DBEdit4, &QLineEdit::textChanged, this, [this] { reg_->StationChanged = 1; });
    connect(DBEdit5, &QLineEdit::textChanged, this, [this] { reg_->BatteryDateChanged = 1; });
    // textEdited comes from the user's typing and not from setText. That is why showRow can fill
    // the edits without putting the row into edit state, while textChanged above fires in both
    // cases.
    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5})
        connect(e, &QLineEdit::textEdited, this, [this] { beginEdit(); });
    // Whichever code moves the table's cursor, the edits follow through this connection; the
    // callers need not refill them.
    connect(&reg_->table(), &Table::cursorMoved, this, [this] { showRow(); });

    connect(BitBtn1, &QPushButton::clicked, this, &Tident001::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tident001::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tident001::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tident001::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tident001::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tident001::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &Tident001::BitBtn8Click);
    connect(BitBtn9, &QPushButton::clicked, this, &Tident001::BitBtn9Click);
    connect(BitBtn11, &QPushButton::clicked, this, &Tident001::BitBtn11Click);
    connect(BitBtn13, &QPushButton::clicked, this, &Tident001::BitBtn13Click);
}

// Builds the grid, its menu and the connections between them. A menu item stores its filter or
// order in the register and starts the query; the grid is not touched until the register reports
// the new rows.
void Tident001::buildBrowsePage()
{
    QWidget* p = pages[BrowsePage];
    // The model is parented to the window, and ApplyRegisterFormTexts sets its column titles, so
    // it has to exist before the texts are applied.
    browseModel_ = new RegisterBrowseModel(*reg_, [this] { return language(); }, this);
    DBGrid1 = new QTableView(p);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(browseModel_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setContextMenuPolicy(Qt::NoContextMenu); // the menu opens only through "VOLBY"
    const int charWidth = DBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int widths[5] = {6, 9, 21, 11, 10};
    // Two characters of room are added to each width: the first column is 6 + 2 = 8 digits wide.
    for (int c = 0; c < 5; ++c)
        DBGrid1->setColumnWidth(c, (widths[c] + 2) * charWidth);
    Label14 = label(p, "Label14");
    Label15 = label(p, "Label15");
    BitBtn10 = button(p, "BitBtn10", QStringLiteral("  OK"));
    BitBtn12 = button(p, "BitBtn12");
    BitBtn15 = button(p, "BitBtn15");

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The new action belongs to the menu given. Only the sort and selection items are checkable;
    // the searches and battery queries keep no mark.
    auto item = [](QMenu* m, const char* name, bool checkable) {
        QAction* a = m->addAction(QString());
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        return a;
    };
    SETRIDIT1 = PopupMenu1->addMenu(QString());
    Dlevcoxa1 = item(SETRIDIT1, "Dlevcoxa1", true);
    Dleidentifikaci1 = item(SETRIDIT1, "Dleidentifikaci1", true);
    VYBRAT1 = PopupMenu1->addMenu(QString());
    Vsechny1 = item(VYBRAT1, "Vsechny1", true);
    Jenplatne1 = item(VYBRAT1, "Jenplatne1", true);
    Jenvyrazene1 = item(VYBRAT1, "Jenvyrazene1", true);
    NAJIT1 = PopupMenu1->addMenu(QString());
    Vcoxa1 = item(NAJIT1, "Vcoxa1", false);
    Identifikaci1 = item(NAJIT1, "Identifikaci1", false);
    Historievcoxa1 = item(NAJIT1, "Historievcoxa1", false);
    Historieidentifikace1 = item(NAJIT1, "Historieidentifikace1", false);
    BATERIE1 = PopupMenu1->addMenu(QString());
    Baterie5roky1 = item(BATERIE1, "Baterie5roky1", false);
    Baterie4roky1 = item(BATERIE1, "Baterie4roky1", false);
    Pred10dny1 = item(BATERIE1, "Pred10dny1", false);
    Pred100dny1 = item(BATERIE1, "Pred100dny1", false);
    // These two items are hidden but stay connected below, so making them visible is enough to use
    // them.
    Pred10dny1->setVisible(false);
    Pred100dny1->setVisible(false);
    // The first marks stand for the whole register in serial number order. FormActivate reads them
    // back to build the first query.
    Dlevcoxa1->setChecked(true);
    Vsechny1->setChecked(true);

    // Sorting changes the order alone. BrowseFilter keeps its value, so the result of a search can
    // be sorted without returning to the whole register.
    connect(Dlevcoxa1, &QAction::triggered, this, [this] {
        reg_->BrowseOrder = RegisterOrder::BySerial;
        reg_->RunRegisterQuery(true);
        setSortMark(Dlevcoxa1);
    });
    connect(Dleidentifikaci1, &QAction::triggered, this, [this] {
        reg_->BrowseOrder = RegisterOrder::ByIdentification;
        reg_->RunRegisterQuery(true);
        setSortMark(Dleidentifikaci1);
    });
    const std::pair<QAction*, RegisterSelection::Kind> selections[] = {
        {Vsechny1, RegisterSelection::All}, {Jenplatne1, RegisterSelection::Valid}, {Jenvyrazene1, RegisterSelection::History}};
    // The captures a and k copy the pair's members: the lambda runs long after the loop, and C++17
    // does not allow capturing a structured binding by its name.
    for (const auto& [action, kind] : selections)
        connect(action, &QAction::triggered, this, [this, a = action, k = kind] {
            reg_->BrowseFilter = RegisterSelection{k, 0, {}};
            reg_->RunRegisterQuery(true);
            setSelectMark(a);
        });
    connect(Vcoxa1, &QAction::triggered, this, [this] { findSerial(false); });
    connect(Historievcoxa1, &QAction::triggered, this, [this] { findSerial(true); });
    connect(Identifikaci1, &QAction::triggered, this, [this] { findIdentification(false); });
    connect(Historieidentifikace1, &QAction::triggered, this, [this] { findIdentification(true); });
    // 1825 is 5 x 365 and 1460 is 4 x 365, so leap days are not counted.
    connect(Baterie5roky1, &QAction::triggered, this, [this] { battery(1825); });
    connect(Baterie4roky1, &QAction::triggered, this, [this] { battery(1460); });
    connect(Pred10dny1, &QAction::triggered, this, [this] { battery(10); });
    connect(Pred100dny1, &QAction::triggered, this, [this] { battery(100); });

    auto* count = new QHBoxLayout;
    count->addWidget(Label14);
    count->addWidget(Label15);
    count->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn12);
    buttons->addWidget(BitBtn15);
    buttons->addStretch();
    buttons->addWidget(BitBtn10);
    auto* v = new QVBoxLayout(p);
    v->addWidget(DBGrid1, 1);
    v->addLayout(count);
    v->addLayout(buttons);

    // Grid and count are both renewed here, so a query started from any place that ends in this
    // signal keeps them in step.
    connect(reg_, &IdentRegister::browseQueryRefilled, this, [this](int n) {
        browseModel_->refill();
        Label15->setText(QString::number(n));
    });
    connect(BitBtn10, &QPushButton::clicked, this, [this] { close(); });
    connect(BitBtn12, &QPushButton::clicked, this, &Tident001::BitBtn12Click);
    connect(BitBtn15, &QPushButton::clicked, this, &Tident001::BitBtn15Click);
}

// Lays out captions in the left column and their values in the right one. The values stay empty
// until showMergePage and the setters below it fill them during a merge.
void Tident001::buildMergePage()
{
    QWidget* p = pages[MergePage];
    Label8 = label(p, "Label8");
    Label9 = label(p, "Label9");
    Label26 = label(p, "Label26");
    Label10 = label(p, "Label10");
    Label11 = label(p, "Label11");
    Label27 = label(p, "Label27");
    Label12 = label(p, "Label12");
    Label13 = label(p, "Label13");
    BitBtn14 = button(p, "BitBtn14", QStringLiteral("  OK"));
    auto* g = new QGridLayout;
    g->addWidget(Label8, 0, 0);
    g->addWidget(Label9, 0, 1);
    g->addWidget(Label26, 1, 1);
    g->addWidget(Label10, 2, 0);
    g->addWidget(Label11, 2, 1);
    g->addWidget(Label27, 3, 1);
    g->addWidget(Label12, 4, 0);
    g->addWidget(Label13, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn14);
    auto* v = new QVBoxLayout(p);
    v->addLayout(g);
    v->addStretch();
    v->addLayout(buttons);
    connect(BitBtn14, &QPushButton::clicked, this, [this] { close(); });
}

// Label21 shows the present identification and Edit2 takes the new one. BitBtn19 just closes the
// window, so nothing is renamed.
void Tident001::buildRenamePage()
{
    QWidget* p = pages[RenamePage];
    Label20 = label(p, "Label20");
    Label21 = label(p, "Label21");
    Label22 = label(p, "Label22");
    Edit2 = edit(p, "Edit2", 20);
    Edit2->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
    BitBtn21 = button(p, "BitBtn21", QStringLiteral("  OK"));
    BitBtn19 = button(p, "BitBtn19", QStringLiteral("Cancel"));
    BitBtn20 = button(p, "BitBtn20");
    BitBtn20->hide();
    auto* g = new QGridLayout;
    g->addWidget(Label20, 0, 0);
    g->addWidget(Label21, 0, 1);
    g->addWidget(Label22, 1, 0);
    g->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn21);
    buttons->addWidget(BitBtn19);
    buttons->addWidget(BitBtn20);
    auto* v = new QVBoxLayout(p);
    v->addLayout(g);
    v->addStretch();
    v->addLayout(buttons);
    connect(BitBtn21, &QPushButton::clicked, this, &Tident001::BitBtn21Click);
    connect(BitBtn19, &QPushButton::clicked, this, [this] { close(); });
}

// Puts the texts of the current language on widgets that exist already, so build() has to run
// first. Label1 gets a general header here, which the opening methods replace with that of their
// page; applying the texts later would overwrite it.
void Tident001::ApplyRegisterFormTexts()
{
    setWindowTitle(lt(400));
    Label1->setText(lt(440));
    Label2->setText(lt(401));
    Label3->setText(lt(402));
    Label4->setText(lt(403));
    Label5->setText(lt(404));
    Label6->setText(lt(405));
    Label16->setText(lt(407));
    Label17->setText(lt(408));
    for (QPushButton* b : {BitBtn1, AskCancelButton, BitBtn19})
        b->setText(lt(409));
    for (QPushButton* b : {BitBtn2, AskHelpButton, BitBtn20})
        b->setText(lt(410));
    BitBtn4->setToolTip(lt(411));
    BitBtn5->setToolTip(lt(412));
    BitBtn6->setToolTip(lt(413));
    BitBtn7->setToolTip(lt(414));
    BitBtn8->setToolTip(lt(415));
    BitBtn9->setToolTip(lt(416));
    BitBtn11->setToolTip(lt(418));
    BitBtn13->setToolTip(lt(419));
    Label14->setText(lt(421));
    BitBtn12->setText(lt(422));
    BitBtn15->setText(lt(423) + QLatin1Char(' '));
    Label8->setText(lt(424));
    Label10->setText(lt(426));
    Label12->setText(lt(428));
    AskSerialCaption->setText(lt(432));
    AskIdentificationCaption->setText(lt(433));
    AskDateCaption->setText(lt(434));
    Label20->setText(lt(437));
    Label22->setText(lt(439));
    SETRIDIT1->setTitle(lt(441));
    Dlevcoxa1->setText(lt(442));
    Dleidentifikaci1->setText(lt(443));
    VYBRAT1->setTitle(lt(444));
    Vsechny1->setText(lt(445));
    Jenplatne1->setText(lt(446));
    Jenvyrazene1->setText(lt(447));
    NAJIT1->setTitle(lt(448));
    Vcoxa1->setText(lt(449));
    Identifikaci1->setText(lt(450));
    Historievcoxa1->setText(lt(451));
    Historieidentifikace1->setText(lt(452));
    BATERIE1->setTitle(lt(453));
    Baterie5roky1->setText(lt(454));
    Baterie4roky1->setText(lt(455));
    Pred10dny1->setText(lt(456));
    Pred100dny1->setText(lt(457));
    // Column order VcOXA, Nasmazani, Identifikace, Datum, Vymenabaterie.
    browseModel_->setTitles({lt(458), lt(460), lt(459), lt(461), lt(462)});
}

// Makes a page current, together with its default button. From the edit page it first settles a
// pending row through leaveEntry; when that answers no, the edit page stays.
void Tident001::showPage(int page)
{
    // Another page leaves the shown row of page 0 as its buttons do.
    if (page != EditPage && currentPage() == EditPage && !leaveEntry(lt(1462), false))
        return;
    Notebook1->setCurrentIndex(page);
    // The buttons stand in page order, edit, browse, merge, ask and rename, because the page
    // number is the index. The test below keeps an index outside 0 to 4 from reading past the
    // array.
    QPushButton* const ok[5] = {BitBtn3, BitBtn10, BitBtn14, AskOkButton, BitBtn21};
    if (page >= 0 && page < 5)
        ok[page]->setDefault(true);
}

int Tident001::currentPage() const { return Notebook1->currentIndex(); }

void Tident001::showEvent(QShowEvent* event)
{
    // exec() and show() both arrive here, so whatever FormActivate reads, such as the current page
    // and RegisterShownByUser, must be set before they are called.
    QDialog::showEvent(event);
    FormActivate();
}

// ------------------------------------------------------------------ opening

void Tident001::ShowEditPageModal()
{
    showPage(EditPage);
    Label1->setText(lt(354));
    // The window may be shown again after an earlier use, so the mode is reset before exec().
    // RegisterShownByUser makes FormActivate refresh the page instead of returning early.
    reg_->NewEntryMode = 0;
    reg_->RegisterShownByUser = 1;
    setModal(true);
    exec();
}

void Tident001::ShowBrowsePageModal()
{
    showPage(BrowsePage);
    Label1->setText(lt(355));
    reg_->RegisterShownByUser = 1;
    setModal(true);
    exec();
}

// Looks up the valid row of a serial number, moves the table there and shows the edit page until
// the user closes it. False means that nothing was shown: the table is closed, the query failed,
// no valid row exists or the row could not be reached.
bool Tident001::ShowEntryOfSerialModal(std::int32_t serial)
{
    Table& t = reg_->table();
    if (!t.isOpen())
        return false;
    std::int64_t row = -1;
    {
        // The query lives in its own block so that it is finished before the table's cursor is
        // moved. Only the row's id is carried out of it.
        TableQuery q(t);
        if (!q.prepare(QStringLiteral("SELECT rowid FROM {table} WHERE \"VcOXA\" = :serial AND \"Nasmazani\" = :valid")))
            return false;
        q.bind(QStringLiteral(":serial"), serial);
        q.bind(QStringLiteral(":valid"), QString::fromLatin1(kRowValid));
        if (!q.exec() || !q.next())
            return false;
        row = q.value(0).toLongLong();
    }
    // A row still being edited or inserted is dropped here without a question, before the cursor
    // moves to the row found.
    if (t.state() != TableState::Browse)
        t.cancel();
    if (!t.gotoRowId(row))
        return false;
    ShowEditPageModal();
    return true;
}

// The old identification is given to both Label21 and Edit2: the label keeps it for BitBtn21Click,
// while the edit offers it for changing.
void Tident001::ShowRenamePageModal(const QString& identification)
{
    showPage(RenamePage);
    Label1->setText(lt(362));
    Label21->setText(identification);
    Edit2->setText(identification);
    setModal(true);
    exec();
}

// ------------------------------------------------------------------ activation

void Tident001::clearFlags()
{
    reg_->IdentificationChanged = 0;
    reg_->BatteryDateChanged = 0;
    reg_->StationChanged = 0;
}

// Brings the window up to date each time it is shown. For the edit page that means count, colour
// and buttons; for the browse page it also rebuilds filter and order from the menu's marks and
// runs the query, so the grid shows what the marks say.
void Tident001::FormActivate()
{
    clearFlags();
    if (reg_->RegisterShownByUser == 0) {
        // Opened by a device read: no requery; the ask page waits for its identification.
        if (currentPage() == AskPage)
            focusAskIdentification();
        return;
    }
    updateCount();
    ShowEntryDiscardedState();
    // This has to follow ShowEntryDiscardedState, which enables the edits when there is no row.
    // The step buttons are left to stepButtons, hence false.
    if (reg_->table().rowCount() == 0)
        disableWhenEmpty(false);
    stepButtons();
    if (currentPage() == BrowsePage) {
        // After a search no sort or selection item carries its mark: the register is
        // shown whole by serial number again, and the marks say so.
        if (!Vsechny1->isChecked() && !Jenplatne1->isChecked() && !Jenvyrazene1->isChecked())
            Vsechny1->setChecked(true);
        if (!Dlevcoxa1->isChecked() && !Dleidentifikaci1->isChecked())
            Dlevcoxa1->setChecked(true);
        // The marks are tried in the order all, valid, history. The lines above make sure that one
        // of the three is set, so history is the remaining case and not a fallback for no mark.
        reg_->BrowseFilter = RegisterSelection{Vsechny1->isChecked()      ? RegisterSelection::All
                                                   : Jenplatne1->isChecked() ? RegisterSelection::Valid
                                                                             : RegisterSelection::History,
                                               0, {}};
        reg_->BrowseOrder = Dleidentifikaci1->isChecked() ? RegisterOrder::ByIdentification : RegisterOrder::BySerial;
        reg_->RunRegisterQuery(true);
    }
}

// accept() and reject() both end in done(), which makes this the common place for dropping a
// pending row. The buttons of a new entry are reset too, since the same window can be shown again.
void Tident001::done(int r)
{
    // Whatever is still pending when the window closes is dropped: no later move posts it.
    Table& t = reg_->table();
    if (t.state() == TableState::Edit || t.state() == TableState::Insert)
        t.cancel();
    if (reg_->NewEntryMode == 1)
        endNewEntry();
    QDialog::done(r);
}

// ------------------------------------------------------------------ page 0

bool Tident001::pending() const
{
    const TableState s = reg_->table().state();
    return s == TableState::Edit || s == TableState::Insert;
}

// Copies the table's current row into the edits and labels. With a closed table or no row they all
// become empty. Nothing is written back to the table.
void Tident001::showRow()
{
    // Setting a text emits signals; the flag keeps a nested call from starting the fill again.
    if (showing_)
        return;
    showing_ = true;
    Table& t = reg_->table();
    const bool row = t.isOpen() && t.hasRow();
    auto text = [&](const QString& f) { return row ? t.stringValue(f) : QString(); };
    // A null serial number is shown as an empty field, so that it cannot be taken for the number
    // 0.
    DBEdit1->setText(row && !t.isNull(fSerial) ? QString::number(t.intValue(fSerial)) : QString());
    DBEdit2->setText(text(fIdent));
    DBText2->setText(text(fStation));
    DBEdit3->setText(text(fStation));
    DBEdit4->setText(text(fTrafo));
    DBText1->setText(row ? dateText(t.dateValue(fDate)) : QString());
    DBEdit5->setText(row ? dateText(t.dateValue(fBattery)) : QString());
    showing_ = false;
}

// Only a row in browse state is switched. While a row is being edited or inserted, typing goes on
// in that state, and in an empty table there is nothing to edit.
void Tident001::beginEdit()
{
    Table& t = reg_->table();
    if (t.isOpen() && t.state() == TableState::Browse && t.hasRow())
        t.edit();
}

// The texts fill the structure by position: serial number, identification, station, trafo, battery
// date. Changing the order here or in the structure would put texts into the wrong fields, and the
// compiler would accept it.
TypedRegisterEntry Tident001::typedEntry() const
{
    return {DBEdit1->text(), DBEdit2->text(), DBEdit3->text(), DBEdit4->text(), DBEdit5->text()};
}

// Faults other than the serial number and the battery date, None included, leave the focus where
// it is.
void Tident001::focusFault(TypedEntryFault fault)
{
    if (fault == TypedEntryFault::Serial)
        DBEdit1->setFocus();
    else if (fault == TypedEntryFault::BatteryDate)
        DBEdit5->setFocus();
}

// Hands the edits' texts to the register for the current row. On false the focus is on the faulty
// edit, if it has one of its own, and the caller must not go on to save.
bool Tident001::pushEdits()
{
    const TypedEntryFault fault = reg_->PutTypedEntry(typedEntry());
    focusFault(fault);
    return fault == TypedEntryFault::None;
}

// The gate before the shown row is left. Without a pending row it answers true at once and asks
// nothing; otherwise the register decides, given the question's text and whether the window is
// closing. On false the caller must stop, since the user stays on the row.
bool Tident001::leaveEntry(const QString& question, bool closing)
{
    if (!pending())
        return true;
    const EntryLeave left = reg_->LeaveChangedEntry(typedEntry(), question, closing);
    focusFault(left.fault);
    // A pending row can be a new one, so the number of rows may differ after it has been settled.
    updateCount();
    return left.goOn;
}

void Tident001::updateCount() { Label7->setText(QString::number(reg_->table().rowCount())); }

// At the last or first position the button for that direction is disabled; call this after every
// move or change of the rows.
void Tident001::stepButtons()
{
    const Table& t = reg_->table();
    BitBtn5->setEnabled(!t.eof());
    BitBtn6->setEnabled(!t.bof());
}

// Undoes the button changes of BitBtn7Click and resets the mode. It does not touch the table: a
// row still being inserted has to be posted or cancelled separately. Calling it without a new
// entry, as navigate does, is harmless.
void Tident001::endNewEntry()
{
    reg_->NewEntryMode = 0;
    BitBtn9->setEnabled(false);
    BitBtn4->hide();
    BitBtn7->setEnabled(true);
    BitBtn8->setEnabled(true);
    BitBtn11->setEnabled(true);
}

// Without rows there is nothing to edit, delete or restore. stepsToo is false where the caller
// sets the step buttons itself afterwards.
void Tident001::disableWhenEmpty(bool stepsToo)
{
    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5})
        e->setEnabled(false);
    BitBtn13->setEnabled(false);
    BitBtn8->setEnabled(false);
    if (stepsToo) {
        BitBtn5->setEnabled(false);
        BitBtn6->setEnabled(false);
    }
}

// A history row gets a red serial number and locked edits. A closed table or a missing row counts
// as not history and enables the edits, so disableWhenEmpty has to come after this call.
void Tident001::ShowEntryDiscardedState()
{
    const Table& t = reg_->table();
    const bool history = t.isOpen() && t.hasRow() && t.stringValue(fDiscarded) == QLatin1String(kRowHistory);
    setBase(DBEdit1, history ? QColor(Qt::red) : QColor(Qt::white));
    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5})
        e->setEnabled(!history);
}

void Tident001::navigate(bool forward)
{
    // A refused leave must stop everything: neither the cursor nor the buttons may change while
    // the user is kept on the row.
    if (!leaveEntry(forward ? lt(512) : lt(493), false))
        return;
    endNewEntry();
    Table& t = reg_->table();
    if (forward)
        t.next();
    else
        t.prior();
    // The move has just run showRow, which raised the flags, so they are cleared now; the buttons
    // and the colour likewise depend on the new row.
    clearFlags();
    stepButtons();
    ShowEntryDiscardedState();
}

void Tident001::BitBtn5Click() { navigate(true); }
void Tident001::BitBtn6Click() { navigate(false); }

void Tident001::BitBtn3Click()
{
    // true tells the register that the window is closing, not just changing rows. When the leave
    // is refused, the dialog stays open.
    if (!leaveEntry(lt(520), true))
        return;
    BitBtn4->hide();
    accept();
}

void Tident001::BitBtn1Click()
{
    // The row is cancelled before close(), because closing a QDialog calls reject(), and that
    // would ask about a row still pending.
    if (pending())
        reg_->table().cancel();
    close();
}

// Saves the new entry and ends the entry mode. Rejected texts return early, so the mode and its
// buttons stay as they are and the user can correct the row.
void Tident001::BitBtn4Click()
{
    Table& t = reg_->table();
    if (pending()) {
        if (!pushEdits())
            return;
        reg_->SaveRegisterEntry(false);
        // SaveRegisterEntry may leave the row still pending; it is then posted here. When the post
        // fails, the table's error is shown and the row is cancelled, so it cannot be posted by a
        // later move.
        if (pending() && !t.post()) {
            ShowMessageBox(lt(492) + QLatin1Char('\n') + t.errorText(), mkError, mbOK);
            t.cancel();
        }
    }
    endNewEntry();
    stepButtons();
    ShowEntryDiscardedState();
    // Cancelling the first row of an empty register leaves no rows at all, so this case can occur
    // even after a save.
    if (t.rowCount() == 0)
        disableWhenEmpty(true);
    else
        BitBtn13->setEnabled(true);
    updateCount();
}

// Starts a new row: the present one is settled first, then the appended row is marked valid and
// dated today. If append fails, no button has changed yet. The step buttons remain in use, since
// navigate settles the new row through leaveEntry before it moves.
void Tident001::BitBtn7Click()
{
    Table& t = reg_->table();
    if (!leaveEntry(lt(1462), false))
        return;
    if (!t.append())
        return;
    t.setValue(fDiscarded, QString::fromLatin1(kRowValid));
    t.setValue(fIdent, QString());
    t.setValue(fDate, appClock().now().date());
    showRow(); // the empty row's texts set the change flags, as every shown row's do
    // After a history row or in an empty register the edits are locked. The new row is already
    // marked valid, so this call unlocks them and turns the serial number's field white.
    ShowEntryDiscardedState();
    reg_->NewEntryMode = 1;
    BitBtn9->setEnabled(true);
    BitBtn13->setEnabled(true);
    BitBtn4->show();
    BitBtn7->setEnabled(false);
    BitBtn8->setEnabled(false);
    BitBtn11->setEnabled(false);
}

void Tident001::BitBtn8Click()
{
    // The register works on the current row itself; afterwards the colour and the locks are set
    // again from the row's present mark.
    reg_->RestoreHistoryRow();
    ShowEntryDiscardedState();
}

// Reads the serial number of the connected device into the new entry. A result of 0 changes
// neither the edit nor the table.
void Tident001::BitBtn9Click()
{
    const QString typed = DBEdit1->text().trimmed();
    // A number already typed is not overwritten. An empty field or "0" goes on; "1234" gets the
    // warning, and so does a text that does not parse, because value_or(1) makes it count as a
    // number other than 0.
    if (!typed.isEmpty() && ParseSerialNumber(typed).value_or(1) != 0) {
        ShowMessageBox(lt(530), mkWarning, mbOK);
        return;
    }
    // The destructor restores the white field on every way out of the method, also when the read
    // throws.
    struct White {
        QLineEdit* e;
        ~White() { setBase(e, Qt::white); }
    } white{DBEdit1};
    setBase(DBEdit1, Qt::green);
    // repaint() draws at once. The read below blocks the event loop, so an ordinary update would
    // show the green only after the read is over.
    DBEdit1->repaint();
    const std::uint32_t serial = readAmmeterSerial ? readAmmeterSerial() : 0;
    if (serial != 0) {
        // Serial numbers are kept as signed 32-bit values: 4294967295 read from the device becomes
        // -1 in the edit and in the table.
        DBEdit1->setText(QString::number(std::int32_t(serial)));
        Table& t = reg_->table();
        // setText does not count as typing and starts no edit, so the value is written to the
        // table directly, provided the row is open for writing.
        if (pending())
            t.setValue(fSerial, std::int32_t(serial));
    }
}

void Tident001::BitBtn11Click()
{
    // The number is asked for before the row is left, so cancelling the question leaves a pending
    // row as it was.
    const std::optional<SerialAnswer> asked = AskSerialNumber(lt(524));
    if (!asked)
        return;
    if (!leaveEntry(lt(1462), false))
        return;
    Table& t = reg_->table();
    // A failed search only shows the message; the buttons, the colour and the flags are renewed in
    // both cases.
    if (!t.findKey({asked->serial}))
        ShowSerialNotFound(asked->typed);
    stepButtons();
    ShowEntryDiscardedState();
    // Cleared last, because the move to the row found has raised the flags through showRow.
    clearFlags();
}

void Tident001::BitBtn13Click()
{
    Table& t = reg_->table();
    // A changed row is left first; a new entry is what the delete drops.
    if (t.state() == TableState::Edit && !leaveEntry(lt(1462), false))
        return;
    if (ShowMessageBox(lt(540), mkWarning, mbYesNo) != mrYes)
        return;
    // A row being inserted is not stored yet, so cancel() is enough to remove it; deleteRow() is
    // for a stored one. A failed delete is reported and the window goes on with the rows as they
    // are.
    if (t.state() == TableState::Insert)
        t.cancel();
    else if (!t.deleteRow())
        ShowMessageBox(lt(492) + QLatin1Char('\n') + t.errorText(), mkError, mbOK);
    updateCount();
    ShowEntryDiscardedState();
    if (t.rowCount() == 0)
        disableWhenEmpty(true);
    endNewEntry();
}

// ------------------------------------------------------------------ page 1

void Tident001::setSortMark(QAction* marked)
{
    // A click toggles a checkable item, so clicking the marked one would clear it. Setting both
    // items afresh keeps exactly one mark.
    for (QAction* a : {Dlevcoxa1, Dleidentifikaci1})
        a->setChecked(a == marked);
}

void Tident001::setSelectMark(QAction* marked)
{
    for (QAction* a : {Vsechny1, Jenplatne1, Jenvyrazene1})
        a->setChecked(a == marked);
}

// After a search neither the sort nor the selection items describe the grid. FormActivate takes
// the missing marks as a sign to show the whole register the next time.
void Tident001::clearMarks()
{
    for (QAction* a : {Dlevcoxa1, Dleidentifikaci1, Vsechny1, Jenplatne1, Jenvyrazene1})
        a->setChecked(false);
}

// With history all rows of the serial number are shown, otherwise only the valid one. A cancelled
// input box or a text that is no number leaves filter, order and marks unchanged, because they are
// set after both tests.
void Tident001::findSerial(bool history)
{
    const std::optional<QString> typed = dialogs().inputBox(lt(557), lt(558), QStringLiteral("1000"), 0);
    if (!typed)
        return;
    // Every 32-bit serial number can be searched.
    const std::optional<std::int32_t> serial = ParseSerialNumber(*typed);
    if (!serial) {
        ShowMessageBox(lt(559), mkError, mbOK);
        return;
    }
    reg_->BrowseFilter = RegisterSelection{history ? RegisterSelection::RowsOfSerial : RegisterSelection::ValidOfSerial,
                                           *serial, {}};
    reg_->BrowseOrder = RegisterOrder::None;
    reg_->RunRegisterQuery(true);
    clearMarks();
}

// The typed text is used as the beginning of the identification and goes to the register
// unchanged. Only a cancelled box stops the search; an empty answer does not.
void Tident001::findIdentification(bool history)
{
    const std::optional<QString> typed = dialogs().inputBox(lt(561), lt(562), QStringLiteral("A"), 0);
    if (!typed)
        return;
    reg_->BrowseFilter = RegisterSelection{
        history ? RegisterSelection::IdentificationBeginning : RegisterSelection::ValidIdentificationBeginning, 0, *typed};
    reg_->BrowseOrder = RegisterOrder::ByIdentification;
    reg_->RunRegisterQuery(true);
    clearMarks();
}

// This query is given its number of days directly and leaves BrowseFilter, BrowseOrder and the
// menu's marks alone.
void Tident001::battery(int days) { reg_->QueryBatteryNotReplaced(days); }

// The menu opens at a fixed place, 100 pixels right of and below the window frame's corner, not at
// the mouse.
QPoint Tident001::PopupMenuPoint() const { return frameGeometry().topLeft() + QPoint(100, 100); }

void Tident001::BitBtn12Click() { PopupMenu1->popup(PopupMenuPoint()); }

// Turns rows into lines of equal columns, the header first. A full line has 126 characters: the
// widths add up to 102, and the eight columns get 3 spaces each. The discarded mark is printed as
// stored, without the grid's YES and NO.
QStringList Tident001::PrintLines(const std::vector<RegisterRow>& rows)
{
    QStringList lines;
    const QStringList labels = printLabels();
    QString header;
    for (std::size_t i = 0; i < std::size(kPrintWidths); ++i)
        header += padded(labels[qsizetype(i)], kPrintWidths[i]);
    lines << header;
    for (const RegisterRow& r : rows) {
        // platny has three states: True, False, and an empty text when the row carries no value.
        const QString platny = r.platny ? (*r.platny ? QStringLiteral("True") : QStringLiteral("False")) : QString();
        // The order must match kPrintWidths and printLabels, since all three are read with the
        // same index.
        const QString values[] = {QString::number(r.serial), r.discarded, r.identification, dateText(r.date),
                                  dateText(r.batteryDate), r.station, r.trafo, platny};
        QString line;
        for (std::size_t i = 0; i < std::size(kPrintWidths); ++i)
            line += padded(values[i], kPrintWidths[i]);
        lines << line;
    }
    return lines;
}

void Tident001::BitBtn15Click()
{
    // Prints the rows of the last query, so the paper has the grid's selection and order.
    const QStringList lines = PrintLines(reg_->browseRows());
    TextPrinter printer(windowTitle());
    printer.setTableColumns(TableColumns(lines));
    if (!printer.begin()) {
        logLine(QStringLiteral("register printout: %1").arg(printer.errorText()));
        ShowMessageBox(printer.errorText(), mkError, mbOK);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        printer.writeLine(lines[i], i == 0);
    if (!printer.end())
        ShowMessageBox(printer.errorText(), mkError, mbOK);
}

// ------------------------------------------------------------------ page 2

void Tident001::showMergePage(const QString& header, const QString& registerPath)
{
    showPage(MergePage);
    Label1->setText(header);
    Label9->setText(registerPath);
    // The other opening methods make the window modal, so it is set back here. Qt applies a change
    // of modality when the window is shown, hence before show().
    setModal(false);
    show();
    raise();
}

void Tident001::setRegisterCount(const QString& text)
{
    Label26->setText(text);
    // The caller may work on without returning to the event loop; repaint() draws the new text
    // immediately. The three setters below do the same.
    Label26->repaint();
}

void Tident001::setOtherFile(const QString& text)
{
    Label11->setText(text);
    Label11->repaint();
}

void Tident001::setOtherCount(const QString& text)
{
    Label27->setText(text);
    Label27->repaint();
}

void Tident001::setTransferred(const QString& text)
{
    Label13->setText(text);
    Label13->repaint();
}

// close() goes through reject() and done(), so a pending table row is dropped here as well.
void Tident001::closeMergePage() { close(); }

// ------------------------------------------------------------------ page 4

void Tident001::BitBtn21Click()
{
    // With an index store and a data file at hand the rename works on them directly; otherwise it
    // goes to the service, if one is set. With neither nothing is renamed. The window closes in
    // each case.
    if (ctx_ && ctx_->indexStore && ctx_->dataFile)
        RenameIdentification(*ctx_->indexStore, *ctx_->dataFile, Label21->text(), Edit2->text());
    else if (ctx_ && ctx_->services.renameIdentification)
        ctx_->services.renameIdentification(Label21->text(), Edit2->text());
    close();
}

// ------------------------------------------------------------------ the ask page

void Tident001::showAskPage(const QString& header)
{
    showPage(AskPage);
    Label1->setText(header);
}

void Tident001::setAskSerialText(const QString& text) { Label18->setText(text); }
QString Tident001::askSerialText() const { return Label18->text(); }
// The cut matches the edit's 20 characters: a text of 25 characters loses its last five.
void Tident001::setAskIdentificationText(const QString& text) { Edit1->setText(text.left(20)); }
QString Tident001::askIdentificationText() const { return Edit1->text(); }
void Tident001::setAskDateText(const QString& text) { AskDateLabel->setText(text); }

void Tident001::focusAskIdentification()
{
    Edit1->setFocus();
    // The suggestion is selected whole, so typing replaces it and Return accepts it.
    Edit1->selectAll();
}

// Blocks until the question is answered. asking_ is true during this time and tells reject() that
// closing the window counts as Cancel. The answer reaches the register through askPageOk or
// askPageCancel, not as a return value.
void Tident001::execAskPage()
{
    asking_ = true;
    setModal(true);
    exec();
    asking_ = false;
}

void Tident001::AskOkClick()
{
    // When the register does not accept the answer, the page stays open with asking_ still set, so
    // the user can answer again or cancel.
    if (!reg_->askPageOk())
        return;
    asking_ = false;
    accept();
}

// Tells the register first and closes afterwards. The base class's reject() is called by name: the
// override would only lead back through its own tests.
void Tident001::AskCancelClick()
{
    asking_ = false;
    reg_->askPageCancel();
    QDialog::reject();
}

// Escape, the window's close box and close() all arrive here, so the rules for leaving a page by
// closing are kept in this one place.
void Tident001::reject()
{
    // Leaving the ask page in any other way than its buttons is its Cancel: the device
    // gets its serial number as identification.
    if (asking_ && currentPage() == AskPage) {
        AskCancelClick();
        return;
    }
    // Closing the edit page asks about a changed row as OK does.
    if (currentPage() == EditPage && !leaveEntry(lt(520), true))
        return;
    QDialog::reject();
}
