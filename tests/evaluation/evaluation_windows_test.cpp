/*
 * Works the correction dialog and the time flags window by typing and clicking, then compares
 * their texts, the record in memory and the bytes of the data file. A test takes or rewrites the
 * fixture's records, selects one with current(n), and opens a window directly or through a service
 * in ctx. The service calls block while the modal window is up, so the clicks that close it are
 * queued with whenShown beforehand. Messages raised on the way are read back from
 * dialogs.messages().
 */
#include "evaluation/evaluation_part.h"
#include "evaluation/opravy001_window.h"
#include "evaluation/zvk1_window.h"

#include "core/app_context.h"
#include "stored_record_fixture.h"
#include "support/typing.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using evaltest::StoredRecordTest;
using testsupport::packed;

using testsupport::typeText;

// The windows of this folder in a context with the real data file, and the evaluation
// part's services plugged in.
class EvaluationWindowsTest : public StoredRecordTest {
protected:
    // The order matters: the base opens the scene first, ctx gets its data file and then the
    // dialog, and the part comes last because it is built from that filled context.
    void SetUp() override
    {
        StoredRecordTest::SetUp();
        ctx.dataFile = &data;
        dialog = new Topravy001(ctx);
        ctx.windows.opravy001 = dialog;
        part = std::make_unique<EvaluationPart>(ctx);
    }
    // Takes down in reverse: the part goes while ctx and the dialog it was built on still exist,
    // and the base goes last.
    void TearDown() override
    {
        part.reset();
        delete dialog;
        StoredRecordTest::TearDown();
    }
    // Runs what the modal window needs once it is up.
    template <typename F>
    void whenShown(F f)
    {
        // The zero timer fires from the event loop of the modal window, so this must be called
        // before the call that blocks. f is copied into the lambda because whenShown has returned
        // by then. A failed ASSERT leaves just the lambda, and f itself has to close the window,
        // or the blocking call does not return.
        QTimer::singleShot(0, [f] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            f(w);
        });
    }

    AppContext ctx;
    // A plain pointer also held by ctx.windows; the fixture owns it and deletes it in TearDown.
    Topravy001* dialog = nullptr;
    std::unique_ptr<EvaluationPart> part;
};

TEST_F(EvaluationWindowsTest, TheStartQuestionOnlyWhenOfferedAndItsChoiceKept)
{
    std::vector<DataRecord> recs = evaltest::twoSerialRecords();
    // Month 0 makes the start date of record 0 incomplete. Record 2 keeps its own start, so the
    // same dialog is seen without the question first and then with it.
    recs[0].setPeriodStart(packed(1997, 0, 5));
    writeRecords(recs);
    current(2);
    dialog->show();
    EXPECT_FALSE(dialog->Label6->isVisible());
    EXPECT_FALSE(dialog->RadioGroup1->isVisible());
    EXPECT_EQ(dialog->Label2->text(), QStringLiteral("1000"));
    EXPECT_TRUE(dialog->RadioAno->isChecked()); // "ANO" at the first use
    dialog->hide();

    current(0);
    dialog->show();
    EXPECT_TRUE(dialog->Label6->isVisible());
    EXPECT_TRUE(dialog->RadioGroup1->isVisible());
    EXPECT_EQ(dialog->StartTimeOffered(), 1);
    dialog->RadioNe->setChecked(true);
    // BitBtn2 is the cancel button, yet the choice of "NE" survives it and is there at the next
    // show.
    dialog->BitBtn2->click();
    EXPECT_FALSE(dialog->isVisible());

    dialog->show();
    EXPECT_TRUE(dialog->RadioNe->isChecked());
    EXPECT_EQ(dialog->Entry().recomputeStart, false);
    dialog->hide();
}

TEST_F(EvaluationWindowsTest, TextsAndFields)
{
    std::vector<DataRecord> recs = evaltest::twoSerialRecords();
    // The phrase has 16 characters, so six copies give 96 and the cut at 80 falls after the fifth
    // copy, on its closing blank.
    const QString note80 = QString(QStringLiteral("dlouhá poznámka ")).repeated(6).left(80);
    recs[0].setNote(note80);
    writeRecords(recs);
    current(0);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("T1338"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("T1339 "));
    EXPECT_EQ(dialog->BitBtn2->text(), QStringLiteral("T1345"));
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("TR-A"));
    EXPECT_EQ(dialog->SpinEdit1->value(), 400);
    EXPECT_EQ(dialog->Edit2->text(), note80); // shown whole
    EXPECT_EQ(dialog->PrimaryCurrentLimit(), 2500);
    EXPECT_FALSE(dialog->BitBtn3->isVisible());

    // Typing: the note only shorter while it is above 50 characters, cp1250 only.
    dialog->Edit2->setFocus();
    // Moves the cursor to the end without selecting. With a selection the typed x would replace
    // the text and shorten it, which is allowed.
    dialog->Edit2->end(false);
    QTest::keyClicks(dialog->Edit2, QStringLiteral("x"));
    EXPECT_EQ(dialog->Edit2->text(), note80);
    QTest::keyClick(dialog->Edit2, Qt::Key_Backspace);
    EXPECT_EQ(dialog->Edit2->text(), note80.left(79));
    dialog->Edit1->setText(QString());
    dialog->Edit1->setFocus();
    typeText(dialog->Edit1, QStringLiteral("Ž€ř") + QChar(0x4E2D));
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("Ž€ř"));

    // An emptied current field becomes 1.
    dialog->SpinEdit1->findChild<QLineEdit*>()->clear();
    EXPECT_EQ(dialog->SpinEdit1->text(), QStringLiteral("1"));
    dialog->BitBtn2->click();
}

TEST_F(EvaluationWindowsTest, LeavingTheCurrentFieldAbove2500)
{
    current(0);
    dialog->show();
    // Focus changes reach the widgets of an active window, and the check under test hangs on
    // leaving the field, so the test stops here if activation fails.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->SpinEdit1->setFocus();
    QLineEdit* line = dialog->SpinEdit1->findChild<QLineEdit*>();
    line->selectAll();
    // The selection makes the typing replace the old value. The field accepts 2501 while typing;
    // the limit of 2500 is applied on leaving it.
    QTest::keyClicks(line, QStringLiteral("2501"));
    EXPECT_EQ(dialog->SpinEdit1->value(), 2501);
    dialog->Edit2->setFocus();
    // Lets pending events run before the focus is checked.
    QApplication::processEvents();
    EXPECT_EQ(dialog->SpinEdit1->text(), QStringLiteral("2501"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("T1358\nT1359")});
    EXPECT_TRUE(dialog->SpinEdit1->hasFocus());

    // OK refuses it too, and the dialog stays open with the input.
    dialog->BitBtn1->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("T1353"));
    EXPECT_EQ(dialog->SpinEdit1->value(), 2501);
    dialog->BitBtn2->click();
}

TEST_F(EvaluationWindowsTest, TheCorrectionFromTheServiceIsStored)
{
    current(2);
    whenShown([](QWidget* w) {
        auto* d = qobject_cast<Topravy001*>(w);
        ASSERT_NE(d, nullptr);
        d->Edit2->setText(QStringLiteral("vyměněn transformátor"));
        d->SpinEdit1->setValue(630);
        d->BitBtn1->click();
    });
    ctx.services.showStoredDataCorrection();
    EXPECT_EQ(dialog->CorrectionCancelled(), 0);
    EXPECT_EQ(data.CurrentRecord.Note(), QStringLiteral("vyměněn transformátor"));
    // The corrected record must be in memory and in the file alike, byte for byte.
    EXPECT_EQ(storedBytes(2), evaltest::bytesOf(data.CurrentRecord));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(EvaluationWindowsTest, CancelAfterTypingChangesNothing)
{
    current(2);
    const QByteArray before = fileBytes();
    // A copy, taken before the dialog opens, to compare with after the cancel.
    const DataRecord inMemory = data.CurrentRecord;
    whenShown([](QWidget* w) {
        auto* d = qobject_cast<Topravy001*>(w);
        ASSERT_NE(d, nullptr);
        d->Edit1->setText(QStringLiteral("JINÁ IDENTIFIKACE"));
        d->BitBtn2->click();
    });
    ctx.services.showStoredDataCorrection();
    EXPECT_EQ(dialog->CorrectionCancelled(), 1);
    EXPECT_TRUE(data.CurrentRecord == inMemory);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(EvaluationWindowsTest, TheTimeFlagsWindowShowsTheCurrentRecordAndFreesItself)
{
    std::vector<DataRecord> recs = evaltest::twoSerialRecords();
    recs[1].setRecordStatusBits(0xA8);
    recs[1].setSumMaximumShift(1);
    writeRecords(recs);
    current(1);
    QStringList lines;
    QString caption;
    // Capturing the locals by reference works because the lambda runs inside showTimeFlags below,
    // while they are still alive.
    whenShown([&](QWidget* w) {
        ASSERT_EQ(w, ZVK1.data());
        caption = w->windowTitle();
        for (int i = 1; i <= 7; ++i)
            lines << w->findChild<QLabel*>(QStringLiteral("Label%1").arg(i))->text();
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label1"))->font().family(), QStringLiteral("Liberation Mono"));
        w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    ctx.services.showTimeFlags();
    EXPECT_EQ(caption, QStringLiteral("T1424"));
    // Four lines end in T1427 and three in T1428, so a window that ignored the flags would not
    // pass.
    EXPECT_EQ(lines, (QStringList{"T1429 T1427", "T1430 T1428", "T1431 T1427", "T1432 T1427", "T1433 T1428",
                                  "T1434 T1428", "T1435 T1427"}));
    // The window is freed by a deferred delete, which waits for an event loop to take it up. None
    // runs in the test body, so the event is delivered by hand, after which the guarded pointer
    // reads null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ZVK1.isNull());
}

} // namespace
