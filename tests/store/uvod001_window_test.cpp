/*
 * Shows the dialog Tuvod001 against a real IndexStore on temporary data files and checks its
 * texts, its buttons and what its clicks do. The tests set OperationMode where it matters, call
 * show(), which puts texts and button visibility in place for that mode, then click. BitBtn1 acts
 * on the file name held by the store, and BitBtn3 can replace that name beforehand. File choices
 * and message boxes go through a scripted dialog object, so an answer must be queued before the
 * click that needs it.
 */
#include "store/uvod001_window.h"

#include "store/index_store.h"
#include "store_fixtures.h"

#include "platform/dialogs.h"
#include "support/test_support.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Stands in for the main window: it keeps the last path the store reported, so a test can tell
// which file was announced as opened.
struct View : IndexView {
    QString path, rows;
    void setCountLabels(const QString& r, const QString&) override { rows = r; }
    void setDataFileLabel(const QString& p) override { path = p; }
    void setGridShown(bool) override {}
};

// Members are built in the order they are declared and each leans on earlier ones: data points to
// links, store refers to both, and uvod refers to store. Keep that order when adding a member.
class UvodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.setView(&view);
        testsupport::writeFile(tmp.file("FIRST.DB1"), storetest::dataFileBytes({{QStringLiteral("A"), 1, 0}, {QStringLiteral("B"), 2, 0}}));
        testsupport::writeFile(tmp.file("SECOND.DB1"), storetest::dataFileBytes({{QStringLiteral("C"), 3, 0}}));
        // This names the data file without opening it. The import test relies on that, and the
        // opening tests need the click on OK to do the work.
        store.setDataFile(tmp.folder(), QStringLiteral("FIRST.DB1"));
    }
    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped{dialogs};
    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    View view;
    Tuvod001 uvod{store};
};

TEST_F(UvodTest, ModeZeroShowsTheDataFileAndTheChooseButton)
{
    uvod.OperationMode = 0;
    uvod.show();
    EXPECT_EQ(uvod.windowTitle(), QStringLiteral("<873>"));
    EXPECT_EQ(uvod.Label1->text(), QStringLiteral("<872>"));
    EXPECT_EQ(uvod.Label2->text(), QStringLiteral("<854>"));
    EXPECT_EQ(uvod.Label3->text(), QStringLiteral("FIRST.DB1"));
    EXPECT_EQ(uvod.Label5->text(), tmp.folder());
    // isVisible() is true only while the window itself is shown, so these checks must come before
    // hide().
    EXPECT_FALSE(uvod.Label6->isVisible());
    EXPECT_FALSE(uvod.Label7->isVisible());
    EXPECT_FALSE(uvod.Label8->isVisible());
    EXPECT_TRUE(uvod.BitBtn3->isVisible());
    EXPECT_EQ(uvod.BitBtn3->text(), QStringLiteral("<874>"));
    EXPECT_EQ(uvod.BitBtn1->text(), QStringLiteral(" OK "));
    EXPECT_EQ(uvod.BitBtn4->text(), QStringLiteral("<865>"));
    EXPECT_FALSE(uvod.BitBtn2->isVisible());
    uvod.hide();
}

TEST_F(UvodTest, EachModeShowsItsCaptionsControlsAndButtons)
{
    struct Case {
        int mode;
        // Compared with Label1, while caption below is compared with the window title; in modes 0,
        // 1 and 4 the two differ.
        const char* title;
        const char* caption;
        const char* label6;  // nullptr: hidden
        bool targetShown;    // Label7 and Label8
        // nullptr here does not mean hidden: it stands for the path of the exchange file, as in
        // modes 2 and 3. Mode 0 expects "?" even though the label is hidden.
        const char* target;  // Label7's text
        const char* najit;   // BitBtn3, nullptr: hidden
        const char* ok;      // BitBtn1
        int outputFileMode;
    };
    const QString exchange = tmp.file("OXA1DBE.DBE");
    const Case cases[] = {
        {0, "<872>", "<873>", nullptr, false, "?", "<874>", " OK ", 0},
        {1, "<875>", "<876>", "<877>", true, "?", nullptr, " OK ", 0},
        {2, "<878>", "<878>", "<877>", true, nullptr, "<879>", "<880>", 10},
        {3, "<881>", "<881>", "<882>", true, nullptr, "<883>", "<880>", 10},
        {4, "<884>", "<885>", "<886>", true, "?", nullptr, " OK ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        uvod.OperationMode = std::uint8_t(c.mode);
        uvod.OutputFileMode = 0;
        // Starts from a stale 1, so the 0 expected below proves that show() resets it.
        uvod.OperationDone = 1;
        uvod.show();
        EXPECT_EQ(uvod.Label1->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(uvod.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(uvod.Label3->text(), QStringLiteral("FIRST.DB1"));
        EXPECT_EQ(uvod.Label5->text(), tmp.folder());
        EXPECT_EQ(uvod.Label6->isVisible(), c.label6 != nullptr);
        if (c.label6) {
            EXPECT_EQ(uvod.Label6->text(), QString::fromLatin1(c.label6));
        }
        EXPECT_EQ(uvod.Label7->isVisible(), c.targetShown);
        EXPECT_EQ(uvod.Label8->isVisible(), c.targetShown);
        EXPECT_EQ(uvod.Label7->text(), c.target ? QString::fromLatin1(c.target) : exchange);
        EXPECT_EQ(uvod.Label8->text(), QStringLiteral(" "));
        EXPECT_EQ(uvod.BitBtn3->isVisible(), c.najit != nullptr);
        if (c.najit) {
            EXPECT_EQ(uvod.BitBtn3->text(), QString::fromLatin1(c.najit));
        }
        EXPECT_EQ(uvod.BitBtn1->text(), QString::fromLatin1(c.ok));
        EXPECT_FALSE(uvod.BitBtn2->isVisible());
        EXPECT_TRUE(uvod.BitBtn4->isVisible());
        EXPECT_EQ(uvod.OutputFileMode, c.outputFileMode);
        EXPECT_EQ(uvod.OperationDone, 0);
        if (c.mode >= 2 && c.mode <= 3) {
            EXPECT_EQ(uvod.ExchangeFileName, exchange);
        }
        // Qt sends no show event to a window that is already visible, so each mode has to start
        // from a hidden one.
        uvod.hide();
    }
}

TEST_F(UvodTest, TheFirstOkOfTheImportRunsItTheSecondCloses)
{
    uvod.OperationMode = 3;
    uvod.show();
    uvod.BitBtn1->click(); // no data file open: nothing to import into
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("<1121> ")});
    EXPECT_TRUE(uvod.isVisible());
    EXPECT_EQ(uvod.BitBtn1->text(), QStringLiteral(" OK "));
    EXPECT_FALSE(uvod.BitBtn3->isVisible());
    // The attempt counts as done although nothing was imported, and this is what turns the next OK
    // into a plain close.
    EXPECT_EQ(uvod.OperationDone, 1);
    uvod.BitBtn1->click();
    EXPECT_FALSE(uvod.isVisible());
    // Still one message: the second click did not start the import again.
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(UvodTest, OkOpensTheConfiguredFile)
{
    uvod.show();
    uvod.BitBtn1->click();
    EXPECT_EQ(uvod.result(), QDialog::Accepted);
    EXPECT_FALSE(uvod.isVisible());
    EXPECT_TRUE(data.IsOpen);
    EXPECT_EQ(data.RecordCount, 2);
    EXPECT_EQ(store.IndexRowCount(), 2);
    EXPECT_EQ(view.path, tmp.file("FIRST.DB1"));
}

TEST_F(UvodTest, NajitChoosesAnotherFileThatOkOpens)
{
    uvod.show();
    dialogs.answerFile(tmp.file("SECOND.DB1"));
    uvod.BitBtn3->click();
    // Choosing changes only the name on show; the window stays up and the file is opened by OK.
    EXPECT_EQ(uvod.Label3->text(), QStringLiteral("SECOND.DB1"));
    EXPECT_TRUE(uvod.isVisible());
    uvod.BitBtn1->click();
    EXPECT_EQ(data.Path, tmp.file("SECOND.DB1"));
    EXPECT_EQ(data.RecordCount, 1);
    // The key comes from SECOND.DB1 alone, so the index was built from the chosen file.
    EXPECT_TRUE(store.indexTable().findKey({QStringLiteral("C")}));
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

TEST_F(UvodTest, OkWithoutAFileNameWarnsAndStays)
{
    store.setDataFile(tmp.folder(), QString());
    uvod.show();
    uvod.BitBtn1->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("<921>")});
    EXPECT_TRUE(uvod.isVisible());
    EXPECT_FALSE(data.IsOpen);
    uvod.BitBtn4->click(); // "Zrusit" closes without opening
    EXPECT_FALSE(uvod.isVisible());
    EXPECT_FALSE(data.IsOpen);
}

} // namespace
