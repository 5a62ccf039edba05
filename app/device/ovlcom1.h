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
