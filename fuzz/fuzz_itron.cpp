// The import of an ITRON file (*.DTX, 530-byte records) into the open data file, as the
// communication window's item runs it.
// Input: [mode][n][own data file: n records of a few identifications][ITRON file: the
// rest, as it is; with mode bit 0 each whole 530-byte record gets the last byte that
// makes its sum right, so that most records are decoded].
//   mode bit 1: the file's extension in small letters (".dtx").
// The old records are unchanged; only whole records are added, no more than the file has
// records whose sum is right, each with a date-time of the calendar or "no date" in every
// stamp; a file that is not a whole number of records is refused and changes no file; the
// ITRON file is never changed; the index afterwards chains every record once.
#include "fuzz_store.h"
#include "fuzz_support.h"

#include "core/calendar.h"
#include "device/device_operations.h"
#include "device/fake_time_table.h"
#include "device/log_window.h"
#include "device/reader_records.h"
#include "platform/clock.h"

#include <QDateTime>
#include <cstring>

using fuzzsupport::Check;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    platform::setClock(&fuzzsupport::FixedClock());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 2 || size > 16 * ItronRecordSize)
        return 0;
    const std::uint8_t mode = bytes[0];
    const QByteArray own = fuzzstore::TwoIdentificationsRecords(bytes[1] % 4);
    QByteArray itron(reinterpret_cast<const char*>(bytes + 2), qsizetype(size - 2));
    if (mode & 1)
        for (qsizetype at = 0; at + ItronRecordSize <= itron.size(); at += ItronRecordSize) {
            std::uint8_t sum = 0;
            for (int i = 0; i < ItronRecordSize - 1; ++i)
                sum = std::uint8_t(sum + std::uint8_t(itron[at + i]));
            itron[at + ItronRecordSize - 1] = char(std::uint8_t(-sum));
        }

    fuzzsupport::TempFolder program;
    const QString dataPath = program.file(QStringLiteral("F.DB1"));
    const QString itronPath = program.file((mode & 2) ? QStringLiteral("HAND.dtx") : QStringLiteral("HAND.DTX"));
    fuzzsupport::WriteFile(dataPath, own);
    fuzzsupport::WriteFile(itronPath, itron);

    fuzzstore::ProgramStore prog(program.path());
    const QByteArray linksBefore = fuzzsupport::ReadFile(prog.links.Path);
    devicetest::FakeTimeTable times;
    times.fillDefault();
    {
        DeviceOperations ops(prog.ctx, DeviceOperationSeams{&times, nullptr, nullptr, [](DataRecord*) {}, [](DataRecord*) {},
                                                       [] { return false; }, [] {}});
        devicetest::LogWindow window;
        fuzzsupport::Dialogs().openFileAnswer = itronPath;
        ops.ImportItronFile(window);
        fuzzsupport::Dialogs().openFileAnswer.reset();
    }

    const QByteArray after = fuzzsupport::ReadFile(dataPath);
    Check(after.startsWith(own), "the import changed the old records");
    Check(after.size() % qsizetype(DataRecordSize) == 0, "the import left a part of a record");
    int summedRight = 0;
    for (qsizetype at = 0; at + ItronRecordSize <= itron.size(); at += ItronRecordSize) {
        std::uint8_t sum = 0;
        for (int i = 0; i < ItronRecordSize; ++i)
            sum = std::uint8_t(sum + std::uint8_t(itron[at + i]));
        summedRight += sum == 0 ? 1 : 0;
    }
    Check((after.size() - own.size()) / qsizetype(DataRecordSize) <= summedRight,
          "the import added more records than the file holds with a right sum");
    if (itron.size() < ItronRecordSize || itron.size() % ItronRecordSize != 0) {
        Check(after == own, "a file of no whole number of records changed the data file");
        Check(fuzzsupport::ReadFile(prog.links.Path) == linksBefore, "a file of no whole number of records changed the link file");
    }
    Check(fuzzsupport::ReadFile(itronPath) == itron, "the import changed the ITRON file");
    for (qsizetype at = own.size(); at < after.size(); at += qsizetype(DataRecordSize)) {
        DataRecord r;
        std::memcpy(r.data(), after.constData() + at, DataRecordSize);
        fuzzstore::CheckRecordDates(r, "a stored record holds a date-time that is none");
    }
    fuzzstore::CheckRebuilt(prog.store, prog.data, prog.links);
    return 0;
}
