#pragma once
// Tvistab ("TABULKA NAMERENYCH HODNOT"), the measured-values table: the values of the
// record TableRecord (the data file's current record) as text on four pages, and their
// printout. Made once at start; closing only hides it. What the pages hold is worked out
// by MeasuredValuesTable (measured_values_table.h); the window shows it.
#include "evaluation/measured_values_table.h"

#include <QDialog>
#include <cstdint>

class DataRecord;
class QGroupBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
struct AppContext;

class Tvistab : public QDialog {
    Q_OBJECT
public:
    Tvistab(AppContext&, QWidget* owner = nullptr);

    // The fixed grid labels, then the texts.
    void FormCreate();
    // Captions and title cells from the language texts (also after a language reload).
    void LoadMeasuredValuesTableTexts();
    // Every page from TableRecord; nothing without a record. Takes ThirdSumsFlag and the
    // reference current from the record evaluation window.
    void FillMeasuredValuesTable();
    void BitBtn1Click();   // Konec
    void BitBtn15Click();  // Tisk: every page as text on the printer

    // What the pages show (and the print reads).
    const MeasuredValuesTable& Content() const { return content_; }

    // The record the table lists (the data file's current record), nullptr: none.
    DataRecord* TableRecord = nullptr;
    std::uint8_t TableThirdSumsFlag = 0;

    QTabWidget* TabbedNotebook1;
    QListWidget* ListBox1;
    QTableWidget* StringGrid1;
    QGroupBox* GroupBox1;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QFrame* Panel2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QTableWidget* StringGrid2;
    QFrame* Panel3;
    QLabel* Label5;
    QTableWidget* StringGrid3;
    QPushButton* BitBtn1;
    QPushButton* BitBtn15;

private:
    void showContent();

    AppContext& ctx_;
    MeasuredValuesTable content_;
};
