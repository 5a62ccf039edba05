#pragma once
// The station aggregation window "sdruzeni01": filters over the technical records, the
// stations found, the chosen stations and the menu of analyses over them. Made once at
// start and shown without modality; the chosen stations live as long as the program.
#include "stations/station_aggregation.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;
class Tvisual2;
struct AppContext;

class Tsdruzeni01 : public QDialog {
    Q_OBJECT
public:
    Tsdruzeni01(AppContext& ctx, QWidget* owner = nullptr);
    ~Tsdruzeni01() override;

    StationAggregation& rules() { return rules_; }
    // The chosen stations as the reports and the station evaluation window read them:
    // ChosenStationCount and rows 1..n of the grid (identification, transformer power).
    int ChosenStationCount() const { return rules_.ChosenStationCount(); }
    // A row beyond the grid reads as empty.
    QString ChosenIdentification(int row) const { return gridText(row, 0); }
    QString ChosenPower(int row) const { return gridText(row, 1); }
    int SelectedChosenRow() const;

    // Query3: the temperature table, opened by "Maxima teplotne" and read and closed by
    // the temperature report. Empty when closed.
    std::optional<std::vector<TemperatureRow>> Query3;

    void FormShow();
    void Button1Click();        // Vybrat
    void DBGrid2DblClick();     // > (also SpeedButton1)
    void SpeedButton4Click();   // >>
    void SpeedButton2Click();   // <
    void SpeedButton3Click();   // clear
    void Button2Click();        // Akce
    void Button3Click();        // Soubory dat
    // An item of the analyses menu.
    void RunAnalysis(const AnalysisItem& item);
    // Listovani: a new station evaluation window on the selected chosen station, shown
    // when its record could be read; nullptr when it was not shown (it is freed then).
    Tvisual2* OpenStationEvaluation();

    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QComboBox* ComboBox3;
    QPushButton* Button1;
    QTableWidget* DBGrid2;
    QLabel* Label1;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QTableWidget* StringGrid1;
    QLabel* Label2;
    QPushButton* Button2;
    QPushButton* Button3;
    QMenu* PopupMenu1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString gridText(int row, int column) const;
    void showFound();
    void showChosen();
    void setAddEnabled(bool on);

    AppContext& ctx_;
    StationAggregation rules_;
};
