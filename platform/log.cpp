/*
 * Sends a log line either to an installed sink alone or, with a time stamp, to standard error and
 * the log file. The file is opened anew for each line.
 */
#include "log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace platform {
namespace {
QString logPath;
LogSink sink;
} // namespace

void setLogFile(const QString& path)
{
    // A log that has grown past its limit starts afresh; the previous one is kept once.
    constexpr qint64 limit = 1024 * 1024;
    // Size is checked here only, not as lines are added. A missing file counts as size 0 and stays
    // under the limit.
    if (!path.isEmpty() && QFileInfo(path).size() > limit) {
        // QFile::rename refuses an existing target, so the older copy must go first.
        QFile::remove(path + QStringLiteral(".old"));
        QFile::rename(path, path + QStringLiteral(".old"));
    }
    logPath = path;
}

QString logFile() { return logPath; }

void logLine(const QString& line)
{
    if (sink) {
        sink(line);
        return;
    }
    const QString stamped = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line;
    std::fprintf(stderr, "%s\n", qPrintable(stamped));
    if (!logPath.isEmpty()) {
        QFile f(logPath);
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((stamped + QLatin1Char('\n')).toUtf8());
    }
}

LogSink setLogSink(LogSink s)
{
    LogSink old = std::move(sink);
    sink = std::move(s);
    return old;
}

} // namespace platform
