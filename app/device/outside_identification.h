#pragma once
// The outside identification library: a shared library that is not part of this system,
// installed by the technical-records people in the program folder, which turns a device
// serial number into an identification. It is loaded for one call and unloaded at once.
//
// It is loaded only from its fixed place, <program folder>/libpelton.so, by its absolute
// path: never through the library search path, so no file in the current folder or in
// LD_LIBRARY_PATH can take its place.
//
// The library exports, with C linkage,
//
//     int16_t NACTISPEC(const unsigned char* setting, const unsigned char* serial,
//                       unsigned char* result, int16_t capacity);
//
// The three texts are length-prefixed (one length byte, then the cp1250 characters):
// setting is the configured TechProgramFolder, serial the serial number in decimal, result
// a buffer of 256 bytes, capacity 255. It returns 0 when result holds the identification,
// any other value when result is not to be used.
#include <QString>
#include <cstdint>
#include <stdexcept>

inline constexpr char kOutsideIdentificationLibrary[] = "libpelton.so";
inline constexpr char kOutsideIdentificationFunction[] = "NACTISPEC";

extern "C" {
typedef std::int16_t (*NactispecFunction)(const unsigned char* setting, const unsigned char* serial,
                                           unsigned char* result, std::int16_t capacity);
}

// Raised when the library cannot be loaded or has no function NACTISPEC; its message is
// language text 622. The operation that called ends its connection, stores nothing, and
// the message is shown.
class EDLLLoadError : public std::runtime_error {
public:
    explicit EDLLLoadError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The library's place: programFolder (ends with '/') + libpelton.so, made absolute.
QString OutsideIdentificationLibraryPath(const QString& programFolder);

// Asks the library for the identification of the serial (decimal text). setting is the
// configured TechProgramFolder: when it is empty, texts 620 and 621 are shown as an error
// and -1 is returned without loading anything. Returns NACTISPEC's result; with 0,
// identification := the result text cut to capacity characters. Throws EDLLLoadError.
std::int16_t QueryOutsideIdentification(const QString& programFolder, const QString& setting,
                                        const QString& serialText, QString& identification, int capacity);
