#include "stations/visual2_window.h"

#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_commands.h"
#include "evaluation/evaluation_icons.h"
#include "evaluation/visual1_window.h"
#include "evaluation/zvk1_window.h"

#include "store/data_file.h"
#include "store/link_file.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include "platform/clipboard.h"
#include "platform/clock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

namespace {

struct MenuEntry {
    const char* name;
    const char* parent; // "" for the menu bar
    const char* caption;
    bool submenu;
};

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

// The drawing area: shows the window's canvas; a paint of the window draws the page again
// (the record buffer may hold another record since), unless it was just drawn.
class Tvisual2::Area : public QWidget {
public:
    explicit Area(Tvisual2& w) : QWidget(&w), w_(w) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        w_.areaPainted();
        QPainter p(this);
        p.drawImage(QPoint(0, 0), w_.canvas_);
    }

private:
    Tvisual2& w_;
};

Tvisual2::Tvisual2(AppContext& ctx, QWidget* owner, StationSources sources)
    : QMainWindow(owner, Qt::Window), browse(std::move(sources)), ctx_(ctx)
{
    setObjectName(QStringLiteral("visual2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("VYHODNOCENI - OXA1"));
    QFont f(EvaluationFontFamily());
    f.setPixelSize(8);
    setFont(f);
    area_ = new Area(*this);
    area_->setObjectName(QStringLiteral("DrawingArea"));
    setCentralWidget(area_);
    area_->setMinimumSize(MinimumWidth - FrameWidth, MinimumHeight - FrameHeight);
    buildMenu();
    Image1 = MarkedRecordIcon();
    Image2 = DiscardedRecordIcon();
    move(42, 106);
    SetOuterSize(DesignedWidth, DesignedHeight);

    // FormCreate.
    ThirdSumsFlag = 0;
    DailyDiagramMode = 0;
    if (browse.chosenCount() == 1) {
        Iddal1->setEnabled(false);
        Idpred1->setEnabled(false);
    }
}

Tvisual2::~Tvisual2()
{
    if (ctx_.windows.visual2 == this)
        ctx_.windows.visual2 = nullptr;
}

void Tvisual2::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;
    for (const MenuEntry& e : kMenu) {
        const QString name = QLatin1String(e.name);
        const QString caption = QString::fromLatin1(e.caption);
        QMenu* parent = *e.parent ? menus.value(QLatin1String(e.parent)) : nullptr;
        QAction* action = nullptr;
        if (e.submenu) {
            QMenu* menu = bar->addMenu(caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            action = menu->menuAction();
        } else {
            action = parent ? parent->addAction(caption) : bar->addAction(caption);
        }
        action->setObjectName(name);
        items_.insert(name, action);
    }
    Iddal1 = item(QStringLiteral("Iddal1"));
    Idpred1 = item(QStringLiteral("Idpred1"));

    auto on = [this](const char* name, void (Tvisual2::*handler)()) {
        connect(item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("TABULKA1", &Tvisual2::TABULKA1Click);
    on("ZVKVeliciny1", &Tvisual2::ZVKVeliciny1Click);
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

void Tvisual2::InitStationEvaluationWindow()
{
    BoxRects[1] = {x(), y(), x() + OuterWidth(), y() + 100};
    ensureCanvas();
}

int Tvisual2::OuterWidth() const { return area_->width() + FrameWidth; }
int Tvisual2::OuterHeight() const { return area_->height() + FrameHeight; }
int Tvisual2::ClientWidth() const { return area_->width(); }
int Tvisual2::ClientHeight() const { return area_->height(); }

void Tvisual2::SetOuterSize(int W, int H)
{
    W = std::max(W, int(MinimumWidth));
    H = std::max(H, int(MinimumHeight));
    const int menuHeight = menuBar()->sizeHint().height();
    resize(W - FrameWidth, H - FrameHeight + menuHeight);
    area_->resize(W - FrameWidth, H - FrameHeight);
}

QRgb Tvisual2::buttonFace() const
{
    return buttonFaceFixed_ ? buttonFace_ : palette().color(QPalette::Button).rgb();
}

EvaluationView Tvisual2::view(bool printing) const
{
    EvaluationView v;
    v.record = browse.ShownRecord;
    v.config = ctx_.config;
    v.ThirdSumsFlag = ThirdSumsFlag;
    v.DailyDiagramMode = DailyDiagramMode;
    v.PrintingFlag = printing ? 1 : 0;
    v.width = OuterWidth();
    v.height = OuterHeight();
    v.buttonFace = buttonFace();
    if (ctx_.dataFile) {
        v.ChainPosition = ctx_.dataFile->ChainPosition;
        v.ChainCount = ctx_.dataFile->ChainCount;
    }
    if (ctx_.linkFile)
        v.linkMark = ctx_.linkFile->Entry.mark;
    v.markedIcon = Image1;
    v.discardedIcon = Image2;
    return v;
}

void Tvisual2::ensureCanvas()
{
    const QSize size = area_->size();
    if (canvas_.size() == size)
        return;
    canvas_ = QImage(size, QImage::Format_RGB32);
    canvas_.fill(buttonFace());
}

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
    EvaluationPainter painter(canvas, view(false), StationEvaluationTexts(statistics),
                              StationEvaluationLook(statistics, ClientWidth(), ClientHeight()));
    painter.PaintEvaluation();
    BoxRects = painter.BoxRects;
    RecordScale = painter.scale;
    if (statistics)
        StatisticsPanelRect = StationStatisticsPanelRect(BoxRects, false, ClientWidth(), ClientHeight());
    ++PaintCount;
    return true;
}

void Tvisual2::StationPaintEvaluation()
{
    paintPage();
    fresh_ = true;
    area_->update();
}

void Tvisual2::areaPainted()
{
    if (fresh_)
        fresh_ = false;
    else
        paintPage();
    ensureCanvas();
}

void Tvisual2::LoadStationRecord() { browse.LoadStationRecord(); }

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
        if (browse.ShownRecord) {
            if (Tvisual1* v = ctx_.windows.visual1)
                v->UpdateEvaluationMenu();
            StationPaintEvaluation();
        }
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
    item(QStringLiteral("N13Sumy1"))->setText(ThirdSumsFlag == 1 ? QStringLiteral("Suma") : QStringLiteral("1/3 Sumy"));
    StationPaintEvaluation();
}

void Tvisual2::DD1231Click()
{
    DailyDiagramMode = NextDailyDiagramMode(DailyDiagramMode);
    const char* captions[] = {"DD f1+2+3", "DD 1,2,3", "DD samostatne"};
    item(QStringLiteral("DD1231"))->setText(QLatin1String(captions[DailyDiagramMode % 3]));
    StationPaintEvaluation();
}

QImage Tvisual2::ClipboardPage()
{
    const QSize size = area_->size();
    QImage page(size, QImage::Format_RGB32);
    page.fill(buttonFace());
    BoxRectArray boxes = ComputeEvaluationLayout(OuterWidth(), OuterHeight(), false, DailyDiagramMode, true).box;
    if (browse.ShownRecord && ctx_.config) {
        const bool statistics = StationStatisticsFlag == 1;
        QPainter p(&page);
        PainterCanvas canvas(p);
        EvaluationPainter painter(canvas, view(false), StationEvaluationTexts(statistics),
                                  StationEvaluationLook(statistics, ClientWidth(), ClientHeight()));
        painter.PaintEvaluation();
        boxes = painter.BoxRects;
    }
    const int w = std::max(0, boxes[1].right);
    const int h = std::max(0, boxes[5].bottom + 1);
    return page.copy(0, 0, w, h);
}

void Tvisual2::PRENESDOCLIP1Click() { platform::setClipboardImage(ClipboardPage()); }

void Tvisual2::TISK1Click()
{
    QString error;
    {
        // Back to the window's canvas, PrintingFlag 0 and the arrow on every way out.
        struct Printing {
            Tvisual2& w;
            explicit Printing(Tvisual2& w) : w(w)
            {
                w.PrintingFlag = 1;
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            ~Printing()
            {
                QApplication::restoreOverrideCursor();
                w.PrintingFlag = 0;
            }
        } printing(*this);

        std::unique_ptr<EvaluationPrintTarget> target =
            printTargetFactory_ ? printTargetFactory_() : MakePagePrintTarget(QStringLiteral("OXA1 station evaluation"));
        if (!target->begin()) {
            error = target->errorText();
        } else {
            QString folder, file;
            if (ctx_.config) {
                folder = ctx_.config->DataFolder;
                file = ctx_.config->DataFileName;
            }
            const std::array<QString, 3> footer = StationPrintFooter(folder, file, platform::appClock().now().date());
            const QPaintDevice* device = target->painter().device();
            const int dpi = device ? device->logicalDpiY() : 96;
            const bool statistics = StationStatisticsFlag == 1;
            const PrintedPage page = PrintEvaluationPage(target->painter(), target->pageWidth(), target->pageHeight(),
                                                         view(true), StationEvaluationTexts(statistics), footer.data(),
                                                         StationEvaluationLook(statistics), StationFooterPixels(dpi));
            if (browse.ShownRecord && ctx_.config)
                BoxRects = page.BoxRects;
            if (!target->end())
                error = target->errorText();
        }
    }
    if (!error.isNull())
        ShowMessageBox(lt(71) + QLatin1Char('\n') + error, platform::mkError, platform::mbOK);
}

void Tvisual2::PREVODDOTVARUTXT1Click() { RunService(ctx_.services.convertShownRecordToText, "The text conversion"); }

void Tvisual2::NAVRAT1Click() { close(); }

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
