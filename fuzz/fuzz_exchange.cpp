// The exchange with a device, on a scripted device behind the real port layer and a
// clock that moves only as the code looks at it (no real waits).
// Input: [what][segments: [when][n][n bytes]...]. A segment's bytes arrive (when & 127)
// * 20 ms after the PC's next write, or, with bit 7 of when, after that same write as the
// segment before (so that an answer byte and a late frame can follow one write).
//   what & 15: 0..5 one ExchangeFrame of the kind FrameWithData, FrameWithAnswer,
//     SendOnly, FrameAnyAnswer, AckNextFrame, FrameWithDataSlow; 6 and 7 the memory-image
//     read (its four frames); 8..13 the commands that read the device's answers (identify,
//     clock, parameter words, diagram date, primary current, control measurement); 14 the
//     portable reader's block 1 and its next three frames, 15 its block 2.
//   what bit 4: the writes never leave the transmit queue; bit 5: a line error shows
//     after the first read.
// An accepted frame is whole, its sum right and nothing of an earlier frame is left
// behind it; the image read takes only frames of an image frame's length.
#include "fuzz_support.h"

#include "device/device_image.h"
#include "device/frame_exchange.h"
#include "device/ovlcom1.h"
#include "device/scripted_device.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

using fuzzsupport::Check;
using testsupport::ScriptedDevice;

namespace {

std::shared_ptr<ScriptedDevice> device;

bool zeroFrom(const FrameBytes& f, std::size_t from)
{
    return std::all_of(f.begin() + long(from), f.end(), [](std::uint8_t b) { return b == 0; });
}

// A data frame as an accepted one must be: [L <= 198][L bytes][sum], zeros after it.
bool wholeDataFrame(const FrameBytes& f)
{
    const std::size_t l = f[0];
    if (l > MaxFrameLength)
        return false;
    const unsigned sum = std::accumulate(f.begin(), f.begin() + long(l) + 2, 0u);
    return sum % 256 == 0 && zeroFrom(f, l + 2);
}

void checkExchange(int kind, std::int16_t result, const FrameBytes& f)
{
    Check(result >= ExchangeTooManyCycles, "an exchange result outside the known ones");
    if (result != ExchangeOk)
        return;
    switch (kind) {
    case FrameWithData:
    case AckNextFrame:
    case FrameWithDataSlow: Check(wholeDataFrame(f), "an accepted data frame is not whole or has more behind it"); break;
    case FrameWithAnswer:
    case FrameAnyAnswer: Check(zeroFrom(f, 1), "an answer byte has more behind it"); break;
    case SendOnly: Check(zeroFrom(f, 0), "a frame sent without an answer left bytes"); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    platform::setSerialOpener([](const QString&, const QString&, int& result) -> std::unique_ptr<platform::SerialDevice> {
        result = 0;
        return std::make_unique<testsupport::Forward>(device);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const std::uint8_t what = data[0];
    struct Segment {
        std::uint32_t delayMs;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::vector<Segment>> perWrite; // what the device sends after write k + 1
    for (std::size_t at = 1; at + 2 <= size;) {
        const std::uint8_t when = data[at];
        const std::size_t n = std::min<std::size_t>(data[at + 1], size - at - 2);
        if (!(when & 0x80) || perWrite.empty())
            perWrite.emplace_back();
        perWrite.back().push_back({(when & 0x7Fu) * 20u, std::vector<std::uint8_t>(data + at + 2, data + at + 2 + n)});
        at += 2 + n;
    }

    platform::FakeClock clock;
    clock.setAutoStep(1);
    platform::ScopedClock useClock(clock);
    device = std::make_shared<ScriptedDevice>();
    device->drains = !(what & 0x10);
    if (what & 0x20)
        device->errorAfterReads = 1;
    device->onWrite = [&perWrite](ScriptedDevice& d, int n) {
        if (std::size_t(n) <= perWrite.size())
            for (const Segment& s : perWrite[std::size_t(n) - 1])
                d.queueAfter(s.delayMs, s.bytes);
    };

    const int op = what & 15;
    if (op < 6) {
        static const int kinds[] = {FrameWithData, FrameWithAnswer, SendOnly, FrameAnyAnswer, AckNextFrame,
                                    FrameWithDataSlow};
        std::int16_t port = -1;
        Check(OpenSerialPort(port, 1, LinkBaudRate), "the scripted port did not open");
        FrameBytes frame{};
        frame[0] = 1;
        frame[1] = 6;
        const std::int16_t result = ExchangeFrame(port, frame, kinds[op]);
        if (fuzzsupport::Logging())
            std::fprintf(stderr, "exchange of kind %d: result %d\n", kinds[op], result);
        checkExchange(kinds[op], result, frame);
        CloseSerialPort(port);
    } else if (op >= 8) {
        ovlcom1 link;
        Check(OpenSerialPort(link.PortId, 1, LinkBaudRate), "the scripted port did not open");
        QString text;
        switch (op) {
        case 8: link.Identify(); text = link.DeviceName; break;
        case 9: text = link.ReadClock(); break;
        case 10: text = link.ReadParameterWords(); break;
        case 11: text = link.ReadDiagramDate(); break;
        case 12: text = link.ReadPrimaryCurrent() ? QStringLiteral("read") : QStringLiteral("failed"); break;
        case 13: text = link.ControlMeasurement(); break;
        case 14:
            if (link.SelectReaderBlock(true))
                for (int i = 0; i < 3 && link.ReadNextFrame(); ++i) {
                }
            break;
        case 15: link.SelectReaderBlock(false); break;
        }
        if (fuzzsupport::Logging())
            std::fprintf(stderr, "command %d: \"%s\", last result %d\n", op, qPrintable(text), link.LastResult);
        CloseSerialPort(link.PortId);
    } else {
        ovlcom1 link;
        Check(OpenSerialPort(link.PortId, 1, LinkBaudRate), "the scripted port did not open");
        const bool read = link.ReadMeasuredBlock();
        if (fuzzsupport::Logging())
            std::fprintf(stderr, "image read: %s\n", read ? "four frames" : "failed");
        if (read) {
            for (const FrameBytes* f : {link.FrameBuffer.get(), link.FrameBuffer2.get(), link.FrameBuffer3.get(),
                                        link.FrameBuffer4.get()})
                Check(f && (*f)[0] == ImageFrameLength && wholeDataFrame(*f), "the image read took a frame that is none of an image");
        }
        CloseSerialPort(link.PortId);
    }
    device.reset();
    return 0;
}
