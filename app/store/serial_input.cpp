/*
 * Turns typed text into a 32-bit serial and shows the message boxes around it. A cancelled box and
 * a refused text both come back as nothing; only the refused one has shown a message.
 */
#include "store/serial_input.h"

#include "core/language_texts.h"
#include "core/message_box.h"
#include "platform/dialogs.h"

#include <limits>

std::optional<std::int32_t> ParseSerialNumber(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    // Read as 64 bits first, so 2147483648 parses and is then refused here instead of wrapping to
    // a negative serial.
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(v);
}

std::optional<SerialAnswer> AskSerialNumber(const QString& caption)
{
    const std::optional<QString> typed = platform::dialogs().inputBox(caption, lt(525), QStringLiteral("1000"), 0);
    if (!typed)
        return std::nullopt;
    const std::optional<std::int32_t> serial = ParseSerialNumber(*typed);
    if (!serial) {
        ShowMessageBox(lt(529), platform::mkError, platform::mbOK);
        return std::nullopt;
    }
    return SerialAnswer{*serial, *typed};
}

void ShowSerialNotFound(const QString& typed)
{
    ShowMessageBox(lt(527) + QLatin1Char(' ') + typed + lt(528), platform::mkError, platform::mbOK);
}
