/*
 * Shows one report in a table and saves, copies or prints it. vytvor has grid_ filled and showGrid
 * copies its texts into the table widget; the buttons then work from grid_, so a change to one has
 * to be carried to the other. Row 0 of grid_ becomes the widget's header, which puts each widget
 * row one below its number in grid_.
 */
#include "reports/poslstav01_window.h"

#include "core/dialog_keys.h"
#include "core/grid_columns.h"

#include "core/message_box.h"
#include "platform/file_util.h"
#include "platform/typed_file.h"
#include "reports/station_reports.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

QIcon Tposlstav01::CopyIcon()
{
    // Two sheets, the copy lying over the original, where the desktop offers no icon of
    // its own.
    QPixmap pm(32, 32);
    // A new QPixmap has undefined pixels, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // The second sheet is painted over the first, and its white brush hides the part it covers.
    // Each sheet gets three text lines, at y = 8, 12 and 16 for the first.
    for (const QPoint at : {QPoint(3, 3), QPoint(12, 11)}) {
        p.setBrush(Qt::white);
        p.drawRect(QRect(at, QSize(16, 18)));
        p.setPen(QPen(QColor(90, 110, 160), 1));
        for (int y = at.y() + 5; y < at.y() + 16; y += 4)
            p.drawLine(at.x() + 4, y, at.x() + 12, y);
        // The text lines changed the pen; the next sheet's frame needs the dark one again.
        p.setPen(QPen(QColor(40, 40, 40), 2));
    }
    return QIcon(pm);
}

QIcon Tposlstav01::PrintIcon()
{
    // A printer with a sheet coming out of it.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRect(9, 3, 14, 10));  // the sheet fed in
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRect(3, 12, 26, 11)); // the body
    // Painted after the body, so that the sheet covers the body's lower edge.
    p.setBrush(Qt::white);
    p.drawRect(QRect(8, 20, 16, 9));  // the sheet printed
    p.setPen(QPen(QColor(90, 110, 160), 1));
    p.drawLine(11, 24, 21, 24);
    p.drawLine(11, 27, 18, 27);
    return QIcon(pm);
}

Tposlstav01::Tposlstav01(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("poslstav01"));
    setWindowTitle(QStringLiteral("poslstav01"));
    // Closing deletes the window, so it has to be created with new, and a pointer kept to it
    // dangles unless it is a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(485, 324);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(13);
    title.setBold(true);
    Label1->setFont(title);
    layout->addWidget(Label1);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFont(title);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    layout->addWidget(StringGrid1, 1);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(41);
    auto* row = new QHBoxLayout(panel);
    Button1 = new QPushButton(QStringLiteral("Uloz"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    row->addWidget(Button1);
    // Adds one button to the row under Button1's panel. The order of the calls is the order on the
    // screen, not that of the numbers in the names.
    auto tool = [panel, row](const char* name, const char* hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(hint));
        b->setIcon(panel->style()->standardIcon(icon));
        row->addWidget(b);
        return b;
    };
    SpeedButton3 = tool("SpeedButton3", "Do clip", QStyle::SP_FileIcon);
    // Replaces the icon that tool has just set: the theme's picture, or the drawn one where the
    // theme has none.
    SpeedButton3->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), CopyIcon()));
    SpeedButton1 = tool("SpeedButton1", "Tisk", QStyle::SP_FileIcon);
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), PrintIcon()));
    SpeedButton2 = tool("SpeedButton2", "Konec", QStyle::SP_DialogCloseButton);
    row->addStretch(1);
    layout->addWidget(panel);
    connect(Button1, &QPushButton::clicked, this, &Tposlstav01::Button1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tposlstav01::SpeedButton3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tposlstav01::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tposlstav01::SpeedButton2Click);
    // No OK here: a Return in the grid saves nothing.
    SetDialogKeys(*this, nullptr);
}

void Tposlstav01::vytvor(int kind, StationReports& reports, int day, int month, int year)
{
    Label1->setText(ReportLayout(kind).title);
    // Has to come before showGrid, which copies whatever grid_ holds at that moment.
    reports.Prepare(kind, grid_, day, month, year);
    showGrid();
}

void Tposlstav01::showGrid()
{
    // Row 0 is the grid's header: it stays at the top while the rows scroll.
    StringGrid1->setColumnCount(grid_.columnCount());
    // The header row is not counted: 5 rows in grid_ give 4 in the widget, and an empty grid gives
    // 0 rather than -1.
    StringGrid1->setRowCount(std::max(0, grid_.rowCount() - 1));
    QStringList header;
    for (int c = 0; c < grid_.columnCount(); ++c) {
        header << grid_.cell(c, 0);
        StringGrid1->setColumnWidth(c, grid_.columnWidth(c));
    }
    StringGrid1->setHorizontalHeaderLabels(header);
    // The widget owns the items it is given and deletes an old item when a new one takes its cell,
    // so showGrid can run again without leaking.
    for (int r = 1; r < grid_.rowCount(); ++r)
        for (int c = 0; c < grid_.columnCount(); ++c)
            StringGrid1->setItem(r - 1, c, new QTableWidgetItem(grid_.cell(c, r)));
    // The printout keeps the kind's widths; on the screen a longer text widens its column.
    WidenColumnsToTexts(*StringGrid1);
}

// Carries the widget's selection over to grid_.selection, adding 1 to the rows for the header:
// widget rows 2 to 4 become grid rows 3 to 5.
void Tposlstav01::takeSelection()
{
    const QList<QTableWidgetSelectionRange> ranges = StringGrid1->selectedRanges();
    if (ranges.isEmpty()) {
        // Without a selection the current cell is taken, and the first cell where there is no
        // current one (Qt then reports -1). A single cell makes ReportGrid::range give the whole
        // area.
        const int r = std::max(0, StringGrid1->currentRow()) + 1, c = std::max(0, StringGrid1->currentColumn());
        grid_.selection = {c, r, c, r};
        return;
    }
    // One rectangle is all that GridSelection can hold, so further ranges are left out.
    const QTableWidgetSelectionRange& s = ranges.first();
    grid_.selection = {s.leftColumn(), s.topRow() + 1, s.rightColumn(), s.bottomRow() + 1};
}

namespace {
// Why a save failed, in the window's own Czech.
QString saveFailure(int ioResult)
{
    // Both not-found codes are reported as a missing folder; a code without a text of its own is
    // shown by its number.
    switch (ioResult) {
    case platform::ioFileNotFound:
    case platform::ioPathNotFound: return QStringLiteral("slozka neexistuje");
    case platform::ioAccessDenied: return QStringLiteral("pristup odepren");
    case platform::ioDiskWriteError: return QStringLiteral("zapis selhal (plny disk?)");
    default: return QStringLiteral("chyba %1").arg(ioResult);
    }
}
} // namespace

// Resolved anew at each call, so the target follows the process's current folder.
QString Tposlstav01::SaveFilePath() { return QDir::current().absoluteFilePath(QStringLiteral("vytext.txt")); }

void Tposlstav01::Button1Click()
{
    const QString path = SaveFilePath();
    // Saves the whole grid with its header, whatever is selected. Success (0) is silent.
    const int rc = platform::writeFileAtomically(path, GridSaveText(grid_));
    if (rc != 0)
        ShowMessageBox(QStringLiteral("Soubor %1 nelze ulozit: %2").arg(QDir::toNativeSeparators(path),
                                                                          saveFailure(rc)),
                       1, platform::mbOK, 0);
}

void Tposlstav01::SpeedButton3Click()
{
    // Must run before the copy, which reads the selection from grid_ and knows nothing of the
    // widget.
    takeSelection();
    CopyGridToClipboard(grid_);
}

void Tposlstav01::SpeedButton1Click()
{
    QString error;
    // The widget lends its font, while the texts come from grid_. With a null document PrintGrid
    // begins and ends a job of its own, and it fills error when it returns false.
    if (!PrintGrid(StringGrid1->font(), grid_, QStringLiteral("Přehled okamžitých hodnot"), QString(), 1, 1, nullptr,
                   &error))
        ShowMessageBox(error, 1, platform::mbOK, 0);
}

void Tposlstav01::SpeedButton2Click() { close(); }
