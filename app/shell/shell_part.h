#pragma once
// The shell's services for the other parts: the parameters window (also for the
// evaluation windows) and the data-file list TSoubodat01 (for the aggregation window). Made by
// ProgramMain after the long-lived windows; unplugs its slots when it goes.
struct AppContext;
class QWidget;

class ShellPart {
public:
    ShellPart(AppContext& ctx, QWidget* mainWindow);
    ~ShellPart();
    ShellPart(const ShellPart&) = delete;
    ShellPart& operator=(const ShellPart&) = delete;

private:
    AppContext& ctx_;
};
