#pragma once
// TZVK1 ("PREVODY CASU"), the time-flags window: seven yes/no lines on the times of the
// data file's current record that the read-time corrections moved. A new window per use,
// owned by the caller, shown modally; it frees itself when it is closed. The lines are
// filled once, at creation.
#include <QDialog>
#include <QPointer>

class DataRecord;
class QLabel;
class QPushButton;

class TZVK1 : public QDialog {
    Q_OBJECT
public:
    TZVK1(const DataRecord& record, QWidget* owner);

    void FormCreate(const DataRecord& record);
    void BitBtn1Click();

    QLabel* Labels[7];  // Label1..Label7
    QPushButton* BitBtn1;
};

// The last time-flags window created; empty once it has freed itself.
extern QPointer<TZVK1> ZVK1;

// Creates the window for the record, owned by owner, and shows it modally.
void ShowTimeFlagsWindow(const DataRecord& record, QWidget* owner);
