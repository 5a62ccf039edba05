#pragma once
// The installer bootstrap's main block: expands the installer and its settings from the
// distribution folder into a private folder and starts the installer there.
#include <functional>
#include <string>
#include <vector>

namespace setup {

// Exit codes.
inline constexpr int kExitStarted = 0;
inline constexpr int kExitCopyFailed = 1;
inline constexpr int kExitStartFailed = 2;

// How the user is told (standard error, and a message box where a display is).
using ShowMessage = std::function<void(const std::string& caption, const std::string& text)>;

struct SetupRun {
    std::vector<std::string> environment;
    std::string setupFolder;            // the folder of the program file, ending with '/'
    ShowMessage show;
};

int SetupMain(const SetupRun& run);

// The folder of the running program file, ending with '/'.
std::string OwnProgramFolder();

} // namespace setup
