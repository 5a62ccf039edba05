#pragma once
// What the evaluation windows (the record window Tvisual1 and the station window) have
// in common: a drawing area that shows the window's own canvas, a picture as large as the
// area; the old outer size (the area plus a frame of FrameWidth × FrameHeight) that the
// page's layout uses; the main menu built from a table; the page's view of the record
// and the print command's frame. Each window keeps its texts, its look, its footer and
// its commands.
#include "evaluation/evaluation_paint.h"

#include "core/menu_table.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QAction;
struct AppContext;

// Where a page is printed: the printer (platform::PagePrinter) unless a test puts
// another in its place.
class EvaluationPrintTarget {
public:
    virtual ~EvaluationPrintTarget() = default;
    virtual bool begin() = 0;
    virtual QPainter& painter() = 0;
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    virtual bool end() = 0;
    virtual QString errorText() const = 0;
};

// The printer as a page target.
std::unique_ptr<EvaluationPrintTarget> MakePagePrintTarget(const QString& documentName);

class EvaluationWindowBase : public QMainWindow {
public:
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 47;
    static constexpr int MinimumWidth = 100;    // outer size
    static constexpr int MinimumHeight = 300;

    ~EvaluationWindowBase() override;

    // The window's canvas (what the window shows).
    const QImage& Canvas() const { return canvas_; }
    // The outer size the layout uses.
    int OuterWidth() const;
    int OuterHeight() const;
    // Sets the outer size (the drawing area follows).
    void SetOuterSize(int W, int H);

    // Menu item by name (MainMenu1's items keep their names as object names).
    QAction* item(const QString& name) const { return items_.value(name); }

    // Tests: the printer, and a fixed button face.
    void setPrintTargetFactory(std::function<std::unique_ptr<EvaluationPrintTarget>()> f) { printTargetFactory_ = std::move(f); }
    void setButtonFace(QRgb c) { buttonFace_ = c; buttonFaceFixed_ = true; }

    // The fields both windows have.
    BoxRectArray BoxRects{};
    CurrentScale RecordScale;             // K1, K0 of the last paint
    std::uint8_t ThirdSumsFlag = 0;
    std::uint8_t DailyDiagramMode = 0;
    std::uint8_t PrintingFlag = 0;
    QImage Image1;                        // the marked icon
    QImage Image2;                        // the discarded icon
    QAction* Iddal1 = nullptr;
    QAction* Idpred1 = nullptr;
    // Counts the full paints (tests: a mark redraws the band alone).
    int PaintCount = 0;

protected:
    // The drawing area and the main menu from menu (which holds Iddal1 and Idpred1).
    EvaluationWindowBase(AppContext& ctx, QWidget* owner, std::span<const MenuEntry> menu);

    // A paint of the drawing area calls this before it shows the canvas.
    virtual void areaPainted() = 0;

    QWidget* area() const { return area_; }  // the drawing area
    QRgb buttonFace() const;
    // A canvas of the drawing area's size, filled with the button face when it is new.
    void ensureCanvas();
    // Box 1 from the window's place and size; the window's canvas to draw on.
    void initBoxes();
    // The page of record as the window shows it (printing: as the printer gets it); the
    // window adds what only it has.
    EvaluationView pageView(DataRecord* record, bool printing) const;
    // The page as the clipboard gets it: a fresh screen page of the drawing area's size,
    // whatever the last paint was (a printed page leaves the printer's boxes behind), from
    // (0, 0) to (right of box 1, bottom of box 5 + 1); without a record or a configuration
    // the bare layout's boxes cut the empty page.
    QImage clipboardPage(const EvaluationView& view, const EvaluationTexts& texts, const EvaluationLook& look) const;
    // The print command: PrintingFlag 1 and the wait cursor while draw puts the page on the
    // target, which gets the data file's folder and name for the footer; when the printer
    // fails, text 71 with the printer's reason.
    using PrintPage = std::function<void(EvaluationPrintTarget&, const QString& folder, const QString& file)>;
    void printEvaluation(const QString& documentName, const PrintPage& draw);

    AppContext& ctx_;
    QImage canvas_;
    QHash<QString, QAction*> items_;

private:
    class Area;

    QWidget* area_ = nullptr;
    std::function<std::unique_ptr<EvaluationPrintTarget>()> printTargetFactory_;
    QRgb buttonFace_ = 0;
    bool buttonFaceFixed_ = false;
};
