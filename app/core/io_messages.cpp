#include "core/io_messages.h"

#include "core/language_texts.h"
#include "core/message_box.h"
#include "platform/cp1250.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "platform/typed_file.h"

QString VisiblePath(const QString& path)
{
    QString out;
    for (QChar c : path) {
        // A line feed in a path becomes \x0a, two hex digits filled with a zero, so the path stays
        // on one line.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString IoResultReason(int ioResult)
{
    using namespace platform;
    switch (ioResult) {
    case ioOk: return {};
    case ioFileNotFound: return lt(22);
    case ioPathNotFound: return lt(23);
    case ioTooManyOpenFiles: return lt(24);
    case ioAccessDenied: return lt(25);
    case ioInvalidHandle:
    case ioFileNotOpen: return lt(26);
    case ioReadBeyondEnd: return lt(27);
    case ioDiskWriteError: return lt(28);
    case ioInvalidName: return lt(29);
    case ioLinkRefused: return lt(1510);
    default: return lt(30) + QLatin1Char(' ') + QString::number(ioResult);
    }
}

QString LogPointerLine()
{
    const QString log = platform::logFile();
    return log.isEmpty() ? QString() : lt(21) + QLatin1Char(' ') + log;
}

QString FileFailureMessage(const QString& head, const QString& path, const QString& reason)
{
    QString text = head + QLatin1Char(' ') + VisiblePath(path);
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    const QString log = LogPointerLine();
    if (!log.isEmpty())
        text += QLatin1Char('\n') + log;
    return text;
}

QString FileFailureMessage(const QString& head, const QString& path, int ioResult)
{
    return FileFailureMessage(head, path, IoResultReason(ioResult));
}

bool RefuseUnstorablePath(const QString& path)
{
    if (platform::fitsCp1250(path))
        return false;
    platform::logLine(QStringLiteral("%1 refused: the configuration file's code page 1250 cannot hold its path")
                          .arg(VisiblePath(path)));
    ShowMessageBox(lt(31) + QLatin1Char(' ') + VisiblePath(path), platform::mkWarning, platform::mbOK);
    return true;
}
