#pragma once
// The memory image of one measuring period: four blocks of 130 bytes, as an ammeter hands
// it over (the four data frames of the image read), as the portable reader keeps it, or as
// an ITRON file holds it; and the map by which its bytes become the fields of a record.
//
// Notation of the map: the image offset (0, or 32 for reader records) applies to the first
// block only, image byte n being byte n + offset of block 1; blocks 2 to 4 are read at their
// own byte numbers. A BCD byte x is worth (x div 16) * 10 + x mod 16; a two-digit year y is
// 2000 + y below 95, else 1900 + y.
//
// Device bytes are not trusted. Every value is computed with arithmetic that cannot
// overflow, whatever the bytes hold, and a date-time whose parts cannot be a time of day
// in a calendar (month above 12, a day beyond its month, hour above 23, minute above 59)
// is stored as 0, the record's "no date": it shows as dashes and the read-time
// corrections leave it alone. A month or day of 0 with every other part in range is the
// devices' own "no date" and is kept as it comes.
#include "store/data_record.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

constexpr int ImageBlockSize = 130;
// A data frame of an image read carries 128 bytes (L = 128); frame bytes 1..129 (the data
// and the sum byte) become bytes 1..129 of its block.
constexpr int ImageFrameLength = 128;
using ImageBlock = std::array<std::uint8_t, ImageBlockSize>;

// ImageSource: where the image came from.
enum ImageSource : int {
    isDeviceRead = 0,      // "CTENI Z OXA"
    isVisualisation = 1,   // "VIZUALIZACE DAT"
    isReader = 2,          // the portable reader
    isItron = 6,           // an ITRON file
};

// The block list of the images of one operation.
class celafeprom {
public:
    celafeprom() = default;

    // A new block of 130 zero bytes at the end; it is the current (and last) block.
    ImageBlock& AppendBlock();
    int BlockCount() const { return int(blocks_.size()); }
    // Block i (0-based).
    ImageBlock& block(int i) { return blocks_.at(std::size_t(i)); }
    const ImageBlock& block(int i) const { return blocks_.at(std::size_t(i)); }
    ImageBlock* CurrentBlock() { return blocks_.empty() ? nullptr : &blocks_.back(); }

    // Number of valid reader records, kept by the reader read.
    std::uint16_t ValidRecordCount = 0;

private:
    std::vector<ImageBlock> blocks_;
};

// The four blocks of one measuring period.
struct DeviceImage {
    const ImageBlock* block[4] = {nullptr, nullptr, nullptr, nullptr};

    // Blocks first..first+3 of a list (the list must hold them).
    static DeviceImage of(const celafeprom& list, int first = 0);
    bool complete() const { return block[0] && block[1] && block[2] && block[3]; }
};

// The device's leap-year flag taken from the last decoded image (1 when bit 4, 0x10, of
// image byte 4 is set).
extern std::uint8_t DeviceLeapFlag;

// The 24-bit value at byte n: byte n + 256 * byte n+1 + 65536 * byte n+2. Bytes beyond the
// block read 0.
std::uint32_t ReadThreeByteValue(const ImageBlock& block, int byte);
// The 12-bit pair at byte n: first = byte n + 256 * (byte n+1 mod 16), second =
// (byte n+1 div 16) + 16 * byte n+2.
struct TwelveBitPair {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
};
TwelveBitPair ReadTwelveBitPair(const ImageBlock& block, int byte);

// (x div 16) * 10 + x mod 16; 165 at most.
int BcdByteValue(std::uint8_t x);
// 2000 + y below 95, else 1900 + y.
int TwoDigitYear(int y);
// Four BCD digits, the high byte's high nibble first, as a decimal number; a nibble above 9
// counts with its value (so 0xFFFF gives 16665).
std::uint16_t FourBcdDigits(std::uint8_t high, std::uint8_t low);

// A date-time put together from the image, packed; 0 when the parts cannot be a calendar
// date-time (see the top of this file).
PackedDateTime PackImageDateTime(int year, int month, int day, int hour, int minute, int second);

// Fills every field of the image map into record (which the caller has cleared and given
// its serial number), in the order of the map: PeriodEnd and the leap flag, ReadoutPcTime
// (pcTime), PrimaryCurrent, DeviceParameterWord, DailyDiagramDate, PeriodStart, the sample
// counters, RawSampleSum, CapturedCurrent, InstantaneousCurrent, InstantaneousSum, the
// maxima with their times, PhaseInfluence, PhaseMaximumMinutes, PhaseMaximumDuration, the
// histograms (classes 1..12, 14, then 13), the daily-diagram rows 1..5 and PhaseCount;
// then clears RecordStatusBits, SumActualShift and SumMaximumShift. Returns the device's
// leap-year flag. notes gets a line for every value that was not what a device sends
// (an impossible date-time, a BCD digit above 9, a missing block, which reads as zeros).
std::uint8_t FillRecordFromImage(DataRecord& record, const DeviceImage& image, int imageOffset,
                                 PackedDateTime pcTime, QStringList* notes = nullptr);
