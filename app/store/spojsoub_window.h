#pragma once
// Tspojsoub ("Pripojeni datoveho souboru"), the append window: a view over DataFileAppend.
// The main window makes one per use, shows it modally and, after an append, runs the
// opening steps again so that the link file and the index table cover the new records.
#include "store/data_file_append.h"

#include <QDialog>

class QLabel;
class QPushButton;

class Tspojsoub : public QDialog {
    Q_OBJECT
public:
    // dataFolder: where "Najit soubor" starts.
    Tspojsoub(dbfOXA& data, QString dataFolder, QWidget* owner = nullptr);

    DataFileAppend& append() { return append_; }

    void BitBtn3Click(); // "Najit soubor"
    void BitBtn1Click(); // "Pripojit"

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;

protected:
    void done(int r) override; // closing closes the chosen file

private:
    void showLabels();
    void arrangeLines();

    DataFileAppend append_;
    QString dataFolder_;
};
