/*
 * Opens a serial port, finds out which device answers on it, closes it again and words the
 * failures. Connect tries port 1, then port 2, and runs Identify on a port that opens; Identify
 * fills the device fields, from which Connect chooses its message. PortId has two roles: from zero
 * up it is an open port, below zero it tells why there is none. The link object is shared through
 * one global pointer, which SendSingleByte and EndSerialLink use, so EndSerialLink has to come
 * last in an operation.
 */
#include "device/ovlcom1.h"

#include "device/device_timing.h"
#include "platform/cp1250.h"
#include "platform/log.h"
#include "platform/serial_port.h"
#include "core/io_messages.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <algorithm>

ovlcom1* SerialLinkObject = nullptr;

namespace {

constexpr std::uint8_t CommandIdentify = 6;
constexpr int IdentifyTries = 2;
constexpr std::uint32_t IdentifyLeadMs = 500;
constexpr std::uint32_t WakeUpWaitMs = 1000;
constexpr std::uint32_t SingleByteWaitMs = 50;
constexpr int WakeUpZeroBytes = 16;
// The identification answer: serial digits at 10..16, the name at 17..32.
constexpr int SerialFirst = 10;
constexpr int SerialLast = 16;
constexpr int NameFirst = 17;
constexpr int NameLast = 32;
constexpr int SerialTextCapacity = 20;
constexpr std::uint8_t LanguageCroatian = 2;

} // namespace

ovlcom1::ovlcom1() : FrameBuffer(std::make_unique<FrameBytes>()) {}

ovlcom1::~ovlcom1() = default;

void ovlcom1::Connect()
{
    if (PortId >= 0)
        return;
    bool com1Usable = false;
    // Keeps port 1's negative open result for the message, because opening port 2 overwrites
    // PortId.
    std::int16_t com1Open = 0;
    if (OpenSerialPort(PortId, 1, LinkBaudRate)) {
        platform::commEscape(PortId, platform::escSetDtr);
        PortNumber = 1;
        Identify();
        // A silent port 1 is closed before port 2 is tried, since PortId holds one port at a time.
        // DeviceKind stays DeviceNoAnswer, so if port 2 then fails to open, the no-answer message
        // appears with PortNumber still 1.
        if (DeviceKind == DeviceNoAnswer) {
            platform::commEscape(PortId, platform::escClrDtr);
            CloseSerialPort(PortId);
            platform::logLine(QStringLiteral("COM1: no device answered the identification"));
        } else {
            com1Usable = true;
        }
    } else {
        com1Open = PortId;
    }
    if (com1Usable)
        return;
    if (OpenSerialPort(PortId, 2, LinkBaudRate)) {
        platform::commEscape(PortId, platform::escSetDtr);
        PortNumber = 2;
        Identify();
        // A silent port 2 stays open with DTR raised until EndSerialLink releases it.
        if (DeviceKind == DeviceNoAnswer)
            platform::logLine(QStringLiteral("COM2: no device answered the identification"));
    }
    if (DeviceKind == DeviceNotConnected) {
        // Why each port could not be used (COM1 only when it did not open either).
        QString text = lt(209) + QLatin1Char('\n') + lt(210) + QLatin1Char(' ') + QString::number(PortId);
        if (com1Open < 0)
            text += QLatin1Char('\n') + PortLine(1, PortOpenFailureReason(com1Open));
        text += QLatin1Char('\n') + PortLine(2, PortOpenFailureReason(PortId));
        if (const QString log = LogPointerLine(); !log.isEmpty())
            text += QLatin1Char('\n') + log;
        ShowMessageBox(text, platform::mkWarning, platform::mbOK);
    } else if (DeviceKind == DeviceNoAnswer) {
        ShowMessageBox(lt(211) + QString::number(PortNumber) + QStringLiteral(" !") + QLatin1Char('\n') + lt(212),
                       platform::mkWarning, platform::mbOK);
    }
}

void ovlcom1::Identify()
{
    Identified = 0;
    WaitMoreThan(IdentifyLeadMs);
    std::int16_t result = 0;
    bool answered = false;
    // WakeUp follows each failed try, the last one too, so two failures cost more than 2500 ms of
    // waiting (500 + 2 x 1000) besides the exchanges. The command bytes are written anew each time
    // because the exchange leaves what it received in the same buffer.
    for (int i = 0; i < IdentifyTries && !answered; ++i) {
        FrameBytes& f = *FrameBuffer;
        f[0] = 1;
        f[1] = CommandIdentify;
        result = ExchangeFrame(PortId, f, FrameWithData);
        if (result == ExchangeOk)
            answered = true;
        else
            WakeUp();
    }
    if (!answered) {
        const QString text = lt(208) + QStringLiteral(" #") + QString::number(result);
        QString message = text + QLatin1Char('\n') + PortLine(PortNumber, ExchangeFailureReason(result));
        if (const QString log = LogPointerLine(); !log.isEmpty())
            message += QLatin1Char('\n') + log;
        ShowMessageBox(message, platform::mkError, platform::mbOK);
        DeviceSerial = 0;
        DeviceKind = DeviceNoAnswer;
        DeviceName = text;
        return;
    }
    SendByte(AnswerAccepted);

    // Only the bytes the device sent count: a short answer has a shorter name (and
    // perhaps fewer digits), never the bytes after its end.
    const FrameBytes& a = *FrameBuffer;
    const int length = a[0];
    QString digits;
    // The length byte bounds both fields. With length 14 the digits come from positions 10 to 14
    // and the name is empty; with length 20 all seven digit positions are read and the name has 20
    // - 17 + 1 = 4 bytes. Characters other than digits are skipped.
    for (int i = SerialFirst; i <= SerialLast && i <= length; ++i)
        if (a[i] >= '0' && a[i] <= '9' && digits.size() < SerialTextCapacity)
            digits += QLatin1Char(char(a[i]));
    bool converted = false;
    // Without any digit the conversion fails and the serial becomes 0; seven positions give at
    // most 9999999, which fits an int.
    const int serial = digits.toInt(&converted);
    DeviceSerial = converted ? serial : 0;
    const int nameEnd = std::min(NameLast, length);
    DeviceName = nameEnd >= NameFirst
                     ? platform::fromCp1250(QByteArrayView(reinterpret_cast<const char*>(a.data()) + NameFirst, nameEnd - NameFirst + 1))
                     : QString();
    if (Language == LanguageCroatian)
        DeviceName = QStringLiteral("TAVRA 2000");
    // DeviceSerial must be set before this, because one type byte is judged by the serial too.
    DeviceKind = DeviceKindOf(a[1], DeviceSerial);
    Identified = 1;
}

void ovlcom1::WakeUp()
{
    const std::uint8_t zeros[WakeUpZeroBytes] = {};
    platform::commWrite(PortId, zeros, WakeUpZeroBytes);
    WaitMoreThan(WakeUpWaitMs);
}

void ovlcom1::SendByte(std::uint8_t byte)
{
    platform::commWrite(PortId, &byte, 1);
    WaitMoreThan(SingleByteWaitMs);
}

QString ExchangeFailureReason(std::int16_t result)
{
    if (result > 0)
        return lt(50) + QLatin1Char(' ') + QString::number(result);
    switch (result) {
    case ExchangeWriteNotConfirmed: return lt(43);
    case ExchangeNoAnswer: return lt(44);
    case ExchangeThirdRepeat: return lt(45);
    case ExchangeSecondError: return lt(46);
    case ExchangeNoLengthByte: return lt(47);
    case ExchangeBodyIncomplete: return lt(48);
    case ExchangeTooManyCycles: return lt(49);
    default: return {};
    }
}

QString PortOpenFailureReason(int openResult)
{
    switch (openResult) {
    case platform::coNoSuchPort: return lt(51);
    case platform::coInUse: return lt(52);
    case platform::coNotAvailable: return lt(53);
    case PortSetupFailed: return lt(54);
    default: return lt(55) + QLatin1Char(' ') + QString::number(openResult);
    }
}

QString PortLine(int portNumber, const QString& reason)
{
    return lt(42) + QStringLiteral(" COM") + QString::number(portNumber) + QStringLiteral(": ") + reason;
}

bool OpenSerialPort(std::int16_t& PortId, int portNumber, std::uint32_t baudRate)
{
    const QString name = QStringLiteral("COM") + QString::number(portNumber);
    PortId = static_cast<std::int16_t>(platform::commOpen(name, LinkQueueSize, LinkQueueSize));
    if (PortId < 0)
        return false;
    platform::CommState state;
    // The present state is read first and four fields are changed in it, so the port's other
    // settings go back as they were read.
    const bool haveState = platform::commGetState(PortId, state);
    state.baudRate = baudRate;
    state.byteSize = 8;
    state.parity = platform::parityNone;
    state.stopBits = platform::stopOne;
    if (!haveState || !platform::commSetState(PortId, state)) {
        // The port is closed before PortId takes the failure code; the other way round its id
        // would be lost and the port left open.
        platform::commClose(PortId);
        PortId = PortSetupFailed;
        return false;
    }
    platform::commSetEventMask(PortId, platform::evRxChar | platform::evTxEmpty);
    return true;
}

void CloseSerialPort(std::int16_t& PortId)
{
    if (PortId >= 0)
        platform::commClose(PortId);
    // A negative open result is cleared here as well, so the reason for a failure must be read
    // before this call.
    PortId = -1;
}

void SendSingleByte(std::uint8_t byte)
{
    if (SerialLinkObject)
        SerialLinkObject->SendByte(byte);
}

void EndSerialLink()
{
    if (!SerialLinkObject)
        return;
    // DTR is dropped while the port is still open, and the port is closed before the delete
    // because the destructor leaves it alone. Clearing the pointer makes a second call return at
    // once.
    platform::commEscape(SerialLinkObject->PortId, platform::escClrDtr);
    CloseSerialPort(SerialLinkObject->PortId);
    delete SerialLinkObject;
    SerialLinkObject = nullptr;
}

std::uint8_t DeviceKindOf(std::uint8_t typeByte, std::int32_t serial)
{
    if (typeByte == TypeByteAmmeter)
        return DeviceAmmeter;
    // Serial 1409 with this type byte is an ammeter, 1410 falls through to DeviceOtherType. Serial
    // 0, from an answer without digits, counts as an ammeter.
    if (typeByte == TypeByteOlderAmmeter && serial < OlderAmmeterSerialLimit)
        return DeviceAmmeter;
    if (typeByte == TypeByteReader)
        return DeviceReader;
    return DeviceOtherType;
}
