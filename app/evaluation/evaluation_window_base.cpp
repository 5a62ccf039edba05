/*
 * Gives the evaluation windows their common ground: a drawing area backed by an image, the
 * conversion between outer size and area size, and the ways a page leaves the window, as a
 * clipboard picture or on the printer. A paint of the area first calls areaPainted() and then
 * copies canvas_ to the screen. pageView() gathers the window's state into an EvaluationView for
 * an EvaluationPainter. The clipboard picture is drawn on an image of its own, while printing
 * leaves the drawing to a callback that gets the print target.
 */
#include "evaluation/evaluation_window_base.h"

#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_icons.h"

#include "store/data_file.h"
#include "store/link_file.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include "platform/printer.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPalette>

namespace {

// Forwards each call to a platform::PagePrinter. It is the default target; printEvaluation() uses
// it only when no printTargetFactory_ is set.
class PagePrintTarget : public EvaluationPrintTarget {
public:
    explicit PagePrintTarget(const QString& documentName) : printer_(documentName) {}
    bool begin() override { return printer_.begin(); }
    QPainter& painter() override { return printer_.painter(); }
    int pageWidth() const override { return printer_.pageWidth(); }
    int pageHeight() const override { return printer_.pageHeight(); }
    bool end() override { return printer_.end(); }
    QString errorText() const override { return printer_.errorText(); }

private:
    platform::PagePrinter printer_;
};

} // namespace

std::unique_ptr<EvaluationPrintTarget> MakePagePrintTarget(const QString& documentName)
{
    return std::make_unique<PagePrintTarget>(documentName);
}

// The drawing area: tells the window of each paint, then shows the window's canvas.
class EvaluationWindowBase::Area : public QWidget {
public:
    // With WA_OpaquePaintEvent Qt does not clear the area before a paint, so canvas_ has to cover
    // it; ensureCanvas() gives it the area's size.
    explicit Area(EvaluationWindowBase& w) : QWidget(&w), w_(w) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Called before the image is copied, so whatever it draws into canvas_ is seen in this
        // same paint.
        w_.areaPainted();
        QPainter p(this);
        p.drawImage(QPoint(0, 0), w_.canvas_);
    }

private:
    EvaluationWindowBase& w_;
};

EvaluationWindowBase::EvaluationWindowBase(AppContext& ctx, QWidget* owner, std::span<const MenuEntry> menu)
    : QMainWindow(owner, Qt::Window), ctx_(ctx)
{
    setWindowTitle(QStringLiteral("VYHODNOCENI - OXA1"));
    area_ = new Area(*this);
    area_->setObjectName(QStringLiteral("DrawingArea"));
    setCentralWidget(area_);
    area_->setMinimumSize(MinimumWidth - FrameWidth, MinimumHeight - FrameHeight);
    items_ = BuildMenuBar(*menuBar(), menu).items;
    Iddal1 = item(QStringLiteral("Iddal1"));
    Idpred1 = item(QStringLiteral("Idpred1"));
    Image1 = MarkedRecordIcon();
    Image2 = DiscardedRecordIcon();
}

EvaluationWindowBase::~EvaluationWindowBase() = default;

// The outer size is the area plus a fixed frame allowance; the menu bar's height is not part of
// it.
int EvaluationWindowBase::OuterWidth() const { return area_->width() + FrameWidth; }
int EvaluationWindowBase::OuterHeight() const { return area_->height() + FrameHeight; }

// The reverse of OuterWidth() and OuterHeight(); sizes below the minimum are raised to it.
void EvaluationWindowBase::SetOuterSize(int W, int H)
{
    W = std::max(W, int(MinimumWidth));
    H = std::max(H, int(MinimumHeight));
    const int menuHeight = menuBar()->sizeHint().height();
    // A QMainWindow's own size includes its menu bar, so that height is added to leave the area
    // its full share.
    resize(W - FrameWidth, H - FrameHeight + menuHeight);
    // The main window's layout may not run until later; sizing the area here makes OuterWidth()
    // and OuterHeight() right at once.
    area_->resize(W - FrameWidth, H - FrameHeight);
}

QRgb EvaluationWindowBase::buttonFace() const
{
    return buttonFaceFixed_ ? buttonFace_ : palette().color(QPalette::Button).rgb();
}

// An unchanged size keeps the picture. After a resize the old picture is dropped, and the new
// image is filled because QImage leaves its pixels uninitialised.
void EvaluationWindowBase::ensureCanvas()
{
    const QSize size = area_->size();
    if (canvas_.size() == size)
        return;
    canvas_ = QImage(size, QImage::Format_RGB32);
    canvas_.fill(buttonFace());
}

void EvaluationWindowBase::initBoxes()
{
    BoxRects[1] = {x(), y(), x() + OuterWidth(), y() + 100};
    ensureCanvas();
}

// The reference current is not filled in: the view comes back with it switched off, and a caller
// that wants it must set it. The printing argument goes into the view only and leaves the window's
// own PrintingFlag alone. Without a data file the chain position and count stay 0, without a link
// file the mark does.
EvaluationView EvaluationWindowBase::pageView(DataRecord* record, bool printing) const
{
    EvaluationView v;
    v.record = record;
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

QImage EvaluationWindowBase::clipboardPage(const EvaluationView& view, const EvaluationTexts& texts,
                                           const EvaluationLook& look) const
{
    QImage page(area_->size(), QImage::Format_RGB32);
    page.fill(buttonFace());
    // The computed layout serves when there is no record or configuration: the result is then a
    // blank page cropped to the same boxes.
    BoxRectArray boxes =
        ComputeEvaluationLayout(OuterWidth(), OuterHeight(), false, DailyDiagramMode, look.fixedColumns).box;
    if (view.record && view.config) {
        QPainter p(&page);
        PainterCanvas canvas(p);
        EvaluationPainter painter(canvas, view, texts, look);
        painter.PaintEvaluation();
        // Copied out because the painter ends with this block, as does the QPainter, before the
        // page is cropped.
        boxes = painter.BoxRects;
    }
    const int w = std::max(0, boxes[1].right);
    // Bottom is taken as the last row to keep, hence the 1: a bottom of 400 gives 401 rows, 0 to
    // 400.
    const int h = std::max(0, boxes[5].bottom + 1);
    return page.copy(0, 0, w, h);
}

void EvaluationWindowBase::printEvaluation(const QString& documentName, const PrintPage& draw)
{
    // Kept outside the block below, so that the message appears only after the flag and the cursor
    // are restored; the window may repaint while the box is open.
    QString error;
    {
        // Back to the window's canvas, PrintingFlag 0 and the arrow on every way out.
        struct Printing {
            EvaluationWindowBase& w;
            explicit Printing(EvaluationWindowBase& w) : w(w)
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

        // Declared after the guard and so destroyed before it: the target is gone by the time
        // PrintingFlag returns to 0.
        std::unique_ptr<EvaluationPrintTarget> target =
            printTargetFactory_ ? printTargetFactory_() : MakePagePrintTarget(documentName);
        // When begin() fails, neither draw nor end() is called.
        if (!target->begin()) {
            error = target->errorText();
        } else {
            QString folder, file;
            // Without a configuration the callback gets null strings for folder and file.
            if (ctx_.config) {
                folder = ctx_.config->DataFolder;
                file = ctx_.config->DataFileName;
            }
            draw(*target, folder, file);
            if (!target->end())
                error = target->errorText();
        }
    }
    // Null means no error, so a failure whose errorText() is null shows no box, while an empty but
    // non-null text does.
    if (!error.isNull())
        ShowMessageBox(lt(71) + QLatin1Char('\n') + error, platform::mkError, platform::mbOK);
}
