/*
 * Runs the start tick against fake services and hooks and compares the list of calls it makes, in
 * order, with what each command-line option should cause. run() parses the arguments into
 * ctx.commandLine and then carries out one tick directly. The fakes share the fixture's fields:
 * some append to calls, others answer from open, known, hasRecord and status. A test that runs
 * more than one tick must reset the fields it depends on, because nothing is cleared between runs.
 */
#include "shell/start_tick.h"

#include "core/app_context.h"
#include "support/shell_fixtures.h"

using namespace platform;

namespace {

// A program whose other parts are fakes that write down what was asked of them.
class StartTickTest : public shelltest::ShellTest {
protected:
    StartTickTest()
    {
        languageTexts().SetLines(shelltest::numberedTexts(kLanguageTextCount));
        auto& s = ctx.services;
        s.isDataFileOpen = [this] { return open; };
        // Showing the window can open a data file as a side effect. openOnWindow counts down how
        // often that still happens: with 1 the first call sets open, with 0 the window comes and
        // goes without a file.
        s.showDataFileWindow = [this](int mode) {
            calls << QStringLiteral("uvod001 %1").arg(mode);
            if (openOnWindow > 0) {
                --openOnWindow;
                open = true;
            }
        };
        // The search is written down even when it fails, so a test can tell a refused
        // identification from one that was never looked up.
        s.findIdentification = [this](const QString& id) {
            calls << "find " + id;
            return id == known;
        };
        s.openCurrentIdentificationForGraph = [this] { calls << "open for graph"; };
        s.graphHasRecord = [this] { return hasRecord; };
        s.dataFileStatus = [this] { return status; };
        s.showGraph = [this] { calls << "graph"; };
        s.showCommunicationWindow = [this](const QString& c, const QString& l) { calls << "comm " + c + " " + l; };
        s.resetDevice = [this] { calls << "reset"; };
        s.readDeviceData = [this] { calls << "read"; };
        s.readReaderData = [this] { calls << "reader"; };
        hooks.closeStartPicture = [this] { calls << "close picture"; };
        hooks.closeMainWindow = [this] { calls << "close main"; };
        hooks.showCounts = [this] { calls << "counts"; };
    }

    void run(const QStringList& args)
    {
        // The hooks and services must be set before this point, as the whole tick is finished when
        // run() returns.
        ctx.commandLine = ParseCommandLine(args);
        RunStartTick(ctx, hooks);
    }

    AppContext ctx;
    StartTickHooks hooks;
    QStringList calls;
    bool open = false;
    int openOnWindow = 1;   // the data-file window opens a file this many times
    QString known = "ZNAMY";
    bool hasRecord = true;
    int status = 0;
};

TEST_F(StartTickTest, WithoutOptionsOnlyTheDataFileWindow)
{
    run({});
    // The start picture is closed before the data-file window appears, and without an option the
    // tick ends there.
    EXPECT_EQ(calls, QStringList({"close picture", "uvod001 0"}));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StartTickTest, ViewShowsTheGraph)
{
    run({"/v:", "ZNAMY"});
    // The identification is found first, then opened, and the graph comes last.
    EXPECT_EQ(calls, QStringList({"close picture", "uvod001 0", "find ZNAMY", "open for graph", "graph"}));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StartTickTest, ViewRefusals)
{
    // opens is loaded into openOnWindow. A message with a line break is one dialog of two lines,
    // not two dialogs.
    struct Case {
        const char* name;
        QStringList args;
        int opens;
        bool record;
        int status;
        QStringList messages;
        bool closesMain;
        bool graph;
    } cases[] = {
        {"no identification", {"/v:"}, 1, true, 0, {"T376"}, true, false},
        {"unknown identification", {"/v:", "JINY"}, 1, true, 0, {"T377\nT378"}, false, false},
        {"no data file twice", {"/v:", "ZNAMY"}, 0, true, 0, {"T334"}, false, false},
        {"no record", {"/v:", "ZNAMY"}, 1, false, 0, {"T335\nT336"}, false, false},
        {"bad status", {"/v:", "ZNAMY"}, 1, true, 213, {"T337\nT336"}, false, false},
        {"status 113 is usable", {"/v:", "ZNAMY"}, 1, true, 113, {}, false, true},
    };
    // Status 213 is refused with T337 while 113 still leads to the graph, so a status other than 0
    // is not in itself an error. Of these refusals, just the missing identification closes the
    // main window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        calls.clear();
        // An earlier case may have left the file open, which would hide the "no data file twice"
        // case.
        open = false;
        openOnWindow = c.opens;
        hasRecord = c.record;
        status = c.status;
        run(c.args);
        EXPECT_EQ(dialogs.messages(), c.messages);
        EXPECT_EQ(calls.contains("close main"), c.closesMain);
        EXPECT_EQ(calls.contains("graph"), c.graph);
    }
}

TEST_F(StartTickTest, ViewOpensTheDataFileWindowAgainWhenTheFirstLeftNoneOpen)
{
    openOnWindow = 0;
    ctx.services.showDataFileWindow = [this](int mode) {
        calls << QStringLiteral("uvod001 %1").arg(mode);
        // The call is appended before it is counted: the first showing gives 1 and leaves open
        // false, the second gives 2 and opens the file.
        open = calls.count("uvod001 0") == 2;
    };
    run({"/v:", "ZNAMY"});
    // The message appears although the second window succeeds; it belongs to the first one, and
    // the graph still follows.
    EXPECT_EQ(dialogs.messages(), QStringList({"T334"}));
    EXPECT_EQ(calls.count("uvod001 0"), 2);
    EXPECT_TRUE(calls.contains("graph"));
}

TEST_F(StartTickTest, ReaderReadsAndShowsCounts)
{
    run({"/c:", "IGNORED"});
    // The reader option makes no use of the identification: "IGNORED" is never searched for.
    EXPECT_EQ(calls, QStringList({"close picture", "uvod001 0", "comm T363 T371", "reader", "counts"}));
}

TEST_F(StartTickTest, ReaderAndReadWithoutDataFile)
{
    for (const QStringList& args : {QStringList{"/c:"}, QStringList{"/s:", "ZNAMY", "12"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        calls.clear();
        dialogs.clear();
        open = false;
        openOnWindow = 0;
        run(args);
        EXPECT_EQ(dialogs.messages(), QStringList({"T358"}));
        // With openOnWindow at 0 the window is offered twice and T358 is shown once; then the tick
        // gives up without closing the main window.
        EXPECT_EQ(calls.count("uvod001 0"), 2);
        EXPECT_FALSE(calls.contains("reader") || calls.contains("read"));
        EXPECT_FALSE(calls.contains("close main"));
    }
}

TEST_F(StartTickTest, ResetAsksFirst)
{
    // The answer has to be queued before the run, because the question is asked inside it.
    dialogs.answer(mrYes);
    run({"/n:", "ZNAMY", "1234"});
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "T316\nT317\nT318");
    EXPECT_EQ(dialogs.shown()[0].kind, mkWarning);
    EXPECT_EQ(dialogs.shown()[0].buttons, mbYesNo);
    EXPECT_EQ(calls, QStringList({"close picture", "uvod001 0", "comm T319 T320", "reset"}));

    // open stays true from the first run, yet the list expected below still has "uvod001 0": the
    // data-file window is shown even when a file is already open.
    calls.clear();
    dialogs.clear();
    dialogs.answer(mrNo);
    run({"/n:", "ZNAMY", "1234"});
    // After No the communication window is not opened at all and the program is closed.
    EXPECT_EQ(calls, QStringList({"close picture", "uvod001 0", "close main"}));
}

TEST_F(StartTickTest, ReadAndResetNeedAnIdentification)
{
    for (const char* option : {"/n:", "/s:"}) {
        SCOPED_TRACE(option);
        calls.clear();
        dialogs.clear();
        // One argument alone, the option, leaves the identification empty.
        run({option});
        EXPECT_EQ(dialogs.messages(), QStringList({"T368"}));
        EXPECT_TRUE(calls.contains("close main"));
        EXPECT_FALSE(calls.contains("reset") || calls.contains("read"));
    }
}

TEST_F(StartTickTest, ReadReadsAndShowsCounts)
{
    run({"/s:", "ZNAMY", "12"});
    // The counts come last, after the device has been read.
    EXPECT_EQ(calls, QStringList({"close picture", "uvod001 0", "comm T319 T359", "read", "counts"}));
}

TEST_F(StartTickTest, NothingMoreOnceTheProgramIsEnding)
{
    // This fake replaces the recording one, so the window leaves no entry in calls. Everything
    // after it must be skipped once quitRequested is set.
    ctx.services.showDataFileWindow = [this](int) { ctx.quitRequested = true; };
    run({"/s:", "ZNAMY", "12"});
    EXPECT_EQ(calls, QStringList({"close picture"}));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StartTickTest, MissingPartsAreLoggedNotCalled)
{
    ctx.services = {};
    // The file must count as open, or the run would stop at the missing data file before it
    // reached the part that is absent.
    ctx.services.isDataFileOpen = [] { return true; };
    run({"/s:", "ZNAMY", "12"});
    // The absent part shows up as a line in the log, and the run returns normally.
    EXPECT_FALSE(log.filter("Reading a device").isEmpty());
}

} // namespace
