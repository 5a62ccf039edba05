#pragma once
// Tests of the device link run the program's code through the real port layer on
// pseudo-terminals, with simulated devices answering on the other side. Time-outs are
// shrunk by one factor; texts are "T<n>" so that messages show their text numbers.
#include "device/device_timing.h"
#include "device/ovlcom1.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "platform/serial_port.h"
#include "core/language_texts.h"
#include "support/numbered_texts.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <memory>

class DeviceTest : public ::testing::Test {
protected:
    // Time-outs at a fifth: answer 400 ms, length byte 200 ms, body 300 ms.
    static constexpr double Factor = 0.2;

    void SetUp() override
    {
        testsupport::useNumberedTexts();
        oldSink_ = platform::setLogSink([this](const QString& line) { log_ << line; });
    }

    void TearDown() override
    {
        EndSerialLink();
        platform::setSerialPortPath(QStringLiteral("COM1"), {});
        platform::setSerialPortPath(QStringLiteral("COM2"), {});
        platform::setLogSink(oldSink_);
        languageTexts().SetLines({});
    }

    // A simulated device answering on a new pseudo-terminal named by the port setting.
    oxasim::Simulator& device(const QString& port, oxasim::DeviceState state = oxasim::DeviceState::ammeter(1234))
    {
        sims_.push_back(std::make_unique<oxasim::Simulator>(std::move(state)));
        oxasim::Simulator& sim = *sims_.back();
        std::string error;
        EXPECT_TRUE(sim.start(&error)) << error;
        platform::setSerialPortPath(port, QString::fromStdString(sim.path()));
        return sim;
    }

    // A port name that leads nowhere.
    void absent(const QString& port) { platform::setSerialPortPath(port, QStringLiteral("/nonexistent/oxa-tty")); }

    static oxasim::Fault fault(oxasim::Fault::Kind kind, int times = 1)
    {
        oxasim::Fault f;
        f.kind = kind;
        f.times = times;
        return f;
    }
    static oxasim::Fault answer(std::uint8_t byte, int times = 1)
    {
        oxasim::Fault f = fault(oxasim::Fault::AnswerByte, times);
        f.byte = byte;
        return f;
    }

    // The kinds of what a device received, as letters: F frame, B bad frame, O lone "O",
    // Z zero run, I incomplete frame.
    static std::string receivedSorts(const oxasim::Simulator& sim)
    {
        std::string s;
        for (const oxasim::Received& r : sim.received())
            s += "FBOZI"[r.sort];
        return s;
    }

    platform::ScriptedDialogs dialogs_;
    platform::ScopedDialogs useDialogs_{dialogs_};
    ScopedDeviceTimeFactor fast_{Factor};
    QStringList log_;
    std::deque<std::unique_ptr<oxasim::Simulator>> sims_;

private:
    platform::LogSink oldSink_;
};
