/*
 * Builds the main window, owns the configuration, the data file, the link file and the index
 * store, and turns menu items, speed buttons and grid keys into commands. The constructor makes
 * the widgets; FormCreate then loads configuration and texts, creates the data store and publishes
 * it with its services in the shared AppContext, where the commands find it. The first activation
 * starts a timer whose tick runs the rest of the start-up. Changes of size, path or speed-button
 * panel end in FormResize, which leaves the arithmetic to FormResizeLayout. Closing saves the
 * configuration once.
 */
#include "shell/main_window.h"

#include "core/app_context.h"
#include "platform/log.h"
#include "core/calendar.h"
#include "core/command_line.h"
#include "core/configuration.h"
#include "core/qt_translation.h"
#include "shell/device_menu.h"
#include "core/language_texts.h"
#include "core/menu_table.h"
#include "device/prozad1_window.h"
#include "device/sprcasu_window.h"
#include "evaluation/opravy001_window.h"
#include "evaluation/vistab_window.h"
#include "evaluation/visual1_window.h"
#include "reports/sdruzvyb1_window.h"
#include "stations/sdruzeni01_window.h"
#include "store/ident001_window.h"
#include "store/spojsoub_window.h"
#include "store/uvod001_window.h"
#include "shell/main_commands.h"
#include "shell/main_layout.h"
#include "shell/panel_commands.h"
#include "shell/password_dialog.h"
#include "core/message_box.h"
#include "core/store_hold.h"
#include "shell/pictures.h"
#include "shell/progress_window.h"
#include "shell/start_picture_window.h"
#include "shell/start_tick.h"
#include "store/data_file.h"
#include "store/link_file.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

// The menu as designed (core/menu_table.h). Items with a caption text come in
// the order of their texts, 254 onwards.
constexpr MenuEntry kMenu[] = {
    {"KOMUNIKACE1", "", "KO&MUNIKACE", true},
    {"OXA1", "KOMUNIKACE1", "&OXA", true},
    {"CTENIZOXA1", "OXA1", "CTENI Z OXA", false},
    {"RESETOXA1", "OXA1", "RESET OXA", false},
    {"KONTROLNIMERENI1", "OXA1", "KONTROLNI MERENI", false},
    {"PARAMETRYOXA1", "OXA1", "PARAMETRY OXA", false},
    {"VIZUALIZACEDAT1", "OXA1", "VIZUALIZACE DAT", false},
    {"KROKOVATOXA1", "OXA1", "KROKOVAT LCD", false},
    {"CTECKA1", "KOMUNIKACE1", "&CTECKA", true},
    {"CTENIZECTECKY1", "CTECKA1", "CTENI ZE CTECKY", false},
    {"PARAMETRY1", "CTECKA1", "PARAMETRY", true},
    {"PRECIST1", "PARAMETRY1", "PRECIST", false},
    {"NASTAVIT1", "PARAMETRY1", "NASTAVIT", false},
    {"SMAZANIDAT1", "CTECKA1", "SMAZANI DAT", false},
    {"ITRON1", "KOMUNIKACE1", "&ITRON", true},
    {"NACTENIDAT1", "ITRON1", "NACTENI DAT", false},
    {"DATABAZE1", "", "&DATABAZE", true},
    {"DATA1", "DATABAZE1", "DATA", true},
    {"NACATENI1", "DATA1", "GRAF", false},
    {"SOUBORDAT1", "DATA1", "SOUBOR DAT", false},
    {"ZMENAIDENTIFIKACE1", "DATA1", "ZMENA IDENTIFIKACE", false},
    {"PREINDEXOVAT1", "DATA1", "PREINDEXOVAT", false},
    {"VYMAZATVYRAZENE1", "DATA1", "VYMAZAT VYRAZENE", false},
    {"IDENTIFIKACE1", "DATABAZE1", "IDENTIFIKACE", true},
    {"ZADANIOPRAVA1", "IDENTIFIKACE1", "ZADANI,OPRAVA", false},
    {"PROHLIZENI1", "IDENTIFIKACE1", "PROHLIZENI", false},
    {"SDRUZIT1", "IDENTIFIKACE1", "SDRUZIT", false},
    {"SMAZATVYRAZENE1", "IDENTIFIKACE1", "ODSTRANIT SMAZANE", false},
    {"PREVODDOTVARUTXT1", "DATABAZE1", "PREVOD DO TVARU TXT", true},
    {"VSECHNYZAZNAMY1", "PREVODDOTVARUTXT1", "VSECHNY ZAZNAMY", false},
    {"JENOZNACENE1", "PREVODDOTVARUTXT1", "JEN OZNACENE", false},
    {"EXPORTDAT1", "DATABAZE1", "EXPORT DAT", true},
    {"VSECHNYZAZNAMY2", "EXPORTDAT1", "VSECHNY ZAZNAMY", false},
    {"JENOZNACENE2", "EXPORTDAT1", "JEN OZNACENE", false},
    {"IDENTIFIKACI1", "EXPORTDAT1", "IDENTIFIKACI", false},
    {"IMPORTDAT1", "DATABAZE1", "IMPORT DAT", false},
    {"DOPLNKOVEFUNKCE1", "", "DOPLNKOVE FUNKCE", true},
    {"Poslednistav1", "DOPLNKOVEFUNKCE1", "Posledni stav", false},
    {"Sdruzeni1", "DOPLNKOVEFUNKCE1", "Sdruzeni", false},
    {"Vyberidentifikace1", "DOPLNKOVEFUNKCE1", "Vyber identifikace", false},
    {"Techickaevidence1", "DOPLNKOVEFUNKCE1", "Techicka evidence", false},
    {"Listovani1", "DOPLNKOVEFUNKCE1", "Listovani", false},
    {"Maxima11", "DOPLNKOVEFUNKCE1", "Maxima1", false},
    {"Mapa1", "DOPLNKOVEFUNKCE1", "Mapa", true},
    {"Zobrazit1", "Mapa1", "Zobrazit", false},
    {"DALSIFUNKCE1", "", "DALSI FUNKCE", true},
    {"Technickaevidence1", "DALSIFUNKCE1", "Technicka evidence", false},
    {"OSTATNI1", "", "&OSTATNI", true},
    {"SPRAVACASU1", "OSTATNI1", "SPRAVA CASU", false},
    {"CASPOCITACE1", "OSTATNI1", "CAS POCITACE", false},
    {"PARAMETRY2", "OSTATNI1", "PARAMETRY", false},
    {"NASTAVENITISKARNY1", "OSTATNI1", "NASTAVENI TISKARNY", false},
    {"SERVISNIFUNKCE1", "OSTATNI1", "SERVISNI FUNKCE", false},
    {"KONEC1", "OSTATNI1", "&KONEC", false},
    // Items without a caption text in the run above.
    {"PRIPOJDATOVYSOUBOR1", "DALSIFUNKCE1", "PRIPOJ DATOVY SOUBOR", false},
    {"VERZEPROGRAMU1", "OSTATNI1", "VERZE PROGRAMU", false},
};
// Entry i takes text 254 + i: CTENIZOXA1 is entry 2 and gets 256, KONEC1 is entry 53 and gets 307.
// An entry inserted or moved within the run shifts the captions after it, and other code names
// some of these texts by number, such as 272 for NACATENI1.
constexpr int kCaptionRunCount = 54; // texts 254..307 caption the first 54 entries of kMenu

// Items hidden (and some disabled) as designed; only the service mode shows and enables them.
constexpr const char* kHiddenItems[] = {"ITRON1",         "SMAZATVYRAZENE1",     "DOPLNKOVEFUNKCE1",
                                        "DALSIFUNKCE1",   "PRIPOJDATOVYSOUBOR1", "SERVISNIFUNKCE1"};
// Each of these is in kHiddenItems too. The names in both lists must match kMenu exactly, because
// what the lookup in items_ gives is used without a null check.
constexpr const char* kDisabledItems[] = {"SMAZATVYRAZENE1", "DOPLNKOVEFUNKCE1", "PRIPOJDATOVYSOUBOR1"};

// The handler of each menu item that has one.
struct ItemHandler {
    const char* name;
    void (THlavni::*handler)();
};

// Holds the entries of kMenu that are commands; those flagged true there are submenus and have no
// handler. A name here must be one from kMenu, since connectHandlers looks it up among the built
// items.
constexpr ItemHandler kHandlers[] = {
    {"CTENIZOXA1", &THlavni::CTENIZOXA1Click},
    {"RESETOXA1", &THlavni::RESETOXA1Click},
    {"KONTROLNIMERENI1", &THlavni::KONTROLNIMERENI1Click},
    {"PARAMETRYOXA1", &THlavni::PARAMETRYOXA1Click},
    {"VIZUALIZACEDAT1", &THlavni::VIZUALIZACEDAT1Click},
    {"KROKOVATOXA1", &THlavni::KROKOVATOXA1Click},
    {"CTENIZECTECKY1", &THlavni::CTENIZECTECKY1Click},
    {"PRECIST1", &THlavni::PRECIST1Click},
    {"NASTAVIT1", &THlavni::NASTAVIT1Click},
    {"SMAZANIDAT1", &THlavni::SMAZANIDAT1Click},
    {"NACTENIDAT1", &THlavni::NACTENIDAT1Click},
    {"NACATENI1", &THlavni::NACATENI1Click},
    {"SOUBORDAT1", &THlavni::SOUBORDAT1Click},
    {"ZMENAIDENTIFIKACE1", &THlavni::ZMENAIDENTIFIKACE1Click},
    {"PREINDEXOVAT1", &THlavni::PREINDEXOVAT1Click},
    {"VYMAZATVYRAZENE1", &THlavni::VYMAZATVYRAZENE1Click},
    {"ZADANIOPRAVA1", &THlavni::ZADANIOPRAVA1Click},
    {"PROHLIZENI1", &THlavni::PROHLIZENI1Click},
    {"SDRUZIT1", &THlavni::SDRUZIT1Click},
    {"SMAZATVYRAZENE1", &THlavni::SMAZATVYRAZENE1Click},
    {"VSECHNYZAZNAMY1", &THlavni::VSECHNYZAZNAMY1Click},
    {"JENOZNACENE1", &THlavni::JENOZNACENE1Click},
    {"VSECHNYZAZNAMY2", &THlavni::VSECHNYZAZNAMY2Click},
    {"JENOZNACENE2", &THlavni::JENOZNACENE2Click},
    {"IDENTIFIKACI1", &THlavni::IDENTIFIKACI1Click},
    {"IMPORTDAT1", &THlavni::IMPORTDAT1Click},
    {"Poslednistav1", &THlavni::Poslednistav1Click},
    {"Sdruzeni1", &THlavni::Sdruzeni1Click},
    {"Vyberidentifikace1", &THlavni::Vyberidentifikace1Click},
    {"Techickaevidence1", &THlavni::Techickaevidence1Click},
    {"Listovani1", &THlavni::Listovani1Click},
    {"Maxima11", &THlavni::Maxima11Click},
    {"Zobrazit1", &THlavni::Zobrazit1Click},
    {"Technickaevidence1", &THlavni::Technickaevidence1Click},
    {"PRIPOJDATOVYSOUBOR1", &THlavni::PRIPOJDATOVYSOUBOR1Click},
    {"SPRAVACASU1", &THlavni::SPRAVACASU1Click},
    {"CASPOCITACE1", &THlavni::CASPOCITACE1Click},
    {"PARAMETRY2", &THlavni::PARAMETRY2Click},
    {"NASTAVENITISKARNY1", &THlavni::NASTAVENITISKARNY1Click},
    {"SERVISNIFUNKCE1", &THlavni::SERVISNIFUNKCE1Click},
    {"VERZEPROGRAMU1", &THlavni::VERZEPROGRAMU1Click},
    {"KONEC1", &THlavni::KONEC1Click},
};

// The design of the window (outer size 549 x 320).
constexpr int kGridWidth = kMainDesignedGridWidth;

// No layout manages these labels, so the label takes the pixmap's size here; FormResize later
// reads that geometry to place the pictures.
QLabel* pictureLabel(QWidget* parent, const char* name, const QPixmap& pm)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setPixmap(pm);
    l->resize(pm.size());
    return l;
}

// Placed by hand as well. Label1 and Label2 need adjustSize again whenever their text changes,
// because FormResize moves them without resizing them.
QLabel* textLabel(QWidget* parent, const char* name, const QString& text, QPoint at)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(at);
    l->adjustSize();
    return l;
}

} // namespace

// The menu, the widgets and the timer all exist before FormCreate runs as the last step, because
// FormCreate reaches them through the texts, the service mode and the layout.
THlavni::THlavni(AppContext& ctx, const QStringList& arguments) : ctx_(ctx)
{
    setObjectName(QStringLiteral("Hlavni"));
    setWindowTitle(QStringLiteral("ELEKTRONICKE AMPERMETRY OXA"));
    ctx_.windows.Hlavni = this;

    auto* client = new QWidget(this);
    setCentralWidget(client);
    buildMenu();

    DBGrid1 = new QTableView(client);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(0, 0, kGridWidth, 200);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->verticalHeader()->hide();

    Label1 = textLabel(client, "Label1", QStringLiteral("Identifikaci : 0"), {kGridWidth + 10, 12});
    Label2 = textLabel(client, "Label2", QStringLiteral("Zaznamu : 0"), {kGridWidth + 10, 36});
    Label4 = textLabel(client, "Label4", QString(), {4, 205});
    // With wrapping on, heightForWidth tells how high the path becomes in a given width, which
    // FormResize passes on to the layout rules.
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label5 = textLabel(client, "Label5", QStringLiteral("Cekejte..."), {120, 90});
    Label5->hide();
    Label3 = textLabel(client, "Label3", QString(), {kGridWidth + 10, 70});
    Bevel1 = new QFrame(client);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Raised);
    Bevel1->setGeometry(kGridWidth + 6, 66, 160, 30);

    Image1 = pictureLabel(client, "Image1", LanguageLogo(0));
    Image3 = pictureLabel(client, "Image3", LanguageLogo(1));
    Image4 = pictureLabel(client, "Image4", LanguageLogo(2));
    Image3->hide();
    Image4->hide();
    Image2 = pictureLabel(client, "Image2", CommandLineMarker());

    // The speed-button panel, shown in the service mode only; its "Napln" is hidden
    // within it as designed, and shown in the service mode too.
    Panel1 = new QWidget(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    const struct {
        const char* caption;
        QPushButton** button;
        void (THlavni::*handler)();
    } speedButtons[] = {
        {"Najit v.c.", &SpeedButton1, &THlavni::SpeedButton1Click}, {"Tisk", &SpeedButton2, &THlavni::SpeedButton2Click},
        {"Napln", &SpeedButton3, &THlavni::SpeedButton3Click},      {"Stanice", &SpeedButton4, &THlavni::SpeedButton4Click},
        {"Trafo", &SpeedButton5, &THlavni::SpeedButton5Click},      {"Editace", &SpeedButton6, &THlavni::SpeedButton6Click},
        {"File", &SpeedButton7, &THlavni::SpeedButton7Click},
    };
    // Buttons 70 wide at a step of 72: the first lies at 2, the seventh at 434, and x ends at 506,
    // which becomes the panel's width.
    int x = 2;
    for (int i = 0; i < 7; ++i) {
        auto* b = new QPushButton(QLatin1String(speedButtons[i].caption), Panel1);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setAutoDefault(false);
        // A click does not take the focus from the grid, so keys typed afterwards still reach
        // eventFilter.
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(x, 2, 70, 24);
        x += 72;
        *speedButtons[i].button = b;
        // Copied out of the table because the lambda outlives speedButtons, which is local to the
        // constructor.
        const auto handler = speedButtons[i].handler;
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    }
    SpeedButton3->hide();
    Panel1->setGeometry(0, 0, x, 28);
    Panel1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &THlavni::Timer1Timer);

    connectHandlers();
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    // A replaceable hook; Poslednistav1Click calls it through CallIfSet, so an empty one is simply
    // silent.
    Beep = [] { QApplication::beep(); };

    // A widget that is not shown yet gets its resize event only when it is shown, so FormCreate
    // calls FormResize itself.
    resize(549, 320);
    FormCreate(arguments);
}

// Takes back what the window put into the shared context, and only where the context still points
// to this window's own objects, so that entries made by another window stay.
THlavni::~THlavni()
{
    // The model comes from indexStore_, a member that is destroyed before the base class deletes
    // the child widgets, so the view lets go of it first.
    DBGrid1->setModel(nullptr);
    if (ctx_.windows.Hlavni == this)
        ctx_.windows.Hlavni = nullptr;
    if (ctx_.config == config_.get())
        ctx_.config = nullptr;
    if (ctx_.indexStore == indexStore_.get()) {
        // These functions capture this and read members that are about to be destroyed. Once
        // emptied, they make callers answer as with no data file.
        AppServices& s = ctx_.services;
        s.isDataFileOpen = {};
        s.dataFileStatus = {};
        s.recordCount = {};
        s.indexRowCount = {};
        s.findIdentification = {};
        s.openCurrentIdentificationForGraph = {};
        ctx_.indexStore = nullptr;
        ctx_.dataFile = nullptr;
        ctx_.linkFile = nullptr;
    }
}

void THlavni::buildMenu()
{
    // items_ holds the submenus' actions next to the commands', which is why ITRON1 and
    // DOPLNKOVEFUNKCE1 can be hidden through it below.
    BuiltMenu built = BuildMenuBar(*menuBar(), kMenu);
    items_ = std::move(built.items);
    submenus_ = std::move(built.submenus);
    for (const char* name : kHiddenItems)
        items_.value(QLatin1String(name))->setVisible(false);
    for (const char* name : kDisabledItems)
        items_.value(QLatin1String(name))->setEnabled(false);
    // The version item comes before KONEC, as designed; the table lists it last only
    // because its caption text lies outside the run of 254..307.
    submenus_.value(QStringLiteral("OSTATNI1"))->insertAction(item(QStringLiteral("KONEC1")), item(QStringLiteral("VERZEPROGRAMU1")));
}

void THlavni::connectHandlers()
{
    for (const ItemHandler& h : kHandlers) {
        QAction* a = item(QLatin1String(h.name));
        const auto handler = h.handler;
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
}

// Gives nullptr for a name the menu does not have; callers here pass names from kMenu and do not
// check.
QAction* THlavni::item(const QString& name) const { return items_.value(name); }
QMenu* THlavni::submenu(const QString& name) const { return submenus_.value(name); }

// The order counts: the configuration supplies the language and the data file's place, the texts
// must be loaded before captions are set, and the data store must be in ctx_ before the evaluation
// window is created with it. When the texts cannot be loaded the creation stops early: config_
// exists then, but indexStore_ and the files stay null.
void THlavni::FormCreate(const QStringList& arguments)
{
    ctx_.serviceMode = 0;
    // A folder set before the window was created is kept.
    if (ctx_.programFolder.isEmpty())
        ctx_.programFolder = ResolveProgramFolder(QCoreApplication::applicationFilePath(),
                                                  qEnvironmentVariable(kProgramFolderVariable));

    config_ = std::make_unique<Tdataparam1>(ctx_.programFolder);
    ctx_.config = config_.get();
    config_->Load();
    // The values 0 to 2 each have a logo; a stored 3 or more falls back to 0 before the language
    // is used to find a text file.
    if (config_->Language > 2)
        config_->Language = 0;

    if (LoadLanguageTexts(ctx_.programFolder, config_->Language) != LanguageLoad::Loaded) {
        creationFailed_ = true;
        // Besides stopping the later start steps, this lets closeEvent through without asking
        // StoreHold.
        ctx_.quitRequested = true;
        return;
    }
    InstallQtTranslation(config_->Language, ctx_.programFolder);

    obraz1 = new Tobraz1(config_->Language, this);
    obraz1->show();
    // Painted at once, because the rest of the creation runs before control returns to the event
    // loop.
    obraz1->repaint();

    // Arms FormActivate, which starts Timer1 and clears this again.
    FirstActivation = 1;

    createDataStore();

    ctx_.windows.visual1 = new Tvisual1(ctx_, this);
    ctx_.windows.visual1->InitEvaluationWindow();

    ctx_.commandLine = ParseCommandLine(arguments);
    platform::logLine(QStringLiteral("Start: command-line option %1").arg(DescribeCommandLine(ctx_.commandLine)));
    Image2->setVisible(ctx_.commandLine.image2Visible);

    Label3->hide();
    Bevel1->hide();

    ApplyMainWindowTexts();
    FormResize();
}

// Runs at creation and after every successful language reload, so whatever this window takes from
// the texts is set here, and a repeat must do no harm. PRIPOJDATOVYSOUBOR1 lies outside the
// caption run and keeps its caption from kMenu.
void THlavni::ApplyMainWindowTexts()
{
    setWindowTitle(lt(250));
    for (int i = 0; i < kCaptionRunCount; ++i)
        items_.value(QLatin1String(kMenu[i].name))->setText(ltSeq(254, 54, i));
    item(QStringLiteral("VERZEPROGRAMU1"))->setText(lt(1215));
    Label5->setText(lt(311));
    Label5->adjustSize();

    // Slots 0 to 5 take texts 165 to 170 and slot 6 takes 164, each cut to three characters.
    for (int i = 0; i < 6; ++i)
        WeekdayNames[size_t(i)] = ltSeq(165, 6, i).left(3);
    WeekdayNames[6] = lt(164).left(3);

    const int language = ctx_.config ? ctx_.config->Language : 0;
    QLabel* const logos[] = {Image1, Image3, Image4};
    // Any value but 1 and 2 shows the first logo. The choice follows the configuration, not the
    // language handed to ReloadLanguageTexts.
    const int shown = language == 1 ? 1 : language == 2 ? 2 : 0;
    for (int i = 0; i < 3; ++i) {
        logos[i]->setVisible(i == shown);
        logos[i]->setEnabled(i == shown);
    }

    if (indexStore_)
        indexStore_->ApplyTexts();

    // Both counts go back to 0 with the new wording; ShowCounts writes the real numbers.
    setCountLabels(lt(329) + QStringLiteral(" 0"), lt(330) + QStringLiteral(" 0"));
    ApplyServiceMode();
}

// Brings menu, panel and grid in line with ctx_.serviceMode, where only the value 1 means on. It
// may be called when nothing has changed, as after a password dialog that left the mode alone.
void THlavni::ApplyServiceMode()
{
    const bool on = ctx_.serviceMode == 1;
    for (const char* name : kHiddenItems)
        items_.value(QLatin1String(name))->setVisible(on);
    for (const char* name : kDisabledItems)
        items_.value(QLatin1String(name))->setEnabled(on);
    Panel1->setVisible(on);
    SpeedButton3->setVisible(on);
    // The panel lies above the grid: the grid and the labels beside it move below it
    // while it is shown.
    const int down = (on ? Panel1->height() : 0) - DBGrid1->y();
    // Measured from where the grid stands now, so a repeat moves nothing: with a panel height of
    // 28 and the grid at 0, down is 28, the next call gives 0, and switching off gives -28.
    // FormResize then fits the grid's height to its new top.
    if (down != 0) {
        for (QWidget* part : std::initializer_list<QWidget*>{DBGrid1, Label1, Label2, Label3, Bevel1})
            part->move(part->x(), part->y() + down);
        FormResize();
    }
}

// Touches the windows only after the new texts are loaded. The main window comes first, then the
// other windows take their texts, and alsoApply runs last, so it can rely on everything before it.
void THlavni::ReloadLanguageTexts(std::uint8_t language, const std::function<void()>& alsoApply)
{
    const int configured = ctx_.config ? ctx_.config->Language : language;
    const LanguageLoad r = ReloadLanguageTextsFromFile(ctx_.programFolder, language, configured);
    if (r == LanguageLoad::Loaded)
        InstallQtTranslation(language, ctx_.programFolder);
    if (r == LanguageLoad::Unfit) {
        // The configuration is not saved: it would name the unfit file again.
        ctx_.quitRequested = true;
        // exit ends the event loop without closing the window, so closeEvent and the save in
        // FormClose are not reached this way.
        QCoreApplication::exit(1);
        return;
    }
    // Any other failed load leaves the windows untouched, and alsoApply is not called.
    if (r != LanguageLoad::Loaded)
        return;
    ApplyMainWindowTexts();
    const AppWindows& w = ctx_.windows;
    // A window that has not been created is null here and is passed over.
    if (w.uvod001)
        w.uvod001->ApplyDataFileFormTexts();
    if (w.vistab)
        w.vistab->LoadMeasuredValuesTableTexts();
    if (w.visual1)
        w.visual1->LoadEvaluationWindowTexts();
    if (w.prozad1)
        w.prozad1->LoadDeviceEntryTexts();
    if (w.sprcasu)
        w.sprcasu->LoadTimeManagementTexts();
    if (alsoApply)
        alsoApply();
}

void THlavni::SPRAVACASU1Click()
{
    // The window is shown without blocking this one; raise and activateWindow bring it to the
    // front when it is already open behind others.
    if (Tsprcasu* w = ctx_.windows.sprcasu) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void THlavni::CASPOCITACE1Click()
{
    if (Tprozad1* w = ctx_.windows.prozad1)
        w->ShowModalPage(Tprozad1::ClockPage);
}

// All device items come through here. The item tells RunDeviceMenuItem what to run, and the hooks
// let it close the graph and refresh the two counts without knowing this window.
void THlavni::deviceItem(DeviceMenuItem item)
{
    DeviceMenuHooks hooks;
    hooks.closeGraph = [this] { CallIfSet(ctx_.services.closeGraph); };
    hooks.showCounts = [this] { ShowCounts(); };
    RunDeviceMenuItem(ctx_, item, hooks);
}

void THlavni::CTENIZOXA1Click() { deviceItem(DeviceMenuItem::ReadData); }
void THlavni::RESETOXA1Click() { deviceItem(DeviceMenuItem::Reset); }
void THlavni::KONTROLNIMERENI1Click() { deviceItem(DeviceMenuItem::ControlMeasurement); }
void THlavni::PARAMETRYOXA1Click() { deviceItem(DeviceMenuItem::Parameters); }
void THlavni::VIZUALIZACEDAT1Click() { deviceItem(DeviceMenuItem::Visualise); }
void THlavni::KROKOVATOXA1Click() { deviceItem(DeviceMenuItem::LcdStepping); }
void THlavni::CTENIZECTECKY1Click() { deviceItem(DeviceMenuItem::ReaderReadData); }
void THlavni::PRECIST1Click() { deviceItem(DeviceMenuItem::ReaderReadParameters); }
void THlavni::NASTAVIT1Click() { deviceItem(DeviceMenuItem::ReaderSetParameters); }
void THlavni::SMAZANIDAT1Click() { deviceItem(DeviceMenuItem::ReaderErase); }
void THlavni::NACTENIDAT1Click() { deviceItem(DeviceMenuItem::ItronImport); }

void THlavni::NACATENI1Click() { RunGraphCommand(ctx_); }

void THlavni::SOUBORDAT1Click() { indexStore_->SOUBORDAT1Click(); }

void THlavni::ZMENAIDENTIFIKACE1Click() { RunRenameIdentificationCommand(ctx_, selectedIdentification()); }

void THlavni::PREINDEXOVAT1Click()
{
    // The callback brings up the data-file window in mode 0, the same mode the graph command uses,
    // so the index store need not know that window.
    indexStore_->PREINDEXOVAT1Click([this] {
        if (ctx_.services.showDataFileWindow)
            ctx_.services.showDataFileWindow(0);
    });
}

// The mode follows the menu: 1 from the items under PREVODDOTVARUTXT1, 2 from those under
// EXPORTDAT1, 3 from IMPORTDAT1 and 4 from VYMAZATVYRAZENE1. The selection is 1 for marked records
// only, 2 for IDENTIFIKACI1 and 0 otherwise.
void THlavni::dataFileOperation(int mode, int selection)
{
    if (ctx_.services.runDataFileOperation)
        ctx_.services.runDataFileOperation(mode, selection);
    else
        platform::logLine(QStringLiteral("The data-file operations are not part of this build"));
}

void THlavni::VYMAZATVYRAZENE1Click() { dataFileOperation(4, 0); }
void THlavni::VSECHNYZAZNAMY1Click() { dataFileOperation(1, 0); }
void THlavni::JENOZNACENE1Click()
{
    // On false MarkedRecordStep has already shown its message, so the command ends without another
    // one.
    if (MarkedRecordStep(ctx_))
        dataFileOperation(1, 1);
}
void THlavni::VSECHNYZAZNAMY2Click() { dataFileOperation(2, 0); }
void THlavni::JENOZNACENE2Click()
{
    if (MarkedRecordStep(ctx_))
        dataFileOperation(2, 1);
}
void THlavni::IDENTIFIKACI1Click() { dataFileOperation(2, 2); }
void THlavni::IMPORTDAT1Click() { dataFileOperation(3, 0); }

void THlavni::ZADANIOPRAVA1Click() { RunService(ctx_.services.showRegisterEditPage, "The register's edit page"); }
void THlavni::PROHLIZENI1Click() { RunService(ctx_.services.showRegisterBrowsePage, "The register's browse page"); }
void THlavni::SDRUZIT1Click() { RunService(ctx_.services.mergeRegisterFile, "The register merge"); }
void THlavni::SMAZATVYRAZENE1Click() { RunService(ctx_.services.purgeRegisterDiscarded, "The register purge"); }

void THlavni::Poslednistav1Click()
{
    // Report kind 0 is refused with a beep while no data file is open; Maxima11Click passes kind 1
    // on without this check.
    if (!ctx_.services.isDataFileOpen || !ctx_.services.isDataFileOpen()) {
        CallIfSet(Beep);
        return;
    }
    RunService(ctx_.services.runStationReport, "The station report", 0, false);
}

void THlavni::Maxima11Click()
{
    RunService(ctx_.services.runStationReport, "The station report", 1, false);
}

void THlavni::Sdruzeni1Click() { RunService(ctx_.services.showStationAggregation, "The station aggregation"); }
void THlavni::Techickaevidence1Click() { RunService(ctx_.services.showTechnicalRecords, "The technical records"); }

void THlavni::Listovani1Click()
{
    // RunGraphSteppingCommand knows no index table, so the step to the first row is handed in. It
    // runs only after the command's own checks have passed, and leaves a closed table alone.
    RunGraphSteppingCommand(ctx_, [this] {
        platform::Table& t = indexStore_->indexTable();
        if (t.isOpen())
            t.first();
    });
}

void THlavni::PRIPOJDATOVYSOUBOR1Click()
{
    if (!AppendNeedsDataFile(ctx_))
        return;
    bool appended = false;
    {
        // The block ends the append window's life before the index is rebuilt, so its result is
        // copied out while the window still exists.
        Tspojsoub spojsoub(*dataFile_, config_->DataFolder, this);
        spojsoub.exec();
        appended = spojsoub.append().AppendedAny();
    }
    // The appended records have no link entry and no index row yet: the opening steps
    // find the counts different and rebuild both.
    if (appended)
        indexStore_->OpeningSteps();
}

void THlavni::PARAMETRY2Click() { RunService(ctx_.services.showParameters, "The parameters window"); }

void THlavni::NASTAVENITISKARNY1Click()
{
    if (platform::dialogs().printerSetup())
        platform::logLine(QStringLiteral("Printer set-up: a printer was chosen"));
}

void THlavni::SERVISNIFUNKCE1Click()
{
    // A new dialog each time, freed when it closes.
    auto* dlg = new TPasswordDlg1(ctx_, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // With WA_DeleteOnClose set, exec deletes the dialog before it returns, so dlg must not be
    // used after this. The outcome is taken from ctx_.serviceMode, however the dialog ended.
    dlg->exec();
    ApplyServiceMode();
}

// The hidden state comes from the view, so the printed and the saved list carry the columns the
// user sees, without GridStation or GridTrafo while these are switched off.
IndexList THlavni::shownIndexList() const
{
    return IndexListOf(indexStore_->gridModel(), [this](int column) { return !DBGrid1->isColumnHidden(column); });
}

// The two flags decide and the view follows them; a model reset runs this again. The fit comes
// last because fitGridColumns passes over hidden columns, and a column just shown needs its width.
void THlavni::applyCalculatedColumns()
{
    DBGrid1->setColumnHidden(GridStation, !stationShown_);
    DBGrid1->setColumnHidden(GridTrafo, !trafoShown_);
    fitGridColumns();
}

void THlavni::SpeedButton1Click() { FindSerialInIndex(*indexStore_); }
void THlavni::SpeedButton2Click() { PrintIndexList(shownIndexList()); }

void THlavni::SpeedButton3Click()
{
    if (ctx_.identRegister)
        FillStationColumns(indexStore_->gridModel(), *ctx_.identRegister);
    else
        platform::logLine(QStringLiteral("The register is not part of this build"));
}

void THlavni::SpeedButton4Click()
{
    stationShown_ = !stationShown_;
    applyCalculatedColumns();
}

void THlavni::SpeedButton5Click()
{
    trafoShown_ = !trafoShown_;
    applyCalculatedColumns();
}

void THlavni::SpeedButton6Click() { EditRegisterEntryOfSelectedRow(ctx_); }
void THlavni::SpeedButton7Click() { SaveIndexList(shownIndexList()); }

void THlavni::DBGrid1DblClick() { NACATENI1Click(); }

// H in either case opens the service dialog; any other character acts like a double click and
// shows the graph.
void THlavni::DBGrid1KeyPress(QChar key)
{
    if (key == QLatin1Char('h') || key == QLatin1Char('H'))
        SERVISNIFUNKCE1Click();
    else
        NACATENI1Click();
}

// Empty when the table is closed or has no current row; both are checked before the field is read.
QString THlavni::selectedIdentification() const
{
    platform::Table& t = indexStore_->indexTable();
    if (!t.isOpen() || !t.hasRow())
        return QString();
    return t.stringValue(QStringLiteral("Identifikace"));
}

bool THlavni::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == DBGrid1 && e->type() == QEvent::KeyPress) {
        // Enter carries a carriage return as its text, an arrow key none. Returning true keeps the
        // key from the table view, whose own search by typed characters would otherwise move the
        // current row.
        const QString text = static_cast<QKeyEvent*>(e)->text();
        // A typed character (Enter included); keys that type nothing move in the grid, and
        // Tab moves the focus.
        if (!text.isEmpty() && text != QLatin1String("\t")) {
            DBGrid1KeyPress(text.front());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// Asks through the services instead of the members; an unset service counts as 0, so this also
// works after a creation that stopped early.
void THlavni::ShowCounts()
{
    const int rows = ctx_.services.indexRowCount ? ctx_.services.indexRowCount() : 0;
    const int records = ctx_.services.recordCount ? ctx_.services.recordCount() : 0;
    setCountLabels(lt(329) + QLatin1Char(' ') + QString::number(rows), lt(330) + QLatin1Char(' ') + QString::number(records));
}

// Built in the order of dependence: the link file, the data file that is given a pointer to it,
// then the index store that is given both. This window stays the owner; the context receives plain
// pointers, which the destructor takes back.
void THlavni::createDataStore()
{
    // The data file and the link file, both closed; the index table of the main window.
    linkFile_ = std::make_unique<hakuj>();
    dataFile_ = std::make_unique<dbfOXA>(linkFile_.get());
    indexStore_ = std::make_unique<IndexStore>(*dataFile_, *linkFile_);
    ctx_.linkFile = linkFile_.get();
    ctx_.dataFile = dataFile_.get();
    ctx_.indexStore = indexStore_.get();

    IndexStore& store = *indexStore_;
    store.ProgramFolder = ctx_.programFolder;
    store.setView(this);
    store.setProgressFactory([this] { return MakeRebuildProgress(ctx_, this); });
    // Configuration and store each hold the folder and the file name. A choice made in the store
    // is copied to config_, and one settled in config_ goes to the store, so both must stay
    // connected to agree.
    store.onDataFileChosen = [this] {
        config_->DataFolder = indexStore_->DataFolder;
        config_->DataFileName = indexStore_->DataFileName;
    };
    config_->dataFileSettled = [this] { indexStore_->setDataFile(config_->DataFolder, config_->DataFileName); };
    store.setDataFile(config_->DataFolder, config_->DataFileName);
    DBGrid1->setModel(&store.gridModel());
    // setModel gives the view a new selection model, so attaching has to come after it.
    store.gridModel().attachSelection(DBGrid1->selectionModel());
    applyCalculatedColumns();
    connect(&store.gridModel(), &QAbstractItemModel::modelReset, this, &THlavni::applyCalculatedColumns);
    // "Napln" fills the calculated columns row by row; the language's titles come after
    // the first fit, also with no data file open.
    const auto queueFit = [this] {
        // Joins a burst of signals into one fit: 300 changed cells in one run queue a single call,
        // which is made when the event loop is reached again. The flag is cleared before the fit,
        // so a later change can queue the next one.
        if (fitQueued_)
            return;
        fitQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            fitQueued_ = false;
            fitGridColumns();
        });
    };
    connect(&store.gridModel(), &QAbstractItemModel::dataChanged, this, queueFit);
    connect(&store.gridModel(), &QAbstractItemModel::headerDataChanged, this, queueFit);

    // The functions read the members when they are called, so their answers follow the file as it
    // opens and closes.
    AppServices& s = ctx_.services;
    s.isDataFileOpen = [this] { return dataFile_->IsOpen; };
    s.dataFileStatus = [this] { return int(dataFile_->Status); };
    s.recordCount = [this] { return int(dataFile_->RecordCount); };
    s.indexRowCount = [this] { return int(indexStore_->IndexRowCount()); };
    s.findIdentification = [this](const QString& id) {
        platform::Table& t = indexStore_->indexTable();
        // A closed table answers false without a search.
        return t.isOpen() && t.findKey({id});
    };
    s.openCurrentIdentificationForGraph = [this] { indexStore_->OpenCurrentIdentificationForGraph(ctx_); };
}

void THlavni::setCountLabels(const QString& rows, const QString& total)
{
    Label1->setText(rows);
    Label2->setText(total);
    Label1->adjustSize();
    Label2->adjustSize();
}

// A longer path may wrap to more lines and take height from the grid, so the layout is computed
// again.
void THlavni::setDataFileLabel(const QString& path)
{
    Label4->setText(path);
    FormResize();
}

// The grid and Label5 take turns. The label is repainted at once, so it appears even when the
// caller does not return to the event loop for a while.
void THlavni::setGridShown(bool shown)
{
    DBGrid1->setVisible(shown);
    Label5->setVisible(!shown);
    if (!shown)
        Label5->repaint();
}

// The window is activated every time the user comes back to it; the flag lets only the first
// activation after FormCreate start the timer.
void THlavni::FormActivate()
{
    if (FirstActivation == 1)
        Timer1->start();
    FirstActivation = 0;
}

// Comes once, 1500 ms after the first activation, as the timer is single-shot and FormActivate
// does not start it again.
void THlavni::Timer1Timer()
{
    Timer1->stop();
    ++startTicks_;
    StartTickHooks hooks;
    hooks.closeStartPicture = [this] {
        if (obraz1)
            obraz1->close();
    };
    // Goes through close(), so an end asked for by the start tick also passes closeEvent and its
    // save.
    hooks.closeMainWindow = [this] { close(); };
    hooks.showCounts = [this] { ShowCounts(); };
    RunStartTick(ctx_, hooks);
}

// Collects the present geometry, lets FormResizeLayout change it and writes it back. For example,
// an inside width of 549 gives windowWidth 557, so the grid becomes 360 + 557 - 549 = 368 wide and
// the two count labels start at 378.
void THlavni::FormResize()
{
    MainWindowLayout l;
    // The old outer size, from the inside of the window, so that the parts lie alike
    // under any desktop's frame and menu bar (also before the window is first laid out).
    int bar = menuBar()->heightForWidth(width());
    // heightForWidth gives a negative value when the bar has no height that depends on its width;
    // the size hint then stands in.
    if (bar < 0)
        bar = menuBar()->sizeHint().height();
    const QSize inside(width(), height() - bar);
    l.windowWidth = inside.width() + kMainFrameWidth;
    l.windowHeight = inside.height() + kMainFrameHeight;
    l.grid = DBGrid1->geometry();
    l.image1 = Image1->geometry();
    l.image2 = Image2->geometry();
    l.image3 = Image3->geometry();
    l.image4 = Image4->geometry();
    l.label1 = Label1->pos();
    l.label2 = Label2->pos();
    l.label4 = Label4->geometry();
    // isHidden and not isVisible: until the main window is shown, isVisible is false for all its
    // parts, while isHidden tells which picture was hidden by a call. Image1 is taken when neither
    // of the others shows.
    l.shownImage = !Image3->isHidden() ? 3 : !Image4->isHidden() ? 4 : 1;
    l.image2Shown = !Image2->isHidden();
    l.label4Height = [this](int width) { return Label4->heightForWidth(width); };
    FormResizeLayout(l);
    DBGrid1->setGeometry(l.grid);
    Image1->setGeometry(l.image1);
    Image2->setGeometry(l.image2);
    Image3->setGeometry(l.image3);
    Image4->setGeometry(l.image4);
    Label1->move(l.label1);
    Label2->move(l.label2);
    Label4->setGeometry(l.label4);
}

void THlavni::fitGridColumns()
{
    // Every column as wide as its title and the widest of its texts in view, so that an
    // identification of 20 characters shows whole.
    for (int c = 0; c < DBGrid1->horizontalHeader()->count(); ++c)
        if (!DBGrid1->isColumnHidden(c))
            DBGrid1->resizeColumnToContents(c);
}

void THlavni::FormClose()
{
    // ctx_.config may be gone or replaced by the time the window closes, so it is checked instead
    // of using config_.
    if (ctx_.config)
        ctx_.config->SaveAtExit();
}

void THlavni::KONEC1Click() { close(); }

void THlavni::VERZEPROGRAMU1Click()
{
    const int language = ctx_.config ? ctx_.config->Language : 0;
    // Language 2 shows text 1214 and the others text 1207; the lines around them are fixed and do
    // not change with the language file.
    const QString text = language == 2
        ? QStringLiteral("TAVRAWIN 2000\n") + lt(1214) + QStringLiteral("\nMURVESKO\n")
        : QStringLiteral("Program version:\n") + lt(1207) + QLatin1Char('\n');
    ShowMessageBox(text, platform::mkInformation, platform::mbOK);
}

bool THlavni::event(QEvent* e)
{
    // The event still goes on to the base class, which has its own work to do on activation.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

void THlavni::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

void THlavni::closeEvent(QCloseEvent* e)
{
    // The program does not end under an operation that holds the data file and the
    // register; when the system asks it to end, the operation stops at its next step.
    if (!closed_ && !ctx_.quitRequested && !StoreHold::FreeOrRefuse(lt(307))) {
        // Ignoring the event keeps the window open. Text 307 is the caption of KONEC1, so the
        // refusal is given the name of the command the user chose.
        e->ignore();
        return;
    }
    e->accept();
    // A further close of a window already closed is accepted, but neither saves nor emits again.
    if (closed_)
        return;
    // Set before the save and the signal, so that a close triggered by either of them ends at the
    // check above.
    closed_ = true;
    FormClose();
    emit closed();
}
