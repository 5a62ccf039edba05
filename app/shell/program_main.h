#pragma once
// The program block: refuses a second running copy, creates the long-lived windows in
// their order and runs the message loop until the main window closes.

// The environment variable that, set to "stderr", keeps every question off the screen:
// messages are written to standard error and answered with OK, "No" or "Cancel" (for
// unattended runs and tests).
inline constexpr char kDialogsVariable[] = "OXA_DIALOGS";

// The single-instance message.
inline constexpr char16_t kAlreadyRunningMessage[] =
    u"Program TAVRAWIN je već pokrenut !\nNije ga moguće višekratno pokretati.";

// Exit codes besides 0 (the main window closed).
inline constexpr int kExitStartFailed = 1;    // the language file is missing or unfit
inline constexpr int kExitAlreadyRunning = 2; // another copy runs with the same program folder

int ProgramMain(int argc, char** argv);
