#include "device/reader_records.h"

#include "platform/cp1250.h"

#include <limits>

namespace {

constexpr int SerialFirst = 10; // header bytes of the serial digits
constexpr int SerialLast = 16;
constexpr int EmptyMarkByte = 16;
constexpr int SkipByte = 32;

constexpr int ItronIdentFirst = 0;
constexpr int ItronIdentLength = 5;
constexpr int ItronSerialFirst = 13;
constexpr int ItronSerialLength = 15;
constexpr std::uint8_t ItronNoDigit = 0xFF;
constexpr std::uint8_t LowestIdentCharacter = 33;
constexpr std::uint8_t DeleteCharacter = 0x7F;

struct ItronPart {
    int from;  // record byte
    int block; // 0..3
    int first; // block byte
    int count;
};
// The source ranges join without a gap: 49 + 96 = 145, 145 + 128 = 273, 273 + 128 = 401, ending
// before 529. Each range starts at block byte 1, so byte 0 is left untouched.
constexpr ItronPart ItronParts[] = {{49, 0, 1, 96}, {145, 1, 1, 128}, {273, 2, 1, 128}, {401, 3, 1, 128}};

bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// A run of ASCII digits as a serial number; nothing when empty, 0 or too big.
std::optional<std::int32_t> serialOf(const QByteArray& digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : digits) {
        if (!isDigit(std::uint8_t(c)))
            return std::nullopt;
        v = v * 10 + (c - '0');
        // Checked after every digit, so even a long run cannot overflow the 64-bit value;
        // 2147483648 is already refused.
        if (v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    if (v == 0)
        return std::nullopt;
    return std::int32_t(v);
}

} // namespace

// Counts clear bits up to the first partly used byte. The bytes 00 00 F8 give 8 + 8 + 3 = 19, and
// a first byte of FF means no records. A byte that fits neither pattern adds nothing and the scan
// goes on.
int ReaderAllocationMap(const std::uint8_t (&map)[ReaderAllocationMapSize])
{
    if (map[0] == 0xFF)
        return 0;
    int used = 0;
    for (std::uint8_t b : map) {
        if (b == 0x00) {
            used += 8;
            continue;
        }
        // 0x80, 0xC0 ... 0xFE: the high bits set, the rest clear; k clear bits are k records.
        int records = -1;
        for (int k = 7; k >= 0; --k)
            if (b == std::uint8_t(0xFF << k)) {
                records = k;
                break;
            }
        if (records >= 0) {
            used += records;
            break;
        }
    }
    return used;
}

ReaderRecordHeader ReadReaderRecordHeader(const ImageBlock& block)
{
    ReaderRecordHeader h;
    h.valid = block[EmptyMarkByte] != ReaderEmptyMark && block[SkipByte] == 0;
    QByteArray digits;
    bool onlyDigits = true;
    for (int i = SerialFirst; i <= SerialLast; ++i) {
        const std::uint8_t b = block[std::size_t(i)];
        if (b == ReaderEmptyMark)
            continue;
        if (isDigit(b))
            digits += char(b);
        else if (b != ' ') // blanks are passed over, as in the identification answer
            onlyDigits = false;
        h.serialText += (b >= 0x20 && b < 0x7F) ? QChar(char16_t(b)) : QChar(u'?');
    }
    // Seven digits at most: always within the range.
    if (onlyDigits && !digits.isEmpty()) {
        h.serialIsNumber = true;
        h.serial = digits.toInt();
    }
    return h;
}

ItronRecordFields ReadItronRecord(const std::uint8_t (&record)[ItronRecordSize])
{
    ItronRecordFields f;
    QByteArray serial;
    for (int i = ItronSerialFirst; i < ItronSerialFirst + ItronSerialLength; ++i)
        if (record[i] != ItronNoDigit)
            serial += char(record[i]);
    f.serial = serialOf(serial.trimmed());

    QByteArray ident;
    for (int i = ItronIdentFirst; i < ItronIdentFirst + ItronIdentLength; ++i) {
        const std::uint8_t b = record[i];
        // Blanks and control characters become 0, and a slash follows the fourth character: "AB
        // 12" turns into "AB01/2".
        ident += (b < LowestIdentCharacter || b == DeleteCharacter) ? '0' : char(b);
        if (i == ItronIdentFirst + 3)
            ident += '/';
    }
    f.identification = platform::fromCp1250(ident);

    // The sum wraps at 256 and covers the whole record; it is right when the result is 0.
    std::uint8_t sum = 0;
    for (std::uint8_t b : record)
        sum = std::uint8_t(sum + b);
    f.sumOk = sum == 0;
    return f;
}

void FillItronImage(celafeprom& blocks, const std::uint8_t (&record)[ItronRecordSize])
{
    // Adds only the blocks still lacking. Blocks already there are reused and keep their bytes
    // outside the copied ranges.
    while (blocks.BlockCount() < ReaderFramesPerRecord)
        blocks.AppendBlock();
    for (const ItronPart& p : ItronParts) {
        ImageBlock& b = blocks.block(p.block);
        for (int k = 0; k < p.count; ++k)
            b[std::size_t(p.first + k)] = record[p.from + k];
    }
}
