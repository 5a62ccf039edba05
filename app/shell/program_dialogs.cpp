#include "shell/program_dialogs.h"

#include "platform/log.h"
#include "platform/printer.h"
#include "core/app_context.h"
#include "shell/md_dialog.h"
#include "core/message_layout.h"
#include "core/typed_text_field.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QPrintDialog>
#include <QPrinter>

using namespace platform;

namespace {

// Looked up anew for each dialog, since the active window changes; with none active the result is
// null and the dialog has no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

} // namespace

int ProgramDialogs::standardMessageBox(const QString& text, int kind, std::uint16_t buttons)
{
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                              QMessageBox::Question, QMessageBox::NoIcon};
    const auto title = MessageTitle(kind, false);
    QMessageBox box(kind >= 0 && kind <= 4 ? icons[kind] : QMessageBox::NoIcon, title.value_or(QString()), text,
                    QMessageBox::NoButton, dialogParent());
    static const struct {
        std::uint16_t bit;
        QMessageBox::StandardButton button;
        int result;
    } map[] = {{mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
               {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
               {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
               {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
               {mbHelp, QMessageBox::Help, mrNone}};
    // Return presses the first button, Escape gives the cancelling one, as in TMD.
    const int escape = MessageEscapeResult(buttons);
    QAbstractButton* first = nullptr;
    for (const auto& m : map)
        if (buttons & m.bit) {
            QPushButton* b = box.addButton(m.button);
            if (!first) {
                first = b;
                box.setDefaultButton(b);
            }
            if (m.result == escape)
                box.setEscapeButton(b);
        }
    if (buttons == 0) {
        box.setDefaultButton(box.addButton(QMessageBox::Ok));
        box.setEscapeButton(box.defaultButton());
    }
    const int chosen = box.exec();
    for (const auto& m : map)
        if (chosen == m.button)
            return m.result;
    return escape;
}

int ProgramDialogs::messageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t helpContext)
{
    if (ctx_.quitRequested) {
        // Line breaks become " | ", so a message of several lines stays on one line of the log.
        logLine(QStringLiteral("Message not shown, the program is ending: ") + QString(text).replace('\n', " | "));
        return safeAnswer(buttons);
    }
    // ProgramMain sets MD only after the main window has been constructed, so messages during that
    // construction take the standard box.
    if (!ctx_.windows.MD)
        return standardMessageBox(text, kind, buttons);
    return ctx_.windows.MD->Show(text, kind, buttons, helpContext);
}

std::optional<QString> ProgramDialogs::inputBox(const QString& caption, const QString& prompt, const QString& value,
                                                int storedLength)
{
    if (ctx_.quitRequested)
        return std::nullopt;
    QInputDialog d(dialogParent());
    d.setWindowTitle(caption);
    d.setLabelText(prompt);
    d.setInputMode(QInputDialog::TextInput);
    d.setTextValue(value);
    if (storedLength > 0)
        if (auto* line = d.findChild<QLineEdit*>())
            LimitToStoredField(line, storedLength);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.textValue();
}

namespace {

// The dialog's list gives its size, type and date columns their texts' widths as the
// folder is read (the name takes the rest), and the places beside it are as wide as
// their names, so no "Počítač" or date is cut short.
void ShowFileListWhole(QFileDialog& d)
{
    if (auto* list = d.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    if (auto* places = d.findChild<QListView*>(QStringLiteral("sidebar")))
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth() + 4);
}

} // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const FileDialogRequest& r, bool save)
{
    auto dialog = std::make_unique<QFileDialog>(parent, r.caption, r.folder, r.filter);
    QFileDialog& d = *dialog;
    if (save || r.newFileAllowed) {
        // A file that may be new is chosen in a save-style dialog, where every system's
        // dialog takes a typed name; choosing an existing data file overwrites nothing,
        // so it asks nothing, and its button and title say that it opens.
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        if (!save) {
            d.setOption(QFileDialog::DontConfirmOverwrite);
            d.setLabelText(QFileDialog::Accept, QFileDialog::tr("&Open"));
            if (r.caption.isEmpty())
                d.setWindowTitle(QFileDialog::tr("Open"));
            // The save-style button keeps the picture of saving under its new word.
            if (auto* box = d.findChild<QDialogButtonBox*>())
                if (QPushButton* accept = box->button(QDialogButtonBox::Save))
                    accept->setIcon(d.style()->standardIcon(QStyle::SP_DialogOpenButton));
        }
    } else {
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::ExistingFile);
    }
    // Patterns match names in any letter case: "*.dtx" lists A.DTX and b.Dtx too.
    d.setFilter(d.filter() & ~QDir::CaseSensitive);
    ShowFileListWhole(d);
    if (!r.defaultSuffix.isEmpty())
        d.setDefaultSuffix(r.defaultSuffix);
    if (save && !r.confirmOverwrite)
        d.setOption(QFileDialog::DontConfirmOverwrite);
    // A proposed name with wildcards ("*.db1") is a filter, which the filter gives.
    if (!r.fileName.isEmpty() && !r.fileName.contains(QLatin1Char('*')) && !r.fileName.contains(QLatin1Char('?')))
        d.selectFile(r.fileName);
    return dialog;
}

std::optional<QString> ProgramDialogs::fileDialog(const FileDialogRequest& r, bool save)
{
    if (ctx_.quitRequested)
        return std::nullopt;
    const std::unique_ptr<QFileDialog> d = MakeFileDialog(dialogParent(), r, save);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty())
        return std::nullopt;
    return d->selectedFiles().front();
}

std::optional<QString> ProgramDialogs::openFileName(const FileDialogRequest& r) { return fileDialog(r, false); }
std::optional<QString> ProgramDialogs::saveFileName(const FileDialogRequest& r) { return fileDialog(r, true); }

bool ProgramDialogs::printerSetup()
{
    if (ctx_.quitRequested)
        return false;
    // The dialog works on the shared printer itself, so accepted settings stay in it for later
    // printing. The options switched off below leave out choices that belong to a single print
    // job.
    QPrintDialog d(&platform::sharedPrinter(), dialogParent());
    d.setOption(QAbstractPrintDialog::PrintToFile, false);
    d.setOption(QAbstractPrintDialog::PrintSelection, false);
    d.setOption(QAbstractPrintDialog::PrintPageRange, false);
    d.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return d.exec() == QDialog::Accepted;
}
