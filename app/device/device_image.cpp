/*
 * Turns the raw bytes of one measuring period into the fields of a record. FillRecordFromImage
 * drives the work: it wraps the four blocks in an ImageReader, which applies the offset to the
 * first block, and passes the bytes through small decoders for BCD, 12-bit and 24-bit values.
 * Dates all go through PackImageDateTime, which gives 0 for an impossible one. Bad input does not
 * stop the decoding; it yields zeros or odd values, and notes are collected if the caller supplies
 * a list. A DeviceImage owns nothing and points into its celafeprom, which must outlive it and
 * must not grow meanwhile.
 */
#include "device/device_image.h"

#include "device/frame_exchange.h"
#include "core/calendar.h"

// Not written by the decoder below, which returns the flag and leaves it to the caller to store
// it.
std::uint8_t DeviceLeapFlag = 0;

namespace {

constexpr std::uint8_t ImageLeapFlagBit = 0x10;
// The span is 1980 plus 0 to 127, as many years as seven bits can count. Years made by
// TwoDigitYear from image bytes lie between 1995 and 2094, well inside it.
constexpr int MinPackedYear = 1980;
constexpr int MaxPackedYear = 2107;

// An index outside the block gives 0 instead of reading foreign memory, which matters because the
// caller chooses the offset. With offset 32 the highest byte used in block 1 is 94 + 32 = 126,
// still inside.
std::uint8_t at(const ImageBlock& b, int byte)
{
    return byte >= 0 && byte < ImageBlockSize ? b[std::size_t(byte)] : 0;
}

// A block of an incomplete image reads as zeros.
const ImageBlock& blockOrZeros(const DeviceImage& image, int k, QStringList* notes)
{
    // Static because a reference to it is returned and kept in the ImageReader.
    static const ImageBlock zeros{};
    if (image.block[k])
        return *image.block[k];
    if (notes)
        *notes << QStringLiteral("block %1 of the image is missing; read as zeros").arg(k + 1);
    return zeros;
}

// Reads the fields of one image, keeping notes of what no device sends.
class ImageReader {
public:
    // Keeps references to the blocks, so they must live as long as the reader. Missing blocks are
    // noted here, once per block.
    ImageReader(const DeviceImage& image, int offset, QStringList* notes)
        : b1_(blockOrZeros(image, 0, notes)), b2_(blockOrZeros(image, 1, notes)), b3_(blockOrZeros(image, 2, notes)),
          b4_(blockOrZeros(image, 3, notes)), offset_(offset), notes_(notes)
    {
    }

    // Image byte n: byte n + offset of block 1.
    std::uint8_t i(int n) const { return at(b1_, n + offset_); }
    const ImageBlock& b1() const { return b1_; }
    const ImageBlock& b2() const { return b2_; }
    const ImageBlock& b3() const { return b3_; }
    const ImageBlock& b4() const { return b4_; }
    int offset() const { return offset_; }

    PackedDateTime stamp(const char* field, int year, int month, int day, int hour, int minute, int second)
    {
        const PackedDateTime p = PackImageDateTime(year, month, day, hour, minute, second);
        if (p == 0 && notes_)
            *notes_ << QStringLiteral("%1: %2-%3-%4 %5:%6:%7 is no date and time; stored as none")
                           .arg(QLatin1String(field))
                           .arg(year)
                           .arg(month)
                           .arg(day)
                           .arg(hour)
                           .arg(minute)
                           .arg(second);
        return p;
    }

    // Digits above 9 are noted but still converted with their value: 0x1A 0x05 gives 1000 + 10 *
    // 100 + 5 = 2005.
    std::uint16_t bcdWord(const char* field, std::uint8_t high, std::uint8_t low)
    {
        const bool decimal = (high >> 4) <= 9 && (high & 0xF) <= 9 && (low >> 4) <= 9 && (low & 0xF) <= 9;
        if (!decimal && notes_)
            *notes_ << QStringLiteral("%1: the bytes %2 %3 are not four decimal digits")
                           .arg(QLatin1String(field))
                           .arg(high, 2, 16, QLatin1Char('0'))
                           .arg(low, 2, 16, QLatin1Char('0'));
        return FourBcdDigits(high, low);
    }

private:
    const ImageBlock& b1_;
    const ImageBlock& b2_;
    const ImageBlock& b3_;
    const ImageBlock& b4_;
    int offset_;
    QStringList* notes_;
};

// Minutes, hours, day, month, two-digit year in five BCD bytes from byte n; seconds 0.
PackedDateTime bcdStamp(ImageReader& r, const char* field, const ImageBlock& b, int n)
{
    // Bytes 30 14 05 11 24 (hex) from n on give 5 November 2024, 14:30.
    return r.stamp(field, TwoDigitYear(BcdByteValue(at(b, n + 4))), BcdByteValue(at(b, n + 3)),
                   BcdByteValue(at(b, n + 2)), BcdByteValue(at(b, n + 1)), BcdByteValue(at(b, n)), 0);
}

// 13 twelve-bit pairs from byte n fill slots 1..25 of a daily-diagram row; the second
// value of pair 13 has no slot.
void twelveBitRow(DataRecord& record, int row, const ImageBlock& b, int n)
{
    for (int m = 1; m <= 13; ++m) {
        const TwelveBitPair pair = ReadTwelveBitPair(b, n + 3 * (m - 1));
        record.setDailyDiagram(row, 2 * m - 1, pair.first);
        if (m < 13)
            record.setDailyDiagram(row, 2 * m, pair.second);
    }
}

} // namespace

// The reference is good until the next call, since a growing vector may move its blocks. The same
// holds for pointers taken by DeviceImage::of.
ImageBlock& celafeprom::AppendBlock()
{
    blocks_.emplace_back();
    blocks_.back().fill(0);
    return blocks_.back();
}

DeviceImage DeviceImage::of(const celafeprom& list, int first)
{
    DeviceImage image;
    // A position outside the list leaves its pointer null, and that block is later decoded as
    // zeros.
    for (int k = 0; k < 4; ++k)
        if (first + k >= 0 && first + k < list.BlockCount())
            image.block[k] = &list.block(first + k);
    return image;
}

// Lowest byte first: 0x10 0x27 0x00 is 16 + 39 * 256 = 10000. The largest result is 16777215.
std::uint32_t ReadThreeByteValue(const ImageBlock& block, int byte)
{
    return std::uint32_t(at(block, byte)) + 256u * at(block, byte + 1) + 65536u * at(block, byte + 2);
}

// The middle byte is shared, its low half going to the first value and its high half to the
// second. Bytes 0x34 0x12 0x56 give 0x234 = 564 and 0x561 = 1377; neither value can exceed 4095.
TwelveBitPair ReadTwelveBitPair(const ImageBlock& block, int byte)
{
    const std::uint8_t a = at(block, byte), b = at(block, byte + 1), c = at(block, byte + 2);
    return {std::uint16_t(a + 256 * (b % 16)), std::uint16_t(b / 16 + 16 * c)};
}

// 0x59 gives 59, but 0x5A gives 60, so a bad digit can push a minute out of range and the whole
// date-time is then rejected.
int BcdByteValue(std::uint8_t x) { return (x / 16) * 10 + x % 16; }

// 94 gives 2094 and 95 gives 1995. A bad BCD byte can bring up to 165, which gives 2065.
int TwoDigitYear(int y) { return y < 95 ? 2000 + y : 1900 + y; }

std::uint16_t FourBcdDigits(std::uint8_t high, std::uint8_t low)
{
    return BcdToInt(std::uint16_t(high << 8 | low));
}

PackedDateTime PackImageDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // Tested before the casts below, which would turn a negative part into a large positive
    // number.
    const bool inRange = year >= MinPackedYear && year <= MaxPackedYear && month >= 0 && month <= 12 && day >= 0 &&
                         day <= 31 && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
                         second <= 59;
    if (!inRange)
        return 0;
    // A real month and day must fit together; a month or day of 0 is the devices' "no date".
    if (month >= 1 && day >= 1 && day > DaysInMonth(month, year))
        return 0;
    return PackDateTime({std::uint16_t(year), std::uint16_t(month), std::uint16_t(day), std::uint16_t(hour),
                         std::uint16_t(minute), std::uint16_t(second)});
}

std::uint8_t FillRecordFromImage(DataRecord& record, const DeviceImage& image, int imageOffset, PackedDateTime pcTime,
                                 QStringList* notes)
{
    ImageReader r(image, imageOffset, notes);
    const ImageBlock& b2 = r.b2();
    const ImageBlock& b3 = r.b3();
    const ImageBlock& b4 = r.b4();

    // PeriodEnd: seconds (byte 1 - 136) div 2, minutes, hours, day, month, year.
    const int secondsByte = r.i(1);
    // Byte 196 gives second 30 and 255 gives 59, so no byte can produce more than 59. Values below
    // 136 count as second 0.
    const int seconds = secondsByte < 136 ? 0 : (secondsByte - 136) / 2;
    // Byte 4 is passed over because it carries the flags, between the hours and the day.
    record.setPeriodEnd(r.stamp("PeriodEnd", TwoDigitYear(BcdByteValue(r.i(7))), BcdByteValue(r.i(6)),
                                BcdByteValue(r.i(5)), BcdByteValue(r.i(3)), BcdByteValue(r.i(2)), seconds));
    const std::uint8_t leapFlag = (r.i(4) & ImageLeapFlagBit) ? 1 : 0;

    record.setReadoutPcTime(pcTime);
    record.setPrimaryCurrent(r.bcdWord("PrimaryCurrent", r.i(39), r.i(40)));
    record.setDeviceParameterWord(r.bcdWord("DeviceParameterWord", r.i(37), r.i(38)));
    record.setDailyDiagramDate(r.stamp("DailyDiagramDate", TwoDigitYear(BcdByteValue(r.i(94))),
                                       BcdByteValue(r.i(93)), BcdByteValue(r.i(92)), 0, 0, 0));

    // PeriodStart: bit fields over bytes 81, 82, 83 and 88.
    const int s81 = r.i(81), s82 = r.i(82), s83 = r.i(83), s88 = r.i(88);
    record.setPeriodStart(r.stamp("PeriodStart", TwoDigitYear((s88 / 16) * 10 + s83 % 16), s83 / 16, s82 % 32,
                                  (s81 % 4) * 8 + s82 / 32, s81 / 4, 0));

    // The offset is added by hand because this helper reads the block directly and does not go
    // through r.i.
    const std::uint32_t histogramSamples = ReadThreeByteValue(r.b1(), 85 + r.offset());
    record.setHistogramSamples(std::int32_t(histogramSamples));
    record.setUnsuppliedSamples(std::int32_t(ReadThreeByteValue(r.b1(), 89 + r.offset())));
    record.setUnmeasuredSamples(std::int32_t(ReadThreeByteValue(b2, 104)));
    // Four bytes reach 4294967295, too much for a signed 32-bit number; a double holds it exactly.
    const double rawSum = double(at(b2, 107)) + 256.0 * at(b2, 108) + 65536.0 * at(b2, 109) + 16777216.0 * at(b2, 110);
    record.setRawSampleSum(rawSum);
    for (int p = 1; p <= 3; ++p)
        record.setCapturedCurrent(p, at(b2, 110 + p));
    for (int p = 1; p <= 3; ++p)
        record.setInstantaneousCurrent(p, at(b2, 48 + p));
    record.setInstantaneousSum(std::uint16_t(at(b2, 52) + 256 * (at(b2, 53) % 16)));

    // A phase takes six bytes, its maximum and then five for the time: phase 2 has its maximum at
    // byte 7 and its time at 8 to 12.
    for (int p = 1; p <= 3; ++p)
        record.setPhaseMaximum(p, at(b3, 1 + 6 * (p - 1)));
    record.setSumMaximum(std::uint16_t(at(b4, 107) + 256 * (at(b4, 108) % 16)));
    static const char* const maximumFields[3] = {"PhaseMaximumTime[1]", "PhaseMaximumTime[2]", "PhaseMaximumTime[3]"};
    for (int p = 1; p <= 3; ++p)
        record.setPhaseMaximumTime(p, bcdStamp(r, maximumFields[p - 1], b3, 2 + 6 * (p - 1)));
    record.setSumMaximumTime(bcdStamp(r, "SumMaximumTime", b4, 102));

    // Byte 108 is shared: its low half belongs to SumMaximum above, its high half to phase 1.
    record.setPhaseInfluence(1, at(b4, 108) / 16);
    record.setPhaseInfluence(2, at(b4, 109) % 16);
    record.setPhaseInfluence(3, at(b4, 109) / 16);
    for (int p = 1; p <= 3; ++p) {
        record.setPhaseMaximumMinutes(p, at(b4, 120 + p));
        record.setPhaseMaximumDuration(p, at(b4, 123 + p));
    }

    for (int p = 1; p <= 3; ++p) {
        std::int64_t counted = 0;
        for (int c = 1; c <= 12; ++c) {
            const std::uint32_t v = ReadThreeByteValue(b3, 19 + 36 * (p - 1) + 3 * (c - 1));
            record.setPhaseHistogram(p, c, double(v));
            counted += v;
        }
        // Class 13 is not in the image and is computed as the remainder, so class 14 must be
        // counted first. With 1000 samples, 900 in classes 1 to 12 and 30 in class 14, class 13
        // gets 70. Counts that exceed the total make it negative.
        const std::uint32_t class14 = ReadThreeByteValue(b4, 110 + 3 * (p - 1));
        record.setPhaseHistogram(p, 14, double(class14));
        counted += class14;
        // At most 2^24 - 1 minus 13 * (2^24 - 1): always within a signed 32-bit number.
        record.setPhaseHistogram(p, 13, double(std::int32_t(std::int64_t(histogramSamples) - counted)));
    }

    for (int slot = 1; slot <= 25; ++slot) {
        record.setDailyDiagram(1, slot, at(b2, 53 + slot));
        record.setDailyDiagram(2, slot, at(b2, 78 + slot));
        record.setDailyDiagram(3, slot, at(b4, 76 + slot));
    }
    // Row 5 spans bytes 1 to 39 and row 4 bytes 39 to 77, where row 3 begins. The shared bytes 39
    // and 77 do not clash, because they belong to the unused second value of pair 13.
    twelveBitRow(record, 4, b4, 39);
    twelveBitRow(record, 5, b4, 1);

    const int phases = at(b4, 119) % 16;
    if (phases >= 1 && phases <= 3) {
        record.setPhaseCount(std::uint8_t(phases));
    } else {
        // Without a count from 1 to 3 in the image, phases with a nonzero maximum are counted
        // instead, which can give 0. The maxima are read back from the record and must therefore
        // have been set before this point.
        int withMaximum = 0;
        for (int p = 1; p <= 3; ++p)
            if (record.PhaseMaximum(p) >= 1)
                ++withMaximum;
        record.setPhaseCount(std::uint8_t(withMaximum));
    }

    record.setRecordStatusBits(0);
    record.setSumActualShift(0);
    record.setSumMaximumShift(0);
    return leapFlag;
}
