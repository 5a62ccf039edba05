// The reader's allocation map and record header, and the fields of an ITRON record, from
// bytes written here at the positions the reader and the handhelds use.
#include "device/reader_records.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each map byte stands for eight records, and its zero bits below an unbroken run of leading ones
// are the used ones: 0x00 adds 8, 0x80 adds 7, 0xFE adds 1. A partly used byte also ends the
// count. That is why {0x80} followed by zero bytes gives 7, and why 0x00, 0x01, 0x7F, 0xE0 give 8
// + 0 + 0 + 5 = 13 although the remaining bytes are 0x00.
TEST(ReaderAllocationMapTest, CountsTheUsedRecords)
{
    struct Case {
        std::vector<std::uint8_t> start; // the rest of the 16 bytes as `rest`
        std::uint8_t rest;
        int records;
    } cases[] = {
        {{0xFF, 0x00}, 0x00, 0},         // 0xFF first: none, whatever follows
        {{0x00, 0x00, 0xC0}, 0xFF, 22},  // 8 + 8 + 6
        {{0x00, 0x12, 0xFF}, 0x00, 8},   // 0x12 passed over, 0xFF stops
        {{}, 0x00, 128},                 // all 16 bytes full
        {{0x80}, 0x00, 7},
        {{0xFE}, 0x00, 1},
        {{0x00, 0xF8}, 0x00, 11},
        {{0x00, 0x01, 0x7F, 0xE0}, 0x00, 13}, // bytes that are no fill pattern add nothing
        {{0x55}, 0x55, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t map[ReaderAllocationMapSize];
        // Fill first, then lay the start bytes over it; the other way round would wipe them.
        std::memset(map, c.rest, sizeof map);
        std::copy(c.start.begin(), c.start.end(), map);
        EXPECT_EQ(ReaderAllocationMap(map), c.records) << c.records;
    }
}

// A first record block: the length byte, the serial bytes 10..16, the skip byte 32.
ImageBlock header(const std::vector<std::uint8_t>& serialBytes, std::uint8_t skip = 0)
{
    // The zeroed block leaves byte 32 and everything else at a known value, so a row differs only
    // in its serial bytes and skip byte.
    ImageBlock b{};
    b[0] = 128;
    for (std::size_t i = 0; i < 7; ++i)
        b[10 + i] = i < serialBytes.size() ? serialBytes[i] : 0xFF;
    b[32] = skip;
    return b;
}

// Validity and number are judged apart. An empty byte 16 or a nonzero byte 32 makes the header
// invalid, yet the serial is still decoded; a letter spoils the number but not the validity. In
// the text 0xFF is dropped, a control byte becomes "?" and blanks stay, while the number passes
// over blanks: FF '1' ' ' '2' FF '3' '4' gives "1 234" and 1234.
TEST(ReaderRecordHeaderTest, ValidityAndSerial)
{
    struct Case {
        const char* what;
        ImageBlock block;
        bool valid;
        bool isNumber;
        std::int32_t serial;
        QString text;
    } cases[] = {
        {"FF FF FF 0507", header({0xFF, 0xFF, 0xFF, '0', '5', '0', '7'}), true, true, 507, QStringLiteral("0507")},
        {"seven digits", header({'9', '9', '9', '9', '9', '9', '9'}), true, true, 9999999, QStringLiteral("9999999")},
        {"byte 16 empty", header({'1', '2', '3', 0xFF, 0xFF, 0xFF, 0xFF}), false, true, 123, QStringLiteral("123")},
        {"all empty", header({}), false, false, 0, QString()},
        {"byte 32 not 0", header({0xFF, 0xFF, 0xFF, '4', '3', '2', '1'}, 1), false, true, 4321, QStringLiteral("4321")},
        {"a letter", header({0xFF, 0xFF, '1', 'A', '2', '3', '4'}), true, false, 0, QStringLiteral("1A234")},
        {"a control byte", header({0xFF, 0xFF, 0xFF, 0x0D, '2', '3', '4'}), true, false, 0, QStringLiteral("?234")},
        {"blanks around", header({' ', ' ', '1', '2', '3', '4', ' '}), true, true, 1234, QStringLiteral("  1234 ")},
        {"blanks between", header({0xFF, '1', ' ', '2', 0xFF, '3', '4'}), true, true, 1234, QStringLiteral("1 234")},
        {"only blanks", header({' ', ' ', ' ', ' ', ' ', ' ', ' '}), true, false, 0, QStringLiteral("       ")},
        {"zeros", header({'0', '0', '0', '0', '0', '0', '0'}), true, true, 0, QStringLiteral("0000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReaderRecordHeader h = ReadReaderRecordHeader(c.block);
        EXPECT_EQ(h.valid, c.valid);
        EXPECT_EQ(h.serialIsNumber, c.isNumber);
        // The 0 in the rows without a number is only a placeholder, so it is not compared.
        if (c.isNumber)
            EXPECT_EQ(h.serial, c.serial);
        EXPECT_EQ(h.serialText, c.text);
    }
}

// A record with the identification bytes, the serial text (the rest 0xFF) and the sum.
void itronRecord(std::uint8_t (&r)[ItronRecordSize], const std::vector<std::uint8_t>& ident, const std::string& serial)
{
    std::memset(r, 0, ItronRecordSize);
    std::copy(ident.begin(), ident.end(), r);
    // Bytes 13 to 27 hold the serial, so at most 15 characters fit; the longest row uses them all.
    std::memset(r + 13, 0xFF, 15);
    std::copy(serial.begin(), serial.end(), r + 13);
    // The last byte brings the sum of the whole record to 0 modulo 256: if the others add up to
    // 0x34, it is 0xCC. It has to be computed after all other bytes are in place.
    std::uint8_t sum = 0;
    for (int i = 0; i < ItronRecordSize - 1; ++i)
        sum = std::uint8_t(sum + r[i]);
    r[ItronRecordSize - 1] = std::uint8_t(-sum);
}

// The identification is four characters, a slash and the fifth, with blanks, zero bytes and
// control bytes shown as "0". The serial is absent when empty, zero, not all digits or above
// 2147483647; leading zeros do not matter.
TEST(ItronRecordTest, SerialIdentificationAndSum)
{
    struct Case {
        std::vector<std::uint8_t> ident;
        std::string serial;
        std::optional<std::int32_t> expected;
        QString identification;
    } cases[] = {
        {{'A', 'B', ' ', 'C', 0x00}, "4321", 4321, QStringLiteral("AB0C/0")},
        {{'T', 'S', '1', '2', '3'}, "", std::nullopt, QStringLiteral("TS12/3")},
        {{0x1F, 0x7F, 'x', 'y', 'z'}, "0", std::nullopt, QStringLiteral("00xy/z")},
        {{'A', 'B', 'C', 'D', 'E'}, "2147483647", 2147483647, QStringLiteral("ABCD/E")},
        {{'A', 'B', 'C', 'D', 'E'}, "2147483648", std::nullopt, QStringLiteral("ABCD/E")},
        {{'A', 'B', 'C', 'D', 'E'}, "999999999999999", std::nullopt, QStringLiteral("ABCD/E")},
        {{'A', 'B', 'C', 'D', 'E'}, "12a4", std::nullopt, QStringLiteral("ABCD/E")},
        {{0xC8, 'E', 'Z', 0xDA, '1'}, "000123", 123, QStringLiteral("ČEZÚ/1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        std::uint8_t r[ItronRecordSize];
        itronRecord(r, c.ident, c.serial);
        ItronRecordFields f = ReadItronRecord(r);
        EXPECT_EQ(f.serial, c.expected);
        EXPECT_EQ(f.identification, c.identification);
        EXPECT_TRUE(f.sumOk);
        // Byte 300 lies outside the identification and the serial, and adding one always changes
        // the sum modulo 256, even when the byte wraps.
        r[300] = std::uint8_t(r[300] + 1);
        EXPECT_FALSE(ReadItronRecord(r).sumOk);
    }
}

TEST(ItronRecordTest, TheImagePartsGoToBlockBytesFrom1)
{
    std::uint8_t r[ItronRecordSize];
    // Neighbouring bytes differ by 7, so a part copied one position off shows up.
    for (int i = 0; i < ItronRecordSize; ++i)
        r[i] = std::uint8_t(i * 7 + 3);
    celafeprom list;
    FillItronImage(list, r);
    // Fatal on a mismatch, because the checks below index blocks 0 to 3.
    ASSERT_EQ(list.BlockCount(), 4);
    const ImageBlock& b1 = list.block(0);
    EXPECT_EQ(b1[0], 0);
    EXPECT_EQ(b1[1], r[49]);
    EXPECT_EQ(b1[96], r[144]);
    EXPECT_EQ(b1[97], 0);
    EXPECT_EQ(b1[129], 0);
    // Start of each block's part, indexed by block. Block 0 is checked above because its part is
    // shorter, 96 bytes from 49 to 144; the others take 128 each without a gap, 145 + 128 = 273
    // and 273 + 128 = 401, ending at 528.
    const int from[] = {0, 145, 273, 401};
    for (int b = 1; b < 4; ++b) {
        SCOPED_TRACE(b);
        const ImageBlock& k = list.block(b);
        EXPECT_EQ(k[0], 0);
        EXPECT_EQ(k[1], r[from[b]]);
        EXPECT_EQ(k[128], r[from[b] + 127]);
        EXPECT_EQ(k[129], 0);
    }
}

} // namespace
