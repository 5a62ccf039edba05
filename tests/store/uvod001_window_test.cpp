/*
 * Drives the Tuvod001 window through its own widgets and checks what reaches the index store and
 * the data object behind it. Each test starts with two data files in a temporary folder, the first
 * configured but not yet opened. The tests show the window, click its buttons and read back
 * labels, record counts and messages. File choices and warnings go through scripted dialogs, so an
 * answer has to be queued before the click that asks for it.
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

struct View : IndexView {
    QString path, rows;
    void setCountLabels(const QString& r, const QString&) override { rows = r; }
    void setDataFileLabel(const QString& p) override { path = p; }
    void setGridShown(bool) override {}
};

class UvodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.setView(&view);
        // Two records here against one in SECOND.DB1, so RecordCount alone tells which file was
        // opened.
        testsupport::writeFile(tmp.file("FIRST.DB1"), storetest::dataFileBytes({{QStringLiteral("A"), 1, 0}, {QStringLiteral("B"), 2, 0}}));
        testsupport::writeFile(tmp.file("SECOND.DB1"), storetest::dataFileBytes({{QStringLiteral("C"), 3, 0}}));
        store.setDataFile(tmp.folder(), QStringLiteral("FIRST.DB1"));
    }
    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    // Members are destroyed in reverse order, so this scope ends before the dialogs it was built
    // from, and uvod goes before the store it works on.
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
    EXPECT_FALSE(uvod.Label6->isVisible());
    EXPECT_FALSE(uvod.Label7->isVisible());
    EXPECT_FALSE(uvod.Label8->isVisible());
    // A child widget counts as visible only while its window is shown, so this check depends on
    // the show() above.
    EXPECT_TRUE(uvod.BitBtn3->isVisible());
    EXPECT_EQ(uvod.BitBtn3->text(), QStringLiteral("<874>"));
    EXPECT_EQ(uvod.BitBtn1->text(), QStringLiteral(" OK "));
    EXPECT_EQ(uvod.BitBtn4->text(), QStringLiteral("<865>"));
    EXPECT_FALSE(uvod.BitBtn2->isVisible());
    uvod.hide();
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
    EXPECT_EQ(uvod.Label3->text(), QStringLiteral("SECOND.DB1"));
    // Choosing a file changes the label but leaves the window open; the next click on BitBtn1
    // opens the file.
    EXPECT_TRUE(uvod.isVisible());
    uvod.BitBtn1->click();
    EXPECT_EQ(data.Path, tmp.file("SECOND.DB1"));
    EXPECT_EQ(data.RecordCount, 1);
    EXPECT_TRUE(store.indexTable().findKey({QStringLiteral("C")}));
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

TEST_F(UvodTest, OkWithoutAFileNameWarnsAndStays)
{
    // Replaces the name configured in SetUp with an empty one, keeping the folder.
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
