#pragma once
// The record evaluation window: the page of the shown record (evaluation_paint.h) with
// the commands that step along its chain, mark or discard it, switch the display, print
// it and copy it to the clipboard. Made once by the main window; closing hides it.
//
// The window draws on its own canvas, a picture as large as its drawing area, which it
// shows; W and H of the page's layout are the window's outer size of the old system:
// the drawing area plus a frame of FrameWidth × FrameHeight, so that the designed size
// (a drawing area of 628 × 400) gives the page of the designed 636 × 447 window.
#include "evaluation/evaluation_paint.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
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

class Tvisual1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 47;
    static constexpr int DesignedWidth = 636;   // outer size
    static constexpr int DesignedHeight = 447;
    static constexpr int MinimumWidth = 100;    // outer size
    static constexpr int MinimumHeight = 300;

    Tvisual1(AppContext&, QWidget* owner = nullptr);
    ~Tvisual1() override;

    // Box 1 from the window's place and size; the window's canvas to draw on.
    void InitEvaluationWindow();
    // The caption and the menu from the language texts (the switches' captions follow
    // their state).
    void LoadEvaluationWindowTexts();
    // The items after the chain position and the device view; refills the measured-values
    // table when it is shown.
    void UpdateEvaluationMenu();
    // The whole page on the window's canvas, shown at once. Nothing without a record.
    void PaintEvaluation();
    // The band alone, after a mark or a discard.
    void DrawRecordInfoPanel();
    // Shows the window with the current record (GRAF, "/v:").
    void ShowGraph();
    // Iddal1 and Idpred1 shown (Listovani) or hidden; shown, each is enabled while the
    // index table has rows after, or before, its current row.
    void SetIdentificationStepping(bool shown);

    // The page as the clipboard gets it: a fresh screen page of the current size from
    // (0, 0) to (right of box 1, bottom of box 5 + 1).
    QImage ClipboardPage();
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

    // The window's fields.
    BoxRectArray BoxRects{};
    CurrentScale RecordScale;             // K1, K0 of the last paint
    DataRecord* ShownRecord = nullptr;    // the data file's current record; nullptr: none
    std::uint8_t ThirdSumsFlag = 0;
    std::uint8_t DailyDiagramMode = 0;
    std::uint8_t PrintingFlag = 0;
    std::uint8_t DeviceViewFlag = 0;      // 1: a device read that is not stored
    double ReferenceCurrent = 0;
    std::uint8_t UseReferenceCurrent = 0;
    QImage Image1;                        // the marked icon
    QImage Image2;                        // the discarded icon
    QAction* Iddal1 = nullptr;
    QAction* Idpred1 = nullptr;
    // Counts the full paints (tests: a mark redraws the band alone).
    int PaintCount = 0;

    // The handlers.
    void Dalsi1Click();
    void Predchozi1Click();
    void Prvni1Click();
    void Posledni1Click();
    void TABULKA1Click();
    void ZVKVeliciny1Click();
    void KRESLI01Click();
    void N13Sumy1Click();
    void DD1231Click();
    void PRENESDOCLIP1Click();
    void OZNACITZAZNAM1Click();
    void ZRUSITOZNACENI1Click();
    void VYRADITZAZNAM1Click();
    void ZRUSITVYRAZENI1Click();
    void OPRAVY1Click();
    void PARAMETRY1Click();
    void TISK1Click();
    void PREVODDOTVARUTXT1Click();
    void NAVRAT1Click();
    void Iddal1Click();
    void Idpred1Click();
    // The key V: the reference current through an input box.
    void AskReferenceCurrent();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Area;
    friend class Area;

    void buildMenu();
    void step(std::int16_t direction);
    void setMark(bool on);
    void setDiscarded(bool on);
    void updateIdentificationItems();
    void stepIdentification(bool forward);
    EvaluationView view(bool printing) const;
    QRgb buttonFace() const;
    void ensureCanvas();
    bool paintPage();
    void areaPainted();

    AppContext& ctx_;
    Area* area_ = nullptr;
    QImage canvas_;
    bool panelOnly_ = false;
    QHash<QString, QAction*> items_;
    std::function<std::unique_ptr<EvaluationPrintTarget>()> printTargetFactory_;
    QRgb buttonFace_ = 0;
    bool buttonFaceFixed_ = false;
    bool thirdSumsToggled_ = false;
    bool modeChanged_ = false;
};
