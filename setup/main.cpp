// setup: the installer bootstrap of the distribution folder.
#include "setup_main.h"
#include "setup_rules.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A message box only where a display is and it is not turned off.
bool boxesWanted()
{
    const char* dialogs = std::getenv("OXA_DIALOGS");
    if (dialogs && std::strcmp(dialogs, "stderr") == 0)
        return false;
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    // Only the start of the value is compared, so a platform name followed by options, such as
    // "offscreen:...", counts as well.
    if (qpa && (std::strncmp(qpa, "offscreen", 9) == 0 || std::strncmp(qpa, "minimal", 7) == 0))
        return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    // Created on the first box, so a run without messages needs no display. It lives outside the
    // callback because a failed copy shows two messages, and both boxes must share one application
    // object.
    std::unique_ptr<QApplication> app;
    setup::SetupRun run;
    run.environment = setup::ProcessEnvironment();
    run.setupFolder = setup::OwnProgramFolder();
    run.show = [&](const std::string& caption, const std::string& text) {
        // Printed before boxesWanted() is asked, so the text gets out even when no box follows.
        std::fprintf(stderr, "%s\n", text.c_str());
        if (!boxesWanted())
            return;
        if (!app)
            app = std::make_unique<QApplication>(argc, argv);
        QMessageBox::critical(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
    };
    return setup::SetupMain(run);
}
