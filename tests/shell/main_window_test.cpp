#include "shell/main_window.h"
#include "shell/main_layout.h"

#include "core/app_context.h"
#include "core/calendar.h"
#include "core/configuration.h"
#include "core/store_hold.h"
#include "store/index_store.h"
#include "device/prozad1_window.h"
#include "device/sprcasu_window.h"
#include "evaluation/evaluation_part.h"
#include "evaluation/visual1_window.h"
#include "shell/start_picture_window.h"
#include "support/shell_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace platform;
using shelltest::numberedTexts;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// ctx is a member of the fixture, so it is still alive when a window held by a local pointer in
// the test body is destroyed.
class MainWindowTest : public shelltest::ShellTest {
protected:
    MainWindowTest()
    {
        ctx.programFolder = tmp.folder();
        QStringList texts = numberedTexts(kLanguageTextCount);
        // The weekday names are the first three characters of these texts: 165 gives "Ned" for
        // index 0, 170 gives "Pet" for index 5 and 164 gives "Sub" for index 6. A numbered text
        // such as T166 is cut to "T16".
        texts[164] = "Subota";
        texts[165] = QString::fromUtf8("Nedjelja");
        texts[170] = "Petak";
        writeFile(tmp.file("oxa1cz.txz"), shelltest::languageFileBytes(texts));
        writeFile(tmp.file("oxa1an.txz"), shelltest::languageFileBytes(numberedTexts(kLanguageTextCount)));
        ctx.services.showDataFileWindow = [this](int mode) { dataFileWindows << mode; };
    }
    // WeekdayNames is global and creating the window overwrites it, so the names are put back for
    // the tests that run later in the same process.
    ~MainWindowTest() override { WeekdayNames = {"Ned", "Pon", "Ute", "Str", "Ctv", "Pat", "Sob"}; }

    std::unique_ptr<THlavni> create(const QStringList& args = {})
    {
        auto w = std::make_unique<THlavni>(ctx, args);
        // The lambda writes to the fixture, which outlives the window that sends the signal.
        QObject::connect(w.get(), &THlavni::closed, [this] { ++closedSignals; });
        return w;
    }

    // Must run before create, since the window reads the configuration while it is being created.
    // Messages raised on the way are dropped, so that a test sees only those of the window.
    void writeConfiguration(std::uint8_t language)
    {
        Tdataparam1 c(tmp.folder());
        c.Language = language;
        c.Save();
        dialogs.clear();
    }

    // Sends the activation event straight to the window. The handler has finished when this
    // returns, and no real focus change by the window system is needed.
    void activate(THlavni& w)
    {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&w, &e);
    }

    AppContext ctx;
    QList<int> dataFileWindows;
    int closedSignals = 0;
};

TEST_F(MainWindowTest, CreationAppliesTheTexts)
{
    auto w = create();
    ASSERT_FALSE(w->creationFailed());
    EXPECT_EQ(w->windowTitle(), "T250");
    EXPECT_EQ(w->item("KOMUNIKACE1")->text(), "T254");
    EXPECT_EQ(w->item("NACATENI1")->text(), "T272");
    EXPECT_EQ(w->item("Mapa1")->text(), "T297");
    EXPECT_EQ(w->item("KONEC1")->text(), "T307");
    EXPECT_EQ(w->item("VERZEPROGRAMU1")->text(), "T1215");
    // This item keeps its fixed caption, while the items checked above take theirs from the
    // language file.
    EXPECT_EQ(w->item("PRIPOJDATOVYSOUBOR1")->text(), "PRIPOJ DATOVY SOUBOR");
    EXPECT_EQ(w->Label5->text(), "T311");
    // The caption is text 329 followed by the count, which is 0 while no data file is open.
    EXPECT_EQ(w->Label1->text(), "T329 0");
    EXPECT_EQ(w->Label2->text(), "T330 0");
    EXPECT_EQ(WeekdayNames[0], "Ned");
    EXPECT_EQ(WeekdayNames[1], "T16");
    EXPECT_EQ(WeekdayNames[5], "Pet");
    EXPECT_EQ(WeekdayNames[6], "Sub");
    // The submenus hold their items.
    EXPECT_TRUE(w->submenu("OXA1")->actions().contains(w->item("CTENIZOXA1")));
    EXPECT_TRUE(w->submenu("PARAMETRY1")->actions().contains(w->item("NASTAVIT1")));
    EXPECT_TRUE(w->submenu("OSTATNI1")->actions().contains(w->item("KONEC1")));
    EXPECT_EQ(ctx.config->DataFolder, tmp.folder() + "DATA/");
    ASSERT_NE(ctx.indexStore, nullptr);
    EXPECT_EQ(ctx.indexStore->IndexTableName, "OXA1DEMO.DB");
    EXPECT_EQ(ctx.indexStore->DataFolder, tmp.folder() + "DATA/");
    EXPECT_FALSE(ctx.services.isDataFileOpen());
    EXPECT_NE(ctx.windows.visual1, nullptr);
    ASSERT_TRUE(w->obraz1);
    EXPECT_TRUE(w->obraz1->isVisible());
}

TEST_F(MainWindowTest, HiddenBranchesAndDesignState)
{
    auto w = create();
    for (const char* name : {"ITRON1", "SMAZATVYRAZENE1", "DOPLNKOVEFUNKCE1", "DALSIFUNKCE1", "PRIPOJDATOVYSOUBOR1",
                             "SERVISNIFUNKCE1"})
        EXPECT_FALSE(w->item(name)->isVisible()) << name;
    for (const char* name : {"SMAZATVYRAZENE1", "DOPLNKOVEFUNKCE1", "PRIPOJDATOVYSOUBOR1"})
        EXPECT_FALSE(w->item(name)->isEnabled()) << name;
    for (const char* name : {"KOMUNIKACE1", "OXA1", "CTENIZOXA1", "DATABAZE1", "IMPORTDAT1", "OSTATNI1", "KONEC1"})
        EXPECT_TRUE(w->item(name)->isVisible()) << name;
    // isHidden reads the widget's own flag. isVisible would be false for all child widgets here,
    // because the window itself has not been shown.
    EXPECT_TRUE(w->Label3->isHidden());
    EXPECT_TRUE(w->Bevel1->isHidden());
    EXPECT_TRUE(w->Panel1->isHidden());
    EXPECT_TRUE(w->Image2->isHidden()); // no arguments
    EXPECT_FALSE(w->Image1->isHidden());
    EXPECT_TRUE(w->Image3->isHidden());
    EXPECT_TRUE(w->Image4->isHidden());
}

TEST_F(MainWindowTest, CommandLineShowsTheMarkerAndTheLanguagePicksTheLogo)
{
    writeConfiguration(1);
    auto w = create({"/N:", "X"});
    // Neither argument sets an option, yet their presence is enough to show Image2.
    EXPECT_FALSE(w->Image2->isHidden());
    EXPECT_FALSE(ctx.commandLine.anyOption());
    // Language 1 shows Image3, where the default language shows Image1.
    EXPECT_TRUE(w->Image1->isHidden());
    EXPECT_FALSE(w->Image3->isHidden());
    EXPECT_TRUE(w->Image4->isHidden());
}

TEST_F(MainWindowTest, MissingLanguageFileStopsCreation)
{
    // The fixture has already written this file. No configuration is stored, so creation asks for
    // the Czech texts.
    QFile::remove(tmp.file("oxa1cz.txz"));
    auto w = create();
    EXPECT_TRUE(w->creationFailed());
    EXPECT_TRUE(ctx.quitRequested);
    EXPECT_EQ(dialogs.messages().last(), "Nenalezen soubor !\nFile is missing !\noxa1cz.txz");
    // Creation stops at the missing texts, before the graph window and the start picture are made.
    EXPECT_EQ(ctx.windows.visual1, nullptr);
    EXPECT_FALSE(w->obraz1);
}

TEST_F(MainWindowTest, ConfiguredLanguageThreeIsCzech)
{
    writeConfiguration(3);
    auto w = create();
    ASSERT_FALSE(w->creationFailed());
    // The value is corrected in the configuration itself, not only for the choice of the language
    // file.
    EXPECT_EQ(ctx.config->Language, 0);
    EXPECT_EQ(w->windowTitle(), "T250");
}

TEST_F(MainWindowTest, StartTickFiresOnceAfterTheFirstActivation)
{
    auto w = create();
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 1500);
    EXPECT_TRUE(w->Timer1->isSingleShot());
    // Shortened only after the real interval was checked, and before the activation starts the
    // timer.
    w->Timer1->setInterval(20);

    activate(*w);
    EXPECT_TRUE(w->Timer1->isActive());
    // Cleared by the first activation, so that a later one does not start the timer again.
    EXPECT_EQ(w->FirstActivation, 0);
    QTRY_COMPARE_WITH_TIMEOUT(w->startTicks(), 1, 5000);
    EXPECT_EQ(dataFileWindows, QList<int>({0}));
    QTRY_VERIFY_WITH_TIMEOUT(!w->obraz1, 5000); // the start picture closed and freed itself

    activate(*w);
    EXPECT_FALSE(w->Timer1->isActive());
    // Five times the interval of 20 ms: a timer started again by mistake would have ticked by now.
    QTest::qWait(100);
    EXPECT_EQ(w->startTicks(), 1);
    EXPECT_EQ(dataFileWindows.size(), 1);
}

TEST_F(MainWindowTest, StartTickRefusalClosesTheWindowAndSavesTheConfiguration)
{
    auto w = create({"/v:"});
    // The timer's handler is called directly, so the message, the close and the saving are all
    // done when it returns, without an event loop.
    w->Timer1Timer();
    EXPECT_EQ(dialogs.messages().last(), "T376");
    EXPECT_EQ(closedSignals, 1);
    EXPECT_TRUE(QFile::exists(tmp.file("OXA1WIN.CFG")));
}

TEST_F(MainWindowTest, ClosingSavesTheConfigurationOnce)
{
    auto w = create();
    ctx.config->DataFileName = "JINY.DB1";
    w->show();
    w->item("KONEC1")->trigger();
    EXPECT_EQ(closedSignals, 1);
    // The file starts with the data folder and the data file name, each on a line ended by CR LF.
    // Only this start is compared, so the lines after it may vary.
    EXPECT_TRUE(readFile(tmp.file("OXA1WIN.CFG")).startsWith((tmp.folder() + "DATA/\r\nJINY.DB1\r\n").toUtf8()));
    // Closing a window that is already closed must not send the signal a second time.
    w->close();
    EXPECT_EQ(closedSignals, 1);
}

// While an operation holds the data file and the register, "KONEC" and the close box are
// refused naming it: the configuration is not saved and the window stays until the
// operation has ended. The system's request to end is not refused.
TEST_F(MainWindowTest, ClosingIsRefusedWhileAnOperationHoldsTheStore)
{
    for (const bool systemEnds : {false, true}) {
        SCOPED_TRACE(systemEnds);
        closedSignals = 0;
        auto w = create();
        w->show();
        dialogs.clear();
        const QByteArray before = readFile(tmp.file("OXA1WIN.CFG"));
        ctx.config->DataFileName = "JINY.DB1";
        ctx.quitRequested = systemEnds;
        {
            const StoreHold hold(QStringLiteral("&NACTENI DAT"));
            ASSERT_TRUE(hold);
            w->item("KONEC1")->trigger();
            w->close();
            if (systemEnds) {
                EXPECT_EQ(closedSignals, 1);
                EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(" | ").toStdString();
                continue;
            }
            EXPECT_EQ(closedSignals, 0);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(dialogs.messages(), (QStringList{"<1460>\nNACTENI DAT\n<1461>", "<1460>\nNACTENI DAT\n<1461>"}));
            EXPECT_EQ(readFile(tmp.file("OXA1WIN.CFG")), before);
        }
        dialogs.clear();
        w->item("KONEC1")->trigger();
        EXPECT_EQ(closedSignals, 1);
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(" | ").toStdString();
        EXPECT_TRUE(readFile(tmp.file("OXA1WIN.CFG")).contains("JINY.DB1"));
    }
    ctx.quitRequested = false;
}

TEST_F(MainWindowTest, CountsAndGridTitles)
{
    auto w = create();
    ctx.services.indexRowCount = [] { return 12; };
    ctx.services.recordCount = [] { return 345; };
    w->ShowCounts();
    EXPECT_EQ(w->Label1->text(), "T329 12");
    EXPECT_EQ(w->Label2->text(), "T330 345");

    const QAbstractItemModel* grid = w->DBGrid1->model();
    ASSERT_NE(grid, nullptr);
    // The three fields, then the calculated Stanice and Trafo, hidden.
    ASSERT_EQ(grid->columnCount(), 5);
    EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), "T308");
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), "T309");
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), "T310");
    EXPECT_EQ(grid->headerData(3, Qt::Horizontal).toString(), "Stanice");
    EXPECT_EQ(grid->headerData(4, Qt::Horizontal).toString(), "Trafo");
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(w->DBGrid1->isColumnHidden(c), c >= 3) << c;
}

// The grid's titles come from the language after the grid was first fitted: before any
// data file is open, and after another language is loaded, each title shows whole.
TEST_F(MainWindowTest, GridTitlesShowWholeWithoutADataFile)
{
    QStringList texts = numberedTexts(kLanguageTextCount);
    texts[308] = QString::fromUtf8("Identifikace měřeného místa");
    texts[309] = QString::fromUtf8("V.č. OXA ampérmetru");
    texts[310] = QString::fromUtf8("Celkem záznamů");
    writeFile(tmp.file("oxa1cz.txz"), shelltest::languageFileBytes(texts));
    QStringList english = numberedTexts(kLanguageTextCount);
    english[309] = QStringLiteral("Serial number of the OXA ammeter");
    writeFile(tmp.file("oxa1an.txz"), shelltest::languageFileBytes(english));
    auto w = create();
    const auto cut = [&w] {
        QTest::qWait(20);
        QStringList titles;
        QHeaderView* h = w->DBGrid1->horizontalHeader();
        for (int c = 0; c < 3; ++c)
            if (w->DBGrid1->columnWidth(c) < h->sectionSizeHint(c))
                titles << w->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        return titles.join(QStringLiteral(" | ")).toStdString();
    };
    EXPECT_FALSE(ctx.services.isDataFileOpen());
    EXPECT_EQ(cut(), "") << "titles cut";
    ctx.config->Language = 1;
    w->ReloadLanguageTexts(1, [] {});
    EXPECT_EQ(cut(), "") << "titles cut";
}

TEST_F(MainWindowTest, ReloadAppliesTheOtherLanguage)
{
    auto w = create();
    QStringList english = numberedTexts(kLanguageTextCount);
    english[250] = "ELECTRONIC AMMETERS";
    // The file changes after the window exists, so the new title proves that the reload reads the
    // disk again.
    writeFile(tmp.file("oxa1an.txz"), shelltest::languageFileBytes(english));
    bool alsoApplied = false;
    ctx.config->Language = 1;
    // The callback runs only when the reload succeeds, which lets another window refresh its own
    // texts.
    w->ReloadLanguageTexts(1, [&] { alsoApplied = true; });
    EXPECT_EQ(w->windowTitle(), "ELECTRONIC AMMETERS");
    EXPECT_TRUE(alsoApplied);
    EXPECT_FALSE(w->Image3->isHidden());

    // A language the program does not have changes nothing.
    alsoApplied = false;
    w->ReloadLanguageTexts(5, [&] { alsoApplied = true; });
    EXPECT_FALSE(alsoApplied);
    EXPECT_EQ(w->windowTitle(), "ELECTRONIC AMMETERS");
}

TEST_F(MainWindowTest, ResizeMovesTheParts)
{
    auto w = create();
    w->show();
    w->resize(700, 500);
    QApplication::processEvents();
    w->FormResize();
    // The old outer size: the inside below the menu bar and the old frame around it.
    const QSize inside = w->centralWidget()->size();
    const int outerHeight = inside.height() + kMainFrameHeight, outerWidth = inside.width() + kMainFrameWidth;
    EXPECT_EQ(w->DBGrid1->height(), outerHeight - w->Image1->height() - 5);
    EXPECT_EQ(w->DBGrid1->width(), kMainDesignedGridWidth + outerWidth - kMainDesignedWidth);
    EXPECT_EQ(w->Image1->x(), outerWidth - w->Image1->width() - 10);
    EXPECT_EQ(w->Label1->x(), w->DBGrid1->width() + 10);
    EXPECT_EQ(w->Label4->y(), w->DBGrid1->y() + w->DBGrid1->height() + 5);
    EXPECT_EQ(w->Image2->x(), w->Image1->x() - 32);
    EXPECT_LE(w->Image2->geometry().bottom(), inside.height() - 2) << "the marker stays inside the window";
}

TEST_F(MainWindowTest, OstatniEndsWithTheVersionThenKonec)
{
    auto w = create();
    const QList<QAction*> items = w->submenu("OSTATNI1")->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[items.size() - 2]->objectName(), "VERZEPROGRAMU1");
    EXPECT_EQ(items.back()->objectName(), "KONEC1");
    EXPECT_EQ(items.back()->text(), "T307");
}

TEST_F(MainWindowTest, VersionBox)
{
    auto w = create();
    w->item("VERZEPROGRAMU1")->trigger();
    EXPECT_EQ(dialogs.messages().last(), "Program version:\nT1207\n");
    // The box looks at Language on each click. The texts are not reloaded, so T1214 shows which
    // number was picked for language 2.
    ctx.config->Language = 2;
    w->item("VERZEPROGRAMU1")->trigger();
    EXPECT_EQ(dialogs.messages().last(), "TAVRAWIN 2000\nT1214\nMURVESKO\n");
    EXPECT_EQ(dialogs.shown().back().kind, mkInformation);
}

TEST_F(MainWindowTest, TheTimeItemsShowTheTimeWindows)
{
    auto w = create();
    Tsprcasu sprcasu(ctx);
    Tprozad1 prozad1(ctx);
    // The setter is replaced by a lambda that only returns 0, so the parts handed to it go
    // nowhere.
    prozad1.entry().setter = [](const DateTimeParts&) { return 0; };
    ctx.windows.sprcasu = &sprcasu;
    ctx.windows.prozad1 = &prozad1;

    w->item("SPRAVACASU1")->trigger();
    EXPECT_TRUE(sprcasu.isVisible());
    EXPECT_FALSE(sprcasu.isModal());

    // Starts on another page, so that finding ClockPage later proves the menu item switched to it.
    prozad1.Notebook1->setCurrentIndex(Tprozad1::PrimaryPage);
    bool shownModal = false;
    int page = -1;
    // Queued before the trigger, because the trigger blocks while the modal window is open. The
    // lambda runs in that window's event loop, and accept ends it.
    QTimer::singleShot(0, &prozad1, [&] {
        shownModal = prozad1.isVisible() && prozad1.isModal();
        page = prozad1.Notebook1->currentIndex();
        prozad1.accept();
    });
    w->item("CASPOCITACE1")->trigger();
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(page, Tprozad1::ClockPage);
    // ctx and the main window outlive these two local windows, so the pointers must not be left
    // behind.
    ctx.windows.sprcasu = nullptr;
    ctx.windows.prozad1 = nullptr;
}

TEST_F(MainWindowTest, TheAmmeterItemsRunTheirOperations)
{
    auto w = create();
    QStringList calls;
    auto& s = ctx.services;
    s.isDataFileOpen = [] { return true; };
    s.showCommunicationWindow = [&](const QString& c, const QString& l) { calls << c + " " + l; };
    s.readDeviceData = [&] { calls << "read"; };
    s.resetDevice = [&] { calls << "reset"; };
    s.startControlMeasurement = [&] { calls << "control"; };
    s.readDeviceParameters = [&] { calls << "parameters"; };
    s.visualiseDeviceData = [&] { calls << "visualise"; };
    s.setDeviceLcdStepping = [&] { calls << "stepping"; };
    // The graph window is closed before a read.
    EvaluationPart evaluation(ctx);
    // Shown first, as otherwise the check that the read hides it would pass without any work done.
    ctx.windows.visual1->show();
    w->item("CTENIZOXA1")->trigger();
    EXPECT_FALSE(ctx.windows.visual1->isVisible());
    // The reset asks for confirmation, so the answer has to be waiting before the item is
    // triggered.
    dialogs.answer(mrYes);
    w->item("RESETOXA1")->trigger();
    w->item("KONTROLNIMERENI1")->trigger();
    w->item("PARAMETRYOXA1")->trigger();
    w->item("VIZUALIZACEDAT1")->trigger();
    w->item("KROKOVATOXA1")->trigger();
    // Each item leaves two entries: first the communication window with its two texts, then the
    // operation. For the reset these are "T319 T320" and "reset", so the order within a pair is
    // checked too.
    EXPECT_EQ(calls, (QStringList{"T319 T359", "read", "T319 T320", "reset", "T319 T357", "control", "T319 T338",
                                  "parameters", "T319 T359", "visualise", "T319 T382", "stepping"}));
    EXPECT_EQ(w->Label2->text(), "T330 0");
}

} // namespace
