// The communication window on the offscreen platform: its log, print and save, "Konec"
// and its close box; and the device operations inside the program: the main window's
// menu items and the unattended read of the start tick, against the simulated ammeter.
#include "device/device_program.h"
#include "device/komunikaceki1_window.h"
#include "device/prozad1_window.h"
#include "device/sprcasu_window.h"
#include "operations_fixture.h"
#include "platform/cp1250.h"
#include "platform/printer.h"
#include "core/command_line.h"
#include "evaluation/evaluation_part.h"
#include "evaluation/vistab_window.h"
#include "evaluation/visual1_window.h"
#include "shell/main_window.h"
#include "store/ident001_window.h"
#include "store/uvod001_window.h"
#include "shell/start_tick.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace devicetest;
using namespace imagetest;

namespace {

// One communication window on the operations fixture's program. Prints go to a PDF file, and each
// printed line is also caught in printed, where a star in front marks a bold one.
class CommunicationWindowTest : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        // The observer holds this fixture's address, so TearDown has to take it away before the
        // fixture is gone.
        platform::setPrintedLineObserver([this](const QString& t, bool bold) { printed << (bold ? "*" + t : t); });
        platform::setPrintToPdf(pdf());
        window = new Tkomunikaceki1(*ops);
    }
    void TearDown() override
    {
        // A test may have closed the window already. The QPointer is then null, and deleting null
        // does nothing. The window goes before the base's TearDown because it was built on *ops.
        delete window.data();
        platform::setPrintToPdf({});
        platform::setPrintedLineObserver({});
        OperationsTest::TearDown();
    }
    QString pdf() const { return s.program.file(QStringLiteral("log.pdf")); }

    // Becomes null by itself when the window is destroyed, which lets a test see that closing
    // freed it.
    QPointer<Tkomunikaceki1> window;
    QStringList printed;
};

TEST_F(CommunicationWindowTest, TheWindowTakesItsTextsAndKeepsItsLog)
{
    // Text N of the numbered texts reads TN, so each check pins the number of the text a control
    // takes: 600 for the title, 602 with a blank after it for BitBtn15.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("T600"));
    EXPECT_EQ(window->BitBtn1->text(), QStringLiteral("T601"));
    EXPECT_EQ(window->BitBtn15->text(), QStringLiteral("T602 "));
    EXPECT_EQ(window->Button1->text(), QStringLiteral("T603"));
    EXPECT_EQ(window->Button1->toolTip(), QStringLiteral("T605"));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("T604"));
    EXPECT_EQ(window->VisualisationDone, 0);
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 500);

    window->LogLine(QStringLiteral("one"));
    window->LogLine(QStringLiteral("two"));
    EXPECT_EQ(window->logLines(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    // The newest line is the current one: row 1 after two lines.
    EXPECT_EQ(window->ListBox1->currentRow(), 1);
    window->ClearLog();
    EXPECT_TRUE(window->logLines().isEmpty());
}

// Inside a burst, lines logged in quick succession reach the list together, in their
// order; until then the log's count, its lines, a replacement and a clearing take them as
// logged, and the burst's end paints what is left. Outside a burst each line is there at once.
TEST_F(CommunicationWindowTest, ABurstOfLinesReachesTheListTogetherInItsOrder)
{
    QListWidget& list = *window->ListBox1;
    window->BeginLogBurst();
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        expected << QStringLiteral("%1:100 , 10000").arg(i + 1);
        window->LogLine(expected.back());
    }
    EXPECT_EQ(window->LineCount(), 200);
    EXPECT_EQ(window->logLines(), expected);
    // The burst is still open and nothing more is logged, so the lines must reach the list from
    // the event loop that this wait runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.count() == 200; }, 1000));
    EXPECT_EQ(list.currentRow(), 199);
    EXPECT_EQ(list.item(0)->text(), expected.front());
    EXPECT_EQ(list.item(199)->text(), expected.back());

    window->LogLine(QStringLiteral("201"));
    window->LogLine(QStringLiteral("202"));
    // Index 201 is the line "202", logged just before and perhaps not in the list yet. The
    // replacement must find it all the same and must not touch "201".
    window->ReplaceLine(201, QStringLiteral("202 replaced"));
    EXPECT_EQ(window->logLines().mid(199), (QStringList{expected.back(), QStringLiteral("201"), QStringLiteral("202 replaced")}));
    // No event loop ran since the two lines were logged, so it is the calls above that brought
    // them into the list, not a timer.
    EXPECT_EQ(list.count(), 202);
    EXPECT_EQ(list.currentRow(), 201);

    window->LogLine(QStringLiteral("203"));
    window->LogLine(QStringLiteral("204"));
    window->ClearLog();
    // Time for a late delivery to show itself: 203 and 204 were still waiting when the log was
    // cleared and must not turn up afterwards.
    QTest::qWait(120);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(window->logLines().isEmpty());

    window->LogLine(QStringLiteral("a"));
    window->LogLine(QStringLiteral("b"));
    // Ending the burst delivers a and b within the call; the count is checked with no wait
    // between.
    window->EndLogBurst();
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.currentRow(), 1);
    for (const QString& line : {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}) {
        window->LogLine(line);
        EXPECT_EQ(list.item(list.count() - 1)->text(), line);
    }
    EXPECT_EQ(list.count(), 5);
}

// Each line keeps the size the list measured for its text; a replaced line is measured
// again, or a longer text would be cut to the old one's width.
TEST_F(CommunicationWindowTest, ALineIsAsWideAsItsTextAfterItIsReplaced)
{
    QListWidget& list = *window->ListBox1;
    const QFontMetrics metrics(list.font());
    const QString shortText = QStringLiteral("1:100 , 10000");
    const QString longText = shortText + QStringLiteral(" ") + QString(60, QLatin1Char('W'));
    window->LogLine(shortText);
    window->LogLine(QStringLiteral("2:101 , 10001"));
    const int shortWidth = list.item(0)->sizeHint().width();
    EXPECT_GE(shortWidth, metrics.horizontalAdvance(shortText));
    // Makes sure the long text really needs more room. Otherwise the width check after the
    // replacement would hold even if the line were not measured again.
    EXPECT_LT(shortWidth, metrics.horizontalAdvance(longText));

    window->ReplaceLine(0, longText);
    EXPECT_EQ(list.item(0)->text(), longText);
    EXPECT_GE(list.item(0)->sizeHint().width(), metrics.horizontalAdvance(longText));
    window->ReplaceLine(0, shortText);
    // Measuring again works both ways: the line also shrinks back to its first width.
    EXPECT_EQ(list.item(0)->sizeHint().width(), shortWidth);
    EXPECT_EQ(list.item(1)->sizeHint(), list.item(0)->sizeHint()); // same length, fixed pitch
}

TEST_F(CommunicationWindowTest, TiskPrintsTheHeadingInBoldTheLinesAndAnEmptyLine)
{
    window->BitBtn15Click();
    // An empty log still prints its heading and the closing empty line.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("*T776"), QString()}));
    EXPECT_TRUE(testsupport::readFile(pdf()).startsWith("%PDF"));

    // The observer only adds lines, so the first print's are dropped before the second is
    // compared.
    printed.clear();
    window->LogLine(QStringLiteral("T700"));
    window->LogLine(QStringLiteral("T627 1234"));
    window->BitBtn15Click();
    EXPECT_EQ(printed, (QStringList{QStringLiteral("*T776"), QStringLiteral("T700"), QStringLiteral("T627 1234"), QString()}));
    EXPECT_TRUE(s.dialogs.shown().empty());

    // A print that cannot be made is reported.
    platform::setPrintToPdf(s.program.file(QStringLiteral("no/such/folder/log.pdf")));
    // The folders on this path do not exist, so the PDF cannot be created; the click must end in
    // one error dialog.
    window->BitBtn15Click();
    ASSERT_EQ(s.dialogs.shown().size(), 1u);
    EXPECT_EQ(s.dialogs.shown()[0].kind, platform::mkError);
}

TEST_F(CommunicationWindowTest, UlozSavesTheLogUnderTheNameOfText777InTheProgramFolder)
{
    // Started from another folder: the file still goes into the program folder.
    testsupport::TempFolder started;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    const testsupport::TempFolder& current = s.program;
    QStringList texts = testsupport::numberedTexts(testsupport::kNumberedTextCount);
    texts[777] = QStringLiteral("../elsewhere/KOMUNIK.TXT"); // only the name counts
    // Set after the window was built, so the name of the file is looked up when the button is
    // clicked.
    languageTexts().SetLines(texts);

    window->LogLine(QString::fromUtf8("Čas OXA: 10:00"));
    window->LogLine(QStringLiteral("second"));
    window->Button1Click();
    // Each line ends in CR LF, the last one too, and the text is written in cp1250.
    EXPECT_EQ(testsupport::readFile(current.file(QStringLiteral("KOMUNIK.TXT"))),
              platform::toCp1250(QString::fromUtf8("Čas OXA: 10:00")) + "\r\nsecond\r\n");
    // The log window says where the file went, with its full path.
    const QString full = QDir(current.path()).absoluteFilePath(QStringLiteral("KOMUNIK.TXT"));
    EXPECT_EQ(window->logLines().last(), QStringLiteral("T40 ") + full);
    // An existing file is replaced.
    window->ClearLog();
    window->LogLine(QStringLiteral("only"));
    window->Button1Click();
    // The new content alone: nothing of the longer first file is left behind.
    EXPECT_EQ(testsupport::readFile(current.file(QStringLiteral("KOMUNIK.TXT"))), QByteArray("only\r\n"));
    EXPECT_FALSE(QFileInfo::exists(current.folder() + QStringLiteral("../elsewhere")));
    EXPECT_TRUE(s.dialogs.shown().empty());
    // The current folder stays empty, which shows that the file's path does not depend on it.
    EXPECT_TRUE(QDir(started.path()).isEmpty());

    // A file that cannot be written: the message names it and says why; no line claims it.
    ASSERT_TRUE(QFile::remove(full));
    // A folder of the same name makes the writing fail whatever rights the user running the test
    // has.
    ASSERT_TRUE(QDir(current.path()).mkdir(QStringLiteral("KOMUNIK.TXT")));
    const int linesBefore = window->logLines().size();
    window->Button1Click();
    // Put back before the next assertion, which could leave the test early with the current folder
    // still in a temporary one.
    QDir::setCurrent(old);
    ASSERT_EQ(s.dialogs.messages().size(), 1);
    EXPECT_TRUE(s.dialogs.messages()[0].startsWith(QStringLiteral("T41 ") + full + QLatin1Char('\n')))
        << s.dialogs.messages()[0].toStdString();
    EXPECT_EQ(s.dialogs.shown()[0].kind, platform::mkError);
    EXPECT_EQ(window->logLines().size(), linesBefore);
}

TEST_F(CommunicationWindowTest, KonecAfterAFailedVisualisationSaysSoAndShowsNoGraph)
{
    oxasim::Simulator& sim = ammeter(5001);
    oxasim::Fault f;
    f.kind = oxasim::Fault::Silence;
    f.command = 7;
    // The silence never runs out, so command 7 gets no answer however often it is sent.
    f.times = oxasim::Fault::Forever;
    sim.addFault(f);
    window->show();
    ops->VisualiseDeviceData(*window);
    // The flag is 1 after a failed run too, so by itself it does not mean that a record was read.
    EXPECT_EQ(window->VisualisationDone, 1);
    // Drops the messages of the failed run, so that what is compared next comes from the click
    // alone.
    s.dialogs.clear();
    window->BitBtn1Click();
    EXPECT_EQ(s.dialogs.messages(), QStringList{QStringLiteral("T623\nT624")});
    // Closing only posts the deletion. Deferred deletions are sent here by name, since no event
    // loop is running that would carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()); // closing frees the window
}

TEST_F(CommunicationWindowTest, KonecAfterAVisualisationShowsTheRecord)
{
    ammeter(5002);
    bool shown = false;
    // Takes the place of opening the graph and only notes that it was asked for.
    ops->seams().showDeviceView = [&] { shown = true; };
    window->show();
    ops->VisualiseDeviceData(*window);
    window->BitBtn1Click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(s.dialogs.messages().isEmpty());
}

TEST_F(CommunicationWindowTest, TheControlMeasurementPollsFromTheTimerUntilKonec)
{
    oxasim::DeviceState st = oxasim::DeviceState::ammeter(4800);
    st.controlValues = {{100, 120, 90}};
    oxasim::Simulator& sim = device(std::move(st));
    window->show();
    ops->StartControlMeasurement(*window);
    ASSERT_TRUE(window->Timer1->isActive());
    // The start may log lines of its own, so only those added after this point are counted.
    const int before = window->logLines().size();
    // Each tick waits more than 500 ms (scaled) before its command, and restarts the
    // timer only at its end.
    QTest::qWait(1500);
    const int polled = window->logLines().size() - before;
    // A lower bound, since how many ticks fit into the wait depends on the machine's speed.
    EXPECT_GE(polled, 2);
    EXPECT_TRUE(window->Timer1->isActive());
    window->BitBtn1Click();
    // The simulator learns of the closing on its own thread, a little after the click returns.
    EXPECT_TRUE(closedSoon(sim));
    EXPECT_EQ(SerialLinkObject, nullptr);
}

TEST_F(CommunicationWindowTest, TheCloseBoxDuringTheControlMeasurementClosesThePort)
{
    oxasim::Simulator& sim = ammeter(4803);
    window->show();
    ops->StartControlMeasurement(*window);
    // Without this the check after closing could pass with no port ever held.
    ASSERT_TRUE(ops->ControlMeasurementHoldsPort());
    window->close();
    EXPECT_FALSE(ops->ControlMeasurementHoldsPort());
    EXPECT_TRUE(closedSoon(sim));
}

TEST_F(CommunicationWindowTest, TheWindowStaysWhileAnOperationRuns)
{
    window->show();
    bool stillThere = false;
    // Tries the close box and Konec from inside a running operation. Both must be refused, because
    // the operation is still using the window.
    ops->RunExclusive(*window, "test", QStringLiteral("TEST"), [&] {
        window->close();
        window->BitBtn1Click();
        // Carries out any deletion the two attempts posted, so that a window wrongly freed would
        // be seen here and not after the operation.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stillThere = !window.isNull() && window->isVisible();
    });
    EXPECT_TRUE(stillThere);
    // A second operation cannot start inside the first.
    bool inner = false;
    // inner takes the result of the nested call, which is false while the outer operation is still
    // running.
    ops->RunExclusive(*window, "outer", QStringLiteral("OUTER"),
                      [&] { inner = ops->RunExclusive(*window, "inner", QStringLiteral("INNER"), [] {}); });
    EXPECT_FALSE(inner);
}

// ------------------------------------------------------------------ inside the program

class ProgramDeviceTest : public ::testing::Test {
protected:
    // Creates the windows that the operations reach through s.ctx.windows, then the device and
    // evaluation parts on the same context. Dialogs raised on the way are cleared, so a test
    // starts with none.
    ProgramDeviceTest()
    {
        // The windows the operations use, in a program folder of their own.
        sprcasu = std::make_unique<Tsprcasu>(s.ctx);
        s.ctx.windows.sprcasu = sprcasu.get();
        prozad1 = std::make_unique<Tprozad1>(s.ctx);
        s.ctx.windows.prozad1 = prozad1.get();
        visual1 = std::make_unique<Tvisual1>(s.ctx);
        s.ctx.windows.visual1 = visual1.get();
        vistab = std::make_unique<Tvistab>(s.ctx);
        s.ctx.windows.vistab = vistab.get();
        // This year's row complete, so that no check stops for the time window.
        platform::Table& t = s.ctx.timeTable->table();
        // Makes the row of 2025 the current one; the values below go into it between edit and
        // post.
        EXPECT_TRUE(t.findKey({2025}));
        EXPECT_TRUE(t.edit());
        t.setValue(dstfield::DiagramDate, QDate(2025, 12, 1));
        t.setValue(dstfield::PcTime, QStringLiteral("T799"));
        EXPECT_TRUE(t.post());
        part = std::make_unique<DevicePart>(s.ctx, nullptr);
        evaluation = std::make_unique<EvaluationPart>(s.ctx);
        s.dialogs.clear();
    }
    // The parts go first by hand. Left to the order of the members, the simulator, declared last,
    // would be destroyed before them. The port paths are set for the whole process, so they are
    // emptied for the next test.
    ~ProgramDeviceTest() override
    {
        evaluation.reset();
        part.reset();
        EndSerialLink();
        platform::setSerialPortPath(QStringLiteral("COM1"), {});
        platform::setSerialPortPath(QStringLiteral("COM2"), {});
    }
    // Starts a simulated ammeter and puts it behind COM1. The reference is good until the next
    // call, which replaces the simulator, or the end of the fixture.
    oxasim::Simulator& ammeter(std::uint32_t serial)
    {
        sim = std::make_unique<oxasim::Simulator>(oxasim::DeviceState::ammeter(serial));
        std::string error;
        // Must come before path() is used: the pseudo-terminal is opened only here.
        EXPECT_TRUE(sim->start(&error)) << error;
        platform::setSerialPortPath(QStringLiteral("COM1"), QString::fromStdString(sim->path()));
        // A path that does not exist, so that COM1 is the one port where a device can answer.
        platform::setSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/nonexistent/oxa-tty"));
        return *sim;
    }

    // Declared first and so destroyed last: the windows and parts below were built on its context.
    StoreContext s;
    ScopedDeviceTimeFactor fast{0.2};
    std::unique_ptr<Tsprcasu> sprcasu;
    std::unique_ptr<Tprozad1> prozad1;
    std::unique_ptr<Tvisual1> visual1;
    std::unique_ptr<Tvistab> vistab;
    std::unique_ptr<DevicePart> part;
    std::unique_ptr<EvaluationPart> evaluation;
    std::unique_ptr<oxasim::Simulator> sim;
};

TEST_F(ProgramDeviceTest, TheUnattendedReadOfTheStartTickStoresTheRecord)
{
    ammeter(4321);
    s.ctx.commandLine = ParseCommandLine({QStringLiteral("/s:"), QStringLiteral("TS PRIKAZ"), QStringLiteral("4321")});
    bool counted = false;
    StartTickHooks hooks;
    hooks.showCounts = [&] { counted = true; };
    // Does nothing, so the read is not held up by a modal window that nobody would answer.
    s.ctx.services.showDataFileWindow = [](int) {};
    // Queued beforehand, because RunStartTick returns only when the read is over: Yes for the
    // question, then the text that ends up as the record's note.
    s.dialogs.answer(platform::mrYes).answerInput(QStringLiteral("ranni odecet"));
    RunStartTick(s.ctx, hooks);

    // The register had no row: the question of the differing identification (the command
    // line names the serial), answered Yes, enters the command line's identification.
    ASSERT_EQ(s.records().size(), 1u) << s.dialogs.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(s.records()[0].Identification(), QStringLiteral("TS PRIKAZ"));
    EXPECT_EQ(s.records()[0].Note(), QStringLiteral("ranni odecet"));
    EXPECT_EQ(s.indexRows(), QStringList{QStringLiteral("TS PRIKAZ|4321|1")});
    EXPECT_TRUE(counted);
    // The test never opens this window; the read started by the tick has to have done it.
    Tkomunikaceki1* w = part->communicationWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("T319"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("T359"));
    EXPECT_TRUE(w->logLines().contains(QStringLiteral("T641TS PRIKAZ | 4321")));
    EXPECT_EQ(w->logLines().last(), QStringLiteral("T715 1"));
}

TEST_F(ProgramDeviceTest, TheUnattendedResetAsksFirstAndResets)
{
    oxasim::Simulator& device = ammeter(4400);
    s.ctx.commandLine = ParseCommandLine({QStringLiteral("/n:"), QStringLiteral("TS NOVA"), QStringLiteral("4400")});
    s.ctx.services.showDataFileWindow = [](int) {};
    bool mainClosed = false;
    StartTickHooks hooks;
    hooks.closeMainWindow = [&] { mainClosed = true; };
    // The reset's question, Yes; its modal windows are shown and closed at once.
    QTimer closer;
    // A modal window runs its own event loop inside RunStartTick and would block it for ever. The
    // timer fires in that loop too and closes whichever modal window is active.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
    closer.start(50);
    s.dialogs.answer(platform::mrYes);
    RunStartTick(s.ctx, hooks);
    EXPECT_FALSE(mainClosed);
    // Read under the simulator's lock, since its thread works on the same state. One reset, not
    // merely some: the command must not be carried out twice.
    EXPECT_EQ(device.withState([](oxasim::DeviceState& st) { return st.resets; }), 1);
    EXPECT_EQ(s.registerRows(), QStringList{QStringLiteral("4400|TS NOVA|NE")});
    EXPECT_EQ(part->communicationWindow()->logLines().last(), QStringLiteral("T226"));
}

TEST_F(ProgramDeviceTest, TheVisualisationPointsTheEvaluationWindowsAtTheRecord)
{
    ammeter(5500);
    // Opens the window whose Konec button is clicked further down.
    part->showCommunicationWindow(QStringLiteral("T319"), QStringLiteral("T359"));
    s.ctx.services.visualiseDeviceData();
    // Addresses are compared: both windows look at the file's own CurrentRecord and not at a copy,
    // so they show whatever that record holds at the time.
    EXPECT_EQ(visual1->ShownRecord, &s.file->CurrentRecord);
    EXPECT_EQ(vistab->TableRecord, &s.file->CurrentRecord);
    // Konec is what brings up the graph; until then the windows are only pointed at the record.
    part->communicationWindow()->BitBtn1Click();
    EXPECT_EQ(visual1->DeviceViewFlag, 1);
    EXPECT_FALSE(visual1->Iddal1->isVisible());
    EXPECT_FALSE(visual1->Idpred1->isVisible());
    EXPECT_TRUE(visual1->isVisible());
    // Hidden again, so that it is not left on the screen when the test ends.
    visual1->hide();
}

// ------------------------------------------------------------------ a newcomer's first read

// The program as it starts, with its own windows: the main window's "CTENI Z OXA" in a
// fresh program folder, answered the way a user answers the windows that come up.
TEST(ProgramFlow, AFirstReadFromTheMainWindowEndsInTheGrid)
{
    testsupport::TempFolder program;
    for (const char* name : {"oxa1cz.txz", "oxa1an.txz", "tavracr.txz"})
        ASSERT_TRUE(QFile::copy(testsupport::programDir() + QLatin1Char('/') + QLatin1String(name),
                                program.file(QLatin1String(name))));
    // The data folder of the configuration's defaults, as an installation makes it.
    ASSERT_TRUE(QDir().mkpath(program.file(QStringLiteral("DATA"))));
    // The date fixes the current year as 2025, which the date entered in the time window further
    // down matches.
    PinnedNowClock clock(QDateTime(QDate(2025, 3, 20), QTime(9, 0)));
    platform::ScopedClock useClock(clock);
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs useDialogs(dialogs);
    ScopedDeviceTimeFactor fast(0.2);
    oxasim::Simulator sim(oxasim::DeviceState::ammeter(4321));
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    platform::setSerialPortPath(QStringLiteral("COM1"), QString::fromStdString(sim.path()));
    platform::setSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/nonexistent/oxa-tty"));

    AppContext ctx;
    // Set before the main window is created, since that gets the context in its constructor.
    ctx.programFolder = program.folder();
    {
        // ctx is declared outside this block and outlives everything in it. The locals go in
        // reverse order: the device part first, then the windows, the main window last.
        THlavni main(ctx, {});
        ASSERT_FALSE(main.creationFailed());
        Tsprcasu sprcasu(ctx);
        ctx.windows.sprcasu = &sprcasu;
        Tident001 ident001(ctx);
        ctx.windows.ident001 = &ident001;
        Tprozad1 prozad1(ctx);
        ctx.windows.prozad1 = &prozad1;
        Tuvod001 uvod001(*ctx.indexStore);
        ctx.windows.uvod001 = &uvod001;
        ctx.services.showDataFileWindow = [&](int mode) {
            uvod001.OperationMode = std::uint8_t(mode);
            uvod001.exec();
        };
        DevicePart part(ctx, &main);
        // Only what the read itself asks or reports should be left in the dialogs.
        dialogs.clear();

        // The user: OK in the data-file window; in the time window this year's summer
        // time and a daily-diagram date, then OK; on the register's ask page a name.
        QStringList windows;
        QTimer user;
        // Plays the user. While a window's exec() waits, its event loop still fires this timer,
        // which answers the active modal window by its address. A tick that finds none of the
        // three does nothing.
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (m == &uvod001) {
                windows << QStringLiteral("uvod001");
                uvod001.BitBtn1Click();
            } else if (m == &sprcasu) {
                windows << QStringLiteral("sprcasu");
                TimeManagement& t = sprcasu.management();
                t.SetPcTime(SummerTimeWord());
                t.SetDateEntry(TimeManagement::DiagramDay, QStringLiteral("31"));
                t.SetDateEntry(TimeManagement::DiagramMonth, QStringLiteral("12"));
                t.SetDateEntry(TimeManagement::DiagramYear, QStringLiteral("2025"));
                // OK comes after the entries: the word for the computer's time and the date
                // 31.12.2025 have to be there when it is clicked.
                sprcasu.BitBtn3Click();
            } else if (m == &ident001) {
                windows << QStringLiteral("ident001");
                ident001.Edit1->setText(QStringLiteral("TS NA NAMESTI"));
                ident001.AskOkClick();
            }
        });
        user.start(20);
        // The answer has to be ready beforehand, because trigger() below returns only after the
        // whole read, with its windows, is over.
        dialogs.answerInput(QStringLiteral("prvni odecet"));
        main.item(QStringLiteral("CTENIZOXA1"))->trigger();
        user.stop();

        // Checks the order and also that each window came up once: one that was not satisfied and
        // opened again would be listed twice.
        EXPECT_EQ(windows, (QStringList{QStringLiteral("uvod001"), QStringLiteral("sprcasu"), QStringLiteral("ident001")}))
            << dialogs.messages().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(ctx.dataFile->IsOpen);
        EXPECT_EQ(ctx.dataFile->RecordCount, 1);
        QCoreApplication::processEvents(); // the grid reads the index table's changes
        QAbstractItemModel* grid = main.DBGrid1->model();
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->index(0, 0).data().toString().trimmed(), QStringLiteral("TS NA NAMESTI"));
        EXPECT_EQ(grid->index(0, 1).data().toInt(), 4321);
        // The texts here come from the copied language files and are not numbered, so the expected
        // label is put together with lt.
        EXPECT_EQ(main.Label2->text(), lt(330) + QStringLiteral(" 1"));
        EXPECT_EQ(part.communicationWindow()->logLines().last(), lt(715) + QStringLiteral(" 1"));
        // The context still points at windows that end with this block, and its services refer to
        // uvod001; both are emptied while these still exist.
        ctx.windows = {};
        ctx.services = {};
    }
    platform::setSerialPortPath(QStringLiteral("COM1"), {});
    platform::setSerialPortPath(QStringLiteral("COM2"), {});
    // The texts are shared by the whole process, so the ones loaded here are taken out again.
    languageTexts().SetLines({});
}

} // namespace
