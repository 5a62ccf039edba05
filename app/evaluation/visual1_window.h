#pragma once
// The record evaluation window: the page of the shown record (evaluation_paint.h) with
// the commands that step along its chain, mark or discard it, switch the display, print
// it and copy it to the clipboard. Made once by the main window; closing hides it.
//
// Like the station window it draws on its own canvas and lays the page out on the old
// outer size (evaluation_window_base.h): the designed drawing area of 628 × 400 gives the
// page of the designed 636 × 447 window.
#include "evaluation/evaluation_window_base.h"

#include <QImage>
#include <cstdint>

struct AppContext;

class Tvisual1 : public EvaluationWindowBase {
    Q_OBJECT
public:
    static constexpr int DesignedWidth = 636;   // outer size
    static constexpr int DesignedHeight = 447;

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

    // The window's fields besides those of every evaluation window.
    DataRecord* ShownRecord = nullptr;    // the data file's current record; nullptr: none
    std::uint8_t DeviceViewFlag = 0;      // 1: a device read that is not stored
    double ReferenceCurrent = 0;
    std::uint8_t UseReferenceCurrent = 0;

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
    // The items hidden as designed and the handlers.
    void connectMenu();
    void step(std::int16_t direction);
    void setMark(bool on);
    void setDiscarded(bool on);
    // False, after the refusal naming what runs, while an operation holds the store.
    bool storeFree(const char* itemName);
    void updateIdentificationItems();
    void stepIdentification(bool forward);
    EvaluationView view(bool printing) const;
    bool paintPage();
    void areaPainted() override;

    bool panelOnly_ = false;
    bool thirdSumsToggled_ = false;
    bool modeChanged_ = false;
};
