#pragma once
// The report pre-dialog "Vyber cinnosti": the daily-diagram date for the report kinds
// that need one. Made once at start; the aggregation window sets PendingReportKind and
// shows it without modality; OK opens the report.
#include <QDialog>
#include <QLineEdit>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QGroupBox;
struct AppContext;

// A whole-number field with a range: text that is no number reads as the minimum;
// leaving the field brings its value into the range.
class SpinEdit : public QLineEdit {
    Q_OBJECT
public:
    SpinEdit(int minimum, int maximum, int value, int maxLength, QWidget* parent);
    int value() const;
    void setValue(int v);
    static int ValueOf(const QString& text, int minimum);

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    int min_, max_;
};

// The preset dates of the combo box.
extern const char* const kPresetDiagramDates[12];

class Tsdruzvyb1 : public QDialog {
    Q_OBJECT
public:
    Tsdruzvyb1(AppContext& ctx, QWidget* owner = nullptr);

    std::uint8_t PendingReportKind = 0;
    // What OK runs: the report of PendingReportKind on the date of SpinEdit1..3. The
    // reports part plugs it in.
    std::function<void(int kind, int day, int month, int year, QWidget* owner)> openReport;

    void RadioGroup1Click(int item);
    void ComboBox1Change();
    void Button1Click();

    QLabel* Label1;
    QGroupBox* RadioGroup1;
    QRadioButton* RadioGroup1Items[3];
    QLabel* Label5;
    SpinEdit* SpinEdit1;
    SpinEdit* SpinEdit2;
    SpinEdit* SpinEdit3;
    QLabel* Label2;
    SpinEdit* SpinEdit4;
    SpinEdit* SpinEdit5;
    QComboBox* ComboBox1;
    QGroupBox* RadioGroup2;
    QPushButton* Button1;
};
