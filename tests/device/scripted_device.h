#pragma once
// A serial device played by the test behind the real port layer: it records what is
// written, hands out queued input, and produces what a pseudo-terminal cannot (short
// writes, a queue that never drains, line errors, notifications without a byte).
#include "platform/clock.h"
#include "platform/serial_port.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using ScriptBytes = std::vector<std::uint8_t>;

class ScriptedDevice : public platform::SerialDevice {
public:
    std::deque<std::uint8_t> input;
    std::vector<std::string> calls; // "W" write, "FT"/"FR" flush of the transmit/receive queue
    std::vector<ScriptBytes> writes;
    // Called after every write, with the count of writes so far.
    std::function<void(ScriptedDevice&, int)> onWrite;
    bool drains = true;
    std::uint16_t lineErrors = 0;
    int phantoms = 0;        // receive notifications that bring no byte, still to come
    int errorAfterReads = -1; // line errors (overrun) appear after this many reads
    int reads = 0;
    int writeLimit = -1;      // bytes a write takes at most (-1: all)

    bool getState(platform::CommState& s) override
    {
        s = state_;
        return true;
    }
    bool setState(const platform::CommState& s) override
    {
        state_ = s;
        return true;
    }
    int write(const std::uint8_t* bytes, int count) override
    {
        if (writeLimit >= 0)
            count = std::min(count, writeLimit);
        calls.push_back("W");
        writes.emplace_back(bytes, bytes + count);
        if (onWrite)
            onWrite(*this, int(writes.size()));
        return count;
    }
    int read(std::uint8_t* bytes, int count) override
    {
        arrive();
        if (++reads == errorAfterReads)
            lineErrors |= platform::ceOverrun;
        if (input.empty()) {
            if (phantoms > 0)
                --phantoms;
            return 0;
        }
        int n = 0;
        while (n < count && !input.empty()) {
            bytes[n++] = input.front();
            input.pop_front();
        }
        return n;
    }
    int available() override
    {
        arrive();
        return int(input.size()) + (phantoms > 0 ? 1 : 0);
    }
    int outputPending() override { return drains ? 0 : 1; }
    void waitInput(std::uint32_t ms) override { platform::appClock().sleepMs(ms); }
    bool flush(int queue) override
    {
        calls.push_back(queue == platform::cqTransmit ? "FT" : "FR");
        if (queue == platform::cqReceive)
            input.clear();
        return true;
    }
    std::uint16_t takeLineErrors() override
    {
        const std::uint16_t w = lineErrors;
        lineErrors = 0;
        return w;
    }
    bool setDtr(bool) override { return true; }
    QString lastError() const override { return {}; }

    void queue(const ScriptBytes& bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }
    // Bytes that arrive once ms milliseconds of the application clock have passed.
    void queueAfter(std::uint32_t ms, const ScriptBytes& bytes)
    {
        later_.push_back({platform::appClock().tickCount() + ms, bytes});
    }

private:
    void arrive()
    {
        const std::uint32_t now = platform::appClock().tickCount();
        while (!later_.empty() && std::int32_t(now - later_.front().first) >= 0) {
            queue(later_.front().second);
            later_.pop_front();
        }
    }

    std::deque<std::pair<std::uint32_t, ScriptBytes>> later_;
    platform::CommState state_;
};

// The port layer owns what the opener gives it; the test keeps the script.
class Forward : public platform::SerialDevice {
public:
    explicit Forward(std::shared_ptr<ScriptedDevice> d) : d_(std::move(d)) {}
    bool getState(platform::CommState& s) override { return d_->getState(s); }
    bool setState(const platform::CommState& s) override { return d_->setState(s); }
    int write(const std::uint8_t* b, int n) override { return d_->write(b, n); }
    int read(std::uint8_t* b, int n) override { return d_->read(b, n); }
    int available() override { return d_->available(); }
    int outputPending() override { return d_->outputPending(); }
    void waitInput(std::uint32_t ms) override { d_->waitInput(ms); }
    bool flush(int q) override { return d_->flush(q); }
    std::uint16_t takeLineErrors() override { return d_->takeLineErrors(); }
    bool setDtr(bool on) override { return d_->setDtr(on); }
    QString lastError() const override { return d_->lastError(); }

private:
    std::shared_ptr<ScriptedDevice> d_;
};


} // namespace testsupport
