#pragma once
// The one seam through which the program asks the user anything: message boxes,
// input boxes, file dialogs and the printer set-up. The windowed program installs dialogs that show
// windows; tests install ScriptedDialogs, state the answers and read back what was asked.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace platform {

// Message kinds.
enum MsgKind : int { mkWarning = 0, mkError = 1, mkInformation = 2, mkConfirmation = 3, mkUser = 4 };

// Button set of a message box: bit n is button n.
enum MsgButton : std::uint16_t {
    mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16,
    mbRetry = 32, mbIgnore = 64, mbAll = 128, mbHelp = 256,
};
constexpr std::uint16_t mbYesNo = mbYes | mbNo;

// Modal results.
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
    mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8,
};

struct FileDialogRequest {
    QString caption;
    QString folder;     // initial folder
    QString fileName;   // proposed name
    QString filter;     // e.g. "Data files (*.db1 *.DB1)"
    QString defaultSuffix;
    // An open dialog that also takes the name of a file that does not exist yet (in a
    // folder that does): the caller creates it. Save dialogs always do.
    bool newFileAllowed = false;
    // A save dialog asks itself before a chosen file is replaced; false where the caller
    // asks its own question about an existing file.
    bool confirmOverwrite = true;
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // Shows text (lines separated by '\n') and returns the modal result.
    virtual int messageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t helpContext) = 0;
    // The edited value, or nothing when the user cancelled. storedLength > 0: the answer
    // goes into a stored text field of that many characters, and typing takes no more
    // than that, only characters code page 1250 holds; 0: a free answer.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value,
                                            int storedLength) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> openFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFileName(const FileDialogRequest& request) = 0;
    // The system's printer set-up over sharedPrinter() (platform/printer.h); true when
    // the user confirmed a choice.
    virtual bool printerSetup() = 0;
};

// The answer to a question that cannot be shown: OK to a plain message, else "No" or
// "Cancel", the choice that changes nothing (mrNone when the buttons offer neither).
int safeAnswer(std::uint16_t buttons);

// Dialogs in use. Without a window system nothing can be asked: the default answers
// OK to a plain message and the safe "No" or "Cancel" to everything else, and writes
// what it was asked to standard error.
UserDialogs& dialogs();
// Installs d (not owned); nullptr restores the default.
void setDialogs(UserDialogs* d);

// Answers given in advance. Each call takes the next answer; a call for which no
// answer of the right sort is queued fails the expectation: it is recorded in
// unexpected() and answered as the default dialogs would.
class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        enum Sort { Message, Input, Open, Save, PrinterSetup } sort;
        QString text;       // message text, or the caption of an input box / file dialog
        int kind = 0;
        std::uint16_t buttons = 0;
        QString prompt;     // input box prompt
        QString value;      // input box proposed value / file dialog proposed name
        bool newFileAllowed = false; // file dialog: a name of a new file is taken
        int storedLength = 0;        // input box: the length of the stored field, 0 free
        QString filter;              // file dialog: its filter
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    ScriptedDialogs& answer(int modalResult);              // next message box
    ScriptedDialogs& answerInput(std::optional<QString> v); // next input box
    ScriptedDialogs& answerFile(std::optional<QString> v);  // next open or save dialog
    ScriptedDialogs& answerPrinterSetup(bool confirmed);    // next printer set-up
    // Plain OK messages take mrOk without a queued answer when this is on (the default).
    void setAutoOk(bool on) { autoOk_ = on; }

    int messageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t helpContext) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value,
                                    int storedLength) override;
    std::optional<QString> openFileName(const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(const FileDialogRequest& request) override;
    bool printerSetup() override;

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList messages() const;  // texts of the message boxes, in order
    const QStringList& unexpected() const { return unexpected_; }
    bool allAnswersUsed() const { return answers_.empty(); }
    void clear();

private:
    // A message box answer is a modal result, the others a text or, when cancelled, none.
    struct Queued {
        enum { Message, Input, File, PrinterSetup } sort;
        int result = mrNone;
        bool cancelled = false;
        QString text;
    };
    bool nextIs(int sort) const;
    // The next answer's text when it is of this sort; otherwise what was asked goes
    // into unexpected() and the answer is nothing.
    std::optional<QString> takeText(int sort, const QString& asked);

    std::deque<Queued> answers_;
    std::vector<Shown> shown_;
    QStringList unexpected_;
    bool autoOk_ = true;
};

// Installs dialogs for the lifetime of the guard.
class ScopedDialogs {
public:
    explicit ScopedDialogs(UserDialogs& d) { setDialogs(&d); }
    ~ScopedDialogs() { setDialogs(nullptr); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;
};

} // namespace platform
