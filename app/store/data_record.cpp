/*
 * Reads and writes the fields of a record in its raw bytes and scales raw currents to amperes.
 * Integers are assembled byte by byte, so the layout does not depend on the host's byte order. The
 * phase, histogram and diagram accessors check their index before they compute an offset, because
 * an index below 1 would wrap in the unsigned arithmetic. CurrentScale is made from a record's
 * primary current first and then applied to that record's raw values.
 */
#include "store/data_record.h"

#include "platform/cp1250.h"
#include "store/six_byte_real.h"

#include <algorithm>

void DataRecord::setU16At(std::size_t o, std::uint16_t v)
{
    // The last offset accepted is 795, for bytes 795 and 796.
    if (o + 2 > DataRecordSize)
        return;
    // Low byte first: 0x1234 is stored as 34 12.
    bytes_[o] = std::uint8_t(v);
    bytes_[o + 1] = std::uint8_t(v >> 8);
}

std::uint32_t DataRecord::u32At(std::size_t o) const
{
    if (o + 4 > DataRecordSize)
        return 0;
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would run into the sign bit.
    return std::uint32_t(bytes_[o]) | std::uint32_t(bytes_[o + 1]) << 8 | std::uint32_t(bytes_[o + 2]) << 16
        | std::uint32_t(bytes_[o + 3]) << 24;
}

void DataRecord::setU32At(std::size_t o, std::uint32_t v)
{
    if (o + 4 > DataRecordSize)
        return;
    for (int i = 0; i < 4; ++i)
        bytes_[o + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

std::int32_t DataRecord::i32At(std::size_t o) const { return std::int32_t(u32At(o)); }

void DataRecord::setI32At(std::size_t o, std::int32_t v) { setU32At(o, std::uint32_t(v)); }

double DataRecord::realAt(std::size_t o) const
{
    if (o + 6 > DataRecordSize)
        return 0;
    return SixByteRealToDouble(bytes_.data() + o);
}

void DataRecord::setRealAt(std::size_t o, double v)
{
    if (o + 6 > DataRecordSize)
        return;
    DoubleToSixByteReal(v, bytes_.data() + o);
}

QString DataRecord::stringAt(std::size_t o, int capacity) const
{
    // The sign is tested first: a capacity of -1 converted to size_t would wrap the sum back to o
    // and pass the range check.
    if (capacity < 0 || o + 1 + std::size_t(capacity) > DataRecordSize)
        return {};
    const int len = std::min<int>(bytes_[o], capacity);
    return platform::fromCp1250(QByteArrayView(reinterpret_cast<const char*>(bytes_.data() + o + 1), len));
}

void DataRecord::setStringAt(std::size_t o, int capacity, const QString& text)
{
    if (capacity < 0 || o + 1 + std::size_t(capacity) > DataRecordSize)
        return;
    // The cut comes after the conversion, so the capacity counts cp1250 bytes as stored.
    const QByteArray b = platform::toCp1250(text).left(capacity);
    bytes_[o] = std::uint8_t(b.size());
    std::copy(b.begin(), b.end(), bytes_.begin() + std::ptrdiff_t(o + 1));
}

namespace {
bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
} // namespace

std::uint16_t DataRecord::PhaseMaximum(int p) const { return inRange(p, 1, 3) ? u16At(ofPhaseMaximum + 2 * std::size_t(p - 1)) : 0; }

void DataRecord::setPhaseMaximum(int p, std::uint16_t v)
{
    if (inRange(p, 1, 3))
        setU16At(ofPhaseMaximum + 2 * std::size_t(p - 1), v);
}

PackedDateTime DataRecord::PhaseMaximumTime(int p) const
{
    return inRange(p, 1, 3) ? u32At(ofPhaseMaximumTime + 4 * std::size_t(p - 1)) : 0;
}

void DataRecord::setPhaseMaximumTime(int p, PackedDateTime v)
{
    if (inRange(p, 1, 3))
        setU32At(ofPhaseMaximumTime + 4 * std::size_t(p - 1), v);
}

double DataRecord::PhaseHistogram(int p, int c) const
{
    // Class 3 of phase 2 lies at 106 + 84 + 12 = 202.
    return inRange(p, 1, 3) && inRange(c, 1, 14) ? realAt(histogramOffset(p, c)) : 0.0;
}

void DataRecord::setPhaseHistogram(int p, int c, double v)
{
    if (inRange(p, 1, 3) && inRange(c, 1, 14))
        setRealAt(histogramOffset(p, c), v);
}

void DataRecord::setDailyDiagram(int row, int slot, std::uint16_t v)
{
    // The entries run from offset 358 (row 1, slot 1) to 606 (row 5, slot 25), ending just before
    // ofInstantaneousCurrent.
    if (inRange(row, 1, 5) && inRange(slot, 1, 25))
        setU16At(dailyDiagramOffset(row, slot), v);
}

std::uint16_t DataRecord::InstantaneousCurrent(int p) const
{
    return inRange(p, 1, 3) ? u16At(ofInstantaneousCurrent + 2 * std::size_t(p - 1)) : 0;
}

void DataRecord::setInstantaneousCurrent(int p, std::uint16_t v)
{
    if (inRange(p, 1, 3))
        setU16At(ofInstantaneousCurrent + 2 * std::size_t(p - 1), v);
}

// Only the phase is checked, so o must be the start of a three-byte field inside the record.
std::uint8_t DataRecord::phaseByte(std::size_t o, int p) const { return inRange(p, 1, 3) ? bytes_[o + std::size_t(p - 1)] : 0; }

void DataRecord::setPhaseByte(std::size_t o, int p, std::uint8_t v)
{
    if (inRange(p, 1, 3))
        bytes_[o + std::size_t(p - 1)] = v;
}

bool DataRecord::dailyDiagramRowShifted(int row) const
{
    if (inRange(row, 1, 3))
        return (RecordStatusBits() & rsDiagramDayWinter) != 0;
    if (row == 4)
        return SumMaximumShift() == 1;
    if (row == 5)
        return SumActualShift() == 1;
    return false;
}

int DataRecord::dailyDiagramSlotOfHour(int row, int hour) const
{
    if (!inRange(row, 1, 5) || !inRange(hour, 0, 23))
        return 0;
    // Hour 23 is slot 24, or slot 25 in a shifted row, so the result stays within the row.
    return dailyDiagramRowShifted(row) ? hour + 2 : hour + 1;
}

// ---------------------------------------------------------------- current scaling

RawClass ClassifyPhaseRaw(std::uint32_t raw)
{
    if (raw == 0)
        return RawClass::Lo;
    return raw > PhaseRawLimit ? RawClass::Hi : RawClass::InRange;
}

RawClass ClassifySumRaw(std::uint32_t raw)
{
    if (raw == 0)
        return RawClass::Lo;
    return raw > SumRawLimit ? RawClass::Hi : RawClass::InRange;
}

CurrentScale CurrentScale::ForPrimaryCurrent(std::uint16_t p)
{
    CurrentScale s;
    // Both products are rounded to six-byte reals before use, so amperes derive from the rounded
    // factors. A primary current of 100 gives about 0.498 and 2.99.
    s.RecordCurrentScale = RoundToSixByteReal(CurrentScaleFactor * p);
    s.RecordCurrentOffset = RoundToSixByteReal(CurrentOffsetFactor * p);
    return s;
}

double CurrentScale::PhaseAmperes(std::uint32_t raw) const
{
    // Without the test for 0, the offset alone would show as a current: 2.99 A at a primary
    // current of 100, where raw 100 gives about 52.79 A.
    return raw == 0 ? 0.0 : raw * RecordCurrentScale + RecordCurrentOffset;
}

double CurrentScale::SumAmperes(std::uint32_t raw) const { return raw * RecordCurrentScale; }

// r must be the record this scale was made for, since the factor carries its primary current.
double CurrentScale::ChargeAmpereMinutes(const DataRecord& r) const { return RecordCurrentScale * r.RawSampleSum(); }
