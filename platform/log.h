#pragma once
// The program's log: one line per event that a user or a supporter may need later
// (why a port could not be opened, why a file was refused). Lines go to standard
// error and, once a file is set, are appended to it.
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Appends every line to path from now on; a file above 1 MiB is first moved to path.old.
void setLogFile(const QString& path);
void logLine(const QString& line);
// The file the log is appended to; empty before setLogFile.
QString logFile();

// Tests read the log through a sink; returns the previous one.
using LogSink = std::function<void(const QString&)>;
LogSink setLogSink(LogSink sink);

} // namespace platform
