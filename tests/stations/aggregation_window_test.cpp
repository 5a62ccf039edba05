// The aggregation window over a real data file: the filters, "Vybrat", ">>" and the
// analyses menu handing its kinds to the reports.
#include "core/app_context.h"
#include "core/configuration.h"
#include "instalac_fixture.h"
#include "platform/dialogs.h"
#include "stations/sdruzeni01_window.h"
#include "store/data_file.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "store/store_fixtures.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace stationtest;
using testsupport::TempFolder;

namespace {

class AggregationWindowTest : public ::testing::Test {
protected:
    // The scripted dialogs are in place before anything else runs, so messages are collected in
    // the list instead of waiting for a user.
    AggregationWindowTest() : useDialogs(dialogs)
    {
        testsupport::useNumberedTexts();
        config = std::make_unique<Tdataparam1>(program.folder());
        config->TechDatabaseFolder = tech.folder();
        ctx.programFolder = program.folder();
        ctx.config = config.get();
        links = std::make_unique<hakuj>();
        file = std::make_unique<dbfOXA>(links.get());
        store = std::make_unique<IndexStore>(*file, *links);
        ctx.dataFile = file.get();
        ctx.indexStore = store.get();
        // Asks the file each time instead of remembering an answer, so closing the file during a
        // test is seen by the next analysis.
        ctx.services.isDataFileOpen = [this] { return bool(file->IsOpen); };
        // Stands in for the reports and notes each call as kind and flag: kind 3 without the flag
        // gives "3 0", kind 2 with it "2 1".
        ctx.services.runStationReport = [this](int kind, bool pre) { reports << QStringLiteral("%1 %2").arg(kind).arg(pre); };
        // Three records but only two different identifications, as "0007 T1 Čej" comes twice. A
        // station must still be chosen only once.
        testsupport::writeFile(program.file(QStringLiteral("ST.DB1")),
                               storetest::dataFileBytes({{QStringLiteral("0007 T1 Čej")}, {QStringLiteral("0012 T2 ŠKO")},
                                                         {QStringLiteral("0007 T1 Čej")}}));
        store->setDataFile(program.folder(), QStringLiteral("ST.DB1"));
        EXPECT_TRUE(store->OpeningSteps());
        // Drops whatever opening the data file showed, so that the tests count only the window's
        // own messages.
        dialogs.clear();
        writeInstalac(tech.file(QStringLiteral("INSTALAC.DBF")), "LDID/100", someStations());
        w = std::make_unique<Tsdruzeni01>(ctx);
    }
    // The name must be that of an existing menu item: findChild gives null for an unknown one, and
    // the callers trigger the result unchecked.
    QAction* item(const char* name) { return w->PopupMenu1->findChild<QAction*>(QLatin1String(name)); }

    TempFolder program, tech;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs useDialogs;
    std::unique_ptr<Tdataparam1> config;
    std::unique_ptr<hakuj> links;
    std::unique_ptr<dbfOXA> file;
    std::unique_ptr<IndexStore> store;
    AppContext ctx;
    // Declared after the context, the stores and the folders, so it is destroyed before them and
    // what it was built on outlives it.
    std::unique_ptr<Tsdruzeni01> w;
    QStringList reports;
};

TEST_F(AggregationWindowTest, ChoosesTheStationsOfTheDataFileAndRunsTheAnalyses)
{
    w->show();
    EXPECT_EQ(w->ComboBox1->count(), 4) << "'-' and three towns";
    EXPECT_FALSE(w->SpeedButton4->isEnabled()) << "nothing to add before Vybrat";
    // Nothing is chosen yet: the analyses do nothing, the temperatures excepted.
    item("Maximum1")->trigger();
    EXPECT_TRUE(reports.isEmpty());

    w->Button1Click();
    EXPECT_EQ(w->Label1->text(), QStringLiteral("4"));
    EXPECT_EQ(w->DBGrid2->item(0, 2)->text(), QStringLiteral("Bystrc"));
    EXPECT_TRUE(w->SpeedButton4->isEnabled());
    w->SpeedButton4->click();
    // Four technical records pass the filter, but only the two stations that the data file holds
    // are chosen.
    EXPECT_EQ(w->ChosenStationCount(), 2);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("2"));
    EXPECT_EQ(w->StringGrid1->item(0, 0)->text(), QStringLiteral("0007 T1 Čej"));
    EXPECT_EQ(w->StringGrid1->item(1, 1)->text(), QStringLiteral("630"));
    // Counts from 1, unlike the grid rows: ChosenIdentification(2) is the second station, the one
    // in row 1.
    EXPECT_EQ(w->ChosenIdentification(2), QStringLiteral("0012 T2 ŠKO"));
    dialogs.clear();

    item("Maximum1")->trigger();
    item("Sumaprum1")->trigger();
    item("DleDD1")->trigger();
    item("Projeden1")->trigger(); // two stations: nothing
    item("DDSuma1")->trigger();
    // Five items were triggered, but only four reports ran, in the order of the clicks; Projeden1
    // left no entry.
    EXPECT_EQ(reports, (QStringList{"3 0", "2 1", "4 1", "9 1"}));

    // The temperatures come from teploty in the program folder; without it, a message.
    item("Maximateplotne1")->trigger();
    // Still four, so the missing file stopped the report as well as bringing up the message.
    EXPECT_EQ(reports.size(), 4);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("teploty.dbf")));

    // The chosen stations stay in the list, so the message that follows comes from the closed file
    // and not from an empty choice.
    file->Close();
    dialogs.clear();
    item("Maximum1")->trigger();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Soubor dat pro vyhodnoceni musi byt zadan !"));
}

TEST_F(AggregationWindowTest, WithoutAConfiguredFolderTheTechnicalRecordsAreInTheProgramFolder)
{
    // The program does not run in its folder: the records are looked for there all the same.
    config->TechDatabaseFolder.clear();
    writeInstalac(program.file(QStringLiteral("instalac.dbf")), "LDID/200", someStations());
    w->show();
    // The text after << is evaluated only when the check fails, so shown()[0] is never read from
    // an empty list.
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.shown()[0].text.toStdString();
    EXPECT_EQ(w->ComboBox1->count(), 4);
    // An empty configured folder falls back to the program folder; a configured one wins.
    EXPECT_EQ(TechnicalRecordsFolder(QString(), QStringLiteral("/p/")), QStringLiteral("/p/"));
    EXPECT_EQ(TechnicalRecordsFolder(QStringLiteral("/t/"), QStringLiteral("/p/")), QStringLiteral("/t/"));
}

} // namespace
