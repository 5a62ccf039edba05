// The read of the portable reader into the open data file, from a simulated reader
// answering at once behind the real port layer (the simulator's own command set, no
// pseudo-terminal, a clock that moves only as the code looks at it).
// Input: [mode][n][own data file: n % 4 records][with mode bit 0: the allocation map, 16
// bytes][places: 8 bytes each, as many as follow (16 at most): header bytes 10..16 (the
// serial bytes; byte 16 0xFF marks an empty place) and byte 32 (not 0: skipped)].
// Without mode bit 0 the allocation map is the one that counts the places.
// The old records are unchanged; only whole records are added, each from a place whose
// header is valid and whose serial bytes are digits (blanks and 0xFF passed over), in the
// places' order, with the digits' serial number (0 stored as 1000000), never serial 0,
// and the log names each place read with that number;
// each stamp is a date-time of the calendar or "no date"; the index afterwards chains
// every record once.
#include "fuzz_store.h"
#include "fuzz_support.h"

#include "core/calendar.h"
#include "core/language_texts.h"
#include "device/device_operations.h"
#include "device/fake_time_table.h"
#include "device/log_window.h"
#include "device/reader_records.h"
#include "device/scripted_device.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "sim/commands.h"
#include "sim/device_state.h"
#include "sim/reader_places.h"

#include <QDateTime>
#include <QRegularExpression>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using fuzzsupport::Check;
using testsupport::ScriptedDevice;

namespace {

constexpr std::size_t kPlaceBytes = 8;
constexpr std::size_t kMostPlaces = 16;

// The simulated reader: what the program writes is taken as the simulator takes it
// (zero bytes wake it, a frame with a good sum is a command, a lone "O" asks for the
// next frame of a transfer) and answered at once.
class InstantReader {
public:
    explicit InstantReader(oxasim::DeviceState state) : state_(std::move(state)), handlers_(oxasim::defaultHandlers()) {}

    void written(ScriptedDevice& d, const testsupport::ScriptBytes& bytes)
    {
        for (std::uint8_t b : bytes) {
            if (collecting_) {
                frame_.push_back(b);
                if (frame_.size() == std::size_t(frame_[0]) + 2) {
                    collecting_ = false;
                    command(d);
                }
            } else if (b == oxasim::Ack) {
                if (next_ < transfer_.size())
                    d.queue(transfer_[next_++]);
                else
                    transfer_.clear();
            } else if (b != 0) {
                collecting_ = true;
                frame_ = {b};
            }
        }
    }

private:
    void command(ScriptedDevice& d)
    {
        transfer_.clear();
        next_ = 0;
        if (!oxasim::frameIsGood(frame_)) {
            d.queue({oxasim::Repeat});
            return;
        }
        const auto h = handlers_.find(frame_[1]);
        if (h == handlers_.end()) {
            d.queue({oxasim::Error});
            return;
        }
        const oxasim::Response r = h->second(state_, frame_);
        if (r.answer)
            d.queue({*r.answer});
        if (!r.frames.empty()) {
            d.queue(r.frames.front());
            transfer_ = r.frames;
            next_ = 1;
        }
    }

    oxasim::DeviceState state_;
    std::map<std::uint8_t, oxasim::Handler> handlers_;
    bool collecting_ = false;
    oxasim::Bytes frame_;
    std::vector<oxasim::Bytes> transfer_;
    std::size_t next_ = 0;
};

std::shared_ptr<ScriptedDevice> device;

// The serial a place's record must be stored with, worked out from the header bytes
// alone; nothing for a place that must not be stored.
std::optional<std::int32_t> expectedSerial(const std::uint8_t* place)
{
    if (place[6] == 0xFF || place[7] != 0)
        return std::nullopt; // empty or skipped
    std::int64_t value = 0;
    int digits = 0;
    for (int i = 0; i < 7; ++i) {
        const std::uint8_t b = place[i];
        if (b >= '0' && b <= '9') {
            value = value * 10 + (b - '0');
            ++digits;
        } else if (b != ' ' && b != 0xFF) {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    return value == 0 ? ItronSerialFallback : std::int32_t(value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    platform::setClock(&fuzzsupport::FixedClock());
    platform::setSerialOpener([](const QString&, const QString&, int& result) -> std::unique_ptr<platform::SerialDevice> {
        result = 0;
        return std::make_unique<testsupport::Forward>(device);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 2 || size > 2 + 16 + kMostPlaces * kPlaceBytes)
        return 0;
    const std::uint8_t mode = bytes[0];
    const QByteArray own = fuzzstore::TwoIdentificationsRecords(bytes[1] % 4);
    const std::size_t mapBytes = (mode & 1) ? std::min<std::size_t>(16, size - 2) : 0;
    const std::uint8_t* place = bytes + 2 + mapBytes;
    const std::size_t places = std::min((size - 2 - mapBytes) / kPlaceBytes, kMostPlaces);

    oxasim::DeviceState state = oxasim::DeviceState::reader(310, 0);
    std::vector<oxasim::ReaderRecord> recordPlaces;
    std::vector<std::int32_t> expected;
    std::vector<std::optional<std::int32_t>> placeSerial;
    std::vector<bool> placeValid;
    for (std::size_t i = 0; i < places; ++i) {
        const std::uint8_t* p = place + i * kPlaceBytes;
        std::array<std::uint8_t, 7> serialBytes;
        std::memcpy(serialBytes.data(), p, 7);
        recordPlaces.push_back(oxasim::readerRecordWithSerialBytes(serialBytes, oxasim::sampleImage(std::uint32_t(i)), p[7]));
        placeSerial.push_back(expectedSerial(p));
        placeValid.push_back(p[6] != 0xFF && p[7] == 0);
        if (placeSerial.back())
            expected.push_back(*placeSerial.back());
    }
    state.setReaderRecords(std::move(recordPlaces));
    if (mode & 1) {
        std::array<std::uint8_t, 16> map;
        map.fill(0xFF);
        std::memcpy(map.data(), bytes + 2, mapBytes);
        state.setAllocationMap(map);
    }

    auto reader = std::make_shared<InstantReader>(std::move(state));
    platform::FakeClock clock;
    clock.setAutoStep(1);
    platform::ScopedClock useClock(clock);
    device = std::make_shared<ScriptedDevice>();
    device->onWrite = [reader](ScriptedDevice& d, int n) { reader->written(d, d.writes[std::size_t(n) - 1]); };

    fuzzsupport::TempFolder program;
    const QString dataPath = program.file(QStringLiteral("F.DB1"));
    fuzzsupport::WriteFile(dataPath, own);
    fuzzstore::ProgramStore prog(program.path());
    devicetest::FakeTimeTable times;
    times.fillDefault();
    QStringList lines;
    {
        DeviceOperations ops(prog.ctx, DeviceOperationSeams{&times, nullptr, nullptr, [](DataRecord*) {}, [](DataRecord*) {},
                                                       [] { return false; }, [] {}});
        devicetest::LogWindow window;
        ops.ReadReaderData(window);
        if (fuzzsupport::Logging())
            for (const QString& line : window.lines)
                std::fprintf(stderr, "%s\n", qPrintable(line));
        lines = window.lines;
    }
    device.reset();

    // The log line of each place read: a serial number is the one its bytes give. Reading
    // the places the map counts, every valid one has its line.
    for (std::size_t i = 0; i < places; ++i) {
        const QString number = QString::number(i + 1) + QStringLiteral(".:");
        const QStringList line = lines.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(number)));
        Check(line.size() <= 1, "a place has two log lines");
        if (!(mode & 1))
            Check(line.size() == (placeValid[i] ? 1 : 0), "a valid place of the reader has no log line, or an invalid one has one");
        if (!line.isEmpty() && placeSerial[i])
            Check(line[0].contains(QLatin1Char(',') + lt(752) + QString::number(*placeSerial[i]) + QLatin1Char(',')),
                  "a place's serial number is not the one its header's digits give");
    }

    const QByteArray after = fuzzsupport::ReadFile(dataPath);
    Check(after.startsWith(own), "the read changed the old records");
    Check(after.size() % qsizetype(DataRecordSize) == 0, "the read left a part of a record");
    std::size_t next = 0;
    for (qsizetype at = own.size(); at < after.size(); at += qsizetype(DataRecordSize)) {
        DataRecord r;
        std::memcpy(r.data(), after.constData() + at, DataRecordSize);
        Check(r.SerialNumber() != 0, "a record of serial number 0 was stored");
        while (next < expected.size() && expected[next] != r.SerialNumber())
            ++next;
        Check(next < expected.size(), "a record was stored that no valid place with a serial number holds, or out of order");
        ++next;
        fuzzstore::CheckRecordDates(r, "a stored record holds a date-time that is none");
    }
    fuzzstore::CheckRebuilt(prog.store, prog.data, prog.links);
    return 0;
}
