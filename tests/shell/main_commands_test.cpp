// Every command of the main window: what each item shows or calls, the grid's keys, the
// service mode, and the graph and marked-record steps over real data and link files.
#include "shell/main_window.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/store_hold.h"
#include "platform/printer.h"
#include "shell/password_dialog.h"
#include "store/spojsoub_window.h"
#include "store/data_file.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "store/store_fixtures.h"
#include "support/shell_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace platform;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Builds the main window over a context whose services only record their calls. A test sets the
// state fields, triggers an item and compares calls and the scripted dialogs' messages with what
// it expects.
class MainCommandsTest : public shelltest::ShellTest {
protected:
    // The program folder and both language files must be there before the window is built. The
    // texts are numbered, so an expected "T358" is text 358 whatever the language. The services
    // are replaced after the window exists, so the window has to look them up when a command runs.
    MainCommandsTest()
    {
        ctx.programFolder = tmp.folder();
        writeFile(tmp.file("oxa1cz.txz"), shelltest::languageFileBytes(shelltest::numberedTexts(kLanguageTextCount)));
        writeFile(tmp.file("oxa1an.txz"), shelltest::languageFileBytes(shelltest::numberedTexts(kLanguageTextCount)));
        w = std::make_unique<THlavni>(ctx, QStringList{});
        w->Beep = [this] { calls << "beep"; };
        fakeServices();
        dialogs.clear(); // the first start's note on the missing configuration
    }

    // Every slot records its call with its arguments.
    void fakeServices()
    {
        // The slots capture this and read the fixture's fields at the time of the call, so a test
        // can change open, status or records between two commands without setting the slots again.
        AppServices& s = ctx.services;
        s.isDataFileOpen = [this] { return open; };
        s.recordCount = [this] { return records; };
        s.indexRowCount = [] { return 3; };
        s.dataFileStatus = [this] { return status; };
        // Stands for the user's visit to the data-file window: afterwards a file is open only if
        // openOnWindow says so. With its default of false, a command that offers the window still
        // finds no file.
        s.showDataFileWindow = [this](int mode) {
            calls << QStringLiteral("data-file window %1").arg(mode);
            open = openOnWindow;
        };
        s.runDataFileOperation = [this](int mode, int sel) { calls << QStringLiteral("operation %1 %2").arg(mode).arg(sel); };
        s.showCommunicationWindow = [this](const QString& c, const QString& l) { calls << "comm " + c + " " + l; };
        s.openCurrentIdentificationForGraph = [this] { calls << "load"; };
        s.graphHasRecord = [this] { return hasRecord; };
        s.showGraph = [this] { calls << "graph"; };
        s.closeGraph = [this] { calls << "close graph"; };
        // The bool is written as a digit, so switching on reads "stepping 1"; the report's second
        // argument is written the same way.
        s.setGraphIdentificationStepping = [this](bool on) { calls << QStringLiteral("stepping %1").arg(on); };
        s.showRegisterEditPage = [this] { calls << "register edit"; };
        s.showRegisterBrowsePage = [this] { calls << "register browse"; };
        s.mergeRegisterFile = [this] { calls << "register merge"; };
        s.purgeRegisterDiscarded = [this] { calls << "register purge"; };
        s.showRegisterRenamePage = [this](const QString& id) { calls << "register rename " + id; };
        s.showStationAggregation = [this] { calls << "aggregation"; };
        s.showTechnicalRecords = [this] { calls << "technical records"; };
        s.runStationReport = [this](int kind, bool pre) { calls << QStringLiteral("report %1 %2").arg(kind).arg(pre); };
        s.showParameters = [this] { calls << "parameters"; };
        s.readReaderData = [this] { calls << "reader read"; };
        s.readReaderParameters = [this] { calls << "reader parameters"; };
        s.setReaderParameters = [this] { calls << "reader set"; };
        s.eraseReaderData = [this] { calls << "reader erase"; };
        s.importItronFile = [this] { calls << "itron"; };
    }

    // The names of the modal windows shown while f runs, each closed as it appears.
    QStringList modalsDuring(const std::function<void()>& f)
    {
        QStringList seen;
        QTimer t;
        t.setInterval(0);
        QObject::connect(&t, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                seen << m->objectName();
                static_cast<QDialog*>(m)->reject();
            }
        });
        t.start();
        f();
        return seen;
    }

    // Declared before the window, which is built on it, so that the window is destroyed first.
    AppContext ctx;
    std::unique_ptr<THlavni> w;
    // The recorded calls in the order they came; tests clear it before each step.
    QStringList calls;
    bool open = true;
    // What open becomes once the data-file window has been shown.
    bool openOnWindow = false;
    bool hasRecord = true;
    int records = 12;
    // Returned as the data file's status: the tests below expect 0 and 113 to let the graph load
    // and 100 to refuse it.
    int status = 0;
};

// Each row gives an item, the calls it must make in order, the messages it must show and the
// answers to give. SMAZANIDAT1 stands twice: the same question answered mrYes erases the reader's
// data, answered mrNo it calls nothing. Rows with empty lists are items that must do nothing.
TEST_F(MainCommandsTest, EachItemShowsAndCallsWhatItShould)
{
    const struct {
        const char* item;
        QStringList calls;
        QStringList messages;
        std::vector<int> answers;
    } cases[] = {
        {"CTENIZECTECKY1", {"close graph", "comm T363 T371", "reader read"}, {}, {}},
        {"PRECIST1", {"comm T363 T364", "reader parameters"}, {}, {}},
        {"NASTAVIT1", {"comm T363 T365", "reader set"}, {}, {}},
        {"SMAZANIDAT1", {"comm T363 T367", "reader erase"}, {"T316\nT366\nT318"}, {mrYes}},
        {"SMAZANIDAT1", {}, {"T316\nT366\nT318"}, {mrNo}},
        {"NACTENIDAT1", {"close graph", "comm T380 T381", "itron"}, {}, {}},
        {"NACATENI1", {"load", "graph"}, {}, {}},
        {"VYMAZATVYRAZENE1", {"operation 4 0"}, {}, {}},
        {"ZADANIOPRAVA1", {"register edit"}, {}, {}},
        {"PROHLIZENI1", {"register browse"}, {}, {}},
        {"SDRUZIT1", {"register merge"}, {}, {}},
        {"SMAZATVYRAZENE1", {"register purge"}, {}, {}},
        {"VSECHNYZAZNAMY1", {"operation 1 0"}, {}, {}},
        {"VSECHNYZAZNAMY2", {"operation 2 0"}, {}, {}},
        {"IDENTIFIKACI1", {"operation 2 2"}, {}, {}},
        {"IMPORTDAT1", {"operation 3 0"}, {}, {}},
        {"Poslednistav1", {"report 0 0"}, {}, {}},
        {"Sdruzeni1", {"aggregation"}, {}, {}},
        {"Vyberidentifikace1", {}, {}, {}},
        {"Techickaevidence1", {"technical records"}, {}, {}},
        {"Listovani1", {"stepping 1", "load", "graph"}, {}, {}},
        {"Maxima11", {"report 1 0"}, {}, {}},
        {"Zobrazit1", {}, {}, {}},
        {"Technickaevidence1", {}, {}, {}},
        {"PARAMETRY2", {"parameters"}, {}, {}},
    };
    // The service mode enables the hidden items.
    ctx.serviceMode = 1;
    // Needed before the loop, because triggering a disabled action does nothing and its row would
    // find no calls.
    w->ApplyServiceMode();
    for (const auto& c : cases) {
        calls.clear();
        dialogs.clear();
        // Answers are queued before the trigger, since the question is asked and answered while
        // trigger runs.
        for (int a : c.answers)
            dialogs.answer(a);
        w->item(c.item)->trigger();
        EXPECT_EQ(calls, c.calls) << c.item << ": " << calls.join(", ").toStdString();
        EXPECT_EQ(dialogs.messages(), c.messages) << c.item;
        EXPECT_TRUE(dialogs.unexpected().isEmpty()) << c.item;
        // Catches the opposite of an unexpected dialog: an answer left over because the question
        // never came.
        EXPECT_TRUE(dialogs.allAnswersUsed()) << c.item;
    }
    // The reads end with the counts.
    EXPECT_EQ(w->Label1->text(), "T329 3");
    // The figures are the fakes' own: 3 from indexRowCount, 12 from records.
    EXPECT_EQ(w->Label2->text(), "T330 12");
}

// With no data file open, the reads and the graph first offer the data-file window and complain
// only when that brings no file. The stepping, the append and the marked-only items complain at
// once, and the last-state report only beeps.
TEST_F(MainCommandsTest, ItemsWithoutADataFile)
{
    open = false;
    const struct {
        const char* item;
        QStringList calls;
        QStringList messages;
    } cases[] = {
        // The reads: the data-file window, then text 358.
        {"CTENIZECTECKY1", {"data-file window 0"}, {"T358"}},
        {"NACTENIDAT1", {"data-file window 0"}, {"T358"}},
        {"CTENIZOXA1", {"data-file window 0"}, {"T358"}},
        {"NACATENI1", {"data-file window 0"}, {"T334"}},
        {"Listovani1", {}, {"T358"}},
        {"Poslednistav1", {"beep"}, {}},
        {"PRIPOJDATOVYSOUBOR1", {}, {"T1121 "}},
        {"JENOZNACENE1", {}, {"T373\nT374"}},
        {"JENOZNACENE2", {}, {"T373\nT374"}},
    };
    ctx.serviceMode = 1;
    w->ApplyServiceMode();
    for (const auto& c : cases) {
        calls.clear();
        dialogs.clear();
        w->item(c.item)->trigger();
        EXPECT_EQ(calls, c.calls) << c.item << ": " << calls.join(", ").toStdString();
        EXPECT_EQ(dialogs.messages(), c.messages) << c.item;
    }
    // A data file chosen in the data-file window ends "GRAF" without the graph.
    openOnWindow = true;
    // The window call now sets open to true, so the message is gone, yet neither "load" nor
    // "graph" may follow: the user has to choose the item again.
    calls.clear();
    dialogs.clear();
    w->item("NACATENI1")->trigger();
    EXPECT_EQ(calls, QStringList{"data-file window 0"});
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Both commands load the current record first and judge it afterwards, so "load" is recorded twice
// even where both refuse. No record and status 100 give the graph different first lines (texts 335
// and 337), while the rename shows the same message for both. Status 113 with a record lets both
// through.
TEST_F(MainCommandsTest, GraphAndRenameRefuseARecordThatCannotBeLoaded)
{
    const struct {
        bool hasRecord;
        int status;
        QString graph;
        QString rename;
    } cases[] = {
        {false, 0, "T335\nT336", "T360\nT361"},
        {true, 100, "T337\nT336", "T360\nT361"},
        {true, 113, "", ""},
    };
    for (const auto& c : cases) {
        hasRecord = c.hasRecord;
        status = c.status;
        calls.clear();
        dialogs.clear();
        w->item("NACATENI1")->trigger();
        w->item("ZMENAIDENTIFIKACE1")->trigger();
        const QStringList shown = dialogs.messages();
        if (c.graph.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
            // The rename is called with an empty identification, which leaves the space at the end
            // of the entry.
            EXPECT_EQ(calls, (QStringList{"load", "graph", "load", "register rename "}));
        } else {
            EXPECT_EQ(shown, (QStringList{c.graph, c.rename}));
            EXPECT_EQ(calls, (QStringList{"load", "load"}));
            // Only the first message's kind is checked, and that is the graph's.
            EXPECT_EQ(dialogs.shown().front().kind, mkError);
        }
    }
}

// While an operation holds the data file and the register (the ITRON import lets the
// main window's commands run between its records), the graph, its stepping and the rename
// are refused naming what runs, before they load the chain or ask anything; afterwards
// they run as before.
TEST_F(MainCommandsTest, TheGraphAndTheRenameAreRefusedWhileAnOperationHoldsTheStore)
{
    ctx.serviceMode = 1;
    w->ApplyServiceMode();
    // The five ways a user can reach the graph, its stepping or the rename; the two grid handlers
    // are called directly, without an event.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"GRAF", [&] { w->item("NACATENI1")->trigger(); }},
        {"Listovani", [&] { w->item("Listovani1")->trigger(); }},
        {"ZMENA IDENTIFIKACE", [&] { w->item("ZMENAIDENTIFIKACE1")->trigger(); }},
        {"the grid's double click", [&] { w->DBGrid1DblClick(); }},
        {"a key in the grid", [&] { w->DBGrid1KeyPress(QLatin1Char('x')); }},
    };
    {
        // The hold lasts as long as this object, so the inner block's end releases it before the
        // same commands are tried again.
        const StoreHold hold(QStringLiteral("NACTENI DAT ITRON"));
        // Stops the test if the store could not be held, as the refusals below would then prove
        // nothing.
        ASSERT_TRUE(hold);
        for (const auto& [what, way] : ways) {
            SCOPED_TRACE(what);
            calls.clear();
            dialogs.clear();
            way();
            // Not even "load" may appear, so the refusal has to come before the record is fetched.
            EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
            // The name given to the hold stands as the middle line between the texts 1460 and
            // 1461.
            EXPECT_EQ(dialogs.messages(), QStringList{"<1460>\nNACTENI DAT ITRON\n<1461>"});
        }
    }
    calls.clear();
    dialogs.clear();
    w->item("NACATENI1")->trigger();
    w->item("ZMENAIDENTIFIKACE1")->trigger();
    EXPECT_EQ(calls, (QStringList{"load", "graph", "load", "register rename "}));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(" | ").toStdString();
}

// Drives the grid with real key events. A key with text opens the graph, except "h" in either
// case, which opens the password dialog; a key without text, such as Down, is left to the grid.
TEST_F(MainCommandsTest, GridKeysAndDoubleClick)
{
    const struct {
        int key;
        QString text;
        QStringList calls;
        QStringList modals;
    } cases[] = {
        {Qt::Key_X, "x", {"load", "graph"}, {}},
        {Qt::Key_Return, "\r", {"load", "graph"}, {}},
        {Qt::Key_H, "h", {}, {"PasswordDlg1"}},
        {Qt::Key_H, "H", {}, {"PasswordDlg1"}},
        {Qt::Key_Down, "", {}, {}}, // moves in the grid only
    };
    for (const auto& c : cases) {
        calls.clear();
        const QStringList modals = modalsDuring([&] {
            // sendEvent delivers at once and does not take the event over, so it can live on the
            // stack.
            QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
            QCoreApplication::sendEvent(w->DBGrid1, &e);
        });
        EXPECT_EQ(calls, c.calls) << c.text.toStdString();
        EXPECT_EQ(modals, c.modals) << c.text.toStdString();
    }
    // "h" twice: two dialogs, each its own.
    int made = 0;
    // The handler is called twice inside one run of the helper; the second call starts only after
    // the first dialog has been rejected, so two names are seen.
    const QStringList twice = modalsDuring([&] {
        w->DBGrid1KeyPress(QLatin1Char('h'));
        made += w->findChildren<TPasswordDlg1*>().size();
        w->DBGrid1KeyPress(QLatin1Char('h'));
    });
    EXPECT_EQ(twice, (QStringList{"PasswordDlg1", "PasswordDlg1"}));
    // Deferred deletions wait for an event loop; sending them here makes the dialogs go before the
    // children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->findChildren<TPasswordDlg1*>().isEmpty()); // each freed when closed

    calls.clear();
    w->DBGrid1DblClick();
    EXPECT_EQ(calls, (QStringList{"load", "graph"}));
}

// Checks the hidden items, the disabled ones and the panel in both modes, each time also after a
// language switch, because loading new texts must not bring back or lose the hidden branches.
TEST_F(MainCommandsTest, TheServiceModeShowsTheHiddenBranches)
{
    const char* const hidden[] = {"ITRON1",       "SMAZATVYRAZENE1",     "DOPLNKOVEFUNKCE1",
                                  "DALSIFUNKCE1", "PRIPOJDATOVYSOUBOR1", "SERVISNIFUNKCE1"};
    // Three of the hidden items are disabled as well, so they cannot be triggered either.
    const char* const disabled[] = {"SMAZATVYRAZENE1", "DOPLNKOVEFUNKCE1", "PRIPOJDATOVYSOUBOR1"};
    auto expectState = [&](bool on, const char* when) {
        for (const char* name : hidden)
            EXPECT_EQ(w->item(name)->isVisible(), on) << name << " " << when;
        for (const char* name : disabled)
            EXPECT_EQ(w->item(name)->isEnabled(), on) << name << " " << when;
        // isHidden tells the panel's own state, so the check does not depend on the main window
        // being on screen.
        EXPECT_EQ(w->Panel1->isHidden(), !on) << when;
    };
    expectState(false, "after creation");
    // The configuration and the reload get the same number, so both agree on the language in use.
    ctx.config->Language = 1;
    w->ReloadLanguageTexts(1);
    expectState(false, "after a language switch");
    // A disabled QAction ignores trigger, so neither a call nor a message may come of these two
    // lines.
    w->item("SMAZATVYRAZENE1")->trigger();
    w->item("PRIPOJDATOVYSOUBOR1")->trigger();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // The right password, typed into the dialog.
    QTimer::singleShot(0, [] {
        // Runs inside the dialog's own event loop, which is why it is scheduled before the key
        // that opens the dialog. The assertion leaves only this lambda, not the test.
        auto* dlg = qobject_cast<TPasswordDlg1*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        QTest::keyClicks(dlg->Password, "Q83");
        dlg->OKBtn->click();
    });
    w->DBGrid1KeyPress(QLatin1Char('h'));
    // The mode is set in the context by the dialog's OK, not by the test, and the menus must
    // already follow it without a further call here.
    EXPECT_EQ(ctx.serviceMode, 1);
    expectState(true, "in the service mode");
    ctx.config->Language = 0;
    w->ReloadLanguageTexts(0);
    expectState(true, "after a language switch in the service mode");
}

TEST_F(MainCommandsTest, PrinterSetUpGoesThroughTheDialogs)
{
    // The accepted and the cancelled setup each need an answer queued before the trigger; both
    // must show the dialog, so two entries are expected.
    dialogs.answerPrinterSetup(true);
    w->item("NASTAVENITISKARNY1")->trigger();
    dialogs.answerPrinterSetup(false);
    w->item("NASTAVENITISKARNY1")->trigger();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].sort, ScriptedDialogs::Shown::PrinterSetup);
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

TEST_F(MainCommandsTest, AnUnsetServiceIsLogged)
{
    // Empties two slots, so the commands have nothing to call. Each must leave exactly one log
    // line naming what is absent instead of trying the call.
    ctx.services.showRegisterBrowsePage = {};
    ctx.services.runDataFileOperation = {};
    w->item("PROHLIZENI1")->trigger();
    w->item("VSECHNYZAZNAMY2")->trigger();
    EXPECT_TRUE(log.filter("browse page is not part of this build").size() == 1) << log.join("\n").toStdString();
    EXPECT_TRUE(log.filter("data-file operations are not part of this build").size() == 1);
}

// The "marked only" items over a real data file and link file.
class MarkedRecordsTest : public MainCommandsTest {
protected:
    // Runs after the base constructor, so the window and the fakes exist already. The file has
    // four records, two of them the same A with serial 1000. It must be written and named to the
    // index store before OpeningSteps opens it. Only two slots then turn to the real file; the
    // rest go on recording calls.
    MarkedRecordsTest()
    {
        const QString folder = ctx.config->DataFolder;
        QDir().mkpath(folder);
        writeFile(folder + ctx.config->DataFileName,
                  storetest::dataFileBytes({{"A", 1000}, {"B", 1001}, {"A", 1000}, {"C", 1002}}));
        ctx.indexStore->setDataFile(folder, ctx.config->DataFileName);
        EXPECT_TRUE(ctx.indexStore->OpeningSteps());
        dialogs.clear();
        AppServices& s = ctx.services;
        s.isDataFileOpen = [this] { return ctx.dataFile->IsOpen; };
        s.recordCount = [this] { return int(ctx.dataFile->RecordCount); };
    }

    // Sets the mark of the first records, one value per record counted from 0. Entry is the buffer
    // that Read fills and Write stores, so each entry is read first to keep its other fields.
    void setMarks(const std::vector<std::uint8_t>& marks)
    {
        hakuj& links = *ctx.linkFile;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            links.Read(std::int32_t(i));
            links.Entry.mark = marks[i];
            links.Write(std::int32_t(i));
        }
    }
};

// With marks 0, 2, 0, 2 both items refuse with text 375, although two records carry a mark.
// Changing the last one to 1 is enough for both to run, with 1 as the second argument where the
// items for all records pass 0.
TEST_F(MarkedRecordsTest, OnlyMarkOneCounts)
{
    setMarks({0, 2, 0, 2});
    w->item("JENOZNACENE1")->trigger();
    w->item("JENOZNACENE2")->trigger();
    EXPECT_EQ(dialogs.messages(), (QStringList{"T375", "T375"}));
    EXPECT_EQ(dialogs.shown().front().kind, mkError);
    EXPECT_TRUE(calls.isEmpty()); // no data-file window

    setMarks({0, 2, 0, 1});
    dialogs.clear();
    w->item("JENOZNACENE1")->trigger();
    w->item("JENOZNACENE2")->trigger();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(calls, (QStringList{"operation 1 1", "operation 2 1"}));
}

TEST_F(MarkedRecordsTest, AnEmptyDataFileHasNothingToMark)
{
    // The file is closed before it is replaced by an empty one, then opened anew; the opening
    // steps must succeed on zero bytes as well.
    ctx.dataFile->Close();
    writeFile(ctx.config->DataFolder + ctx.config->DataFileName, {});
    EXPECT_TRUE(ctx.indexStore->OpeningSteps());
    dialogs.clear();
    w->item("JENOZNACENE1")->trigger();
    // The same message as with no data file at all, shown as a warning and not as an error.
    EXPECT_EQ(dialogs.messages(), QStringList{"T373\nT374"});
    EXPECT_EQ(dialogs.shown().front().kind, mkWarning);
}

// Appends three records to the four of the fixture through the real window. The trigger does not
// return until that window closes, so the work inside it is done by a timer set beforehand.
TEST_F(MarkedRecordsTest, TheAppendWindowAppendsAndTheClosingRebuildsTheIndex)
{
    const QString other = tmp.file("OTHER.DB1");
    writeFile(other, storetest::dataFileBytes({{"D", 1003}, {"D", 1003}, {"E", 1004}}));
    ctx.serviceMode = 1;
    w->ApplyServiceMode();
    QString progress, current;
    // Starts as true so that the check below also fails if the lambda never gets that far.
    bool appendEnabledAtStart = true;
    QTimer::singleShot(0, [&] {
        auto* s = qobject_cast<Tspojsoub*>(QApplication::activeModalWidget());
        ASSERT_NE(s, nullptr);
        // The append button must be off until a file has been chosen.
        appendEnabledAtStart = s->BitBtn1->isEnabled();
        // The file answer is queued before BitBtn3 asks for it; BitBtn1 then appends.
        dialogs.answerFile(other);
        s->BitBtn3->click();
        s->BitBtn1->click();
        // The labels are copied before BitBtn4 closes the window, as they belong to it.
        progress = s->Label9->text();
        current = s->Label10->text();
        s->BitBtn4->click();
    });
    w->item("PRIPOJDATOVYSOUBOR1")->trigger();
    EXPECT_FALSE(appendEnabledAtStart);
    EXPECT_EQ(progress, "3 z 3 ; Pripojovani je ukonceno.");
    EXPECT_EQ(current, "Zaznamu: 4+3");
    EXPECT_EQ(ctx.dataFile->RecordCount, 7);
    EXPECT_EQ(ctx.linkFile->EntryCount, 7);
    // The index total counts records, not different identifications: A, A, B, C, D, D, E make 7
    // although only five differ.
    EXPECT_EQ(ctx.indexStore->IndexTotal, 7);
    EXPECT_EQ(w->Label2->text(), "T330 7");
}

// Panel1's buttons in the service mode, over the data file above and a register.
class PanelButtonsTest : public MarkedRecordsTest {
protected:
    // Opens the register table first so that the insert has a table to go into. The one entry has
    // serial 1000, as record A does, so B and C are the records without one. The entry service
    // likewise reports success for 1000 only.
    PanelButtonsTest()
    {
        EXPECT_TRUE(reg.OpenRegisterTable());
        testsupport::runSql(reg.registerPath(),
                            {QString::fromUtf8("INSERT INTO ident VALUES (1000, 'A', '2001-02-03', 'NE', 'TS ŽILINA', '400', "
                                               "NULL, NULL)")});
        ctx.identRegister = &reg;
        ctx.services.showRegisterEntryOfSerial = [this](std::uint32_t serial) {
            calls << QStringLiteral("register entry %1").arg(serial);
            return serial == 1000;
        };
        ctx.serviceMode = 1;
        w->ApplyServiceMode();
        QCoreApplication::processEvents();
        dialogs.clear();
    }
    // Both settings are made through free functions and outlive the fixture; the observer also
    // refers to a test's local list, so it must be removed here.
    ~PanelButtonsTest() override
    {
        setPrintToPdf({});
        setPrintedLineObserver({});
    }

    // The identification at the index table's current row, which shows where a command has moved
    // to.
    QString current() { return ctx.indexStore->indexTable().stringValue("Identifikace"); }
    // The text as the grid's model gives it, read from the model whether or not the column is
    // hidden.
    QString cell(int row, int column)
    {
        const QAbstractItemModel* m = w->DBGrid1->model();
        return m->data(m->index(row, column)).toString();
    }

    IdentRegister reg{tmp.folder()};
};

// The steps build on one another: the columns shown and filled early on decide what the print and
// the file contain, and the selected row decides which serial is looked up.
TEST_F(PanelButtonsTest, EachButtonDoesItsCommand)
{
    QPushButton* const buttons[] = {w->SpeedButton1, w->SpeedButton2, w->SpeedButton3, w->SpeedButton4,
                                    w->SpeedButton5, w->SpeedButton6, w->SpeedButton7};
    for (QPushButton* b : buttons)
        EXPECT_TRUE(b->isVisibleTo(w.get())) << b->objectName().toStdString(); // "Napln" too
    EXPECT_EQ(w->SpeedButton1->text(), "Najit v.c.");
    EXPECT_EQ(w->SpeedButton7->text(), "File");

    // "Najit v.c.": the row of serial 1001.
    dialogs.answerInput(QStringLiteral("1001"));
    // Serial 1001 belongs to B, the second row, so the grid's row is 1 counting from 0. The input
    // that is no number, tried next, must give text 529.
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(current(), "B");
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 1);
    EXPECT_FALSE(w->DBGrid1->isHidden());
    EXPECT_TRUE(w->Label5->isHidden());
    dialogs.answerInput(QStringLiteral("x"));
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages(), QStringList{"T529"});

    // "Stanice" and "Trafo" show and hide their columns, also across a new reading of the rows.
    EXPECT_TRUE(w->DBGrid1->isColumnHidden(GridStation));
    QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
    EXPECT_FALSE(w->DBGrid1->isColumnHidden(GridStation));
    EXPECT_TRUE(w->DBGrid1->isColumnHidden(GridTrafo));
    // Reading the rows again must not bring back the hidden column or lose the shown one.
    ctx.indexStore->gridModel().refresh();
    EXPECT_FALSE(w->DBGrid1->isColumnHidden(GridStation));
    EXPECT_TRUE(w->DBGrid1->isColumnHidden(GridTrafo));
    // Two clicks show the column and hide it again, which leaves only Stanice for the print and
    // the file below.
    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    EXPECT_TRUE(w->DBGrid1->isColumnHidden(GridTrafo));

    // "Napln": station and rating of the register's valid entry.
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    // Row 0 is serial 1000, which the register knows; row 1 is serial 1001, which it does not, so
    // its station stays empty.
    EXPECT_EQ(cell(0, GridStation), QString::fromUtf8("TS ŽILINA"));
    EXPECT_EQ(cell(0, GridTrafo), "400");
    EXPECT_EQ(cell(1, GridStation), "");

    // "Tisk": the shown columns (Stanice, not Trafo), a line per row.
    QStringList printed;
    // The observer collects each printed line, so the test can compare texts without reading the
    // PDF.
    setPrintedLineObserver([&](const QString& text, bool) { printed << text; });
    setPrintToPdf(tmp.file("list.pdf"));
    QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    // One heading and three rows: the two A records share a row, which shows their count of 2.
    ASSERT_EQ(printed.size(), 4);
    // The heading takes texts 308 to 310 for the first three columns, and each column is padded
    // with spaces to a fixed width so that the rows line up.
    EXPECT_EQ(printed[0], QStringLiteral("T308                 T309        T310        Stanice             "));
    EXPECT_EQ(printed[1], QString::fromUtf8("A                    1000        2           TS ŽILINA           "));

    // "File": the same columns, into the chosen file.
    const QString path = tmp.file("list.txt");
    // Drops the earlier text 529, so the check for no messages after the export means what it
    // says.
    dialogs.clear();
    dialogs.answerFile(path);
    QTest::mouseClick(w->SpeedButton7, Qt::LeftButton);
    // Unlike the print, the file has fixed column names. Each field ends in a semicolon, the last
    // one too, and each line in CR LF. Ž is the single byte 8E, not the two bytes of UTF-8. The
    // escape ends there only because the next letter, I, is not a hex digit.
    EXPECT_EQ(readFile(path), QByteArray("Identifikace;VcOXA;Celkem;Stanice;\r\nA;1000;2;TS \x8EILINA;\r\nB;1001;1;;\r\n"
                                         "C;1002;1;;\r\n"));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // "Editace": the register's entry of the selected row's serial, or the message without one.
    calls.clear();
    // Selecting a row in the grid must move the index table with it, which the next line makes
    // sure of.
    w->DBGrid1->selectRow(0); // the user picks "A"
    ASSERT_EQ(current(), "A");
    QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
    // Moves the table itself to C without touching the grid; the button has to follow the table's
    // current row.
    ASSERT_TRUE(ctx.indexStore->indexTable().findKey({QStringLiteral("C")}));
    QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
    // Both serials are asked for, but the service returns false for 1002, so only that one leads
    // to the message. There "T527" is the text and 1002 the serial set right behind it.
    EXPECT_EQ(calls, (QStringList{"register entry 1000", "register entry 1002"}));
    EXPECT_EQ(dialogs.messages(), QStringList{"T5271002 nenalezeno v identifikacich !\n"
                                              "Pouzijte menu DATABAZE-IDENTIFIKACE pro zadani nove identifikace."});
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

// Leaving the service mode must hide the panel and also give its space back: the grid moves to the
// top and the label rises above the panel's former lower edge.
TEST_F(PanelButtonsTest, OutsideTheServiceModeThePanelIsHidden)
{
    // In the service mode the grid and its labels lie below the panel.
    EXPECT_EQ(w->DBGrid1->y(), w->Panel1->height());
    EXPECT_GE(w->Label1->y(), w->Panel1->height());
    // Changing the number alone alters nothing on screen; ApplyServiceMode carries it over to the
    // window.
    ctx.serviceMode = 0;
    w->ApplyServiceMode();
    EXPECT_EQ(w->DBGrid1->y(), 0);
    EXPECT_LT(w->Label1->y(), w->Panel1->height());
    EXPECT_TRUE(w->Panel1->isHidden());
    // Asked relative to the panel, so the hidden panel does not hide the answer: SpeedButton3 is
    // switched off itself, while SpeedButton1 would show again with the panel.
    EXPECT_FALSE(w->SpeedButton3->isVisibleTo(w->Panel1));
    EXPECT_TRUE(w->SpeedButton1->isVisibleTo(w->Panel1));
}

} // namespace
