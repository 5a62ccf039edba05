#pragma once
// The station evaluation window "VYHODNOCENI - OXA1" of the aggregation window's
// "Listovani": the last record of a chosen station drawn as the record evaluation page
// with the station window's texts and look, stepping along the station's records (DALSI,
// PREDCHOZI) and from station to station (Id.dal, Id.pred); TABULKA switches columns 2
// and 3 to the statistics panel. Made per use; it frees itself when closed, and several
// may be open, each on its own station.
//
// Like the record evaluation window it draws on its own canvas, a picture of its drawing
// area; the layout's W and H are the old outer size (drawing area + 8 × 47).
#include "stations/station_evaluation.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>

class EvaluationPrintTarget;
class QAction;
struct AppContext;

class Tvisual2 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 47;
    static constexpr int DesignedWidth = 633;   // outer size
    static constexpr int DesignedHeight = 340;
    static constexpr int MinimumWidth = 100;
    static constexpr int MinimumHeight = 300;

    // sources: the data file, the index table and the chosen stations, read at each step.
    Tvisual2(AppContext& ctx, QWidget* owner, StationSources sources);
    ~Tvisual2() override;

    // Box 1 from the window's place and size; the window's canvas to draw on.
    void InitStationEvaluationWindow();
    // The last record of the station in row StationGridRow (browse.LoadStationRecord).
    void LoadStationRecord();
    // DALSI2 and PREDCHOZI2 after the data file's neighbours.
    void UpdateStationEvaluationMenu();
    // The whole page on the window's canvas, shown at once. Nothing without a record.
    void StationPaintEvaluation();

    // The page as the clipboard gets it: a fresh screen page from (0, 0) to (right of
    // box 1, bottom of box 5 + 1).
    QImage ClipboardPage();
    const QImage& Canvas() const { return canvas_; }
    int OuterWidth() const;
    int OuterHeight() const;
    void SetOuterSize(int W, int H);
    int ClientWidth() const;
    int ClientHeight() const;

    QAction* item(const QString& name) const { return items_.value(name); }

    // Tests: the printer, and a fixed button face.
    void setPrintTargetFactory(std::function<std::unique_ptr<EvaluationPrintTarget>()> f) { printTargetFactory_ = std::move(f); }
    void setButtonFace(QRgb c) { buttonFace_ = c; buttonFaceFixed_ = true; }

    // The window's fields. browse holds StationGridRow and ShownRecord.
    StationBrowse browse;
    DataRecord* ShownRecord() const { return browse.ShownRecord; }
    BoxRectArray BoxRects{};
    BoxRect StatisticsPanelRect{};
    CurrentScale RecordScale;
    std::uint8_t ThirdSumsFlag = 0;
    std::uint8_t DailyDiagramMode = 0;
    std::uint8_t PrintingFlag = 0;
    std::uint8_t StationStatisticsFlag = 0;
    QImage Image1;   // the marked icon
    QImage Image2;   // the discarded icon
    QAction* Iddal1 = nullptr;
    QAction* Idpred1 = nullptr;
    int PaintCount = 0;

    // The handlers.
    void TABULKA1Click();
    void ZVKVeliciny1Click();
    void KRESLI01Click();
    void N13Sumy1Click();
    void DD1231Click();
    void PRENESDOCLIP1Click();
    void TISK1Click();
    void PREVODDOTVARUTXT1Click();
    void NAVRAT1Click();
    void DALSI2Click();
    void PREDCHOZI2Click();
    void Iddal1Click();
    void Idpred1Click();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Area;
    friend class Area;

    void buildMenu();
    void step(std::int16_t direction);
    void stationStepped();
    EvaluationView view(bool printing) const;
    QRgb buttonFace() const;
    void ensureCanvas();
    bool paintPage();
    void areaPainted();

    AppContext& ctx_;
    Area* area_ = nullptr;
    QImage canvas_;
    bool fresh_ = false;
    QHash<QString, QAction*> items_;
    std::function<std::unique_ptr<EvaluationPrintTarget>()> printTargetFactory_;
    QRgb buttonFace_ = 0;
    bool buttonFaceFixed_ = false;
};
