#include "dialogs.h"

#include <cstdio>

namespace platform {
namespace {

int safeAnswer(std::uint16_t buttons)
{
    if (buttons == mbOK || buttons == 0)
        return mrOk;
    if (buttons & mbNo)
        return mrNo;
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbOK)
        return mrOk;
    return mrNone;
}

class HeadlessDialogs final : public UserDialogs {
public:
    int messageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t) override
    {
        std::fprintf(stderr, "[message %d] %s\n", kind, qPrintable(QString(text).replace('\n', " | ")));
        return safeAnswer(buttons);
    }
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString&) override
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
};

HeadlessDialogs headless;
UserDialogs* current = nullptr;

} // namespace

UserDialogs& dialogs() { return current ? *current : headless; }

void setDialogs(UserDialogs* d) { current = d; }

ScriptedDialogs::ScriptedDialogs() = default;
ScriptedDialogs::~ScriptedDialogs() = default;

ScriptedDialogs& ScriptedDialogs::answer(int modalResult)
{
    answers_.push_back({Queued::Message, modalResult});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInput(std::optional<QString> v)
{
    answers_.push_back({Queued::Input, std::move(v)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFile(std::optional<QString> v)
{
    answers_.push_back({Queued::File, std::move(v)});
    return *this;
}

std::optional<ScriptedDialogs::Queued> ScriptedDialogs::take(int sort)
{
    if (answers_.empty() || answers_.front().sort != sort)
        return std::nullopt;
    Queued q = std::move(answers_.front());
    answers_.pop_front();
    return q;
}

int ScriptedDialogs::messageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t)
{
    shown_.push_back({Shown::Message, text, kind, buttons, {}, {}});
    if (buttons == mbOK && autoOk_ && (answers_.empty() || answers_.front().sort != Queued::Message))
        return mrOk;
    if (auto q = take(Queued::Message))
        return std::get<int>(q->value);
    unexpected_ << QStringLiteral("message: ") + text;
    return safeAnswer(buttons);
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& caption, const QString& prompt, const QString& value)
{
    shown_.push_back({Shown::Input, caption, 0, 0, prompt, value});
    if (auto q = take(Queued::Input))
        return std::get<std::optional<QString>>(q->value);
    unexpected_ << QStringLiteral("input: ") + caption + QStringLiteral(" / ") + prompt;
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::openFileName(const FileDialogRequest& r)
{
    shown_.push_back({Shown::Open, r.caption, 0, 0, {}, r.fileName});
    if (auto q = take(Queued::File))
        return std::get<std::optional<QString>>(q->value);
    unexpected_ << QStringLiteral("open: ") + r.caption;
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::saveFileName(const FileDialogRequest& r)
{
    shown_.push_back({Shown::Save, r.caption, 0, 0, {}, r.fileName});
    if (auto q = take(Queued::File))
        return std::get<std::optional<QString>>(q->value);
    unexpected_ << QStringLiteral("save: ") + r.caption;
    return std::nullopt;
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
    answers_.clear();
    shown_.clear();
    unexpected_.clear();
}

} // namespace platform
