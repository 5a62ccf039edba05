// The program's file dialogs as the window system shows them: the title and button of
// one kind, and name patterns that match in any letter case.
#include "shell/program_dialogs.h"

#include "support/test_support.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

platform::FileDialogRequest request(const QString& caption, const QString& folder, const QString& filter)
{
    platform::FileDialogRequest r;
    r.caption = caption;
    r.folder = folder;
    r.filter = filter;
    return r;
}

TEST(FileDialog, TitleAndButtonAreOfOneKind)
{
    testsupport::TempFolder tmp;
    struct Case {
        const char* what;
        bool save, newFileAllowed;
        QString caption;
        QString title, button;
    };
    const Case cases[] = {
        // The data-file chooser: an open dialog that takes a new name.
        {"open, new name allowed", false, true, {}, QFileDialog::tr("Open"), QFileDialog::tr("&Open")},
        {"open", false, false, {}, QFileDialog::tr("Open"), QFileDialog::tr("&Open")},
        {"save", true, false, {}, QFileDialog::tr("Save As"), QFileDialog::tr("&Save")},
        {"captioned open, new name allowed", false, true, QStringLiteral("NALEZENI DATOVYCH SOUBORU"),
         QStringLiteral("NALEZENI DATOVYCH SOUBORU"), QFileDialog::tr("&Open")},
    };
    for (const Case& c : cases) {
        platform::FileDialogRequest r = request(c.caption, tmp.folder(), QStringLiteral("DB1 (*.db1 *.DB1)"));
        r.newFileAllowed = c.newFileAllowed;
        const auto d = MakeFileDialog(nullptr, r, c.save);
        EXPECT_EQ(d->windowTitle(), c.title) << c.what;
        const QString button = d->labelText(QFileDialog::Accept);
        // An accept label left to the dialog is empty here and shows its mode's own word.
        if (!button.isEmpty())
            EXPECT_EQ(button, c.button) << c.what;
        else
            EXPECT_EQ(d->acceptMode(), c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen) << c.what;
    }
}

TEST(FileDialog, APatternListsNamesInAnyLetterCase)
{
    testsupport::TempFolder tmp;
    for (const char* name : {"A.DTX", "b.dtx", "c.Dtx", "d.txt"})
        testsupport::writeFile(tmp.file(QLatin1String(name)), "x");
    const auto d = MakeFileDialog(nullptr, request(QStringLiteral("ITRON"), tmp.folder(), QStringLiteral("DTX (*.dtx)")),
                                  false);
    EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("DTX (*.dtx)")}) << "the filter reads as it is written";
    auto* model = d->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(tmp.path());
    QSet<QString> listed;
    QTest::qWaitFor(
        [&] {
            listed.clear();
            for (int r = 0; r < model->rowCount(root); ++r) {
                const QModelIndex i = model->index(r, 0, root);
                if (model->flags(i) & Qt::ItemIsEnabled)
                    listed << i.data().toString();
            }
            return listed.size() >= 3;
        },
        5000);
    EXPECT_EQ(listed, (QSet<QString>{QStringLiteral("A.DTX"), QStringLiteral("b.dtx"), QStringLiteral("c.Dtx")}));
}

} // namespace
