// Reads the memory image (command 7: the command frame, then three acknowledgements,
// four data frames) from the simulated ammeter paced at 4800 baud, through the real port
// layer and the framed exchange, and sets the elapsed time beside the time the bytes
// take on the wire plus the waits the link prescribes. Also times the identification.
//
//   exchange_bench [runs]
#include "device/frame_exchange.h"
#include "device/ovlcom1.h"
#include "platform/serial_port.h"
#include "sim/simulator.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double BitsPerByte = 10.0; // start bit, 8 data bits, stop bit
constexpr double Baud = 4800.0;

double wireMs(int bytes) { return bytes * BitsPerByte / Baud * 1000.0; }

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void report(const char* what, std::vector<double> ms, int bytes, double waitsMs)
{
    std::sort(ms.begin(), ms.end());
    const double budget = wireMs(bytes) + waitsMs;
    const double median = ms[ms.size() / 2];
    std::printf("%s\n", what);
    std::printf("  bytes on the wire       %d (%.1f ms at 4800 baud)\n", bytes, wireMs(bytes));
    std::printf("  prescribed waits        %.1f ms\n", waitsMs);
    std::printf("  wire time + waits       %.1f ms\n", budget);
    std::printf("  elapsed, %zu runs        min %.1f  median %.1f  max %.1f ms\n", ms.size(), ms.front(), median, ms.back());
    std::printf("  median / (wire + waits) %.3f (goal at most 1.05)%s\n\n", median / budget,
                median / budget <= 1.05 ? "" : "  MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    oxasim::Simulator sim;
    sim.setPaced(true);
    std::string error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    platform::setSerialPortPath(QStringLiteral("COM1"), QString::fromStdString(sim.path()));

    // The identification: the frame [1][6] (3 bytes), "O" and the 34-byte answer, the
    // acknowledgement; waits of more than 500 ms before and 50 ms after.
    std::vector<double> identify;
    for (int i = 0; i < runs; ++i) {
        const auto t = std::chrono::steady_clock::now();
        SerialLinkObject = new ovlcom1;
        SerialLinkObject->Connect();
        identify.push_back(msSince(t));
        const bool ok = SerialLinkObject->DeviceKind == DeviceAmmeter;
        EndSerialLink();
        if (!ok) {
            std::fprintf(stderr, "the identification failed\n");
            return 1;
        }
    }
    report("identification (Connect on COM1)", identify, 3 + 1 + 34 + 1, 500 + 50);

    std::int16_t port = -1;
    if (!OpenSerialPort(port, 1, LinkBaudRate)) {
        std::fprintf(stderr, "COM1 did not open\n");
        return 1;
    }
    // The memory image: [1][7] (3 bytes), "O" and frame 1 (130 bytes), then three times
    // a lone "O" and a frame; the exchange prescribes no wait of its own here.
    std::vector<double> image;
    for (int i = 0; i < runs; ++i) {
        FrameBytes frame{};
        const auto t = std::chrono::steady_clock::now();
        frame[0] = 1;
        frame[1] = 7;
        std::int16_t r = ExchangeFrame(port, frame, FrameWithData);
        for (int k = 0; k < 3 && r == ExchangeOk; ++k)
            r = ExchangeFrame(port, frame, AckNextFrame);
        image.push_back(msSince(t));
        if (r != ExchangeOk) {
            std::fprintf(stderr, "the image read failed: %d\n", r);
            return 1;
        }
    }
    CloseSerialPort(port);
    report("memory image (command 7, four frames)", image, 3 + 1 + 130 + 3 * (1 + 130), 0);
    return 0;
}
