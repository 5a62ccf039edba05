#pragma once
// The clipboard of the desktop, for texts the program hands to other programs.
#include <QImage>
#include <QString>
#include <functional>

namespace platform {

// Puts text on the clipboard; without a desktop (no window system) the text goes
// nowhere and the log says so.
void setClipboardText(const QString& text);

// Tests take the texts themselves; returns the previous sink (empty: the desktop).
using ClipboardSink = std::function<void(const QString&)>;
ClipboardSink setClipboardSink(ClipboardSink sink);

// Puts a picture on the clipboard, the same way.
void setClipboardImage(const QImage& image);
// Tests take the pictures themselves; returns the previous sink (empty: the desktop).
using ClipboardImageSink = std::function<void(const QImage&)>;
ClipboardImageSink setClipboardImageSink(ClipboardImageSink sink);

} // namespace platform
