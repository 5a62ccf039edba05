/*
 * Lays out a dialog with four tabbed pages and shows on them the texts that content_ has prepared.
 * A fill goes from TableRecord and the settings found through ctx_ into content_, and showContent
 * then copies content_ to the widgets. Printing reads content_ directly, so it does not depend on
 * the widgets or on the page in front. The constructor has to create the widgets before it calls
 * FormCreate, because loading the texts writes to them.
 */
#include "evaluation/vistab_window.h"

#include "core/app_context.h"
#include "core/dialog_keys.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "evaluation/visual1_window.h"
#include "store/data_file.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

constexpr int FormWidth = 660;
constexpr int FormHeight = 480;
constexpr int PageTop = 0;
constexpr int PageHeight = 430;

// The style hint and the fixed-pitch flag steer Qt to another monospaced face when the named
// family is not installed, so characters keep equal widths.
QFont fixedPitchFont()
{
    QFont f(QStringLiteral("Liberation Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(13);
    return f;
}

// A grid of the old kind: every cell an item, row 0 and column 0 the fixed title cells,
// no headers of its own.
QTableWidget* makeGrid(QWidget* parent, const char* name, int columns, int rows)
{
    auto* g = new QTableWidget(rows, columns, parent);
    g->setObjectName(QLatin1String(name));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    const QBrush fixed = g->palette().button();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Each cell needs its item from the start: QTableWidget returns null for a cell
            // without one, and showGrid uses the result unchecked.
            auto* item = new QTableWidgetItem;
            if (r == 0 || c == 0) {
                item->setBackground(fixed);
                // Enabled as the only flag means a title cell can be neither selected nor edited,
                // yet is not drawn greyed.
                item->setFlags(Qt::ItemIsEnabled);
            }
            // The table takes ownership of the item here.
            g->setItem(r, c, item);
        }
    return g;
}

// R and C are deduced from the array. The grid must have at least that many rows and columns,
// since item() gives null outside the grid.
template <std::size_t R, std::size_t C>
void showGrid(QTableWidget* g, const std::array<std::array<QString, C>, R>& cells)
{
    for (std::size_t r = 0; r < R; ++r)
        for (std::size_t c = 0; c < C; ++c)
            g->item(int(r), int(c))->setText(cells[r][c]);
}

} // namespace

Tvistab::Tvistab(AppContext& ctx, QWidget* owner) : QDialog(owner), ctx_(ctx)
{
    setObjectName(QStringLiteral("vistab"));
    setWindowTitle(QStringLiteral("TABULKA NAMERENYCH HODNOT"));
    resize(FormWidth, FormHeight);

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    TabbedNotebook1->setGeometry(0, PageTop, FormWidth, PageHeight);
    // The pages are created without a parent; addTab hands each to the tab widget, which owns it
    // from then on.
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    auto* page3 = new QWidget;
    auto* page4 = new QWidget;
    TabbedNotebook1->addTab(page1, QStringLiteral("HLAVICKA"));
    TabbedNotebook1->addTab(page2, QStringLiteral("MAXIMA"));
    TabbedNotebook1->addTab(page3, QStringLiteral("HISTOGRAMY"));
    TabbedNotebook1->addTab(page4, QStringLiteral("DENNI DIAGR."));

    // Page 1: the header lines.
    ListBox1 = new QListWidget(page1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(fixedPitchFont());
    ListBox1->setGeometry(8, 8, FormWidth - 24, PageHeight - 48);

    // Page 2: the maxima and the captured currents.
    StringGrid1 = makeGrid(page2, "StringGrid1", MeasuredValuesTable::MaximaColumns, MeasuredValuesTable::MaximaRows);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Indexed by column number below, so it needs at least MaximaColumns entries. All eight
    // together make 509 pixels.
    const int widths1[] = {47, 55, 142, 54, 52, 51, 52, 56};
    int gridWidth = 0;
    for (int c = 0; c < MeasuredValuesTable::MaximaColumns; ++c) {
        StringGrid1->setColumnWidth(c, widths1[c]);
        gridWidth += widths1[c];
    }
    for (int r = 0; r < MeasuredValuesTable::MaximaRows; ++r)
        StringGrid1->setRowHeight(r, 24);
    // With both scroll bars off, the size itself has to cover the cells: the summed column widths
    // and five rows of 24 pixels, 120 in height, plus the frame on both sides.
    StringGrid1->setGeometry(8, 8, gridWidth + 2 * StringGrid1->frameWidth(),
                             5 * 24 + 2 * StringGrid1->frameWidth());
    GroupBox1 = new QGroupBox(QStringLiteral(" Zachycene proudy "), page2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 150, 200, 96);
    Label6 = new QLabel(GroupBox1);
    Label7 = new QLabel(GroupBox1);
    Label8 = new QLabel(GroupBox1);
    QLabel* captured[] = {Label6, Label7, Label8};
    for (int i = 0; i < 3; ++i) {
        captured[i]->setObjectName(QStringLiteral("Label%1").arg(6 + i));
        captured[i]->setFont(fixedPitchFont());
        captured[i]->setGeometry(12, 22 + 22 * i, 176, 18);
    }
    GroupBox1->hide();

    // Page 3: the sample counts and the histograms.
    Panel2 = new QFrame(page3);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    Panel2->setGeometry(8, 8, 400, 56);
    Label1 = new QLabel(QStringLiteral("Celkem namereno vzorku :"), Panel2);
    Label2 = new QLabel(Panel2);
    Label3 = new QLabel(QStringLiteral("Nemerenych vzorku          :"), Panel2);
    Label4 = new QLabel(Panel2);
    QLabel* panelLabels[] = {Label1, Label2, Label3, Label4};
    // The remainder of i picks the column and the quotient the row: Label4, with i = 3, lands at x
    // 220 and y 30 and is 170 wide.
    for (int i = 0; i < 4; ++i) {
        panelLabels[i]->setObjectName(QStringLiteral("Label%1").arg(1 + i));
        panelLabels[i]->setGeometry(i % 2 == 0 ? 8 : 220, 8 + 22 * (i / 2), i % 2 == 0 ? 208 : 170, 18);
    }
    StringGrid2 = makeGrid(page3, "StringGrid2", MeasuredValuesTable::HistogramColumns, MeasuredValuesTable::HistogramRows);
    for (int c = 0; c < MeasuredValuesTable::HistogramColumns; ++c)
        StringGrid2->setColumnWidth(c, 42);
    StringGrid2->setGeometry(8, 72, FormWidth - 24, 4 * 30 + 24);

    // Page 4: the daily diagrams.
    Panel3 = new QFrame(page4);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    Panel3->setGeometry(8, 8, FormWidth - 24, 28);
    Label5 = new QLabel(Panel3);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(6, 5, FormWidth - 36, 18);
    StringGrid3 = makeGrid(page4, "StringGrid3", MeasuredValuesTable::DiagramColumns, MeasuredValuesTable::DiagramRows);
    const int widths3[] = {64, 58, 59, 57, 57, 55};
    gridWidth = 0;
    for (int c = 0; c < MeasuredValuesTable::DiagramColumns; ++c) {
        StringGrid3->setColumnWidth(c, widths3[c]);
        gridWidth += widths3[c];
    }
    for (int r = 0; r < MeasuredValuesTable::DiagramRows; ++r)
        StringGrid3->setRowHeight(r, 20);
    // Unlike StringGrid1, this grid keeps its scroll bars; the 20 extra pixels leave room for the
    // vertical one beside the columns.
    StringGrid3->setGeometry(8, 42, gridWidth + 2 * StringGrid3->frameWidth() + 20, PageHeight - 82);

    BitBtn1 = new QPushButton(QStringLiteral("Konec"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(FormWidth - 2 * 97, PageHeight + 8, 89, 33);
    connect(BitBtn1, &QPushButton::clicked, this, &Tvistab::BitBtn1Click);
    BitBtn15 = new QPushButton(QStringLiteral("  Tisk "), this);
    BitBtn15->setObjectName(QStringLiteral("BitBtn15"));
    BitBtn15->setGeometry(FormWidth - 97, PageHeight + 8, 89, 33);
    connect(BitBtn15, &QPushButton::clicked, this, &Tvistab::BitBtn15Click);
    // No OK here: a Return in a grid prints nothing and does not close the table.
    SetDialogKeys(*this, nullptr);

    // Pages count from 0, so the dialog first opens on the maxima.
    TabbedNotebook1->setCurrentIndex(1);
    FormCreate();
}

void Tvistab::FormCreate()
{
    // Comes before the texts because loading them ends in showContent, which would otherwise put
    // up grids without these labels.
    content_.SetFixedLabels();
    LoadMeasuredValuesTableTexts();
}

// Replaces the literal captions given in the constructor. The tabs take consecutive texts, so the
// third one, i = 2, gets text 1267. The closing showContent is needed to bring the reloaded title
// cells into the grids.
void Tvistab::LoadMeasuredValuesTableTexts()
{
    setWindowTitle(lt(1264));
    for (int i = 0; i < 4; ++i)
        TabbedNotebook1->setTabText(i, ltSeq(1265, 4, i));
    GroupBox1->setTitle(lt(1269) + QLatin1Char(' '));
    Label1->setText(lt(1273));
    Label3->setText(lt(1275));
    BitBtn1->setText(lt(1278));
    BitBtn15->setText(lt(1279) + QLatin1Char(' '));
    content_.LoadTexts();
    showContent();
}

void Tvistab::FillMeasuredValuesTable()
{
    // Without a record the pages keep what they showed before; nothing is cleared.
    if (!TableRecord)
        return;
    MeasuredValuesSettings s;
    // When there is no evaluation window, s keeps its default values for these three settings.
    if (const Tvisual1* v = ctx_.windows.visual1) {
        s.thirdSums = v->ThirdSumsFlag;
        s.useReferenceCurrent = v->UseReferenceCurrent;
        s.referenceCurrent = v->ReferenceCurrent;
    }
    // Remembers the switch this fill used; toggling ThirdSumsFlag in the evaluation window does
    // not reach the table until it is filled again.
    TableThirdSumsFlag = s.thirdSums;
    s.serviceMode = ctx_.serviceMode;
    if (ctx_.dataFile)
        s.dataFilePath = ctx_.dataFile->Path;
    s.today = TodayShortDate();
    content_.Fill(*TableRecord, s);
    showContent();
}

void Tvistab::showContent()
{
    // addItems appends, so without the clear each refill would add the header lines once more. The
    // grids need no clearing, as their cells are overwritten in place.
    ListBox1->clear();
    ListBox1->addItems(content_.HeaderLines);
    showGrid(StringGrid1, content_.Maxima);
    showGrid(StringGrid2, content_.Histograms);
    showGrid(StringGrid3, content_.Diagrams);
    Label2->setText(content_.HistogramSamplesText);
    Label4->setText(content_.UnmeasuredSamplesText);
    Label5->setText(content_.DiagramCaption);
    Label6->setText(content_.CapturedCurrents[0]);
    Label7->setText(content_.CapturedCurrents[1]);
    Label8->setText(content_.CapturedCurrents[2]);
    GroupBox1->setVisible(content_.CapturedCurrentsShown);
}

void Tvistab::BitBtn1Click() { close(); }

// A printer that cannot begin ends the command with its error and no output. After that, the first
// line that fails stops the loop, and one message covers a failure in writing or in ending.
void Tvistab::BitBtn15Click()
{
    platform::TextPrinter printer(windowTitle());
    if (!printer.begin()) {
        ShowMessageBox(printer.errorText(), platform::mkError, platform::mbOK);
        return;
    }
    bool written = true;
    for (const PrintLine& line : content_.PrintLines())
        if (!printer.writeRuns(line)) {
            written = false;
            break;
        }
    // The document is ended whatever happened.
    const bool ended = printer.end();
    // ended was worked out beforehand on purpose: with printer.end() inside this condition, a
    // failed write would short-circuit it and leave the document open.
    if (!written || !ended)
        ShowMessageBox(printer.errorText(), platform::mkError, platform::mbOK);
}
