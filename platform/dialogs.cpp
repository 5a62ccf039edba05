/*
 * Decides who answers the program's questions and supplies two answerers that need no window.
 * Requests go through dialogs(), which returns the installed object or, when none is installed, a
 * fallback that logs to standard error and gives the cautious answer. The scripted variant records
 * each request first and then looks at the front of a single answer queue shared by all sorts of
 * question, so answers must be queued in the order the questions will come.
 */
#include "dialogs.h"

#include <cstdio>

namespace platform {
namespace {

class HeadlessDialogs final : public UserDialogs {
public:
    int messageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t) override
    {
        // The replacement works on a copy, since text is const, and keeps a message of several
        // lines on one log line.
        std::fprintf(stderr, "[message %d] %s\n", kind, qPrintable(QString(text).replace('\n', " | ")));
        return safeAnswer(buttons);
    }
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString&, int) override
    {
        std::fprintf(stderr, "[input] %s: %s (cancelled)\n", qPrintable(caption), qPrintable(prompt));
        return std::nullopt;
    }
    std::optional<QString> openFileName(const FileDialogRequest& r) override
    {
        std::fprintf(stderr, "[open] %s (cancelled)\n", qPrintable(r.caption));
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const FileDialogRequest& r) override
    {
        std::fprintf(stderr, "[save] %s (cancelled)\n", qPrintable(r.caption));
        return std::nullopt;
    }
    bool printerSetup() override
    {
        std::fprintf(stderr, "[printer set-up] (cancelled)\n");
        return false;
    }
};

HeadlessDialogs headless;
UserDialogs* current = nullptr;

} // namespace

// The order of the tests is the rule: No wins over Cancel, and both win over OK. So mbYesNo (3)
// gives mrNo, mbOK with mbCancel (12) gives mrCancel, and mbRetry with mbIgnore (96) gives mrNone.
int safeAnswer(std::uint16_t buttons)
{
    if (buttons & mbNo)
        return mrNo;
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbOK || buttons == 0)
        return mrOk;
    return mrNone;
}

UserDialogs& dialogs() { return current ? *current : headless; }

void setDialogs(UserDialogs* d) { current = d; }

ScriptedDialogs::ScriptedDialogs() = default;
ScriptedDialogs::~ScriptedDialogs() = default;

ScriptedDialogs& ScriptedDialogs::answer(int modalResult)
{
    answers_.push_back({Queued::Message, modalResult, false, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInput(std::optional<QString> v)
{
    // A missing value is queued as cancelled, which keeps it distinct from an empty text given as
    // the answer.
    answers_.push_back({Queued::Input, mrNone, !v, v.value_or(QString())});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFile(std::optional<QString> v)
{
    answers_.push_back({Queued::File, mrNone, !v, v.value_or(QString())});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPrinterSetup(bool confirmed)
{
    answers_.push_back({Queued::PrinterSetup, confirmed ? mrOk : mrCancel, !confirmed, {}});
    return *this;
}

bool ScriptedDialogs::nextIs(int sort) const { return !answers_.empty() && answers_.front().sort == sort; }

std::optional<QString> ScriptedDialogs::takeText(int sort, const QString& asked)
{
    // An answer of another sort stays at the front, so it blocks everything queued behind it until
    // a question of its own sort takes it.
    if (!nextIs(sort)) {
        unexpected_ << asked;
        return std::nullopt;
    }
    const Queued q = answers_.front();
    answers_.pop_front();
    if (q.cancelled)
        return std::nullopt;
    return q.text;
}

int ScriptedDialogs::messageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t)
{
    shown_.push_back({Shown::Message, text, kind, buttons, {}, {}});
    // A queued message answer is used before the automatic OK, so a plain OK message also consumes
    // one when it is in front. The result is returned without comparing it with buttons.
    if (!nextIs(Queued::Message)) {
        if (buttons == mbOK && autoOk_)
            return mrOk;
        unexpected_ << QStringLiteral("message: ") + text;
        return safeAnswer(buttons);
    }
    const int result = answers_.front().result;
    answers_.pop_front();
    return result;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& caption, const QString& prompt, const QString& value,
                                                 int storedLength)
{
    shown_.push_back({Shown::Input, caption, 0, 0, prompt, value, false, storedLength});
    return takeText(Queued::Input, QStringLiteral("input: ") + caption + QStringLiteral(" / ") + prompt);
}

std::optional<QString> ScriptedDialogs::openFileName(const FileDialogRequest& r)
{
    shown_.push_back({Shown::Open, r.caption, 0, 0, {}, r.fileName, r.newFileAllowed, 0, r.filter});
    return takeText(Queued::File, QStringLiteral("open: ") + r.caption);
}

std::optional<QString> ScriptedDialogs::saveFileName(const FileDialogRequest& r)
{
    shown_.push_back({Shown::Save, r.caption, 0, 0, {}, r.fileName, true, 0, r.filter});
    return takeText(Queued::File, QStringLiteral("save: ") + r.caption);
}

bool ScriptedDialogs::printerSetup()
{
    shown_.push_back({Shown::PrinterSetup, {}, 0, 0, {}, {}});
    // A confirmed set-up carries an empty text, which still counts as a value; only a cancelled or
    // unexpected one yields false.
    return takeText(Queued::PrinterSetup, QStringLiteral("printer set-up")).has_value();
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const auto& s : shown_)
        if (s.sort == Shown::Message)
            out << s.text;
    return out;
}

void ScriptedDialogs::clear()
{
    // The autoOk_ setting survives a clear.
    answers_.clear();
    shown_.clear();
    unexpected_.clear();
}

} // namespace platform
