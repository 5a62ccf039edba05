// Every printout of the program, printed into a PDF from its window the way a user prints
// it, in the Czech texts of the program, and read back as a reader sees the page: every
// word inside the page, none too small to read, no text printed over another.
//
// OXA_KEEP_PRINTS=<folder> keeps the PDFs there (to look at them with pdftoppm).
#include "device/device_operations.h"
#include "device/komunikaceki1_window.h"
#include "evaluation/evaluation_part.h"
#include "evaluation/vistab_window.h"
#include "evaluation/visual1_window.h"
#include "reports/poslstav01_window.h"
#include "reports/station_reports.h"
#include "shell/panel_commands.h"
#include "stations/sdruzeni01_window.h"
#include "stations/stations_part.h"
#include "stations/visual2_window.h"
#include "store/data_file.h"
#include "store/ident001_window.h"
#include "store/ident_register.h"
#include "store/index_store.h"
#include "store/link_file.h"

#include "evaluation/evaluation_fixtures.h"
#include "stations/instalac_fixture.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "platform/table.h"
#include "platform/table_model.h"
#include "support/pdf_text.h"
#include "support/test_support.h"

#include <QAction>
#include <QPrinter>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using testsupport::packed;

namespace {

// A record of a station with every value the page draws: histograms, daily diagrams, the
// maxima and their times, a note of 80 characters.
DataRecord stationRecord(const QString& identification, std::int32_t serial, int day, int load)
{
    DataRecord r = evaltest::fullRecord();
    r.setIdentification(identification);
    r.setSerialNumber(serial);
    r.setPrimaryCurrent(std::uint16_t(400 + load));
    r.setPeriodStart(packed(2026, 11, day, 8, 0, 0));
    r.setPeriodEnd(packed(2026, 12, day, 14, 35, 0));
    r.setDailyDiagramDate(packed(2026, 12, day - 1));
    r.setSumMaximumTime(packed(2026, 12, day - 2, 11, 20, 0));
    r.setNote(QString::fromUtf8("Měření po výměně transformátoru, vývod směr Mikulčice a Lužice, kabel 3x240 AlFe "));
    for (int p = 1; p <= 3; ++p) {
        r.setPhaseMaximum(p, std::uint16_t(180 + 20 * p + load));
        r.setPhaseMaximumTime(p, packed(2026, 11, day + p, 17, 45, 0));
        r.setInstantaneousCurrent(p, std::uint16_t(90 + p));
    }
    r.setSumMaximum(std::uint16_t(640 + load));
    r.setDiscardedMark(0);
    return r;
}

class EveryPrintout : public ::testing::Test {
protected:
    static constexpr int ExtraOutlets = 60;
    EveryPrintout() : useDialogs(dialogs), clock(QDateTime(QDate(2027, 1, 4), QTime(9, 30))), useClock(clock)
    {
        EXPECT_EQ(LoadLanguageTexts(testsupport::programDir() + QLatin1Char('/'), 0), LanguageLoad::Loaded);
        dialogs.clear();
        config = evaltest::makeConfig();
        // A data folder as deep as a user's can be: the footer must still name the file.
        dataFolder = program.folder() + QString::fromUtf8("Měření 2026/Rozvodna Hodonín jih/vývody 22 kV/podzim/");
        EXPECT_TRUE(QDir().mkpath(dataFolder));
        config->DataFolder = dataFolder;
        config->DataFileName = QStringLiteral("HODONIN.DB1");
        config->TechDatabaseFolder = tech.folder();
        ctx.programFolder = program.folder();
        ctx.config = config.get();
        data = std::make_unique<dbfOXA>(&links);
        store = std::make_unique<IndexStore>(*data, links);
        ctx.dataFile = data.get();
        ctx.linkFile = &links;
        ctx.indexStore = store.get();
        ctx.services.isDataFileOpen = [this] { return bool(data->IsOpen); };

        // Station 7: three records, station 12: two; the identifications as long as they go.
        const struct {
            const char* id;
            std::int32_t serial;
        } chains[] = {{"0007 T1 NOVÁ VES U H", 1401}, {"0012 T2 ŽIŽKOVA ŠKOL", 30017}};
        QByteArray bytes;
        for (int i = 0; i < 5; ++i) {
            const auto& c = chains[i % 2];
            const DataRecord r = stationRecord(QString::fromUtf8(c.id), c.serial, 10 + i, 25 * i);
            bytes.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
        }
        // And as many more outlets of one record each as make the reports over every
        // identification run down over more than one page.
        for (int i = 0; i < ExtraOutlets; ++i) {
            const DataRecord r = stationRecord(QString::fromUtf8("%1 VÝVOD Č.%2").arg(100 + i, 4, 10, QLatin1Char('0')).arg(i + 1),
                                               40000 + i, 10 + i % 15, i);
            bytes.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
        }
        testsupport::writeFile(dataFolder + config->DataFileName, bytes);
        store->setDataFile(dataFolder, config->DataFileName);
        EXPECT_TRUE(store->OpeningSteps());

        stationtest::writeInstalac(
            tech.file(QStringLiteral("INSTALAC.DBF")), "LDID/100",
            {{QString::fromUtf8("Hodonín"), QString::fromUtf8("NOVÁ VES U HODONÍNA"), QStringLiteral("V12"),
              QStringLiteral("630"), QStringLiteral("7")},
             {QString::fromUtf8("Hodonín"), QString::fromUtf8("ŽIŽKOVA ŠKOLA"), QStringLiteral("V3"),
              QStringLiteral("400"), QStringLiteral("12")}});
        aggregation = std::make_unique<Tsdruzeni01>(ctx);
        ctx.windows.sdruzeni01 = aggregation.get();
        dialogs.clear();
    }
    ~EveryPrintout() override
    {
        platform::setPrintToPdf(QString());
        languageTexts().SetLines({});
    }

    // The PDF a printout goes into; kept in OXA_KEEP_PRINTS when that names a folder.
    QString pdfFor(const QString& name)
    {
        const QString pdf = program.file(name + QStringLiteral(".pdf"));
        QFile::remove(pdf);
        platform::setPrintToPdf(pdf);
        return pdf;
    }
    static void keep(const QString& pdf, const QString& name)
    {
        const QString folder = qEnvironmentVariable("OXA_KEEP_PRINTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QFile::remove(folder + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        QFile::copy(pdf, folder + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    }

    // The aggregation window with both stations chosen.
    void chooseStations()
    {
        ctx.services.showStationAggregation();
        aggregation->Button1->click();
        aggregation->SpeedButton4->click();
        aggregation->hide();
        dialogs.clear();
    }

    testsupport::TempFolder program, tech;
    QString dataFolder;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs useDialogs;
    platform::FakeClock clock;
    platform::ScopedClock useClock;
    std::unique_ptr<Tdataparam1> config;
    hakuj links;
    std::unique_ptr<dbfOXA> data;
    std::unique_ptr<IndexStore> store;
    AppContext ctx;
    std::unique_ptr<Tsdruzeni01> aggregation;
};

// The words of a page on the line nearest below y (within a point), from the left.
QStringList lineBelow(const testsupport::PdfPage& page, double y, double* lineTop = nullptr)
{
    double top = 1e9;
    for (const testsupport::PdfWord& w : page.words)
        if (w.yMin > y)
            top = std::min(top, w.yMin);
    std::vector<testsupport::PdfWord> line;
    for (const testsupport::PdfWord& w : page.words)
        if (std::abs(w.yMin - top) < 1)
            line.push_back(w);
    std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.xMin < b.xMin; });
    QStringList words;
    for (const testsupport::PdfWord& w : line)
        words << w.text;
    if (lineTop)
        *lineTop = top;
    return words;
}

// A report's pages: the title and the page label "group/page" on the first line, the
// labels in order (down a column group, then the next group), and on every page of a
// group the header of its first page.
void checkReportPages(const std::vector<testsupport::PdfPage>& pages)
{
    int group = 1, down = 0;
    QStringList groupHeader;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "page " << n + 1);
        double top = 0;
        QStringList first = lineBelow(pages[n], -1, &top);
        ASSERT_GE(first.size(), 2);
        const QString label = first.takeLast();
        EXPECT_EQ(first.join(QLatin1Char(' ')), QString::fromUtf8("Přehled okamžitých hodnot"));
        const QStringList parts = label.split(QLatin1Char('/'));
        ASSERT_EQ(parts.size(), 2) << label.toStdString();
        const int g = parts[0].toInt(), p = parts[1].toInt();
        if (g == group && p == down + 1) {
            down = p;
        } else {
            EXPECT_EQ(g, group + 1) << label.toStdString();
            EXPECT_EQ(p, 1) << label.toStdString();
            group = g;
            down = 1;
        }
        const QStringList header = lineBelow(pages[n], top + 1);
        EXPECT_FALSE(header.isEmpty());
        if (down == 1)
            groupHeader = header;
        else
            EXPECT_EQ(header.join(QLatin1Char('|')).toStdString(), groupHeader.join(QLatin1Char('|')).toStdString());
    }
}

// One printout: its name and how the user prints it; what its pages must say.
struct Printout {
    QString name;
    std::function<void()> print;
    QStringList mustSay; // words that the pages hold whole
    QStringList alone = {}; // texts that the pages hold as words of their own, not run into others
};

TEST_F(EveryPrintout, EveryPageCanBeRead)
{
    if (!testsupport::canReadPdf())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    // The record evaluation window, the measured-values table, the station window.
    auto visual = std::make_unique<Tvisual1>(ctx);
    ctx.windows.visual1 = visual.get();
    auto table = std::make_unique<Tvistab>(ctx);
    ctx.windows.vistab = table.get();
    EvaluationPart evaluation(ctx);
    StationsPart stations(ctx, nullptr);
    auto showChainOf = [&](const QString& identification) {
        ASSERT_TRUE(store->indexTable().findKey({identification}));
        store->OpenCurrentIdentificationForGraph(ctx);
    };
    auto recordWindow = [&](int dailyDiagramMode) {
        showChainOf(QString::fromUtf8("0007 T1 NOVÁ VES U H"));
        ctx.services.showGraph();
        while (visual->DailyDiagramMode != dailyDiagramMode)
            visual->item(QStringLiteral("DD1231"))->trigger();
        visual->item(QStringLiteral("TISK1"))->trigger();
        visual->hide();
    };
    auto stationWindow = [&](bool statistics) {
        chooseStations();
        aggregation->PopupMenu1->findChild<QAction*>(QStringLiteral("Listovani1"))->trigger();
        Tvisual2* w = ctx.windows.visual2;
        ASSERT_NE(w, nullptr);
        if (statistics)
            w->item(QStringLiteral("TABULKA1"))->trigger();
        w->item(QStringLiteral("TISK1"))->trigger();
        w->close();
        delete w;
    };
    auto measuredValues = [&](int serviceMode) {
        ctx.serviceMode = std::uint8_t(serviceMode);
        showChainOf(QString::fromUtf8("0012 T2 ŽIŽKOVA ŠKOL"));
        ctx.services.showMeasuredValuesTable();
        table->BitBtn15->click();
        table->hide();
        ctx.serviceMode = 0;
    };

    // The register, made at start as the program makes it, with entries as long as its
    // fields.
    Tident001 registerWindow(ctx);
    testsupport::runSql(registerWindow.reg().registerPath(),
                        {QString::fromUtf8("INSERT INTO ident VALUES (1401, '0007 T1 NOVÁ VES U H', '2026-11-10', 'NE', "
                                           "'TS NOVÁ VES U HODON.', '630', 1, '2025-03-01')"),
                         QString::fromUtf8("INSERT INTO ident VALUES (30017, '0012 T2 ŽIŽKOVA ŠKOL', '2026-11-11', "
                                           "'NE', 'TS ŽIŽKOVA ŠKOLA', '400', NULL, NULL)"),
                         QString::fromUtf8("INSERT INTO ident VALUES (30016, '0012 T2 ŽIŽKOVA ŠKOL', '2025-10-01', "
                                           "'ANO', 'TS ŽIŽKOVA (původní)', '400', NULL, NULL)")});
    auto registerPrint = [&] {
        registerWindow.showPage(Tident001::BrowsePage);
        registerWindow.reg().RegisterShownByUser = 1;
        registerWindow.FormActivate();
        registerWindow.BitBtn15->click();
        registerWindow.hide();
    };

    // The main window's list with every column shown.
    auto mainList = [&] {
        store->gridModel().refresh();
        const IndexList list = IndexListOf(store->gridModel(), [](int) { return true; });
        PrintIndexList(list);
    };

    // The communication window's log after a long read.
    DeviceOperations operations(ctx, {});
    auto communicationLog = [&] {
        Tkomunikaceki1 w(operations);
        w.LogLine(QString::fromUtf8("Spojení s OXA na COM1 navázáno, 4800 Bd, sériové číslo 1401, identifikace "
                                    "0007 T1 NOVÁ VES U H, čtení bloků 1 až 4 proběhlo bez chyby"));
        for (int i = 1; i <= 4; ++i)
            w.LogLine(QString::fromUtf8("Blok %1 přečten").arg(i));
        w.BitBtn15Click();
    };

    // The station reports of every kind, over both stations.
    ReportSources sources;
    sources.data = data.get();
    sources.index = &store->indexTable();
    sources.chosenCount = [this] { return aggregation->ChosenStationCount(); };
    sources.chosenIdentification = [this](int r) { return aggregation->ChosenIdentification(r); };
    sources.chosenPower = [this](int r) { return aggregation->ChosenPower(r); };
    sources.temperatureQuery = [this] { return &aggregation->Query3; };
    sources.warn = [](const QString& t) { ShowMessageBox(t, 0, platform::mbOK, 0); };
    StationReports reports(std::move(sources));
    auto report = [&](int kind) {
        chooseStations();
        if (kind == 5) { // "Pro jeden": exactly one station
            aggregation->StringGrid1->selectRow(1);
            aggregation->SpeedButton2->click();
        }
        if (kind == 7) {
            std::vector<TemperatureRow> days;
            for (int d = 1; d <= 31; ++d)
                days.push_back({QStringLiteral("%1.12.2026").arg(d), QStringLiteral("-%1.5").arg(d % 9)});
            aggregation->Query3 = days;
        }
        Tposlstav01 w(aggregation.get());
        w.vytvor(kind, reports, 11, 12, 2026);
        w.SpeedButton1Click();
    };

    // The data file's whole path, the note, the register's longest entries, the log's
    // longest line: each whole on its page.
    const QString path = dataFolder + config->DataFileName;
    const QString note = QString::fromUtf8("Měření po výměně transformátoru, vývod směr Mikulčice a Lužice, kabel 3x240 AlFe");
    const QStringList stationSays = {QStringLiteral("Soubor dat :") + path, QStringLiteral("Datum tisku : 04.01.2027")};
    // The histograms' class labels: those of three digits are wider than a class.
    const QStringList classLabels = {QStringLiteral("90"), QStringLiteral("110"), QStringLiteral("130"),
                                     QString::fromUtf8("%Ijm")};
    std::vector<Printout> printouts = {
        {QStringLiteral("record-window"), [&] { recordWindow(0); }, {path, QStringLiteral("04.01.2027")}},
        {QStringLiteral("record-window-phases"), [&] { recordWindow(2); }, {path}},
        {QStringLiteral("station-window"), [&] { stationWindow(false); }, stationSays, classLabels},
        {QStringLiteral("station-window-statistics"), [&] { stationWindow(true); }, stationSays},
        {QStringLiteral("measured-values"), [&] { measuredValues(0); }, {path, note, QString::fromUtf8("DD fází")}},
        {QStringLiteral("measured-values-service"), [&] { measuredValues(1); }, {path, note}},
        {QStringLiteral("register"), registerPrint,
         {QString::fromUtf8("TS NOVÁ VES U HODON."), QString::fromUtf8("TS ŽIŽKOVA (původní)"),
          QStringLiteral("01.03.2025")}},
        {QStringLiteral("main-list"), mainList, {QString::fromUtf8("0012 T2 ŽIŽKOVA ŠKOL")}},
        {QStringLiteral("communication-log"), communicationLog,
         {QString::fromUtf8("čtení bloků 1 až 4 proběhlo bez chyby")}},
    };
    // Over every identification the last state runs down two pages; the station maximum
    // and the daily diagrams run across two and seven.
    for (int kind = 0; kind <= 9; ++kind)
        printouts.push_back({QStringLiteral("report-%1").arg(kind), [&report, kind] { report(kind); },
                             kind == 0   ? QStringList{QStringLiteral("1/2"), QString::fromUtf8("%1 VÝVOD Č.%2").arg(100 + ExtraOutlets - 1).arg(ExtraOutlets)}
                             : kind == 3 ? QStringList{QStringLiteral("2/1")}
                             : kind == 8 ? QStringList{QStringLiteral("7/1")}
                                         : QStringList{}});

    for (const Printout& p : printouts) {
        SCOPED_TRACE(p.name.toStdString());
        const QString pdf = pdfFor(p.name);
        p.print();
        platform::setPrintToPdf(QString());
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
        dialogs.clear();
        keep(pdf, p.name);
        const std::vector<testsupport::PdfPage> pages = testsupport::readPdf(pdf);
        ASSERT_FALSE(pages.empty()) << "nothing printed";
        // Where the printer let the printout draw: its margins taken off the page, and at
        // least the 5 mm at the sheet's edges that printers cannot print on (a PDF goes to
        // one of them).
        const QMarginsF printerMargins = platform::sharedPrinter().pageLayout().marginsPoints();
        constexpr double edge = 5 * 72 / 25.4;
        const QMarginsF margins(std::max(edge, printerMargins.left()), std::max(edge, printerMargins.top()),
                                std::max(edge, printerMargins.right()), std::max(edge, printerMargins.bottom()));
        const QStringList faults = testsupport::pdfReadabilityFaults(pages, margins);
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                      << faults.mid(0, 12).join(QLatin1Char('\n')).toStdString();
        // What a page says, read across its lines; a text broken over lines is whole when
        // its pieces follow each other.
        QString all;
        for (const testsupport::PdfPage& page : pages)
            all += page.text() + QLatin1Char(' ');
        const QString joined = QString(all).remove(QLatin1Char(' '));
        for (const QString& word : p.mustSay)
            EXPECT_TRUE(joined.contains(QString(word).remove(QLatin1Char(' '))))
                << word.toStdString() << " missing in: " << all.left(3000).toStdString();
        if (p.name.startsWith(QStringLiteral("report-")))
            checkReportPages(pages);
        const QStringList words = all.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : p.alone)
            EXPECT_TRUE(words.contains(word)) << word.toStdString() << " not a word of its own in: "
                                              << all.left(3000).toStdString();
    }
}

} // namespace
