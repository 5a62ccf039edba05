#pragma once
// One measurement record: the 797 bytes a read-out of an ammeter yields for one
// measuring period of one metering point, exactly as the data and exchange files hold
// them. The record keeps its raw bytes; the accessors read and write the fields at their
// offsets (little-endian integers, length-prefixed cp1250 texts, six-byte reals, packed
// date-times), so a record read and written back is identical in every byte, reserved
// bytes and unused text tails included.
//
// Arrays are indexed from 1 the way the program names them: phase 1..3, histogram class
// 1..14, daily-diagram row 1..5 and slot 1..25. An index outside its range reads 0 and
// writes nothing.
#include "kronlib.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t DataRecordSize = 797;

// Record status bits (offset 29).
enum RecordStatusBit : std::uint8_t {
    rsPeriodEndMoved = 0x80,    // PeriodEnd moved back one hour (winter time)
    rsPeriodStartMoved = 0x40,  // PeriodStart moved back one hour
    rsDiagramDayWinter = 0x20,  // the phase daily diagrams (rows 1..3) start one slot later
    rsPhase1MaxMoved = 0x08,
    rsPhase2MaxMoved = 0x04,
    rsPhase3MaxMoved = 0x02,
};

// Where a record came from (offset 724).
enum RecordOriginKind : std::uint8_t { roDevice = 0, roReader = 1, roItron = 2 };

class DataRecord {
public:
    // Field offsets.
    enum Offset : std::size_t {
        ofIdentification = 0,      // string[20]
        ofReserved21 = 21,         // 8 bytes
        ofRecordStatusBits = 29,
        ofPrimaryCurrent = 30,
        ofDeviceParameterWord = 32,
        ofSerialNumber = 34,
        ofUnsuppliedSamples = 38,
        ofHistogramSamples = 42,
        ofPeriodEnd = 46,
        ofPeriodStart = 50,
        ofDailyDiagramDate = 54,
        ofPhaseMaximum = 58,       // 3 × uint16
        ofSumMaximum = 64,
        ofPhaseMaximumTime = 66,   // 3 × packed
        ofSumMaximumTime = 78,
        ofReserved82 = 82,         // 4 × uint16 and 4 × int32, up to 105
        ofPhaseHistogram = 106,    // 3 × 14 × real6
        ofDailyDiagram = 358,      // 5 × 25 × uint16
        ofInstantaneousCurrent = 608,
        ofInstantaneousSum = 614,
        ofNote = 616,              // string[80]
        ofDiscardedMark = 697,
        ofPhaseInfluence = 698,
        ofPhaseMaximumMinutes = 701,
        ofPhaseCount = 704,
        ofSumActualShift = 705,
        ofSumMaximumShift = 706,
        ofRawSampleSum = 707,      // real6
        ofUnmeasuredSamples = 713,
        ofReadoutPcTime = 717,
        ofPhaseMaximumDuration = 721,
        ofRecordOrigin = 724,
        ofDecodedMark = 725,
        ofReaderNumber = 726,
        ofCapturedCurrent = 727,
        ofReserved730 = 730,       // 67 bytes, to the end
    };
    static constexpr int IdentificationCapacity = 20;
    static constexpr int NoteCapacity = 80;

    DataRecord() { bytes_.fill(0); }

    // The raw bytes.
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return DataRecordSize; }
    bool operator==(const DataRecord& o) const { return bytes_ == o.bytes_; }

    // --- generic field access -------------------------------------------------------
    std::uint8_t byteAt(std::size_t offset) const { return offset < DataRecordSize ? bytes_[offset] : 0; }
    void setByteAt(std::size_t offset, std::uint8_t v)
    {
        if (offset < DataRecordSize)
            bytes_[offset] = v;
    }
    std::uint16_t u16At(std::size_t offset) const
    {
        return offset + 2 <= DataRecordSize ? std::uint16_t(bytes_[offset] | bytes_[offset + 1] << 8) : 0;
    }
    void setU16At(std::size_t offset, std::uint16_t v);
    std::int32_t i32At(std::size_t offset) const;
    void setI32At(std::size_t offset, std::int32_t v);
    std::uint32_t u32At(std::size_t offset) const;
    void setU32At(std::size_t offset, std::uint32_t v);
    double realAt(std::size_t offset) const;
    void setRealAt(std::size_t offset, double v);
    // A length-prefixed text of capacity n at offset: the length byte is read as at most
    // n, so a damaged length never reaches past the field.
    QString stringAt(std::size_t offset, int capacity) const;
    // Writes the cp1250 bytes of text, cut to the capacity; the bytes after the new
    // length keep what they held.
    void setStringAt(std::size_t offset, int capacity, const QString& text);

    // --- the fields -----------------------------------------------------------------
    QString Identification() const { return stringAt(ofIdentification, IdentificationCapacity); }
    void setIdentification(const QString& s) { setStringAt(ofIdentification, IdentificationCapacity, s); }
    std::uint8_t RecordStatusBits() const { return bytes_[ofRecordStatusBits]; }
    void setRecordStatusBits(std::uint8_t v) { bytes_[ofRecordStatusBits] = v; }
    std::uint16_t PrimaryCurrent() const { return u16At(ofPrimaryCurrent); }
    void setPrimaryCurrent(std::uint16_t v) { setU16At(ofPrimaryCurrent, v); }
    std::uint16_t DeviceParameterWord() const { return u16At(ofDeviceParameterWord); }
    void setDeviceParameterWord(std::uint16_t v) { setU16At(ofDeviceParameterWord, v); }
    std::int32_t SerialNumber() const { return i32At(ofSerialNumber); }
    void setSerialNumber(std::int32_t v) { setI32At(ofSerialNumber, v); }
    std::int32_t UnsuppliedSamples() const { return i32At(ofUnsuppliedSamples); }
    void setUnsuppliedSamples(std::int32_t v) { setI32At(ofUnsuppliedSamples, v); }
    std::int32_t HistogramSamples() const { return i32At(ofHistogramSamples); }
    void setHistogramSamples(std::int32_t v) { setI32At(ofHistogramSamples, v); }
    PackedDateTime PeriodEnd() const { return u32At(ofPeriodEnd); }
    void setPeriodEnd(PackedDateTime v) { setU32At(ofPeriodEnd, v); }
    PackedDateTime PeriodStart() const { return u32At(ofPeriodStart); }
    void setPeriodStart(PackedDateTime v) { setU32At(ofPeriodStart, v); }
    PackedDateTime DailyDiagramDate() const { return u32At(ofDailyDiagramDate); }
    void setDailyDiagramDate(PackedDateTime v) { setU32At(ofDailyDiagramDate, v); }
    std::uint16_t PhaseMaximum(int phase) const;
    void setPhaseMaximum(int phase, std::uint16_t v);
    std::uint16_t SumMaximum() const { return u16At(ofSumMaximum); }
    void setSumMaximum(std::uint16_t v) { setU16At(ofSumMaximum, v); }
    PackedDateTime PhaseMaximumTime(int phase) const;
    void setPhaseMaximumTime(int phase, PackedDateTime v);
    PackedDateTime SumMaximumTime() const { return u32At(ofSumMaximumTime); }
    void setSumMaximumTime(PackedDateTime v) { setU32At(ofSumMaximumTime, v); }
    double PhaseHistogram(int phase, int cls) const;
    void setPhaseHistogram(int phase, int cls, double v);
    std::uint16_t DailyDiagram(int row, int slot) const
    {
        return row >= 1 && row <= 5 && slot >= 1 && slot <= 25 ? u16At(dailyDiagramOffset(row, slot)) : 0;
    }
    void setDailyDiagram(int row, int slot, std::uint16_t v);
    std::uint16_t InstantaneousCurrent(int phase) const;
    void setInstantaneousCurrent(int phase, std::uint16_t v);
    std::uint16_t InstantaneousSum() const { return u16At(ofInstantaneousSum); }
    void setInstantaneousSum(std::uint16_t v) { setU16At(ofInstantaneousSum, v); }
    QString Note() const { return stringAt(ofNote, NoteCapacity); }
    void setNote(const QString& s) { setStringAt(ofNote, NoteCapacity, s); }
    std::uint8_t DiscardedMark() const { return bytes_[ofDiscardedMark]; }
    void setDiscardedMark(std::uint8_t v) { bytes_[ofDiscardedMark] = v; }
    bool isDiscarded() const { return (bytes_[ofDiscardedMark] & 1) != 0; }
    std::uint8_t PhaseInfluence(int phase) const { return phaseByte(ofPhaseInfluence, phase); }
    void setPhaseInfluence(int phase, std::uint8_t v) { setPhaseByte(ofPhaseInfluence, phase, v); }
    std::uint8_t PhaseMaximumMinutes(int phase) const { return phaseByte(ofPhaseMaximumMinutes, phase); }
    void setPhaseMaximumMinutes(int phase, std::uint8_t v) { setPhaseByte(ofPhaseMaximumMinutes, phase, v); }
    std::uint8_t PhaseCount() const { return bytes_[ofPhaseCount]; }
    void setPhaseCount(std::uint8_t v) { bytes_[ofPhaseCount] = v; }
    std::uint8_t SumActualShift() const { return bytes_[ofSumActualShift]; }
    void setSumActualShift(std::uint8_t v) { bytes_[ofSumActualShift] = v; }
    std::uint8_t SumMaximumShift() const { return bytes_[ofSumMaximumShift]; }
    void setSumMaximumShift(std::uint8_t v) { bytes_[ofSumMaximumShift] = v; }
    double RawSampleSum() const { return realAt(ofRawSampleSum); }
    void setRawSampleSum(double v) { setRealAt(ofRawSampleSum, v); }
    std::int32_t UnmeasuredSamples() const { return i32At(ofUnmeasuredSamples); }
    void setUnmeasuredSamples(std::int32_t v) { setI32At(ofUnmeasuredSamples, v); }
    PackedDateTime ReadoutPcTime() const { return u32At(ofReadoutPcTime); }
    void setReadoutPcTime(PackedDateTime v) { setU32At(ofReadoutPcTime, v); }
    std::uint8_t PhaseMaximumDuration(int phase) const { return phaseByte(ofPhaseMaximumDuration, phase); }
    void setPhaseMaximumDuration(int phase, std::uint8_t v) { setPhaseByte(ofPhaseMaximumDuration, phase, v); }
    // Devices with serial numbers from 1301 on record PhaseMaximumDuration.
    bool hasPhaseMaximumDuration() const { return SerialNumber() > 1300; }
    std::uint8_t RecordOrigin() const { return bytes_[ofRecordOrigin]; }
    void setRecordOrigin(std::uint8_t v) { bytes_[ofRecordOrigin] = v; }
    std::uint8_t DecodedMark() const { return bytes_[ofDecodedMark]; }
    void setDecodedMark(std::uint8_t v) { bytes_[ofDecodedMark] = v; }
    std::uint8_t ReaderNumber() const { return bytes_[ofReaderNumber]; }
    void setReaderNumber(std::uint8_t v) { bytes_[ofReaderNumber] = v; }
    std::uint8_t CapturedCurrent(int phase) const { return phaseByte(ofCapturedCurrent, phase); }
    void setCapturedCurrent(int phase, std::uint8_t v) { setPhaseByte(ofCapturedCurrent, phase, v); }

    // Offsets of array entries (for tests and for code that copies blocks).
    static constexpr std::size_t histogramOffset(int phase, int cls)
    {
        return ofPhaseHistogram + 84 * std::size_t(phase - 1) + 6 * std::size_t(cls - 1);
    }
    static constexpr std::size_t dailyDiagramOffset(int row, int slot)
    {
        return 306 + 50 * std::size_t(row) + 2 * std::size_t(slot);
    }

    // --- daily-diagram slots --------------------------------------------------------
    // Whether a row starts one slot later: bit 0x20 for rows 1..3, SumMaximumShift for
    // row 4, SumActualShift for row 5. A sum row's shift byte counts only when it is 1 (the
    // value the read-time corrections write); any other value, from a damaged or imported
    // record, is no shift. The graph, the time flags, the measured-values table, the
    // station reports and the text conversion all ask here.
    bool dailyDiagramRowShifted(int row) const;
    // The slot (1..25) holding the hour that starts at hour:00 (0..23) of the row's day:
    // hour + 1, or hour + 2 when the row is shifted. 0 for an hour or row outside.
    int dailyDiagramSlotOfHour(int row, int hour) const;
    // The slot that holds no hour: 25, or 1 when the row is shifted.
    int dailyDiagramSpareSlot(int row) const { return dailyDiagramRowShifted(row) ? 1 : 25; }

private:
    std::uint8_t phaseByte(std::size_t offset, int phase) const;
    void setPhaseByte(std::size_t offset, int phase, std::uint8_t v);

    std::array<std::uint8_t, DataRecordSize> bytes_;
};

static_assert(sizeof(DataRecord) == DataRecordSize, "a record is exactly its 797 bytes");

// --- current scaling ------------------------------------------------------------------

// Amperes per raw unit per ampere of primary current, and amperes of offset per ampere
// of primary current, as the six-byte reals nearest to 0.00498 and 0.0299 hold them.
constexpr double CurrentScaleFactor = 0x1.465e892254000p-8;  // 0.00498
constexpr double CurrentOffsetFactor = 0x1.e9e1b089a0000p-6; // 0.0299

// Raw values above these are out of range ("Hi"); raw 0 is below the range ("Lo").
constexpr std::uint16_t PhaseRawLimit = 254; // a phase value above 254 is "Hi"
constexpr std::uint16_t SumRawLimit = 782;   // a sum value above 782 is "Hi"

enum class RawClass { Lo, InRange, Hi };
RawClass ClassifyPhaseRaw(std::uint32_t raw);
RawClass ClassifySumRaw(std::uint32_t raw);

// K1 and K0 of one record. Every user computes them from the record it is drawing,
// reporting or converting. (The mean current of a period is K1 × RawSampleSum /
// HistogramSamples; each reader states what it shows without samples.)
struct CurrentScale {
    double RecordCurrentScale = 0;  // K1 = CurrentScaleFactor × PrimaryCurrent
    double RecordCurrentOffset = 0; // K0 = CurrentOffsetFactor × PrimaryCurrent

    static CurrentScale ForPrimaryCurrent(std::uint16_t primaryCurrent);
    static CurrentScale ForRecord(const DataRecord& r) { return ForPrimaryCurrent(r.PrimaryCurrent()); }

    // A raw phase value in amperes: raw × K1 + K0, and 0 for raw 0.
    double PhaseAmperes(std::uint32_t raw) const;
    // A raw sum value in amperes: raw × K1, no offset.
    double SumAmperes(std::uint32_t raw) const;
    // The charge of the period in ampere-minutes, K1 × RawSampleSum.
    double ChargeAmpereMinutes(const DataRecord& r) const;
};
