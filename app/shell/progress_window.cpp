#include "shell/progress_window.h"

#include "core/app_context.h"
#include "core/language_texts.h"
#include "core/yield_to_windows.h"
#include "store/index_store.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

Tcekat01::Tcekat01(AppContext&, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("cekat01"));
    setWindowTitle(QStringLiteral("PRIPRAVA DAT"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(364, 168);

    Label1 = new QLabel(QStringLiteral("Cekejte..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(12, 36);
    Label1->adjustSize();

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(8, 68, 345, 65);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setAlignment(Qt::AlignCenter);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #808080; background: white; }"
                                         "QProgressBar::chunk { background: #0000ff; }"));
    LoadProgressWindowTexts();
    // A message of the rebuild comes over it, not under it.
    new YieldToLaterWindows(*this);
}

void Tcekat01::LoadProgressWindowTexts()
{
    setWindowTitle(lt(202));
    Label1->setText(lt(203));
    // The label was sized for the built-in text; text 203 may be longer and would be cut off
    // without a new fit.
    Label1->adjustSize();
}

namespace {

class ProgressWindowForRebuild final : public RebuildProgress {
public:
    explicit ProgressWindowForRebuild(Tcekat01* w) : window_(w)
    {
        window_->show();
        // Paints at once instead of waiting for the event loop, which gets no turn while the
        // caller is busy working.
        window_->repaint();
    }
    ~ProgressWindowForRebuild() override
    {
        if (window_)
            window_->close();
    }
    void setPercent(int percent) override
    {
        if (!window_)
            return;
        window_->Gauge1->setValue(percent);
        window_->Gauge1->repaint();
    }

private:
    // Turns null when the window is deleted early, by its own close or together with its owner;
    // later calls then do nothing.
    QPointer<Tcekat01> window_;
};

} // namespace

std::unique_ptr<RebuildProgress> MakeRebuildProgress(AppContext& ctx, QWidget* owner)
{
    auto* w = new Tcekat01(ctx, owner);
    ctx.windows.cekat01 = w;
    return std::make_unique<ProgressWindowForRebuild>(w);
}
