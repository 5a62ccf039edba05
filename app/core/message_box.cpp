/*
 * Passes each message on to the platform's dialog object and returns its answer unchanged.
 */
#include "core/message_box.h"

std::uint8_t Windows95Flag = 0;

void DetectWindows95() { Windows95Flag = 1; }

int ShowMessageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t helpContext)
{
    return platform::dialogs().messageBox(text, kind, buttons, helpContext);
}
