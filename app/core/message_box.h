#pragma once
// The program's one routine for messages and questions.
#include "platform/dialogs.h"

#include <QString>
#include <cstdint>

// Shows text (lines joined with '\n') with a kind (0 warning, 1 error, 2 information,
// 3 confirmation, 4 user) and a set of buttons (platform::MsgButton bits); returns the
// modal result (platform::ModalResult).
int ShowMessageBox(const QString& text, int kind, std::uint16_t buttons, std::int32_t helpContext = 0);

// 1 where the fonts of the newer systems are there (the plain "ARIAL" instead of its
// Central European variant "ARIAL CE"); set by DetectWindows95 before any window.
extern std::uint8_t Windows95Flag;
// Every system this program runs on has them: the flag is 1.
void DetectWindows95();
