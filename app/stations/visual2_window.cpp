/*
 * Draws a station's record on the window's canvas and turns the menu's commands into new paints,
 * prints and steps. browse loads the records; its ShownRecord points into the data file's one
 * record buffer, so stepping along a chain with Move changes what the next paint shows without
 * touching the pointer. Commands that alter the page first change a flag or the record and then
 * call StationPaintEvaluation, which draws through paintPage and asks the drawing area to show the
 * canvas. The screen, clipboard and printer each build their own page from the same flags, so all
 * three follow the TABULKA switch.
 */
#include "stations/visual2_window.h"

#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_commands.h"
#include "evaluation/visual1_window.h"
#include "evaluation/zvk1_window.h"

#include "store/data_file.h"
#include "store/link_file.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"

#include "platform/clipboard.h"
#include "platform/clock.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QCloseEvent>
#include <QPaintDevice>
#include <QPainter>

namespace {

// The second text names the entry a command hangs under; entries with an empty one stand in the
// menu bar itself. The first text is the name by which connectMenu and the caption changes find
// the item, so both places must change together.
constexpr MenuEntry kMenu[] = {
    {"KRESLI01", "", "&ZOBRAZ", true},
    {"TABULKA1", "KRESLI01", "TABULKA", false},
    {"ZVKVeliciny1", "KRESLI01", "PREVODY CASU", false},
    {"GRAF1", "KRESLI01", "GRAF", false},
    {"N13Sumy1", "KRESLI01", "1/3 Sumy", false},
    {"DD1231", "KRESLI01", "DD 1+2+3", false},
    {"PRENESDOCLIP1", "KRESLI01", "PRENES DO CLIP", false},
    {"OSTATNI1", "", "OSTATNI", true},
    {"TISK1", "OSTATNI1", "TISK", false},
    {"PREVODDOTVARUTXT1", "OSTATNI1", "PREVOD DO TVARU TXT", false},
    {"NAVRAT1", "", "NAVRAT", false},
    {"DALSI2", "", "DALSI", false},
    {"PREDCHOZI2", "", "PREDCHOZI", false},
    {"Iddal1", "", "Id.dal", false},
    {"Idpred1", "", "Id.pred", false},
};

} // namespace

Tvisual2::Tvisual2(AppContext& ctx, QWidget* owner, StationSources sources)
    : EvaluationWindowBase(ctx, owner, kMenu), browse(std::move(sources))
{
    setObjectName(QStringLiteral("visual2"));
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f(EvaluationFontFamily());
    f.setPixelSize(8);
    setFont(f);
    // The form's small font is the page's; the menu is written as every other window's.
    menuBar()->setFont(QApplication::font(menuBar()));
    connectMenu();
    move(42, 106);
    SetOuterSize(DesignedWidth, DesignedHeight);

    // FormCreate.
    ThirdSumsFlag = 0;
    DailyDiagramMode = 0;
    // With a single station there is nowhere to step. Each of the two items is enabled again only
    // by a successful click on the other, so here both stay off.
    if (browse.chosenCount() == 1) {
        Iddal1->setEnabled(false);
        Idpred1->setEnabled(false);
    }
}

Tvisual2::~Tvisual2()
{
    // Several windows may be open and the pointer may belong to another one by now; only this
    // window's own entry is cleared.
    if (ctx_.windows.visual2 == this)
        ctx_.windows.visual2 = nullptr;
}

void Tvisual2::connectMenu()
{
    auto on = [this](const char* name, void (Tvisual2::*handler)()) {
        connect(item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("TABULKA1", &Tvisual2::TABULKA1Click);
    on("ZVKVeliciny1", &Tvisual2::ZVKVeliciny1Click);
    // GRAF has no handler of its own: it repaints with the flags as they are, just as
    // KRESLI01Click does.
    on("GRAF1", &Tvisual2::KRESLI01Click);
    on("N13Sumy1", &Tvisual2::N13Sumy1Click);
    on("DD1231", &Tvisual2::DD1231Click);
    on("PRENESDOCLIP1", &Tvisual2::PRENESDOCLIP1Click);
    on("TISK1", &Tvisual2::TISK1Click);
    on("PREVODDOTVARUTXT1", &Tvisual2::PREVODDOTVARUTXT1Click);
    on("NAVRAT1", &Tvisual2::NAVRAT1Click);
    on("DALSI2", &Tvisual2::DALSI2Click);
    on("PREDCHOZI2", &Tvisual2::PREDCHOZI2Click);
    on("Iddal1", &Tvisual2::Iddal1Click);
    on("Idpred1", &Tvisual2::Idpred1Click);
}

void Tvisual2::InitStationEvaluationWindow() { initBoxes(); }

int Tvisual2::ClientWidth() const { return area()->width(); }
int Tvisual2::ClientHeight() const { return area()->height(); }

bool Tvisual2::paintPage()
{
    ensureCanvas();
    // The page covers the boxes only: the rest of the canvas is cleared first, so that a
    // panel switched off leaves nothing behind; without a record nothing is drawn.
    canvas_.fill(buttonFace());
    if (!browse.ShownRecord || !ctx_.config)
        return false;
    const bool statistics = StationStatisticsFlag == 1;
    QPainter p(&canvas_);
    PainterCanvas canvas(p);
    EvaluationPainter painter(canvas, pageView(browse.ShownRecord, false), StationEvaluationTexts(statistics),
                              StationEvaluationLook(statistics, ClientWidth(), ClientHeight()));
    painter.PaintEvaluation();
    // The boxes are taken over before the panel's rectangle is computed, because that rectangle is
    // derived from them.
    BoxRects = painter.BoxRects;
    RecordScale = painter.scale;
    if (statistics)
        StatisticsPanelRect = StationStatisticsPanelRect(BoxRects, false, ClientWidth(), ClientHeight());
    // Counts drawn pages only; a call without a record or configuration has returned above with a
    // cleared canvas.
    ++PaintCount;
    return true;
}

// Draws at once and marks the canvas as fresh, so that the paint requested by update does not draw
// the same page a second time.
void Tvisual2::StationPaintEvaluation()
{
    paintPage();
    fresh_ = true;
    area()->update();
}

// The first paint after StationPaintEvaluation uses up the fresh mark and keeps the canvas; any
// later one, for instance after the window was uncovered, draws the page anew.
void Tvisual2::areaPainted()
{
    if (fresh_)
        fresh_ = false;
    else
        paintPage();
    ensureCanvas();
}

void Tvisual2::LoadStationRecord() { browse.LoadStationRecord(); }

// Reads the neighbours that the last linked read left in the data file, where -1 stands for none.
// It must therefore run after the step or load, not before it.
void Tvisual2::UpdateStationEvaluationMenu()
{
    const bool next = ctx_.dataFile && ctx_.dataFile->NextRecord != -1;
    const bool previous = ctx_.dataFile && ctx_.dataFile->PreviousRecord != -1;
    item(QStringLiteral("DALSI2"))->setEnabled(next);
    item(QStringLiteral("PREDCHOZI2"))->setEnabled(previous);
}

// --- form events -----------------------------------------------------------------------

bool Tvisual2::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        // The record buffer is shared, so another window may have filled it since this one was
        // last active; the page is drawn again from what it holds now.
        if (browse.ShownRecord) {
            if (Tvisual1* v = ctx_.windows.visual1)
                v->UpdateEvaluationMenu();
            StationPaintEvaluation();
        }
        // Called without a record too, then with a null pointer.
        if (ctx_.services.refillMeasuredValuesTable)
            ctx_.services.refillMeasuredValuesTable(browse.ShownRecord, true);
    }
    return QMainWindow::event(e);
}

void Tvisual2::closeEvent(QCloseEvent* e)
{
    ctx_.windows.visual2 = nullptr;
    e->accept(); // freed once the close has finished (WA_DeleteOnClose)
}

void Tvisual2::resizeEvent(QResizeEvent* e)
{
    // The base class lays the window out first. The page is then drawn anew because the statistics
    // panel reaches to the drawing area's right and bottom edges.
    QMainWindow::resizeEvent(e);
    ensureCanvas();
    StationPaintEvaluation();
}

// --- commands --------------------------------------------------------------------------

void Tvisual2::KRESLI01Click() { StationPaintEvaluation(); }

void Tvisual2::TABULKA1Click()
{
    StationStatisticsFlag = StationStatisticsFlag == 0 ? 1 : 0;
    StationPaintEvaluation();
}

void Tvisual2::ZVKVeliciny1Click()
{
    if (ctx_.dataFile)
        ShowTimeFlagsWindow(ctx_.dataFile->CurrentRecord, this);
}

void Tvisual2::N13Sumy1Click()
{
    ThirdSumsFlag = ThirdSumsFlag == 0 ? 1 : 0;
    // The caption offers the state the next click brings: while the flag is 1 the item reads
    // "Suma", and back at 0 "1/3 Sumy".
    item(QStringLiteral("N13Sumy1"))->setText(ThirdSumsFlag == 1 ? QStringLiteral("Suma") : QStringLiteral("1/3 Sumy"));
    StationPaintEvaluation();
}

void Tvisual2::DD1231Click()
{
    DailyDiagramMode = NextDailyDiagramMode(DailyDiagramMode);
    // Indexed by the mode just set: 0 gives "DD f1+2+3", 1 "DD 1,2,3" and 2 "DD samostatne". The
    // remainder below keeps a larger mode inside the array, 3 giving the first caption again.
    const char* captions[] = {"DD f1+2+3", "DD 1,2,3", "DD samostatne"};
    item(QStringLiteral("DD1231"))->setText(QLatin1String(captions[DailyDiagramMode % 3]));
    StationPaintEvaluation();
}

QImage Tvisual2::ClipboardPage()
{
    const bool statistics = StationStatisticsFlag == 1;
    return clipboardPage(pageView(browse.ShownRecord, false), StationEvaluationTexts(statistics),
                         StationEvaluationLook(statistics, ClientWidth(), ClientHeight()));
}

void Tvisual2::PRENESDOCLIP1Click() { platform::setClipboardImage(ClipboardPage()); }

void Tvisual2::TISK1Click()
{
    printEvaluation(QStringLiteral("OXA1 station evaluation"),
                    [this](EvaluationPrintTarget& target, const QString& folder, const QString& file) {
                        const std::array<QString, 3> footer =
                            StationPrintFooter(folder, file, platform::appClock().now().date());
                        const QPaintDevice* device = target.painter().device();
                        // The footer's height depends on the printer's resolution; 96 dots per
                        // inch stand in when the painter has no device.
                        const int dpi = device ? device->logicalDpiY() : 96;
                        const bool statistics = StationStatisticsFlag == 1;
                        const PrintedPage page = PrintEvaluationPage(
                            target.painter(), target.pageWidth(), target.pageHeight(),
                            pageView(browse.ShownRecord, true), StationEvaluationTexts(statistics), footer.data(),
                            StationEvaluationLook(statistics), StationFooterPixels(dpi));
                        // Only a page with a record has boxes worth keeping. They are the printed
                        // page's and stay in BoxRects until the next screen paint replaces them.
                        if (browse.ShownRecord && ctx_.config)
                            BoxRects = page.BoxRects;
                    });
}

void Tvisual2::PREVODDOTVARUTXT1Click() { RunService(ctx_.services.convertShownRecordToText, "The text conversion"); }

void Tvisual2::NAVRAT1Click() { close(); }

// Shared by DALSI and PREDCHOZI. Move leaves the record alone when the chain ends, so the same
// page is drawn again, and the menu is then set from the neighbours Move has read.
void Tvisual2::step(std::int16_t direction)
{
    if (!ctx_.dataFile)
        return;
    ctx_.dataFile->Move(direction);
    StationPaintEvaluation();
    UpdateStationEvaluationMenu();
}

void Tvisual2::DALSI2Click() { step(mdNext); }
void Tvisual2::PREDCHOZI2Click() { step(mdPrevious); }

void Tvisual2::stationStepped()
{
    StationPaintEvaluation();
    UpdateStationEvaluationMenu();
}

void Tvisual2::Iddal1Click()
{
    // The item goes grey only on the click that finds no further station, not on reaching the last
    // one. With three stations the click from row 2 to 3 succeeds and the next one disables
    // Id.dal; a successful Id.pred enables it again.
    if (!browse.NextStation()) {
        Iddal1->setEnabled(false);
        return;
    }
    stationStepped();
    Idpred1->setEnabled(true);
}

void Tvisual2::Idpred1Click()
{
    if (!browse.PreviousStation()) {
        Idpred1->setEnabled(false);
        return;
    }
    stationStepped();
    Iddal1->setEnabled(true);
}
