// Two figures of the portable reader and the ITRON import, in temporary folders:
//
// 1. The read of 32 records from the simulated reader paced at 4800 baud, the whole
//    ReadReaderData operation (identification, the transfer of (32 + 1) x 4 frames, the
//    decoding and storing of the records), set beside the time its bytes take on the wire
//    plus the waits the link prescribes.
// 2. The import of a DTX file of 1,000 records, set beside decoding and storing the same
//    images with DecodeDeviceImage directly.
// 3. The same import into the communication window the program shows (on the offscreen
//    platform unless QT_QPA_PLATFORM names another), with the records a second of its first
//    and its last 1,000 records: a log that costs more with every line it holds shows as
//    a last figure well below the first.
//
//   reader_bench [records-in-dtx] [--dtx-only]
#include "device/decode_device_image.h"
#include "device/komunikaceki1_window.h"
#include "device/device_operations.h"
#include "device/ovlcom1.h"
#include "device/reader_records.h"
#include "device/time_table.h"
#include "device/time_table_checks.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "platform/serial_port.h"
#include "core/app_context.h"
#include "core/configuration.h"
#include "store/data_file.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "sim/simulator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double BitsPerByte = 10.0;
constexpr double Baud = 4800.0;
constexpr int ReaderRecords = 32;

double wireMs(int bytes) { return bytes * BitsPerByte / Baud * 1000.0; }

double msSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

class QuietWindow final : public CommunicationWindow {
public:
    void ClearLog() override { lines.clear(); }
    void LogLine(const QString& line) override { lines << line; }
    int LineCount() const override { return int(lines.size()); }
    void ReplaceLine(int row, const QString& line) override
    {
        if (row >= 0 && row < lines.size())
            lines[row] = line;
    }
    void SetPollTimerEnabled(bool) override {}
    bool PollTimerEnabled() const override { return false; }
    QStringList lines;
};

// The program's communication window, noting when each line of the log came.
class TimedWindow final : public Tkomunikaceki1 {
public:
    using Tkomunikaceki1::Tkomunikaceki1;
    void LogLine(const QString& line) override
    {
        Tkomunikaceki1::LogLine(line);
        stamps.push_back(std::chrono::steady_clock::now());
    }
    std::vector<std::chrono::steady_clock::time_point> stamps;
};

// A program folder with the register and the time table, and a data folder with an open
// data file: what the operations store into.
struct Program {
    explicit Program(const QString& root)
        : folder(root + QStringLiteral("/program/")), data(root + QStringLiteral("/DATA/"))
    {
        QDir().mkpath(folder);
        QDir().mkpath(data);
        ctx.programFolder = folder;
        config = std::make_unique<Tdataparam1>(folder);
        config->DataFolder = data;
        config->DataFileName = QStringLiteral("BENCH.DB1");
        ctx.config = config.get();
        links = std::make_unique<hakuj>();
        file = std::make_unique<dbfOXA>(links.get());
        store = std::make_unique<IndexStore>(*file, *links);
        reg = std::make_unique<IdentRegister>(folder);
        reg->OpenRegisterTable();
        ctx.dataFile = file.get();
        ctx.linkFile = links.get();
        ctx.indexStore = store.get();
        ctx.identRegister = reg.get();
        store->setDataFile(data, config->DataFileName);
        store->OpeningSteps();
        table = std::make_unique<TimeTable>(folder);
        table->OpenDstTable();
        checks = std::make_unique<TimeTableChecks>(*table, [] {});
        ops = std::make_unique<DeviceOperations>(ctx, DeviceOperationSeams{checks.get(), table.get()});
    }

    QString folder, data;
    AppContext ctx;
    std::unique_ptr<Tdataparam1> config;
    std::unique_ptr<hakuj> links;
    std::unique_ptr<dbfOXA> file;
    std::unique_ptr<IndexStore> store;
    std::unique_ptr<IdentRegister> reg;
    std::unique_ptr<TimeTable> table;
    std::unique_ptr<TimeTableChecks> checks;
    std::unique_ptr<DeviceOperations> ops;
};

// A DTX record of serial s: identification "B" + s, a period ending on day `day` of July.
std::vector<std::uint8_t> dtxRecord(int serial, int day)
{
    std::vector<std::uint8_t> r(ItronRecordSize, 0);
    const QByteArray ident = QByteArray::number(10000 + serial % 50).right(5);
    std::memcpy(r.data(), ident.constData(), 5);
    std::memset(r.data() + 13, 0xFF, 15);
    const QByteArray s = QByteArray::number(serial % 50 + 100);
    std::memcpy(r.data() + 13, s.constData(), std::size_t(s.size()));
    auto bcd = [](int v) { return std::uint8_t((v / 10) * 16 + v % 10); };
    std::uint8_t* b1 = r.data() + 48; // block 1 byte n is record byte 48 + n
    b1[1] = 136;
    b1[2] = bcd(day % 60);
    b1[3] = bcd(10);
    b1[5] = bcd(1 + day / 60 % 28);
    b1[6] = bcd(7);
    b1[7] = bcd(25);
    b1[39] = 0x02;
    for (int i = 145; i < 529; ++i)
        r[std::size_t(i)] = std::uint8_t(i * 13 + serial);
    std::uint8_t sum = 0;
    for (int i = 0; i < 529; ++i)
        sum = std::uint8_t(sum + r[std::size_t(i)]);
    r[529] = std::uint8_t(-sum);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int dtxRecords = 1000;
    bool dtxOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dtx-only") == 0)
            dtxOnly = true;
        else
            dtxRecords = std::max(1, std::atoi(argv[i]));
    }
    platform::setLogSink([](const QString&) {});
    platform::ScriptedDialogs dialogs; // OK to every message; no question is expected
    platform::ScopedDialogs useDialogs(dialogs);

    // ---------------------------------------------------------------- 1. the reader read
    if (!dtxOnly) {
        QTemporaryDir root;
        Program p(root.path());
        oxasim::DeviceState state = oxasim::DeviceState::reader(310, ReaderRecords);
        state.clockRuns = false;
        oxasim::Simulator sim(state);
        sim.setPaced(true);
        std::string error;
        if (!sim.start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.c_str());
            return 1;
        }
        platform::setSerialPortPath(QStringLiteral("COM1"), QString::fromStdString(sim.path()));
        // The register knows the serials of the places (1000, 1001, ...).
        for (int i = 0; i < ReaderRecords; ++i) {
            p.reg->RegisterLookupSerial(1000 + i, true);
            p.reg->RegisterInsertIdentification(QStringLiteral("READER BENCH %1").arg(i), 1000 + i);
        }
        QuietWindow w;
        const auto t = std::chrono::steady_clock::now();
        p.ops->ReadReaderData(w);
        const double elapsed = msSince(t);
        const int frames = (ReaderRecords + 1) * 4;
        // Identification: [1][6], "O", the 34-byte answer, "O"; more than 500 ms before and
        // 50 ms after. The transfer: [2][11][1][sum], "O" and the directory frame, then a
        // lone "O" and a frame for each further frame, and the final "O" with 50 ms after.
        const int bytes = (3 + 1 + 34 + 1) + (4 + 1 + 130) + (frames - 1) * (1 + 130) + 1;
        const double waits = 500 + 50 + 50;
        const double budget = wireMs(bytes) + waits;
        std::printf("reader read of %d records (ReadReaderData, 4800 baud)\n", ReaderRecords);
        std::printf("  records stored          %d\n", int(p.file->RecordCount));
        std::printf("  bytes on the wire       %d (%.1f ms)\n", bytes, wireMs(bytes));
        std::printf("  prescribed waits        %.1f ms\n", waits);
        std::printf("  elapsed                 %.1f ms\n", elapsed);
        std::printf("  elapsed / (wire + waits) %.3f (target at most 1.1)\n\n", elapsed / budget);
        if (p.file->RecordCount != ReaderRecords) {
            std::fprintf(stderr, "the read stored %d records:\n%s\n", int(p.file->RecordCount),
                         w.lines.join(QLatin1Char('\n')).toLocal8Bit().constData());
            return 1;
        }
        platform::setSerialPortPath(QStringLiteral("COM1"), {});
    }

    // ---------------------------------------------------------------- 2. the DTX import
    std::vector<std::vector<std::uint8_t>> records;
    for (int i = 0; i < dtxRecords; ++i)
        records.push_back(dtxRecord(i, i / 50));
    // The exchange file of the records, answered to the import's file dialog.
    const auto writeDtx = [&records](const QString& path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (const auto& r : records)
            f.write(reinterpret_cast<const char*>(r.data()), ItronRecordSize);
        return path;
    };
    double imported = 0, direct = 0;
    int importedCount = 0, directCount = 0;
    {
        QTemporaryDir root;
        Program p(root.path());
        dialogs.clear();
        dialogs.answerFile(writeDtx(p.data + QStringLiteral("BENCH.DTX")));
        QuietWindow w;
        const auto t = std::chrono::steady_clock::now();
        p.ops->ImportItronFile(w);
        imported = msSince(t);
        importedCount = int(p.file->RecordCount);
    }
    {
        QTemporaryDir root;
        Program p(root.path());
        celafeprom blocks;
        const auto t = std::chrono::steady_clock::now();
        for (const auto& r : records) {
            std::uint8_t bytes[ItronRecordSize];
            std::memcpy(bytes, r.data(), ItronRecordSize);
            const ItronRecordFields fields = ReadItronRecord(bytes);
            FillItronImage(blocks, bytes);
            DecodeRequest d;
            d.image = DeviceImage::of(blocks);
            d.source = isItron;
            d.store = true;
            d.chronological = true;
            d.serial = fields.serial.value_or(ItronSerialFallback);
            d.identification = fields.identification;
            DecodeDeviceImage(p.ctx, *p.checks, d);
        }
        direct = msSince(t);
        directCount = int(p.file->RecordCount);
    }
    // ---------------------------------------------------------------- 3. into the window
    double windowed = 0, firstRate = 0, lastRate = 0;
    int windowedCount = 0;
    {
        QTemporaryDir root;
        Program p(root.path());
        dialogs.clear();
        dialogs.answerFile(writeDtx(p.data + QStringLiteral("BENCH.DTX")));
        TimedWindow w(*p.ops);
        w.show();
        QApplication::processEvents();
        const auto t = std::chrono::steady_clock::now();
        p.ops->ImportItronFile(w);
        windowed = msSince(t);
        windowedCount = int(p.file->RecordCount);
        // The record lines are the last dtxRecords lines of the log.
        const auto& st = w.stamps;
        const int chunk = std::min(1000, dtxRecords / 2);
        if (chunk > 0 && int(st.size()) >= dtxRecords + 1) {
            const std::size_t first = st.size() - std::size_t(dtxRecords);
            auto rate = [&](std::size_t from, std::size_t to) {
                const double ms = std::chrono::duration<double, std::milli>(st[to] - st[from]).count();
                return ms > 0 ? (to - from) * 1000.0 / ms : 0.0;
            };
            firstRate = rate(first - 1, first - 1 + std::size_t(chunk));
            lastRate = rate(st.size() - 1 - std::size_t(chunk), st.size() - 1);
        }
    }
    std::printf("DTX import of %d records\n", dtxRecords);
    std::printf("  records stored          import %d, direct %d\n", importedCount, directCount);
    std::printf("  ImportItronFile         %.1f ms\n", imported);
    std::printf("  DecodeDeviceImage only  %.1f ms\n", direct);
    std::printf("  import / direct         %.3f (target at most 1.5)\n", imported / direct);
    std::printf("  records a second        import %.0f, direct %.0f\n", importedCount * 1000.0 / imported,
                directCount * 1000.0 / direct);
    std::printf("DTX import of %d records into the communication window\n", dtxRecords);
    std::printf("  records stored          %d\n", windowedCount);
    std::printf("  ImportItronFile         %.1f ms (%.0f records a second)\n", windowed, windowedCount * 1000.0 / windowed);
    std::printf("  records a second        first %d %.0f, last %d %.0f\n", std::min(1000, dtxRecords / 2), firstRate,
                std::min(1000, dtxRecords / 2), lastRate);
    std::printf("  last / first            %.3f (a flat log keeps it near 1)\n", firstRate > 0 ? lastRate / firstRate : 0.0);
    if (!dialogs.unexpected().isEmpty())
        std::fprintf(stderr, "unexpected questions: %s\n", dialogs.unexpected().join(QLatin1Char('|')).toLocal8Bit().constData());
    return importedCount == dtxRecords && directCount == dtxRecords && windowedCount == dtxRecords ? 0 : 1;
}
