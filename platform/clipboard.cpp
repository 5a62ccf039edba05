#include "platform/clipboard.h"

#include "platform/log.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

namespace {
ClipboardSink& sink()
{
    static ClipboardSink s;
    return s;
}
} // namespace

void setClipboardText(const QString& text)
{
    if (sink()) {
        sink()(text);
        return;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->setText(text);
        return;
    }
    logLine(QStringLiteral("No desktop: \"%1\" was not put on the clipboard").arg(text));
}

ClipboardSink setClipboardSink(ClipboardSink s)
{
    ClipboardSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

} // namespace platform
