/*
 * Turns a device serial into an identification by calling one function of a shared library. An
 * empty setting ends the query with a message and -1; otherwise the library is loaded, its
 * function looked up and both texts packed behind a length byte. Load and lookup failures are
 * logged with their detail and thrown as text 622. The library object lives until the query
 * returns, so the function pointer stays valid during the call.
 */
#include "device/outside_identification.h"

#include "platform/cp1250.h"
#include "platform/log.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <dlfcn.h>

namespace {

constexpr int ResultBufferSize = 256;
constexpr std::int16_t ResultCapacity = 255;

// A length-prefixed cp1250 text of at most 255 characters.
std::array<unsigned char, 256> lengthPrefixed(const QString& text)
{
    std::array<unsigned char, 256> b{};
    // The cut comes before the length is taken, so the count fits its one byte and the copy stays
    // inside the array: 300 characters go out as length 255 and the first 255 bytes.
    const QByteArray bytes = platform::toCp1250(text).left(255);
    b[0] = static_cast<unsigned char>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.begin() + 1);
    return b;
}

// The library for the length of one call.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const QString& path)
    {
        // RTLD_NOW makes an unresolved symbol fail here, where it is reported, and not in the
        // middle of the call.
        handle_ = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            error_ = QString::fromLocal8Bit(::dlerror());
    }
    ~LoadedLibrary()
    {
        if (handle_)
            ::dlclose(handle_);
    }
    // A copy would close the same handle twice.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const QString& error() const { return error_; }
    NactispecFunction function()
    {
        ::dlerror();
        // dlerror is emptied beforehand, so the text read after a null result belongs to this
        // lookup; no text then means the symbol exists but is null.
        void* entry = ::dlsym(handle_, kOutsideIdentificationFunction);
        if (!entry) {
            const char* e = ::dlerror();
            error_ = e ? QString::fromLocal8Bit(e) : QStringLiteral("NACTISPEC is a null symbol");
            return nullptr;
        }
        return reinterpret_cast<NactispecFunction>(entry);
    }

private:
    void* handle_ = nullptr;
    QString error_;
};

} // namespace

QString OutsideIdentificationLibraryPath(const QString& programFolder)
{
    QString folder = programFolder;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    QString path = QFileInfo(folder + QLatin1Char('/') + QLatin1String(kOutsideIdentificationLibrary)).absoluteFilePath();
    return QDir::cleanPath(path);
}

std::int16_t QueryOutsideIdentification(const QString& programFolder, const QString& setting,
                                        const QString& serialText, QString& identification, int capacity)
{
    if (setting.isEmpty()) {
        ShowMessageBox(lt(620) + QLatin1Char('\n') + lt(621), platform::mkError, platform::mbOK);
        return -1;
    }
    const QString path = OutsideIdentificationLibraryPath(programFolder);
    LoadedLibrary library(path);
    if (!library.loaded()) {
        platform::logLine(QStringLiteral("The outside identification library %1 cannot be loaded: %2").arg(path, library.error()));
        throw EDLLLoadError(lt(622));
    }
    const NactispecFunction nactispec = library.function();
    if (!nactispec) {
        platform::logLine(QStringLiteral("The outside identification library %1 has no function %2: %3")
                              .arg(path, QLatin1String(kOutsideIdentificationFunction), library.error()));
        throw EDLLLoadError(lt(622));
    }

    const auto settingText = lengthPrefixed(setting);
    const auto serial = lengthPrefixed(serialText);
    std::array<unsigned char, ResultBufferSize> result{};
    const std::int16_t rc = nactispec(settingText.data(), serial.data(), result.data(), ResultCapacity);
    if (rc == 0) {
        // The length byte is the library's word: it never reaches past the buffer.
        const int length = std::min<int>(result[0], ResultBufferSize - 1);
        // With 12 characters in the result and a capacity of 10 the first 10 are kept; a negative
        // capacity gives an empty text. With any other return value the caller's identification
        // stays unchanged.
        identification = platform::fromCp1250(QByteArrayView(reinterpret_cast<const char*>(result.data()) + 1, length))
                             .left(std::max(capacity, 0));
    } else {
        platform::logLine(QStringLiteral("The outside identification library gave %1 for serial %2").arg(rc).arg(serialText));
    }
    return rc;
}
