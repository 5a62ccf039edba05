// The windows while an operation holds the program: what changes is painted, in the middle
// of an exchange too, and nothing else of the event queue runs (no input, no timers, no
// queued calls) until the operation is over.
#include "device/frame_exchange.h"
#include "device/ovlcom1.h"
#include "platform/busy.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "scripted_device.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

class Counting : public QWidget {
public:
    int paints = 0;
    int paintsWhileBusy = 0;
    int keys = 0;
    bool busy = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        if (busy)
            ++paintsWhileBusy;
    }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class PaintWhileBusyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w_.resize(200, 100);
        w_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w_));
        QCoreApplication::processEvents();
        w_.paints = 0;
    }
    // The pump paints at most every 15 ms; the next call after this one does.
    static void letThePumpRun() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

    Counting w_;
};

TEST_F(PaintWhileBusyTest, OnlyPaintingRunsAndTheRestWaitsForTheEventLoop)
{
    int timeouts = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++timeouts; });
    timer.start();
    bool queuedCallRan = false;
    QMetaObject::invokeMethod(&w_, [&] { queuedCallRan = true; }, Qt::QueuedConnection);
    QCoreApplication::postEvent(&w_, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    w_.update();

    letThePumpRun();
    platform::PaintPendingWindows();
    EXPECT_GE(w_.paints, 1);
    EXPECT_EQ(timeouts, 0);
    EXPECT_FALSE(queuedCallRan);
    EXPECT_EQ(w_.keys, 0);

    // Nothing was lost: the event loop runs it all afterwards.
    QCoreApplication::processEvents();
    EXPECT_TRUE(queuedCallRan);
    EXPECT_EQ(w_.keys, 1);
}

TEST_F(PaintWhileBusyTest, AnExchangeThatWaitsForTheDevicePaintsWhatChanged)
{
    platform::FakeClock clock;
    clock.setAutoStep(1);
    platform::ScopedClock useClock(clock);
    auto device = std::make_shared<testsupport::ScriptedDevice>();
    const platform::SerialOpener old = platform::setSerialOpener([device](const QString&, const QString&, int& result) {
        result = 0;
        return std::make_unique<testsupport::Forward>(device);
    });
    std::int16_t port = -1;
    ASSERT_TRUE(OpenSerialPort(port, 1, LinkBaudRate));
    // The window changes as the frame goes out; the answer takes 50 ms.
    device->onWrite = [this](testsupport::ScriptedDevice& d, int) {
        w_.update();
        d.queueAfter(50, {AnswerAccepted});
    };
    FrameBytes frame{};
    frame[0] = 1;
    frame[1] = 8;
    letThePumpRun();
    w_.busy = true;
    const std::int16_t result = ExchangeFrame(port, frame, FrameWithAnswer);
    w_.busy = false;
    CloseSerialPort(port);
    platform::setSerialOpener(old);
    EXPECT_EQ(result, ExchangeOk);
    EXPECT_GE(w_.paintsWhileBusy, 1);
}

TEST_F(PaintWhileBusyTest, TheBusyCursorCoversTheWindowsShownAndOnlyForItsTime)
{
    QWindow* window = w_.windowHandle();
    ASSERT_NE(window, nullptr);
    const Qt::CursorShape before = window->cursor().shape();
    {
        platform::BusyCursor busy;
        EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
        // A question asked meanwhile has its normal cursor.
        QWidget question;
        question.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
        EXPECT_NE(question.windowHandle()->cursor().shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(window->cursor().shape(), before);
}

} // namespace
