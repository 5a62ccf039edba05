#pragma once
// The log of the device or reader operation that runs: one line per step, in the words
// of the numbered texts. The command methods of ovlcom1 return their lines; the
// operations add them here, and the communication window shows them as they come by
// installing its sink. Without a sink the lines go to the program's log.
#include <QString>
#include <functional>

using OperationLogSink = std::function<void(const QString& line)>;

void AddOperationLogLine(const QString& line);
// Installs a sink (an empty one restores the default); returns the previous one.
OperationLogSink SetOperationLogSink(OperationLogSink sink);
