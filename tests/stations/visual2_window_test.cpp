// The station evaluation window over a real data file, opened the way a planner opens it:
// the aggregation window ("Sdruzeni1"), "Vybrat", ">>", "Listovani"; its stepping along
// records and stations, TABULKA, printing and two windows at once.
#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "evaluation/zvk1_window.h"
#include "evaluation/evaluation_fixtures.h"
#include "instalac_fixture.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "stations/sdruzeni01_window.h"
#include "stations/stations_part.h"
#include "stations/visual2_window.h"
#include "store/data_file.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "store/store_fixtures.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace stationtest;
using testsupport::TempFolder;

namespace {

class StationWindowTest : public ::testing::Test {
protected:
    StationWindowTest() : useDialogs(dialogs)
    {
        testsupport::useNumberedTexts();
        config = evaltest::makeConfig();
        config->TechDatabaseFolder = tech.folder();
        config->DataFolder = program.folder();
        config->DataFileName = QStringLiteral("ST.DB1");
        ctx.programFolder = program.folder();
        ctx.config = config.get();
        file = std::make_unique<dbfOXA>(&links);
        store = std::make_unique<IndexStore>(*file, links);
        ctx.dataFile = file.get();
        ctx.linkFile = &links;
        ctx.indexStore = store.get();
        ctx.services.isDataFileOpen = [this] { return bool(file->IsOpen); };
        ctx.services.refillMeasuredValuesTable = [this](DataRecord* r, bool station) {
            if (station && r == &file->CurrentRecord)
                ++refills;
        };
        // Records 0 and 2 of station 7, record 1 of station 12; record i carries tag i.
        openDataFile(QStringLiteral("ST.DB1"), {{QStringLiteral("0007 T1 Čej")}, {QStringLiteral("0012 T2 ŠKO")},
                                               {QStringLiteral("0007 T1 Čej")}});
        writeInstalac(tech.file(QStringLiteral("INSTALAC.DBF")), "LDID/100", someStations());
        aggregation = std::make_unique<Tsdruzeni01>(ctx);
        ctx.windows.sdruzeni01 = aggregation.get();
        part = std::make_unique<StationsPart>(ctx, nullptr);
    }
    ~StationWindowTest() override
    {
        for (Tvisual2* w : aggregation->findChildren<Tvisual2*>())
            delete w;
    }
    void openDataFile(const QString& name, const std::vector<storetest::Rec>& recs)
    {
        testsupport::writeFile(program.file(name), storetest::dataFileBytes(recs));
        store->setDataFile(program.folder(), name);
        ASSERT_TRUE(store->OpeningSteps());
        dialogs.clear();
    }
    // Sdruzeni1, Vybrat, >> (or > on the first station found only).
    void chooseStations(bool all = true)
    {
        ctx.services.showStationAggregation();
        aggregation->Button1->click();
        if (all) {
            aggregation->SpeedButton4->click();
        } else {
            aggregation->DBGrid2->setCurrentCell(2, 0); // Hodonín (Ch after H), station 7
            aggregation->SpeedButton1->click();
        }
        dialogs.clear();
    }
    Tvisual2* listovani()
    {
        aggregation->PopupMenu1->findChild<QAction*>(QStringLiteral("Listovani1"))->trigger();
        Tvisual2* w = ctx.windows.visual2;
        if (w)
            w->setButtonFace(evaltest::ButtonFace);
        return w;
    }
    static void trigger(Tvisual2* w, const char* name) { w->item(QLatin1String(name))->trigger(); }
    static bool enabled(Tvisual2* w, const char* name) { return w->item(QLatin1String(name))->isEnabled(); }

    TempFolder program, tech;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs useDialogs;
    std::unique_ptr<Tdataparam1> config;
    hakuj links;
    std::unique_ptr<dbfOXA> file;
    std::unique_ptr<IndexStore> store;
    AppContext ctx;
    std::unique_ptr<Tsdruzeni01> aggregation;
    std::unique_ptr<StationsPart> part;
    int refills = 0;
};

TEST_F(StationWindowTest, ListovaniShowsTheFirstStationsLastRecord)
{
    chooseStations();
    ASSERT_EQ(aggregation->ChosenStationCount(), 2);
    Tvisual2* w = listovani();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("VYHODNOCENI - OXA1"));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(w->browse.StationGridRow, 1);
    EXPECT_EQ(w->ShownRecord(), &file->CurrentRecord);
    EXPECT_EQ(file->CurrentRecord.Identification(), QStringLiteral("0007 T1 Čej"));
    EXPECT_EQ(file->CurrentRecord.InstantaneousSum(), 2) << "the station's last record";
    EXPECT_EQ(file->ChainPosition, 2);
    EXPECT_EQ(file->ChainCount, 2);
    // The last record has no successor.
    EXPECT_FALSE(enabled(w, "DALSI2"));
    EXPECT_TRUE(enabled(w, "PREDCHOZI2"));
    EXPECT_TRUE(enabled(w, "Iddal1"));
    EXPECT_TRUE(enabled(w, "Idpred1"));
    for (const char* gone : {"POSUN1", "OZNACITZAZNAM1", "OPRAVY1", "PARAMETRY1", "OPRAVA1"})
        EXPECT_EQ(w->item(QLatin1String(gone)), nullptr) << gone;

    trigger(w, "PREDCHOZI2");
    EXPECT_EQ(file->CurrentRecord.InstantaneousSum(), 0);
    EXPECT_EQ(file->ChainPosition, 1);
    EXPECT_TRUE(enabled(w, "DALSI2"));
    EXPECT_FALSE(enabled(w, "PREDCHOZI2"));
    // Drawn: box 2's light corner at (1, 96) on the button face.
    w->StationPaintEvaluation();
    EXPECT_EQ(w->Canvas().pixel(1, 96), White);
    EXPECT_EQ(w->Canvas().pixel(115, 150), evaltest::ButtonFace); // between columns 1 and 2

    trigger(w, "NAVRAT1");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ctx.windows.visual2, nullptr);
    EXPECT_TRUE(aggregation->findChildren<Tvisual2*>().isEmpty()) << "the window frees itself";
}

TEST_F(StationWindowTest, IdDalAndIdPredStopAtTheEnds)
{
    chooseStations();
    Tvisual2* w = listovani();
    ASSERT_NE(w, nullptr);
    trigger(w, "Iddal1");
    EXPECT_EQ(w->browse.StationGridRow, 2);
    EXPECT_EQ(file->CurrentRecord.Identification(), QStringLiteral("0012 T2 ŠKO"));
    EXPECT_TRUE(enabled(w, "Iddal1")) << "only a click at the end disables it";
    EXPECT_FALSE(enabled(w, "DALSI2"));
    EXPECT_FALSE(enabled(w, "PREDCHOZI2"));
    trigger(w, "Iddal1");
    EXPECT_EQ(w->browse.StationGridRow, 2);
    EXPECT_FALSE(enabled(w, "Iddal1"));
    EXPECT_TRUE(enabled(w, "Idpred1"));
    trigger(w, "Idpred1");
    EXPECT_EQ(w->browse.StationGridRow, 1);
    EXPECT_TRUE(enabled(w, "Iddal1"));
    EXPECT_EQ(file->CurrentRecord.InstantaneousSum(), 2);
    trigger(w, "Idpred1");
    EXPECT_FALSE(enabled(w, "Idpred1"));
    EXPECT_EQ(w->browse.StationGridRow, 1);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StationWindowTest, OneStationDisablesTheStationSteps)
{
    chooseStations(false);
    ASSERT_EQ(aggregation->ChosenStationCount(), 1);
    Tvisual2* w = listovani();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(enabled(w, "Iddal1"));
    EXPECT_FALSE(enabled(w, "Idpred1"));
    EXPECT_EQ(file->CurrentRecord.InstantaneousSum(), 2);
}

TEST_F(StationWindowTest, AStationMissingFromTheDataFileShowsNothing)
{
    chooseStations();
    // Another data file, without station 12.
    openDataFile(QStringLiteral("B.DB1"), {{QStringLiteral("0007 T1 Čej")}, {QStringLiteral("0007 T1 Čej")}});
    Tvisual2* w = listovani();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(file->CurrentRecord.InstantaneousSum(), 1);
    w->StationPaintEvaluation();
    EXPECT_EQ(w->Canvas().pixel(1, 96), White);

    // Id.dal onto the missing station: the warning, and the window draws nothing.
    trigger(w, "Iddal1");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Identifikace 0012 T2 ŠKO nenalezena !"));
    EXPECT_EQ(w->ShownRecord(), nullptr);
    EXPECT_EQ(w->Canvas().pixel(1, 96), evaltest::ButtonFace);
    EXPECT_EQ(file->ChainIdentification, QStringLiteral("0007 T1 Čej")) << "no other station loaded";
    trigger(w, "Idpred1");
    EXPECT_EQ(w->ShownRecord(), &file->CurrentRecord);
    w->close();

    // Listovani on it: the warning, and no window is kept.
    dialogs.clear();
    aggregation->StringGrid1->setCurrentCell(1, 0);
    EXPECT_EQ(listovani(), nullptr);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Identifikace 0012 T2 ŠKO nenalezena !"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aggregation->findChildren<Tvisual2*>().isEmpty());
}

TEST_F(StationWindowTest, TwoWindowsKeepTheirOwnStations)
{
    chooseStations();
    Tvisual2* older = listovani();
    aggregation->StringGrid1->setCurrentCell(1, 0);
    Tvisual2* newer = listovani();
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(ctx.windows.visual2, newer);
    EXPECT_EQ(newer->browse.StationGridRow, 2);
    trigger(older, "Iddal1");
    EXPECT_EQ(older->browse.StationGridRow, 2);
    EXPECT_EQ(newer->browse.StationGridRow, 2);
    trigger(older, "Idpred1");
    EXPECT_EQ(older->browse.StationGridRow, 1);
    EXPECT_EQ(file->CurrentRecord.Identification(), QStringLiteral("0007 T1 Čej"));
    // Both show the one record buffer.
    EXPECT_EQ(newer->ShownRecord(), older->ShownRecord());

    older->close();
    EXPECT_EQ(ctx.windows.visual2, nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    trigger(newer, "Idpred1");
    EXPECT_EQ(newer->browse.StationGridRow, 1);
    EXPECT_TRUE(enabled(newer, "Iddal1"));
}

TEST_F(StationWindowTest, TabulkaShowsTheGreenPanelAndTwiceRestoresTheDiagrams)
{
    chooseStations();
    Tvisual2* w = listovani();
    ASSERT_NE(w, nullptr);
    trigger(w, "DD1231");
    EXPECT_EQ(w->item(QStringLiteral("DD1231"))->text(), QStringLiteral("DD 1,2,3"));
    trigger(w, "N13Sumy1");
    EXPECT_EQ(w->item(QStringLiteral("N13Sumy1"))->text(), QStringLiteral("Suma"));
    const QImage diagrams = w->Canvas().copy();

    trigger(w, "TABULKA1");
    EXPECT_EQ(w->StationStatisticsFlag, 1);
    EXPECT_EQ(w->item(QStringLiteral("TABULKA1"))->text(), QStringLiteral("TABULKA"));
    // The panel from (373, 98) to the drawing area's right - 4 and bottom - 2.
    EXPECT_EQ(w->StatisticsPanelRect, (BoxRect{373, 98, w->ClientWidth() - 4, w->ClientHeight() - 2}));
    EXPECT_EQ(w->Canvas().pixel(500, 250), Lime);
    EXPECT_EQ(w->Canvas().pixel(373, 98), Lime);
    EXPECT_NE(w->Canvas().pixel(372, 97), Lime);
    // The switches keep changing while the panel is shown.
    trigger(w, "DD1231");
    trigger(w, "DD1231");
    trigger(w, "DD1231");
    EXPECT_EQ(w->DailyDiagramMode, 1);

    trigger(w, "TABULKA1");
    EXPECT_EQ(w->StationStatisticsFlag, 0);
    EXPECT_EQ(w->Canvas(), diagrams);
}

TEST_F(StationWindowTest, PrintsIntoAPdfWithTodaysDate)
{
    chooseStations();
    Tvisual2* w = listovani();
    ASSERT_NE(w, nullptr);
    platform::FakeClock clock(QDateTime(QDate(2027, 1, 3), QTime(8, 15)));
    platform::ScopedClock useClock(clock);
    const QString pdf = program.file(QStringLiteral("page.pdf"));
    platform::setPrintToPdf(pdf);
    trigger(w, "TISK1");
    platform::setPrintToPdf(QString());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(w->PrintingFlag, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w->BoxRects[13].right, PrintLayoutWidth) << "the printed layout reaches 681";
    const QByteArray bytes = testsupport::readFile(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed: the page's texts are not read back";
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Datum tisku : 03.01.2027"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Soubor dat :/")));
    EXPECT_TRUE(text.contains(QStringLiteral("0007 T1")));
}

TEST_F(StationWindowTest, ActivationAndTheClipboard)
{
    chooseStations();
    Tvisual2* w = listovani();
    ASSERT_NE(w, nullptr);
    const int before = refills;
    const int paints = w->PaintCount;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w, &activate);
    EXPECT_EQ(refills, before + 1);
    EXPECT_GT(w->PaintCount, paints);

    // PREVODY CASU lists the station's record; PREVOD DO TVARU TXT converts it (selection 3).
    QWidget* flagsOwner = nullptr;
    QTimer::singleShot(0, [&] {
        if (ZVK1) {
            flagsOwner = ZVK1->parentWidget();
            ZVK1->close();
        }
    });
    trigger(w, "ZVKVeliciny1");
    EXPECT_EQ(flagsOwner, w);
    int conversions = 0;
    ctx.services.convertShownRecordToText = [&] { ++conversions; };
    trigger(w, "PREVODDOTVARUTXT1");
    EXPECT_EQ(conversions, 1);

    std::vector<QImage> images;
    const auto old = platform::setClipboardImageSink([&](const QImage& i) { images.push_back(i); });
    trigger(w, "PRENESDOCLIP1");
    platform::setClipboardImageSink(old);
    ASSERT_EQ(images.size(), 1u);
    // Right of box 1 (outer width - 10) by the bottom of box 5 + 1.
    EXPECT_EQ(images[0].size(), QSize(w->OuterWidth() - 10, 80 + 16 + 4 * 48));
}

} // namespace

// The station page printed and at the window's designed size, in every mode, with and
// without the statistics panel: no two texts run into one another (the class labels
// 100 to 130 in a class 14 units wide, hour labels, captions, the panel's lines).
TEST(StationPageTexts, NoTwoTextsOfThePageRunTogether)
{
    ASSERT_EQ(LoadLanguageTexts(testsupport::programDir() + QLatin1Char('/'), 0), LanguageLoad::Loaded);
    auto c = evaltest::makeConfig();
    DataRecord r = evaltest::fullRecord();
    r.setIdentification(QString::fromUtf8("0007 T1 NOVÁ VES U H"));
    r.setNote(QString::fromUtf8("Měření po výměně transformátoru, vývod směr Mikulčice a Lužice, kabel 3x240 AlFe"));
    r.setSumMaximum(1842);
    QImage device(10, 10, QImage::Format_RGB32);
    for (int printing : {0, 1})
        for (bool statistics : {false, true})
            for (int mode : {0, 1, 2})
                for (int thirds : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << "printing " << printing << " statistics " << statistics
                                                    << " mode " << mode << " thirds " << thirds);
                    EvaluationView v = evaltest::viewOf(r, *c, 633, 340);
                    v.PrintingFlag = std::uint8_t(printing);
                    v.DailyDiagramMode = std::uint8_t(mode);
                    v.ThirdSumsFlag = std::uint8_t(thirds);
                    const QStringList faults = evaltest::textsRunTogether(
                        evaltest::paintedOps(v, StationEvaluationTexts(statistics),
                                             StationEvaluationLook(statistics, printing ? 0 : 625, printing ? 0 : 293)),
                        &device);
                    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
                }
    languageTexts().SetLines({});
}
