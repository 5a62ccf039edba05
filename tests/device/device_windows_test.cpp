// The time-management window and the PC-time and primary-current window on the
// offscreen platform: what they show, and what typing and clicking do.
#include "device/prozad1_window.h"
#include "device/sprcasu_window.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "core/app_context.h"
#include "core/language_texts.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>

using namespace platform; // message kinds and modal results

namespace {

// The windows under test run here against a fixed clock, scripted dialogs, numbered texts and a
// temporary program folder. The members of the derived fixtures are destroyed before these, so a
// window goes away while the context, the clock and the dialogs it works with still exist.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With these texts, text number n reads as "T" and the number, so the expectations below
        // show which text was chosen, whatever the language. They must be in place before a window
        // is built.
        testsupport::useNumberedTexts();
        ctx_.programFolder = folder_.folder();
    }
    // The texts are shared by the whole program, so they are emptied here rather than left for the
    // next test.
    void TearDown() override { languageTexts().SetLines({}); }

    testsupport::TempFolder folder_;
    // 10 June 2025, 09:30:05. The expected start year and the first values of the spin edits come
    // from this moment.
    FakeClock clock_{QDateTime(QDate(2025, 6, 10), QTime(9, 30, 5))};
    // Declared after the clock it refers to, so it is destroyed first; the same order holds for
    // the dialogs below.
    ScopedClock useClock_{clock_};
    ScriptedDialogs dialogs_;
    ScopedDialogs useDialogs_{dialogs_};
    AppContext ctx_;
};

// ------------------------------------------------------------------ Tsprcasu

class SprcasuTest : public WindowTest {
protected:
    // Drops the messages that building the window gave in the fresh folder, so a test sees only
    // those its own steps cause.
    Tsprcasu& window()
    {
        w_ = std::make_unique<Tsprcasu>(ctx_);
        dialogs_.clear();
        return *w_;
    }
    // Typing into an entry with the focus moving in and out of it as the user's does.
    void type(QLineEdit* e, const QString& text)
    {
        e->setFocus(Qt::TabFocusReason);
        // With the old text selected, the first key replaces it; otherwise the typed characters
        // would be added to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Moving the focus to the OK button without clicking it ends the last entry but stores
    // nothing.
    void leave(Tsprcasu& w) { w.BitBtn3->setFocus(Qt::TabFocusReason); }

    std::unique_ptr<Tsprcasu> w_;
};

// The window is built directly and not through window(), because the messages of its creation are
// part of what is checked.
TEST_F(SprcasuTest, CreatedInAFreshProgramFolderItMakesTheTableAndShowsThisYear)
{
    Tsprcasu w(ctx_);
    EXPECT_EQ(dialogs_.messages(), (QStringList{QStringLiteral("T822 \nT823\nT824"), QStringLiteral("T825\nT826")}));
    // The context points at the table inside the window, not at a copy.
    EXPECT_EQ(ctx_.timeTable, &w.timeTable());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("T790"));
    EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("T805"));
    EXPECT_EQ(w.BitBtn4->toolTip(), QStringLiteral("T801"));
    EXPECT_EQ(w.DBText1->text(), QStringLiteral("2025"));
    // The defaults for 2025 are 30 March and 26 October, the last Sundays of those months.
    EXPECT_EQ(w.DBEdit2->text(), QStringLiteral("30"));
    EXPECT_EQ(w.DBEdit1->text(), QStringLiteral("3"));
    EXPECT_EQ(w.DBEdit4->text(), QStringLiteral("26"));
    EXPECT_EQ(w.DBEdit5->text(), QStringLiteral("10"));
    EXPECT_TRUE(w.Edit1->text().isEmpty());
    EXPECT_EQ(w.DBComboBox1->count(), 2);
    EXPECT_EQ(w.DBComboBox1->itemText(1), QStringLiteral("T800"));
    // A fresh row has no time word yet, so nothing is selected although two words are offered.
    EXPECT_EQ(w.DBComboBox1->currentIndex(), -1);
    EXPECT_FALSE(w.BitBtn2->isEnabled());
    // A child of a hidden window is never visible, so without this call the four checks below
    // would pass whatever the window did.
    w.show();
    EXPECT_FALSE(w.Label7->isVisible());
    EXPECT_FALSE(w.SpeedButton1->isVisible());
    EXPECT_FALSE(w.SpeedButton2->isVisible());
    EXPECT_FALSE(w.SpeedButton3->isVisible());
    w.FormActivate();
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Label8->text(), QStringLiteral("10.06.2025"));
    w.close();
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(SprcasuTest, TypingEditsTheRowAndOkStoresItOnlyWhenItPasses)
{
    Tsprcasu& w = window();
    w.show();
    // Key focus and the focus changes between entries need an active window, so the test stops
    // here if it cannot become active.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    type(w.DBEdit5, QStringLiteral("11"));
    // The tick is called by hand, so the check of the edit mark does not depend on the timer's
    // interval.
    w.Timer1Timer();
    EXPECT_TRUE(w.SpeedButton3->isVisible());
    EXPECT_EQ(w.Label7->text(), QStringLiteral("T835dsedit"));

    // No daily-diagram date yet: refused, the window stays open and editing.
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T834")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Timer1->isActive());

    dialogs_.clear();
    // 2028 is a leap year, so 29 February is a real date; the row must hold it as one date put
    // together from the three entries.
    type(w.Edit1, QStringLiteral("29"));
    type(w.Edit2, QStringLiteral("2"));
    type(w.Edit3, QStringLiteral("2028"));
    leave(w);
    w.DBComboBox1->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    emit w.DBComboBox1->activated(1);
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);

    const std::optional<TimeTableRow> row = w.timeTable().CurrentRow();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->winterMonth, 11);
    EXPECT_EQ(row->diagramDate, QDate(2028, 2, 29));
    EXPECT_EQ(row->pcTime, QStringLiteral("T800"));
    // Browse state shows that the edit was posted and not merely left open when the window closed.
    EXPECT_EQ(w.timeTable().table().state(), TableState::Browse);
}

TEST_F(SprcasuTest, LeavingTheYearWithNoYearWarnsAndTakesTheFocusBack)
{
    Tsprcasu& w = window();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    type(w.Edit3, QStringLiteral("20x5"));
    leave(w);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T340 1995..2100")});
    // Pending events are handled first, so a focus change that goes through the event loop has
    // taken effect before the check.
    QApplication::processEvents();
    EXPECT_TRUE(w.Edit3->hasFocus());
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("20x5"));
    // The refused year stays in the entry for correction, but the row has not gone into edit
    // state.
    EXPECT_FALSE(w.management().Editing());

    // A changed day, left, puts the row into edit state.
    dialogs_.clear();
    type(w.Edit3, QStringLiteral("2026"));
    type(w.Edit1, QStringLiteral("3"));
    leave(w);
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    EXPECT_TRUE(w.management().Editing());

    // Cancel drops it and closes.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.management().Editing());
    // The day typed above is gone because the entry shows the row again, which has no diagram
    // date.
    EXPECT_TRUE(w.Edit1->text().isEmpty());
}

TEST_F(SprcasuTest, TheArrowButtonsBrowseTheYears)
{
    Tsprcasu& w = window();
    w.show();
    // One step forward from 2025 gives 2026; the two steps back then pass 2025 and end at 2024.
    QTest::mouseClick(w.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(w.DBText1->text(), QStringLiteral("2026"));
    QTest::mouseClick(w.BitBtn5, Qt::LeftButton);
    QTest::mouseClick(w.BitBtn5, Qt::LeftButton);
    EXPECT_EQ(w.DBText1->text(), QStringLiteral("2024"));

    // An edited row: the question; No drops the edit and moves on.
    w.DBEdit2->setText(QStringLiteral("25"));
    // setText does not emit textEdited, so the signal is sent by hand to make the change count as
    // typing.
    emit w.DBEdit2->textEdited(QStringLiteral("25"));
    // The answer must be waiting before the click, since the question is asked while the click is
    // handled.
    dialogs_.answer(mrNo);
    QTest::mouseClick(w.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T833")});
    EXPECT_EQ(w.DBText1->text(), QStringLiteral("2025"));
    // 30 is the default of 2025; a 25 here would mean that the dropped edit had followed to the
    // next row.
    EXPECT_EQ(w.DBEdit2->text(), QStringLiteral("30"));
}

TEST_F(SprcasuTest, TheEntriesFollowTheYearADeviceOperationChecks)
{
    Tsprcasu& w = window();
    // The call goes straight to the table, without any button of the window, and the entries must
    // still follow.
    w.timeTable().CheckTimeTableYear(2031, false);
    EXPECT_EQ(w.DBText1->text(), QStringLiteral("2031"));

    // An edit that was not stored is dropped when a check moves to another year: the
    // table holds only checked values, and the entries show the year checked.
    w.DBEdit2->setText(QStringLiteral("27"));
    emit w.DBEdit2->textEdited(QStringLiteral("27"));
    w.timeTable().CheckTimeTableYear(2032, false);
    EXPECT_EQ(w.DBText1->text(), QStringLiteral("2032"));
    // The last Sunday of March 2032 is the 28th, so this is the new year's own value and not the
    // 27 typed before.
    EXPECT_EQ(w.DBEdit2->text(), QStringLiteral("28"));
    EXPECT_FALSE(w.management().Editing());
    w.timeTable().CheckTimeTableYear(2031, false);
    // Back in 2031 the day is still 30, which proves that the 27 never reached the table.
    EXPECT_EQ(w.timeTable().CurrentRow()->summerDay, 30);
}

TEST_F(SprcasuTest, AWordOfAnotherLanguageIsShownAsItIs)
{
    {
        // This window lives only in the inner block: it posts the word and is destroyed before the
        // second window opens the table in the same folder.
        Tsprcasu first(ctx_);
        platform::Table& t = first.timeTable().table();
        ASSERT_TRUE(t.edit());
        t.setValue(dstfield::PcTime, QStringLiteral("ZIMNI"));
        ASSERT_TRUE(t.post());
    }
    Tsprcasu& w = window();
    // The two words of the current language and the stored one, which is added so that it can be
    // shown.
    EXPECT_EQ(w.DBComboBox1->count(), 3);
    EXPECT_EQ(w.DBComboBox1->currentText(), QStringLiteral("ZIMNI"));
    // Choosing one of the current language's words replaces it.
    w.DBComboBox1->setCurrentIndex(0);
    emit w.DBComboBox1->activated(0);
    EXPECT_EQ(w.management().pcTime(), QStringLiteral("T799"));
}

// ------------------------------------------------------------------ Tprozad1

class Prozad1Test : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        w_ = std::make_unique<Tprozad1>(ctx_);
        // Stands in for setting the PC clock: it records the requested time and returns result_,
        // so a test run leaves the real clock alone.
        w_->entry().setter = [this](const DateTimeParts& p) {
            calls_.push_back(p);
            return result_;
        };
    }
    // The page is chosen before the window is shown, because showing prepares the current page:
    // the timer runs on the clock page and not on the primary-current page.
    void showPage(int page)
    {
        w_->Notebook1->setCurrentIndex(page);
        w_->show();
    }

    std::unique_ptr<Tprozad1> w_;
    std::vector<DateTimeParts> calls_;
    // 0 means that the clock was set; any other value is an error number, as with EPERM below.
    int result_ = 0;
};

TEST_F(Prozad1Test, PageOneShowsThePcTimeAndSetsTheClockFromTheSpinEdits)
{
    Tprozad1& w = *w_;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("T1225"));
    EXPECT_EQ(w.Button1->text(), QStringLiteral("T1236"));
    showPage(Tprozad1::ClockPage);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("T1250"));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("10.06.2025    09:30:05"));
    EXPECT_EQ((std::array{w.SpinEdit1->value(), w.SpinEdit2->value(), w.SpinEdit3->value(), w.SpinEdit4->value(),
                          w.SpinEdit5->value(), w.SpinEdit6->value()}),
              (std::array{10, 6, 2025, 9, 30, 5}));
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.ClockSetFlag(), 0);

    clock_.setNow(QDateTime(QDate(2025, 6, 10), QTime(9, 30, 6)));
    w.Timer1Timer();
    EXPECT_EQ(w.Label3->text(), QStringLiteral("10.06.2025    09:30:06"));
    EXPECT_TRUE(w.Timer1->isActive());

    w.SpinEdit4->setValue(14);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    // The second click calls the setter again, yet ClockSetFlag stays 1: it is a flag and not a
    // count.
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    ASSERT_EQ(calls_.size(), 2u);
    // The second is 5 and not 6: the tick renewed the label but left the spin edits as they were.
    EXPECT_EQ((std::array{calls_[0].Year, calls_[0].Month, calls_[0].Day, calls_[0].Hour, calls_[0].Min, calls_[0].Sec}),
              (std::array<std::uint16_t, 6>{2025, 6, 10, 14, 30, 5}));
    EXPECT_EQ(w.ClockSetFlag(), 1);
    EXPECT_TRUE(w.isVisible()); // the window stays open

    // Closing and showing the page again clears the flag.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Timer1->isActive());
    showPage(Tprozad1::ClockPage);
    EXPECT_EQ(w.ClockSetFlag(), 0);
}

TEST_F(Prozad1Test, AnImpossibleDateOrARefusedClockLeavesTheFlagClear)
{
    Tprozad1& w = *w_;
    showPage(Tprozad1::ClockPage);
    // 31 and 2 are each within their own range, so only the check of the whole date can refuse
    // 31.02.2025, and it must do so before the setter is called.
    w.SpinEdit2->setValue(2);
    w.SpinEdit1->setValue(31);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T1254\nT1255 31.02.2025")});
    EXPECT_EQ(w.ClockSetFlag(), 0);

    dialogs_.clear();
    w.SpinEdit1->setValue(28);
    // The date is valid now, so the setter is reached once and its refusal gives the second kind
    // of message.
    result_ = EPERM;
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_EQ(calls_.size(), 1u);
    EXPECT_EQ(dialogs_.messages(), QStringList{QStringLiteral("T1254\nT1256")});
    EXPECT_EQ(w.ClockSetFlag(), 0);
}

TEST_F(Prozad1Test, TheSpinEditsKeepToTheirRanges)
{
    Tprozad1& w = *w_;
    struct Case {
        QSpinBox* spin;
        int lo, hi;
    } cases[] = {
        {w.SpinEdit1, 1, 31}, {w.SpinEdit2, 1, 12}, {w.SpinEdit3, 1997, 2050}, {w.SpinEdit4, 0, 23},
        {w.SpinEdit5, 0, 59}, {w.SpinEdit6, 0, 59}, {w.SpinEdit7, 10, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spin->objectName().toStdString());
        // QSpinBox moves a value outside its range to the nearest bound: for SpinEdit7, 9 becomes
        // 10 and 2001 becomes 2000.
        c.spin->setValue(c.lo - 1);
        EXPECT_EQ(c.spin->value(), c.lo);
        c.spin->setValue(c.hi + 1);
        EXPECT_EQ(c.spin->value(), c.hi);
    }
}

TEST_F(Prozad1Test, PageTwoRequestsANewPrimaryCurrentOnAnyChangeUntilKept)
{
    Tprozad1& w = *w_;
    EXPECT_EQ(w.PrimaryCurrent(), 100);
    showPage(Tprozad1::PrimaryPage);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("T1251"));
    EXPECT_EQ(w.Label9->text(), QStringLiteral("T1239"));
    EXPECT_EQ(w.NewPrimaryRequested(), 0);
    EXPECT_FALSE(w.Timer1->isActive());

    // From 100 to 101: the change of value alone makes the request, with no button pressed.
    w.SpinEdit7->stepUp();
    EXPECT_EQ(w.NewPrimaryRequested(), 1);
    EXPECT_EQ(w.Label9->text(), QStringLiteral("T1252"));
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    EXPECT_EQ(w.NewPrimaryRequested(), 0);
    EXPECT_EQ(w.Label9->text(), QStringLiteral("T1253"));
    // This button makes the request again although the value is still 101.
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_EQ(w.NewPrimaryRequested(), 1);

    // The value stays for the next show; the request does not.
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    // Set by hand to show that opening this page leaves the flag alone, while opening the clock
    // page clears it.
    w.entry().ClockSetFlag = 1;
    showPage(Tprozad1::PrimaryPage);
    EXPECT_EQ(w.PrimaryCurrent(), 101);
    EXPECT_EQ(w.NewPrimaryRequested(), 0);
    EXPECT_EQ(w.Label9->text(), QStringLiteral("T1239"));
    EXPECT_EQ(w.ClockSetFlag(), 1);
}

} // namespace
