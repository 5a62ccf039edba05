// The image map: the bytes of the four blocks into the fields of a record.
#include "device/device_image.h"
#include "image_builder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace imagetest;

namespace {

// Decodes the builder's four blocks into a new record, passing the builder's own offset so that
// plain and reader images take the same path. The PC time is the fixed 0x12345678, which the
// counter test reads back as ReadoutPcTime. The flag returned by FillRecordFromImage goes to leap
// when the caller asks for it.
DataRecord decode(const ImageBuilder& b, std::uint8_t* leap = nullptr, QStringList* notes = nullptr)
{
    DataRecord r;
    const std::uint8_t flag = FillRecordFromImage(r, b.image(), b.offset, 0x12345678, notes);
    if (leap)
        *leap = flag;
    return r;
}

TEST(DeviceImage, SecondsOfThePeriodEndComeFromTheirOwnCode)
{
    const struct {
        std::uint8_t byte1;
        // From 136 on, the seconds are (byte - 136) / 2, rounded down: 196 gives 60 / 2 = 30, and
        // both 254 and 255 give 59. Smaller codes give 0 rather than a negative number.
        int seconds;
    } cases[] = {{0, 0}, {135, 0}, {136, 0}, {137, 0}, {138, 1}, {196, 30}, {254, 59}, {255, 59}};
    for (const auto& c : cases) {
        ImageBuilder b;
        // The raw code is set after periodEnd, so that it is the value left in byte 1 whatever the
        // builder put there for second 0.
        b.periodEnd(25, 3, 14, 10, 15, 0).set(1, 1, c.byte1);
        EXPECT_EQ(decode(b).PeriodEnd(), packed(2025, 3, 14, 10, 15, c.seconds)) << int(c.byte1);
    }
}

TEST(DeviceImage, PeriodStartIsPutTogetherFromItsBitFields)
{
    ImageBuilder b;
    // In bits, 0x2D is 001011 01 and 0x6F is 011 01111: minute 11, hour 01 011 = 11 across the two
    // bytes, day 15. 0x59 holds month 5 and one year digit 9, and 0x90 holds the other 9. Hour and
    // minute are equal here, so a mix-up of the two would show only in the second case, 23:59.
    b.set(1, 81, 0x2D).set(1, 82, 0x6F).set(1, 83, 0x59).set(1, 88, 0x90);
    EXPECT_EQ(decode(b).PeriodStart(), packed(1999, 5, 15, 11, 11, 0));

    ImageBuilder c;
    c.periodStart(25, 2, 1, 23, 59);
    EXPECT_EQ(decode(c).PeriodStart(), packed(2025, 2, 1, 23, 59, 0));
}

TEST(DeviceImage, TwoDigitYearsBelow95AreOfThisCentury)
{
    const struct {
        int year2;
        int year;
    } cases[] = {{0, 2000}, {25, 2025}, {94, 2094}, {95, 1995}, {99, 1999}};
    // The same two-digit year goes into three separate date fields, because each must turn the
    // century at the same point: 94 is 2094 and 95 is 1995.
    for (const auto& c : cases) {
        ImageBuilder b;
        b.periodEnd(c.year2, 6, 1, 12, 0, 0);
        b.set(1, 92, bcd(1)).set(1, 93, bcd(6)).set(1, 94, bcd(c.year2));
        b.bcdTime(3, 2, 30, 12, 1, 6, c.year2);
        const DataRecord r = decode(b);
        EXPECT_EQ(r.PeriodEnd(), packed(c.year, 6, 1, 12, 0, 0)) << c.year2;
        EXPECT_EQ(r.DailyDiagramDate(), packed(c.year, 6, 1)) << c.year2;
        EXPECT_EQ(r.PhaseMaximumTime(1), packed(c.year, 6, 1, 12, 30)) << c.year2;
    }
}

TEST(DeviceImage, TheLeapFlagIsBit4OfTheClockFlagsByte)
{
    // 0xEF has all bits but bit 4 set and must give 0, so the other flags can't leak into the
    // result. The result is 0 or 1, not the masked value 0x10.
    const struct {
        std::uint8_t flags;
        std::uint8_t leap;
    } cases[] = {{0x00, 0}, {0x05, 0}, {0x04, 0}, {0x10, 1}, {0x15, 1}, {0xEF, 0}, {0xFF, 1}};
    for (const auto& c : cases) {
        ImageBuilder b;
        b.set(1, 4, c.flags);
        // Starts at 9, which is neither valid result, so a flag that was never written fails the
        // test.
        std::uint8_t leap = 9;
        decode(b, &leap);
        EXPECT_EQ(leap, c.leap) << int(c.flags);
    }
}

TEST(DeviceImage, BcdWordsAreFourDecimalDigits)
{
    ImageBuilder b;
    // The high byte comes first: bytes 37 and 38, 0x12 and 0x34, read as 12 * 100 + 34 = 1234.
    b.set(1, 39, 0x01).set(1, 40, 0x00).set(1, 37, 0x12).set(1, 38, 0x34);
    DataRecord r = decode(b);
    EXPECT_EQ(r.PrimaryCurrent(), 100);
    EXPECT_EQ(r.DeviceParameterWord(), 1234);

    // A nibble above 9 counts with its value, and the log says it was no digit.
    ImageBuilder c;
    // 0x0A counts as 0 * 10 + 10 and 0x0F as 0 * 10 + 15, which makes 10 * 100 + 15 = 1015. Two
    // nibbles are out of range, yet the word is reported once.
    c.set(1, 39, 0x0A).set(1, 40, 0x0F);
    QStringList notes;
    r = decode(c, nullptr, &notes);
    EXPECT_EQ(r.PrimaryCurrent(), 10 * 100 + 15);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("PrimaryCurrent"))) << notes[0].toStdString();
}

TEST(DeviceImage, CountersAndCurrentsComeFromTheirBytes)
{
    ImageBuilder b;
    b.set24(1, 85, 0x0A0B0C).set24(1, 89, 0x010203).set24(2, 104, 0x112233);
    // Unlike the BCD words, this sum has its lowest byte first: 107 is 0x44 and 110 is 0xF1,
    // giving 0xF1223344. The top bit is set on purpose, as a signed 32-bit reading would turn the
    // sum negative.
    b.set(2, 107, 0x44).set(2, 108, 0x33).set(2, 109, 0x22).set(2, 110, 0xF1);
    b.set(2, 111, 7).set(2, 112, 8).set(2, 113, 9);
    // Byte 53 gives just its low nibble to the sum: 0xCD + 256 * 0xB = 3021. The high nibble 0xA
    // must not show up in the result.
    b.set(2, 49, 100).set(2, 50, 101).set(2, 51, 102).set(2, 52, 0xCD).set(2, 53, 0xAB);
    b.set(3, 1, 11).set(3, 7, 12).set(3, 13, 13);
    // Byte 108 is shared. Its low nibble 3 is the upper part of SumMaximum, 0x21 + 256 * 3 = 801,
    // and its high nibble 5 is the influence of phase 1. Byte 109 holds phase 2 in the low nibble
    // and phase 3 in the high one.
    b.set(4, 107, 0x21).set(4, 108, 0x53).set(4, 109, 0x76);
    b.set(4, 121, 21).set(4, 122, 22).set(4, 123, 23).set(4, 124, 24).set(4, 125, 25).set(4, 126, 26);
    const DataRecord r = decode(b);
    EXPECT_EQ(r.HistogramSamples(), 0x0A0B0C);
    EXPECT_EQ(r.UnsuppliedSamples(), 0x010203);
    EXPECT_EQ(r.UnmeasuredSamples(), 0x112233);
    EXPECT_EQ(r.RawSampleSum(), double(0xF1223344u));
    EXPECT_EQ(r.CapturedCurrent(1), 7);
    EXPECT_EQ(r.CapturedCurrent(3), 9);
    EXPECT_EQ(r.InstantaneousCurrent(1), 100);
    EXPECT_EQ(r.InstantaneousCurrent(3), 102);
    EXPECT_EQ(r.InstantaneousSum(), 0xCD + 256 * 0xB);
    EXPECT_EQ(r.PhaseMaximum(1), 11);
    EXPECT_EQ(r.PhaseMaximum(2), 12);
    EXPECT_EQ(r.PhaseMaximum(3), 13);
    EXPECT_EQ(r.SumMaximum(), 0x21 + 256 * 3);
    EXPECT_EQ(r.PhaseInfluence(1), 5);
    EXPECT_EQ(r.PhaseInfluence(2), 6);
    EXPECT_EQ(r.PhaseInfluence(3), 7);
    EXPECT_EQ(r.PhaseMaximumMinutes(2), 22);
    EXPECT_EQ(r.PhaseMaximumDuration(3), 26);
    EXPECT_EQ(r.ReadoutPcTime(), 0x12345678u);
}

TEST(DeviceImage, HistogramClass13IsWhatTheOtherClassesLeaveAndMayBeNegative)
{
    ImageBuilder b;
    // Class 13 isn't stored in the image. It is the sample count less classes 1 to 12 and class
    // 14, so phase 1 gets 1000 - 780 - 20 = 200, phase 2 gets 1000 - 1200 = -200, and phase 3 gets
    // 1000 - 990 - 10 = 0. The negative value must be kept and not cut off at 0.
    b.set24(1, 85, 1000);
    for (int c = 1; c <= 12; ++c) {
        b.set24(3, 19 + 3 * (c - 1), 10 * c);           // phase 1: 780 in all
        b.set24(3, 19 + 36 + 3 * (c - 1), 100);         // phase 2: 1200
        b.set24(3, 19 + 72 + 3 * (c - 1), c == 1 ? 990 : 0);
    }
    // Class 14 lies apart from the others, in block 4, with three bytes for each phase.
    b.set24(4, 110, 20).set24(4, 113, 0).set24(4, 116, 10);
    const DataRecord r = decode(b);
    EXPECT_EQ(r.PhaseHistogram(1, 1), 10);
    EXPECT_EQ(r.PhaseHistogram(1, 12), 120);
    EXPECT_EQ(r.PhaseHistogram(1, 14), 20);
    EXPECT_EQ(r.PhaseHistogram(1, 13), 1000 - 780 - 20);
    EXPECT_EQ(r.PhaseHistogram(2, 13), 1000 - 1200);
    EXPECT_EQ(r.PhaseHistogram(3, 13), 0);
}

TEST(DeviceImage, DailyDiagramRowsAndTheirSharedByte)
{
    ImageBuilder b;
    // Rows 1 to 3 take one byte per slot. The bases 0, 100 and 200 tell the rows apart, so a value
    // read from the wrong row is noticed.
    for (int slot = 1; slot <= 25; ++slot) {
        b.set(2, 53 + slot, std::uint8_t(slot));
        b.set(2, 78 + slot, std::uint8_t(100 + slot));
        b.set(4, 76 + slot, std::uint8_t(200 + slot));
    }
    // Row 5 from byte 1: pair m holds 0x100 + m and 0x200 + m.
    for (int m = 1; m <= 13; ++m) {
        // Two 12-bit values share three bytes. For m = 1, 0x101 and 0x201 become 0x01, 0x11, 0x20:
        // the middle byte holds the top nibble of the first value and the low nibble of the
        // second.
        const int first = 0x100 + m, second = 0x200 + m;
        const int n = 1 + 3 * (m - 1);
        b.set(4, n, std::uint8_t(first & 0xFF));
        b.set(4, n + 1, std::uint8_t((first >> 8) | ((second & 0xF) << 4)));
        b.set(4, n + 2, std::uint8_t(second >> 4));
    }
    // Row 4 from byte 39, bytes 39..76 (byte 77 is row 3's first slot).
    for (int m = 1; m <= 12; ++m) {
        // Pair 13 of row 5 takes bytes 37 to 39, so this loop overwrites its last byte. That does
        // no damage, since the byte feeds only the second value of the pair, which would be slot
        // 26. Each triple m, 0x10, 0 decodes to m and 1.
        const int n = 39 + 3 * (m - 1);
        b.set(4, n, std::uint8_t(m)).set(4, n + 1, 0x10).set(4, n + 2, 0);
    }
    b.set(4, 75, 0x55).set(4, 76, 0x02);
    const DataRecord r = decode(b);
    EXPECT_EQ(r.DailyDiagram(1, 1), 1);
    EXPECT_EQ(r.DailyDiagram(1, 25), 25);
    EXPECT_EQ(r.DailyDiagram(2, 25), 125);
    EXPECT_EQ(r.DailyDiagram(3, 1), 201);
    EXPECT_EQ(r.DailyDiagram(3, 25), 225);
    // Stops at pair 12 because pair 13 has a slot for its first value only; slot 25 of both rows
    // is checked separately below.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(r.DailyDiagram(5, 2 * m - 1), 0x100 + m);
        EXPECT_EQ(r.DailyDiagram(5, 2 * m), 0x200 + m);
        EXPECT_EQ(r.DailyDiagram(4, 2 * m - 1), m);
        EXPECT_EQ(r.DailyDiagram(4, 2 * m), 1);
    }
    EXPECT_EQ(r.DailyDiagram(5, 25), 0x100 + 13);
    // Pair 13 of row 4 is bytes 75..77: its first value is slot 25, its second (which
    // byte 77, row 3's first slot, feeds) has no slot.
    EXPECT_EQ(r.DailyDiagram(4, 25), 0x255);
}

TEST(DeviceImage, PhaseCountIsTheDevicesOrTheNumberOfPhasesWithAMaximum)
{
    // A device count of 1 to 3 in the low bits wins over the maxima: 0x12 gives 2 although three
    // phases have one. Other values, such as 5, 4 or 0, fall back to counting the non-zero maxima,
    // which may give 0.
    const struct {
        std::uint8_t byte119;
        std::uint8_t maxima[3];
        int count;
    } cases[] = {
        {0x01, {0, 0, 0}, 1}, {0x03, {0, 0, 0}, 3}, {0x12, {5, 5, 5}, 2}, {0x05, {0, 7, 9}, 2},
        {0x00, {1, 0, 0}, 1}, {0x04, {0, 0, 0}, 0}, {0xFF, {1, 1, 1}, 3},
    };
    for (const auto& c : cases) {
        ImageBuilder b;
        b.set(4, 119, c.byte119).set(3, 1, c.maxima[0]).set(3, 7, c.maxima[1]).set(3, 13, c.maxima[2]);
        EXPECT_EQ(decode(b).PhaseCount(), c.count) << int(c.byte119);
    }
}

TEST(DeviceImage, TheReaderOffsetMovesOnlyTheFirstBlock)
{
    ImageBuilder plain;
    plain.periodEnd(24, 12, 31, 23, 59, 58, 0x10).periodStart(24, 11, 2, 7, 30);
    plain.set(1, 39, 0x04).set(1, 40, 0x00).set24(1, 85, 5000).set(1, 92, bcd(2)).set(1, 93, bcd(12)).set(1, 94, bcd(24));
    plain.set(2, 49, 33).set(3, 1, 44).set(4, 107, 55);
    ImageBuilder reader;
    reader.offset = 32;
    reader.periodEnd(24, 12, 31, 23, 59, 58, 0x10).periodStart(24, 11, 2, 7, 30);
    reader.set(1, 39, 0x04).set(1, 40, 0x00).set24(1, 85, 5000).set(1, 92, bcd(2)).set(1, 93, bcd(12)).set(1, 94, bcd(24));
    reader.set(2, 49, 33).set(3, 1, 44).set(4, 107, 55);
    // What lies before the image in a reader record is not read.
    for (int n = 0; n < 32; ++n)
        reader.blocks[0][std::size_t(n)] = 0xEE;
    // Both start at 0, while the clock flags 0x10 in the two images must yield 1, so the check on
    // leapReader also shows that the flags byte is found at the shifted place.
    std::uint8_t leapPlain = 0, leapReader = 0;
    const DataRecord a = decode(plain, &leapPlain);
    const DataRecord r = decode(reader, &leapReader);
    EXPECT_TRUE(a == r);
    EXPECT_EQ(leapReader, 1);
    EXPECT_EQ(r.PeriodEnd(), packed(2024, 12, 31, 23, 59, 58));
    EXPECT_EQ(r.PrimaryCurrent(), 400);
}

TEST(DeviceImage, ImpossibleDatesAreStoredAsNoDate)
{
    // The year 2000 is a leap year and 2001 is not, so 29 February is kept in one and refused in
    // the other. A day or month of 0 is not refused: it is packed as it stands, without a note.
    const struct {
        int year2, month, day, hour, minute;
        bool kept;
    } cases[] = {
        {25, 2, 28, 23, 59, true},  {0, 2, 29, 0, 0, true},   {1, 2, 29, 0, 0, false}, {25, 4, 31, 0, 0, false},
        {25, 13, 1, 0, 0, false},   {25, 12, 32, 0, 0, false}, {25, 1, 1, 24, 0, false}, {25, 1, 1, 0, 60, false},
        {0, 0, 0, 0, 0, true},      {25, 0, 5, 12, 0, true},   {25, 7, 0, 12, 0, true},
    };
    for (const auto& c : cases) {
        ImageBuilder b;
        b.bcdTime(4, 102, c.minute, c.hour, c.day, c.month, c.year2);
        QStringList notes;
        const DataRecord r = decode(b, nullptr, &notes);
        const PackedDateTime expected = c.kept ? packed(2000 + c.year2, c.month, c.day, c.hour, c.minute) : 0;
        EXPECT_EQ(r.SumMaximumTime(), expected) << c.day << "." << c.month << ". " << c.hour << ":" << c.minute;
        // The other date-times of the image are zero and cause no note, so the single note of a
        // refused case belongs to the field under test.
        EXPECT_EQ(notes.size(), c.kept ? 0 : 1);
    }
}

TEST(DeviceImage, AnImageOfOnlyFFBytesDecodesWithoutHarm)
{
    ImageBuilder b;
    b.fill(0xFF);
    QStringList notes;
    std::uint8_t leap = 0;
    const DataRecord r = decode(b, &leap, &notes);
    // Every date-time has BCD digits of 15: none is a date.
    EXPECT_EQ(r.PeriodEnd(), 0u);
    EXPECT_EQ(r.PeriodStart(), 0u);
    EXPECT_EQ(r.DailyDiagramDate(), 0u);
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(r.PhaseMaximumTime(p), 0u);
    EXPECT_EQ(r.SumMaximumTime(), 0u);
    EXPECT_EQ(leap, 1);
    // Each byte 0xFF counts as 15 * 10 + 15 = 165, and the word as 165 * 100 + 165 = 16665. An
    // impossible number is kept with a note, whereas an impossible date becomes 0.
    EXPECT_EQ(r.PrimaryCurrent(), 16665);
    EXPECT_EQ(r.HistogramSamples(), 0xFFFFFF);
    EXPECT_EQ(r.PhaseHistogram(1, 13), double(0xFFFFFF) - 13.0 * 0xFFFFFF);
    EXPECT_EQ(r.SumMaximum(), 0xFFF);
    // The count in byte 119 is out of range here, so the 3 comes from the three non-zero maxima.
    EXPECT_EQ(r.PhaseCount(), 3);
    EXPECT_EQ(r.DailyDiagram(4, 25), 0xFFF);
    EXPECT_EQ(r.RawSampleSum(), 4294967295.0);
    EXPECT_EQ(r.RecordStatusBits(), 0);
    // Seven date-times and two words are reported.
    EXPECT_EQ(notes.size(), 9) << notes.join(QLatin1Char('\n')).toStdString();
}

TEST(DeviceImage, TheMarksOfTheCorrectionsAreCleared)
{
    DataRecord r;
    // The marks are set before decoding to show that filling a used record resets them. The decode
    // helper wouldn't do here, as it starts from a new record.
    r.setRecordStatusBits(0xFF);
    r.setSumActualShift(1);
    r.setSumMaximumShift(1);
    ImageBuilder b;
    FillRecordFromImage(r, b.image(), 0, 0);
    EXPECT_EQ(r.RecordStatusBits(), 0);
    EXPECT_EQ(r.SumActualShift(), 0);
    EXPECT_EQ(r.SumMaximumShift(), 0);
}

TEST(DeviceImage, TheBlockListAppendsZeroBlocks)
{
    celafeprom list;
    EXPECT_EQ(list.BlockCount(), 0);
    // With no block appended yet, the current block is a null pointer; afterwards it is the block
    // appended last.
    EXPECT_EQ(list.CurrentBlock(), nullptr);
    for (int i = 0; i < 5; ++i)
        list.AppendBlock()[1] = std::uint8_t(i + 1);
    EXPECT_EQ(list.BlockCount(), 5);
    EXPECT_EQ((*list.CurrentBlock())[1], 5);
    EXPECT_EQ(list.block(0)[0], 0);
    EXPECT_EQ(list.block(0)[129], 0);
    // The second argument is the index of the first block taken: from 1, the image covers blocks 1
    // to 4, marked 2 to 5. From 2, only three of the five blocks remain, so that image is
    // incomplete.
    const DeviceImage second = DeviceImage::of(list, 1);
    ASSERT_TRUE(second.complete());
    EXPECT_EQ((*second.block[0])[1], 2);
    EXPECT_EQ((*second.block[3])[1], 5);
    EXPECT_FALSE(DeviceImage::of(list, 2).complete());
}

TEST(DeviceImageTest, AnIncompleteImageReadsItsMissingBlocksAsZeros)
{
    celafeprom list;
    list.AppendBlock()[7] = 0x25; // PeriodEnd year '25 in block 1
    list.AppendBlock()[49] = 17;  // InstantaneousCurrent[1] in block 2
    const DeviceImage image = DeviceImage::of(list);
    ASSERT_FALSE(image.complete());
    DataRecord r;
    QStringList notes;
    // The two blocks that exist are decoded as usual, and each absent one is named in a note,
    // counted from 1.
    FillRecordFromImage(r, image, 0, 0, &notes);
    EXPECT_EQ(r.InstantaneousCurrent(1), 17);
    EXPECT_EQ(r.PhaseMaximum(1), 0);
    EXPECT_EQ(r.SumMaximum(), 0);
    EXPECT_TRUE(notes.contains(QStringLiteral("block 3 of the image is missing; read as zeros")));
    EXPECT_TRUE(notes.contains(QStringLiteral("block 4 of the image is missing; read as zeros")));
    // No block at all.
    DataRecord none;
    // The reader offset is passed although there is no first block to apply it to, and notes are
    // left out. The phase count is 0 because both the device's count and the maxima read as zeros.
    FillRecordFromImage(none, DeviceImage{}, 32, 0);
    EXPECT_EQ(none.PhaseCount(), 0);
}

} // namespace
