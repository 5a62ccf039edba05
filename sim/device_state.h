#pragma once
// What a simulated OXA ammeter or portable reader holds: its identity, its memory with
// the words the program addresses, its clock, the memory image of one measuring period,
// the control-measurement currents, and for the reader its directory and record blocks.
// Plain data: tests and the command handlers read and change it directly.
#include "sim/protocol.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace oxasim {

// Memory words the program addresses.
constexpr std::uint16_t ClockFlagsAddress = 0x2046;     // day of week (low nibble), leap flag (bit 4)
constexpr std::uint16_t PrimaryCurrentAddress = 0x408C; // four BCD digits
constexpr std::uint16_t DiagramDateAddress = 0x60F6;    // BCD day, month, two-digit year
constexpr std::uint16_t ParameterWordsAddress = 0x8088; // two values of four BCD digits
constexpr std::uint8_t LeapFlagBit = 0x10;

// The identification answer: [L][type][8 unused][7 serial bytes][16 name bytes][sum].
struct Identity {
    std::uint8_t typeByte = 0xFF;
    std::array<std::uint8_t, 8> unused{};
    std::array<std::uint8_t, 7> serial{};
    std::array<std::uint8_t, 16> name{};
    // L of the answer; below 32 the answer is cut short, above it is padded with zeros.
    std::uint8_t length = 32;

    // Seven decimal digits, zero-padded on the left.
    void setSerial(std::uint32_t number);
    // Raw serial bytes (digits, blanks, letters), padded with blanks to seven.
    void setSerialText(const std::string& text);
    // Padded with blanks to sixteen.
    void setName(const std::string& text);
    // The data bytes of the answer frame (what follows L).
    Bytes answerData() const;
};

// A calendar date and time as the device keeps it.
struct ClockReading {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::uint8_t flags = 0; // the clock flags byte: day of week, leap flag
};

// One record place of the reader: four frames, the first with the record header.
struct ReaderRecord {
    std::array<Bytes, 4> frames;
};

struct DeviceState {
    enum Kind { Ammeter, Reader };
    Kind kind = Ammeter;
    Identity identity;
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x10000, 0);

    // The clock: the value last set and the moment it was set; it runs on from there
    // unless clockRuns is false.
    ClockReading clockSet;
    std::chrono::steady_clock::time_point clockSetAt = std::chrono::steady_clock::now();
    bool clockRuns = true;
    // Whether the set-date command takes the leap flag from its fourth byte.
    bool dateSetsLeapFlag = true;

    // The four data frames of the memory image (command 7).
    std::array<Bytes, 4> image;
    // Control measurement: raw phase currents, one triple per measurement (the last repeats).
    std::vector<std::array<std::uint8_t, 3>> controlValues{{100, 120, 90}};
    std::size_t controlNext = 0;
    int lcdStepping = -1; // the last display-stepping value received
    int resets = 0;       // reset commands received
    int memoryReadLength = 8;

    // The reader: the directory group (frame 1 bytes 1..16: the allocation map) and the
    // record places. Block 1 is the directory group and the records; block 2 the directory.
    std::array<Bytes, 4> readerDirectory;
    std::vector<ReaderRecord> readerRecords;
    int eraseDelayMs = 3000;
    std::uint8_t eraseAnswer = Ack; // 0: no answer

    // Frames are ignored until this many zero bytes (the wake-up) have come; 0: awake.
    int asleepUntilZeros = 0;
    // The answer to a frame with a bad sum (0: none).
    std::uint8_t badSumAnswer = Repeat;
    // In a transfer of several frames, whether a lone "O" after a frame sent spoiled gets
    // the next frame (a device that cannot tell a repeat from an acknowledgement); false:
    // the spoiled frame again.
    bool ackAlwaysGetsNextFrame = false;
    // Commands answered with "E".
    std::set<int> unsupported;

    static DeviceState ammeter(std::uint32_t serial);
    static DeviceState reader(std::uint32_t serial, int records);

    // The clock now (with the day of week moved on as days passed).
    ClockReading clockNow() const;
    // Sets the time of day and the day of week, keeping the date.
    void setTime(int hour, int minute, int second, int dayOfWeek);
    // Sets the date, keeping the time of day.
    void setDate(int day, int month, int year, std::uint8_t leapByte);
    void setClock(const ClockReading& c);

    // Memory as the program reads it (the clock flags byte as it is now).
    Bytes readMemory(std::uint16_t address, int count) const;
    void writeMemory(std::uint16_t address, const Bytes& data);

    void setPrimaryCurrent(int amperes);
    void setDiagramDate(int day, int month, int twoDigitYear);

    // Directory group and block contents.
    void setAllocationMap(const std::array<std::uint8_t, 16>& map);
    std::array<std::uint8_t, 16> allocationMap() const;
    // Sets the records and the map that counts them.
    void setReaderRecords(std::vector<ReaderRecord> records);
    std::vector<Bytes> readerBlock(int block) const;
    void eraseReader();
};

// The allocation map of a reader holding `records` records (0..128).
std::array<std::uint8_t, 16> allocationMapFor(int records);

// An image frame: [128][data, padded with zeros to 128 bytes][sum].
Bytes imageFrame(const Bytes& data);

// A record place holding an image: frame 1 carries the header (serial digits at 10..16,
// right-aligned and filled with 0xFF; skip byte at 32) and image bytes 1..96 of frame 1
// from byte 33; frames 2-4 are the image's frames 2-4.
ReaderRecord readerRecord(std::uint32_t serial, const std::array<Bytes, 4>& image, std::uint8_t skipByte = 0);
// An empty record place (header byte 16 is 0xFF).
ReaderRecord emptyReaderRecord();

// A plausible image of one measuring period (period 01.02.2025 08:00 to 14.03.2025
// 10:15:30, primary current 200 A); serial only varies the values a little.
std::array<Bytes, 4> sampleImage(std::uint32_t serial = 0);

// Days since 1970-01-01 of a civil date, and back; days and months out of range carry.
long daysFromCivil(int year, int month, int day);
void civilFromDays(long days, int& year, int& month, int& day);

} // namespace oxasim
