/*
 * Sets the PC clock from entered parts and keeps the choice whether a new primary current is
 * wanted. Showing a page resets that page's flag, so the flags tell what was done since the page
 * was last shown. SetPcClock checks the date, calls the replaceable setter and turns its errno
 * value into a log line and a message.
 */
#include "device/pc_time_entry.h"

#include "platform/clock.h"
#include "platform/log.h"
#include "core/calendar.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <QDate>
#include <cerrno>
#include <cstring>

using namespace platform; // message kinds and buttons

namespace {

QString partsText(const DateTimeParts& p)
{
    return QStringLiteral("%1.%2.%3 %4:%5:%6")
        .arg(p.Day, 2, 10, QLatin1Char('0'))
        .arg(p.Month, 2, 10, QLatin1Char('0'))
        .arg(p.Year, 4, 10, QLatin1Char('0'))
        .arg(p.Hour, 2, 10, QLatin1Char('0'))
        .arg(p.Min, 2, 10, QLatin1Char('0'))
        .arg(p.Sec, 2, 10, QLatin1Char('0'));
}

// The date takes the first ten characters, as in "05.03.2024".
QString dateText(const DateTimeParts& p) { return partsText(p).left(10); }

} // namespace

int SetPcClockWithKronlib(const DateTimeParts& parts)
{
    // Cleared first, since an errno left by an earlier call would be taken for a failure of this
    // one.
    errno = 0;
    SETDATETIME(&parts);
    return errno;
}

PcTimeEntry::PcTimeEntry() : PrimaryHint(lt(1239)) {}

void PcTimeEntry::ShowClockPage()
{
    // The clock is read once, so ShowTime and ClockParts describe the same moment.
    ShowTime = platform::appClock().now();
    ClockParts = DateTimePartsOf(ShowTime);
    ClockSetFlag = 0;
}

QString PcTimeEntry::ClockText(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy    hh:mm:ss")); }

bool PcTimeEntry::SetPcClock(const DateTimeParts& entered)
{
    // Stored before the check, so a refused date also stays in ClockParts.
    ClockParts = entered;
    const bool real = QDate(entered.Year, entered.Month, entered.Day).isValid() && entered.Hour < 24 && entered.Min < 60
                      && entered.Sec < 60;
    // The setter is not called for an impossible date; an empty setter counts as ENOSYS and ends
    // in the message with text 1257.
    const int error = real ? (setter ? setter(entered) : ENOSYS) : EINVAL;
    if (error == 0) {
        ClockSetFlag = 1;
        platform::logLine(QStringLiteral("PC clock set to %1").arg(partsText(entered)));
        return true;
    }
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    platform::logLine(QStringLiteral("PC clock not set to %1: %2").arg(partsText(entered), reason));
    QString detail;
    if (error == EINVAL)
        detail = lt(1255) + QLatin1Char(' ') + dateText(entered);
    else if (error == EPERM || error == EACCES)
        detail = lt(1256);
    else
        detail = lt(1257) + QLatin1Char(' ') + reason;
    ShowMessageBox(lt(1254) + QLatin1Char('\n') + detail, mkError, mbOK);
    return false;
}

void PcTimeEntry::ShowPrimaryPage()
{
    NewPrimaryRequested = 0;
    PrimaryHint = lt(1239);
}

// The flag and the hint change here; the value itself is not held in this class.
void PcTimeEntry::RequestNewPrimary()
{
    NewPrimaryRequested = 1;
    PrimaryHint = lt(1252);
}

void PcTimeEntry::KeepDevicePrimary()
{
    NewPrimaryRequested = 0;
    PrimaryHint = lt(1253);
}
