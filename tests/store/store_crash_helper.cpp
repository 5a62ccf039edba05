// Stores one record into the data file K.DB1 of a folder and, when told a step, stops
// there for good after saying so on standard output, so that a test can kill it at that
// point: store_crash_helper <folder/> <step|none>
#include "store/index_store.h"

#include "store_fixtures.h"

#include <QCoreApplication>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::string stop = argv[2];
    hakuj links;
    dbfOXA data(&links);
    IndexStore store(data, links);
    store.setDataFile(folder, QStringLiteral("K.DB1"));
    if (!store.OpeningSteps())
        return 3;
    store.stepHook = [&](const char* step) {
        if (stop == step) {
            std::printf("AT %s\n", step);
            std::fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    };
    data.CurrentRecord = storetest::makeRecord({QStringLiteral("KILL"), 4242, storetest::packed(2005, 5, 5)}, 4242);
    const bool stored = store.StoreReadRecord(true);
    std::printf(stored ? "STORED\n" : "NOT STORED\n");
    return stored ? 0 : 1;
}
