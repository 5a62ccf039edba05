#include "shell/md_dialog.h"

#include "core/app_context.h"
#include "shell/program_dialogs.h"
#include "support/shell_fixtures.h"
#include "support/typing.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

using namespace platform;

namespace {

// Presses a button of whatever modal window is up once the event loop runs.
void pressLater(std::function<QAbstractButton*(QWidget*)> pick)
{
    // pick is captured by value, because pressLater has returned long before the timer fires.
    QTimer::singleShot(0, [pick] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed assertion leaves only this lambda, not the test, but it keeps the null pointer
        // from being used below.
        ASSERT_NE(modal, nullptr);
        QAbstractButton* b = pick(modal);
        ASSERT_NE(b, nullptr);
        b->click();
    });
}

class MessageWindowTest : public shelltest::ShellTest {
protected:
    AppContext ctx;
    // Declared after ctx, which it refers to, so it is built later and destroyed earlier.
    TMD md{ctx};
};

TEST_F(MessageWindowTest, YesNoQuestion)
{
    languageTexts().SetLines(shelltest::numberedTexts(kLanguageTextCount));
    QStringList seen;
    QTimer::singleShot(0, [&] {
        seen << md.windowTitle() << md.YesBtn->text() << md.NoBtn->text() << md.Memo1->toPlainText();
        // isVisibleTo asks for the state relative to md, whatever the state of the windows around
        // it.
        EXPECT_TRUE(md.Iwar->isVisibleTo(&md));
        EXPECT_FALSE(md.Ierror->isVisibleTo(&md));
        EXPECT_FALSE(md.OKBtn->isVisibleTo(&md));
        // The two buttons stand at 30 and 180, and their tops are 65 above the lower edge of the
        // window.
        EXPECT_EQ(md.YesBtn->pos(), QPoint(30, md.lastLayout().windowHeight - 65));
        EXPECT_EQ(md.NoBtn->pos(), QPoint(180, md.lastLayout().windowHeight - 65));
        md.NoBtn->click();
    });
    EXPECT_EQ(md.Show("Smazat data?\nOpravdu?", mkWarning, mbYesNo, 0), mrNo);
    // The list is filled only inside the lambda, so an empty one would show that it never ran.
    EXPECT_EQ(seen, QStringList({"T9", "T0", "T1", "Smazat data?\nOpravdu?"}));
}

TEST_F(MessageWindowTest, ButtonsReturnTheirResults)
{
    struct Case {
        std::uint16_t set;
        QPushButton* TMD::*button;
        int result;
    } cases[] = {
        {mbOK, &TMD::OKBtn, mrOk},         {mbYes, &TMD::YesBtn, mrYes},       {mbCancel, &TMD::CancelBtn, mrCancel},
        {mbAbort, &TMD::KonecBtn, mrAbort}, {mbRetry, &TMD::ZnovuBtn, mrRetry}, {mbIgnore, &TMD::ignoreBtn, mrIgnore},
        {mbAll, &TMD::VSEBtn, mrAll},
    };
    for (const Case& c : cases) {
        QPushButton* b = md.*(c.button);
        QTimer::singleShot(0, b, &QPushButton::click);
        EXPECT_EQ(md.Show("x", mkInformation, c.set, 0), c.result) << b->objectName().toStdString();
    }
    // Closed without a button: the cancelling one.
    QTimer::singleShot(0, &md, &QDialog::reject);
    EXPECT_EQ(md.Show("x", mkInformation, mbYesNo, 0), mrNo);
    QTimer::singleShot(0, &md, &QDialog::reject);
    EXPECT_EQ(md.Show("x", mkInformation, mbAbort | mbRetry, 0), mrCancel);
}

// The keys of the message window, with the texts of each language file: Return and Enter
// press the first button, Escape gives the cancelling one, Tab then Return the next one.
TEST_F(MessageWindowTest, ReturnPressesTheFirstButtonAndEscapeTheCancellingOne)
{
    struct Case {
        std::uint16_t set;
        std::vector<int> keys; // pressed in turn in the window
        int result;
    } cases[] = {
        {mbOK, {Qt::Key_Return}, mrOk},
        {mbOK, {Qt::Key_Enter}, mrOk},
        {mbOK, {Qt::Key_Escape}, mrOk},
        {mbYesNo, {Qt::Key_Return}, mrYes},
        {mbYesNo, {Qt::Key_Enter}, mrYes},
        {mbYesNo, {Qt::Key_Escape}, mrNo},
        {mbYesNo, {Qt::Key_Tab, Qt::Key_Return}, mrNo},
        {mbYes | mbNo | mbCancel, {Qt::Key_Escape}, mrCancel},
        {mbOK | mbCancel, {Qt::Key_Return}, mrOk},
        {mbOK | mbCancel, {Qt::Key_Escape}, mrCancel},
    };
    int shown = 0;
    for (const char* file : {"oxa1cz.txz", "oxa1an.txz", "tavracr.txz"}) {
        ASSERT_TRUE(languageTexts().LoadFromFile(testsupport::programDir() + QLatin1Char('/') + QLatin1String(file)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + " set " + std::to_string(c.set) + " key " + std::to_string(c.keys.back()));
            const int showing = ++shown;
            QTimer::singleShot(0, &md, [&, showing] {
                ASSERT_EQ(QApplication::activeModalWidget(), &md);
                for (int key : c.keys) {
                    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &md;
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                    QApplication::sendEvent(target, &press);
                    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                    QApplication::sendEvent(target, &release);
                }
                // A key that did nothing leaves the window up: close it so the test goes on.
                QTimer::singleShot(0, &md, [&, showing] {
                    if (md.isVisible() && shown == showing)
                        md.done(mrNone);
                });
            });
            EXPECT_EQ(md.Show(QStringLiteral("Zprava"), mkConfirmation, c.set, 0), c.result);
        }
    }
}

TEST_F(MessageWindowTest, LayoutFollowsTheMessage)
{
    QTimer::singleShot(0, md.OKBtn, &QPushButton::click);
    QStringList twelve;
    // Twelve short lines must come back as twelve lines in the layout, with none joined or
    // wrapped.
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("radek %1").arg(i);
    md.Show(twelve.join('\n'), mkError, mbOK, 0);
    EXPECT_EQ(md.lastLayout().lines.size(), 12);
    EXPECT_EQ(md.Memo1->width(), md.lastLayout().memoWidth);
    EXPECT_EQ(md.Memo1->height(), md.lastLayout().memoHeight);
    EXPECT_EQ(md.width(), md.lastLayout().windowWidth);
    EXPECT_EQ(md.windowTitle(), QString::fromUtf8("Chyba")); // no texts loaded
    EXPECT_EQ(md.OKBtn->x(), 180);
    // Every button lies inside the window.
    EXPECT_LE(md.OKBtn->geometry().bottom(), md.height());

    QTimer::singleShot(0, md.OKBtn, &QPushButton::click);
    // 300 wide letters without a break need more room than allowed, so the memo stops at a width
    // of 600.
    md.Show(QString(300, 'W'), mkInformation, mbOK, 0);
    EXPECT_EQ(md.Memo1->width(), 600);
}

TEST_F(MessageWindowTest, ProgramDialogsUseTheStandardBoxUntilTheMessageWindowExists)
{
    ProgramDialogs programDialogs(ctx);
    QString text;
    pressLater([&](QWidget* modal) -> QAbstractButton* {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return nullptr;
        // Copied while the box is still open, for the check after the call has returned.
        text = box->text();
        return box->button(QMessageBox::Ok);
    });
    EXPECT_EQ(programDialogs.messageBox("Program bezi", mkInformation, mbOK, 0), mrOk);
    EXPECT_EQ(text, "Program bezi");

    // From here on the same ProgramDialogs object uses md. The pointer is looked up for each
    // message, not once at construction.
    ctx.windows.MD = &md;
    // Gives a button only if the modal window is md itself. A standard box would yield null and
    // fail the assertion in pressLater.
    pressLater([&](QWidget* modal) -> QAbstractButton* { return modal == &md ? md.YesBtn : nullptr; });
    EXPECT_EQ(programDialogs.messageBox("Ano?", mkConfirmation, mbYesNo, 0), mrYes);

    // Once the program is ending nothing is shown.
    ctx.quitRequested = true;
    // No press is queued here, so these calls must return by themselves: a question with No, a
    // notice with OK, and the text goes to the log.
    EXPECT_EQ(programDialogs.messageBox("Ano?", mkConfirmation, mbYesNo, 0), mrNo);
    EXPECT_EQ(programDialogs.messageBox("Hotovo", mkInformation, mbOK, 0), mrOk);
    EXPECT_FALSE(log.filter("Hotovo").isEmpty());
}

// An input box whose answer goes into a stored field takes no more characters while typing
// than the field holds, and only those of code page 1250; a free one takes what is typed.
TEST_F(MessageWindowTest, AnInputBoxForAStoredFieldTakesWhatTheFieldHolds)
{
    ProgramDialogs programDialogs(ctx);
    const QString typed = QString(300, QLatin1Char('x'));
    struct Case {
        int storedLength;
        QString keys;
        QString answer;
    } cases[] = {
        {80, typed, QString(80, QLatin1Char('x'))},
        {80, QString::fromUtf8("Žluťoučký кінь €"), QString::fromUtf8("Žluťoučký  €")},
        {0, typed, typed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedLength);
        QTimer::singleShot(0, [&c] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            auto* line = box->findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            testsupport::typeText(line, c.keys);
            box->accept();
        });
        EXPECT_EQ(programDialogs.inputBox(QStringLiteral("Poznamka"), QStringLiteral("Text:"), QString(), c.storedLength),
                  std::optional<QString>(c.answer));
    }
}

// Types name into the file dialog that is up and confirms it; a dialog that refuses the
// name (with a box of its own) is cancelled. Sets refused then.
void chooseLater(const QString& name, bool& refused)
{
    QTimer::singleShot(0, [name, &refused] {
        // The dialog may be gone when the check comes: it is watched, not trusted.
        QPointer<QFileDialog> d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTimer::singleShot(100, [d, &refused] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                refused = true;
                box->close();
            }
            if (d && d->isVisible()) {
                refused = true;
                d->reject();
            }
        });
        d->selectFile(name);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
}

TEST_F(MessageWindowTest, TheChooserOfADataFileTakesTheNameOfANewFile)
{
    ProgramDialogs programDialogs(ctx);
    // OLD.DB1 exists in the folder from the start, while NOVY.DB1 and JINY.DB1 are never created.
    testsupport::writeFile(tmp.file("OLD.DB1"), QByteArray());
    platform::FileDialogRequest r;
    r.folder = tmp.folder();
    r.fileName = QStringLiteral("*.db1");
    r.filter = QStringLiteral("DB1 (*.db1 *.DB1)");
    r.defaultSuffix = QStringLiteral("DB1");
    r.newFileAllowed = true;
    bool refused = false;
    chooseLater(tmp.file("NOVY.DB1"), refused);
    EXPECT_EQ(programDialogs.openFileName(r), std::optional<QString>(tmp.file("NOVY.DB1")));
    EXPECT_FALSE(refused);
    // An existing file is taken without a question about overwriting it.
    chooseLater(tmp.file("OLD.DB1"), refused);
    EXPECT_EQ(programDialogs.openFileName(r), std::optional<QString>(tmp.file("OLD.DB1")));
    EXPECT_FALSE(refused);
    // Without the option only existing files are taken.
    r.newFileAllowed = false;
    chooseLater(tmp.file("JINY.DB1"), refused);
    // A cancelled dialog gives no value at all, not an empty name.
    EXPECT_EQ(programDialogs.openFileName(r), std::nullopt);
    EXPECT_TRUE(refused);
}

} // namespace
