// A report from the aggregation window's menu to vytext.txt, as a planner gets it.
#include "core/app_context.h"
#include "core/configuration.h"
#include "platform/dialogs.h"
#include "reports/poslstav01_window.h"
#include "reports/reports_part.h"
#include "reports/sdruzvyb1_window.h"
#include "stations/instalac_fixture.h"
#include "stations/sdruzeni01_window.h"
#include "store/data_file.h"
#include "store/index_store.h"
#include "store/link_file.h"
#include "support/numbered_texts.h"
#include "support/packed_time.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// The test goes the way a user does: a data file is opened, its stations are listed and chosen in
// the aggregation window, a report is opened from the popup menu, and the report's button saves
// the text that is compared with the grid.
TEST(ReportWindow, MaximumFromTheAggregationWindowIsSavedAsVytext)
{
    // Scripted dialogs must be in place before the first window call, since a real message box
    // would wait for a click and hang the test.
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs use(dialogs);
    testsupport::useNumberedTexts();
    TempFolder program, tech, here;
    Tdataparam1 config(program.folder());
    config.TechDatabaseFolder = tech.folder();
    AppContext ctx;
    ctx.programFolder = program.folder();
    ctx.config = &config;
    hakuj links;
    dbfOXA file(&links);
    IndexStore store(file, links);
    ctx.dataFile = &file;
    ctx.indexStore = &store;
    ctx.services.isDataFileOpen = [&] { return bool(file.IsOpen); };
    QByteArray bytes;
    // Three records but two identifications, so the first station has a chain of two records and
    // the aggregation window must end with 2 stations, not 3.
    for (const char* id : {"0007 T1 Čej", "0012 T2 ŠKO", "0007 T1 Čej"}) {
        DataRecord r;
        r.setIdentification(QString::fromUtf8(id));
        r.setPrimaryCurrent(400);
        r.setSumMaximum(250);
        r.setSumMaximumTime(testsupport::packed(1997, 11, 2, 18, 30));
        bytes.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
    }
    // The file has to be on disk before OpeningSteps, which opens it and provides the index the
    // windows work on.
    testsupport::writeFile(program.file(QStringLiteral("ST.DB1")), bytes);
    store.setDataFile(program.folder(), QStringLiteral("ST.DB1"));
    ASSERT_TRUE(store.OpeningSteps());
    stationtest::writeInstalac(tech.file(QStringLiteral("INSTALAC.DBF")), "LDID/200", stationtest::someStations());

    Tsdruzeni01 aggregation(ctx);
    ctx.windows.sdruzeni01 = &aggregation;
    Tsdruzvyb1 pre(ctx);
    ctx.windows.sdruzvyb1 = &pre;
    ReportsPart part(ctx, nullptr);
    aggregation.show();
    aggregation.Button1Click();
    aggregation.SpeedButton4Click();
    ASSERT_EQ(aggregation.ChosenStationCount(), 2);
    // Messages of the set-up are dropped here, so that the script starts empty for the report.
    dialogs.clear();
    aggregation.PopupMenu1->findChild<QAction*>(QStringLiteral("Maximum1"))->trigger();
    Tposlstav01* report = aggregation.findChild<Tposlstav01*>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->grid().cell(0, 1), QStringLiteral("0007 T1 Čej"));
    // Row 0 is the header and rows 1 and 2 the two stations, which puts the total in row 3.
    EXPECT_EQ(report->grid().cell(0, 3), QStringLiteral("SOUCET......"));

    const QString old = QDir::currentPath();
    // Button1 writes to the current folder. It is switched to a temporary one for the click alone,
    // so the text does not land where the tests run.
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    report->Button1->click();
    ASSERT_TRUE(QDir::setCurrent(old));
    const QByteArray saved = testsupport::readFile(here.file(QStringLiteral("vytext.txt")));
    EXPECT_EQ(saved, GridSaveText(report->grid()));
    // \xC8 is Č in Windows-1250. The literal is split after it because a hex escape goes on as
    // long as hex digits follow, and the "e" of "ej" is one.
    EXPECT_TRUE(saved.startsWith("Identifikace;Datum;ImaxS;%Ijm;IPrumzHi;%stanice;A[kWh];dobamer;nemereno;A ampm;ampm;%Iprum;\r\n"
                                 "0007 T1 \xC8"
                                 "ej;02.11.'97;"));

    // A pre-dialog kind waits for OK there.
    aggregation.PopupMenu1->findChild<QAction*>(QStringLiteral("Sumaprum1"))->trigger();
    EXPECT_TRUE(pre.isVisible());
    EXPECT_EQ(pre.PendingReportKind, 2);
    pre.Button1Click();
    EXPECT_FALSE(pre.isVisible());
    // This report is a child of the pre-dialog, unlike the first one, which was found under the
    // aggregation window.
    EXPECT_EQ(pre.findChildren<Tposlstav01*>().size(), 1);
    delete report;
}


// The report window's tool buttons say what they do: "Do clip" shows a copy, not the
// picture of saving (that is "Uloz"), "Tisk" a printer, and no two buttons look alike.
TEST(ReportWindow, EachToolButtonHasAPictureOfItsOwn)
{
    Tposlstav01 w;
    // QIcon has no comparison of its own, so icons are drawn at one fixed size and compared pixel
    // by pixel.
    const auto image = [](const QIcon& icon) { return icon.pixmap(QSize(24, 24)).toImage(); };
    const QImage save = image(w.style()->standardIcon(QStyle::SP_DialogSaveButton));
    const QImage file = image(w.style()->standardIcon(QStyle::SP_FileIcon));
    QList<QImage> seen;
    for (QToolButton* b : {w.SpeedButton3, w.SpeedButton1, w.SpeedButton2}) {
        const QImage i = image(b->icon());
        EXPECT_FALSE(i.isNull()) << b->toolTip().toStdString();
        EXPECT_NE(i, save) << b->toolTip().toStdString();
        // Each picture is compared with those already seen, which over the three buttons covers
        // all three pairs.
        EXPECT_FALSE(seen.contains(i)) << b->toolTip().toStdString();
        seen << i;
    }
    EXPECT_NE(image(w.SpeedButton3->icon()), file) << "a blank sheet is no copy";
    EXPECT_NE(image(w.SpeedButton1->icon()), image(w.style()->standardIcon(QStyle::SP_FileDialogDetailedView)))
        << "the picture of a list view is no printer";
    EXPECT_NE(image(w.SpeedButton1->icon()), file) << "a blank sheet is no printer";
    EXPECT_EQ(w.SpeedButton3->toolTip(), QStringLiteral("Do clip"));
}

} // namespace
