/*
 * Runs DeviceOperations from end to end in a test. SetUp sends the program log and clipboard into
 * lists and prepares the 2025 row of the time table; the test then starts a simulated device,
 * calls ops and checks the window w, the stored records and the frames the device received.
 * device() has to come before an operation that needs COM1, since it points that port at the
 * simulator. TearDown fails a test whose dialogs met an unexpected question, then undoes the
 * redirections.
 */
#pragma once
// The device operations against simulated ammeters on pseudo-terminals, with a program
// context of temporary folders (store_context.h), the real time table in the program
// folder, and a communication window that keeps its log.
#include "device/device_operations.h"
#include "device/device_timing.h"
#include "device/ovlcom1.h"
#include "device/time_table.h"
#include "device/time_table_checks.h"
#include "image_builder.h"
#include "log_window.h"
#include "platform/clipboard.h"
#include "platform/log.h"
#include "platform/serial_port.h"
#include "sim/simulator.h"
#include "store_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <thread>

namespace devicetest {

// Opens nothing: the Show methods note the page and return at once, and the operation then reads
// the values the test set beforehand.
class FakeEntryWindow final : public DeviceEntryWindow {
public:
    void ShowClockPageModal() override { shown << QStringLiteral("clock"); }
    void ShowPrimaryPageModal() override { shown << QStringLiteral("primary"); }
    bool ClockSetFlag() const override { return clockSet; }
    bool NewPrimaryRequested() const override { return newPrimary; }
    int NewPrimaryCurrent() const override { return primary; }

    QStringList shown;
    bool clockSet = false;
    bool newPrimary = false;
    int primary = 100;
};

// The image frames a simulated ammeter serves for these blocks: frame b carries block b's
// bytes 1..128.
inline std::array<oxasim::Bytes, 4> framesOf(const imagetest::ImageBuilder& b)
{
    std::array<oxasim::Bytes, 4> frames;
    for (int k = 0; k < 4; ++k) {
        const ImageBlock& block = b.blocks[std::size_t(k)];
        frames[std::size_t(k)] = oxasim::imageFrame(oxasim::Bytes(block.begin() + 1, block.begin() + 129));
    }
    return frames;
}

class OperationsTest : public ::testing::Test {
protected:
    static constexpr double Factor = 0.2;

    void SetUp() override
    {
        // The sinks capture this, so TearDown must restore the old ones before the fixture is
        // destroyed.
        oldLog_ = platform::setLogSink([this](const QString& line) { programLog << line; });
        oldClipboard_ = platform::setClipboardSink([this](const QString& t) { clipboard << t; });
        table.OpenDstTable();
        setYearRow(2025, QDate(2025, 12, 1), QStringLiteral("T799"));
        s.dialogs.clear();
    }
    void TearDown() override
    {
        // Every question of the test had its answer.
        EXPECT_TRUE(s.dialogs.unexpected().isEmpty()) << s.dialogs.unexpected().join(QLatin1Char('|')).toStdString();
        // ops goes first, while all it points to still exists; the sinks go last, so lines logged
        // by the steps before still land in programLog.
        ops.reset();
        EndSerialLink();
        platform::setSerialPortPath(QStringLiteral("COM1"), {});
        platform::setSerialPortPath(QStringLiteral("COM2"), {});
        platform::setClipboardSink(oldClipboard_);
        platform::setLogSink(oldLog_);
    }

    // The row of a year: its daily-diagram date and PC time ("" leaves them empty).
    void setYearRow(int year, const QDate& diagramDate, const QString& pcTime)
    {
        // The year must already have a row. A failed ASSERT leaves only this helper, not the test.
        platform::Table& t = table.table();
        ASSERT_TRUE(t.findKey({year}));
        ASSERT_TRUE(t.edit());
        t.setValue(dstfield::DiagramDate, diagramDate.isValid() ? QVariant(diagramDate) : QVariant());
        t.setValue(dstfield::PcTime, pcTime.isEmpty() ? QVariant() : QVariant(pcTime));
        ASSERT_TRUE(t.post()) << t.errorText().toStdString();
    }

    // A simulated device behind COM1; COM2 leads nowhere.
    oxasim::Simulator& device(oxasim::DeviceState state)
    {
        state.clockRuns = false;
        // A later call points COM1 at the new device, but earlier simulators live on here, so
        // references to them stay valid.
        sims_.push_back(std::make_unique<oxasim::Simulator>(std::move(state)));
        oxasim::Simulator& sim = *sims_.back();
        std::string error;
        EXPECT_TRUE(sim.start(&error)) << error;
        platform::setSerialPortPath(QStringLiteral("COM1"), QString::fromStdString(sim.path()));
        platform::setSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/nonexistent/oxa-tty"));
        return sim;
    }
    oxasim::Simulator& ammeter(std::uint32_t serial, const imagetest::ImageBuilder* image = nullptr)
    {
        // Without an image the ammeter keeps its default one. The frames are copied, so later
        // changes to the builder do not reach the device.
        oxasim::DeviceState st = oxasim::DeviceState::ammeter(serial);
        if (image)
            st.image = framesOf(*image);
        return device(std::move(st));
    }

    // Polls up to 200 times 5 ms, about a second, because the simulator may notice the closing
    // later than the program does it.
    static bool closedSoon(const oxasim::Simulator& sim)
    {
        for (int i = 0; i < 200 && sim.isPortOpen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !sim.isPortOpen();
    }

    // The commands the device received, in order.
    static std::vector<int> commands(const oxasim::Simulator& sim)
    {
        std::vector<int> c;
        // The command is a frame's second byte; shorter frames are skipped, so the list can be
        // shorter than framesReceived().
        for (const oxasim::Bytes& f : sim.framesReceived())
            if (f.size() >= 2)
                c.push_back(f[1]);
        return c;
    }

    // The order of the members matters: table needs the folder from s, checks refers to table, and
    // ops takes pointers to checks, table and entry.
    StoreContext s;
    ScopedDeviceTimeFactor fast_{Factor};
    TimeTable table{s.program.folder()};
    int timeWindowShows = 0;
    std::function<void()> onTimeWindow;
    TimeTableChecks checks{table, [this] {
                               ++timeWindowShows;
                               if (onTimeWindow)
                                   onTimeWindow();
                           }};
    FakeEntryWindow entry;
    DataRecord* shownRecord = nullptr;
    DataRecord* tableRecord = nullptr;
    std::unique_ptr<DeviceOperations> ops = std::make_unique<DeviceOperations>(
        s.ctx, DeviceOperationSeams{&checks, &table, &entry, [this](DataRecord* r) { shownRecord = r; },
                                    [this](DataRecord* r) { tableRecord = r; }, [this] { return shownRecord != nullptr; },
                                    [] {}});
    LogWindow w;
    QStringList programLog;
    QStringList clipboard;
    std::deque<std::unique_ptr<oxasim::Simulator>> sims_;

private:
    platform::LogSink oldLog_;
    platform::ClipboardSink oldClipboard_;
};

} // namespace devicetest
