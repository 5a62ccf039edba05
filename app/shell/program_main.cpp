#include "shell/program_main.h"

#include "platform/log.h"
#include "core/app_context.h"
#include "core/command_line.h"
#include "evaluation/visual1_window.h"
#include "shell/main_window.h"
#include "core/message_box.h"
#include "shell/program_dialogs.h"
#include "shell/program_windows.h"
#include "shell/progress_window.h"
#include "shell/single_instance.h"

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onQuitSignal(int)
{
    const char byte = 1;
    const int saved = errno;
    (void)!::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Turns SIGTERM, SIGINT and SIGHUP into an orderly end: open dialogs are closed with
// their safe answer, the start tick stops, and the main window closes, saving the
// configuration.
class QuitOnSignals {
public:
    explicit QuitOnSignals(AppContext& ctx) : ctx_(ctx)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onSignal(); });
        struct sigaction sa {};
        sa.sa_handler = onQuitSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(s, &sa, nullptr);
    }
    ~QuitOnSignals()
    {
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(s, &sa, nullptr);
        notifier_.reset();
        for (int& fd : signalPipe)
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
    }

private:
    void onSignal()
    {
        char buffer[16];
        (void)!::read(signalPipe[0], buffer, sizeof buffer);
        if (ctx_.quitRequested)
            return;
        platform::logLine(QStringLiteral("Start: asked to end; closing"));
        ctx_.quitRequested = true;
        for (int guard = 0; guard < 32; ++guard) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
        if (THlavni* main = ctx_.windows.Hlavni)
            QMetaObject::invokeMethod(main, [main] { main->close(); }, Qt::QueuedConnection);
        else
            QCoreApplication::exit(0);
    }

    AppContext& ctx_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The refusal of a program folder at start; false when the program may go on.
bool refuseProgramFolder(SingleInstanceLock& lock, SingleInstanceLock::Result locked, const QString& folder)
{
    int err = 0;
    const char16_t* message = kProgramFolderMessage;
    QString where = folder;
    if (locked == SingleInstanceLock::Unavailable) {
        err = lock.error();
        // A folder that lets nothing be made in it is an unwritable folder; any other
        // failure is one of the lock.
        if (err != EACCES && err != EROFS && err != EPERM && err != ENOENT && err != ENOTDIR) {
            message = kNoLockMessage;
            where = lock.path();
        }
    } else if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        err = errno;
    } else {
        return false;
    }
    platform::logLine(QStringLiteral("Start: the program folder %1 cannot be used (%2); the program ends")
                          .arg(folder, QString::fromLocal8Bit(std::strerror(err))));
    ShowMessageBox(QString::fromUtf16(message) + QLatin1Char('\n') + where + QStringLiteral("\n(")
                       + QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char(')'),
                   platform::mkError, platform::mbOK);
    return true;
}

} // namespace

int ProgramMain(int argc, char** argv)
{
    // The program's own arguments, copied before Qt sees them: Qt takes out of argv what
    // looks like one of its options ("-reverse", "-style x"), which would change an
    // identification or a serial number. Qt gets only the program's name; its settings
    // come from its environment variables (QT_QPA_PLATFORM, ...).
    const QStringList arguments = ProgramArguments(argc, argv);
    static char fallbackName[] = "OXAWIN1";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    app.setQuitOnLastWindowClosed(false);
    DetectWindows95();

    AppContext ctx;
    ctx.programFolder = ResolveProgramFolder(QCoreApplication::applicationFilePath(),
                                             qEnvironmentVariable(kProgramFolderVariable));

    ProgramDialogs programDialogs(ctx);
    const bool quietDialogs = qEnvironmentVariable(kDialogsVariable) == QLatin1String("stderr");
    if (!quietDialogs)
        platform::setDialogs(&programDialogs);
    QuitOnSignals quitOnSignals(ctx);

    SingleInstanceLock lock(InstanceLockPath(ctx.programFolder));
    const SingleInstanceLock::Result locked = lock.acquire();
    if (locked == SingleInstanceLock::HeldByAnother) {
        ShowMessageBox(QString::fromUtf16(kAlreadyRunningMessage), platform::mkInformation, platform::mbOK);
        platform::setDialogs(nullptr);
        return kExitAlreadyRunning;
    }
    if (refuseProgramFolder(lock, locked, ctx.programFolder)) {
        platform::setDialogs(nullptr);
        return kExitNoProgramFolder;
    }

    // Only the running copy writes the log beside its configuration.
    platform::setLogFile(ctx.programFolder + QStringLiteral("OXAWIN1.log"));

    int rc = 0;
    {
        auto Hlavni = std::make_unique<THlavni>(ctx, arguments);
        if (Hlavni->creationFailed()) {
            platform::setDialogs(nullptr);
            return kExitStartFailed;
        }
        QObject::connect(Hlavni.get(), &THlavni::closed, &app, [] { QCoreApplication::exit(0); },
                         Qt::QueuedConnection);

        auto windows = std::make_unique<ProgramWindowSet>(ctx, *Hlavni);

        if (!ctx.quitRequested) {
            Hlavni->show();
            // The main window becomes active as it appears, also where no window manager
            // hands out the focus; its first activation starts the start tick.
            Hlavni->raise();
            Hlavni->activateWindow();
            platform::logLine(QStringLiteral("Start: the main window is shown (program folder %1)").arg(ctx.programFolder));
            rc = app.exec();
        }

        // Nothing is asked any more; the windows go in the reverse order of their creation.
        windows.reset();
    }
    platform::setDialogs(nullptr);
    return rc;
}
