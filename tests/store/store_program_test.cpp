// The store inside the program: the start tick shows the data-file window, whose OK opens
// the configured data file, and the main window's grid lists its identifications.
#include "store/uvod001_window.h"

#include "store/data_file_operations_part.h"

#include "store/index_store.h"
#include "store_fixtures.h"

#include "platform/dialogs.h"
#include "core/app_context.h"
#include "core/configuration.h"
#include "core/language_texts.h"
#include "shell/main_window.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using storetest::packed;

namespace {

QByteArray numberedLanguageFile()
{
    QByteArray bytes;
    for (int i = 0; i < kLanguageTextCount; ++i)
        bytes += "T" + QByteArray::number(i) + "\r\n";
    return bytes;
}

class StoreProgramTest : public ::testing::Test {
protected:
    StoreProgramTest() : scoped(dialogs)
    {
        ctx.programFolder = tmp.folder();
        testsupport::writeFile(tmp.file("oxa1cz.txz"), numberedLanguageFile());
        QDir(tmp.path()).mkdir(QStringLiteral("DATA"));
    }
    ~StoreProgramTest() override { languageTexts().SetLines({}); }

    void configure(const QString& dataFileName)
    {
        Tdataparam1 c(tmp.folder());
        c.DataFolder = tmp.folder() + QStringLiteral("DATA/");
        c.DataFileName = dataFileName;
        c.Save();
        dialogs.clear();
    }

    // The main window as the program makes it, with the data-file window of the store;
    // the user presses OK in the data-file window when the start tick shows it.
    void start()
    {
        w = std::make_unique<THlavni>(ctx, QStringList{});
        uvod = std::make_unique<Tuvod001>(*ctx.indexStore, w.get());
        ctx.windows.uvod001 = uvod.get();
        ctx.services.showDataFileWindow = [this](int mode) {
            uvod->OperationMode = std::uint8_t(mode);
            uvod->show();
            shownLabel3 = uvod->Label3->text();
            uvod->BitBtn1->click();
        };
        w->Timer1Timer();
        QCoreApplication::processEvents();
    }
    void stop()
    {
        ctx.services = {};
        ctx.windows = {};
        uvod.reset();
        w.reset();
    }

    std::vector<std::pair<QString, int>> gridRows() const
    {
        std::vector<std::pair<QString, int>> rows;
        const QAbstractItemModel* m = w->DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            rows.emplace_back(m->data(m->index(r, 0)).toString(), m->data(m->index(r, 2)).toInt());
        return rows;
    }

    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped;
    AppContext ctx;
    std::unique_ptr<THlavni> w;
    std::unique_ptr<Tuvod001> uvod;
    QString shownLabel3;
};

TEST_F(StoreProgramTest, StartingListsTheIdentificationsOfTheConfiguredDataFile)
{
    configure(QStringLiteral("STANICE.DB1"));
    testsupport::writeFile(tmp.file("DATA/STANICE.DB1"),
                           storetest::dataFileBytes({{QStringLiteral("Vyvod 2"), 7, packed(2001, 1, 1)},
                                                     {QStringLiteral("Vyvod 1"), 5, packed(2001, 1, 1)},
                                                     {QStringLiteral("Vyvod 2"), 7, packed(2001, 2, 1)},
                                                     {QStringLiteral("Vyvod 2"), 7, packed(2001, 3, 1)}}));
    start();
    EXPECT_EQ(shownLabel3, QStringLiteral("STANICE.DB1"));
    EXPECT_FALSE(uvod->isVisible());
    EXPECT_EQ(gridRows(), (std::vector<std::pair<QString, int>>{{QStringLiteral("Vyvod 1"), 1}, {QStringLiteral("Vyvod 2"), 3}}));
    const QAbstractItemModel* m = w->DBGrid1->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("T308"));
    EXPECT_EQ(m->data(m->index(1, 1)).toInt(), 7); // VcOXA
    EXPECT_EQ(w->Label1->text(), QStringLiteral("T329 2"));
    EXPECT_EQ(w->Label2->text(), QStringLiteral("T330 4"));
    EXPECT_EQ(w->Label4->text(), tmp.file("DATA/STANICE.DB1"));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("DATA/STANICE.id1")));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("DATA/STANICE.DB")));
    // The grid's current row is the current identification.
    w->DBGrid1->selectRow(1);
    ASSERT_TRUE(ctx.indexStore->OpenCurrentIdentificationForGraph());
    EXPECT_EQ(ctx.dataFile->ChainIdentification, QStringLiteral("Vyvod 2"));
    EXPECT_EQ(ctx.dataFile->CurrentRecordNumber, 3);

    // A record stored now is listed, and after a restart too.
    ctx.dataFile->CurrentRecord = storetest::makeRecord({QStringLiteral("Vyvod 3"), 9, packed(2002, 1, 1)});
    ASSERT_TRUE(ctx.indexStore->StoreReadRecord(true));
    QCoreApplication::processEvents();
    EXPECT_EQ(gridRows().size(), 3u);
    stop();

    start();
    EXPECT_EQ(gridRows(), (std::vector<std::pair<QString, int>>{
                              {QStringLiteral("Vyvod 1"), 1}, {QStringLiteral("Vyvod 2"), 3}, {QStringLiteral("Vyvod 3"), 1}}));
    EXPECT_EQ(w->Label2->text(), QStringLiteral("T330 5"));
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
    stop();
}

TEST_F(StoreProgramTest, AMissingConfiguredDataFileIsCreatedEmpty)
{
    configure(QStringLiteral("NOVY.DB1"));
    start();
    EXPECT_TRUE(QFileInfo::exists(tmp.file("DATA/NOVY.DB1")));
    EXPECT_EQ(QFileInfo(tmp.file("DATA/NOVY.DB1")).size(), 0);
    EXPECT_TRUE(ctx.dataFile->IsOpen);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("T326")}); // the empty file's rebuild
    EXPECT_EQ(w->Label1->text(), QStringLiteral("T329 0"));
    stop();
}

TEST_F(StoreProgramTest, AFreshProgramFolderWithoutItsDataFolderStoresItsFirstRecord)
{
    // As after an installation: the language files, no configuration, no DATA/.
    QDir(tmp.path()).rmdir(QStringLiteral("DATA"));
    start();
    EXPECT_EQ(dialogs.messages(), (QStringList{"Error by reading the configuration file OXA1WIN.CFG !", "T326"}));
    ASSERT_TRUE(ctx.dataFile->IsOpen);
    EXPECT_EQ(ctx.dataFile->Path, tmp.file("DATA/OXA1DEMO.DB1"));
    ctx.dataFile->CurrentRecord = storetest::makeRecord({QStringLiteral("Vyvod 1"), 5, packed(2026, 1, 1)});
    ASSERT_TRUE(ctx.indexStore->StoreReadRecord(true));
    EXPECT_EQ(QFileInfo(tmp.file("DATA/OXA1DEMO.DB1")).size(), 797);
    stop();
}

TEST_F(StoreProgramTest, ANulInTheConfiguredDataFolderLeavesTheDataFileAlone)
{
    // A configuration whose data folder line holds a NUL after the path of an existing
    // data file: cut at the NUL, the link file and the index table would be that file.
    const QByteArray data = storetest::dataFileBytes({{QStringLiteral("Vyvod 1"), 5, packed(2001, 1, 1)},
                                                      {QStringLiteral("Vyvod 2"), 6, packed(2001, 1, 1)}});
    testsupport::writeFile(tmp.file("DATA/S.DB1"), data);
    configure(QStringLiteral("S.DB1"));
    QByteArray cfg = testsupport::readFile(tmp.file("OXA1WIN.CFG"));
    const QByteArray folderLine = (tmp.folder() + QStringLiteral("DATA/")).toUtf8();
    ASSERT_TRUE(cfg.startsWith(folderLine + "\r\n"));
    cfg.replace(0, folderLine.size(), (tmp.folder() + QStringLiteral("DATA/S.DB1")).toUtf8() + QByteArray(1, '\0') + "/");
    testsupport::writeFile(tmp.file("OXA1WIN.CFG"), cfg);

    start();
    EXPECT_EQ(testsupport::readFile(tmp.file("DATA/S.DB1")), data);
    EXPECT_FALSE(QFileInfo::exists(tmp.file("DATA/S.id1")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("DATA/S.DB")));
    // The configuration is not taken (the demo file is opened instead); it is said so, and the file is kept as it was.
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_EQ(dialogs.messages()[0], "Error by reading the configuration file OXA1WIN.CFG !");
    ctx.config->SaveAtExit();
    EXPECT_EQ(testsupport::readFile(tmp.file("OXA1WIN.CFG")), cfg);
    stop();
}

// Every data-file item of the main window opens the data-file window in its mode and
// selection: export and import modal, the conversion and the deletion shown, then run.
TEST_F(StoreProgramTest, EachDataFileItemOpensTheWindowInItsModeAndSelection)
{
    configure(QStringLiteral("S.DB1"));
    testsupport::writeFile(tmp.file("DATA/S.DB1"), storetest::dataFileBytes({{QStringLiteral("Vyvod 1"), 5, packed(2001, 1, 1)},
                                                                            {QStringLiteral("Vyvod 2"), 6, packed(2001, 1, 1)}}));
    start();
    DataFileOperationsPart part(ctx);
    hakuj& links = *ctx.linkFile;
    links.Read(1);
    links.Entry.mark = 1;
    links.Write(1);
    dialogs.clear();

    struct Case {
        const char* item;
        int mode;
        int selection;
        bool modal;
    };
    const Case cases[] = {
        {"VSECHNYZAZNAMY1", 1, 0, false}, {"JENOZNACENE1", 1, 1, false}, {"VSECHNYZAZNAMY2", 2, 0, true},
        {"JENOZNACENE2", 2, 1, true},     {"IDENTIFIKACI1", 2, 2, true},  {"IMPORTDAT1", 3, 2, true},
        {"VYMAZATVYRAZENE1", 4, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        struct Seen {
            int mode = -1, selection = -1;
            bool visible = false, modal = false;
            QString title;
        } seen;
        auto look = [&] {
            seen = {uvod->OperationMode, uvod->RecordSelection, uvod->isVisible(), uvod->isModal(), uvod->windowTitle()};
        };
        if (c.modal) {
            // The modal window is looked at, then cancelled.
            QTimer::singleShot(0, uvod.get(), [&] {
                look();
                uvod->BitBtn4->click();
            });
        } else if (c.mode == 1) {
            dialogs.answerFile(std::nullopt); // the conversion's file dialog, cancelled
        }
        w->item(QString::fromLatin1(c.item))->trigger();
        if (!c.modal)
            look();
        EXPECT_EQ(seen.mode, c.mode);
        EXPECT_EQ(seen.selection, c.selection);
        EXPECT_TRUE(seen.visible);
        EXPECT_EQ(seen.modal, c.modal);
        EXPECT_EQ(seen.title, c.mode == 1 ? QStringLiteral("T876") : c.mode == 4 ? QStringLiteral("T885") : c.mode == 2 ? QStringLiteral("T878") : QStringLiteral("T881"));
        if (c.mode == 1) {
            EXPECT_EQ(uvod->Label7->text(), QStringLiteral("T899"));
        }
        uvod->hide();
    }
    // The deletion ran on the open data file: nothing was discarded, both records stay.
    EXPECT_EQ(uvod->Label8->text(), QStringLiteral("T897 2T898 2\nT916 0"));
    EXPECT_EQ(ctx.dataFile->RecordCount, 2);
    stop();
}

} // namespace
