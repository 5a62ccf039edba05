/*
 * Builds and updates the state of a simulated device: clock, memory, reader records and sample
 * image. The clock is not ticked; clockNow derives it from the last set value and the time since,
 * and changes made through the methods go through setClock, which also refreshes the flags byte in
 * memory. Reader records and their allocation map are set together by setReaderRecords and
 * eraseReader. Image blocks are first filled as plain 128-byte data and framed last, so that each
 * sum covers the finished contents.
 */
#include "sim/device_state.h"

#include <algorithm>
#include <cmath>

namespace oxasim {

namespace {

// Bytes are numbered from 1, so data byte n is also index n of the finished frame, where L takes
// index 0. The range is not checked; data must already have its full size.
void put(Bytes& data, int byte, std::uint8_t v) { data[std::size_t(byte - 1)] = v; }

// Low byte first, bits above 24 dropped: 3945 (0x0F69) is stored as 0x69, 0x0F, 0x00.
void put24(Bytes& data, int byte, std::uint32_t v)
{
    put(data, byte, std::uint8_t(v));
    put(data, byte + 1, std::uint8_t(v >> 8));
    put(data, byte + 2, std::uint8_t(v >> 16));
}

// Two 12-bit values packed into three bytes.
void put12Pair(Bytes& data, int byte, int first, int second)
{
    // The middle byte is shared: the first value's high nibble lies low, the second's low nibble
    // lies high. 200 and 210 (0x0C8, 0x0D2) give 0xC8, 0x20, 0x0D.
    put(data, byte, std::uint8_t(first & 0xFF));
    put(data, byte + 1, std::uint8_t(((first >> 8) & 0x0F) | ((second & 0x0F) << 4)));
    put(data, byte + 2, std::uint8_t((second >> 4) & 0xFF));
}

// BCD minutes, hours, day, month, two-digit year.
void putBcdTime(Bytes& data, int byte, int minute, int hour, int day, int month, int year)
{
    put(data, byte, toBcd(minute));
    put(data, byte + 1, toBcd(hour));
    put(data, byte + 2, toBcd(day));
    put(data, byte + 3, toBcd(month));
    put(data, byte + 4, toBcd(year % 100));
}

} // namespace

long daysFromCivil(int year, int month, int day)
{
    // Months out of range carry into the year; days out of range carry through the sum.
    year += (month - 1) / 12;
    // Month 14 of 2024 becomes month 2 of 2025. Division truncates toward zero, so month 0 comes
    // out as 0 here and the branch below turns it into December of the year before.
    month = (month - 1) % 12 + 1;
    if (month < 1) {
        month += 12;
        --year;
    }
    // Years are counted from March, which puts the leap day at the end of a year and keeps the
    // month lengths regular. 1970-01-01 therefore belongs to year 1969.
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The day number of the first of the month, counted from 1 March: 306 for January. The day is
    // added only in the final sum, so 30 February 2025 comes out as 2 March.
    const unsigned doy = unsigned((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return long(era) * 146097 + long(doe) - 719468 + (day - 1);
}

void civilFromDays(long z, int& year, int& month, int& day)
{
    // Shifts the origin to 1 March of year 0, undoing the last step of daysFromCivil. The 400-year
    // era is rounded down for negative values too, so the day within it stays in 0..146096.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365, so the last day of a leap year does not
    // count as a year of its own.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = long(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months run from 0 for March to 11 for February; 10 and 11 belong to the next civil year,
    // hence the correction of the year below.
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2 ? 1 : 0));
}

void Identity::setSerial(std::uint32_t number)
{
    // Filled from the last digit backwards: 42 gives "0000042". Digits beyond seven are lost, so
    // 12345678 gives "2345678".
    for (int i = 6; i >= 0; --i) {
        serial[std::size_t(i)] = std::uint8_t('0' + number % 10);
        number /= 10;
    }
}

void Identity::setSerialText(const std::string& text)
{
    serial.fill(' ');
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), serial.size()), serial.begin());
}

void Identity::setName(const std::string& text)
{
    name.fill(' ');
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), name.size()), name.begin());
}

Bytes Identity::answerData() const
{
    Bytes d;
    d.push_back(typeByte);
    d.insert(d.end(), unused.begin(), unused.end());
    d.insert(d.end(), serial.begin(), serial.end());
    d.insert(d.end(), name.begin(), name.end());
    // The fields add up to 1 + 8 + 7 + 16 = 32 bytes. A length of 20 leaves just four bytes of the
    // name.
    d.resize(length, 0);
    return d;
}

DeviceState DeviceState::ammeter(std::uint32_t serial)
{
    DeviceState s;
    s.kind = Ammeter;
    s.identity.typeByte = 0xFF;
    s.identity.setSerial(serial);
    s.identity.setName("OXA-3F");
    // The same moment at which the period of sampleImage ends, with 5 for Friday, so clock and
    // image agree when the device is created.
    s.setClock({2025, 3, 14, 10, 15, 30, 5});
    s.setPrimaryCurrent(200);
    s.setDiagramDate(10, 3, 25);
    s.writeMemory(ParameterWordsAddress, {0x00, 0x10, 0x02, 0x00});
    s.image = sampleImage(serial);
    s.unsupported = {11, 13};
    s.setReaderRecords({});
    return s;
}

DeviceState DeviceState::reader(std::uint32_t serial, int records)
{
    // Starts from an ammeter and replaces what differs; clock, memory and image stay as ammeter()
    // set them, while the unsupported list is exchanged as a whole.
    DeviceState s = ammeter(serial);
    s.kind = Reader;
    s.identity.typeByte = 0x43;
    s.identity.setName("OXA READER");
    s.unsupported = {7, 8, 9, 10};
    std::vector<ReaderRecord> places;
    // 128 is the limit because the allocation map has 16 bytes of eight bits. The places get the
    // serial numbers 1000, 1001 and so on.
    for (int i = 0; i < std::clamp(records, 0, 128); ++i)
        places.push_back(readerRecord(std::uint32_t(1000 + i), sampleImage(std::uint32_t(1000 + i))));
    s.setReaderRecords(std::move(places));
    return s;
}

ClockReading DeviceState::clockNow() const
{
    long elapsed = 0;
    // The steady clock keeps changes of the host's time of day from moving the device clock. With
    // clockRuns false the reading stays at the value last set.
    if (clockRuns)
        elapsed = long(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - clockSetAt).count());
    const long setDays = daysFromCivil(clockSet.year, clockSet.month, clockSet.day);
    const long total = setDays * 86400 + clockSet.hour * 3600L + clockSet.minute * 60L + clockSet.second + elapsed;
    long days = total / 86400;
    long secs = total % 86400;
    // Before 1970 the remainder can be negative; borrowing a day brings it back to 0..86399.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    ClockReading c;
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = int(secs / 3600);
    c.minute = int(secs / 60 % 60);
    c.second = int(secs % 60);
    c.flags = clockSet.flags;
    // The weekday moves on with the days passed: 5 plus three days gives 8 % 7 = 1. A nibble above
    // 6 is no weekday and is left as set, and the high nibble is kept either way.
    const int dow = clockSet.flags & 0x0F;
    if (dow <= 6)
        c.flags = std::uint8_t((clockSet.flags & 0xF0) | ((dow + (days - setDays)) % 7));
    return c;
}

void DeviceState::setClock(const ClockReading& c)
{
    clockSet = c;
    clockSetAt = std::chrono::steady_clock::now();
    memory[ClockFlagsAddress] = c.flags;
}

void DeviceState::setTime(int hour, int minute, int second, int dayOfWeekValue)
{
    // Starts from the running clock, not from clockSet, so days that have passed since the last
    // setting are kept.
    ClockReading c = clockNow();
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    c.flags = std::uint8_t((c.flags & 0xF0) | (dayOfWeekValue & 0x0F));
    setClock(c);
}

void DeviceState::setDate(int day, int month, int year, std::uint8_t leapByte)
{
    // The weekday is not worked out from the new date; it keeps its current value until the time
    // or the flags are set.
    ClockReading c = clockNow();
    c.day = day;
    c.month = month;
    c.year = year;
    if (dateSetsLeapFlag)
        c.flags = std::uint8_t((c.flags & ~LeapFlagBit) | (leapByte & LeapFlagBit));
    setClock(c);
}

Bytes DeviceState::readMemory(std::uint16_t address, int count) const
{
    Bytes b;
    for (int i = 0; i < count; ++i) {
        // Addresses wrap at 16 bits, so 0xFFFF is followed by 0 and the index stays inside the
        // 65536 bytes. The flags byte is computed afresh because the stored one is not updated
        // when a day passes.
        const std::uint16_t a = std::uint16_t(address + i);
        b.push_back(a == ClockFlagsAddress ? clockNow().flags : memory[a]);
    }
    return b;
}

void DeviceState::writeMemory(std::uint16_t address, const Bytes& data)
{
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint16_t a = std::uint16_t(address + i);
        if (a == ClockFlagsAddress) {
            // Writing the flags has to restart the clock from its present reading; a plain store
            // would be ignored by clockNow, which works from clockSet.
            ClockReading c = clockNow();
            c.flags = data[i];
            setClock(c);
        } else {
            memory[a] = data[i];
        }
    }
}

void DeviceState::setPrimaryCurrent(int amperes)
{
    // Two decimal digits go into each byte: 200 A is stored as 0x02, 0x00. The four digits end at
    // 9999.
    writeMemory(PrimaryCurrentAddress, {toBcd(amperes / 100), toBcd(amperes % 100)});
}

void DeviceState::setDiagramDate(int day, int month, int twoDigitYear)
{
    writeMemory(DiagramDateAddress, {toBcd(day), toBcd(month), toBcd(twoDigitYear)});
}

std::array<std::uint8_t, 16> allocationMapFor(int records)
{
    std::array<std::uint8_t, 16> map;
    map.fill(0xFF);
    records = std::clamp(records, 0, 128);
    for (int i = 0; i < 16 && records > 0; ++i) {
        if (records >= 8) {
            map[std::size_t(i)] = 0x00;
            records -= 8;
        } else {
            // A cleared bit marks a used place, lowest bit first. Ten records give 0x00, then 0xFF
            // << 2 cut to 0xFC, then 0xFF for the free rest.
            map[std::size_t(i)] = std::uint8_t(0xFF << records);
            records = 0;
        }
    }
    return map;
}

void DeviceState::setAllocationMap(const std::array<std::uint8_t, 16>& map)
{
    Bytes data(ImageFrameLength, 0);
    std::copy(map.begin(), map.end(), data.begin());
    readerDirectory[0] = imageFrame(data);
    // Only missing frames are filled in, so directory frames 2 to 4 that were set directly survive
    // a new map.
    for (int i = 1; i < 4; ++i)
        if (readerDirectory[std::size_t(i)].empty())
            readerDirectory[std::size_t(i)] = imageFrame({});
}

std::array<std::uint8_t, 16> DeviceState::allocationMap() const
{
    std::array<std::uint8_t, 16> map{};
    // Skips the L byte. Without a directory frame the result is all zeros, which reads as every
    // place used.
    if (readerDirectory[0].size() >= 17)
        std::copy_n(readerDirectory[0].begin() + 1, 16, map.begin());
    return map;
}

void DeviceState::setReaderRecords(std::vector<ReaderRecord> records)
{
    // More than 128 records are all stored, but the map then shows just 128 used places.
    readerRecords = std::move(records);
    setAllocationMap(allocationMapFor(int(readerRecords.size())));
}

std::vector<Bytes> DeviceState::readerBlock(int block) const
{
    // Every block begins with the four directory frames. Block 1 adds four per record, so three
    // records make 16 frames.
    std::vector<Bytes> frames(readerDirectory.begin(), readerDirectory.end());
    if (block == 1)
        for (const ReaderRecord& r : readerRecords)
            frames.insert(frames.end(), r.frames.begin(), r.frames.end());
    return frames;
}

void DeviceState::eraseReader()
{
    readerRecords.clear();
    setAllocationMap(allocationMapFor(0));
}

Bytes imageFrame(const Bytes& data)
{
    Bytes d = data;
    d.resize(ImageFrameLength, 0);
    return makeFrame(d);
}

ReaderRecord readerRecord(std::uint32_t serial, const std::array<Bytes, 4>& image, std::uint8_t skipByte)
{
    ReaderRecord r;
    Bytes d(ImageFrameLength, 0);
    // Serial digits right-aligned in frame bytes 10..16, 0xFF before them.
    std::string digits = std::to_string(serial);
    // A longer number keeps its last seven digits.
    if (digits.size() > 7)
        digits = digits.substr(digits.size() - 7);
    for (int i = 10; i <= 16; ++i)
        put(d, i, 0xFF);
    // Serial 1000 fills bytes 13..16 and leaves 0xFF in 10..12. Byte 16 thus holds a digit in
    // every filled record, which sets it apart from emptyReaderRecord.
    for (std::size_t i = 0; i < digits.size(); ++i)
        put(d, int(17 - digits.size() + i), std::uint8_t(digits[i]));
    put(d, 32, skipByte);
    // Image bytes 1..96 follow the header.
    for (int n = 1; n <= 96 && std::size_t(n) < image[0].size(); ++n)
        put(d, 32 + n, image[0][std::size_t(n)]);
    r.frames[0] = imageFrame(d);
    for (int i = 1; i < 4; ++i)
        r.frames[std::size_t(i)] = image[std::size_t(i)];
    return r;
}

ReaderRecord emptyReaderRecord()
{
    ReaderRecord r;
    Bytes d(ImageFrameLength, 0xFF);
    r.frames[0] = imageFrame(d);
    for (int i = 1; i < 4; ++i)
        r.frames[std::size_t(i)] = imageFrame(Bytes(ImageFrameLength, 0xFF));
    return r;
}

std::array<Bytes, 4> sampleImage(std::uint32_t serial)
{
    // A value of 0..6, small enough that the largest base it is added to, 245, still fits a byte.
    const int v = int(serial % 7);
    std::array<Bytes, 4> blocks;
    for (Bytes& b : blocks)
        b.assign(ImageFrameLength, 0);

    // Block 1: end and start of the period, primary current, samples, diagram date.
    Bytes& b1 = blocks[0];
    // Seconds in the form the set-time command uses, base 136 and doubled: 30 s gives 196.
    put(b1, 1, std::uint8_t(136 + 2 * 30));
    put(b1, 2, toBcd(15));
    put(b1, 3, toBcd(10));
    put(b1, 4, 0x05); // Friday, no leap year
    put(b1, 5, toBcd(14));
    put(b1, 6, toBcd(3));
    put(b1, 7, toBcd(25));
    put(b1, 37, 0x00);
    put(b1, 38, 0x10);
    put(b1, 39, 0x02); // 200 A
    put(b1, 40, 0x00);
    // Start 01.02.2025 08:00: minutes * 4 + hours div 8; (hours mod 8) * 32 + day;
    // month * 16 + last year digit; first year digit * 16.
    put(b1, 81, std::uint8_t(0 * 4 + 8 / 8));
    put(b1, 82, std::uint8_t((8 % 8) * 32 + 1));
    put(b1, 83, std::uint8_t(2 * 16 + 5));
    put(b1, 88, std::uint8_t(2 * 16));
    // The number of whole quarter hours in the period: 41 days make 3936, and the remaining 2 h 15
    // min make 9.
    const std::uint32_t samples = 3945;
    put24(b1, 85, samples);
    put24(b1, 89, 0);
    put(b1, 92, toBcd(10));
    put(b1, 93, toBcd(3));
    put(b1, 94, toBcd(25));

    // Block 2: instantaneous currents, daily-diagram rows 1 and 2, counters, captured currents.
    Bytes& b2 = blocks[1];
    put(b2, 49, std::uint8_t(80 + v));
    put(b2, 50, 95);
    put(b2, 51, 70);
    put(b2, 52, std::uint8_t(245 + v));
    put(b2, 53, 0);
    for (int slot = 0; slot < 25; ++slot) {
        // Rises from 0 at slot 0 to 1 at slot 12 and falls back to 0 at slot 24, so the first row
        // runs from 40 to 120 and back. The 25 slots fill bytes 54..78 and 79..103.
        const double shape = 0.5 - 0.5 * std::cos(slot * 3.14159265 / 12.0);
        put(b2, 54 + slot, std::uint8_t(40 + int(80 * shape)));
        put(b2, 79 + slot, std::uint8_t(45 + int(90 * shape)));
    }
    put24(b2, 104, 0);
    // 3945 * 250 = 986250 needs more than 16 bits and is stored in four bytes, low byte first;
    // put24 writes three of them and the next line the fourth.
    const std::uint32_t rawSum = samples * 250;
    put24(b2, 107, rawSum);
    put(b2, 110, std::uint8_t(rawSum >> 24));
    put(b2, 111, 150);
    put(b2, 112, 160);
    put(b2, 113, 140);

    // Block 3: phase maxima with their times, histograms of classes 1..12.
    Bytes& b3 = blocks[2];
    const std::uint8_t maxima[3] = {std::uint8_t(180 + v), 200, 170};
    const int maxDay[3] = {20, 21, 24};
    const std::uint32_t classes[12] = {400, 600, 800, 700, 500, 400, 250, 150, 80, 40, 15, 5};
    // Each phase takes six bytes for its maximum and time, filling 1..18, and then 36 bytes for
    // twelve 24-bit counters, filling 19..126.
    for (int p = 0; p < 3; ++p) {
        put(b3, 1 + 6 * p, maxima[p]);
        putBcdTime(b3, 2 + 6 * p, 30, 12 + p, maxDay[p], 2, 25);
        for (int c = 0; c < 12; ++c)
            put24(b3, 19 + 36 * p + 3 * c, classes[c]);
    }

    // Block 4: diagram rows 5, 4 and 3, sum maximum, class 14, phase count and times.
    Bytes& b4 = blocks[3];
    // Thirteen pairs take 39 bytes, but the next row starts 38 bytes on, since 25 slots need only
    // 37.5. The rows must be written in this order: each following row overwrites the last byte of
    // the surplus 26th value.
    for (int m = 0; m < 13; ++m) {
        const int a = 200 + 10 * m, b = 210 + 10 * m;
        put12Pair(b4, 1 + 3 * m, a, b);
    }
    for (int m = 0; m < 13; ++m)
        put12Pair(b4, 39 + 3 * m, 150 + 8 * m, 154 + 8 * m);
    for (int slot = 0; slot < 25; ++slot)
        put(b4, 77 + slot, std::uint8_t(35 + 3 * slot));
    putBcdTime(b4, 102, 45, 18, 20, 2, 25);
    // 520 is 0x208: the low byte goes here and the 2 into the low nibble of byte 108.
    put(b4, 107, 0x08); // sum maximum 520
    put(b4, 108, 0x32); // high nibble of the sum maximum 2; phase 1 influence 3
    put(b4, 109, 0x43); // phase 2 influence 3, phase 3 influence 4
    for (int p = 0; p < 3; ++p)
        put24(b4, 110 + 3 * p, 2);
    put(b4, 119, 0x03);
    put(b4, 121, 15);
    put(b4, 122, 20);
    put(b4, 123, 10);
    put(b4, 124, 3);
    put(b4, 125, 4);
    put(b4, 126, 2);

    std::array<Bytes, 4> frames;
    // Framing comes last because a change to a block after this point would not reach its frame or
    // its sum.
    for (int i = 0; i < 4; ++i)
        frames[std::size_t(i)] = imageFrame(blocks[std::size_t(i)]);
    return frames;
}

} // namespace oxasim
