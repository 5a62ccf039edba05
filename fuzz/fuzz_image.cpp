// The memory image of a measuring period, as a device, a portable reader or an ITRON file
// hands it over, decoded into a record and corrected by the time table.
// Input: [flags][spring day][spring month][autumn day][autumn month][blocks: up to four
// of 130 bytes; a short last one is filled with zeros].
//   flags bit 0: the reader's image offset 32; bit 1: the read asks about missing years
//   (answered No); bit 2: decoded as the visualisation does (DecodeDeviceImage, nothing
//   stored) instead of by the map and the corrections one after the other; bits 4..7:
//   blocks left out (an incomplete image).
// The time table has the input's change dates in every year. Every date-time of the
// record is a calendar date-time or the devices' "no date", before and after the
// corrections.
#include "fuzz_store.h"
#include "fuzz_support.h"

#include "core/calendar.h"
#include "core/app_context.h"
#include "device/decode_device_image.h"
#include "device/device_image.h"
#include "device/fake_time_table.h"
#include "device/read_time_corrections.h"
#include "platform/clock.h"
#include "store/data_file.h"
#include "store/link_file.h"

#include <cstring>

using fuzzsupport::Check;

namespace {

void checkDates(const DataRecord& r, const char* when)
{
    fuzzstore::CheckRecordDates(r, when);
    Check(fuzzstore::IsCalendarDateTime(r.ReadoutPcTime()), when);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t head = 5;
    if (size < head || size > head + 4 * ImageBlockSize)
        return 0;
    const std::uint8_t flags = data[0];
    const DstChangeDates dates{data[1], data[2], data[3], data[4]};

    celafeprom list;
    DeviceImage image;
    const std::uint8_t* at = data + head;
    std::size_t left = size - head;
    for (int i = 0; i < 4 && left > 0; ++i) {
        ImageBlock& b = list.AppendBlock();
        const std::size_t n = std::min<std::size_t>(left, ImageBlockSize);
        std::memcpy(b.data(), at, n);
        at += n;
        left -= n;
    }
    for (int i = 0; i < list.BlockCount(); ++i)
        if (!(flags & (0x10 << i)))
            image.block[i] = &list.block(i);

    devicetest::FakeTimeTable table;
    for (int y = 1980; y <= 2107; ++y)
        table.rows[y] = dates;

    if (flags & 4) {
        platform::FakeClock clock(QDateTime(QDate(2026, 10, 25), QTime(2, 30)));
        platform::ScopedClock useClock(clock);
        hakuj links;
        dbfOXA file{&links};
        AppContext ctx;
        ctx.dataFile = &file;
        ctx.linkFile = &links;
        DecodeRequest rq;
        rq.image = image;
        rq.source = isVisualisation;
        rq.imageOffset = (flags & 1) ? 32 : 0;
        rq.serial = std::int32_t(flags) * 7 + 1;
        Check(DecodeDeviceImage(ctx, table, rq) == DecodeOutcome::Shown, "the visualisation did not show the image");
        Check(file.CurrentRecord.SerialNumber() == rq.serial, "the shown record has another serial number");
        checkDates(file.CurrentRecord, "the visualisation shows a date-time that is none");
        return 0;
    }

    DataRecord record;
    record.setSerialNumber(std::int32_t(flags) * 7 + 1);
    const PackedDateTime pcTime = PackDateTime({2026, 10, 25, 2, 30, 0});
    const std::uint8_t leap = FillRecordFromImage(record, image, (flags & 1) ? 32 : 0, pcTime);
    Check(leap <= 1, "the leap-year flag is neither 0 nor 1");
    Check(record.ReadoutPcTime() == pcTime, "the read-out time is not the PC's");
    checkDates(record, "the image gave a date-time that is none");

    CorrectReadTimes(record, flags & 2, table, leap);
    checkDates(record, "the corrections made a date-time that is none");
    return 0;
}
