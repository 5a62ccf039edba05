#pragma once
// The service password that turns the service mode on. It is a setting of the
// installation kept in its own file in the program folder, OXASERVIS.CFG, as a salted
// hash (PBKDF2 with HMAC-SHA-256): one line
//     pbkdf2-sha256:<iterations>:<salt, hex>:<hash, hex>
// Without the file the shipped password "Q83" holds. A file that cannot be read or does
// not hold such a line refuses every password, so that a damaged setting never lets the
// shipped one in again. The typed text is never kept, logged or shown; the hashes are
// compared in constant time. `oxa-service-password` writes a new file.
#include <QByteArray>
#include <QString>

inline constexpr char kServicePasswordFileName[] = "OXASERVIS.CFG";

class ServicePassword {
public:
    enum class Setting { Default, Stored, Unreadable };

    // Reads the setting of the program folder (ends with '/').
    explicit ServicePassword(const QString& programFolder);

    Setting setting() const { return setting_; }
    // True when typed is the service password.
    bool Matches(const QString& typed) const;

    // The file's line for a new password (a fresh random salt).
    static QByteArray MakeSettingLine(const QString& password, int iterations = kIterations);
    // Writes the setting file of the program folder for a new password; an I/O result
    // (platform/typed_file.h), 0 when the file is in place.
    static int Store(const QString& programFolder, const QString& password);

    static constexpr int kIterations = 20000;

private:
    Setting setting_ = Setting::Unreadable;
    int iterations_ = 0;
    QByteArray salt_;
    QByteArray hash_;
};

// PBKDF2 with HMAC-SHA-256, one block (32 bytes).
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);
// Equal length and bytes, in a time that does not depend on where they differ.
bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b);
