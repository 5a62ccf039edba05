#pragma once
// Asking the user for an OXA serial number, as the register window's "find" and the main
// window's panel do it: an input box proposing "1000", the typed text checked to be a
// whole number of 32 bits, and the message of a serial that was not found.
#include <QString>
#include <cstdint>
#include <optional>

// A whole number of 32 bits, as typed (blanks around it allowed).
std::optional<std::int32_t> ParseSerialNumber(const QString& text);

struct SerialAnswer {
    std::int32_t serial = 0;
    QString typed; // the text as the user left it in the box
};

// The input box (caption, prompt text 525, "1000" proposed). Nothing when the user
// cancelled, or after text 529 (error) when the text is no whole number.
std::optional<SerialAnswer> AskSerialNumber(const QString& caption);

// Text 527, a blank, the typed serial, text 528 (error, OK).
void ShowSerialNotFound(const QString& typed);
