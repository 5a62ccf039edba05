// The program's file dialogs as the window system shows them: the title and button of
// one kind, and name patterns that match in any letter case.
#include "shell/program_dialogs.h"

#include "support/test_support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QSet>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Fills in the three texts and leaves the request's other fields as its type sets them; a test
// that takes new names sets newFileAllowed itself afterwards.
platform::FileDialogRequest request(const QString& caption, const QString& folder, const QString& filter)
{
    platform::FileDialogRequest r;
    r.caption = caption;
    r.folder = folder;
    r.filter = filter;
    return r;
}

// A desktop whose dialog buttons show pictures, as most do.
class PicturesOnButtons : public QProxyStyle {
public:
    // Answers 1 for the one hint that puts icons on a dialog's buttons and hands the others to the
    // base style, so the icons can be compared even on a desktop that would draw none.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

TEST(FileDialog, TitleAndButtonAreOfOneKind)
{
    testsupport::TempFolder tmp;
    // The name is taken before the switch because setStyle deletes the style it replaces; the end
    // of the test sets the old style again by this name. QApplication owns the style object it is
    // given.
    const QString styleName = QApplication::style()->name();
    QApplication::setStyle(new PicturesOnButtons);
    struct Case {
        const char* what;
        bool save, newFileAllowed;
        QString caption;
        QString title, button;
    };
    // Without a caption the title must be the kind's own word; a caption replaces the title but
    // leaves the button's word as it was.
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
        // The button's picture says the same as its word.
        auto* box = d->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        // With a new name allowed the box holds its Save button although the case is an open one:
        // the first row looks up Save here and then wants the word and picture of Open on it.
        QPushButton* accept = box->button(c.save || c.newFileAllowed ? QDialogButtonBox::Save : QDialogButtonBox::Open);
        ASSERT_NE(accept, nullptr) << c.what;
        // QIcon has no comparison, so both icons are drawn at 16 pixels and compared as images,
        // the expected one coming from the dialog's own style.
        const auto picture = [&](QStyle::StandardPixmap p) { return d->style()->standardIcon(p).pixmap(16).toImage(); };
        EXPECT_EQ(accept->icon().pixmap(16).toImage(),
                  picture(c.save ? QStyle::SP_DialogSaveButton : QStyle::SP_DialogOpenButton))
            << c.what;
    }
    QApplication::setStyle(styleName);
}

TEST(FileDialog, APatternListsNamesInAnyLetterCase)
{
    testsupport::TempFolder tmp;
    // Three spellings of one extension must be listed and d.txt must not, so a pattern that let
    // everything through would fail too.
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
            // The model reads the folder in the background, so each poll starts from an empty set
            // and collects the rows present by then.
            listed.clear();
            for (int r = 0; r < model->rowCount(root); ++r) {
                const QModelIndex i = model->index(r, 0, root);
                // A row that the model keeps but disables counts as not listed.
                if (model->flags(i) & Qt::ItemIsEnabled)
                    listed << i.data().toString();
            }
            return listed.size() >= 3;
        },
        5000);
    // This also reports a wait that ran out, since the set is then short of a name.
    EXPECT_EQ(listed, (QSet<QString>{QStringLiteral("A.DTX"), QStringLiteral("b.dtx"), QStringLiteral("c.Dtx")}));
}


// The list's size, type and date and the places beside it show whole at the dialog's
// own size; the name takes what is left.
TEST(FileDialog, TheListAndItsPlacesShowTheirTextsWhole)
{
    testsupport::TempFolder tmp;
    // 797 * 1200 makes 956400 bytes, so the size column has a number of several digits to fit.
    testsupport::writeFile(tmp.file(QStringLiteral("STANICE_JIH_2027.DB1")), QByteArray(797 * 1200, 'x'));
    platform::FileDialogRequest r = request({}, tmp.folder(), QStringLiteral("DB1 (*.db1)"));
    r.newFileAllowed = true;
    const auto d = MakeFileDialog(nullptr, r, false);
    d->show();
    auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* places = d->findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(places, nullptr);
    // The widths depend on the row's texts, so they are measured only after the one file has
    // arrived and the view has had a moment to lay it out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 1; }, 5000));
    QTest::qWait(50);
    QHeaderView* header = list->header();
    // Starts at 1 because column 0 is the name, which may be cut short.
    for (int c = 1; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // The call goes through QAbstractItemView because QTreeView declares its own
        // sizeHintForColumn protected; being virtual, the tree's version still runs. The wider of
        // heading and cells is what the column needs.
        const int need = std::max(header->sectionSizeHint(c), static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c));
        EXPECT_GE(header->sectionSize(c), need) << list->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    }
    EXPECT_GE(places->viewport()->width(), static_cast<QAbstractItemView*>(places)->sizeHintForColumn(0));
    d->hide();
}

} // namespace
