/*
 * Gives the fuzz targets their common ground: a quiet Qt application, temporary folders,
 * whole-file reading and writing, a fixed clock and the splitting of an input into two files.
 * Initialise comes first, as it registers the dialogs and the log sink. TempFolder and Fail share
 * the list of live folders, so that a run ended by a broken property leaves none of them behind.
 */
#include "fuzz_support.h"

#include "platform/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace fuzzsupport {

namespace {
QuietDialogs quietDialogs;
// The folders of the input being run, removed when a broken property ends the run.
std::vector<QString> liveFolders;
} // namespace

void Initialise(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fuzzer's own options stay in argv; Qt is given only the program name.
    static int qtArgc = 1;
    // Static because QCoreApplication keeps using the count and the array after this call returns.
    static char* qtArgv[] = {(*argc > 0) ? (*argv)[0] : const_cast<char*>("fuzz"), nullptr};
    // Made once and never destroyed: at exit Qt's own globals may be gone before it.
    static QCoreApplication* app = nullptr;
    if (!QCoreApplication::instance())
        app = new QCoreApplication(qtArgc, qtArgv);
    if (!Logging())
        platform::setLogSink([](const QString&) {});
    platform::setDialogs(&quietDialogs);
}

bool Logging()
{
    // The environment is read at the first call only; later changes have no effect.
    static const bool on = qgetenv("OXA_FUZZ_LOG") == "1";
    return on;
}

// This is the object Initialise registers, so answers set here reach the program's own dialogs.
QuietDialogs& Dialogs() { return quietDialogs; }

TempFolder::TempFolder()
{
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = QDir(QStringLiteral("/dev/shm")).exists() ? QByteArray("/dev/shm") : QByteArray("/tmp");
    QByteArray pattern = base + "/oxa-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X's, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        Fail("no temporary folder could be made");
    path_ = QString::fromLocal8Bit(pattern) + QLatin1Char('/');
    liveFolders.push_back(path_);
}

TempFolder::~TempFolder()
{
    QDir(path_).removeRecursively();
    std::erase(liveFolders, path_);
}

void WriteFile(const QString& path, QByteArrayView bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.data(), bytes.size()) != bytes.size())
        Fail("a file of the input could not be written");
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::fflush(stderr);
    // abort runs no destructors, so the folders are removed here.
    for (const QString& folder : liveFolders)
        QDir(folder).removeRecursively();
    std::abort();
}

std::optional<TwoFiles> SplitTwoFiles(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 3 || size > 64 * 1024)
        return std::nullopt;
    const std::size_t rest = size - 3;
    // The + 1 lets the first file take everything and avoids a modulo by 0 when nothing follows.
    // Length bytes 5 and 1 give 261; with 100 bytes left, 261 % 101 = 59, leaving 41 for the
    // second file.
    const std::size_t n = (std::size_t(bytes[1]) | std::size_t(bytes[2]) << 8) % (rest + 1);
    TwoFiles files;
    files.mode = bytes[0];
    files.first = QByteArray(reinterpret_cast<const char*>(bytes + 3), qsizetype(n));
    files.second = QByteArray(reinterpret_cast<const char*>(bytes + 3 + n), qsizetype(rest - n));
    return files;
}

platform::FakeClock& FixedClock()
{
    static platform::FakeClock c(QDateTime(QDate(2025, 3, 20), QTime(9, 0)));
    return c;
}

} // namespace fuzzsupport
