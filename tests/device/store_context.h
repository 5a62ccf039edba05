/*
 * Builds a small but real installation in temporary folders: register, data file, link file and
 * index table are the program's own classes working on files, while clock, dialogs, ask page and
 * time table are test doubles. The constructor wires them into the AppContext that operations
 * receive, opens the data file and drops the messages this causes. A test then prepares register
 * rows, runs an operation on the context and reads the outcome back as records or as text rows.
 * The context holds plain pointers into this object, so it must outlive whatever uses them.
 */
#pragma once
// A program context for the device operations' tests: a temporary program folder with the
// identification register, a data folder with an open data file, link file and index
// table, a configuration, texts "T<n>", scripted dialogs, a fake clock, and a time table
// of chosen rows.
#include "fake_time_table.h"
#include "pinned_clock.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "store/data_file.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "support/numbered_texts.h"
#include "support/scripted_ask_page.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <QFileInfo>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace devicetest {

using testsupport::ScriptedAskPage;

class StoreContext {
public:
    // The clock and dialogs are put in place by the initialisers, before the body opens files that
    // may already ask for the time or show a message.
    explicit StoreContext(const QDateTime& now = QDateTime(QDate(2025, 3, 20), QTime(9, 0)))
        : clock(now), useClock(clock), useDialogs(dialogs)
    {
        testsupport::useNumberedTexts();
        // The data folder is a subfolder of its temporary root and does not exist until it is made
        // here.
        QDir().mkpath(data.path());
        ctx.programFolder = program.folder();
        config = std::make_unique<Tdataparam1>(program.folder());
        config->DataFolder = data.folder();
        config->DataFileName = QStringLiteral("TEST.DB1");
        ctx.config = config.get();
        links = std::make_unique<hakuj>();
        file = std::make_unique<dbfOXA>(links.get());
        store = std::make_unique<IndexStore>(*file, *links);
        reg = std::make_unique<IdentRegister>(program.folder());
        // EXPECT and not ASSERT: the fatal form returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(reg->OpenRegisterTable());
        page = std::make_unique<ScriptedAskPage>(*reg);
        reg->setAskPage(page.get());
        ctx.dataFile = file.get();
        ctx.linkFile = links.get();
        ctx.indexStore = store.get();
        ctx.identRegister = reg.get();
        // The callbacks capture this object and read the current state at each call, so the object
        // must stay where it was built.
        ctx.services.isDataFileOpen = [this] { return file->IsOpen; };
        ctx.services.recordCount = [this] { return int(file->RecordCount); };
        ctx.services.indexRowCount = [this] { return int(store->IndexRowCount()); };
        openDataFile();
        dialogs.clear(); // the opening of an empty data file tells that it is empty
        timeTable.fillDefault();
    }
    // The texts are global; emptying them keeps the numbered ones from reaching a later test.
    ~StoreContext() { languageTexts().SetLines({}); }

    void openDataFile()
    {
        store->setDataFile(data.folder(), QStringLiteral("TEST.DB1"));
        EXPECT_TRUE(store->OpeningSteps());
    }

    QString dataPath() const { return data.file(QStringLiteral("TEST.DB1")); }
    // The records of the data file on the disk.
    std::vector<DataRecord> records() const
    {
        const QByteArray bytes = testsupport::readFile(dataPath());
        // The division drops an incomplete record at the end of the file, and an empty file gives
        // an empty list.
        std::vector<DataRecord> out(std::size_t(bytes.size()) / DataRecordSize);
        for (std::size_t i = 0; i < out.size(); ++i)
            std::memcpy(out[i].data(), bytes.constData() + i * DataRecordSize, DataRecordSize);
        return out;
    }
    // Register rows "serial|identification|NE/ANO", in key order.
    QStringList registerRows()
    {
        // This replaces the register's filter and order, so a test that set its own must set them
        // again afterwards.
        reg->BrowseFilter = {RegisterSelection::All, 0, {}};
        reg->BrowseOrder = RegisterOrder::BySerial;
        EXPECT_TRUE(reg->RunRegisterQuery(false));
        QStringList out;
        for (const RegisterRow& r : reg->browseRows())
            out << QStringLiteral("%1|%2|%3").arg(r.serial).arg(r.identification, r.discarded);
        return out;
    }
    void addRegisterRow(std::int32_t serial, const QString& identification)
    {
        // The lookup of the serial comes before the insert. A failed insert ends this helper and
        // marks the test as failed, but the calling test runs on.
        reg->RegisterLookupSerial(serial, true);
        ASSERT_TRUE(reg->RegisterInsertIdentification(identification, serial));
    }
    // Index rows "identification|serial|count".
    QStringList indexRows()
    {
        QStringList out;
        // Walking the rows moves the current row of the store's own table and leaves it at the
        // end.
        platform::Table& t = store->indexTable();
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1|%2|%3")
                       .arg(t.stringValue(QStringLiteral("Identifikace")))
                       .arg(t.intValue(QStringLiteral("VcOXA")))
                       .arg(t.intValue(QStringLiteral("Celkem")));
        return out;
    }

    testsupport::TempFolder program;
    testsupport::TempFolder dataRoot;
    struct DataFolder {
        // A reference to the root declared just above, which therefore has to come first.
        const testsupport::TempFolder& root;
        QString path() const { return root.folder() + QStringLiteral("DATA"); }
        QString folder() const { return path() + QLatin1Char('/'); }
        QString file(const QString& n) const { return folder() + n; }
    } data{dataRoot};

    // Members are built in this order and destroyed in reverse. Each scoped guard follows the
    // object it is given, the data file follows the links, the store follows both, and the page
    // follows the register, so nothing outlives what it was built on.
    PinnedNowClock clock;
    platform::ScopedClock useClock;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs useDialogs;
    FakeTimeTable timeTable;
    AppContext ctx;
    std::unique_ptr<Tdataparam1> config;
    std::unique_ptr<hakuj> links;
    std::unique_ptr<dbfOXA> file;
    std::unique_ptr<IndexStore> store;
    std::unique_ptr<IdentRegister> reg;
    std::unique_ptr<ScriptedAskPage> page;
};

} // namespace devicetest
