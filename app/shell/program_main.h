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

// The start's refusal of a program folder it cannot write (the configuration, the
// register, the data and the log live there), or where it cannot take its lock; the
// folder and the system's reason follow. Shown before any text of the language files.
inline constexpr char16_t kProgramFolderMessage[] =
    u"Do složky programu nelze zapisovat !\nThe program folder cannot be written !";
inline constexpr char16_t kNoLockMessage[] =
    u"Zámek programu nelze získat !\nThe program's lock cannot be taken !";

// Exit codes besides 0 (the main window closed).
inline constexpr int kExitStartFailed = 1;    // the language file is missing or unfit
inline constexpr int kExitAlreadyRunning = 2; // another copy runs with the same program folder
inline constexpr int kExitNoProgramFolder = 3; // the program folder cannot be written or locked

int ProgramMain(int argc, char** argv);
