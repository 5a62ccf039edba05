/*
 * Checks a typed service password against a salted PBKDF2 hash and writes the file that holds such
 * a hash. The constructor settles the state: no file takes the built-in password and salt, a
 * well-formed line supplies iterations, salt and hash, and anything else leaves the setting
 * Unreadable. Matches repeats the derivation with the same salt and iteration count and compares
 * the results. Store writes the line made by MakeSettingLine, in the form the constructor parses.
 */
#include "shell/service_password.h"

#include "platform/file_util.h"
#include "platform/log.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

// The password that holds when the installation has no setting of its own.
constexpr char kShippedPassword[] = "Q83";
constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// More would make the check slow; a file with more is taken as damaged.
constexpr int kMaxIterations = 10'000'000;

// The one salt of the shipped password, so that it needs no file.
constexpr char kShippedSalt[] = "OXAWIN1 service";

QByteArray randomSalt()
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return salt;
}

} // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // The block number 1 as four big-endian bytes, which PBKDF2 appends to the salt. The length is
    // given because the literal begins with zero bytes and would otherwise end at once.
    mac.addData("\0\0\0\1", 4);
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
        // reset() drops the message but keeps the key, so each round is the HMAC of the previous u
        // under the password.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        // The result is the XOR of all rounds: with iterations 3, t ends as u1 ^ u2 ^ u3.
        for (int k = 0; k < t.size(); ++k)
            t[k] = char(t[k] ^ u[k]);
    }
    return t;
}

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences gather in diff without an early exit, so the loop runs over the full length
    // wherever the first one lies.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

ServicePassword::ServicePassword(const QString& programFolder)
{
    const QString path = programFolder + QLatin1String(kServicePasswordFileName);
    if (!QFileInfo::exists(path)) {
        setting_ = Setting::Default;
        iterations_ = 1;
        salt_ = QByteArray(kShippedSalt);
        hash_ = Pbkdf2Sha256(QByteArray(kShippedPassword), salt_, iterations_);
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        platform::logLine(QStringLiteral("Service password: %1 cannot be read (%2); every password is refused")
                              .arg(path, f.errorString()));
        // setting_ is still at its initial Unreadable here, which is what makes Matches refuse.
        return;
    }
    // A line from MakeSettingLine with 20000 iterations has 13+1+5+1+32+1+64+2 = 119 bytes, well
    // within the 1024 read; trimmed() removes its line end.
    const QList<QByteArray> parts = f.readLine(1024).trimmed().split(':');
    bool numeric = false;
    const int iterations = parts.size() == 4 ? parts[1].toInt(&numeric) : 0;
    const QByteArray salt = parts.size() == 4 ? QByteArray::fromHex(parts[2]) : QByteArray();
    const QByteArray hash = parts.size() == 4 ? QByteArray::fromHex(parts[3]) : QByteArray();
    // The salt may have any length above zero, but the hash must decode to exactly 32 bytes, the
    // size Pbkdf2Sha256 returns; with another size no password could ever match.
    if (parts.size() != 4 || parts[0] != kScheme || !numeric || iterations < 1 || iterations > kMaxIterations
        || salt.isEmpty() || hash.size() != kHashBytes) {
        platform::logLine(QStringLiteral("Service password: %1 holds no setting this program reads; every password "
                                         "is refused")
                              .arg(path));
        return;
    }
    setting_ = Setting::Stored;
    iterations_ = iterations;
    salt_ = salt;
    hash_ = hash;
}

bool ServicePassword::Matches(const QString& typed) const
{
    if (setting_ == Setting::Unreadable)
        return false;
    return ConstantTimeEqual(Pbkdf2Sha256(typed.toUtf8(), salt_, iterations_), hash_);
}

QByteArray ServicePassword::MakeSettingLine(const QString& password, int iterations)
{
    const QByteArray salt = randomSalt();
    return QByteArray(kScheme) + ':' + QByteArray::number(iterations) + ':' + salt.toHex() + ':'
        + Pbkdf2Sha256(password.toUtf8(), salt, iterations).toHex() + "\r\n";
}

int ServicePassword::Store(const QString& programFolder, const QString& password)
{
    return platform::writeFileAtomically(programFolder + QLatin1String(kServicePasswordFileName),
                                         MakeSettingLine(password));
}
