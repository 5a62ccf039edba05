#include "stations/sdruzeni01_window.h"

#include "core/grid_columns.h"

#include "stations/visual2_window.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/dialog_keys.h"
#include "core/message_box.h"
#include "platform/log.h"
#include "store/data_file.h"
#include "store/index_store.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

// The columns of the stations found: field, title, width in characters.
struct Column {
    const char* field;
    const char* title;
    int width;
};
const Column kFoundColumns[] = {
    {"PORCISLO", "n", 3},      {"OBEC", "OBEC", 10},   {"NAZEV", "NAZEV", 10},       {"VYKONTRAFA", "Trafo", 5},
    {"CVEDENI", "c.ved.", 6},  {"COXA", "COXA", 6},    {"CSTANICE", "c.sta", 5},     {"MTI", "MTI", 6},
    {"DATUM_INST", "DATUM_INST", 11}, {"VLASTNIK", "VLASTNIK", 10}, {"POZNAMKA", "POZNAMKA", 100},
};

void warning(const QString& text) { ShowMessageBox(text, 0, platform::mbOK, 0); }

} // namespace

Tsdruzeni01::Tsdruzeni01(AppContext& ctx, QWidget* owner)
    : QDialog(owner), ctx_(ctx), rules_(StationAggregation::Seams{
                                     [&ctx] {
                                         return TechnicalRecordsFolder(ctx.config ? ctx.config->TechDatabaseFolder : QString(),
                                                                       ctx.programFolder);
                                     },
                                     [&ctx]() -> platform::Table* {
                                         if (!ctx.dataFile || !ctx.dataFile->IsOpen || !ctx.indexStore)
                                             return nullptr;
                                         return &ctx.indexStore->indexTable();
                                     },
                                     [&ctx] { return ctx.config ? int(ctx.config->OnlyForQEL) : 1; },
                                     warning})
{
    setObjectName(QStringLiteral("sdruzeni01"));
    setWindowTitle(QStringLiteral("sdruzeni01"));
    setModal(false);
    resize(780, 470);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    setFont(f);

    auto combo = [this](const char* name, int x) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(x, 8, 150, 24);
        return c;
    };
    ComboBox1 = combo("ComboBox1", 8);
    ComboBox2 = combo("ComboBox2", 166);
    ComboBox3 = combo("ComboBox3", 324);
    Button1 = new QPushButton(QStringLiteral("Vybrat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(482, 8, 80, 24);
    Label1 = new QLabel(QStringLiteral("0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(570, 8, 60, 24);

    DBGrid2 = new QTableWidget(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(8, 40, 460, 420);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->setColumnCount(int(std::size(kFoundColumns)));
    const int cw = fontMetrics().averageCharWidth();
    for (int c = 0; c < int(std::size(kFoundColumns)); ++c) {
        DBGrid2->setHorizontalHeaderItem(c, new QTableWidgetItem(QLatin1String(kFoundColumns[c].title)));
        DBGrid2->setColumnWidth(c, kFoundColumns[c].width * cw + 8);
    }
    DBGrid2->verticalHeader()->setDefaultSectionSize(20);

    auto tool = [this](const char* name, const char* caption, int y) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(caption));
        b->setToolTip(QStringLiteral("Zrusit vybrane veliciny"));
        b->setGeometry(476, y, 32, 28);
        return b;
    };
    SpeedButton1 = tool("SpeedButton1", ">", 60);
    SpeedButton4 = tool("SpeedButton4", ">>", 96);
    SpeedButton2 = tool("SpeedButton2", "<", 132);
    SpeedButton3 = tool("SpeedButton3", "<<", 168);

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(516, 40, 256, 380);
    StringGrid1->setColumnCount(2);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setColumnWidth(0, 200);
    StringGrid1->setColumnWidth(1, 61);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->verticalHeader()->hide();
    Label2 = new QLabel(QStringLiteral("0"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(516, 428, 60, 24);
    Button2 = new QPushButton(QStringLiteral("Akce"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(580, 428, 90, 28);
    Button3 = new QPushButton(QStringLiteral("Soubory dat"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(680, 428, 92, 28);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* timed = nullptr;
    for (const AnalysisItem& item : kAnalysisItems) {
        QMenu* into = PopupMenu1;
        if (item.kind == 6 || item.kind == 5 || (item.kind == 4 && timed))
            into = timed;
        if (item.kind == 4 && !timed) {
            timed = PopupMenu1->addMenu(QLatin1String(item.caption));
            timed->setObjectName(QLatin1String(item.name));
            continue;
        }
        QAction* a = into->addAction(QLatin1String(item.caption));
        a->setObjectName(QLatin1String(item.name));
        const AnalysisItem* it = &item;
        connect(a, &QAction::triggered, this, [this, it] { RunAnalysis(*it); });
    }

    connect(Button1, &QPushButton::clicked, this, &Tsdruzeni01::Button1Click);
    connect(DBGrid2, &QTableWidget::cellDoubleClicked, this, [this] { DBGrid2DblClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, &Tsdruzeni01::DBGrid2DblClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &Tsdruzeni01::SpeedButton4Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tsdruzeni01::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tsdruzeni01::SpeedButton3Click);
    connect(Button2, &QPushButton::clicked, this, &Tsdruzeni01::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tsdruzeni01::Button3Click);
    // No OK here: a Return in a filter or a grid runs no button.
    SetDialogKeys(*this, nullptr);
    showChosen();
    setAddEnabled(false);
}

Tsdruzeni01::~Tsdruzeni01() = default;

void Tsdruzeni01::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

// The grid is switched together with the two add buttons because a double click in it also adds a
// station.
void Tsdruzeni01::setAddEnabled(bool on)
{
    SpeedButton1->setEnabled(on);
    SpeedButton4->setEnabled(on);
    DBGrid2->setEnabled(on);
}

void Tsdruzeni01::FormShow()
{
    // The stations found are closed; the filters are read again.
    DBGrid2->setRowCount(0);
    Label1->setText(QStringLiteral("0"));
    // rules_ still keeps the rows of the last query at this point. Disabling the add controls
    // keeps the user from adding them until Button1 has run a new query against the table that is
    // read again below.
    setAddEnabled(false);
    const std::array<QStringList, 3> lists = rules_.filterValues();
    QComboBox* boxes[] = {ComboBox1, ComboBox2, ComboBox3};
    for (int i = 0; i < 3; ++i) {
        // Clearing first makes "-" the current entry once the items are added, so each filter
        // starts as "no restriction".
        boxes[i]->clear();
        boxes[i]->addItems(lists[std::size_t(i)]);
    }
}

void Tsdruzeni01::Button1Click()
{
    const bool ok = rules_.runStationQuery(ComboBox1->currentText(), ComboBox2->currentText(), ComboBox3->currentText());
    // Redrawn on failure too: runStationQuery empties its result before anything can fail, so the
    // grid must not go on showing the previous stations.
    showFound();
    setAddEnabled(ok);
}

void Tsdruzeni01::showFound()
{
    const auto& found = rules_.stationsFound();
    DBGrid2->setRowCount(int(found.size()));
    for (int r = 0; r < int(found.size()); ++r)
        for (int c = 0; c < int(std::size(kFoundColumns)); ++c)
            DBGrid2->setItem(r, c, new QTableWidgetItem(rules_.stationValue(r, kFoundColumns[c].field)));
    WidenColumnsToTexts(*DBGrid2);
    Label1->setText(QString::number(found.size()));
    if (!found.empty())
        DBGrid2->selectRow(0);
}

void Tsdruzeni01::showChosen()
{
    // Row 0 of the grid is its header: it stays at the top.
    const int rows = rules_.gridRowCount();
    StringGrid1->setHorizontalHeaderLabels({rules_.gridRow(0)[0], rules_.gridRow(0)[1]});
    // Grid row r is shown in widget row r - 1: a grid of 4 rows, header included, fills 3 widget
    // rows. The rules keep at least one data row, so this is never below 1.
    StringGrid1->setRowCount(rows - 1);
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < 2; ++c)
            StringGrid1->setItem(r - 1, c, new QTableWidgetItem(rules_.gridRow(r)[std::size_t(c)]));
    Label2->setText(QString::number(rules_.ChosenStationCount()));
}

QString Tsdruzeni01::gridText(int row, int column) const
{
    if (row < 0 || row >= rules_.gridRowCount())
        return {};
    return rules_.gridRow(row)[std::size_t(column)];
}

// Turns the widget row back into a grid row, so widget row 2 gives 3. With no current row it gives
// 1, the first station, and "<" then removes that one.
int Tsdruzeni01::SelectedChosenRow() const
{
    const int r = StringGrid1->currentRow();
    return r < 0 ? 1 : r + 1;
}

void Tsdruzeni01::DBGrid2DblClick()
{
    const int r = DBGrid2->currentRow();
    if (!rules_.queryRan())
        return;
    // With no current row the first station found is taken. If the query found none, addStation
    // rejects row 0 because it lies past the end.
    rules_.addStation(r < 0 ? 0 : r);
    showChosen();
}

void Tsdruzeni01::SpeedButton4Click()
{
    rules_.addAllStations();
    showChosen();
}

void Tsdruzeni01::SpeedButton2Click()
{
    rules_.removeStation(SelectedChosenRow());
    showChosen();
}

void Tsdruzeni01::SpeedButton3Click()
{
    rules_.clear();
    showChosen();
}

void Tsdruzeni01::Button2Click()
{
    // geometry() of a top-level window is in screen coordinates, which popup() needs. A window at
    // (200, 100) with the button at (580, 428) opens the menu at (880, 528). popup() returns at
    // once; the chosen action calls RunAnalysis later.
    const QPoint at = geometry().topLeft() + Button2->pos() + QPoint(100, 0);
    PopupMenu1->popup(at);
}

void Tsdruzeni01::Button3Click() { RunService(ctx_.services.showDataFileList, "The data-file list"); }

void Tsdruzeni01::RunAnalysis(const AnalysisItem& item)
{
    const bool open = ctx_.services.isDataFileOpen && ctx_.services.isDataFileOpen();
    switch (CheckAnalysis(item.kind, ChosenStationCount(), open)) {
    case AnalysisGate::Nothing:
        return;
    case AnalysisGate::NoDataFile:
        warning(QString::fromLatin1(kNoDataFileForAnalysis));
        return;
    case AnalysisGate::Run:
        break;
    }
    if (item.kind < 0) {
        OpenStationEvaluation();
        return;
    }
    if (item.kind == 7) {
        std::vector<TemperatureRow> rows;
        QString error, warning;
        if (!ReadTemperatureTable(ctx_.programFolder, &rows, &error, &warning)) {
            ShowMessageBox(error, 1, platform::mbOK, 0);
            return;
        }
        if (!warning.isEmpty())
            ShowMessageBox(warning, 1, platform::mbOK, 0);
        Query3 = std::move(rows);
    }
    RunService(ctx_.services.runStationReport, "The station report", item.kind, item.preDialog);
}

Tvisual2* Tsdruzeni01::OpenStationEvaluation()
{
    StationSources sources;
    sources.data = ctx_.dataFile;
    sources.index = [this]() -> platform::Table* {
        if (!ctx_.dataFile || !ctx_.dataFile->IsOpen || !ctx_.indexStore)
            return nullptr;
        return &ctx_.indexStore->indexTable();
    };
    sources.chosenCount = [this] { return ChosenStationCount(); };
    sources.chosenIdentification = [this](int row) { return ChosenIdentification(row); };
    sources.warn = warning;
    auto* w = new Tvisual2(ctx_, this, std::move(sources));
    ctx_.windows.visual2 = w;
    w->InitStationEvaluationWindow();
    w->browse.StationGridRow = std::uint16_t(SelectedChosenRow());
    w->LoadStationRecord();
    w->UpdateStationEvaluationMenu();
    if (w->ShownRecord()) {
        const int status = ctx_.dataFile ? ctx_.dataFile->Status : 0;
        if (status != 0 && status != dfEmpty) {
            ShowMessageBox(QString::fromLatin1(kStationShowError), platform::mkError, platform::mbOK, 0);
        } else {
            w->show();
            return w;
        }
    } else if (w->browse.lastLoad != StationLoad::NotFound) {
        // A station that is not in the data file has had its warning already.
        ShowMessageBox(QString::fromLatin1(kStationReadError), platform::mkError, platform::mbOK, 0);
    }
    // A window with nothing to show is not kept.
    delete w;
    return nullptr;
}
