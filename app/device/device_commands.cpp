// The command set of the OXA ammeter and the portable reader, as methods of ovlcom1.
#include "device/device_image.h"
#include "device/device_timing.h"
#include "device/ovlcom1.h"
#include "device/time_table.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/serial_port.h"
#include "core/calendar.h"
#include "core/number_text.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "store/data_record.h"

namespace {

// The command number goes into frame byte 1, behind the length in byte 0. A reply arrives in the
// same buffer, with its own length in byte 0 and its data from byte 1. A method therefore takes
// what it needs from a reply before it builds the next request, and builds each request afresh.
enum CommandNumber : std::uint8_t {
    CmdSetTime = 1,
    CmdSetDate = 2,
    CmdWriteMemory = 3,
    CmdReadMemory = 4,
    CmdReadClock = 5,
    CmdReadImage = 7,
    CmdReset = 8,
    CmdControlMeasurement = 9,
    CmdDisplayStepping = 10,
    CmdSelectReaderBlock = 11,
    CmdEraseReader = 13,
};

// Holds the byte that the clock read delivers as frame byte 4: the weekday in the low four bits
// and the leap-year flag in bit 4. SetClock relies on this when it writes the byte back with the
// flag added.
constexpr std::uint16_t ClockFlagsAddress = 0x2046;
constexpr std::uint16_t PrimaryCurrentAddress = 0x408C;
constexpr std::uint16_t DiagramDateAddress = 0x60F6;
constexpr std::uint16_t ParameterWordsAddress = 0x8088;

constexpr std::uint8_t LeapFlagBit = 0x10;
constexpr std::uint8_t DayOfWeekMask = 0x0F;
constexpr std::uint8_t LeapYearDateByte = 0x11; // fourth byte of the set-date command in a year divisible by 4
constexpr int SecondsByteBase = 136;            // the set-time command's seconds: 136 + 2 x seconds
constexpr int WinterTimeShiftSeconds = 3600;
constexpr int MaxPrimaryCurrent = 9999;         // four BCD digits
constexpr int ClockTextLimit = 60;
constexpr int ControlTextLimit = 30;
constexpr std::uint8_t RawLo = 0;
constexpr std::uint8_t RawHi = 255;

constexpr std::uint32_t ControlMeasurementLeadMs = 500;
constexpr std::uint32_t LeapFlagWriteWaitMs = 2;
constexpr std::uint32_t LeapFlagReadWaitMs = 10;
constexpr std::uint32_t EraseWaitMs = 200;

// The last two decimal digits of v as one BCD byte.
std::uint8_t ToBcd(int v) { return std::uint8_t(IntToBcd(std::uint16_t(v % 100))); }

// The nibbles of the bytes as characters "0" + nibble, the high nibble first.
QString BcdText(const FrameBytes& f, int first, int count)
{
    // Bytes 0x04 0x00 give "0400", leading zeros kept. A nibble above 9 gives one of the
    // characters ":" to "?", so 0x1A becomes "1:"; ReadPrimaryCurrent uses this to recognise bytes
    // that are no number.
    QString t;
    for (int i = first; i < first + count; ++i) {
        t += QChar(char16_t(u'0' + (f[std::size_t(i)] >> 4)));
        t += QChar(char16_t(u'0' + (f[std::size_t(i)] & 0x0F)));
    }
    return t;
}

// Right-aligned in two characters.
QString Width2(int v) { return QString::number(v).rightJustified(2, QLatin1Char(' ')); }

QString Fixed(double v, int width, int decimals) { return FormatReal(v, width, decimals); }

QString PlainDate(int day, int month, int year)
{
    return QString::number(day) + QLatin1Char('.') + QString::number(month) + QLatin1Char('.') + QString::number(year);
}

// Fills bytes 0 to 3 of a memory command, the address with its high byte first: 0x2046 becomes
// 0x20, 0x46. The length counts the command, the two address bytes and the data behind them, so a
// read has 3 and a write of two bytes has 5. Data to be written starts at byte 4.
void SetAddress(FrameBytes& f, std::uint8_t length, std::uint8_t command, std::uint16_t address)
{
    f[0] = length;
    f[1] = command;
    f[2] = std::uint8_t(address >> 8);
    f[3] = std::uint8_t(address & 0xFF);
}

void ShowCommandError(const QString& text) { ShowMessageBox(text, platform::mkError, platform::mbOK); }

// One exchange of a command; its result goes into LastResult. A failure is logged and,
// unless quiet, shown as text 208.
bool Run(ovlcom1& link, FrameBytes& frame, int kind, const char* what, bool showError = true, int* writes = nullptr)
{
    link.LastResult = ExchangeFrame(link.PortId, frame, kind, writes);
    if (link.LastResult == ExchangeOk)
        return true;
    platform::logLine(QStringLiteral("device command %1: the exchange failed with result %2")
                          .arg(QLatin1String(what))
                          .arg(link.LastResult));
    if (showError)
        ShowCommandError(lt(208));
    return false;
}

} // namespace

// Reads four bytes and shows them as two four-digit numbers: 12 34 04 00 (hex) appear as 1234
// behind text 213 and 0400 behind text 214. The digits are copied without conversion, so leading
// zeros stay.
QString ovlcom1::ReadParameterWords()
{
    FrameBytes& f = *FrameBuffer;
    SetAddress(f, 3, CmdReadMemory, ParameterWordsAddress);
    if (!Run(*this, f, FrameWithData, "read 0x8088"))
        return lt(208);
    return lt(213) + QLatin1Char(' ') + BcdText(f, 1, 2) + QStringLiteral("     ") + lt(214) + QLatin1Char(' ')
           + BcdText(f, 3, 2) + QStringLiteral(" [A]");
}

// The reply holds seconds, minutes, hours, flags, day, month and year in bytes 1 to 7. Apart from
// the flags they are BCD, including the seconds, which the set-time command codes differently.
// Besides the text it leaves ClockLeapFlag and the untouched reply in FrameBuffer, and SetClock
// uses both.
QString ovlcom1::ReadClock()
{
    FrameBytes& f = *FrameBuffer;
    f[0] = 1;
    f[1] = CmdReadClock;
    if (!Run(*this, f, FrameWithData, "read clock"))
        return lt(208);
    const std::uint8_t flags = f[4];
    const int weekday = flags & DayOfWeekMask;
    ClockLeapFlag = (flags & LeapFlagBit) ? 1 : 0;
    // Four bits can hold a weekday up to 15 while names are looked up for 0 to 6, so the test
    // keeps the index within that range.
    const QString text = Width2(BcdByteValue(f[3])) + QLatin1Char(':') + Width2(BcdByteValue(f[2])) + QLatin1Char(':')
                         + Width2(BcdByteValue(f[1])) + QLatin1Char(' ')
                         + (weekday <= 6 ? WeekdayNames[std::size_t(weekday)] : QStringLiteral("???")) + QLatin1Char(' ')
                         + Width2(BcdByteValue(f[5])) + QLatin1Char('.') + Width2(BcdByteValue(f[6])) + QLatin1Char('.')
                         + Width2(BcdByteValue(f[7])) + QStringLiteral("  ") + (ClockLeapFlag ? lt(215) : lt(216));
    return text.left(ClockTextLimit);
}

QString ovlcom1::ReadDiagramDate()
{
    FrameBytes& f = *FrameBuffer;
    SetAddress(f, 3, CmdReadMemory, DiagramDateAddress);
    if (!Run(*this, f, FrameWithData, "read 0x60F6"))
        return lt(208);
    return Width2(BcdByteValue(f[1])) + QLatin1Char('.') + Width2(BcdByteValue(f[2])) + QLatin1Char('.')
           + QString::number(TwoDigitYear(BcdByteValue(f[3])));
}

// Sends the time, then the date, then reads the clock back to see whether the device has its
// leap-year flag set. If the flag is missing in a leap year, it is written and checked separately.
// A failed step returns its own text and leaves the steps before it in effect on the device.
QString ovlcom1::SetClock(int variant, const TimeTable& timeTable)
{
    vseocase ScratchDateTime(DateTimePartsOf(platform::appClock().now()));
    // The devices keep summer time all year.
    if (timeTable.PcRunsWinterTime())
        ScratchDateTime.AddSeconds(WinterTimeShiftSeconds);
    // Time, date and leap year are all taken after the shift, because the added hour can change
    // the day and even the year: 23:30 on 31 December is sent as 00:30 on 1 January.
    const DateTimeParts sent = ScratchDateTime.Get();

    FrameBytes& f = *FrameBuffer;
    f[0] = 5;
    f[1] = CmdSetTime;
    // Second 30 is sent as 196 and second 59 as 254, so the sum fits in one byte.
    f[2] = std::uint8_t(SecondsByteBase + 2 * sent.Sec);
    f[3] = ToBcd(sent.Min);
    f[4] = ToBcd(sent.Hour);
    f[5] = ScratchDateTime.DayOfWeek;
    if (!Run(*this, f, FrameWithAnswer, "set time"))
        return lt(219);

    // Divisibility by 4 agrees with the calendar from 1901 to 2099, which includes 2000.
    const bool leapYear = sent.Year % 4 == 0;
    f[0] = 5;
    f[1] = CmdSetDate;
    f[2] = ToBcd(sent.Day);
    f[3] = ToBcd(sent.Month);
    f[4] = ToBcd(sent.Year % 100);
    f[5] = leapYear ? LeapYearDateByte : 0;
    if (!Run(*this, f, FrameWithAnswer, "set date"))
        return lt(220);

    QString clockText = ReadClock();
    // LastResult is tested because ReadClock returns a text even when it fails, and the buffer
    // then holds no usable flags. In that case text 208 is passed on behind text 223 or 224.
    if (LastResult == ExchangeOk && ClockLeapFlag == 0 && leapYear) {
        // Must be taken before the buffer is used for the write. Adding the bit with OR keeps the
        // weekday in the low four bits: 0x03 becomes 0x13.
        const std::uint8_t flags = f[4];
        SetAddress(f, 4, CmdWriteMemory, ClockFlagsAddress);
        f[4] = std::uint8_t(flags | LeapFlagBit);
        if (!Run(*this, f, FrameWithAnswer, "write 0x2046"))
            return lt(221);
        WaitMoreThan(LeapFlagWriteWaitMs);
        SetAddress(f, 3, CmdReadMemory, ClockFlagsAddress);
        if (!Run(*this, f, FrameWithData, "read 0x2046"))
            return lt(222);
        const std::uint8_t flagsRead = f[1];
        WaitMoreThan(LeapFlagReadWaitMs);
        // The clock text was made before the flag was written and ends with the text for a common
        // year. It is exchanged for the leap-year text once the flag has been read back as set;
        // otherwise the text stays as it was.
        if (flagsRead & LeapFlagBit) {
            const QString common = lt(216);
            const qsizetype at = common.isEmpty() ? -1 : clockText.lastIndexOf(common);
            if (at >= 0)
                clockText.remove(at, common.size());
            clockText += lt(215);
        }
    }
    if (variant == ClockForReader)
        return lt(224) + QLatin1Char(' ') + clockText;
    return lt(223) + clockText;
}

QString ovlcom1::SendReset()
{
    FrameBytes& f = *FrameBuffer;
    f[0] = 1;
    f[1] = CmdReset;
    if (!Run(*this, f, FrameWithAnswer, "reset"))
        return lt(225);
    return lt(226);
}

// Writes day, month and two-digit year as three BCD bytes, reads them back and compares. A
// difference is reported in the text with both dates, while LastResult stays ExchangeOk because
// both exchanges went through.
QString ovlcom1::WriteDiagramDate(const TimeTable& timeTable)
{
    // Today when the row has no date or one already past, and when the year looked up
    // last has no row at all: a date of another year is never written.
    const std::optional<TimeTableRow> row = timeTable.LookedUpRow();
    // The test for a missing row comes before its date is looked at, and the next line uses the
    // row just when this is false, so an empty optional is not dereferenced.
    const bool useToday = (timeTable.YearCheckFlags & (DiagramDateMissing | DiagramDatePast)) != 0 || !row
                          || !row->diagramDate.isValid();
    const QDate date = useToday ? platform::appClock().now().date() : row->diagramDate;

    FrameBytes& f = *FrameBuffer;
    SetAddress(f, 6, CmdWriteMemory, DiagramDateAddress);
    f[4] = ToBcd(date.day());
    f[5] = ToBcd(date.month());
    f[6] = ToBcd(date.year() % 100);
    if (!Run(*this, f, FrameWithAnswer, "write 0x60F6"))
        return lt(227);
    SetAddress(f, 3, CmdReadMemory, DiagramDateAddress);
    if (!Run(*this, f, FrameWithData, "read 0x60F6"))
        return lt(228);

    const int day = BcdByteValue(f[1]);
    const int month = BcdByteValue(f[2]);
    // Two digits bring back the full year for 1995 to 2094, the range in which the comparison
    // below can match.
    const int year = TwoDigitYear(BcdByteValue(f[3]));
    const QString written = PlainDate(date.day(), date.month(), date.year());
    if (day == date.day() && month == date.month() && year == date.year())
        return lt(229) + QLatin1Char(' ') + written;
    return lt(230) + QLatin1Char(' ') + written + lt(231) + QLatin1Char(' ') + PlainDate(day, month, year);
}

// Writes the current as four BCD digits and reads it back. DevicePrimaryCurrent and the current
// scale are not changed here; ReadPrimaryCurrent sets them from what the device holds.
QString ovlcom1::WritePrimaryCurrent(int primaryCurrent)
{
    if (primaryCurrent < 0 || primaryCurrent > MaxPrimaryCurrent) {
        // Four BCD digits hold no more; a longer number would be cut to its first digits.
        LastResult = CommandRefused;
        platform::logLine(QStringLiteral("device command write 0x408C: %1 A refused, the device holds 0..%2 A")
                              .arg(primaryCurrent)
                              .arg(MaxPrimaryCurrent));
        ShowCommandError(lt(217) + QLatin1Char(' ') + QString::number(primaryCurrent) + QStringLiteral(" A"));
        return lt(232);
    }
    // 400 becomes "0400" and is sent as 0x04, 0x00. The range check above ensures exactly four
    // digits and no minus sign, which the digit positions below depend on.
    const QString text = QString::number(primaryCurrent).rightJustified(4, QLatin1Char('0'));
    auto digit = [&](int i) { return std::uint8_t(text[i].unicode() - u'0'); };

    FrameBytes& f = *FrameBuffer;
    SetAddress(f, 5, CmdWriteMemory, PrimaryCurrentAddress);
    f[4] = std::uint8_t(digit(0) * 16 + digit(1));
    f[5] = std::uint8_t(digit(2) * 16 + digit(3));
    if (!Run(*this, f, FrameWithAnswer, "write 0x408C"))
        return lt(232);
    SetAddress(f, 3, CmdReadMemory, PrimaryCurrentAddress);
    if (!Run(*this, f, FrameWithData, "read 0x408C"))
        return lt(233);

    // Compared as text, since both sides have four characters with leading zeros. A difference is
    // reported with both values and leaves LastResult at ExchangeOk.
    const QString read = BcdText(f, 1, 2);
    if (read == text)
        return lt(235) + QLatin1Char(' ') + text + QStringLiteral("[A]");
    return lt(234) + text + QStringLiteral("[A]") + lt(231) + read + QStringLiteral("[A]");
}

// Success returns a single space instead of a message; failure returns text 236.
QString ovlcom1::SetLcdStepping(std::uint8_t value)
{
    FrameBytes& f = *FrameBuffer;
    f[0] = 2;
    f[1] = CmdDisplayStepping;
    f[2] = value;
    if (!Run(*this, f, FrameWithAnswer, "display stepping"))
        return lt(236);
    return QStringLiteral(" ");
}

// Turns one raw byte per phase into a current with DeviceCurrentScale and DeviceCurrentOffset.
// ReadPrimaryCurrent sets these two, so it has to have run for the connected device before the
// figures mean anything.
QString ovlcom1::ControlMeasurement()
{
    WaitMoreThan(ControlMeasurementLeadMs);
    FrameBytes& f = *FrameBuffer;
    f[0] = 1;
    f[1] = CmdControlMeasurement;
    if (!Run(*this, f, FrameWithDataSlow, "control measurement"))
        return lt(237);
    QString text;
    for (int phase = 1; phase <= 3; ++phase) {
        const std::uint8_t raw = f[std::size_t(phase)];
        // The two end values of the byte are shown as marks and are not scaled. With five blanks
        // in front they take seven characters, the same as a blank and a six-character number, so
        // the three columns line up.
        if (raw == RawLo)
            text += QStringLiteral("     Lo");
        else if (raw == RawHi)
            text += QStringLiteral("     Hi");
        else
            text += QLatin1Char(' ') + Fixed(DeviceCurrentScale * raw + DeviceCurrentOffset, 6, 1);
    }
    return text.left(ControlTextLimit);
}

// Reads the primary current and derives the scale and offset for raw current bytes from it. On
// failure the former three values remain. Callers must go by the return value: when the bytes are
// no number, LastResult is still ExchangeOk.
bool ovlcom1::ReadPrimaryCurrent()
{
    FrameBytes& f = *FrameBuffer;
    SetAddress(f, 3, CmdReadMemory, PrimaryCurrentAddress);
    if (!Run(*this, f, FrameWithData, "read 0x408C"))
        return false;
    // A nibble above 9 is no digit: the text is then no number.
    const QString text = BcdText(f, 1, 2);
    bool converted = false;
    // Conversion is to base 10, so the leading zero in "0400" does not make it octal. Four digits
    // give 9999 at most, which fits the 16-bit field.
    const int value = text.toInt(&converted);
    if (!converted) {
        platform::logLine(QStringLiteral("device command read 0x408C: the primary current \"%1\" is no number").arg(text));
        ShowCommandError(lt(238) + QLatin1Char('\n') + lt(239));
        return false;
    }
    DevicePrimaryCurrent = std::uint16_t(value);
    const CurrentScale scale = CurrentScale::ForPrimaryCurrent(DevicePrimaryCurrent);
    DeviceCurrentScale = scale.RecordCurrentScale;
    DeviceCurrentOffset = scale.RecordCurrentOffset;
    return true;
}

// Fetches the image as four frames: the first into FrameBuffer, the others into buffers created
// here. After success they stay there for the caller, who must use the first before another
// command overwrites FrameBuffer, and can free the rest with ReleaseImageBuffers.
bool ovlcom1::ReadMeasuredBlock()
{
    FrameBuffer2 = std::make_unique<FrameBytes>();
    FrameBuffer3 = std::make_unique<FrameBytes>();
    FrameBuffer4 = std::make_unique<FrameBytes>();
    FrameBytes& f = *FrameBuffer;
    f[0] = 1;
    f[1] = CmdReadImage;
    // A frame of another length than an image frame's is no block of the image, however
    // good its sum: the read fails as if that frame had not come.
    const auto imageFrame = [this](FrameBytes& frame, int kind, const char* what) {
        // The exchange is kept quiet so that the user sees one message, naming the frame that
        // failed, instead of two.
        if (!Run(*this, frame, kind, what, false))
            return false;
        if (frame[0] == ImageFrameLength)
            return true;
        platform::logLine(QStringLiteral("device command %1: a frame of %2 bytes, an image frame has %3")
                              .arg(QLatin1String(what))
                              .arg(frame[0])
                              .arg(ImageFrameLength));
        return false;
    };
    QString failure;
    // AckNextFrame asks for the frame after the one just received, so the order is fixed and the
    // chain stops at the first failure. A frame of wrong length leaves LastResult at ExchangeOk,
    // which makes the return value the one to test.
    if (!imageFrame(f, FrameWithData, "read image")) {
        failure = lt(208);
    } else if (!imageFrame(*FrameBuffer2, AckNextFrame, "read image frame 2")) {
        failure = lt(240);
    } else if (!imageFrame(*FrameBuffer3, AckNextFrame, "read image frame 3")) {
        failure = lt(241);
    } else if (!imageFrame(*FrameBuffer4, AckNextFrame, "read image frame 4")) {
        failure = lt(242);
    }
    if (failure.isEmpty())
        return true;
    ShowCommandError(failure);
    ReleaseImageBuffers();
    return false;
}

// FrameBuffer itself is kept because the other commands work in it. Calling this with the buffers
// already gone does nothing.
void ovlcom1::ReleaseImageBuffers()
{
    FrameBuffer2.reset();
    FrameBuffer3.reset();
    FrameBuffer4.reset();
}

// Starts reading one of the reader's two blocks and receives its first frame. ReadNextFrame
// fetches the following ones into the same buffer, so each frame has to be copied out before the
// next call.
bool ovlcom1::SelectReaderBlock(bool first)
{
    FrameBytes& f = *FrameBuffer;
    f[0] = 2;
    f[1] = CmdSelectReaderBlock;
    f[2] = first ? 1 : 2;
    return Run(*this, f, FrameWithData, first ? "select reader block 1" : "select reader block 2");
}

bool ovlcom1::ReadNextFrame()
{
    int writes = 0;
    const bool ok = Run(*this, *FrameBuffer, AckNextFrame, "next reader frame", true, &writes);
    NextFrameAskedAgain = writes > 1;
    return ok;
}

// Writes the bytes straight to the port and waits for no answer frame. True means that all three
// bytes were written and the port showed no error after the pause. LastResult is left as it was.
bool ovlcom1::EraseReader()
{
    // The sum byte is part of the three: 1 + 13 + 0xF2 is 0 modulo 256.
    const std::uint8_t erase[3] = {1, CmdEraseReader, 0xF2};
    if (platform::commWrite(PortId, erase, 3) < 3) {
        platform::logLine(QStringLiteral("device command erase reader: the bytes could not be written"));
        return false;
    }
    WaitMoreThan(EraseWaitMs);
    return ReadCommError(PortId) == 0;
}
