#pragma once
// The Central European code page of the files, records and device names. Inside the
// program every text is Unicode; bytes become text only through these functions.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace platform {

// The character of one cp1250 byte. The five bytes the code page leaves undefined
// (0x81, 0x83, 0x88, 0x90, 0x98) map to the C1 controls of the same value, so that
// decoding and encoding again gives back the same bytes.
char16_t cp1250ToUnicode(std::uint8_t byte);

// The cp1250 byte of a character, or -1 when the code page has none for it.
int unicodeToCp1250(char16_t ch);

QString fromCp1250(QByteArrayView bytes);
// Characters without a cp1250 byte become '?'; *lossless tells whether any did.
QByteArray toCp1250(const QString& text, bool* lossless = nullptr);
bool fitsCp1250(const QString& text);

} // namespace platform
