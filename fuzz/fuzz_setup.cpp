// The installer bootstrap's expansion of the distribution folder's installer (SZDD or
// plain) and its settings file OXA1WIN.ini into the private folder.
// Input: [mode][n low][n high][installer: n bytes, n taken modulo what follows + 1]
// [settings: the rest].
//   mode bit 0: a symbolic link to a file outside is planted in the private folder under
//   the installer's target name; bit 1: the installer starts with the SZDD signature (the
//   input's bytes after it); bit 2: the same for the settings.
// Nothing outside the private folder is written; the private folder holds afterwards only
// what was expanded whole (a failed step removes its target); a plain file is copied byte
// for byte, an SZDD file expands to the length its header gives, and a target never goes
// through a link.
#include "fuzz_support.h"

#include "expand_copy.h"
#include "setup_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using fuzzsupport::Check;

namespace {

// The length an SZDD header gives (bytes 10..13), or -1 for a file that is none.
qint64 szddLength(const QByteArray& b)
{
    if (!setup::HasSzddSignature(reinterpret_cast<const unsigned char*>(b.constData()), std::size_t(b.size())) || b.size() < 14)
        return -1;
    qint64 n = 0;
    for (int i = 0; i < 4; ++i)
        n |= qint64(std::uint8_t(b[10 + i])) << (8 * i);
    return n;
}

// Expands one file; true when it went through, with its target (the name repaired)
// whole.
bool expand(const QString& source, const QString& targetName, mode_t mode, const QByteArray& bytes)
{
    const QString target = QFile::decodeName(setup::RepairTildeName(QFile::encodeName(targetName).toStdString()).c_str());
    try {
        setup::ExpandCopyFile(QFile::encodeName(source).toStdString(), QFile::encodeName(targetName).toStdString(), mode);
    } catch (const setup::SetupIoError&) {
        return false;
    }
    const QByteArray out = fuzzsupport::ReadFile(target);
    const qint64 length = szddLength(bytes);
    if (length < 0)
        Check(out == bytes, "a plain file was not copied byte for byte");
    else
        Check(out.size() == length, "an SZDD file expanded to another length than its header's");
    struct stat st{};
    Check(::lstat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == mode,
          "a target is not a file of the mode asked for");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::optional<fuzzsupport::TwoFiles> in = fuzzsupport::SplitTwoFiles(bytes, size);
    if (!in)
        return 0;
    const std::uint8_t mode = in->mode;
    const QByteArray signature(reinterpret_cast<const char*>(setup::kSzddSignature), sizeof setup::kSzddSignature);
    QByteArray installer = in->first;
    QByteArray settings = in->second;
    if (mode & 2)
        installer.prepend(signature);
    if (mode & 4)
        settings.prepend(signature);

    fuzzsupport::TempFolder root;
    QDir(root.path()).mkpath(QStringLiteral("dist"));
    QDir(root.path()).mkpath(QStringLiteral("private"));
    const QString dist = root.file(QStringLiteral("dist/"));
    const QString priv = root.file(QStringLiteral("private/"));
    const QString victim = root.file(QStringLiteral("keep.txt"));
    fuzzsupport::WriteFile(dist + QStringLiteral("inst.~xe"), installer);
    fuzzsupport::WriteFile(dist + QStringLiteral("OXA1WIN.ini"), settings);
    fuzzsupport::WriteFile(victim, "keep me");
    const bool planted = mode & 1;
    if (planted)
        Check(QFile::link(victim, priv + QStringLiteral("inst.exe")), "the link could not be planted");

    const bool first = expand(dist + QStringLiteral("inst.~xe"), priv + QStringLiteral("inst.exe"), 0700, installer);
    Check(!(first && planted), "the installer was expanded through a planted link");
    const bool second = expand(dist + QStringLiteral("OXA1WIN.ini"), priv + QStringLiteral("OXA1WIN.ini"), 0600, settings);

    Check(fuzzsupport::ReadFile(victim) == "keep me", "a file outside the private folder was written");
    Check(fuzzsupport::ReadFile(dist + QStringLiteral("inst.~xe")) == installer
              && fuzzsupport::ReadFile(dist + QStringLiteral("OXA1WIN.ini")) == settings,
          "the distribution folder was changed");
    QStringList expected;
    if (first || planted)
        expected << QStringLiteral("inst.exe");
    if (second)
        expected << QStringLiteral("OXA1WIN.ini");
    expected.sort();
    QStringList found = QDir(priv).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    found.sort();
    Check(found == expected, "the private folder holds something else than the expanded files");
    QStringList top = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    top.sort();
    Check(top == (QStringList{"dist", "keep.txt", "private"}), "something was written beside the private folder");
    return 0;
}
