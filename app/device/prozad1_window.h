#pragma once
// Tprozad1 ("ZADANI PRO OXA"), the PC-time and primary-current entry window. One
// instance lives from the start to the end of the program; a caller chooses the page
// and shows it modally. Page 1 sets the PC clock (ClockSetFlag tells whether it was
// set); page 2 requests a new primary current for a device reset (NewPrimaryRequested
// and the value of SpinEdit7). The rules are PcTimeEntry's.
#include "device/pc_time_entry.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
struct AppContext;

class Tprozad1 : public QDialog {
    Q_OBJECT
public:
    explicit Tprozad1(AppContext& ctx, QWidget* owner = nullptr);

    enum Page { ClockPage = 0, PrimaryPage = 1 };
    // Chooses the page and shows the window modally.
    int ShowModalPage(int page);

    PcTimeEntry& entry() { return entry_; }
    std::uint8_t ClockSetFlag() const { return entry_.ClockSetFlag; }
    std::uint8_t NewPrimaryRequested() const { return entry_.NewPrimaryRequested; }
    // The primary current of page 2 (SpinEdit7).
    int PrimaryCurrent() const;

    // Captions from the language texts; also called after a language change.
    void LoadDeviceEntryTexts();

    // Handlers.
    void FormShow();
    void Timer1Timer();
    void Button1Click(); // "Novy" on page 1: set the PC clock
    void Button2Click(); // "Novy" on page 2, and every change of SpinEdit7
    void Button3Click(); // "Puvodni"
    void BitBtn1Click(); // both "Konec"

    // Controls.
    QWidget* Panel2;
    QLabel* Label1;          // heading
    QStackedWidget* Notebook1; // "strana1", "strana2", "strana3"
    QLabel* Label2;
    QLabel* Label3;          // the running PC time
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QSpinBox* SpinEdit1;     // day
    QSpinBox* SpinEdit2;     // month
    QSpinBox* SpinEdit3;     // year
    QSpinBox* SpinEdit4;     // hour
    QSpinBox* SpinEdit5;     // minute
    QSpinBox* SpinEdit6;     // second
    QPushButton* BitBtn1;
    QPushButton* Button1;
    QLabel* Label7;
    QSpinBox* SpinEdit7;     // primary current
    QLabel* Label8;
    QLabel* Label9;
    QPushButton* BitBtn2;
    QPushButton* Button2;
    QPushButton* Button3;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    PcTimeEntry entry_;
};
