#pragma once
// Tkomunikaceki1 ("KOMUNIKACE PRES INTERFACE"), the communication window: the log of one
// device or reader operation, with "Konec", "Tisk" (the log on the printer) and "Uloz" (the
// log into the file named by text 777). The main window creates it when it is needed and
// runs the operations in it; closing it frees it.
#include "device/device_operations.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;

class Tkomunikaceki1 : public QDialog, public CommunicationWindow {
    Q_OBJECT
public:
    Tkomunikaceki1(DeviceOperations& operations, QWidget* owner = nullptr);
    ~Tkomunikaceki1() override;

    void LoadCommunicationWindowTexts();

    // CommunicationWindow
    void ClearLog() override;
    void LogLine(const QString& line) override;
    int LineCount() const override;
    void ReplaceLine(int row, const QString& line) override;
    void RepaintHeading() override;
    void ProcessPendingMessages() override;
    void BeginLogBurst() override;
    void EndLogBurst() override;
    void SetPollTimerEnabled(bool on) override;
    bool PollTimerEnabled() const override;

    QStringList logLines() const;
    // The file "Uloz" writes: the name of text 777 (its last component only) in the
    // program folder, whatever folder the program was started from.
    static QString LogFilePath(const QString& programFolder);

    // Handlers.
    void FormCreate();
    void BitBtn1Click();   // "Konec"
    void BitBtn15Click();  // "Tisk"
    void Button1Click();   // "Uloz"
    void Timer1Timer();

    // Components.
    QWidget* Panel2;
    QLabel* Label1;        // the heading
    QListWidget* ListBox1; // the log
    QWidget* Panel1;
    QPushButton* BitBtn1;  // "Konec"
    QPushButton* BitBtn15; // "Tisk"
    QPushButton* Button1;  // "Uloz"
    QTimer* Timer1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Escape closes the window as its close box does

private:
    void endConnection();
    void keepLineSize(QListWidgetItem* item);
    void flushLog();

    DeviceOperations& ops_;
    QStringList pendingLines_; // logged, not yet in the list
    QTimer* logFlush_;
    QElapsedTimer lastFlush_;
    bool burst_ = false;
};
