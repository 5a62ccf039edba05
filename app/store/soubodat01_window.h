#pragma once
// TSoubodat01 ("Soubory dat ke zpracovani"), the data-file list dialog: a view over
// DataFileList. The aggregation window opens it (services.showDataFileList); OK writes the
// list into the configuration, which saves it with the rest.
#include "store/data_file_list.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class TSoubodat01 : public QDialog {
    Q_OBJECT
public:
    explicit TSoubodat01(Tdataparam1& config, QWidget* owner = nullptr);

    void BitBtn5Click(); // "Najit"
    void BitBtn4Click(); // "Vyradit"
    void BitBtn1Click(); // " OK "

    QListWidget* ListBox1;
    QPushButton *BitBtn5, *BitBtn4, *BitBtn3, *BitBtn1, *BitBtn2;

private:
    void showLines();

    Tdataparam1& config_;
    DataFileList list_;
};
