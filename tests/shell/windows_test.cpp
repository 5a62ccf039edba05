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
#include "reports/reports_part.h"
#include "reports/sdruzvyb1_window.h"
#include "shell/main_window.h"
#include "shell/md_dialog.h"
#include "shell/program_dialogs.h"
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
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QMenu>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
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
    ProgramWindows() : useDialogs(dialogs)
    {
        const QDir languages(testsupport::programDir());
        for (const QString& f : languages.entryList({QStringLiteral("*.txz")}))
            QFile::copy(languages.filePath(f), program.file(f));
        // A data folder as deep as a technician's, so that its paths take more than a line.
        const QString dataFolder = program.file(QStringLiteral("DATA/Rozvodna jih/Měření ampérmetry 2027/"));
        QDir().mkpath(dataFolder);
        {
            Tdataparam1 c(program.folder());
            c.DataFolder = dataFolder;
            c.DataFileName = QStringLiteral("STANICE.DB1");
            c.TechDatabaseFolder = tech.folder();
            c.Save();
        }
        testsupport::writeFile(dataFolder + QStringLiteral("STANICE.DB1"),
                               storetest::dataFileBytes({{kStation7, 2147483647}, {kStation12, 4321}, {kStation7, 2147483647}}));
        stationtest::writeInstalac(tech.file(QStringLiteral("INSTALAC.DBF")), "LDID/100", stationtest::someStations());

        ctx.programFolder = program.folder();
        Hlavni = std::make_unique<THlavni>(ctx, QStringList{});
        // The start tick is not part of these windows.
        Hlavni->FirstActivation = 0;
        Hlavni->Timer1->stop();
        MD = std::make_unique<TMD>(ctx);
        ctx.windows.MD = MD.get();
        sprcasu = std::make_unique<Tsprcasu>(ctx);
        ctx.windows.sprcasu = sprcasu.get();
        ident001 = std::make_unique<Tident001>(ctx);
        ctx.windows.ident001 = ident001.get();
        prozad1 = std::make_unique<Tprozad1>(ctx);
        ctx.windows.prozad1 = prozad1.get();
        uvod001 = std::make_unique<Tuvod001>(*ctx.indexStore);
        ctx.windows.uvod001 = uvod001.get();
        vistab = std::make_unique<Tvistab>(ctx);
        ctx.windows.vistab = vistab.get();
        opravy001 = std::make_unique<Topravy001>(ctx);
        ctx.windows.opravy001 = opravy001.get();
        ctx.windows.cekat01 = new Tcekat01(ctx, Hlavni.get());
        sdruzeni01 = std::make_unique<Tsdruzeni01>(ctx);
        ctx.windows.sdruzeni01 = sdruzeni01.get();
        sdruzvyb1 = std::make_unique<Tsdruzvyb1>(ctx);
        ctx.windows.sdruzvyb1 = sdruzvyb1.get();
        devicePart = std::make_unique<DevicePart>(ctx, Hlavni.get());
        evaluationPart = std::make_unique<EvaluationPart>(ctx);
        stationsPart = std::make_unique<StationsPart>(ctx, Hlavni.get());
        registerPart = std::make_unique<RegisterPart>(ctx);
        reportsPart = std::make_unique<ReportsPart>(ctx, Hlavni.get());
        shellPart = std::make_unique<ShellPart>(ctx, Hlavni.get());
        dataFileOperationsPart = std::make_unique<DataFileOperationsPart>(ctx);
        ctx.services.showDataFileWindow = [this](int mode) {
            uvod001->OperationMode = static_cast<std::uint8_t>(mode);
            uvod001->exec();
        };

        EXPECT_TRUE(ctx.indexStore->OpeningSteps());
        Hlavni->show();
        settle();
        dialogs.clear();
    }
    ~ProgramWindows() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->hide();
        ctx.quitRequested = true;
        dataFileOperationsPart.reset();
        shellPart.reset();
        reportsPart.reset();
        registerPart.reset();
        stationsPart.reset();
        evaluationPart.reset();
        devicePart.reset();
        ctx.services = {};
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    void trigger(const char* item) { Hlavni->item(QLatin1String(item))->trigger(); }
    // Sdruzeni, Vybrat, then the stations of the data file (7 and 12) with ">".
    void chooseStations()
    {
        trigger("Sdruzeni1");
        sdruzeni01->Button1Click();
        for (const QString& town : {QStringLiteral("Hodonín"), QStringLiteral("Cheb")})
            for (int r = 0; r < sdruzeni01->DBGrid2->rowCount(); ++r)
                if (sdruzeni01->DBGrid2->item(r, 1) && sdruzeni01->DBGrid2->item(r, 1)->text() == town) {
                    sdruzeni01->DBGrid2->setCurrentCell(r, 0);
                    sdruzeni01->DBGrid2DblClick();
                    break;
                }
        EXPECT_EQ(sdruzeni01->ChosenStationCount(), 2);
    }
    void serviceMode()
    {
        ctx.serviceMode = 1;
        Hlavni->ApplyServiceMode();
        settle();
    }

    // The faults of one window: its controls at its size and, when it can grow, half
    // again as large; its menus against the main window's menu font.
    QStringList faultsOf(QWidget& w)
    {
        settle();
        const QString name = w.objectName();
        checked << name;
        QStringList faults;
        for (const QString& f : windowcheck::LayoutFaults(w))
            faults << name + QStringLiteral(" at ") + QString::number(w.width()) + QLatin1Char('x')
                    + QString::number(w.height()) + QStringLiteral(": ") + f;
        const QFontInfo menuFont(Hlavni->menuBar()->font());
        for (QMenuBar* bar : w.findChildren<QMenuBar*>()) {
            QList<QWidget*> menus{bar};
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
        const bool fixed = w.minimumSize() == w.maximumSize();
        if (!fixed) {
            const QSize designed = w.size();
            w.resize(designed.width() * 3 / 2, designed.height() * 3 / 2);
            settle();
            for (const QString& f : windowcheck::LayoutFaults(w))
                faults << name + QStringLiteral(" enlarged to ") + QString::number(w.width()) + QLatin1Char('x')
                        + QString::number(w.height()) + QStringLiteral(": ") + f;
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
        QSet<QWidget*> before, done;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        QStringList faults;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || done.contains(m) || before.contains(m))
                return;
            done.insert(m);
            faults += faultsOf(*m);
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        });
        poll.start();
        open();
        poll.stop();
        settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (!before.contains(w) || names.contains(w->objectName())) && !done.contains(w)) {
                faults += faultsOf(*w);
                done.insert(w);
            }
        return faults;
    }

    TempFolder program, tech;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs useDialogs;
    AppContext ctx;
    QStringList checked;
    std::unique_ptr<THlavni> Hlavni;
    std::unique_ptr<TMD> MD;
    std::unique_ptr<Tsprcasu> sprcasu;
    std::unique_ptr<Tident001> ident001;
    std::unique_ptr<Tprozad1> prozad1;
    std::unique_ptr<Tuvod001> uvod001;
    std::unique_ptr<Tvistab> vistab;
    std::unique_ptr<Topravy001> opravy001;
    std::unique_ptr<Tsdruzeni01> sdruzeni01;
    std::unique_ptr<Tsdruzvyb1> sdruzvyb1;
    std::unique_ptr<DevicePart> devicePart;
    std::unique_ptr<EvaluationPart> evaluationPart;
    std::unique_ptr<StationsPart> stationsPart;
    std::unique_ptr<RegisterPart> registerPart;
    std::unique_ptr<ReportsPart> reportsPart;
    std::unique_ptr<ShellPart> shellPart;
    std::unique_ptr<DataFileOperationsPart> dataFileOperationsPart;
};

// How a user comes to a window, and the windows it shows.
struct Opening {
    const char* name;
    std::function<void(ProgramWindows&)> open;
    QStringList windows; // object names of the windows checked
};

void dataFileWindow(ProgramWindows& t, int mode, int selection)
{
    t.uvod001->OperationMode = std::uint8_t(mode);
    t.uvod001->RecordSelection = std::uint8_t(selection);
}

const Opening kOpenings[] = {
    {"MainWindow", [](ProgramWindows&) {}, {"Hlavni"}},
    {"MainWindowInServiceMode", [](ProgramWindows& t) { t.serviceMode(); }, {"Hlavni"}},
    {"MessageWindow",
     [](ProgramWindows& t) {
         t.MD->Show(QStringLiteral("Soubor dat neobsahuje žádné záznamy, index je prázdný !\nZkuste soubor dat "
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
         dataFileWindow(t, 2, 0);
         t.uvod001->show();
         t.uvod001->BitBtn1Click();
     },
     {"uvod001"}},
    {"ImportDone",
     [](ProgramWindows& t) {
         dataFileWindow(t, 2, 0);
         t.uvod001->show();
         t.uvod001->BitBtn1Click();
         t.uvod001->hide();
         dataFileWindow(t, 3, 0);
         t.dialogs.answer(platform::mrNo).answer(platform::mrNo).answer(platform::mrNo);
         t.uvod001->show();
         t.uvod001->BitBtn1Click();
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
         t.serviceMode();
         t.chooseStations();
     },
     {"sdruzeni01"}},
    {"StationEvaluation",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.chooseStations();
         t.sdruzeni01->PopupMenu1->findChild<QAction*>(QStringLiteral("Listovani1"))->trigger();
         t.sdruzeni01->hide();
     },
     {"visual2"}},
    {"LastStateReport",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.chooseStations();
         t.sdruzeni01->hide();
         t.trigger("Poslednistav1");
     },
     {"poslstav01"}},
    {"MaximumReport",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.chooseStations();
         t.sdruzeni01->hide();
         t.sdruzeni01->PopupMenu1->findChild<QAction*>(QStringLiteral("Maximum1"))->trigger();
     },
     {"poslstav01"}},
    {"ReportPreDialog",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.chooseStations();
         t.sdruzeni01->hide();
         t.sdruzeni01->PopupMenu1->findChild<QAction*>(QStringLiteral("Sumaprum1"))->trigger();
     },
     {"sdruzvyb1"}},
    {"DataFileList",
     [](ProgramWindows& t) {
         t.serviceMode();
         t.trigger("Sdruzeni1");
         t.sdruzeni01->hide();
         t.sdruzeni01->Button3Click();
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

class EveryWindow : public ProgramWindows, public ::testing::WithParamInterface<int> {};

TEST_P(EveryWindow, ShowsEveryControlAndTextWhole)
{
    const Opening& o = kOpenings[GetParam()];
    const QStringList faults = faultsOfWindowsOpenedBy([&] { o.open(*this); }, o.windows);
    for (const QString& name : o.windows)
        EXPECT_TRUE(checked.contains(name)) << name.toStdString() << " was not shown; shown: "
                                            << checked.join(QLatin1Char(' ')).toStdString() << "; messages: "
                                            << dialogs.messages().join(QLatin1Char('|')).toStdString()
                                            << "; unexpected: " << dialogs.unexpected().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Program, EveryWindow, ::testing::Range(0, int(std::size(kOpenings))),
                         [](const ::testing::TestParamInfo<int>& info) { return kOpenings[info.param].name; });

} // namespace

namespace {

TEST_F(ProgramWindows, TheMainGridWidensWithTheWindowAndShowsItsColumnsWhole)
{
    THlavni& w = *Hlavni;
    const int grid = w.DBGrid1->width(), window = w.width();
    int columns = 0;
    for (int c = 0; c < 3; ++c)
        columns += w.DBGrid1->columnWidth(c);
    EXPECT_LE(columns, w.DBGrid1->viewport()->width()) << "the designed size shows the three columns";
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
    ProgramDialogs programDialogs(ctx);
    platform::ScopedDialogs useProgramDialogs(programDialogs);
    QStringList modals;
    int page = -1;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m)
            return;
        modals << m->objectName();
        if (m == MD.get())
            modals << MD->Memo1->toPlainText().trimmed();
        if (m == ident001.get())
            page = ident001->currentPage();
        qobject_cast<QDialog*>(m)->reject();
    });
    poll.start();
    trigger("PROHLIZENI1");
    poll.stop();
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
    std::unique_ptr<RebuildProgress> progress;
    struct OnTop {
        const char* what;
        std::function<QWidget*()> show;   // shows it, returns it
        std::function<void()> close;      // as the program ends it
    };
    const OnTop windowsOnTop[] = {
        {"the start picture", [this]() -> QWidget* { return Hlavni->obraz1; },
         [this] { Hlavni->obraz1->close(); }},
        {"the rebuild's progress",
         [&]() -> QWidget* {
             // A window is open under it, as the data-file window is when a chosen file is rebuilt.
             sprcasu->show();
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
             ctx.windows.MD = nullptr;
             ShowMessageBox(QStringLiteral("Chyba konfigurace"), platform::mkError, platform::mbOK);
             ctx.windows.MD = MD.get();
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
                seen << (onTop && onTop->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
                qobject_cast<QDialog*>(m)->reject();
            });
            poll.start();
            a.ask();
            poll.stop();
            settle();
            EXPECT_EQ(seen, QStringList{QStringLiteral("hidden")}) << a.what;
            ASSERT_TRUE(onTop) << a.what;
            EXPECT_TRUE(onTop->isVisible()) << a.what << ": back when it is gone";
        }

        // A message over another window of the program: back only when both are gone.
        prozad1->show();
        settle();
        EXPECT_FALSE(onTop->isVisible());
        QTimer::singleShot(50, MD.get(), [this] { MD->reject(); });
        ShowMessageBox(QStringLiteral("Zpráva"), platform::mkInformation, platform::mbOK);
        settle();
        EXPECT_FALSE(onTop->isVisible()) << "the PC time window is still shown";
        prozad1->hide();
        settle();
        EXPECT_TRUE(onTop->isVisible());

        // The program ends it while a message is up: it stays closed and frees itself.
        QTimer::singleShot(50, MD.get(), [&] {
            top.close();
            MD->reject();
        });
        ShowMessageBox(QStringLiteral("Zpráva"), platform::mkInformation, platform::mbOK);
        QTRY_VERIFY_WITH_TIMEOUT(!onTop, 5000);
        sprcasu->hide();
        settle();
    }
}

} // namespace
