#pragma once
// A communication window that keeps its log lines, for the device operations run without
// a window (tests, fuzz targets).
#include "device/device_operations.h"

#include <QStringList>
#include <functional>

namespace devicetest {

class LogWindow final : public CommunicationWindow {
public:
    void ClearLog() override
    {
        lines.clear();
        ++clears;
    }
    void LogLine(const QString& line) override
    {
        lines << line;
        if (openBursts > 0)
            ++burstLines;
    }
    int LineCount() const override { return int(lines.size()); }
    void ReplaceLine(int row, const QString& line) override
    {
        if (row >= 0 && row < lines.size()) {
            replaced << line;
            lines[row] = line;
        }
    }
    void ProcessPendingMessages() override
    {
        ++pendingRuns;
        if (onPending)
            onPending();
    }
    void BeginLogBurst() override { ++openBursts; }
    void EndLogBurst() override
    {
        --openBursts;
        ++endedBursts;
    }
    void SetPollTimerEnabled(bool on) override { timer = on; }
    bool PollTimerEnabled() const override { return timer; }

    QStringList lines;
    QStringList replaced; // every replacement, in order
    int pendingRuns = 0;
    std::function<void()> onPending;
    bool timer = false;
    int clears = 0;
    int openBursts = 0;  // begun and not ended
    int endedBursts = 0;
    int burstLines = 0;  // lines logged inside a burst
};

} // namespace devicetest
