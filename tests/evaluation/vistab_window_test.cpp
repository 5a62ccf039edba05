// The measured-values table as a window: its pages and controls, TABULKA and the refills
// from the record evaluation window over a temporary data file, and its printout.
#include "evaluation/evaluation_part.h"
#include "evaluation/vistab_window.h"
#include "evaluation/visual1_window.h"

#include "evaluation_fixtures.h"

#include "core/app_context.h"
#include "core/language_texts.h"
#include "core/qt_translation.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "store/data_file.h"
#include "store/link_file.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QAction>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace evaltest;

namespace {

// T(1264) gives "T1264". The expected texts below are therefore named by number, which matches
// what the window shows once useNumberedTexts() has run in the constructor.
QString T(int n) { return QStringLiteral("T%1").arg(n); }

// Records 0..2 of "Vyvod 2", a chain of three of primary currents 100, 200 and 300.
class VistabWindowTest : public ::testing::Test {
protected:
    // The scoped objects take references to dialogs and clock, which are declared before them and
    // so already exist here. The numbered texts go in before the windows are made, because the
    // first test finds them in captions that are already set.
    VistabWindowTest() : scoped(dialogs), useClock(clock)
    {
        testsupport::useNumberedTexts();
        config = makeConfig();
        ctx.config = config.get();
        // Read as next record, previous record and serial number, with -1 for no neighbour: 0
        // leads to 1, 1 to 2, and 2 ends the chain. The serial number 7 matches the one given to
        // the records below.
        const LinkEntry entries[] = {{1, -1, 7, 0}, {2, 0, 7, 0}, {-1, 1, 7, 0}};
        openRecordFiles(data, links, tmp.folder(), entries, [](int i) {
            DataRecord r = fullRecord();
            r.setIdentification(QStringLiteral("Vyvod 2"));
            r.setSerialNumber(7);
            // Records 0, 1 and 2 get 100, 200 and 300, so the primary current in the table's list
            // tells which record it was filled from.
            r.setPrimaryCurrent(std::uint16_t(100 * (i + 1)));
            return r;
        });
        ctx.dataFile = &data;
        ctx.linkFile = &links;
        // Each window is entered in ctx.windows before the next object is built on the same ctx.
        visual = std::make_unique<Tvisual1>(ctx);
        ctx.windows.visual1 = visual.get();
        table = std::make_unique<Tvistab>(ctx);
        ctx.windows.vistab = table.get();
        part = std::make_unique<EvaluationPart>(ctx);
    }
    // The PDF target, the observer and the language lines outlive a test, so they are put back
    // here. The observer of the print test refers to a vector local to that test. The windows go
    // in reverse order of creation, and before the language lines are emptied.
    ~VistabWindowTest() override
    {
        platform::setPrintToPdf(QString());
        platform::setPrintedRunsObserver({});
        part.reset();
        table.reset();
        visual.reset();
        languageTexts().SetLines({});
    }

    // The chain loaded as the chain loader does, its last record shown.
    void loadChain()
    {
        // Record numbers count from 0 but ChainPosition from 1, so record 2 is position 3 of 3.
        // The chain's fields and the current record have to be in place before ShowGraph().
        data.FirstRecord = 0;
        data.LastRecord = 2;
        data.ChainCount = 3;
        data.ReadLinked(2);
        data.CurrentRecordNumber = 2;
        data.ChainPosition = 3;
        // Both services get the address of the one CurrentRecord buffer, which a later step
        // overwrites with another record.
        ctx.services.setShownRecord(&data.CurrentRecord);
        ctx.services.setTableRecord(&data.CurrentRecord);
        visual->ShowGraph();
    }
    // item() returns null for a cell that was never set, so ask only for cells the window has
    // filled.
    QString cell(QTableWidget* g, int r, int c) const { return g->item(r, c)->text(); }

    // The order of these members matters, as they are destroyed in reverse: dialogs and clock must
    // outlive the scoped objects that refer to them, and ctx, links and data the windows built on
    // them.
    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped;
    // A fixed day lets a test compare the date line of the table with 3 January 2027.
    platform::FakeClock clock{QDateTime(QDate(2027, 1, 3), QTime(8, 0))};
    platform::ScopedClock useClock;
    std::unique_ptr<Tdataparam1> config;
    AppContext ctx;
    hakuj links;
    dbfOXA data;
    std::unique_ptr<Tvisual1> visual;
    std::unique_ptr<Tvistab> table;
    std::unique_ptr<EvaluationPart> part;
};

// Looks at the window as its constructor leaves it: it is never shown and no record is loaded.
TEST_F(VistabWindowTest, OpensOnPageTwoWithItsControls)
{
    Tvistab& t = *table;
    EXPECT_EQ(t.windowTitle(), T(1264));
    ASSERT_EQ(t.TabbedNotebook1->count(), 4);
    EXPECT_EQ(t.TabbedNotebook1->currentIndex(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.TabbedNotebook1->tabText(i), T(1265 + i));
    EXPECT_EQ(t.ListBox1->parentWidget(), t.TabbedNotebook1->widget(0));
    EXPECT_TRUE(QFontInfo(t.ListBox1->font()).fixedPitch());

    // The expected layout of one grid. widths needs an entry for every column, since the loop
    // below indexes it by column number.
    struct Grid {
        QTableWidget* g;
        int page, columns, rows;
        std::vector<int> widths;
    };
    const Grid grids[] = {
        {t.StringGrid1, 1, 8, 5, {47, 55, 142, 54, 52, 51, 52, 56}},
        {t.StringGrid2, 2, 15, 4, std::vector<int>(15, 42)},
        {t.StringGrid3, 3, 6, 28, {64, 58, 59, 57, 57, 55}},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.g->objectName().toStdString());
        EXPECT_EQ(g.g->parentWidget(), t.TabbedNotebook1->widget(g.page));
        EXPECT_EQ(g.g->columnCount(), g.columns);
        EXPECT_EQ(g.g->rowCount(), g.rows);
        for (int c = 0; c < g.columns; ++c)
            EXPECT_EQ(g.g->columnWidth(c), g.widths[std::size_t(c)]) << c;
    }
    EXPECT_EQ(t.StringGrid1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(t.StringGrid1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < 28; ++r)
        EXPECT_EQ(t.StringGrid3->rowHeight(r), 20);

    EXPECT_EQ(t.GroupBox1->parentWidget(), t.TabbedNotebook1->widget(1));
    EXPECT_EQ(t.GroupBox1->title(), T(1269) + QLatin1Char(' '));
    // isHidden() asks about the box itself. isVisible() would be false for every control here,
    // because the window has not been shown.
    EXPECT_TRUE(t.GroupBox1->isHidden());
    EXPECT_EQ(t.Panel2->parentWidget(), t.TabbedNotebook1->widget(2));
    EXPECT_EQ(t.Label1->text(), T(1273));
    EXPECT_EQ(t.Label3->text(), T(1275));
    EXPECT_EQ(t.Panel3->parentWidget(), t.TabbedNotebook1->widget(3));
    EXPECT_EQ(t.BitBtn1->text(), T(1278));
    EXPECT_EQ(t.BitBtn15->text(), T(1279) + QLatin1Char(' '));

    // The title cells before any fill.
    EXPECT_EQ(cell(t.StringGrid1, 0, 1), T(1309));
    EXPECT_EQ(cell(t.StringGrid1, 4, 0), T(1308));
    EXPECT_EQ(cell(t.StringGrid2, 0, 0), QStringLiteral("[%]"));
    EXPECT_EQ(cell(t.StringGrid2, 0, 13), QStringLiteral(" 130"));
    EXPECT_EQ(cell(t.StringGrid3, 2, 0), QStringLiteral("0-1"));
    EXPECT_EQ(cell(t.StringGrid3, 27, 0), T(1317));

    // Without a record the fill does nothing.
    t.FillMeasuredValuesTable();
    EXPECT_EQ(t.ListBox1->count(), 0);
}

// Follows one table through its refills: from the menu item, from a step in the evaluation window
// and from the service with a record of its own. Last comes a step while the table is hidden,
// which must leave the old text standing.
TEST_F(VistabWindowTest, TabulkaShowsTheRecordAndSteppingRefillsIt)
{
    loadChain();
    visual->item(QStringLiteral("TABULKA1"))->trigger();
    Tvistab& t = *table;
    ASSERT_TRUE(t.isVisible());
    // Items 0 to 7 are dereferenced below, and item() returns null beyond the end of the list.
    ASSERT_GE(t.ListBox1->count(), 8);
    EXPECT_EQ(t.ListBox1->item(0)->text(), T(1286) + QStringLiteral(" Vyvod 2"));
    EXPECT_EQ(t.ListBox1->item(2)->text(), T(1288) + QStringLiteral(" 300 [A]"));
    EXPECT_EQ(t.ListBox1->item(6)->text(), T(1292) + QLatin1Char(' ') + data.Path);
    EXPECT_EQ(t.ListBox1->item(7)->text(),
              T(1293) + QLatin1Char(' ') + UserDateLocale().toString(QDate(2027, 1, 3), QLocale::ShortFormat));
    // The controls show what the content holds.
    const MeasuredValuesTable& c = t.Content();
    // The expected cells come from Content(), so this checks that the strings reach the controls,
    // not that they are computed correctly.
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(cell(t.StringGrid1, r, col), c.Maxima[std::size_t(r)][std::size_t(col)]);
    for (int r = 0; r < 28; ++r)
        EXPECT_EQ(cell(t.StringGrid3, r, 3), c.Diagrams[std::size_t(r)][3]);
    EXPECT_EQ(cell(t.StringGrid2, 1, 1), c.Histograms[1][1]);
    EXPECT_EQ(t.Label5->text(), c.DiagramCaption);
    EXPECT_EQ(t.Label2->text(), QStringLiteral("1000"));
    // This has to be a copy: the step below reads another record into the same buffer, and a
    // reference would compare the buffer with itself.
    const DataRecord before = data.CurrentRecord;

    // A step refills the shown table, with the evaluation window's switches.
    visual->ThirdSumsFlag = 1;
    // One step back goes from record 2 to record 1, so the current in the list falls from 300 to
    // 200.
    visual->item(QStringLiteral("Predchozi1"))->trigger();
    EXPECT_EQ(data.CurrentRecordNumber, 1);
    EXPECT_EQ(t.ListBox1->item(2)->text(), T(1288) + QStringLiteral(" 200 [A]"));
    EXPECT_EQ(t.ListBox1->item(8)->text(), T(1294));
    EXPECT_EQ(t.TableThirdSumsFlag, 1);
    EXPECT_FALSE(data.CurrentRecord == before);

    // The station evaluation window's refill, with the record it names.
    DataRecord station = data.CurrentRecord;
    station.setIdentification(QStringLiteral("Stanice 7"));
    ctx.services.refillMeasuredValuesTable(&station, true);
    EXPECT_EQ(t.TableRecord, &station);
    EXPECT_EQ(t.ListBox1->item(0)->text(), T(1286) + QStringLiteral(" Stanice 7"));
    // The table holds the address of station, a local variable, so it is pointed back at the
    // current record before the next step.
    ctx.services.setTableRecord(&data.CurrentRecord);

    // A hidden table is not refilled.
    t.BitBtn1->click();
    EXPECT_FALSE(t.isVisible());
    // The step itself still works and reaches record 0. Had the hidden table been refilled, its
    // first line would name "Vyvod 2" again.
    visual->item(QStringLiteral("Predchozi1"))->trigger();
    EXPECT_EQ(data.CurrentRecordNumber, 0);
    EXPECT_EQ(t.ListBox1->item(0)->text(), T(1286) + QStringLiteral(" Stanice 7"));
}

// The same record is shown twice, first without service mode and then with it, so only the mode
// accounts for the group box and the extra lines.
TEST_F(VistabWindowTest, CapturedCurrentsInServiceMode)
{
    loadChain();
    // The changes are made in the buffer after loadChain(), since reading a record again would
    // overwrite them. Phases count from 1 in these setters but from 0 in CapturedCurrents, so
    // phase 1 is found at index 0.
    data.CurrentRecord.setSerialNumber(30000);
    for (int p = 1; p <= 3; ++p)
        data.CurrentRecord.setInstantaneousCurrent(p, 0);
    data.CurrentRecord.setCapturedCurrent(1, 100);
    ctx.services.showMeasuredValuesTable();
    EXPECT_FALSE(table->GroupBox1->isVisible());
    ctx.serviceMode = 1;
    ctx.services.refillMeasuredValuesTable(nullptr, false);
    EXPECT_TRUE(table->GroupBox1->isVisible());
    EXPECT_EQ(table->Label6->text(), table->Content().CapturedCurrents[0]);
    EXPECT_TRUE(table->Label6->text().startsWith(QStringLiteral("I1 = ")));
    EXPECT_GT(table->ListBox1->count(), 9); // the service lines
}

// The words of a PDF with the left edge of each, in points, as pdftotext finds them.
std::vector<std::pair<QString, double>> pdfWords(const QString& pdf)
{
    // Stays empty if the tool does not start, takes longer than 20 seconds or fails. The caller
    // then finds none of its words.
    std::vector<std::pair<QString, double>> words;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return words;
    // Captures the left edge and the text of each word element. The text is taken as written, so
    // an escaped character stays escaped.
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.emplace_back(m.captured(2), m.captured(1).toDouble());
    }
    return words;
}

TEST_F(VistabWindowTest, PrintsTheRunsOfEveryPage)
{
    loadChain();
    ctx.services.showMeasuredValuesTable();
    std::vector<platform::TextLine> printed;
    // The observer fills a local vector by reference, so it must be set before the click that
    // prints.
    platform::setPrintedRunsObserver([&](const platform::TextLine& l) { printed.push_back(l); });
    const QString pdf = tmp.file(QStringLiteral("table.pdf"));
    platform::setPrintToPdf(pdf);
    table->BitBtn15->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    const std::vector<PrintLine> expected = table->Content().PrintLines();
    EXPECT_EQ(printed, expected);
    // The maxima's title row is bold, a phase row bold in its title only.
    const auto title = std::find_if(printed.begin(), printed.end(), [](const platform::TextLine& l) {
        return l.size() == 1 && l[0].text.contains(QStringLiteral("T1309"));
    });
    ASSERT_NE(title, printed.end());
    EXPECT_TRUE((*title)[0].bold);
    const platform::TextLine& phase1 = *(title + 1);
    ASSERT_EQ(phase1.size(), 2u);
    EXPECT_EQ(phase1[0], (platform::TextRun{QStringLiteral("     T1305 "), true}));
    EXPECT_FALSE(phase1[1].bold);
    ASSERT_TRUE(testsupport::readFile(pdf).startsWith("%PDF"));

    // Only the checks of positions need the tool. Everything above has already run by the time the
    // test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Bold and normal take the same columns: the time of phase 1 starts under the bold
    // title of its column.
    const auto words = pdfWords(pdf);
    // Gives the left edge of the first word equal to w, or -1 if there is none. Two missing words
    // would both give -1 and pass EXPECT_NEAR, which is why a position is also checked to be above
    // 0.
    const auto x = [&](const QString& w) {
        for (const auto& [text, left] : words)
            if (text == w)
                return left;
        return -1.0;
    };
    // The cell holds blanks and the PDF is read word by word, so only the part before the first
    // blank can be looked up.
    const QString time1 = table->Content().Maxima[1][2];
    ASSERT_GT(x(T(1310)), 0);
    EXPECT_NEAR(x(time1.section(QLatin1Char(' '), 0, 0)), x(T(1310)), 0.5);
    // The margin: the bold title of phase 1 starts five columns in, as the bold heading does.
    EXPECT_NEAR(x(T(1305)), x(T(1325)), 0.5);
    EXPECT_GT(x(T(1305)), 0);
}

// The target folder does not exist, so the first print fails with one message that names the file.
// The count must still be 1 after the second print, which shows that it added no message.
TEST_F(VistabWindowTest, AFailingPrinterShowsItsErrorAndTheNextPrintWorks)
{
    loadChain();
    ctx.services.showMeasuredValuesTable();
    platform::setPrintToPdf(tmp.file(QStringLiteral("no/such/folder/table.pdf")));
    table->BitBtn15->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("table.pdf")));

    const QString pdf = tmp.file(QStringLiteral("table.pdf"));
    platform::setPrintToPdf(pdf);
    table->BitBtn15->click();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(testsupport::readFile(pdf).startsWith("%PDF"));
}

} // namespace
