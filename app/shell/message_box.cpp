/*
 * Passes the message to platform::dialogs() and returns its answer unchanged.
 */
#include "shell/message_box.h"

int ShowMessageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t helpContext)
{
    return platform::dialogs().messageBox(text, kind, buttons, helpContext);
}
