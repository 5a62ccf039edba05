/*
 * Holds one process-wide sink for operation lines; installing another hands back the previous one,
 * so a caller can restore it afterwards.
 */
#include "device/operation_log.h"

#include "platform/log.h"

namespace {
OperationLogSink operationSink;
}

void AddOperationLogLine(const QString& line)
{
    if (operationSink)
        operationSink(line);
    else
        platform::logLine(QStringLiteral("operation: ") + line);
}

OperationLogSink SetOperationLogSink(OperationLogSink sink)
{
    OperationLogSink old = std::move(operationSink);
    operationSink = std::move(sink);
    return old;
}
