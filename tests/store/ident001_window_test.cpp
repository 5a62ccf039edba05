/*
 * Drives the real Tident001 window as a user would, with a fake clock and scripted dialogs in
 * place of the system's. Asking for an identification blocks in a modal window, so whenShown has
 * to queue the clicks before the register is called. Afterwards the tests compare the returned
 * text, the stored text and the messages shown.
 */
#include "store/ident001_window.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "core/app_context.h"
#include "support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

class Ident001WindowTest : public ::testing::Test {
protected:
    Ident001WindowTest() : clock(QDateTime(QDate(2000, 3, 1), QTime(8, 0))), useClock(clock), useDialogs(dialogs)
    {
        // Must be set before the window is built, because its creation opens IDENT.DB in this
        // folder.
        context.programFolder = tmp.folder();
        window = std::make_unique<Tident001>(context);
    }

    // Runs what the user does once the modal window is up.
    void whenShown(std::function<void()> user)
    {
        // A zero timer fires only once an event loop runs, which here is the one of the modal
        // window.
        QTimer::singleShot(0, window.get(), [this, user] {
            ASSERT_TRUE(window->isVisible());
            user();
            if (window->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                // Without this click a window left open would block the asking call, and the test
                // run, for good.
                window->AskCancelButton->click();
            }
        });
    }

    std::string validIdentification(int serial)
    {
        const QString t = context.identRegister->RegisterLookupSerial(serial, true);
        return t.toStdString();
    }

    testsupport::TempFolder tmp;
    FakeClock clock;
    ScopedClock useClock;
    ScriptedDialogs dialogs;
    ScopedDialogs useDialogs;
    AppContext context;
    // Declared last and so destroyed first, while the context, dialogs and clock it works with
    // still exist.
    std::unique_ptr<Tident001> window;
};

TEST_F(Ident001WindowTest, CreationOpensTheRegisterOfTheProgramFolder)
{
    ASSERT_EQ(context.identRegister, &window->reg());
    EXPECT_TRUE(window->reg().isOpen());
    EXPECT_TRUE(QFile::exists(tmp.file(q("IDENT.DB"))));
    EXPECT_EQ(window->reg().askPage(), window.get());
    EXPECT_EQ(window->Notebook1->count(), 5);
}

TEST_F(Ident001WindowTest, TheAskPageAsksAndStoresTheTypedIdentification)
{
    IdentRegister& reg = *context.identRegister;
    reg.RegisterLookupSerial(42, false);
    whenShown([this] {
        EXPECT_EQ(window->currentPage(), Tident001::AskPage);
        EXPECT_EQ(window->Label1->text(), q("ENTER IT"));
        EXPECT_EQ(window->Label18->text(), q("42"));
        EXPECT_EQ(window->Edit1->text(), q("000042"));
        EXPECT_FALSE(window->AskDateLabel->text().isEmpty());
        window->Edit1->setText(q("TS ZAPAD 1"));
        window->AskOkButton->click();
    });
    // Blocks until the queued steps have pressed OK, so the checks above run inside this call.
    EXPECT_EQ(reg.RegisterAskIdentification(42, q("ENTER IT")), q("TS ZAPAD 1"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(validIdentification(42), "TS ZAPAD 1");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Ident001WindowTest, ClosingTheAskPageIsItsCancel)
{
    IdentRegister& reg = *context.identRegister;
    reg.RegisterLookupSerial(42, false);
    whenShown([this] {
        window->Edit1->setText(q("NOT TAKEN"));
        // The typed text is dropped and the padded default stays, both as the result and in the
        // register.
        window->close();
    });
    EXPECT_EQ(reg.RegisterAskIdentification(42, q("h")), q("000042              "));
    EXPECT_EQ(dialogs.messages(), QStringList{q("<563>\n<564> 000042              ")});
    EXPECT_EQ(validIdentification(42), "000042              ");
}

TEST_F(Ident001WindowTest, OkOnAnEmptyEditCanGoBackToTheEdit)
{
    IdentRegister& reg = *context.identRegister;
    reg.RegisterLookupSerial(42, false);
    // Queued beforehand, since the question comes up inside the first OK click; mrYes leads back
    // to the edit.
    dialogs.answer(mrYes);
    whenShown([this] {
        window->Edit1->clear();
        window->AskOkButton->click();
        EXPECT_TRUE(window->isVisible());
        window->Edit1->setText(q("SECOND TRY"));
        window->AskOkButton->click();
    });
    EXPECT_EQ(reg.RegisterAskIdentification(42, q("h")), q("SECOND TRY"));
    EXPECT_EQ(dialogs.messages(), QStringList{q("<565>\n<566>")});
    EXPECT_EQ(validIdentification(42), "SECOND TRY");
}

} // namespace
