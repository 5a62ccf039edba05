/*
 * Shows one stored record as a drawn page and runs the menu commands on it. Painting goes into
 * canvas_, which the area then displays; panelOnly_ tells the next area paint that the canvas is
 * already up to date. A full paint leaves its layout in BoxRects, which lets the information panel
 * be redrawn alone. Stepping moves the data file or the index table first, then repaints and sets
 * the menu from the new position. Marking, discarding and correcting a record first ask storeFree.
 */
#include "evaluation/visual1_window.h"

#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_commands.h"

#include "store/data_file.h"
#include "store/index_store.h"
#include "store/link_file.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "core/store_hold.h"

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>

namespace {

// MainMenu1 in form order; the first 26 take the texts 1142 to 1167 in this order.
constexpr MenuEntry kMenu[] = {
    {"POSUN1", "", "&POSUN", true},
    {"Dalsi1", "POSUN1", "Dalsi", false},
    {"Predchozi1", "POSUN1", "Predchozi", false},
    {"Prvni1", "POSUN1", "Prvni", false},
    {"Posledni1", "POSUN1", "Posledni", false},
    {"KRESLI01", "", "&ZOBRAZ", true},
    {"TABULKA1", "KRESLI01", "TABULKA", false},
    {"ZVKVeliciny1", "KRESLI01", "PREVODY CASU", false},
    {"GRAF1", "KRESLI01", "GRAF", false},
    {"N13Sumy1", "KRESLI01", "1/3 Sumy", false},
    {"DD1231", "KRESLI01", "DD 1+2+3", false},
    {"PRENESDOCLIP1", "KRESLI01", "PRENES DO CLIP", false},
    {"OSTATNI1", "", "OSTATNI", true},
    {"OZNACITZAZNAM1", "OSTATNI1", "OZNACIT ZAZNAM", false},
    {"ZRUSITOZNACENI1", "OSTATNI1", "ZRUSIT OZNACENI", false},
    {"VYRADITZAZNAM1", "OSTATNI1", "VYRADIT ZAZNAM", false},
    {"ZRUSITVYRAZENI1", "OSTATNI1", "ZRUSIT VYRAZENI", false},
    {"OPRAVY1", "OSTATNI1", "OPRAVY", false},
    {"PARAMETRY1", "OSTATNI1", "PARAMETRY", false},
    {"TISK1", "OSTATNI1", "TISK", false},
    {"PREVODDOTVARUTXT1", "OSTATNI1", "PREVOD DO TVARU TXT", false},
    {"NAVRAT1", "", "NAVRAT", false},
    {"DALSI2", "", "DALSI", false},
    {"PREDCHOZI2", "", "PREDCHOZI", false},
    {"Iddal1", "", "Id.dal", false},
    {"Idpred1", "", "Id.pred", false},
    {"OPRAVA1", "", "OPRAVA", false},
};
// Covers indexes 0 to 25, up to Idpred1. OPRAVA1 stands last in kMenu because it has no language
// text; an entry added before it would shift the texts of those that follow.
constexpr int kTextCount = 26;

// The record items that the device view disables.
constexpr const char* kRecordItems[] = {"OZNACITZAZNAM1", "ZRUSITOZNACENI1", "VYRADITZAZNAM1", "ZRUSITVYRAZENI1",
                                        "OPRAVY1"};

} // namespace

Tvisual1::Tvisual1(AppContext& ctx, QWidget* owner) : EvaluationWindowBase(ctx, owner, kMenu)
{
    setObjectName(QStringLiteral("visual1"));
    area()->setFocusPolicy(Qt::StrongFocus);
    connectMenu();
    move(5, 97);
    SetOuterSize(DesignedWidth, DesignedHeight);

    // FormCreate.
    ThirdSumsFlag = 0;
    DailyDiagramMode = 0;
    DeviceViewFlag = 0;
    ReferenceCurrent = 0;
    // Has to follow the assignments above, because the captions of the two switches are worked out
    // from ThirdSumsFlag and DailyDiagramMode.
    LoadEvaluationWindowTexts();
}

Tvisual1::~Tvisual1()
{
    // Clears the shared pointer only if it still means this window, so another instance registered
    // there stays reachable.
    if (ctx_.windows.visual1 == this)
        ctx_.windows.visual1 = nullptr;
}

void Tvisual1::connectMenu()
{
    // Iddal1 and Idpred1 stay hidden until SetIdentificationStepping shows them.
    for (QAction* a : {Iddal1, Idpred1, item(QStringLiteral("OPRAVA1"))}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    item(QStringLiteral("OPRAVA1"))->setEnabled(true);

    // Items are found by name, so the name must be spelled as in kMenu, capitals included: Dalsi1
    // is the submenu entry, DALSI2 the one on the menu bar.
    auto on = [this](const char* name, void (Tvisual1::*handler)()) {
        connect(item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("Dalsi1", &Tvisual1::Dalsi1Click);
    on("DALSI2", &Tvisual1::Dalsi1Click);
    on("Predchozi1", &Tvisual1::Predchozi1Click);
    on("PREDCHOZI2", &Tvisual1::Predchozi1Click);
    on("Prvni1", &Tvisual1::Prvni1Click);
    on("Posledni1", &Tvisual1::Posledni1Click);
    on("TABULKA1", &Tvisual1::TABULKA1Click);
    on("ZVKVeliciny1", &Tvisual1::ZVKVeliciny1Click);
    // KRESLI01 is only the heading of its submenu; the handler that bears its name serves GRAF1.
    on("GRAF1", &Tvisual1::KRESLI01Click);
    on("N13Sumy1", &Tvisual1::N13Sumy1Click);
    on("DD1231", &Tvisual1::DD1231Click);
    on("PRENESDOCLIP1", &Tvisual1::PRENESDOCLIP1Click);
    on("OZNACITZAZNAM1", &Tvisual1::OZNACITZAZNAM1Click);
    on("ZRUSITOZNACENI1", &Tvisual1::ZRUSITOZNACENI1Click);
    on("VYRADITZAZNAM1", &Tvisual1::VYRADITZAZNAM1Click);
    on("ZRUSITVYRAZENI1", &Tvisual1::ZRUSITVYRAZENI1Click);
    on("OPRAVY1", &Tvisual1::OPRAVY1Click);
    on("OPRAVA1", &Tvisual1::OPRAVY1Click);
    on("PARAMETRY1", &Tvisual1::PARAMETRY1Click);
    on("TISK1", &Tvisual1::TISK1Click);
    on("PREVODDOTVARUTXT1", &Tvisual1::PREVODDOTVARUTXT1Click);
    on("NAVRAT1", &Tvisual1::NAVRAT1Click);
    on("Iddal1", &Tvisual1::Iddal1Click);
    on("Idpred1", &Tvisual1::Idpred1Click);
}

void Tvisual1::InitEvaluationWindow() { initBoxes(); }

void Tvisual1::LoadEvaluationWindowTexts()
{
    setWindowTitle(lt(1141));
    // The loop also reaches the two switches, giving N13Sumy1 (index 9) text 1151 and DD1231 text
    // 1152. Their state captions therefore have to be set after it.
    for (int i = 0; i < kTextCount; ++i)
        items_.value(QLatin1String(kMenu[i].name))->setText(ltSeq(1142, 26, i));
    // The switches keep a caption that says what they do next.
    item(QStringLiteral("N13Sumy1"))->setText(ThirdSumsCaption(ThirdSumsFlag, !thirdSumsToggled_));
    // The second argument is true until the switch has been clicked; the click handlers pass
    // false.
    item(QStringLiteral("DD1231"))->setText(DailyDiagramModeCaption(DailyDiagramMode, !modeChanged_));
}

// Screen, clipboard and printer all take their view from here, built anew each time, so a changed
// reference current shows up at the next drawing.
EvaluationView Tvisual1::view(bool printing) const
{
    EvaluationView v = pageView(ShownRecord, printing);
    v.UseReferenceCurrent = UseReferenceCurrent;
    v.ReferenceCurrent = ReferenceCurrent;
    return v;
}

bool Tvisual1::paintPage()
{
    ensureCanvas();
    // Without a record or configuration nothing is drawn, and BoxRects and RecordScale keep the
    // values of the last full paint.
    if (!ShownRecord || !ctx_.config)
        return false;
    QPainter p(&canvas_);
    PainterCanvas canvas(p);
    EvaluationPainter painter(canvas, view(false), EvaluationTexts::FromLanguage());
    painter.PaintEvaluation();
    BoxRects = painter.BoxRects;
    RecordScale = painter.scale;
    ++PaintCount;
    return true;
}

void Tvisual1::PaintEvaluation()
{
    // When nothing was drawn, panelOnly_ must stay as it is, or the next area paint would take an
    // old canvas for a current one.
    if (!paintPage())
        return;
    panelOnly_ = true; // the canvas is up to date: the next paint of the area shows it
    area()->update();
}

void Tvisual1::DrawRecordInfoPanel()
{
    ensureCanvas();
    if (!ShownRecord)
        return;
    {
        // The inner block ends the painter on canvas_ before the area is asked to show the image.
        QPainter p(&canvas_);
        PainterCanvas canvas(p);
        canvas.setFontSize(10);
        EvaluationPainter painter(canvas, view(false), EvaluationTexts::FromLanguage());
        // A new painter has not laid out a page, so it gets the boxes of the last full one; the
        // panel then lands where it was.
        painter.BoxRects = BoxRects;
        painter.DrawRecordInfoPanel();
    }
    panelOnly_ = true;
    const BoxRect& b = BoxRects[1];
    // The box edges are inclusive, hence the + 1: left 10 and right 109 make a width of 100. Only
    // this part of the area is repainted.
    area()->update(QRect(b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1));
}

// The flag serves a single paint. A later one that nobody prepared, such as after the window was
// uncovered, draws the page from the record again.
void Tvisual1::areaPainted()
{
    // FormPaint: the page again, unless the canvas was just drawn for this paint.
    if (panelOnly_)
        panelOnly_ = false;
    else
        paintPage();
    // paintPage does this itself, so the call matters for the branch that skipped it.
    ensureCanvas();
}

void Tvisual1::ShowGraph()
{
    show();
    raise();
    activateWindow();
    // event() does this on activation too, but a window that is already active gets no
    // WindowActivate, so the menu and page are refreshed here explicitly.
    UpdateEvaluationMenu();
    if (Iddal1->isVisible())
        updateIdentificationItems();
    PaintEvaluation();
}

void Tvisual1::UpdateEvaluationMenu()
{
    const bool device = DeviceViewFlag == 1;
    // The items are only switched off here, never on again; closeEvent does that when the device
    // view ends.
    if (device)
        for (const char* name : kRecordItems)
            item(QLatin1String(name))->setEnabled(false);
    item(QStringLiteral("Prvni1"))->setEnabled(!device);
    item(QStringLiteral("Posledni1"))->setEnabled(!device);
    // -1 means there is no neighbour. On a record with PreviousRecord -1 and NextRecord 5, both
    // backward items go grey and both forward ones stay usable; without a data file all four are
    // off.
    const bool previous = ctx_.dataFile && ctx_.dataFile->PreviousRecord != -1;
    const bool next = ctx_.dataFile && ctx_.dataFile->NextRecord != -1;
    item(QStringLiteral("Predchozi1"))->setEnabled(previous);
    item(QStringLiteral("PREDCHOZI2"))->setEnabled(previous);
    item(QStringLiteral("Dalsi1"))->setEnabled(next);
    item(QStringLiteral("DALSI2"))->setEnabled(next);
    // Stepping ends in this method, so the measured-values table follows the record from here.
    if (ctx_.services.refillMeasuredValuesTable)
        ctx_.services.refillMeasuredValuesTable(nullptr, false);
}

// --- form events -----------------------------------------------------------------------

bool Tvisual1::event(QEvent* e)
{
    // Another window may have changed the record or the position while this one was inactive, so
    // both menu and page are brought up to date. The event still goes on to the base class.
    if (e->type() == QEvent::WindowActivate) {
        if (ShownRecord) {
            UpdateEvaluationMenu();
            PaintEvaluation();
        } else if (ctx_.services.refillMeasuredValuesTable) {
            ctx_.services.refillMeasuredValuesTable(nullptr, false);
        }
    }
    return QMainWindow::event(e);
}

void Tvisual1::closeEvent(QCloseEvent* e)
{
    for (const char* name : kRecordItems)
        item(QLatin1String(name))->setEnabled(true);
    // The device view lasts until the window closes; for the next showing the flag has to be set
    // again before ShowGraph.
    DeviceViewFlag = 0;
    e->accept(); // hidden, not freed
}

void Tvisual1::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Compares the typed text, not a key code, so V works with or without Shift. Other input goes
    // to the base class.
    if (t == QLatin1String("V") || t == QLatin1String("v")) {
        AskReferenceCurrent();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void Tvisual1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    ensureCanvas();
    // With a record shown, this draws at the new size and sets panelOnly_, so the paint that
    // follows the resize does not draw the page twice.
    PaintEvaluation();
}

void Tvisual1::AskReferenceCurrent()
{
    const std::optional<QString> text = platform::dialogs().inputBox(lt(1210), lt(1211), QStringLiteral("0"), 0);
    // Cancelling gives no text and keeps the old value. The box starts with 0 each time, not with
    // the present value.
    if (text)
        ReferenceCurrent = ReferenceCurrentFromText(*text);
}

// --- commands --------------------------------------------------------------------------

void Tvisual1::step(std::int16_t direction)
{
    if (!ctx_.dataFile)
        return;
    // Has to come first: the page shows the data file's current record, and the menu reads the
    // PreviousRecord and NextRecord that go with it.
    ctx_.dataFile->Move(direction);
    PaintEvaluation();
    UpdateEvaluationMenu();
}

void Tvisual1::Dalsi1Click() { step(mdNext); }
void Tvisual1::Predchozi1Click() { step(mdPrevious); }
void Tvisual1::Prvni1Click() { step(mdFirst); }
void Tvisual1::Posledni1Click() { step(mdLast); }

void Tvisual1::TABULKA1Click() { RunService(ctx_.services.showMeasuredValuesTable, "The measured-values table"); }
void Tvisual1::ZVKVeliciny1Click() { RunService(ctx_.services.showTimeFlags, "The time-flags window"); }
void Tvisual1::KRESLI01Click() { PaintEvaluation(); }

void Tvisual1::N13Sumy1Click()
{
    ThirdSumsFlag = ThirdSumsFlag == 0 ? 1 : 0;
    // From now on a language reload also passes false for this caption, as the click does.
    thirdSumsToggled_ = true;
    item(QStringLiteral("N13Sumy1"))->setText(ThirdSumsCaption(ThirdSumsFlag, false));
    PaintEvaluation();
}

void Tvisual1::DD1231Click()
{
    DailyDiagramMode = NextDailyDiagramMode(DailyDiagramMode);
    modeChanged_ = true;
    item(QStringLiteral("DD1231"))->setText(DailyDiagramModeCaption(DailyDiagramMode, false));
    PaintEvaluation();
}

QImage Tvisual1::ClipboardPage() { return clipboardPage(view(false), EvaluationTexts::FromLanguage(), {}); }

void Tvisual1::PRENESDOCLIP1Click() { platform::setClipboardImage(ClipboardPage()); }

bool Tvisual1::storeFree(const char* itemName)
{
    // The shown record is the data file's current one; an operation holding the store
    // replaces it between its steps, so nothing is written to it meanwhile.
    return StoreHold::FreeOrRefuse(item(QLatin1String(itemName))->text());
}

void Tvisual1::setMark(bool on)
{
    // The device view is tested here as well as in the menu, so a direct call does nothing there
    // either.
    if (!ctx_.linkFile || !ctx_.dataFile || DeviceViewFlag == 1)
        return;
    if (!storeFree(on ? "OZNACITZAZNAM1" : "ZRUSITOZNACENI1"))
        return;
    const MarkOutcome r = SetRecordMark(*ctx_.linkFile, ctx_.dataFile->CurrentRecordNumber, on);
    if (r == MarkOutcome::Failed) {
        ShowMessageBox(lt(70), platform::mkError, platform::mbOK);
        return;
    }
    // Only a mark that was really written changes the picture, and then just the information
    // panel, not the whole page.
    if (r == MarkOutcome::Written)
        DrawRecordInfoPanel();
}

void Tvisual1::setDiscarded(bool on)
{
    if (!ctx_.dataFile || !ShownRecord || DeviceViewFlag == 1)
        return;
    if (!storeFree(on ? "VYRADITZAZNAM1" : "ZRUSITVYRAZENI1"))
        return;
    // Unlike the mark, which goes to the link file, this state is written to the data file; a
    // failure therefore has its own message.
    const MarkOutcome r = SetRecordDiscarded(*ctx_.dataFile, ctx_.dataFile->CurrentRecordNumber, on);
    if (r == MarkOutcome::Failed) {
        ShowMessageBox(lt(1357), platform::mkError, platform::mbOK);
        return;
    }
    if (r == MarkOutcome::Written)
        DrawRecordInfoPanel();
}

void Tvisual1::OZNACITZAZNAM1Click() { setMark(true); }
void Tvisual1::ZRUSITOZNACENI1Click() { setMark(false); }
void Tvisual1::VYRADITZAZNAM1Click() { setDiscarded(true); }
void Tvisual1::ZRUSITVYRAZENI1Click() { setDiscarded(false); }

void Tvisual1::OPRAVY1Click()
{
    if (!storeFree("OPRAVY1"))
        return;
    RunService(ctx_.services.showStoredDataCorrection, "The stored-data correction dialog");
    // The whole page is drawn again, since a correction can change the identification, the primary
    // current and the start time, not just the panel.
    PaintEvaluation();
}

void Tvisual1::PARAMETRY1Click()
{
    RunService(ctx_.services.showParameters, "The parameters window");
    PaintEvaluation();
}

void Tvisual1::PREVODDOTVARUTXT1Click() { RunService(ctx_.services.convertShownRecordToText, "The text conversion"); }

void Tvisual1::NAVRAT1Click() { close(); }

void Tvisual1::TISK1Click()
{
    // printEvaluation supplies the target and the folder and file names; the function passed to it
    // only draws one page. It uses the target's size and a view built for printing, so canvas_ is
    // not involved.
    printEvaluation(QStringLiteral("OXA1 evaluation"),
                    [this](EvaluationPrintTarget& target, const QString& folder, const QString& file) {
                        const QString footer[3] = {
                            lt(1207),
                            lt(1208) + folder + file,
                            lt(1209) + QLatin1Char(' ') +
                                platform::appClock().now().date().toString(QStringLiteral("dd.MM.yyyy")),
                        };
                        const PrintedPage page =
                            PrintEvaluationPage(target.painter(), target.pageWidth(), target.pageHeight(), view(true),
                                                EvaluationTexts::FromLanguage(), footer);
                        if (ShownRecord && ctx_.config)
                            BoxRects = page.BoxRects;
                    });
}

// --- identifications -------------------------------------------------------------------

void Tvisual1::updateIdentificationItems()
{
    if (!ctx_.indexStore)
        return;
    platform::Table& t = ctx_.indexStore->indexTable();
    // A closed table or a negative row id means there is no current row to step from, so both
    // items go off.
    if (!t.isOpen() || t.rowId() < 0) {
        Iddal1->setEnabled(false);
        Idpred1->setEnabled(false);
        return;
    }
    // Finds the neighbours by really moving the shared index cursor, so it must be put back each
    // time. On the first of three rows, next reaches another row and enables Iddal1, while prior
    // finds none and disables Idpred1.
    const std::int64_t here = t.rowId();
    t.next();
    const bool after = !t.eof() && t.rowId() != here;
    // prior has to start from the original row. From the second of three rows, next leads to the
    // third, and prior from there would only return to the second, as if nothing came before it.
    t.gotoRowId(here);
    t.prior();
    const bool before = !t.bof() && t.rowId() != here;
    t.gotoRowId(here);
    Iddal1->setEnabled(after);
    Idpred1->setEnabled(before);
}

void Tvisual1::SetIdentificationStepping(bool shown)
{
    Iddal1->setVisible(shown);
    Idpred1->setVisible(shown);
    if (shown)
        updateIdentificationItems();
}

void Tvisual1::stepIdentification(bool forward)
{
    if (!ctx_.indexStore)
        return;
    platform::Table& t = ctx_.indexStore->indexTable();
    if (!t.isOpen())
        return;
    const std::int64_t here = t.rowId();
    if (forward)
        t.next();
    else
        t.prior();
    // Comparing row ids also catches a move that stayed on the same row. With no neighbour the
    // item switches itself off and the page stays as it is.
    if ((forward ? t.eof() : t.bof()) || t.rowId() == here) {
        (forward ? Iddal1 : Idpred1)->setEnabled(false);
        return;
    }
    // The identification under the moved cursor has to be opened before the repaint and the menu
    // update, which both read the data file.
    CallIfSet(ctx_.services.openCurrentIdentificationForGraph);
    PaintEvaluation();
    UpdateEvaluationMenu();
    // The new row may be the first or the last, so both directions are tested again; the cursor
    // ends on this same row.
    updateIdentificationItems();
}

void Tvisual1::Iddal1Click() { stepIdentification(true); }
void Tvisual1::Idpred1Click() { stepIdentification(false); }
