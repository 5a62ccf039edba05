// The register window's edit and browse pages, driven the way the user drives them.
#include "store/ident001_window.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"
#include "support/typing.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The source literals are UTF-8, and the typing test needs its Czech and Cyrillic letters to
// arrive intact.
QString q(const char* s) { return QString::fromUtf8(s); }
// With the fixture's numbered texts each text reads as its own number, so message 520 is compared
// as "T520" and no test depends on wording.
QString T(int n) { return QStringLiteral("T%1").arg(n); }

// One register row for add(). A battery left out stays an invalid QDate, which means the field is
// not set at all; discarded is "ANO" for a history row and "NE" for a current one.
struct Row {
    std::int32_t serial;
    const char* ident;
    QDate date;
    const char* discarded;
    QDate battery = {};
    const char* station = "";
};

// Builds the window over a temporary folder, a clock standing at 1 March 2000 08:00 and scripted
// dialogs. A test fills the table with add(), calls activate() and then presses the window's own
// buttons and menu items.
class RegisterWindowTest : public ::testing::Test {
protected:
    RegisterWindowTest() : clock(QDateTime(QDate(2000, 3, 1), QTime(8, 0))), useClock(clock), useDialogs(dialogs)
    {
        testsupport::useNumberedTexts();
        context.programFolder = tmp.folder();
        config = std::make_unique<Tdataparam1>(tmp.folder());
        context.config = config.get();
        // The window comes last because it is given the context, whose folder and configuration
        // must be filled in by then.
        window = std::make_unique<Tident001>(context);
    }

    void add(const std::vector<Row>& rows)
    {
        // Rows go straight into the table, past the window's edits and their questions, so
        // IdentificationChanged and the dialog log start untouched.
        Table& t = window->reg().table();
        for (const Row& r : rows) {
            ASSERT_TRUE(t.append());
            t.setValue(q("VcOXA"), r.serial);
            t.setValue(q("Identifikace"), q(r.ident));
            t.setValue(q("Datum"), r.date);
            t.setValue(q("Nasmazani"), q(r.discarded));
            t.setValue(q("Stanice"), q(r.station));
            if (r.battery.isValid())
                t.setValue(q("Vymenabaterie"), r.battery);
            // A failed assertion in a helper returns from the helper only; the text of the table's
            // error is what then explains the test's later failures.
            ASSERT_TRUE(t.post()) << t.errorText().toStdString();
        }
        // Appending leaves the table on the last row posted, while the edit page tests expect to
        // start on the first.
        t.first();
    }

    // The window as the main window opens it, without its modal loop.
    void activate(int page)
    {
        window->showPage(page);
        window->reg().RegisterShownByUser = 1;
        window->FormActivate();
    }

    std::int64_t rows() { return window->reg().table().rowCount(); }
    // The background of the serial's edit stands for the whole row here: red marks a history row.
    bool red() { return window->DBEdit1->palette().color(QPalette::Base) == QColor(Qt::red); }

    // Members are destroyed in reverse order, so the window goes first, while the context, the
    // configuration it points to and the scoped clock and dialogs still exist.
    testsupport::TempFolder tmp;
    FakeClock clock;
    ScopedClock useClock;
    ScriptedDialogs dialogs;
    ScopedDialogs useDialogs;
    std::unique_ptr<Tdataparam1> config;
    AppContext context;
    std::unique_ptr<Tident001> window;
};

const QDate d0(1999, 1, 10);

TEST_F(RegisterWindowTest, AHistoryRowIsRedAndTheStepsStopAtBothEnds)
{
    // Serial 1000 occurs twice, once as history and once current, so a step between the two shows
    // that the colour and the enabling follow the row and not the serial.
    add({{1000, "AN OLD ONE", d0, "ANO"}, {1000, "NEW", d0, "NE"}, {2000, "C", d0, "NE"}});
    activate(Tident001::EditPage);
    EXPECT_EQ(window->Label7->text(), q("3"));
    EXPECT_EQ(window->DBEdit2->text(), q("AN OLD ONE"));
    EXPECT_TRUE(red());
    for (QLineEdit* e : {window->DBEdit1, window->DBEdit2, window->DBEdit3, window->DBEdit4, window->DBEdit5})
        EXPECT_FALSE(e->isEnabled());
    EXPECT_FALSE(window->BitBtn6->isEnabled());
    EXPECT_TRUE(window->BitBtn5->isEnabled());

    // Two presses lead from the history row over "NEW" to 2000; the third has nowhere to go,
    // leaves 2000 shown and must end with the button disabled.
    window->BitBtn5->click();
    EXPECT_EQ(window->DBEdit2->text(), q("NEW"));
    EXPECT_FALSE(red());
    EXPECT_TRUE(window->DBEdit2->isEnabled());
    EXPECT_TRUE(window->BitBtn6->isEnabled());
    window->BitBtn5->click();
    EXPECT_EQ(window->DBEdit1->text(), q("2000"));
    window->BitBtn5->click(); // at the last row
    EXPECT_FALSE(window->BitBtn5->isEnabled());
    EXPECT_EQ(window->DBEdit1->text(), q("2000"));
    // Again one press more than the two steps back. A click on a disabled button does nothing, so
    // the surplus press cannot move the row.
    for (int i = 0; i < 3; ++i)
        window->BitBtn6->click();
    EXPECT_FALSE(window->BitBtn6->isEnabled());
    EXPECT_EQ(window->DBEdit2->text(), q("AN OLD ONE"));
    // Each step puts other texts into the edits, yet moving alone must not count as a changed
    // identification or raise a question.
    EXPECT_EQ(window->reg().IdentificationChanged, 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(RegisterWindowTest, OkOnAnUntouchedNewEntryRefusesTheEmptySerial)
{
    add({{1000, "A", d0, "NE"}});
    activate(Tident001::EditPage);
    window->BitBtn7->click();
    // isVisibleTo() tells whether the button would show with its window; isVisible() would be
    // false here because the window itself was never shown.
    EXPECT_TRUE(window->BitBtn4->isVisibleTo(window.get()));
    EXPECT_TRUE(window->BitBtn9->isEnabled());
    EXPECT_FALSE(window->BitBtn7->isEnabled());
    EXPECT_EQ(window->reg().IdentificationChanged, 1) << "showing the empty row changes the serial's text";
    // Answers are queued before the click, since the question is asked and answered while click()
    // runs.
    dialogs.answer(mrYes); // 520
    window->BitBtn3->click();
    // Yes to the question does not store the row: the refusal follows, the row count stays 1 and
    // the new entry is dropped instead of staying open for correction.
    EXPECT_EQ(dialogs.messages(), (QStringList{T(520), T(496) + q("\n") + T(497)}));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(window->reg().table().state(), TableState::Browse);
    EXPECT_EQ(window->reg().NewEntryMode, 0);
}

TEST_F(RegisterWindowTest, WhatIsPendingAtClosingIsCancelledInEveryWay)
{
    add({{1000, "A", d0, "NE"}, {2000, "B", d0, "NE"}});
    for (const char* way : {"cancel button", "escape", "ok answered no"}) {
        SCOPED_TRACE(way);
        activate(Tident001::EditPage);
        window->DBEdit4->setFocus();
        // Typing is what puts the table into its edit state; the assertion makes sure that there
        // is something pending to cancel.
        QTest::keyClicks(window->DBEdit4, q("630"));
        ASSERT_EQ(window->reg().table().state(), TableState::Edit);
        if (std::string(way) == "cancel button") {
            window->BitBtn1->click();
        } else if (std::string(way) == "escape") {
            dialogs.answer(mrNo); // 520
            window->show();
            QTest::keyClick(window.get(), Qt::Key_Escape);
        } else {
            dialogs.answer(mrNo);
            window->BitBtn3->click();
        }
        EXPECT_EQ(window->reg().table().state(), TableState::Browse);
        // A move would be the moment for a leftover edit to be posted, so the lookup comes after
        // it. The lookup also fills SavedTrafo, which must be empty because "630" was never
        // stored.
        window->BitBtn5->click(); // a later move posts nothing
        EXPECT_EQ(window->reg().RegisterLookupSerial(1000, true), q("A"));
        EXPECT_TRUE(window->reg().SavedTrafo.isEmpty());
        // Back to 1000, the row that the next way changes again.
        window->reg().table().first();
    }
}

// Every way off a row whose rating was changed asks whether to save it; Yes stores the
// rating, No drops it, and the way goes on either way.
TEST_F(RegisterWindowTest, EveryWayOffAChangedRowAsksAndYesStores)
{
    add({{1000, "A", d0, "NE"}, {2000, "B", d0, "NE"}, {3000, "C", d0, "NE"}});
    // One way of leaving the row. The scripted answers are used in the order input, save question,
    // moreAnswers; an empty input means that the way asks for none, not that the input is
    // cancelled.
    struct Way {
        const char* name;
        int question;
        std::function<void()> leave;
        std::vector<int> moreAnswers; // after the question's
        std::optional<QString> input = {}; // asked before the question
    };
    // The number of the question differs by way: 512 and 493 for the steps, 520 for leaving the
    // window, 1462 for the others. Deleting asks a second question after the saving one, and its
    // mrNo keeps row 2000 for the following rounds.
    const std::vector<Way> ways = {
        {"next", 512, [&] { window->BitBtn5->click(); }, {}},
        {"previous", 493, [&] { window->BitBtn6->click(); }, {}},
        {"new entry", 1462, [&] { window->BitBtn7->click(); }, {}},
        {"find", 1462, [&] { window->BitBtn11->click(); }, {}, q("3000")},
        {"delete answered no", 1462, [&] { window->BitBtn13->click(); }, {mrNo}},
        {"another page", 1462, [&] { window->showPage(Tident001::BrowsePage); }, {}},
        {"ok", 520, [&] { window->BitBtn3->click(); }, {}},
        {"escape", 520, [&] {
             window->show();
             QTest::keyClick(window.get(), Qt::Key_Escape);
         }, {}},
        {"closing the window", 520, [&] {
             window->show();
             window->close();
         }, {}},
    };
    // It lives across the rounds, because No must leave the rating of the last Yes. "next" types
    // 101 with No and 102 with Yes; "previous" then types 103 with No, and the lookup must still
    // give 102.
    QString stored; // the rating of 2000 in the register
    int n = 0;
    for (const Way& way : ways) {
        for (const int answer : {mrNo, mrYes}) {
            SCOPED_TRACE(std::string(way.name) + (answer == mrYes ? ", yes" : ", no"));
            Table& t = window->reg().table();
            // 2000 is the middle row, so both steps have a row to go to.
            ASSERT_TRUE(t.findKey({2000}));
            activate(Tident001::EditPage);
            window->show();
            ASSERT_EQ(window->DBEdit1->text(), q("2000"));
            // A new number in each round, from 101 up, so that a rating stored by an earlier round
            // cannot pass for this one.
            const QString typed = QString::number(100 + ++n);
            window->DBEdit4->clear();
            QTest::keyClicks(window->DBEdit4, typed);
            ASSERT_EQ(t.state(), TableState::Edit);
            // Drops the messages of the round before, so that the first message below belongs to
            // this way.
            dialogs.clear();
            if (way.input)
                dialogs.answerInput(way.input);
            dialogs.answer(answer);
            for (const int a : way.moreAnswers)
                dialogs.answer(a);
            way.leave();
            ASSERT_FALSE(dialogs.messages().isEmpty());
            // Only the first message is compared, since a way may go on to a question of its own,
            // as deleting does.
            EXPECT_EQ(dialogs.messages().front(), T(way.question));
            EXPECT_TRUE(dialogs.allAnswersUsed());
            EXPECT_TRUE(dialogs.unexpected().isEmpty());
            // The comparison is with Edit and not with Browse because "new entry" goes on to an
            // open new row, which is dropped only further down.
            EXPECT_NE(t.state(), TableState::Edit);
            if (answer == mrYes)
                stored = typed;
            // The ways that close the window have nothing left to cancel; for the others the
            // cancel button leaves the table ready for the next round.
            if (window->isVisible())
                window->BitBtn1->click(); // "Zrusit": drops the new entry of "+"
            EXPECT_EQ(window->reg().RegisterLookupSerial(2000, true), q("B"));
            EXPECT_EQ(window->reg().SavedTrafo, stored);
            window->showPage(Tident001::EditPage);
        }
    }
    // None of the rounds may leave a new entry behind or delete a row.
    EXPECT_EQ(rows(), 3);
}

TEST_F(RegisterWindowTest, ASerialOrABatteryDateThatIsNoValueStaysPending)
{
    add({{1000, "A", d0, "NE"}});
    activate(Tident001::EditPage);
    struct Case {
        QLineEdit* edit;
        const char* text;
        int message;
    };
    // 4294967296 is 2 to the 32nd, one more than 32 unsigned bits hold, and February has no 31st.
    // Both can be typed and are refused only when the row is left.
    for (const Case& c : {Case{window->DBEdit1, "4294967296", 112}, Case{window->DBEdit5, "31.02.2001", 113}}) {
        dialogs.clear();
        c.edit->clear();
        QTest::keyClicks(c.edit, q(c.text));
        window->BitBtn5->click();
        // The refusal is the only message: the question whether to save, asked on other ways off a
        // changed row, does not appear, and the row and the typed text stay for correction.
        EXPECT_EQ(dialogs.messages(), QStringList{T(c.message) + q("\n") + T(114)});
        EXPECT_EQ(window->reg().table().state(), TableState::Edit);
        EXPECT_EQ(c.edit->text(), q(c.text));
        // Ends the edit by hand, so that the second case starts from the stored row.
        window->reg().table().cancel();
    }
}

TEST_F(RegisterWindowTest, FindASerial)
{
    add({{1000, "A", d0, "NE"}, {70000, "B", d0, "NE"}});
    activate(Tident001::EditPage);
    dialogs.answerInput(q("abc"));
    window->BitBtn11->click();
    dialogs.answerInput(q("5555"));
    window->BitBtn11->click();
    dialogs.answerInput(std::nullopt);
    window->BitBtn11->click();
    // Three searches give two messages: "abc" is no number, 5555 is not in the register, and the
    // cancelled input passes in silence.
    EXPECT_EQ(dialogs.messages(), (QStringList{T(529), T(527) + q(" 5555") + T(528)}));
    ASSERT_EQ(dialogs.shown().front().text, T(524));
    EXPECT_EQ(dialogs.shown().front().prompt, T(525));
    // The input starts with the serial of the row shown, which the failed searches have not moved.
    EXPECT_EQ(dialogs.shown().front().value, q("1000"));
    dialogs.answerInput(q("70000"));
    window->BitBtn11->click();
    EXPECT_EQ(window->DBEdit2->text(), q("B"));
    // The button for the next row may not be enabled while the table stands past its end; either
    // of the two alone is accepted.
    EXPECT_FALSE(window->BitBtn5->isEnabled() && window->reg().table().eof());
    EXPECT_EQ(window->reg().IdentificationChanged, 0);
}

TEST_F(RegisterWindowTest, DeleteOnlyOnYes)
{
    add({{1000, "A", d0, "NE"}, {2000, "B", d0, "NE"}});
    activate(Tident001::EditPage);
    dialogs.answer(mrNo);
    window->BitBtn13->click();
    EXPECT_EQ(rows(), 2);
    dialogs.answer(mrYes);
    window->BitBtn13->click();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(window->Label7->text(), q("1"));
    // After row 1000 is gone the window shows the row that followed it.
    EXPECT_EQ(window->DBEdit1->text(), q("2000"));
    // One question for each press and no question about saving, as nothing was typed.
    EXPECT_EQ(dialogs.messages(), (QStringList{T(540), T(540)}));
}

// The edits of register fields and of the records' identification take, while typing, as
// many characters as the field holds and only those of code page 1250.
TEST_F(RegisterWindowTest, TypingTakesWhatTheFieldHolds)
{
    add({{1000, "A", d0, "NE"}});
    activate(Tident001::EditPage);
    const QString keys = q("ŘEDITELSTVÍ Ж STANICE NOVÁ 1234567890");
    // The eleven letters, two spaces and seven letters make 20. The refused letter takes up no
    // place, so the space on either side of it is kept and the rest after STANICE falls away.
    const QString kept = q("ŘEDITELSTVÍ  STANICE"); // no Ж, then 20 characters
    for (QLineEdit* e : {window->DBEdit2, window->DBEdit4, window->Edit1, window->Edit2}) {
        SCOPED_TRACE(e->objectName().toStdString());
        e->clear();
        testsupport::typeText(e, keys);
        EXPECT_EQ(e->text(), kept);
    }
    window->reg().table().cancel();
}

TEST_F(RegisterWindowTest, ComWithASerialTouchesNoPort)
{
    activate(Tident001::EditPage);
    int reads = 0;
    // Stands in for reading the ammeter: it counts the calls and gives 4321, so the test can tell
    // a refused press from a reading.
    window->readAmmeterSerial = [&]() -> std::uint32_t { return ++reads, 4321u; };
    window->BitBtn7->click();
    QTest::keyClicks(window->DBEdit1, q("77"));
    // With 77 in the edit the press ends in message 530 before the reader is called; once the edit
    // is empty the same press reads once and fills in 4321.
    window->BitBtn9->click();
    EXPECT_EQ(dialogs.messages(), QStringList{T(530)});
    EXPECT_EQ(reads, 0);
    window->DBEdit1->clear();
    window->BitBtn9->click();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(window->DBEdit1->text(), q("4321"));
    EXPECT_EQ(window->DBEdit1->palette().color(QPalette::Base), QColor(Qt::white));
}

// ------------------------------------------------------------------ page 1

std::vector<std::int32_t> serials(const IdentRegister& reg)
{
    // The serials come in the order of the browse page, so one comparison checks both the
    // selection and the sorting.
    std::vector<std::int32_t> s;
    for (const RegisterRow& r : reg.browseRows())
        s.push_back(r.serial);
    return s;
}

TEST_F(RegisterWindowTest, TheMenuCommandsSelectOrderAndMark)
{
    add({{1000, "Z", d0, "NE"}, {1000, "Y", d0, "ANO"}, {100000, "A", d0, "NE"}, {100000, "B", d0, "ANO"}, {5, "M", d0, "NE"}});
    activate(Tident001::BrowsePage);
    // The order is numeric: compared as text, 5 would come last.
    EXPECT_EQ(serials(window->reg()), (std::vector<std::int32_t>{5, 1000, 1000, 100000, 100000}));
    EXPECT_EQ(window->Label15->text(), q("5"));

    struct Case {
        const char* item;
        std::optional<QString> input;
        std::vector<std::int32_t> rows;
        std::vector<const char*> marked; // of the five sort and selection items
    };
    // The cases build on each other, as sorting and selection are kept from one to the next.
    // Jenplatne1 keeps the order by identification, so A, M, Z give 100000, 5, 1000; Dlevcoxa1
    // then keeps the selection and only reorders it. The searches leave all five items unmarked,
    // and for serial 100000 the plain one finds one row, the history one both.
    const Case cases[] = {
        {"Dleidentifikaci1", {}, {100000, 100000, 5, 1000, 1000}, {"Dleidentifikaci1", "Vsechny1"}},
        {"Jenplatne1", {}, {100000, 5, 1000}, {"Dleidentifikaci1", "Jenplatne1"}},
        {"Dlevcoxa1", {}, {5, 1000, 100000}, {"Dlevcoxa1", "Jenplatne1"}},
        {"Jenvyrazene1", {}, {1000, 100000}, {"Dlevcoxa1", "Jenvyrazene1"}},
        {"Vcoxa1", q("100000"), {100000}, {}},
        {"Historievcoxa1", q("100000"), {100000, 100000}, {}},
        {"Identifikaci1", q("Z"), {1000}, {}},
        {"Historieidentifikace1", q("Y"), {1000}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        if (c.input)
            dialogs.answerInput(*c.input);
        window->findChild<QAction*>(q(c.item))->trigger();
        EXPECT_EQ(serials(window->reg()), c.rows);
        EXPECT_EQ(window->Label15->text(), QString::number(c.rows.size()));
        for (QAction* a : {window->Dlevcoxa1, window->Dleidentifikaci1, window->Vsechny1, window->Jenplatne1,
                           window->Jenvyrazene1}) {
            const bool expected = std::find_if(c.marked.begin(), c.marked.end(), [&](const char* n) {
                                      return a->objectName() == q(n);
                                  }) != c.marked.end();
            EXPECT_EQ(a->isChecked(), expected) << a->objectName().toStdString();
        }
    }
    // After a search the next activation shows the whole register by serial again.
    activate(Tident001::BrowsePage);
    EXPECT_TRUE(window->Vsechny1->isChecked());
    EXPECT_TRUE(window->Dlevcoxa1->isChecked());
    EXPECT_EQ(serials(window->reg()).size(), 5u);

    dialogs.clear();
    // "1e3" is not taken as 1000, and 2147483648 is one more than a signed 32-bit serial holds.
    // Both get message 559; the cancelled input gets none.
    dialogs.answerInput(q("1e3"));
    window->Vcoxa1->trigger();
    dialogs.answerInput(q("2147483648"));
    window->Historievcoxa1->trigger();
    dialogs.answerInput(std::nullopt);
    window->Identifikaci1->trigger();
    EXPECT_EQ(dialogs.messages(), (QStringList{T(559), T(559)}));
    EXPECT_EQ(serials(window->reg()).size(), 5u) << "a refused or cancelled search changes nothing";
}

TEST_F(RegisterWindowTest, TheBatteryQueriesCountBackFromToday)
{
    const QDate today(2000, 3, 1);
    // The limits are counted in days, 5 x 365 and 4 x 365, not in calendar years: the leap days of
    // 1996 and 2000 make them 3 March 1995 and 2 March 1996.
    const QDate five = today.addDays(-1825);
    const QDate four = today.addDays(-1460);
    add({{1, "BEFORE5", d0, "NE", five.addDays(-1)},
         {2, "AT5", d0, "NE", five},
         {3, "BEFORE4", d0, "NE", four.addDays(-1)},
         {4, "NONE", d0, "NE"},
         {5, "HISTORY", d0, "ANO", five.addDays(-100)}});
    activate(Tident001::BrowsePage);
    const RegisterSelection filter = window->reg().BrowseFilter;
    window->Baterie5roky1->trigger();
    // The limit itself does not count, so "AT5" is left out, as are the row without a battery date
    // and the history row, although that one is older still.
    EXPECT_EQ(serials(window->reg()), (std::vector<std::int32_t>{1}));
    window->Baterie4roky1->trigger();
    EXPECT_EQ(serials(window->reg()), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(window->Label15->text(), q("3"));
    EXPECT_TRUE(window->Vsechny1->isChecked());
    EXPECT_TRUE(window->Dlevcoxa1->isChecked());
    // A battery query changes the rows listed but neither the filter nor the marks in the menu.
    EXPECT_EQ(window->reg().BrowseFilter, filter);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    window->Pred10dny1->trigger(); // hidden, yet the same query: nothing since the 1990s
    EXPECT_EQ(serials(window->reg()).size(), 3u);
    window->reg().table().first();
    // Counted back from 1 January 1999 the limit is 2 January 1994, earlier than every battery
    // date added, so the query finds nothing and says so.
    clock.setNow(QDateTime(QDate(1999, 1, 1), QTime(0, 0)));
    window->Baterie5roky1->trigger();
    EXPECT_EQ(dialogs.messages(), QStringList{T(535) + q("  ")});
}

TEST_F(RegisterWindowTest, TheHistoryMarkReadsYesAndNoInEnglish)
{
    add({{1, "A", d0, "ANO"}, {1, "B", d0, "NE"}});
    for (int language : {0, 1, 2}) {
        // The window reaches this configuration through the context; the marks are read after a
        // new activation. Only language 1 has the English words.
        config->Language = std::uint8_t(language);
        activate(Tident001::BrowsePage);
        QAbstractItemModel* m = window->DBGrid1->model();
        EXPECT_EQ(m->data(m->index(0, 1)).toString(), language == 1 ? q("YES") : q("ANO"));
        EXPECT_EQ(m->data(m->index(1, 1)).toString(), language == 1 ? q("NO") : q("NE"));
    }
    QAbstractItemModel* m = window->DBGrid1->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), T(458));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), T(460));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), T(459));
    EXPECT_EQ(window->PopupMenuPoint(), window->frameGeometry().topLeft() + QPoint(100, 100));
    // With this policy Qt hands the request for a context menu on to the grid's parent.
    EXPECT_EQ(window->DBGrid1->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(RegisterWindowTest, ThePrintoutPadsTheLabelsAndTheFields)
{
    add({{1000, "TS ZAPAD", QDate(1999, 5, 6), "NE", QDate(1998, 1, 2), "ZAPAD"},
         {123456789, "AN IDENTIFICATION 20", QDate(1999, 5, 7), "ANO"}});
    activate(Tident001::BrowsePage);
    std::vector<std::pair<QString, bool>> printed;
    setPrintedLineObserver([&](const QString& text, bool bold) { printed.emplace_back(text, bold); });
    const QString pdf = tmp.file(q("register.pdf"));
    setPrintToPdf(pdf);
    window->BitBtn15->click();
    // Both hooks are taken back before the test ends; the observer refers to the local list of
    // lines, which is gone afterwards.
    setPrintToPdf({});
    setPrintedLineObserver({});

    // Each field is filled to its width plus three and never cut: 123456789 takes up all nine
    // places of the first column, whose width is 6, and leaves no gap.
    auto pad = [](const QString& s, int w) { return s.leftJustified(w + 3, QLatin1Char(' ')); };
    const QString header = pad(T(458), 6) + pad(T(460), 9) + pad(T(459), 21) + pad(T(461), 11) + pad(T(462), 10)
        + pad(q("Stanice"), 20) + pad(q("Trafo"), 20) + pad(q("Platny"), 5);
    // An empty field still takes its full width, 23 spaces for the empty Trafo, so the columns
    // stay in line.
    const QString first = pad(q("1000"), 6) + pad(q("NE"), 9) + pad(q("TS ZAPAD"), 21) + pad(q("06.05.1999"), 11)
        + pad(q("02.01.1998"), 10) + pad(q("ZAPAD"), 20) + pad({}, 20) + pad({}, 5);
    const QString second = pad(q("123456789"), 6) + pad(q("ANO"), 9) + pad(q("AN IDENTIFICATION 20"), 21)
        + pad(q("07.05.1999"), 11) + pad({}, 10) + pad({}, 20) + pad({}, 20) + pad({}, 5);
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0], std::make_pair(header, true));
    EXPECT_EQ(printed[1], std::make_pair(first, false));
    EXPECT_EQ(printed[2], std::make_pair(second, false));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

} // namespace
