#pragma once
// The byte layouts of the portable reader and of ITRON files, read without trusting a
// byte: the reader's allocation map and record header, and the 530-byte ITRON record.
// Nothing here throws or talks to the user; the operations choose the messages.
#include "device/device_image.h"

#include <QString>
#include <cstdint>
#include <optional>

constexpr int ReaderAllocationMapSize = 16;  // bytes; 8 records each at most
constexpr int ReaderFramesPerRecord = 4;
constexpr std::uint8_t ReaderEmptyMark = 0xFF;

// The number of records the reader's allocation map (the directory frame's data bytes
// 1..16) says are used: a first byte 0xFF means none; then each byte 0x00 adds 8 and goes
// on, 0x80, 0xC0 ... 0xFE add 7 ... 1 and stop, 0xFF stops, any other byte adds nothing.
int ReaderAllocationMap(const std::uint8_t (&map)[ReaderAllocationMapSize]);

// What the first 33 bytes of a record's first block say. Block byte i is frame byte i.
struct ReaderRecordHeader {
    // Byte 16 is not the empty mark and byte 32 is 0.
    bool valid = false;
    // Bytes 10..16 hold only ASCII digits, blanks and 0xFF, at least one digit: serial is
    // the digits' decimal value (0 for "0000000", which the read stores as 1000000).
    bool serialIsNumber = false;
    std::int32_t serial = 0;
    // Bytes 10..16 without the 0xFF bytes, as printable text (anything else as '?').
    QString serialText;
};
ReaderRecordHeader ReadReaderRecordHeader(const ImageBlock& firstBlock);

// An ITRON file is headerless: a whole number of these.
constexpr int ItronRecordSize = 530;
constexpr std::int32_t ItronSerialFallback = 1000000;

struct ItronRecordFields {
    // Bytes 13..27 without the 0xFF bytes, as a decimal number; nothing when they are no
    // number, 0, or beyond the range of a serial number.
    std::optional<std::int32_t> serial;
    // Bytes 0..4 (each below 33, and DEL, read as "0") with "/" after the fourth.
    QString identification;
    // All 530 bytes add up to 0 modulo 256.
    bool sumOk = false;
};
ItronRecordFields ReadItronRecord(const std::uint8_t (&record)[ItronRecordSize]);

// Writes the image parts of an ITRON record into four blocks: bytes 49..144 into block 1
// bytes 1..96, 145..272, 273..400 and 401..528 into blocks 2, 3 and 4 bytes 1..128. The
// other block bytes are left as they are (zero in a list made for the import).
void FillItronImage(celafeprom& blocks, const std::uint8_t (&record)[ItronRecordSize]);
