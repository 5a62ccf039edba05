/*
 * Hands a text or picture to an installed sink if there is one, otherwise to the desktop
 * clipboard, and otherwise only logs that it went nowhere. Texts and pictures have separate sinks.
 */
#include "platform/clipboard.h"

#include "platform/log.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

namespace {
ClipboardSink& sink()
{
    // Built on first use, so a sink can be set even during static initialisation elsewhere.
    static ClipboardSink s;
    return s;
}
ClipboardImageSink& imageSink()
{
    static ClipboardImageSink s;
    return s;
}
} // namespace

void setClipboardText(const QString& text)
{
    if (sink()) {
        sink()(text);
        return;
    }
    // The cast fails for a console application and for no application at all;
    // QGuiApplication::clipboard() needs the GUI one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->setText(text);
        return;
    }
    logLine(QStringLiteral("No desktop: \"%1\" was not put on the clipboard").arg(text));
}

ClipboardSink setClipboardSink(ClipboardSink s)
{
    ClipboardSink old = std::move(sink());
    // A moved-from function has no defined content, so it is assigned at once.
    sink() = std::move(s);
    return old;
}

void setClipboardImage(const QImage& image)
{
    if (imageSink()) {
        imageSink()(image);
        return;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->setImage(image);
        return;
    }
    logLine(QStringLiteral("No desktop: a picture of %1 x %2 was not put on the clipboard").arg(image.width()).arg(image.height()));
}

ClipboardImageSink setClipboardImageSink(ClipboardImageSink s)
{
    ClipboardImageSink old = std::move(imageSink());
    imageSink() = std::move(s);
    return old;
}

} // namespace platform
