#pragma once
// The program's answer to every question it asks: message boxes in its own message
// window TMD once that exists (the system's standard box before), input boxes and file
// dialogs and the printer set-up of the window system. Once the program is ending, nothing more is shown: the
// questions are written to the log and get their safe answers.
#include "platform/dialogs.h"

#include <memory>

struct AppContext;
class QFileDialog;
class QWidget;

// The file dialog of request: title, folder, filter (names matched in any letter case),
// the kind of dialog and its button; an open dialog that takes a new name stays an open
// one in its title and button.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const platform::FileDialogRequest& request, bool save);

class ProgramDialogs final : public platform::UserDialogs {
public:
    explicit ProgramDialogs(AppContext& ctx) : ctx_(ctx) {}

    int messageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t helpContext) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value,
                                    int storedLength) override;
    std::optional<QString> openFileName(const platform::FileDialogRequest& request) override;
    std::optional<QString> saveFileName(const platform::FileDialogRequest& request) override;
    bool printerSetup() override;

    // The system's standard message box, used before TMD exists.
    static int standardMessageBox(const QString& text, int kind, std::uint16_t buttons);

private:
    std::optional<QString> fileDialog(const platform::FileDialogRequest& request, bool save);

    AppContext& ctx_;
};
