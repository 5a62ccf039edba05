// Runs one register or data-file maintenance and, at a chosen step, stops there for good
// after saying so on standard output, so that a test can kill it at that point:
//   register_crash_helper purge  <program folder/> <step|none>
//   register_crash_helper merge  <program folder/> <other IDENT.DB> <row count|none>
//   register_crash_helper rename <data folder/> <step|none>   (K.DB1: the chain "A AND A LONG NAME 20"
//                                                            becomes "RENAMED")
#include "store/identification_rename.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/register_maintenance.h"
#include "support/quiet_merge_view.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <thread>

namespace {

[[noreturn]] void stopHere(const char* step)
{
    std::printf("AT %s\n", step);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const std::string mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    platform::ScriptedDialogs dialogs;
    dialogs.setAutoOk(true);
    platform::ScopedDialogs scoped(dialogs);

    if (mode == "purge") {
        const std::string stop = argv[3];
        IdentRegister reg(folder);
        if (!reg.OpenRegisterTable())
            return 3;
        dialogs.answer(platform::mrYes); // overwrite the backup when there is one
        const bool ok = RegisterPurgeDiscarded(reg, [&](const char* step) {
            if (stop == step)
                stopHere(step);
        });
        std::printf(ok ? "PURGED\n" : "NOT PURGED\n");
        return ok ? 0 : 1;
    }
    if (mode == "merge" && argc >= 5) {
        const QString other = QString::fromLocal8Bit(argv[3]);
        const std::string stop = argv[4];
        const int stopAfter = stop == "none" ? -1 : std::stoi(stop);
        IdentRegister reg(folder);
        if (!reg.OpenRegisterTable())
            return 3;
        dialogs.answerFile(other);
        testsupport::QuietMergeView view;
        int rows = 0;
        const MergeResult r = RegisterMergeFile(reg, view, folder, [&](const char*) {
            if (++rows == stopAfter)
                stopHere("row");
        });
        std::printf("MERGED %d\n", r.transferred);
        return r.ran ? 0 : 1;
    }
    if (mode == "rename") {
        const std::string stop = argv[3];
        hakuj links;
        dbfOXA data(&links);
        IndexStore store(data, links);
        store.setDataFile(folder, QStringLiteral("K.DB1"));
        if (!store.OpeningSteps())
            return 3;
        const RenameOutcome r = RenameIdentification(store, data, QStringLiteral("A AND A LONG NAME 20"), QStringLiteral("RENAMED"),
                                                     [&](const char* step) {
                                                         if (stop == step)
                                                             stopHere(step);
                                                     });
        std::printf(r == RenameOutcome::Renamed ? "RENAMED\n" : "NOT RENAMED\n");
        return r == RenameOutcome::Renamed ? 0 : 1;
    }
    return 2;
}
