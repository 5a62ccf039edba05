#pragma once
// Topravy001 ("OPRAVA UDAJU V ULOZENYCH DATECH"), the stored-data correction dialog: the
// identification, primary current and note of the record the evaluation window shows
// (the data file's current record), and a start time stored without a date recomputed
// from the end of the period. One instance lives for the whole run and is shown modally;
// the rules are StoredDataCorrection's.
#include "evaluation/stored_data_correction.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
struct AppContext;

class Topravy001 : public QDialog {
    Q_OBJECT
public:
    explicit Topravy001(AppContext& ctx, QWidget* owner = nullptr);

    // Captions from the language texts; also called after a language change.
    void LoadCorrectionDialogTexts();

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormHide();
    void SpinEdit1Change();
    void SpinEdit1Exit();
    void BitBtn1Click(); // OK
    void BitBtn2Click(); // Zrušit

    StoredDataCorrection& correction() { return correction_; }
    std::uint8_t CorrectionCancelled() const { return correction_.CorrectionCancelled; }
    std::uint8_t StartTimeOffered() const { return correction_.StartTimeOffered; }
    const DateTimeParts& StartTimeParts() const { return correction_.StartTimeParts; }
    std::uint16_t PrimaryCurrentLimit() const { return correction_.PrimaryCurrentLimit; }
    // What the fields hold now.
    CorrectionEntry Entry() const;

    // Controls.
    QLabel* Label1;
    QLabel* Label2;      // the serial number
    QLabel* Label3;
    QLineEdit* Edit1;    // identification
    QLabel* Label4;
    QSpinBox* SpinEdit1; // primary current
    QLabel* Label5;
    QLineEdit* Edit2;    // note
    QLabel* Label6;      // "Oprava casu startu"
    QGroupBox* RadioGroup1;
    QRadioButton* RadioAno;
    QRadioButton* RadioNe;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3; // help: hidden

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void reject() override; // Escape and the close box: "Zrušit"
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    AppContext& ctx_;
    StoredDataCorrection correction_;
    QLineEdit* spinLine_; // the text of SpinEdit1
    bool inExit_ = false;
};
