#pragma once
// Tuvod001 ("DATOVY SOUBOR"), the data-file operations window. One instance lives from
// the start to the end of the program; a caller sets OperationMode (and RecordSelection)
// and shows it. Mode 0 chooses and opens the data file, 1 converts records to text, 2
// exports records to an exchange file, 3 imports one, 4 deletes the discarded records.
// The window shows what DataFileOperations (data_file_operations.h) does.
#include "store/data_file_operations.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class IndexStore;
class QFrame;
class QLabel;
class QPushButton;

class Tuvod001 : public QDialog, private DataFileOperationsView {
    Q_OBJECT
public:
    explicit Tuvod001(IndexStore& store, QWidget* owner = nullptr);
    ~Tuvod001() override;

    // The operations the window shows.
    DataFileOperations& ops() { return ops_; }

    // Captions from the language texts; also called when the language is reloaded.
    void ApplyDataFileFormTexts();

    // Handlers.
    void FormShow();
    void BitBtn1Click(); // OK
    void BitBtn3Click(); // "Najit"
    void BitBtn4Click(); // "Zrusit"

    // The fields of the window, kept by the operations.
    std::uint8_t& OperationMode;   // 0 choose data file, 1 text, 2 export, 3 import, 4 delete discarded
    std::uint8_t& OutputFileMode;  // 0 create or overwrite, 1 append, 10 not decided
    std::uint8_t& RecordSelection; // 0 all, 1 marked, 2 one identification, 3 the current record
    std::uint8_t& OperationDone;
    QString& ResultText;
    QString& ExchangeFileName;
    std::int32_t& ProcessedCount;
    QChar& FieldSeparator;

    // Controls.
    QFrame* Panel2;
    QLabel* Label1; // title line
    QLabel* Label2;
    QLabel* Label3; // data file name
    QLabel* Label4;
    QLabel* Label5; // data folder
    QLabel* Label6;
    QLabel* Label7; // target file
    QLabel* Label8; // status and result
    QFrame* Panel1;
    QPushButton* BitBtn1; // OK
    QPushButton* BitBtn2; // help; never shown
    QPushButton* BitBtn3; // choose a file
    QPushButton* BitBtn4; // cancel

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setTargetText(const QString& text) override;
    void setStatusText(const QString& text) override;
    // Puts the lines below each other, each as high as its text, and the buttons below them.
    void arrangeLines();

    IndexStore& store_;
    DataFileOperations ops_;
};
