#pragma once
// The station evaluation window "VYHODNOCENI - OXA1" of the aggregation window's
// "Listovani": the last record of a chosen station drawn as the record evaluation page
// with the station window's texts and look, stepping along the station's records (DALSI,
// PREDCHOZI) and from station to station (Id.dal, Id.pred); TABULKA switches columns 2
// and 3 to the statistics panel. Made per use; it frees itself when closed, and several
// may be open, each on its own station.
//
// Like the record evaluation window it draws on its own canvas, a picture of its drawing
// area; the layout's W and H are the old outer size (evaluation_window_base.h).
#include "stations/station_evaluation.h"

#include "evaluation/evaluation_window_base.h"

#include <QImage>
#include <cstdint>

struct AppContext;

class Tvisual2 : public EvaluationWindowBase {
    Q_OBJECT
public:
    static constexpr int DesignedWidth = 633;   // outer size
    static constexpr int DesignedHeight = 340;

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
    int ClientWidth() const;
    int ClientHeight() const;

    // The window's fields besides those of every evaluation window. browse holds
    // StationGridRow and ShownRecord.
    StationBrowse browse;
    DataRecord* ShownRecord() const { return browse.ShownRecord; }
    BoxRect StatisticsPanelRect{};
    std::uint8_t StationStatisticsFlag = 0;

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
    void connectMenu();
    void step(std::int16_t direction);
    void stationStepped();
    bool paintPage();
    void areaPainted() override;

    bool fresh_ = false;
};
