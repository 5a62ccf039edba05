#pragma once
// The clipboard of the desktop, for texts the program hands to other programs.
#include <QString>
#include <functional>

namespace platform {

// Puts text on the clipboard; without a desktop (no window system) the text goes
// nowhere and the log says so.
void setClipboardText(const QString& text);

// Tests take the texts themselves; returns the previous sink (empty: the desktop).
using ClipboardSink = std::function<void(const QString&)>;
ClipboardSink setClipboardSink(ClipboardSink sink);

} // namespace platform
