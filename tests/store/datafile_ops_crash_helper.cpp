// The data-file window's operations in a process of their own, on the data file K.DB1 of a
// folder, so that a test can kill them (SIGKILL) part of the way:
//     datafile_ops_crash_helper <folder/> purge <point|none|go>
//         deletes the discarded records; at the named point of the deletion it says
//         "AT <point>" on standard output and stops there for good. With "go" it says
//         "GO" just before the deletion starts and runs on (the test kills it at a moment
//         of its choosing).
//     datafile_ops_crash_helper <folder/> import <file> <batch> <stop>
//         imports the exchange file in batches of <batch> records and stops for good after
//         "AT <stop>" once the <stop>-th record is written (0: runs to the end).
#include "store/data_file_operations.h"
#include "store/index_store.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <thread>

namespace {

[[noreturn]] void stopHere(const char* point)
{
    std::printf("AT %s\n", point);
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
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::string what = argv[2];
    platform::ScriptedDialogs quiet; // every question answered Yes, nothing shown
    for (int i = 0; i < 10; ++i)
        quiet.answer(platform::mrYes);
    platform::ScopedDialogs scoped(quiet);
    hakuj links;
    dbfOXA data(&links);
    IndexStore store(data, links);
    DataFileOperations ops(store, data, links);
    store.setDataFile(folder, QStringLiteral("K.DB1"));
    if (!store.OpeningSteps())
        return 3;

    if (what == "purge") {
        const std::string stop = argv[3];
        ops.stepHook = [&](const char* point) {
            if (stop == point)
                stopHere(point);
        };
        ops.OperationMode = 4;
        ops.PrepareForShow();
        if (stop == "go") {
            std::printf("GO\n");
            std::fflush(stdout);
        }
        ops.DeleteDiscardedRecords();
        std::printf("DONE %d\n", ops.ProcessedCount);
        return 0;
    }
    if (what == "import" && argc >= 6) {
        const int stopAt = std::atoi(argv[5]);
        int written = 0;
        store.stepHook = [&](const char* step) {
            if (std::string(step) == "record-written" && ++written == stopAt)
                stopHere(step);
        };
        ops.ImportBatchRecords = std::atoi(argv[4]);
        ops.OperationMode = 3;
        ops.PrepareForShow();
        ops.ExchangeFileName = QString::fromLocal8Bit(argv[3]);
        ops.ImportRecords();
        std::printf("DONE %d\n", ops.ProcessedCount);
        return 0;
    }
    return 2;
}
