#pragma once
// The DOS Central European code page of older dBase files (the technical records). Such
// files are only read: bytes become text here and nothing is written back in it.
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace platform {

char16_t cp852ToUnicode(std::uint8_t byte);
QString fromCp852(QByteArrayView bytes);

} // namespace platform
