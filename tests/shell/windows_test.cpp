// Every window of the program, opened the way a user opens it, in the program's real
// Czech texts over a data file, a register and technical records: at its designed size
// and enlarged, no two visible controls overlap, none is cut, every text fits
// (window_check.h), and every menu is written in the main window's menu font.
#include "window_check.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "device/device_program.h"
#include "device/prozad1_window.h"
#include "device/sprcasu_window.h"
#include "evaluation/evaluation_part.h"
#include "evaluation/opravy001_window.h"
#include "evaluation/vistab_window.h"
#include "evaluation/visual1_window.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "platform/table.h"
#include "reports/poslstav01_window.h"
#include "reports/reports_part.h"
#include "reports/sdruzvyb1_window.h"
#include "shell/main_window.h"
#include "shell/md_dialog.h"
#include "shell/program_dialogs.h"
#include "shell/program_windows.h"
#include "shell/progress_window.h"
#include "shell/shell_part.h"
#include "shell/start_picture_window.h"
#include "stations/sdruzeni01_window.h"
#include "stations/stations_part.h"
#include "stations/visual2_window.h"
#include "store/data_file_operations_part.h"
#include "store/ident001_window.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/register_part.h"
#include "store/uvod001_window.h"
#include "../stations/instalac_fixture.h"
#include "../store/store_fixtures.h"
#include "support/test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Identifications as long as the field holds, with the letters of the language.
const QString kStation7 = QStringLiteral("0007 NOVÁ VES T1 V12");
const QString kStation12 = QStringLiteral("0012 ŽIŽKOVA ŠKOLA V3");

// The program as ProgramMain makes it: the long-lived windows in their order, then the
// parts; the data file is open and the main window shown at its designed size.
struct ProgramWindows : ::testing::Test {
    // The order of the steps matters: the language files, settings, data file and station records
    // are on disk before the context gets its folder and the windows are made from it. The
    // scripted dialogs are put in place first of all, so a message raised during this setup is
    // recorded instead of waiting for a user.
    ProgramWindows() : useDialogs(dialogs)
    {
        // The temporary folder plays the program's folder, so the language files are copied there
        // from the real one; the windows are then measured with the texts a user reads, not with
        // placeholders.
        const QDir languages(testsupport::programDir());
        for (const QString& f : languages.entryList({QStringLiteral("*.txz")}))
            QFile::copy(languages.filePath(f), program.file(f));
        // A data folder as deep as a technician's, so that its paths take more than a line.
        const QString dataFolder = program.file(QStringLiteral("DATA/Rozvodna jih/Měření ampérmetry 2027/"));
        QDir().mkpath(dataFolder);
        {
            // The settings are saved through their own class, and the object is gone at the end of
            // the block, before the main window is made. The windows therefore start from what is
            // on disk, as after a normal start.
            Tdataparam1 c(program.folder());
            c.DataFolder = dataFolder;
            c.DataFileName = QStringLiteral("STANICE.DB1");
            c.TechDatabaseFolder = tech.folder();
            c.Save();
        }
        // Three records of two stations: station 7 is there twice, so a list of stations has to
        // come to 2 and not 3. 2147483647 is the largest 32-bit signed number, ten digits long,
        // which makes the columns hold a long value.
        testsupport::writeFile(dataFolder + QStringLiteral("STANICE.DB1"),
                               storetest::dataFileBytes({{kStation7, 2147483647}, {kStation12, 4321}, {kStation7, 2147483647}}));
        stationtest::writeInstalac(tech.file(QStringLiteral("INSTALAC.DBF")), "LDID/100", stationtest::someStations());

        // This has to come before the main window is made, as THlavni receives the context in its
        // constructor.
        ctx.programFolder = program.folder();
        Hlavni = std::make_unique<THlavni>(ctx, QStringList{});
        // The start tick is not part of these windows.
        Hlavni->FirstActivation = 0;
        // Stopped before show() and settle(), since settle() runs the event loop and a timer still
        // running could fire there, in the middle of a check.
        Hlavni->Timer1->stop();
        // The set takes the main window by reference, so the main window is made before it and has
        // to outlive it.
        windows = std::make_unique<ProgramWindowSet>(ctx, *Hlavni);

        // EXPECT and not ASSERT: the ASSERT macros return from the function, which a constructor
        // does not allow. A failure here is reported and the test still goes on.
        EXPECT_TRUE(ctx.indexStore->OpeningSteps());
        Hlavni->show();
        settle();
        // Forgets what the opening of the data file and the first showing recorded, so that a test
        // finds just the messages of its own steps.
        dialogs.clear();
    }
    // The windows are hidden while their objects still exist, then the set goes and, after this
    // body, the remaining members in reverse order of declaration: the main window before the
    // context, the context before the dialogs and the folders.
    ~ProgramWindows() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->hide();
        windows.reset();
    }

    // One pass is not enough, because handling an event can post another: a show or a resize asks
    // for a new layout, and that layout moves the children, which get events of their own. It does
    // not wait for timers that are not due yet.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // The work of the menu item is done inside this call. When the item opens a modal window, the
    // call comes back only after that window is closed, which is why the callers watch for modal
    // windows from a timer.
    void trigger(const char* item) { Hlavni->item(QLatin1String(item))->trigger(); }
    // Sdruzeni, Vybrat, then the stations of the data file (7 and 12) with ">".
    void chooseStations()
    {
        // The callers switch the service mode on first. Button1Click then runs the station query
        // that fills DBGrid2; before it the grid has no rows to choose from.
        trigger("Sdruzeni1");
        windows->sdruzeni01->Button1Click();
        for (const QString& town : {QStringLiteral("Hodonín"), QStringLiteral("Cheb")})
            for (int r = 0; r < windows->sdruzeni01->DBGrid2->rowCount(); ++r)
                if (windows->sdruzeni01->DBGrid2->item(r, 1) && windows->sdruzeni01->DBGrid2->item(r, 1)->text() == town) {
                    // The double-click handler is called directly and gets no position, so the row
                    // has to be made current first. The search for this town ends at the first
                    // match, and the next town starts again from row 0, so rows that moved in
                    // between do no harm.
                    windows->sdruzeni01->DBGrid2->setCurrentCell(r, 0);
                    windows->sdruzeni01->DBGrid2DblClick();
                    break;
                }
        // The data file holds three records but two different stations, so a count of 3 would mean
        // that the repeated station was taken twice.
        EXPECT_EQ(windows->sdruzeni01->ChosenStationCount(), 2);
    }
    void serviceMode()
    {
        // The mode is set straight in the context, without the password dialog. The main window
        // takes it over only in ApplyServiceMode, so the flag has to be set before that call.
        ctx.serviceMode = 1;
        Hlavni->ApplyServiceMode();
        settle();
    }

    // The faults of one window: its controls at its size and, when it can grow, half
    // again as large; its menus against the main window's menu font.
    QStringList faultsOf(QWidget& w)
    {
        // Sizes are read only after pending layout events have run. The name is noted even when
        // the window has no fault, which lets a test tell a window that is whole from one that did
        // not come up.
        settle();
        const QString name = w.objectName();
        checked << name;
        QStringList faults;
        for (const QString& f : windowcheck::LayoutFaults(w))
            faults << name + QStringLiteral(" at ") + QString::number(w.width()) + QLatin1Char('x')
                    + QString::number(w.height()) + QStringLiteral(": ") + f;
        // QFontInfo describes the font really used after matching, while QFont holds just the
        // request. Two menus that ask for the same family but are drawn in different ones are thus
        // told apart, and a size set in points is still compared in pixels.
        const QFontInfo menuFont(Hlavni->menuBar()->font());
        for (QMenuBar* bar : w.findChildren<QMenuBar*>()) {
            QList<QWidget*> menus{bar};
            // findChildren searches the whole tree below the bar, so submenus at any depth are
            // compared too. A popup menu that does not belong to a menu bar is not among them.
            for (QMenu* m : bar->findChildren<QMenu*>())
                menus << m;
            for (QWidget* m : menus) {
                const QFontInfo f(m->font());
                if (f.pixelSize() != menuFont.pixelSize() || f.family() != menuFont.family())
                    faults << QStringLiteral("%1: the menu %2 is written in %3 %4 px, the main window's in %5 %6 px")
                                  .arg(name, m->objectName(), f.family())
                                  .arg(f.pixelSize())
                                  .arg(menuFont.family())
                                  .arg(menuFont.pixelSize());
            }
        }
        // Equal minimum and maximum sizes in both directions mean that the user cannot resize the
        // window, so there is no enlarged state to check. A window fixed in one direction only
        // still goes through the enlargement, and Qt keeps the fixed side within its limits.
        const bool fixed = w.minimumSize() == w.maximumSize();
        if (!fixed) {
            const QSize designed = w.size();
            // Half again as large in whole pixels: 401 x 300 becomes 601 x 450. The fault texts
            // below take the size from the window again, as its maximum size may have held it
            // under the size asked for.
            w.resize(designed.width() * 3 / 2, designed.height() * 3 / 2);
            settle();
            for (const QString& f : windowcheck::LayoutFaults(w))
                faults << name + QStringLiteral(" enlarged to ") + QString::number(w.width()) + QLatin1Char('x')
                        + QString::number(w.height()) + QStringLiteral(": ") + f;
            // The designed size is put back because the window can live on after the check, and
            // later steps should find it as it was opened.
            w.resize(designed);
            settle();
        }
        return faults;
    }

    // Runs open, which may enter modal windows: each one is checked as it comes up and
    // then closed; the windows it left open (and those of names) are checked when it
    // returns.
    QStringList faultsOfWindowsOpenedBy(const std::function<void()>& open, const QStringList& names)
    {
        // The set before holds what was already visible, so that windows not opened by this call
        // are left out; done holds what has been checked, so that a window seen by the poll is not
        // measured again after open returns.
        QSet<QWidget*> before, done;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        QStringList faults;
        // A modal window keeps open() from returning, but its own event loop still runs timers.
        // The poll therefore fires inside that loop and is what checks and closes the window;
        // without it the call would wait for a user.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || done.contains(m) || before.contains(m))
                return;
            // Marked before the check and not after it: faultsOf runs the event loop, so this same
            // timer can fire again while the window is being measured, and the nested call has to
            // see the window as already taken.
            done.insert(m);
            faults += faultsOf(*m);
            // reject() ends the dialog's event loop with the cancelled result and lets open() go
            // on. If that leads to a further modal window, a later tick finds it and treats it the
            // same way.
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        });
        poll.start();
        open();
        poll.stop();
        settle();
        // A window that was visible from the start is checked only when it is named. The
        // MainWindow opening, for example, does nothing at all, so Hlavni is in before and gets
        // checked here just because its name is in the list.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (!before.contains(w) || names.contains(w->objectName())) && !done.contains(w)) {
                faults += faultsOf(*w);
                done.insert(w);
            }
        return faults;
    }

    TempFolder program, tech;
    platform::ScriptedDialogs dialogs;
    // Declared after dialogs, which it is built from. Members are destroyed in reverse order, so
    // the replacement ends while the scripted dialogs still exist.
    platform::ScopedDialogs useDialogs;
    AppContext ctx;
    // Object names in the order in which faultsOf saw the windows; the test compares them with the
    // names an opening promises.
    QStringList checked;
    // The context stands above the two window owners and the main window above the set, because
    // each is built with references to those before it.
    std::unique_ptr<THlavni> Hlavni;
    std::unique_ptr<ProgramWindowSet> windows;
};

// How a user comes to a window, and the windows it shows.
struct Opening {
    // Becomes part of the test's name, so it has to be unique within the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Gets the fixture of the running test. It may block in a modal window, since the caller's
    // poll closes that window.
    std::function<void(ProgramWindows&)> open;
    QStringList windows; // object names of the windows checked
};

// Sets up the data-file window without its menu item. The callers do this while the window is
// hidden and show it afterwards. Both numbers are narrowed to one byte, so they have to lie within
// 0 to 255.
void dataFileWindow(ProgramWindows& t, int mode, int selection)
{
    t.windows->uvod001->OperationMode = std::uint8_t(mode);
    t.windows->uvod001->RecordSelection = std::uint8_t(selection);
}

// The position in this table is the test's parameter, so a new row is a new test without further
// changes. Each row runs on a fresh fixture: what one opening leaves behind, such as the service
// mode or chosen stations, does not reach the next, and a row has to do all of its own
// preparation.
const Opening kOpenings[] = {
    {"MainWindow", [](ProgramWindows&) {}, {"Hlavni"}},
    {"MainWindowInServiceMode", [](ProgramWindows& t) { t.serviceMode(); }, {"Hlavni"}},
    {"MessageWindow",
     [](ProgramWindows& t) {
         // Shown through the window itself, because the fixture has scripted dialogs installed and
         // a message sent through them would not bring this window up. Two lines of text and three
         // buttons make the window hold a good deal at once.
         t.windows->MD->Show(QStringLiteral("Soubor dat neobsahuje žádné záznamy, index je prázdný !\nZkuste soubor dat "
                                   "přeindexovat (DATABÁZE - DATA - PŘEINDEXOVAT)."),
                    platform::mkWarning, platform::mbYes | platform::mbNo | platform::mbCancel, 0);
     },
     {"MD"}},
    {"RebuildProgress", [](ProgramWindows& t) { (new Tcekat01(t.ctx, t.Hlavni.get()))->show(); }, {"cekat01"}},
    {"StartPicture", [](ProgramWindows& t) { (new Tobraz1(0, t.Hlavni.get()))->show(); }, {"obraz1"}},
    {"DataFileChoice", [](ProgramWindows& t) { t.ctx.services.showDataFileWindow(0); }, {"uvod001"}},
    {"TextConversion", [](ProgramWindows& t) { t.trigger("VSECHNYZAZNAMY1"); }, {"uvod001"}},
    {"Export", [](ProgramWindows& t) { t.trigger("VSECHNYZAZNAMY2"); }, {"uvod001"}},
    {"ExportDone",
     [](ProgramWindows& t) {
         // The window is shown with show(), which returns at once, so that its button handler can
         // be called next. The window is still open when this function returns, and is then
         // checked in the state it has after the work is done.
         dataFileWindow(t, 2, 0);
         t.windows->uvod001->show();
         t.windows->uvod001->BitBtn1Click();
     },
     {"uvod001"}},
    {"ImportDone",
     [](ProgramWindows& t) {
         // An export runs first so that the import has something to read. The window is hidden in
         // between and gets its new mode before it is shown again.
         dataFileWindow(t, 2, 0);
         t.windows->uvod001->show();
         t.windows->uvod001->BitBtn1Click();
         t.windows->uvod001->hide();
         dataFileWindow(t, 3, 0);
         // The answers are queued before the click, because the questions are asked while
         // BitBtn1Click runs and there is no later moment to give them.
         t.dialogs.answer(platform::mrNo).answer(platform::mrNo).answer(platform::mrNo);
         t.windows->uvod001->show();
         t.windows->uvod001->BitBtn1Click();
     },
     {"uvod001"}},
    {"DeleteDiscarded", [](ProgramWindows& t) { t.trigger("VYMAZATVYRAZENE1"); }, {"uvod001"}},
    {"RegisterEditPage", [](ProgramWindows& t) { t.trigger("ZADANIOPRAVA1"); }, {"ident001"}},
    {"RegisterBrowsePage", [](ProgramWindows& t) { t.trigger("PROHLIZENI1"); }, {"ident001"}},
    {"RegisterRenamePage", [](ProgramWindows& t) { t.trigger("ZMENAIDENTIFIKACE1"); }, {"ident001"}},
    {"TimeManagement", [](ProgramWindows& t) { t.trigger("SPRAVACASU1"); }, {"sprcasu"}},
    {"PcTime", [](ProgramWindows& t) { t.trigger("CASPOCITACE1"); }, {"prozad1"}},
    {"Parameters", [](ProgramWindows& t) { t.trigger("PARAMETRY2"); }, {"para1"}},
    {"ServicePassword", [](ProgramWindows& t) { t.trigger("SERVISNIFUNKCE1"); }, {"PasswordDlg1"}},
    {"CommunicationWindow", [](ProgramWindows& t) { t.trigger("PARAMETRYOXA1"); }, {"komunikaceki1"}},
    {"RecordEvaluation", [](ProgramWindows& t) { t.trigger("NACATENI1"); }, {"visual1"}},
    {"MeasuredValuesTable",
     [](ProgramWindows& t) {
         // The evaluation window is reached through the context and only after the menu item has
         // run, so the pointer is read when the window is up. Both windows are named, so both have
         // to be seen for the test to pass.
         t.trigger("NACATENI1");
         t.ctx.windows.visual1->item(QStringLiteral("TABULKA1"))->trigger();
     },
     {"visual1", "vistab"}},
    {"TimeFlags",
     [](ProgramWindows& t) {
         t.trigger("NACATENI1");
         t.ctx.windows.visual1->item(QStringLiteral("ZVKVeliciny1"))->trigger();
     },
     {"visual1", "ZVK1"}},
    {"Correction",
     [](ProgramWindows& t) {
         t.trigger("NACATENI1");
         t.ctx.windows.visual1->item(QStringLiteral("OPRAVY1"))->trigger();
     },
     {"visual1", "opravy001"}},
    {"StationAggregation",
     [](ProgramWindows& t) {
         // The service mode comes first in the rows that work with stations, ahead of the menu
         // items they trigger.
         t.serviceMode();
         t.chooseStations();
     },
     {"sdruzeni01"}},
    {"StationEvaluation",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.chooseStations();
         // The action is looked up by name and triggered without the popup being shown, as an open
         // popup would need a click of its own to close. The station window is hidden afterwards,
         // so the check of the windows left open passes it over.
         t.windows->sdruzeni01->PopupMenu1->findChild<QAction*>(QStringLiteral("Listovani1"))->trigger();
         t.windows->sdruzeni01->hide();
     },
     {"visual2"}},
    {"LastStateReport",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.chooseStations();
         t.windows->sdruzeni01->hide();
         t.trigger("Poslednistav1");
     },
     {"poslstav01"}},
    {"MaximumReport",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.chooseStations();
         t.windows->sdruzeni01->hide();
         t.windows->sdruzeni01->PopupMenu1->findChild<QAction*>(QStringLiteral("Maximum1"))->trigger();
     },
     {"poslstav01"}},
    {"ReportPreDialog",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.chooseStations();
         t.windows->sdruzeni01->hide();
         t.windows->sdruzeni01->PopupMenu1->findChild<QAction*>(QStringLiteral("Sumaprum1"))->trigger();
     },
     {"sdruzvyb1"}},
    {"DataFileList",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.trigger("Sdruzeni1");
         t.windows->sdruzeni01->hide();
         t.windows->sdruzeni01->Button3Click();
     },
     {"soubodat01"}},
    {"Append",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.trigger("PRIPOJDATOVYSOUBOR1");
     },
     {"spojsoub"}},
    {"TechnicalRecords",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.trigger("Techickaevidence1");
     },
     {"technickaevid"}},
};

// The parameter is an index into kOpenings and not the row itself, so the table needs no copying
// and no printing support for its functions.
class EveryWindow : public ProgramWindows, public ::testing::WithParamInterface<int> {};

TEST_P(EveryWindow, ShowsEveryControlAndTextWhole)
{
    const Opening& o = kOpenings[GetParam()];
    const QStringList faults = faultsOfWindowsOpenedBy([&] { o.open(*this); }, o.windows);
    // Without this check an opening that showed nothing would pass, since no window also means no
    // faults. The messages in the output usually tell what came up in its place.
    for (const QString& name : o.windows)
        EXPECT_TRUE(checked.contains(name)) << name.toStdString() << " was not shown; shown: "
                                            << checked.join(QLatin1Char(' ')).toStdString() << "; messages: "
                                            << dialogs.messages().join(QLatin1Char('|')).toStdString()
                                            << "; unexpected: " << dialogs.unexpected().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Range leaves out its upper end, so the parameters run from 0 to the last row and follow the
// table's length by themselves.
INSTANTIATE_TEST_SUITE_P(Program, EveryWindow, ::testing::Range(0, int(std::size(kOpenings))),
                         [](const ::testing::TestParamInfo<int>& info) { return kOpenings[info.param].name; });

} // namespace

namespace {

TEST_F(ProgramWindows, TheMainGridWidensWithTheWindowAndShowsItsColumnsWhole)
{
    THlavni& w = *Hlavni;
    // The starting widths are kept because the test looks at differences and does not depend on
    // the designed size itself.
    const int grid = w.DBGrid1->width(), window = w.width();
    int columns = 0;
    for (int c = 0; c < 3; ++c)
        columns += w.DBGrid1->columnWidth(c);
    // Measured against the viewport, which is what remains for the cells once the frame and a
    // visible scroll bar have taken their share of the grid's width.
    EXPECT_LE(columns, w.DBGrid1->viewport()->width()) << "the designed size shows the three columns";
    // The window gets 200 pixels wider and the grid has to gain exactly those 200, so the space
    // beside it stays constant. The way back is tested as well, as a grid could grow with the
    // window and then fail to shrink.
    w.resize(window + 200, w.height() + 100);
    settle();
    EXPECT_EQ(w.DBGrid1->width(), grid + 200);
    EXPECT_TRUE(windowcheck::LayoutFaults(w).isEmpty()) << windowcheck::LayoutFaults(w).join(QLatin1Char('\n')).toStdString();
    w.resize(window, w.height() - 100);
    settle();
    EXPECT_EQ(w.DBGrid1->width(), grid);
}

// The register's browse page opened on an empty register: the empty query's warning,
// in the program's own message window, then the window on page 1.
TEST_F(ProgramWindows, AnEmptyRegisterShowsItsBrowsePageAfterTheWarning)
{
    // For this test the program's own dialogs take the place of the scripted ones, so a message
    // opens the real MD window. The replacement is declared second and so ends before the object
    // it points to.
    ProgramDialogs programDialogs(ctx);
    platform::ScopedDialogs useProgramDialogs(programDialogs);
    QStringList modals;
    // A value no page has; it stays when the register window does not come up as a modal window,
    // and the last check then fails.
    int page = -1;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m)
            return;
        // The message window leaves two entries, its name and its text, while another window
        // leaves one. A warning followed by the register therefore gives at least three: MD, the
        // text, ident001.
        modals << m->objectName();
        if (m == windows->MD.get())
            modals << windows->MD->Memo1->toPlainText().trimmed();
        // Read while the window is still up, before it is rejected below.
        if (m == windows->ident001.get())
            page = windows->ident001->currentPage();
        qobject_cast<QDialog*>(m)->reject();
    });
    poll.start();
    trigger("PROHLIZENI1");
    poll.stop();
    // ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_GE(modals.size(), 3) << modals.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(modals[0], "MD");
    EXPECT_EQ(modals[1], lt(535).trimmed());
    EXPECT_EQ(modals.last(), "ident001") << modals.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(page, 1);
}


// The windows that stay on top, the start picture and the rebuild's progress, stay above
// the main window and above what was open before them, yet whatever the program asks or
// tells while they are up comes over them: such a window is hidden while a message, an
// input box, a file dialog or another window is shown, and back once the last is gone.
TEST_F(ProgramWindows, NoMessageOrDialogIsHiddenUnderAWindowOnTop)
{
    ProgramDialogs programDialogs(ctx);
    platform::ScopedDialogs useProgramDialogs(programDialogs);
    // Kept outside the table because one function makes the progress and another ends it:
    // resetting this pointer is how the rebuild's window is closed.
    std::unique_ptr<RebuildProgress> progress;
    struct OnTop {
        const char* what;
        std::function<QWidget*()> show;   // shows it, returns it
        std::function<void()> close;      // as the program ends it
    };
    // The start picture is already up from the showing of the main window, so its first function
    // just hands it over. The progress window has to be made, and it is made after the time window
    // so that something was open before it.
    const OnTop windowsOnTop[] = {
        {"the start picture", [this]() -> QWidget* { return Hlavni->obraz1; },
         [this] { Hlavni->obraz1->close(); }},
        {"the rebuild's progress",
         [&]() -> QWidget* {
             // A window is open under it, as the data-file window is when a chosen file is rebuilt.
             windows->sprcasu->show();
             progress = MakeRebuildProgress(ctx, Hlavni.get());
             return ctx.windows.cekat01;
         },
         [&] { progress.reset(); }},
    };
    struct Ask {
        const char* what;
        std::function<void()> ask;
    };
    const Ask asks[] = {
        {"the message window",
         [] { ShowMessageBox(QStringLiteral("Tabulka přechodů byla vytvořena."), platform::mkWarning, platform::mbOK); }},
        {"the system's message box before the message window exists",
         [this] {
             // With the pointer in the context empty, the message has to go out another way. The
             // window itself still belongs to the set, so putting the pointer back restores the
             // state for the steps that follow.
             ctx.windows.MD = nullptr;
             ShowMessageBox(QStringLiteral("Chyba konfigurace"), platform::mkError, platform::mbOK);
             ctx.windows.MD = windows->MD.get();
         }},
        {"an input box",
         [] { platform::dialogs().inputBox(QStringLiteral("NAJIT V.C. OXA"), QStringLiteral("v.c."), QStringLiteral("1000"), 0); }},
        {"a file dialog",
         [this] {
             platform::FileDialogRequest r;
             r.caption = QStringLiteral("ITRON");
             r.folder = program.folder();
             r.filter = QStringLiteral("DTX (*.dtx)");
             platform::dialogs().openFileName(r);
         }},
    };
    for (const OnTop& top : windowsOnTop) {
        SCOPED_TRACE(top.what);
        // A QPointer turns null when the widget is deleted. It keeps the checks from touching a
        // dead window and shows at the end that the window has freed itself.
        QPointer<QWidget> onTop = top.show();
        ASSERT_TRUE(onTop);
        Hlavni->raise();
        settle();
        EXPECT_TRUE(onTop->isVisible()) << "the main window and what was open before do not hide it";

        for (const Ask& a : asks) {
            QStringList seen;
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget* m = QApplication::activeModalWidget();
                if (!m)
                    return;
                // Noted while the dialog is up, as this is the only moment at which the window on
                // top has to be out of the way.
                seen << (onTop && onTop->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
                qobject_cast<QDialog*>(m)->reject();
            });
            poll.start();
            a.ask();
            poll.stop();
            settle();
            // Comparing with a list of exactly one entry checks three things: the dialog came up,
            // it went away at the first reject, and the window on top was hidden meanwhile. A
            // dialog that did not appear gives an empty list.
            EXPECT_EQ(seen, QStringList{QStringLiteral("hidden")}) << a.what;
            ASSERT_TRUE(onTop) << a.what;
            EXPECT_TRUE(onTop->isVisible()) << a.what << ": back when it is gone";
        }

        // A message over another window of the program: back only when both are gone.
        windows->prozad1->show();
        settle();
        EXPECT_FALSE(onTop->isVisible());
        // Set before the message is shown, because ShowMessageBox does not return until the
        // message is closed; the shot fires inside its event loop.
        QTimer::singleShot(50, windows->MD.get(), [this] { windows->MD->reject(); });
        ShowMessageBox(QStringLiteral("Zpráva"), platform::mkInformation, platform::mbOK);
        settle();
        EXPECT_FALSE(onTop->isVisible()) << "the PC time window is still shown";
        windows->prozad1->hide();
        settle();
        EXPECT_TRUE(onTop->isVisible());

        // The program ends it while a message is up: it stays closed and frees itself.
        QTimer::singleShot(50, windows->MD.get(), [&] {
            // Ended first and the message closed second, so that the closing message finds a
            // window that is already finished and must not bring it back.
            top.close();
            windows->MD->reject();
        });
        ShowMessageBox(QStringLiteral("Zpráva"), platform::mkInformation, platform::mbOK);
        // Waits for the deletion and not just for the closing: the pointer turns null only when
        // the object is gone. A deferred deletion needs the event loop, which this macro keeps
        // running for up to 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!onTop, 5000);
        // Open only in the round of the rebuild's progress; hiding a window that is already hidden
        // changes nothing, so both rounds can share the line.
        windows->sprcasu->hide();
        settle();
    }
}


// Return and Escape in every dialog. Each case opens a dialog the way a user does, types
// or chooses what the user would, puts the focus where the user has it and presses the
// key there: Return presses the focused button, else the dialog's OK-kind button and no
// other (a dialog without one keeps its Return), and Escape is the cancel-kind button.
struct DialogKeys : ProgramWindows {
    // Stays -1 unless the report is asked for, which no day of a month can be confused with; the
    // Escape case relies on it.
    int reportedDay = -1; // the pre-dialog's report, by the day it was asked for
    // Raised by both printing observers, so 0 means that nothing went to the printer by either
    // way.
    int printedLines = 0;
    QString askedIdentification; // the register's ask page's answer
};

struct KeyCase {
    const char* name;
    std::function<void(DialogKeys&)> open; // may run the dialog modally
    const char* dialog;                    // the dialog's object name
    // May be left empty when there is nothing to type. It runs after the recorded messages are
    // cleared, so answers queued here are still there when the key is pressed.
    std::function<void(DialogKeys&, QDialog&)> before; // typing and choosing
    // An empty string and not a null pointer, since its first character is read to decide whether
    // to move the focus.
    const char* focus;                     // the focused control; empty: the dialog's own focus
    Qt::Key key;
    // What the key did, checked while the dialog's key handling is over; closed: the
    // dialog is no longer shown, accepted: it ended as accepted.
    std::function<void(DialogKeys&, QDialog&, bool closed)> check;
    // What the opening got back from a modal dialog, checked when it returned.
    std::function<void(DialogKeys&)> after = {};
};

// Looks only at visible windows, because the program's long-lived dialogs exist under their names
// even while hidden. It returns null when none is up yet, and the poll then tries again at its
// next tick.
QDialog* shownDialog(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            if (auto* d = qobject_cast<QDialog*>(w))
                return d;
    return nullptr;
}

// The class has to match as well as the name. A control that is not found is reported by its name.
template <class W>
W* child(QDialog& d, const char* name)
{
    W* w = d.findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Selecting the old text makes the typed text replace it instead of being added to it. Key events
// are used because setText would pass by the field's validator and would not count as an edit by
// the user.
void typeInto(QDialog& d, const char* name, const QString& text)
{
    auto* e = child<QLineEdit>(d, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

std::optional<TimeTableRow> timeRow(DialogKeys& t) { return t.windows->sprcasu->timeTable().CurrentRow(); }
// The row of the time table is stored only with a date for the daily diagrams.
void typeDiagramDate(QDialog& d)
{
    // Day, month, year, in this order: 15, 6 and 2027 are read back as 15 June 2027. The year
    // comes last, which leaves the focus in Edit3.
    typeInto(d, "Edit1", QStringLiteral("15"));
    typeInto(d, "Edit2", QStringLiteral("6"));
    typeInto(d, "Edit3", QStringLiteral("2027"));
}

// The result can be relied on because the test sets it to -1 before a Return; a dialog that is
// merely hidden does not pass for an accepted one.
const auto closedAsAccepted = [](DialogKeys&, QDialog& d, bool closed) {
    EXPECT_TRUE(closed);
    EXPECT_EQ(d.result(), QDialog::Accepted);
};
const auto closedAsRejected = [](DialogKeys&, QDialog& d, bool closed) {
    EXPECT_TRUE(closed);
    EXPECT_EQ(d.result(), QDialog::Rejected);
};
const auto stillShown = [](DialogKeys&, QDialog&, bool closed) { EXPECT_FALSE(closed); };

void openCorrection(DialogKeys& t)
{
    t.trigger("NACATENI1");
    t.ctx.windows.visual1->item(QStringLiteral("OPRAVY1"))->trigger();
}
void openPreDialog(DialogKeys& t)
{
    t.serviceMode();
    t.chooseStations();
    t.windows->sdruzeni01->hide();
    // Put in place before the action runs, so that OK in the pre-dialog leaves the chosen day in
    // reportedDay and opens no report.
    t.windows->sdruzvyb1->openReport = [&t](int, int day, int, int, QWidget*) { t.reportedDay = day; };
    t.windows->sdruzeni01->PopupMenu1->findChild<QAction*>(QStringLiteral("Sumaprum1"))->trigger();
}
void openRegisterEditPage(DialogKeys& t)
{
    // The edit page needs a row to work on. Trafo is deliberately not among the values set, so a
    // later check can tell a stored entry from a dropped one. A failed ASSERT leaves this function
    // before the page is opened.
    platform::Table& r = t.windows->ident001->reg().table();
    ASSERT_TRUE(r.append());
    r.setValue(QStringLiteral("VcOXA"), 1000);
    r.setValue(QStringLiteral("Identifikace"), kStation7);
    r.setValue(QStringLiteral("Datum"), QDate(2026, 5, 1));
    r.setValue(QStringLiteral("Nasmazani"), QStringLiteral("NE"));
    ASSERT_TRUE(r.post()) << r.errorText().toStdString();
    t.trigger("ZADANIOPRAVA1");
}
void askIdentification(DialogKeys& t)
{
    // The call returns only when the page is closed, so the answer is not known while the key is
    // being checked; it is kept here for the case's last function.
    t.askedIdentification = t.windows->ident001->reg().RegisterAskIdentification(42, lt(696));
}
QString registerTrafo(DialogKeys& t)
{
    // The row is looked up anew by its serial number, so the value comes from the table and not
    // from the field on the page.
    platform::Table& r = t.windows->ident001->reg().table();
    EXPECT_TRUE(r.findKey({1000}));
    return r.stringValue(QStringLiteral("Trafo"));
}

bool indexHolds(DialogKeys& t, const QString& identification)
{
    // Walks the table from its first row and so moves its current row: it ends on the row found,
    // or behind the last one. Blanks at the ends of the identification do not count.
    platform::Table& index = t.ctx.indexStore->indexTable();
    for (bool row = index.first(); row && !index.eof(); row = index.next())
        if (index.stringValue(QStringLiteral("Identifikace")).trimmed() == identification)
            return true;
    return false;
}

// Return and Escape mostly come in pairs on the same typed input, so a value that is stored after
// one and absent after the other shows that the key made the difference. The position of a row is
// the test's parameter here too.
const KeyCase kKeyCases[] = {
    // The time management window: OK stores and closes, cancel drops the edit.
    {"TimeManagementReturnInThePcTimeChoice", [](DialogKeys& t) { t.trigger("SPRAVACASU1"); }, "sprcasu",
     [](DialogKeys&, QDialog& d) {
         // The date is entered first, as the row would otherwise be refused for a reason that has
         // nothing to do with the key. The loop steps down at most three times and stops at the
         // wanted entry wherever the list starts.
         typeDiagramDate(d);
         auto* c = child<QComboBox>(d, "DBComboBox1");
         c->setFocus();
         for (int i = 0; i < 3 && c->currentText() != lt(800); ++i)
             QTest::keyClick(c, Qt::Key_Down);
         ASSERT_EQ(c->currentText(), lt(800));
     },
     "DBComboBox1", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsAccepted(t, d, closed);
         EXPECT_EQ(timeRow(t)->pcTime, lt(800));
         EXPECT_FALSE(t.windows->sprcasu->management().Editing());
     }},
    {"TimeManagementReturnInAChangeDate", [](DialogKeys& t) { t.trigger("SPRAVACASU1"); }, "sprcasu",
     [](DialogKeys&, QDialog& d) {
         typeDiagramDate(d);
         // This case presses Key_Enter, the key of the numeric pad, where the others press
         // Key_Return, so both are covered.
         typeInto(d, "DBEdit2", QStringLiteral("25"));
     },
     "DBEdit2", Qt::Key_Enter,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsAccepted(t, d, closed);
         EXPECT_EQ(timeRow(t)->summerDay, 25);
     }},
    {"TimeManagementReturnInTheDiagramYear", [](DialogKeys& t) { t.trigger("SPRAVACASU1"); }, "sprcasu",
     [](DialogKeys&, QDialog& d) { typeDiagramDate(d); }, "Edit3", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsAccepted(t, d, closed);
         EXPECT_EQ(timeRow(t)->diagramDate, QDate(2027, 6, 15)) << "the entry is left as a click on OK leaves it";
     }},
    {"TimeManagementReturnInADiagramYearOutOfRange", [](DialogKeys& t) { t.trigger("SPRAVACASU1"); }, "sprcasu",
     [](DialogKeys&, QDialog& d) { typeInto(d, "Edit3", QStringLiteral("1990")); }, "Edit3", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         // The year 1990 is refused: one message comes up, the window stays and the focus is in
         // the year again, ready for a correction.
         stillShown(t, d, closed);
         ASSERT_EQ(t.dialogs.messages().size(), 1);
         EXPECT_TRUE(t.dialogs.messages()[0].startsWith(lt(340)));
         EXPECT_EQ(d.focusWidget(), child<QLineEdit>(d, "Edit3"));
     }},
    {"TimeManagementEscapeDropsTheEdit", [](DialogKeys& t) { t.trigger("SPRAVACASU1"); }, "sprcasu",
     [](DialogKeys&, QDialog& d) {
         typeDiagramDate(d);
         typeInto(d, "DBEdit2", QStringLiteral("25"));
     },
     "DBEdit2", Qt::Key_Escape,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsRejected(t, d, closed);
         // After Escape the row must have neither the typed day nor a date, and the table must no
         // longer be in editing, or the next opening would meet a half-finished change.
         EXPECT_NE(timeRow(t)->summerDay, 25);
         EXPECT_FALSE(timeRow(t)->diagramDate.isValid());
         EXPECT_FALSE(t.windows->sprcasu->management().Editing());
     }},

    // The PC time window has no OK: "Konec" has the focus and closes; a Return in a spin
    // edit sets no clock.
    {"PcTimeReturnOnTheFocusedCloseButton", [](DialogKeys& t) { t.trigger("CASPOCITACE1"); }, "prozad1", {}, "",
     Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         // The case names no control to focus, so this checks that the dialog itself put the focus
         // on its closing button.
         EXPECT_EQ(d.focusWidget(), static_cast<QWidget*>(t.windows->prozad1->BitBtn1));
         closedAsAccepted(t, d, closed);
         EXPECT_EQ(t.windows->prozad1->ClockSetFlag(), 0);
     }},
    {"PcTimeReturnInASpinEdit", [](DialogKeys& t) { t.trigger("CASPOCITACE1"); }, "prozad1", {}, "SpinEdit4",
     Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         stillShown(t, d, closed);
         EXPECT_EQ(t.windows->prozad1->ClockSetFlag(), 0);
     }},
    {"PcTimeEscape", [](DialogKeys& t) { t.trigger("CASPOCITACE1"); }, "prozad1", {}, "SpinEdit4", Qt::Key_Escape,
     [](DialogKeys& t, QDialog&, bool closed) {
         EXPECT_TRUE(closed);
         EXPECT_EQ(t.windows->prozad1->ClockSetFlag(), 0);
     }},

    // The register: each page's OK; the edit page asks about a changed row either way.
    {"RegisterEditPageReturnInAnEdit", openRegisterEditPage, "ident001",
     [](DialogKeys& t, QDialog& d) {
         typeInto(d, "DBEdit4", QStringLiteral("630"));
         // Queued before the key is pressed, because the question comes up while the key is being
         // handled.
         t.dialogs.answer(platform::mrYes); // 520
     },
     "DBEdit4", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsAccepted(t, d, closed);
         EXPECT_EQ(t.dialogs.messages(), QStringList{lt(520)});
         EXPECT_EQ(registerTrafo(t), QStringLiteral("630"));
     }},
    {"RegisterEditPageEscapeAnsweredNo", openRegisterEditPage, "ident001",
     [](DialogKeys& t, QDialog& d) {
         typeInto(d, "DBEdit4", QStringLiteral("630"));
         t.dialogs.answer(platform::mrNo); // 520
     },
     "DBEdit4", Qt::Key_Escape,
     [](DialogKeys& t, QDialog& d, bool closed) {
         // The same question as after Return, now answered No. The new row was stored without a
         // Trafo, so an empty value shows that 630 was dropped.
         closedAsRejected(t, d, closed);
         EXPECT_EQ(t.dialogs.messages(), QStringList{lt(520)});
         EXPECT_TRUE(registerTrafo(t).isEmpty());
     }},
    {"RegisterBrowsePageReturnInTheGrid", [](DialogKeys& t) { t.trigger("PROHLIZENI1"); }, "ident001", {},
     "DBGrid1", Qt::Key_Return, [](DialogKeys&, QDialog&, bool closed) { EXPECT_TRUE(closed); }},
    {"RegisterRenamePageReturnInTheNewIdentification", [](DialogKeys& t) { t.trigger("ZMENAIDENTIFIKACE1"); },
     "ident001", [](DialogKeys&, QDialog& d) { typeInto(d, "Edit2", QStringLiteral("0007 NOVÁ VES T2")); }, "Edit2",
     Qt::Key_Return,
     [](DialogKeys& t, QDialog&, bool closed) {
         EXPECT_TRUE(closed);
         EXPECT_TRUE(indexHolds(t, QStringLiteral("0007 NOVÁ VES T2")));
     }},
    {"RegisterRenamePageEscape", [](DialogKeys& t) { t.trigger("ZMENAIDENTIFIKACE1"); }, "ident001",
     [](DialogKeys&, QDialog& d) { typeInto(d, "Edit2", QStringLiteral("0007 NOVÁ VES T2")); }, "Edit2",
     Qt::Key_Escape,
     [](DialogKeys& t, QDialog&, bool closed) {
         EXPECT_TRUE(closed);
         EXPECT_FALSE(indexHolds(t, QStringLiteral("0007 NOVÁ VES T2")));
     }},

    // The register's ask page during a read: OK takes the typed identification, Cancel the
    // serial number.
    {"RegisterAskPageReturnInTheIdentification", askIdentification, "ident001",
     [](DialogKeys&, QDialog& d) { typeInto(d, "Edit1", QStringLiteral("0042 TRAFO")); }, "Edit1", Qt::Key_Return,
     closedAsAccepted,
     [](DialogKeys& t) { EXPECT_EQ(t.askedIdentification.trimmed(), QStringLiteral("0042 TRAFO")); }},
    {"RegisterAskPageEscape", askIdentification, "ident001",
     [](DialogKeys&, QDialog& d) { typeInto(d, "Edit1", QStringLiteral("0042 TRAFO")); }, "Edit1", Qt::Key_Escape,
     closedAsRejected, [](DialogKeys& t) { EXPECT_EQ(t.askedIdentification.trimmed(), QStringLiteral("000042")); }},

    // The data-file window: a focused button answers for itself; Escape is "Zrušit".
    {"DataFileWindowReturnOnTheFindButton", [](DialogKeys& t) { t.trigger("VSECHNYZAZNAMY2"); }, "uvod001",
     [](DialogKeys& t, QDialog&) { t.dialogs.answerFile(std::nullopt); }, "BitBtn3", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         // The file dialog is answered as cancelled, so the window has nothing to do and stays.
         // Exactly one dialog of the Save kind shows that Return went to the focused button and
         // not to OK.
         stillShown(t, d, closed);
         ASSERT_EQ(t.dialogs.shown().size(), 1u);
         EXPECT_EQ(t.dialogs.shown()[0].sort, platform::ScriptedDialogs::Shown::Save);
     }},
    {"DataFileWindowEscape", [](DialogKeys& t) { t.trigger("VSECHNYZAZNAMY2"); }, "uvod001", {}, "", Qt::Key_Escape,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsRejected(t, d, closed);
         EXPECT_TRUE(t.dialogs.shown().empty());
     }},

    // The correction dialog: OK writes the note back, "Zrušit" leaves the record alone.
    {"CorrectionReturnInTheNote", openCorrection, "opravy001",
     [](DialogKeys&, QDialog& d) {
         child<QRadioButton>(d, "RadioNe")->setChecked(true); // the start of this record stays
         typeInto(d, "Edit2", QStringLiteral("kontrola"));
     },
     "Edit2", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsAccepted(t, d, closed);
         EXPECT_EQ(t.ctx.dataFile->CurrentRecord.Note().trimmed(), QStringLiteral("kontrola"));
     }},
    {"CorrectionEscape", openCorrection, "opravy001",
     [](DialogKeys&, QDialog& d) { typeInto(d, "Edit2", QStringLiteral("kontrola")); }, "Edit2", Qt::Key_Escape,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsRejected(t, d, closed);
         EXPECT_TRUE(t.ctx.dataFile->CurrentRecord.Note().trimmed().isEmpty());
     }},

    // The parameters: OK takes the dialog into the configuration.
    {"ParametersReturn", [](DialogKeys& t) { t.trigger("PARAMETRY2"); }, "para1",
     [](DialogKeys&, QDialog& d) { child<QCheckBox>(d, "CheckBox4")->toggle(); }, "", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         // The check box is toggled the same way in both cases: Return takes it over as 1, Escape
         // leaves 0 in the configuration.
         closedAsAccepted(t, d, closed);
         EXPECT_EQ(t.ctx.config->RecalcHistogramByTrafoPower, 1);
     }},
    {"ParametersEscape", [](DialogKeys& t) { t.trigger("PARAMETRY2"); }, "para1",
     [](DialogKeys&, QDialog& d) { child<QCheckBox>(d, "CheckBox4")->toggle(); }, "", Qt::Key_Escape,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsRejected(t, d, closed);
         EXPECT_EQ(t.ctx.config->RecalcHistogramByTrafoPower, 0);
     }},

    // The service password.
    {"ServicePasswordReturn", [](DialogKeys& t) { t.trigger("SERVISNIFUNKCE1"); }, "PasswordDlg1",
     [](DialogKeys&, QDialog& d) { typeInto(d, "Password", QStringLiteral("Q83")); }, "Password", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsAccepted(t, d, closed);
         EXPECT_EQ(t.ctx.serviceMode, 1);
     }},
    {"ServicePasswordEscape", [](DialogKeys& t) { t.trigger("SERVISNIFUNKCE1"); }, "PasswordDlg1",
     [](DialogKeys&, QDialog& d) { typeInto(d, "Password", QStringLiteral("Q83")); }, "Password", Qt::Key_Escape,
     [](DialogKeys& t, QDialog& d, bool closed) {
         closedAsRejected(t, d, closed);
         EXPECT_EQ(t.ctx.serviceMode, 0);
     }},

    // The data-file list and the append window.
    {"DataFileListReturnInTheList",
     [](DialogKeys& t) {
         t.serviceMode();
         t.trigger("Sdruzeni1");
         t.windows->sdruzeni01->hide();
         t.windows->sdruzeni01->Button3Click();
     },
     "soubodat01", {}, "ListBox1", Qt::Key_Return, closedAsAccepted},
    {"DataFileListEscape",
     [](DialogKeys& t) {
         t.serviceMode();
         t.trigger("Sdruzeni1");
         t.windows->sdruzeni01->hide();
         t.windows->sdruzeni01->Button3Click();
     },
     "soubodat01", {}, "ListBox1", Qt::Key_Escape, closedAsRejected},
    // "Pripojit" is OK; the window comes up with the focus on "Najit soubor", which answers.
    {"AppendReturnOnTheFocusedFindButton",
     [](DialogKeys& t) {
         t.serviceMode();
         t.trigger("PRIPOJDATOVYSOUBOR1");
     },
     "spojsoub", [](DialogKeys& t, QDialog&) { t.dialogs.answerFile(std::nullopt); }, "", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         stillShown(t, d, closed);
         ASSERT_EQ(t.dialogs.shown().size(), 1u);
         EXPECT_EQ(t.dialogs.shown()[0].sort, platform::ScriptedDialogs::Shown::Open);
     }},
    {"AppendEscape",
     [](DialogKeys& t) {
         t.serviceMode();
         t.trigger("PRIPOJDATOVYSOUBOR1");
     },
     "spojsoub", {}, "", Qt::Key_Escape, closedAsRejected},

    // The report pre-dialog: OK asks for the report, with the day the field can hold.
    {"ReportPreDialogReturnInTheDay", openPreDialog, "sdruzvyb1",
     [](DialogKeys& t, QDialog& d) {
         t.windows->sdruzvyb1->RadioGroup1Items[1]->click(); // "datum DD"
         // 45 is more than a month has. The report is asked for with 31, so the field holds the
         // entry within its range before OK reads it.
         typeInto(d, "SpinEdit1", QStringLiteral("45"));
     },
     "SpinEdit1", Qt::Key_Return,
     [](DialogKeys& t, QDialog&, bool closed) {
         EXPECT_TRUE(closed);
         EXPECT_EQ(t.reportedDay, 31);
     }},
    {"ReportPreDialogEscape", openPreDialog, "sdruzvyb1", {}, "", Qt::Key_Escape,
     [](DialogKeys& t, QDialog&, bool closed) {
         EXPECT_TRUE(closed);
         EXPECT_EQ(t.reportedDay, -1);
     }},

    // Windows of grids without OK: a Return in a grid or a filter runs none of their buttons.
    {"MeasuredValuesTableReturnInAGrid",
     [](DialogKeys& t) {
         t.trigger("NACATENI1");
         t.ctx.windows.visual1->item(QStringLiteral("TABULKA1"))->trigger();
     },
     "vistab", {}, "StringGrid1", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         stillShown(t, d, closed);
         EXPECT_EQ(t.printedLines, 0);
         EXPECT_TRUE(t.dialogs.messages().isEmpty());
     }},
    {"MeasuredValuesTableEscape",
     [](DialogKeys& t) {
         t.trigger("NACATENI1");
         t.ctx.windows.visual1->item(QStringLiteral("TABULKA1"))->trigger();
     },
     "vistab", {}, "StringGrid1", Qt::Key_Escape,
     [](DialogKeys& t, QDialog&, bool closed) {
         EXPECT_TRUE(closed);
         EXPECT_EQ(t.printedLines, 0);
     }},
    {"ReportReturnInTheGrid",
     [](DialogKeys& t) {
         // A file left by an earlier run would look like one saved by the key, so it is removed
         // before the window opens.
         QFile::remove(Tposlstav01::SaveFilePath());
         t.serviceMode();
         t.chooseStations();
         t.windows->sdruzeni01->hide();
         t.trigger("Poslednistav1");
     },
     "poslstav01", {}, "StringGrid1", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         stillShown(t, d, closed);
         EXPECT_FALSE(QFile::exists(Tposlstav01::SaveFilePath())) << "nothing saved";
     }},
    {"StationAggregationReturnInAFilter",
     [](DialogKeys& t) {
         t.serviceMode();
         t.trigger("Sdruzeni1");
     },
     "sdruzeni01", {}, "ComboBox1", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         stillShown(t, d, closed);
         // The grid is empty until the query runs, so its row count tells whether the button was
         // pressed. The next case focuses that button and expects rows.
         EXPECT_EQ(t.windows->sdruzeni01->DBGrid2->rowCount(), 0) << "the station query did not run";
     }},
    {"StationAggregationReturnOnTheFocusedButton",
     [](DialogKeys& t) {
         t.serviceMode();
         t.trigger("Sdruzeni1");
     },
     "sdruzeni01", {}, "Button1", Qt::Key_Return,
     [](DialogKeys& t, QDialog& d, bool closed) {
         stillShown(t, d, closed);
         EXPECT_GT(t.windows->sdruzeni01->DBGrid2->rowCount(), 0) << "the station query ran";
     }},

    // The time flags: its one button is OK.
    {"TimeFlagsReturn",
     [](DialogKeys& t) {
         t.trigger("NACATENI1");
         t.ctx.windows.visual1->item(QStringLiteral("ZVKVeliciny1"))->trigger();
     },
     "ZVK1", {}, "", Qt::Key_Return, [](DialogKeys&, QDialog&, bool closed) { EXPECT_TRUE(closed); }},
};

class EveryDialogKey : public DialogKeys, public ::testing::WithParamInterface<int> {};

TEST_P(EveryDialogKey, RunsTheRightButton)
{
    const KeyCase& c = kKeyCases[GetParam()];
    // The observers are set for the whole process and hold this fixture, so they have to be taken
    // off again at the end of the test.
    platform::setPrintedLineObserver([this](const QString&, bool) { ++printedLines; });
    platform::setPrintedRunsObserver([this](const platform::TextLine&) { ++printedLines; });
    bool pressed = false;
    // The key is pressed once the dialog is up: from a poll while a modal one runs, or
    // when the opening returns.
    auto press = [&] {
        // Runs many times but acts once. It waits for the dialog, and once the key has been
        // pressed the later ticks return at this point.
        QDialog* d = shownDialog(c.dialog);
        if (pressed || !d)
            return;
        // Set before anything that runs the event loop, because settle() can let the poll fire
        // again while this call is still working.
        pressed = true;
        // The key may end the dialog, and a dialog may delete itself when closed; the guard is
        // tested before d is used again.
        QPointer<QDialog> guard(d);
        d->activateWindow();
        settle();
        // Drops the messages of the opening, so the checks can count exactly what the key caused.
        // It has to stand ahead of the case's own preparation, which may queue answers.
        dialogs.clear();
        if (c.before)
            c.before(*this, *d);
        if (*c.focus)
            child<QWidget>(*d, c.focus)->setFocus();
        settle();
        // -1 is neither Accepted (1) nor Rejected (0), so an Accepted found afterwards comes from
        // the key and not from an earlier showing of the same dialog.
        if (c.key != Qt::Key_Escape)
            d->setResult(-1);
        // The key goes to the control with the focus, as it does for a user, and to the dialog
        // itself when no control has it.
        QWidget* target = d->focusWidget() ? d->focusWidget() : d;
        QTest::keyClick(target, c.key);
        settle();
        ASSERT_TRUE(guard);
        SCOPED_TRACE("messages: " + dialogs.messages().join(QLatin1Char('|')).toStdString());
        // A modal dialog is already hidden here although its exec() has not returned, as this code
        // still runs inside its event loop. What the caller got back is therefore left to after.
        c.check(*this, *d, !d->isVisible());
        EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join(QLatin1Char('|')).toStdString();
        // An answer left over means that a question the case expected was not asked.
        EXPECT_TRUE(dialogs.allAnswersUsed());
        // A dialog that rightly stayed open has to be closed here, or a modal one would keep
        // c.open from returning.
        if (d->isVisible())
            d->reject();
    };
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, press);
    poll.start();
    c.open(*this);
    poll.stop();
    settle();
    // For a dialog that was shown without blocking: open may return before the poll has fired even
    // once. When the key was pressed earlier, this call does nothing.
    press();
    // Left out when the dialog did not come up, as the opening then has no answer worth checking
    // and the failure is reported below.
    if (pressed && c.after)
        c.after(*this);
    platform::setPrintedLineObserver({});
    platform::setPrintedRunsObserver({});
    EXPECT_TRUE(pressed) << c.dialog << " was not shown; messages: "
                         << dialogs.messages().join(QLatin1Char('|')).toStdString();
}

// The test names come from the table, so each name has to be unique and of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Program, EveryDialogKey, ::testing::Range(0, int(std::size(kKeyCases))),
                         [](const ::testing::TestParamInfo<int>& info) { return kKeyCases[info.param].name; });

} // namespace
