#include "shell/program_main.h"

#include "device/device_program.h"
#include "evaluation/evaluation_part.h"
#include "reports/reports_part.h"
#include "stations/stations_part.h"
#include "platform/log.h"
#include "core/app_context.h"
#include "core/command_line.h"
#include "device/prozad1_window.h"
#include "device/sprcasu_window.h"
#include "evaluation/opravy001_window.h"
#include "evaluation/vistab_window.h"
#include "evaluation/visual1_window.h"
#include "reports/sdruzvyb1_window.h"
#include "stations/sdruzeni01_window.h"
#include "store/data_file_operations_part.h"
#include "store/ident001_window.h"
#include "store/register_part.h"
#include "store/uvod001_window.h"
#include "shell/main_window.h"
#include "shell/md_dialog.h"
#include "core/message_box.h"
#include "shell/program_dialogs.h"
#include "shell/progress_window.h"
#include "shell/shell_part.h"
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

        auto MD = std::make_unique<TMD>(ctx);
        ctx.windows.MD = MD.get();
        auto sprcasu = std::make_unique<Tsprcasu>(ctx);
        ctx.windows.sprcasu = sprcasu.get();
        auto ident001 = std::make_unique<Tident001>(ctx);
        ctx.windows.ident001 = ident001.get();
        auto prozad1 = std::make_unique<Tprozad1>(ctx);
        ctx.windows.prozad1 = prozad1.get();
        auto uvod001 = std::make_unique<Tuvod001>(*ctx.indexStore);
        ctx.windows.uvod001 = uvod001.get();
        auto vistab = std::make_unique<Tvistab>(ctx);
        ctx.windows.vistab = vistab.get();
        auto opravy001 = std::make_unique<Topravy001>(ctx);
        ctx.windows.opravy001 = opravy001.get();
        // Never shown; a rebuild shows a progress window of its own. Owned by the main
        // window, it goes with it unless it was closed (and so freed) before.
        ctx.windows.cekat01 = new Tcekat01(ctx, Hlavni.get());
        auto sdruzeni01 = std::make_unique<Tsdruzeni01>(ctx);
        ctx.windows.sdruzeni01 = sdruzeni01.get();
        auto sdruzvyb1 = std::make_unique<Tsdruzvyb1>(ctx);
        ctx.windows.sdruzvyb1 = sdruzvyb1.get();
        // The device operations, with the windows they use; they go before the windows.
        auto devicePart = std::make_unique<DevicePart>(ctx, Hlavni.get());
        auto evaluationPart = std::make_unique<EvaluationPart>(ctx);
        auto stationsPart = std::make_unique<StationsPart>(ctx, Hlavni.get());
        auto registerPart = std::make_unique<RegisterPart>(ctx);
        auto reportsPart = std::make_unique<ReportsPart>(ctx, Hlavni.get());
        auto shellPart = std::make_unique<ShellPart>(ctx, Hlavni.get());
        auto dataFileOperationsPart = std::make_unique<DataFileOperationsPart>(ctx);

        if (!ctx.services.showDataFileWindow)
            ctx.services.showDataFileWindow = [&ctx](int mode) {
                Tuvod001* w = ctx.windows.uvod001;
                w->OperationMode = static_cast<std::uint8_t>(mode);
                w->exec();
            };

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
        ctx.quitRequested = true;
        dataFileOperationsPart.reset();
        shellPart.reset();
        reportsPart.reset();
        registerPart.reset();
        stationsPart.reset();
        evaluationPart.reset();
        devicePart.reset();
        ctx.services = {};
        ctx.windows.MD = nullptr;
        ctx.windows = {};
    }
    platform::setDialogs(nullptr);
    return rc;
}
