#pragma once
// Tsprcasu ("SPRAVA CASU"), the time-management window: the summer/winter time table's
// row of one year, browsed year by year and edited. One instance lives from the start to
// the end of the program and holds the time table (AppContext::timeTable), whose current
// row the device commands read. The main window shows it without waiting; the device
// operations show it modally during their year checks. The rules are TimeManagement's;
// the window passes typing and clicks on and shows the result.
#include "device/time_management.h"
#include "device/time_table.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
struct AppContext;

class Tsprcasu : public QDialog {
    Q_OBJECT
public:
    explicit Tsprcasu(AppContext& ctx, QWidget* owner = nullptr);
    ~Tsprcasu() override;

    TimeTable& timeTable() { return *table_; }
    TimeManagement& management() { return *management_; }

    // Captions from the language texts; also called after a language change.
    void LoadTimeManagementTexts();

    // Handlers.
    void FormActivate();
    void FormShow();
    void Timer1Timer();
    void BitBtn3Click();     // OK
    void BitBtn1Click();     // cancel
    void SpeedButton3Click(); // store
    void BitBtn4Click();     // next year
    void BitBtn5Click();     // previous year
    void SpeedButton1Click(); // next year without the checks
    void SpeedButton2Click(); // previous year without the checks
    void Edit1Enter(QLineEdit* edit);
    void Edit1Exit(QLineEdit* edit);

    // Controls.
    QLabel* Label1;        // heading
    QLabel* DBText1;       // the row's year
    QLabel* Label2;
    QComboBox* DBComboBox1; // the PC time, texts 799 and 800
    QLabel* Label8;        // today
    QLabel* Label6;        // "Den     Mesic"
    QLabel* Label3;
    QLineEdit* DBEdit2;    // Denletni
    QLineEdit* DBEdit1;    // Mesicletni
    QLabel* Label4;
    QLineEdit* DBEdit4;    // Denzimni
    QLineEdit* DBEdit5;    // Mesiczimni
    QLabel* Label5;
    QLineEdit* Edit1;      // day of the daily-diagram date
    QLineEdit* Edit2;      // month
    QLineEdit* Edit3;      // year
    QLabel* Label9;        // above the year
    QLineEdit* DBEdit3;    // the date field; hidden
    QLabel* Label7;        // the table state; hidden
    QPushButton* BitBtn1;  // cancel
    QPushButton* BitBtn2;  // help; always disabled
    QPushButton* BitBtn3;  // OK
    QPushButton* BitBtn4;  // next year
    QPushButton* BitBtn5;  // previous year
    QPushButton* SpeedButton3; // store, visible while the row is being edited
    QPushButton* SpeedButton1; // hidden
    QPushButton* SpeedButton2; // hidden
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    void showEntries();
    void showState();
    void focusRequested();
    bool leaveFocusedDateEntry();
    QLineEdit* editOf(TimeManagement::Entry e) const;
    TimeManagement::Entry entryOf(const QLineEdit* edit) const;

    AppContext& ctx_;
    std::unique_ptr<TimeTable> table_;
    std::unique_ptr<TimeManagement> management_;
};
