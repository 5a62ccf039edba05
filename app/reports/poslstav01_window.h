#pragma once
// The station report window "poslstav01": the title, the report grid with its header row
// kept at the top, and "Uloz" (vytext.txt), "Do clip", "Tisk" and "Konec". A new window
// per report, filled before it is shown; it frees itself when closed.
#include "reports/report_grid.h"

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;
class StationReports;

class Tposlstav01 : public QDialog {
    Q_OBJECT
public:
    explicit Tposlstav01(QWidget* owner = nullptr);

    // Lays the grid out for the kind, fills it through reports and shows it in the grid.
    void vytvor(int kind, StationReports& reports, int day, int month, int year);
    ReportGrid& grid() { return grid_; }

    void Button1Click();      // Uloz
    void SpeedButton3Click(); // Do clip
    void SpeedButton1Click(); // Tisk
    void SpeedButton2Click(); // Konec

    // Where "Uloz" writes: vytext.txt in the current folder.
    static QString SaveFilePath();
    // The picture of "Do clip" where the desktop's theme has no copy icon.
    static QIcon CopyIcon();
    // The picture of "Tisk" where the theme has no printer.
    static QIcon PrintIcon();

    QLabel* Label1;
    QTableWidget* StringGrid1;
    QPushButton* Button1;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;

private:
    void showGrid();
    void takeSelection();
    ReportGrid grid_;
};
