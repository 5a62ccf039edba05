/*
 * Pins down the stored form of a 797-byte DataRecord, byte by byte, and the arithmetic done on its
 * values. The first tests cover the six-byte real that the record uses for its sums and
 * histograms, in both directions between bytes and double. fieldCases then lists fields with their
 * offset, size, setter and check, and two tests run through that one table: one proves that a
 * setter stays inside its bytes, the other that a record survives the file unchanged. The rest
 * covers damaged lengths, wrong indexes, the scaling to amperes and the choice of hour slots.
 */
#include "store/data_record.h"
#include "store/six_byte_real.h"

#include "platform/typed_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

std::string hex(const SixByteReal& r)
{
    std::string s;
    // Two hex digits, a space and the terminating zero fill the four bytes exactly.
    char buf[4];
    for (std::uint8_t b : r) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        s += buf;
    }
    // Drops the space after the last byte; six bytes were written, so the string is not empty
    // here.
    s.pop_back();
    return s;
}

TEST(SixByteReal, KnownValues)
{
    struct Case {
        double value;
        const char* bytes;
    };
    // Byte 0 is the exponent plus 129, the other five are the mantissa without its leading 1, low
    // byte first, with the sign in the top bit of the last byte. For -0.75 = -1.5 * 2^-1 the
    // exponent byte is 128 = 80, the fraction .5 gives 40 in the last byte, and the sign makes it
    // C0. Halfway cases go to the even mantissa: 1 + 3 * 2^-40 lies between mantissas 1 and 2 and
    // becomes 2.
    const Case cases[] = {
        {0.0, "00 00 00 00 00 00"},
        {1.0, "81 00 00 00 00 00"},
        {-1.0, "81 00 00 00 00 80"},
        {0.5, "80 00 00 00 00 00"},
        {-0.75, "80 00 00 00 00 C0"},
        {2.0, "82 00 00 00 00 00"},
        {0.00498, "79 2A 91 44 2F 23"},
        {0.0299, "7B D0 44 D8 F0 74"},
        {123.456, "87 FE D4 78 E9 76"},
        {1e10, "A2 00 00 F9 02 15"},
        // The largest magnitude, (2 - 2^-39) × 2^126, and anything beyond it.
        {std::ldexp(2.0 - std::ldexp(1.0, -39), 126), "FF FF FF FF FF 7F"},
        {1e39, "FF FF FF FF FF 7F"},
        {-INFINITY, "FF FF FF FF FF FF"},
        // The smallest magnitude, 2^-128; below it there is only 0.
        {std::ldexp(1.0, -128), "01 00 00 00 00 00"},
        {std::ldexp(1.0, -129), "00 00 00 00 00 00"},
        {NAN, "00 00 00 00 00 00"},
        // The mantissa rounds half to even: 1 + 2^-40 is halfway between 1 and the next.
        {1.0 + std::ldexp(1.0, -40), "81 00 00 00 00 00"},
        {1.0 + 3 * std::ldexp(1.0, -40), "81 02 00 00 00 00"},
        // Rounding up into the next power of two.
        {2.0 - std::ldexp(1.0, -41), "82 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const SixByteReal r = DoubleToSixByteReal(c.value);
        EXPECT_EQ(hex(r), c.bytes);
        // Only values that were neither clamped nor flushed to 0 can be compared after the way
        // back. The stored fraction has 39 bits, so rounding is off by at most 2^-40 of the value,
        // which is half the tolerance used.
        if (std::isfinite(c.value) && std::fabs(c.value) < 1e38 && std::fabs(c.value) >= std::ldexp(1.0, -128)) {
            EXPECT_NEAR(SixByteRealToDouble(r), c.value, std::fabs(c.value) * std::ldexp(1.0, -39));
        }
    }
}

TEST(SixByteReal, EveryStoredValueSurvivesTheRoundTrip)
{
    // The fixed seed gives the same 20000 values in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        SixByteReal r;
        for (auto& b : r)
            b = std::uint8_t(rng());
        // With an exponent byte of 0 the value reads as 0 and its mantissa bytes cannot come back,
        // so such patterns are moved to the smallest exponent.
        if (r[0] == 0)
            r[0] = 1;
        // A double has 52 fraction bits and a wider exponent range, so it holds each six-byte
        // value exactly and the bytes must match without any tolerance.
        EXPECT_EQ(DoubleToSixByteReal(SixByteRealToDouble(r)), r) << hex(r);
    }
    // An exponent of 0 is zero whatever the mantissa bytes say.
    const SixByteReal odd{0, 1, 2, 3, 4, 0x85};
    EXPECT_EQ(SixByteRealToDouble(odd), 0.0);
}

// One setter per field with a value, and the bytes it must own.
struct FieldCase {
    const char* name;
    // Counted in bytes from 0 at the start of the record; the field covers offset up to offset +
    // size - 1.
    std::size_t offset;
    std::size_t size;
    std::function<void(DataRecord&)> set;
    std::function<bool(const DataRecord&)> check;
};

std::vector<FieldCase> fieldCases()
{
    using R = DataRecord;
    // Each value must leave at least one non-zero byte in its field, or the ownership test could
    // not see the write. Texts take one length byte more than their characters: 20 + 1 for
    // Identification, 80 + 1 for Note, and both are filled to the limit here. RawSampleSum is
    // compared with a tolerance because 123.456 has no exact six-byte form.
    std::vector<FieldCase> c = {
        {"Identification", 0, 21, [](R& r) { r.setIdentification(QStringLiteral("Trafostanice Žďár 12")); },
         [](const R& r) { return r.Identification() == QStringLiteral("Trafostanice Žďár 12"); }},
        {"RecordStatusBits", 29, 1, [](R& r) { r.setRecordStatusBits(0xEE); }, [](const R& r) { return r.RecordStatusBits() == 0xEE; }},
        {"PrimaryCurrent", 30, 2, [](R& r) { r.setPrimaryCurrent(2500); }, [](const R& r) { return r.PrimaryCurrent() == 2500; }},
        {"DeviceParameterWord", 32, 2, [](R& r) { r.setDeviceParameterWord(0x9876); }, [](const R& r) { return r.DeviceParameterWord() == 0x9876; }},
        {"SerialNumber", 34, 4, [](R& r) { r.setSerialNumber(-123456789); }, [](const R& r) { return r.SerialNumber() == -123456789; }},
        {"UnsuppliedSamples", 38, 4, [](R& r) { r.setUnsuppliedSamples(0x01020304); }, [](const R& r) { return r.UnsuppliedSamples() == 0x01020304; }},
        {"HistogramSamples", 42, 4, [](R& r) { r.setHistogramSamples(43200); }, [](const R& r) { return r.HistogramSamples() == 43200; }},
        {"PeriodEnd", 46, 4, [](R& r) { r.setPeriodEnd(0xA1B2C3D4); }, [](const R& r) { return r.PeriodEnd() == 0xA1B2C3D4; }},
        {"PeriodStart", 50, 4, [](R& r) { r.setPeriodStart(0x11223344); }, [](const R& r) { return r.PeriodStart() == 0x11223344; }},
        {"DailyDiagramDate", 54, 4, [](R& r) { r.setDailyDiagramDate(0x55667788); }, [](const R& r) { return r.DailyDiagramDate() == 0x55667788; }},
        {"SumMaximum", 64, 2, [](R& r) { r.setSumMaximum(4095); }, [](const R& r) { return r.SumMaximum() == 4095; }},
        {"SumMaximumTime", 78, 4, [](R& r) { r.setSumMaximumTime(0xDEADBEEF); }, [](const R& r) { return r.SumMaximumTime() == 0xDEADBEEF; }},
        {"InstantaneousSum", 614, 2, [](R& r) { r.setInstantaneousSum(777); }, [](const R& r) { return r.InstantaneousSum() == 777; }},
        {"Note", 616, 81, [](R& r) { r.setNote(QString(80, QLatin1Char('n'))); }, [](const R& r) { return r.Note() == QString(80, QLatin1Char('n')); }},
        {"DiscardedMark", 697, 1, [](R& r) { r.setDiscardedMark(1); }, [](const R& r) { return r.isDiscarded(); }},
        {"PhaseCount", 704, 1, [](R& r) { r.setPhaseCount(3); }, [](const R& r) { return r.PhaseCount() == 3; }},
        {"SumActualShift", 705, 1, [](R& r) { r.setSumActualShift(1); }, [](const R& r) { return r.SumActualShift() == 1; }},
        {"SumMaximumShift", 706, 1, [](R& r) { r.setSumMaximumShift(1); }, [](const R& r) { return r.SumMaximumShift() == 1; }},
        {"RawSampleSum", 707, 6, [](R& r) { r.setRawSampleSum(123.456); }, [](const R& r) { return std::fabs(r.RawSampleSum() - 123.456) < 1e-9; }},
        {"UnmeasuredSamples", 713, 4, [](R& r) { r.setUnmeasuredSamples(-1); }, [](const R& r) { return r.UnmeasuredSamples() == -1; }},
        {"ReadoutPcTime", 717, 4, [](R& r) { r.setReadoutPcTime(0x2D6E6000); }, [](const R& r) { return r.ReadoutPcTime() == 0x2D6E6000; }},
        {"RecordOrigin", 724, 1, [](R& r) { r.setRecordOrigin(roItron); }, [](const R& r) { return r.RecordOrigin() == 2; }},
        {"DecodedMark", 725, 1, [](R& r) { r.setDecodedMark(1); }, [](const R& r) { return r.DecodedMark() == 1; }},
        {"ReaderNumber", 726, 1, [](R& r) { r.setReaderNumber(255); }, [](const R& r) { return r.ReaderNumber() == 255; }},
    };
    // Phases count from 1, so offsets use p - 1. The third PhaseMaximum sits at 58 + 4 = 62 and
    // ends just before SumMaximum at 64; the third PhaseMaximumTime at 74 ends just before
    // SumMaximumTime at 78.
    for (int p = 1; p <= 3; ++p) {
        c.push_back({"PhaseMaximum", 58 + 2 * std::size_t(p - 1), 2, [p](R& r) { r.setPhaseMaximum(p, std::uint16_t(0xF00 + p)); },
                     [p](const R& r) { return r.PhaseMaximum(p) == 0xF00 + p; }});
        c.push_back({"PhaseMaximumTime", 66 + 4 * std::size_t(p - 1), 4, [p](R& r) { r.setPhaseMaximumTime(p, 0xF0F0F000u + p); },
                     [p](const R& r) { return r.PhaseMaximumTime(p) == 0xF0F0F000u + p; }});
        c.push_back({"InstantaneousCurrent", 608 + 2 * std::size_t(p - 1), 2, [p](R& r) { r.setInstantaneousCurrent(p, std::uint16_t(0xA00 + p)); },
                     [p](const R& r) { return r.InstantaneousCurrent(p) == 0xA00 + p; }});
        // These four fields have one byte per phase and accessors of the same signature, so member
        // pointers let one loop body serve them all.
        for (auto [name, off, set, get] : std::initializer_list<std::tuple<const char*, std::size_t, void (R::*)(int, std::uint8_t),
                                                                           std::uint8_t (R::*)(int) const>>{
                 {"PhaseInfluence", 698, &R::setPhaseInfluence, &R::PhaseInfluence},
                 {"PhaseMaximumMinutes", 701, &R::setPhaseMaximumMinutes, &R::PhaseMaximumMinutes},
                 {"PhaseMaximumDuration", 721, &R::setPhaseMaximumDuration, &R::PhaseMaximumDuration},
                 {"CapturedCurrent", 727, &R::setCapturedCurrent, &R::CapturedCurrent},
             }) {
            // The lambdas run long after this loop has ended, so they keep copies of p and of the
            // member pointers.
            c.push_back({name, off + std::size_t(p - 1), 1, [p, set](R& r) { (r.*set)(p, std::uint8_t(0xC0 + p)); },
                         [p, get](const R& r) { return (r.*get)(p) == 0xC0 + p; }});
        }
        // First, middle and last of 14 classes of 6 bytes, which makes 84 bytes per phase. Phase
        // 3, class 14 starts at 106 + 168 + 78 = 352 and ends at 357, right before the daily
        // diagram. 1000.5 + k fits the mantissa exactly, so == is enough.
        for (int k : {1, 7, 14})
            c.push_back({"PhaseHistogram", 106 + 84 * std::size_t(p - 1) + 6 * std::size_t(k - 1), 6,
                         [p, k](R& r) { r.setPhaseHistogram(p, k, 1000.5 + k); },
                         [p, k](const R& r) { return r.PhaseHistogram(p, k) == 1000.5 + k; }});
    }
    // A row is 25 slots of 2 bytes. Row and slot both count from 1, so the base 306 lies before
    // the table: row 1, slot 1 is at 306 + 50 + 2 = 358, and row 5, slot 25 ends at 607.
    for (int row = 1; row <= 5; ++row)
        for (int slot : {1, 13, 25})
            c.push_back({"DailyDiagram", 306 + 50 * std::size_t(row) + 2 * std::size_t(slot), 2,
                         [row, slot](R& r) { r.setDailyDiagram(row, slot, std::uint16_t(0x8000 + row * 100 + slot)); },
                         [row, slot](const R& r) { return r.DailyDiagram(row, slot) == 0x8000 + row * 100 + slot; }});
    return c;
}

TEST(DataRecord, EveryFieldOwnsExactlyItsBytes)
{
    for (const FieldCase& f : fieldCases()) {
        SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(f.offset));
        // A new, zeroed record for each field, so that a non-zero byte outside the field can only
        // come from the setter just called.
        DataRecord r;
        f.set(r);
        EXPECT_TRUE(f.check(r));
        for (std::size_t i = 0; i < DataRecordSize; ++i) {
            if (i < f.offset || i >= f.offset + f.size) {
                ASSERT_EQ(r.data()[i], 0) << "byte " << i << " changed";
            }
        }
        // Without this a setter that writes nothing could pass whenever its check is met by zeros.
        bool any = false;
        for (std::size_t i = f.offset; i < f.offset + f.size; ++i)
            any = any || r.data()[i] != 0;
        EXPECT_TRUE(any);
    }
    // Little-endian: the serial number's low byte comes first.
    DataRecord r;
    r.setSerialNumber(0x12345678);
    EXPECT_EQ(r.data()[34], 0x78);
    EXPECT_EQ(r.data()[37], 0x12);
    // Byte 0 holds the length and the characters start at byte 1.
    r.setIdentification(QStringLiteral("AB"));
    EXPECT_EQ(r.data()[0], 2);
    EXPECT_EQ(r.data()[1], 'A');
}

TEST(DataRecord, WrittenAndReadBackIdenticalInEveryByte)
{
    testsupport::TempFolder tmp;
    // Every field set, on a record whose reserved bytes and text tails hold garbage.
    DataRecord r;
    std::mt19937 rng(3);
    for (std::size_t i = 0; i < DataRecordSize; ++i)
        r.data()[i] = std::uint8_t(rng());
    // Set on top of the garbage, so bytes no setter owns keep random values and have to come
    // through the file as well.
    for (const FieldCase& f : fieldCases())
        f.set(r);
    r.setIdentification(QStringLiteral("kratka")); // the tail of the old text stays
    platform::TypedFile file(DataRecordSize);
    file.assign(tmp.file("A.DB1"));
    ASSERT_EQ(file.rewrite(), platform::ioOk);
    ASSERT_EQ(file.write(r.data()), platform::ioOk);
    ASSERT_EQ(file.close(), platform::ioOk);
    EXPECT_EQ(testsupport::readFile(tmp.file("A.DB1")).size(), 797);

    ASSERT_EQ(file.reset(), platform::ioOk);
    DataRecord back;
    ASSERT_EQ(file.read(back.data()), platform::ioOk);
    EXPECT_TRUE(back == r);
    // Identification is left out because it was overwritten with the shorter text after the table
    // had been applied.
    for (const FieldCase& f : fieldCases())
        if (std::string(f.name) != "Identification") {
            EXPECT_TRUE(f.check(back)) << f.name;
        }
    EXPECT_EQ(back.Identification(), QStringLiteral("kratka"));

    // Copying every field through its accessors gives the same bytes again.
    DataRecord copy = back;
    // A conversion that lost a little each time would drift further with each pass. The histogram
    // classes the table leaves out still hold random bytes, and the short text must not disturb
    // the tail behind it.
    for (int i = 0; i < 100; ++i) {
        copy.setIdentification(copy.Identification());
        copy.setNote(copy.Note());
        copy.setRawSampleSum(copy.RawSampleSum());
        for (int p = 1; p <= 3; ++p)
            for (int k = 1; k <= 14; ++k)
                copy.setPhaseHistogram(p, k, copy.PhaseHistogram(p, k));
    }
    EXPECT_TRUE(copy == back);
}

TEST(DataRecord, DamagedLengthBytesStayInsideTheirFields)
{
    DataRecord r;
    for (std::size_t i = 0; i < DataRecordSize; ++i)
        r.data()[i] = 'x';
    r.data()[0] = 255;   // identification claims 255 characters
    r.data()[616] = 200; // note claims 200
    // These two letters stand directly behind the text fields, at 0 + 21 and 616 + 81, and show
    // any write that runs over.
    r.data()[21] = 'R';
    r.data()[697] = 'D';
    EXPECT_EQ(r.Identification().size(), 20);
    EXPECT_EQ(r.Note().size(), 80);

    // A text longer than the field is cut; the byte after the field is untouched.
    r.setIdentification(QString(30, QLatin1Char('I')));
    r.setNote(QString(100, QLatin1Char('N')));
    EXPECT_EQ(r.data()[0], 20);
    EXPECT_EQ(r.data()[616], 80);
    EXPECT_EQ(r.data()[21], 'R');
    EXPECT_EQ(r.data()[697], 'D');
    EXPECT_EQ(r.Identification(), QString(20, QLatin1Char('I')));

    // Out-of-range indexes read 0 and write nothing.
    const DataRecord before = r;
    // Each index is one or two steps outside its range, where plain offset arithmetic would hit
    // another field. PhaseMaximum 4 would land on SumMaximum at 64, row 1 slot 26 on row 2 slot 1
    // at 408, and CapturedCurrent -1 on DecodedMark at 725.
    r.setPhaseMaximum(0, 1);
    r.setPhaseMaximum(4, 1);
    r.setPhaseHistogram(3, 15, 1.0);
    r.setDailyDiagram(6, 1, 1);
    r.setDailyDiagram(1, 26, 1);
    r.setCapturedCurrent(-1, 1);
    EXPECT_TRUE(r == before);
    // The bytes at these places are not zero, so the 0 comes from the range check and not from the
    // record.
    EXPECT_EQ(r.PhaseMaximum(4), 0);
    EXPECT_EQ(r.DailyDiagram(5, 0), 0);
}

TEST(CurrentScaling, LimitsAndAmperes)
{
    struct Case {
        std::uint32_t raw;
        RawClass phase;
        RawClass sum;
    };
    // Phases and sums share the lower limit but not the upper one: 254 is the last value in range
    // for a phase, 782 for a sum.
    const Case cases[] = {
        {0, RawClass::Lo, RawClass::Lo},
        {1, RawClass::InRange, RawClass::InRange},
        {254, RawClass::InRange, RawClass::InRange},
        {255, RawClass::Hi, RawClass::InRange},
        {782, RawClass::Hi, RawClass::InRange},
        {783, RawClass::Hi, RawClass::Hi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyPhaseRaw(c.raw), c.phase) << c.raw;
        EXPECT_EQ(ClassifySumRaw(c.raw), c.sum) << c.raw;
    }

    // The factors are rounded to six-byte precision, so results differ slightly from plain decimal
    // arithmetic and are compared with tolerances.
    EXPECT_EQ(CurrentScaleFactor, RoundToSixByteReal(0.00498));
    EXPECT_EQ(CurrentOffsetFactor, RoundToSixByteReal(0.0299));
    DataRecord r;
    r.setPrimaryCurrent(400);
    const CurrentScale s = CurrentScale::ForRecord(r);
    // Both factors are multiplied by the primary current: 400 * 0.00498 = 1.992 and 400 * 0.0299 =
    // 11.96.
    EXPECT_NEAR(s.RecordCurrentScale, 1.992, 1e-9);
    EXPECT_NEAR(s.RecordCurrentOffset, 11.96, 1e-9);
    // A raw 0 gives 0 A and not the offset of 11.96 A.
    EXPECT_EQ(s.PhaseAmperes(0), 0.0);
    EXPECT_NEAR(s.PhaseAmperes(100), 199.2 + 11.96, 1e-8);
    EXPECT_NEAR(s.SumAmperes(300), 597.6, 1e-8); // sums get no offset
    r.setRawSampleSum(1000.0);
    EXPECT_NEAR(s.ChargeAmpereMinutes(r), 1992.0, 1e-6);
}

TEST(DataRecord, DailyDiagramSlots)
{
    struct Case {
        std::uint8_t status;
        std::uint8_t sumMaxShift;
        std::uint8_t sumActualShift;
        int row;
        int hour;
        int slot;
        int spare;
    };
    // An hour normally goes to slot hour + 1, leaving 25 spare; a shifted row uses hour + 2 and
    // leaves slot 1. Rows 1 to 3 take the shift from the status bit, row 4 from SumMaximumShift
    // and row 5 from SumActualShift, so hour 5 in row 4 is slot 6 or 7. Row 6 and hour 24 do not
    // exist and give slot 0.
    const Case cases[] = {
        {0, 0, 0, 1, 0, 1, 25},
        {0, 0, 0, 3, 23, 24, 25},
        {rsDiagramDayWinter, 0, 0, 1, 0, 2, 1},
        {rsDiagramDayWinter, 0, 0, 3, 23, 25, 1},
        {rsDiagramDayWinter, 0, 0, 4, 5, 6, 25}, // the phase mark does not move the sums
        {0, 1, 0, 4, 5, 7, 1},
        {0, 1, 0, 5, 5, 6, 25},
        {0, 0, 1, 5, 0, 2, 1},
        {0xFF & ~rsDiagramDayWinter, 1, 1, 2, 10, 11, 25}, // other bits mean nothing here
        {0, 0, 0, 6, 1, 0, 25},
        {0, 0, 0, 1, 24, 0, 25},
    };
    for (const Case& c : cases) {
        DataRecord r;
        r.setRecordStatusBits(c.status);
        r.setSumMaximumShift(c.sumMaxShift);
        r.setSumActualShift(c.sumActualShift);
        EXPECT_EQ(r.dailyDiagramSlotOfHour(c.row, c.hour), c.slot) << "row " << c.row << " hour " << c.hour;
        if (c.row <= 5) {
            EXPECT_EQ(r.dailyDiagramSpareSlot(c.row), c.spare) << "row " << c.row;
        }
    }
}

TEST(DataRecord, PhaseMaximumDurationFromSerial1301)
{
    DataRecord r;
    // Only the serial number differs between the two checks. The duration bytes are zero both
    // times, so they do not decide the answer.
    r.setSerialNumber(1300);
    EXPECT_FALSE(r.hasPhaseMaximumDuration());
    r.setSerialNumber(1301);
    EXPECT_TRUE(r.hasPhaseMaximumDuration());
}

} // namespace
