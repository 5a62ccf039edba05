// Erasing the portable reader on a clock that moves only as the program waits: the
// reader is a scripted device behind the real port layer that identifies itself and
// answers the erase after a chosen time, with a chosen byte, or not at all.
#include "device/device_operations.h"
#include "device/ovlcom1.h"
#include "operations_fixture.h"
#include "scripted_device.h"
#include "sim/device_state.h"

#include <gtest/gtest.h>

using testsupport::Forward;
using testsupport::ScriptedDevice;

namespace {

// The script answers only a write that equals one of these two frames byte for byte; another write
// gets no reply.
const std::vector<std::uint8_t> IdentifyFrame = {0x01, 0x06, 0xF9};
const std::vector<std::uint8_t> EraseBytes = {0x01, 0x0D, 0xF2};

// A reader that answers its identification at once and the erase after delayMs.
class ScriptedReader : public ScriptedDevice {
public:
    ScriptedReader(platform::Clock& clock, std::uint32_t serial) : clock_(clock)
    {
        oxasim::Identity id;
        id.typeByte = 0x43;
        id.setSerial(serial);
        id.setName("OXA READER");
        identification_ = oxasim::makeFrame(id.answerData());
        // The handler keeps a pointer to this reader, so the object must not be copied or moved;
        // the fixture holds it by shared pointer.
        onWrite = [this](ScriptedDevice& d, int) {
            const std::vector<std::uint8_t>& last = d.writes.back();
            if (last == IdentifyFrame) {
                d.queue({'O'});
                d.queue(identification_);
            } else if (last == EraseBytes) {
                erasedAt = clock_.tickCount();
                erased = true;
            }
        };
    }
    int read(std::uint8_t* bytes, int count) override
    {
        // The reader has no timer of its own, so each look at the port first checks whether the
        // answer has come due.
        release();
        return ScriptedDevice::read(bytes, count);
    }
    int available() override
    {
        release();
        return ScriptedDevice::available();
    }

    std::optional<std::uint8_t> answer; // nothing: no answer
    std::uint32_t delayMs = 0;
    bool erased = false;
    std::uint32_t erasedAt = 0;

private:
    void release()
    {
        // The unsigned difference stays right when the tick count wraps. Clearing the answer makes
        // it come once, so a test must set it again for another erase.
        if (erased && answer && clock_.tickCount() - erasedAt >= delayMs) {
            queue({*answer});
            answer.reset();
        }
    }
    platform::Clock& clock_;
    std::vector<std::uint8_t> identification_;
};

class EraseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_.setAutoStep(1);
        // Only COM1 opens. Each opening wraps the shared reader in a new Forward, so the reader
        // and its erasedAt are still there for the test after the link has ended.
        oldOpener_ = platform::setSerialOpener([this](const QString& name, const QString&, int& result) -> std::unique_ptr<platform::SerialDevice> {
            if (name != QLatin1String("COM1")) {
                result = platform::coNoSuchPort;
                return nullptr;
            }
            result = 0;
            ++opens;
            return std::make_unique<Forward>(reader_);
        });
    }
    void TearDown() override
    {
        EXPECT_TRUE(s.dialogs.unexpected().isEmpty());
        // The link ends while the test's opener is still in place. The old opener must be back
        // before the fixture goes, because the lambda refers to it.
        EndSerialLink();
        platform::setSerialOpener(oldOpener_);
    }

    devicetest::StoreContext s;
    platform::FakeClock clock_{QDateTime(QDate(2025, 3, 20), QTime(9, 0))};
    platform::ScopedClock useClock_{clock_};
    std::shared_ptr<ScriptedReader> reader_ = std::make_shared<ScriptedReader>(clock_, 310);
    platform::SerialOpener oldOpener_;
    int opens = 0;
    DeviceOperations ops{s.ctx, {}};
    devicetest::LogWindow w;
};

TEST_F(EraseTest, ConfirmedAfter5Seconds)
{
    reader_->answer = 'O';
    reader_->delayMs = 5000;
    ops.EraseReaderData(w);
    EXPECT_EQ(w.lines, (QStringList{QStringLiteral("T732"), QStringLiteral("T6261"), QStringLiteral("T627 310"),
                                    QStringLiteral("T628 OXA READER      "), QStringLiteral("T734 25 sec"),
                                    QStringLiteral("T738")}));
    // The countdown rewrites one line at each step. Five steps of more than 1000 ms pass the 5000
    // ms delay, so the answer is found at 25 and the log keeps only that last text.
    EXPECT_EQ(w.replaced, (QStringList{QStringLiteral("T734 29 sec"), QStringLiteral("T734 28 sec"), QStringLiteral("T734 27 sec"),
                                       QStringLiteral("T734 26 sec"), QStringLiteral("T734 25 sec")}));
    // Each step waited more than a second.
    EXPECT_GT(clock_.tickCount() - reader_->erasedAt, 5000u);
    EXPECT_LT(clock_.tickCount() - reader_->erasedAt, 5600u);
    EXPECT_EQ(SerialLinkObject, nullptr);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
}

TEST_F(EraseTest, AnErrorByteOrNoAnswerIsNoConfirmation)
{
    // The error byte is due at once but is seen after the first step, at 29; without an answer the
    // count runs down to 0. Both end with the same two lines and no dialog.
    struct Case {
        std::optional<std::uint8_t> answer;
        QString lastCountdown;
    } cases[] = {{std::uint8_t('E'), QStringLiteral("T734 29 sec")}, {std::nullopt, QStringLiteral("T734 0 sec")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastCountdown.toStdString());
        reader_->answer = c.answer;
        // If erased stayed set from the run before, the next answer could be released during the
        // identification.
        reader_->erased = false;
        reader_->input.clear();
        ops.EraseReaderData(w);
        EXPECT_EQ(w.lines.mid(4), (QStringList{c.lastCountdown, QStringLiteral("T736"), QStringLiteral("T737")}));
        EXPECT_EQ(SerialLinkObject, nullptr);
    }
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
}

TEST_F(EraseTest, AnAnswerInTheLastSecondComesTooLate)
{
    reader_->answer = 'O';
    // The byte is due 500 ms before the full 30 seconds, but the step that reaches 0 ends the wait
    // unconfirmed.
    reader_->delayMs = 29500;
    ops.EraseReaderData(w);
    EXPECT_EQ(w.lines.mid(4), (QStringList{QStringLiteral("T734 0 sec"), QStringLiteral("T736"), QStringLiteral("T737")}));
}

TEST_F(EraseTest, AnEraseThatCannotBeSentIsAnError)
{
    // The old handler is copied into the new one before it is replaced, so the identification
    // still works. The line error follows the erase bytes alone, so the sending fails and not the
    // wait, which gives a dialog.
    reader_->onWrite = [inner = reader_->onWrite](ScriptedDevice& d, int n) {
        inner(d, n);
        if (d.writes.back() == EraseBytes)
            d.lineErrors = platform::ceFrame;
    };
    ops.EraseReaderData(w);
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T739")});
    EXPECT_EQ(w.lines.last(), QStringLiteral("T733"));
    EXPECT_EQ(SerialLinkObject, nullptr);
}

} // namespace
