#pragma once
// What every fuzz target needs: a Qt core application made once, the log and the
// message boxes kept quiet, and a private temporary folder for the files an input
// becomes.
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace fuzzsupport {

// Dialogs that show nothing: a message gets the answer that changes nothing
// (platform::safeAnswer), an input box or a file dialog is cancelled (an open dialog may
// be given one answer). They count what was asked.
class QuietDialogs final : public platform::UserDialogs {
public:
    int messages = 0;
    int questions = 0; // input boxes, file dialogs, printer set-ups

    int messageBox(const QString&, int, std::uint16_t buttons, std::int32_t) override
    {
        ++messages;
        return platform::safeAnswer(buttons);
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, int) override
    {
        ++questions;
        return std::nullopt;
    }
    // The next open dialog's answer (taken once); none: cancelled.
    std::optional<QString> openFileAnswer;

    std::optional<QString> openFileName(const platform::FileDialogRequest&) override
    {
        ++questions;
        std::optional<QString> answer;
        answer.swap(openFileAnswer);
        return answer;
    }
    std::optional<QString> saveFileName(const platform::FileDialogRequest&) override
    {
        ++questions;
        return std::nullopt;
    }
    bool printerSetup() override
    {
        ++questions;
        return false;
    }
};

// Once, from LLVMFuzzerInitialize: a QCoreApplication on the offscreen platform, log
// lines dropped (OXA_FUZZ_LOG=1 keeps them on standard error), the quiet dialogs
// installed.
void Initialise(int* argc, char*** argv);

// True when OXA_FUZZ_LOG=1: the log goes to standard error and targets may tell what
// an input did.
bool Logging();

// The dialogs installed by Initialise.
QuietDialogs& Dialogs();

// A folder of its own below the temporary folder (/dev/shm when there is one, so that
// forced writes stay cheap), removed with everything in it when the guard goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending with '/'.
    const QString& path() const { return path_; }
    QString file(const QString& name) const { return path_ + name; }

private:
    QString path_;
};

// Writes bytes into path (created or replaced); aborts when that fails, since the
// target would then test nothing.
void WriteFile(const QString& path, QByteArrayView bytes);
// The bytes of path; empty for a missing file.
QByteArray ReadFile(const QString& path);

// An input that holds two files: [mode][n low][n high][first file: n bytes, n taken
// modulo what follows + 1][second file: the rest]. An input under 3 bytes or over 64 KiB
// gives none; the targets pass over it.
struct TwoFiles {
    std::uint8_t mode = 0;
    QByteArray first;
    QByteArray second;
};
std::optional<TwoFiles> SplitTwoFiles(const std::uint8_t* bytes, std::size_t size);

// The clock of the targets that store records: 20 March 2025, 09:00, moving only when
// a target moves it.
platform::FakeClock& FixedClock();

// Reports a broken property of the code under test and aborts, so that the fuzzer
// keeps the input.
[[noreturn]] void Fail(const char* what);
inline void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

} // namespace fuzzsupport
