#pragma once
// Tcekat01, the progress window an index rebuild shows while it works through the data
// file, on top, yet hidden while a message of the rebuild is shown (YieldToLaterWindows).
// It frees itself when it is closed; hold it in a QPointer.
#include <QDialog>
#include <memory>

class QLabel;
class RebuildProgress;
class QProgressBar;
struct AppContext;

class Tcekat01 : public QDialog {
    Q_OBJECT
public:
    explicit Tcekat01(AppContext& ctx, QWidget* owner = nullptr);

    // caption text 202, Label1 text 203.
    void LoadProgressWindowTexts();

    QLabel* Label1;
    QProgressBar* Gauge1;   // percent, 0..100
};

// A new progress window for a rebuild, shown at once and kept in ctx.windows.cekat01;
// it closes (and frees itself) when the returned object is destroyed.
std::unique_ptr<RebuildProgress> MakeRebuildProgress(AppContext& ctx, QWidget* owner);
