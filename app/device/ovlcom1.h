#pragma once
// The serial link to one OXA ammeter or to the portable reader, for the length of one
// operation: it opens COM1, or else COM2, at 4800 baud, raises DTR, identifies what
// answers (serial number, device name, device kind) and holds the frame buffers that the
// device commands and the framed exchange work on.
//
// One link object exists while an operation runs, held in SerialLinkObject: the
// operation creates it, calls Connect, uses it, and ends with EndSerialLink (DTR down,
// port closed, object destroyed, SerialLinkObject cleared).
#include "device/frame_exchange.h"

#include <QString>
#include <cstdint>
#include <memory>

class TimeTable;

// Variants of ovlcom1::SetClock.
enum ClockSetVariant : int { ClockForAmmeterReset = 0, ClockForReader = 1 };
// LastResult of a command refused before anything was sent (a value the device cannot take).
constexpr std::int16_t CommandRefused = -20;

// Values of ovlcom1::DeviceKind.
enum DeviceKindValue : std::uint8_t {
    DeviceAmmeter = 0,
    DeviceReader = 1,
    DeviceNotConnected = 13, // after creation; still so when no port could be opened
    DeviceOtherType = 15,
    DeviceNoAnswer = 200,
};

constexpr std::uint32_t LinkBaudRate = 4800;
constexpr int LinkQueueSize = 200;
// PortId after a port opened but could not be set up.
constexpr std::int16_t PortSetupFailed = -8;
// Type bytes of the identification answer.
constexpr std::uint8_t TypeByteAmmeter = 0xFF;
constexpr std::uint8_t TypeByteOlderAmmeter = 0x9F; // an ammeter only below serial 1410
constexpr std::uint8_t TypeByteReader = 0x43;       // "C"
constexpr std::int32_t OlderAmmeterSerialLimit = 1410;

class ovlcom1 {
public:
    // Create: PortId -1, PortNumber 0, Identified 0, DeviceKind 13, LastResult 0, a new
    // 200-byte FrameBuffer; every other field 0 or empty.
    ovlcom1();
    // Destroy: releases the frame buffers. It does not touch the port; callers close it first.
    ~ovlcom1();
    ovlcom1(const ovlcom1&) = delete;
    ovlcom1& operator=(const ovlcom1&) = delete;

    // Opens COM1 and identifies the device, else COM2; shows the warnings when no port
    // opened or nothing answered. Does nothing when a port is already open.
    void Connect();
    // The identification exchange (command 6); fills DeviceSerial, DeviceName,
    // DeviceKind and Identified.
    void Identify();
    // Sixteen zero bytes, then a wait of more than 1000 ms.
    void WakeUp();
    // Writes one byte to this link's port, then waits more than 50 ms.
    void SendByte(std::uint8_t byte);

    // The command set (device_commands.cpp). Each command builds its frame in
    // FrameBuffer, runs its exchanges and keeps the result of each in LastResult; a failed
    // exchange shows text 208 as an error (the memory-image read its own text) and the
    // command returns its failure text, or false, without further exchanges. The texts
    // are the lines of the operation log.
    //
    // Memory words: 0x2046 the clock flags (day of week, leap flag), 0x408C the primary
    // current (four BCD digits), 0x60F6 the daily-diagram date (BCD day, month, year),
    // 0x8088 two values of four BCD digits (the second a current).
    QString ReadParameterWords();
    // The device clock "hh:mm:ss Www dd.mm.yy  " and the leap-year text; sets ClockLeapFlag.
    QString ReadClock();
    QString ReadDiagramDate();
    // Sets the device clock from the PC clock, one hour on while the time table's row of
    // the year looked up last says the PC runs winter time (the devices keep summer time
    // all year), and the leap flag in a year divisible by 4.
    QString SetClock(int variant, const TimeTable& timeTable);
    QString SendReset();
    // Writes the daily-diagram date of the time table's row of the year looked up last,
    // or today when that row has none, has one already past, or there is no such row.
    QString WriteDiagramDate(const TimeTable& timeTable);
    // Writes a primary current of 0..9999 A; any other value is refused before anything
    // is sent.
    QString WritePrimaryCurrent(int primaryCurrent);
    // " " on success.
    QString SetLcdStepping(std::uint8_t value);
    // The three instantaneous phase currents, after a wait of more than 500 ms.
    QString ControlMeasurement();
    // DevicePrimaryCurrent, DeviceCurrentScale and DeviceCurrentOffset from the device.
    bool ReadPrimaryCurrent();
    // The four frames of the memory image into FrameBuffer..FrameBuffer4; on failure the
    // extra buffers are released.
    bool ReadMeasuredBlock();
    // Releases FrameBuffer2..FrameBuffer4 once the image has been taken over.
    void ReleaseImageBuffers();
    // The reader's first frame of block 1 (first) or 2 into FrameBuffer.
    bool SelectReaderBlock(bool first);
    // The reader's next frame into FrameBuffer. NextFrameAskedAgain tells whether the
    // exchange had to send its "O" more than once: the reader may then have answered with
    // the frame after the one wanted.
    bool ReadNextFrame();
    bool NextFrameAskedAgain = false;
    // Empties the reader: three raw bytes, no exchange, no message, LastResult untouched.
    bool EraseReader();

    // The frame to send and, after an exchange, the 200 bytes received.
    std::unique_ptr<FrameBytes> FrameBuffer;
    // The second to fourth frames of the memory-image read; held only by that command.
    std::unique_ptr<FrameBytes> FrameBuffer2;
    std::unique_ptr<FrameBytes> FrameBuffer3;
    std::unique_ptr<FrameBytes> FrameBuffer4;
    // The open port's id; -1 when closed; after a failed open the negative open result,
    // or PortSetupFailed.
    std::int16_t PortId = -1;
    // The COM port Connect opened last: 0 none, 1 COM1, 2 COM2.
    std::uint16_t PortNumber = 0;
    std::uint8_t Identified = 0;
    std::uint8_t DeviceKind = DeviceNotConnected;
    std::int32_t DeviceSerial = 0;
    // The device name from the identification, or the failure text.
    QString DeviceName;
    // The device's leap-year flag as seen by the last clock read.
    std::uint8_t ClockLeapFlag = 0;
    // Result of the last framed exchange made by a command.
    std::int16_t LastResult = 0;
    std::uint16_t DevicePrimaryCurrent = 0;
    double DeviceCurrentScale = 0.0;
    double DeviceCurrentOffset = 0.0;
    // The configured user-interface language (2 Croatian), set by whoever creates the link.
    std::uint8_t Language = 0;
};

// The link object of the running operation, or nullptr.
extern ovlcom1* SerialLinkObject;

// Why an exchange failed, in the user's language: its result (-1..-7, or the port's error
// word above 0) in words; empty for 0.
QString ExchangeFailureReason(std::int16_t result);
// Why a port could not be used: a negative open result of commOpen, or PortSetupFailed.
QString PortOpenFailureReason(int openResult);
// The line of a message that names the port and the reason: "Port COM<n>: <reason>".
QString PortLine(int portNumber, const QString& reason);

// Opens "COM<portNumber>" with 200-byte queues at the baud rate, 8 data bits, no parity,
// one stop bit, and enables the receive and transmit-empty events. False when it did
// not open (PortId: the negative open result) or could not be set up (closed again,
// PortId: PortSetupFailed).
bool OpenSerialPort(std::int16_t& PortId, int portNumber, std::uint32_t baudRate);
// Closes the port when one is open; PortId becomes -1.
void CloseSerialPort(std::int16_t& PortId);
// Writes the byte (in practice the acknowledgement "O") to the port of SerialLinkObject,
// then waits more than 50 ms.
void SendSingleByte(std::uint8_t byte);
// The end of every device or reader operation: DTR down, port closed, link object
// destroyed, SerialLinkObject cleared. Nothing when there is no link object.
void EndSerialLink();

// The device kind of an identification answer's type byte and serial number.
std::uint8_t DeviceKindOf(std::uint8_t typeByte, std::int32_t serial);
