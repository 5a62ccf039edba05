#pragma once
// The serial ports of the PC, used the way the program has always used them: a port is
// opened by its name ("COM1", "COM2") and then addressed by a small id; every operation
// reports through its result and the port's error word instead of throwing.
//
// The line is always raw: every byte value (0x0A, 0x0D, 0x11, 0x13 included) passes
// unchanged both ways, nothing is echoed, no flow control. A port is held exclusively
// while it is open (a second opener is refused), and its old settings are restored when
// it is closed.
//
// Port names map to device paths: "COMn" is the path set with setSerialPortPath, else
// the environment variable OXA_COMn, else /dev/ttyS<n-1>. So USB adapters and
// pseudo-terminals can stand in for the built-in ports.
//
// Notifications replace the old window messages: a port raises cnReceive when bytes
// arrive (or when the other side hangs up, so that the read that follows reports it),
// cnEvent when one of the enabled events occurs, cnTransmit when the transmit queue has
// run empty after a write. commWaitNotification takes the wanted ones off the port;
// the others stay pending for a later wait.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// Bits of the error word (commGetError). Always positive as a signed 16-bit number.
enum CommError : std::uint16_t {
    ceRxOver = 0x0001,   // the input buffer overflowed
    ceOverrun = 0x0002,  // the hardware lost a byte
    ceRxParity = 0x0004, // parity error
    ceFrame = 0x0008,    // framing error
    ceBreak = 0x0010,    // break received
    ceTxFull = 0x0100,   // the transmit queue was full: not every byte was written
    ceIo = 0x0400,       // the device failed or the other side hung up
};

// Events (commSetEventMask, commGetEventMask).
enum CommEvent : std::uint16_t { evRxChar = 0x0001, evTxEmpty = 0x0004 };

// Notification codes (commWaitNotification).
enum CommNotification : std::uint16_t { cnReceive = 0x0001, cnTransmit = 0x0002, cnEvent = 0x0004 };

// Queues (commFlush).
enum CommQueue : int { cqTransmit = 0, cqReceive = 1 };

// Modem-control functions (commEscape).
enum CommEscapeFunction : int { escSetDtr = 5, escClrDtr = 6 };

// Negative results of commOpen. The log tells the reason in the system's words.
enum CommOpenResult : int {
    coNoSuchPort = -1,    // no such port name or device
    coInUse = -2,         // another program (or another id) holds the port
    coNotAvailable = -10, // the device exists but cannot be used (permission, hardware)
};

enum CommParity : std::uint8_t { parityNone = 0, parityOdd = 1, parityEven = 2 };
enum CommStopBits : std::uint8_t { stopOne = 0, stopOneAndHalf = 1, stopTwo = 2 };

// The line settings.
struct CommState {
    std::uint32_t baudRate = 0;
    std::uint8_t byteSize = 8;
    std::uint8_t parity = parityNone;
    std::uint8_t stopBits = stopOne;
};

// One open device behind a port. The termios implementation serves the real ports;
// tests put scripted devices or decorators in its place (setSerialOpener).
class SerialDevice {
public:
    virtual ~SerialDevice() = default; // closes the device, restoring its old settings

    virtual bool getState(CommState& state) = 0;
    virtual bool setState(const CommState& state) = 0;
    // Bytes written (fewer when the device takes no more now), or -1 when it failed.
    virtual int write(const std::uint8_t* bytes, int count) = 0;
    // Bytes read (0: none waiting), or -1 when the device failed or the other side hung up.
    virtual int read(std::uint8_t* bytes, int count) = 0;
    // Bytes waiting to be read, or -1 once the other side has hung up or the device failed.
    virtual int available() = 0;
    // Bytes written but not yet on the wire.
    virtual int outputPending() = 0;
    // Returns when input arrives, or after about ms milliseconds.
    virtual void waitInput(std::uint32_t ms) = 0;
    virtual bool flush(int queue) = 0;
    // Line errors (parity, framing, overrun, break) since the last call, as error-word bits.
    virtual std::uint16_t takeLineErrors() = 0;
    // False only when the line could not be switched; a device without modem-control
    // lines (a pseudo-terminal) takes the call as done.
    virtual bool setDtr(bool on) = 0;
    // What failed last, in the system's words (for the log).
    virtual QString lastError() const = 0;
};

// The device path of a port name; empty for a name that is no "COMn".
QString serialPortPath(const QString& name);
// Sets the path of a port name; an empty path returns to the environment or the default.
void setSerialPortPath(const QString& name, const QString& path);

// Opens the device of a port: a device, or nothing with openResult set (negative) and
// the reason written to the log.
using SerialOpener = std::function<std::unique_ptr<SerialDevice>(const QString& name, const QString& path, int& openResult)>;
// The opener of the real ports (termios).
std::unique_ptr<SerialDevice> openTermiosDevice(const QString& name, const QString& path, int& openResult);
// Installs an opener (tests); an empty one restores the real ports. Returns the previous one.
SerialOpener setSerialOpener(SerialOpener opener);

// Opens a port by name with the sizes of its two queues: the port id (0 or more), or a
// negative CommOpenResult. Both queues start empty.
int commOpen(const QString& name, int inQueueSize, int outQueueSize);
bool commGetState(int id, CommState& state);
bool commSetState(int id, const CommState& state);
bool commSetEventMask(int id, std::uint16_t mask);
// The events that occurred since they were last cleared; clears the events in `clear`.
std::uint16_t commGetEventMask(int id, std::uint16_t clear);
// Enables notifications: cnReceive once at least receiveThreshold bytes wait (-1: never),
// cnTransmit when fewer than transmitThreshold bytes wait to be sent (-1: never).
bool commEnableNotification(int id, int receiveThreshold, int transmitThreshold);
// Waits at most maxWaitMs for one of the wanted notifications and takes those that are
// there; 0 when none came. With maxWaitMs 0 it only looks.
std::uint16_t commWaitNotification(int id, std::uint16_t wanted, std::uint32_t maxWaitMs);
// Bytes written, or -1 (the error word tells why).
int commWrite(int id, const void* bytes, int count);
// Bytes read (0: none waiting), or -1 (the error word tells why).
int commRead(int id, void* bytes, int count);
bool commFlush(int id, int queue);
// The error word; reading it clears it.
std::uint16_t commGetError(int id);
bool commEscape(int id, int function);
// 0, or -1 for an id that is not open.
int commClose(int id);

} // namespace platform
