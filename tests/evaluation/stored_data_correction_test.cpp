/*
 * Checks the rules behind the correction dialog without any window: Show turns the current record
 * into an entry, the test edits the entry, Ok checks it and writes the record back, and Hide
 * copies stored values into the shown record. Besides the outcome, the tests look at the messages,
 * the file bytes, the record in memory and CorrectionCancelled, expected to be 0 after a store and
 * 1 otherwise. The common rule is all or nothing: an outcome other than Stored leaves file and
 * memory as they were. RecomputedPeriodStart, the source of a new start time, is tested on bare
 * records with no file.
 */
#include "evaluation/stored_data_correction.h"

#include "core/calendar.h"
#include "stored_record_fixture.h"

#include <gtest/gtest.h>

namespace {

using evaltest::bytesOf;
using evaltest::StoredRecordTest;
using testsupport::packed;
using Outcome = StoredDataCorrection::Outcome;

// Pads all fields but the year to two digits, so a result compares directly with a literal such as
// "05.03.1997 13:30:00".
QString timeText(const DateTimeParts& t)
{
    return QStringLiteral("%1.%2.%3 %4:%5:%6")
        .arg(t.Day, 2, 10, QLatin1Char('0'))
        .arg(t.Month, 2, 10, QLatin1Char('0'))
        .arg(t.Year)
        .arg(t.Hour, 2, 10, QLatin1Char('0'))
        .arg(t.Min, 2, 10, QLatin1Char('0'))
        .arg(t.Sec, 2, 10, QLatin1Char('0'));
}

// The start is the end less histogram plus unmeasured samples, one minute each: 10080 + 60 = 10140
// minutes are 7 days and 1 hour, which takes 12.03. 14:30 back to 05.03. 13:30. Two equal counts
// are taken once, and a sum below zero, such as -500 + 100, leaves the end itself. An end that is
// no real date, or a result before 1980, gives no value.
TEST(RecomputedPeriodStart, EndLessTheMeasuredMinutes)
{
    struct Case {
        const char* what;
        PackedDateTime end;
        std::int32_t histogram;
        std::int32_t unmeasured;
        const char* start; // nullptr: refused
    };
    // The two huge counts differ by one so that the rule for equal counts does not apply. Their
    // sum, 4294967293, does not fit 32 bits: wrapped it would be -3, count as 0 and return the end
    // instead of a refusal.
    const Case cases[] = {
        {"7 days and 1 hour", packed(1997, 3, 12, 14, 30), 10080, 60, "05.03.1997 13:30:00"},
        {"equal counts: the histogram alone", packed(1997, 3, 12, 14, 30), 1440, 1440, "11.03.1997 14:30:00"},
        {"a negative sum is 0", packed(1997, 3, 12, 14, 30), -500, 100, "12.03.1997 14:30:00"},
        {"leap-day carry", packed(1996, 3, 1, 0, 10), 20, 0, "29.02.1996 23:50:00"},
        {"year carry", packed(1998, 1, 1, 0, 0), 1, 0, "31.12.1997 23:59:00"},
        {"back to 1980 exactly", packed(1980, 1, 2, 0, 0), 1440, 0, "01.01.1980 00:00:00"},
        {"before 1980", packed(1980, 1, 1, 0, 0), 1, 0, nullptr},
        {"counts far beyond the packed years", packed(2000, 6, 1), 0x7fffffff, 0x7fffffff - 1, nullptr},
        {"the end has month 0", packed(1997, 0, 12, 14, 30), 60, 0, nullptr},
        {"the end has day 31 of April", packed(1997, 4, 31, 14, 30), 60, 0, nullptr},
        {"the end has hour 25", packed(1997, 4, 1, 25, 0), 60, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataRecord r;
        r.setPeriodEnd(c.end);
        r.setHistogramSamples(c.histogram);
        r.setUnmeasuredSamples(c.unmeasured);
        const auto start = RecomputedPeriodStart(r);
        if (!c.start) {
            EXPECT_FALSE(start.has_value());
            continue;
        }
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(timeText(*start), QString::fromLatin1(c.start));
    }
}

// The primary current may be 1 to 2500, so the cases sit on both edges: 0 and 2501 are refused
// with T1353. An empty identification beside a good current gets its own message, T1354.
TEST_F(StoredRecordTest, OkChecksThePrimaryCurrentAndTheIdentification)
{
    struct Case {
        int primary;
        const char* ident;
        Outcome outcome;
        const char* message;
    };
    // The currents in the stored cases all differ from the 400 of the fixture; an unchanged entry
    // would come back as NothingChanged.
    const Case cases[] = {
        {0, "TR-A", Outcome::Refused, "T1353"},
        {1, "TR-A", Outcome::Stored, nullptr},
        {2000, "TR-A", Outcome::Stored, nullptr},
        {2500, "TR-A", Outcome::Stored, nullptr},
        {2501, "TR-A", Outcome::Refused, "T1353"},
        {400, "", Outcome::Refused, "T1354"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primary);
        SCOPED_TRACE(c.ident);
        // A stored case alters the file and the messages pile up, so each case starts from fresh
        // records and an empty log.
        writeRecords(evaltest::twoSerialRecords());
        current(0);
        dialogs.clear();
        const QByteArray before = fileBytes();
        const DataRecord inMemory = data.CurrentRecord;
        StoredDataCorrection rules;
        CorrectionEntry e = rules.Show(data.CurrentRecord);
        e.primaryCurrent = c.primary;
        e.identification = QString::fromLatin1(c.ident);
        EXPECT_EQ(rules.Ok(data, e), c.outcome);
        if (c.message) {
            EXPECT_EQ(dialogs.messages(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(fileBytes(), before);
            EXPECT_TRUE(data.CurrentRecord == inMemory);
            EXPECT_EQ(rules.CorrectionCancelled, 1);
        } else {
            EXPECT_EQ(data.CurrentRecord.PrimaryCurrent(), c.primary);
            EXPECT_EQ(evaltest::bytesOf(data.CurrentRecord), storedBytes(0));
            EXPECT_EQ(rules.CorrectionCancelled, 0);
        }
    }
}

TEST_F(StoredRecordTest, OkWithoutAChangeWritesNothing)
{
    current(2);
    const QByteArray before = fileBytes();
    int writes = 0;
    // The hook counts the writes and reports no error. The count is needed because rewriting the
    // same bytes would leave the file comparison below unchanged. It holds a reference to a local,
    // so it must not be called after this test; TearDown removes it.
    platform::TypedFile::setWriteFault([&](const QString&, std::int64_t) {
        ++writes;
        return 0;
    });
    StoredDataCorrection rules;
    const CorrectionEntry e = rules.Show(data.CurrentRecord);
    EXPECT_EQ(rules.StartTimeOffered, 0); // a start with a date: no question
    EXPECT_EQ(rules.Ok(data, e), Outcome::NothingChanged);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(rules.CorrectionCancelled, 1);
}

TEST_F(StoredRecordTest, ANewIdentificationIsWarnedOfAndStoredAtItsPlace)
{
    current(2);
    const QByteArray before = fileBytes();
    StoredDataCorrection rules;
    CorrectionEntry e = rules.Show(data.CurrentRecord);
    // Twenty characters with a letter outside Latin-1, so that both a cut and a wrong conversion
    // would show when the record is read back. The ASSERT below guards the length against an edit
    // of the literal.
    e.identification = QStringLiteral("TR-Č 20 znaků dlouhé");
    ASSERT_EQ(e.identification.size(), 20);
    EXPECT_EQ(rules.Ok(data, e), Outcome::Stored);
    // The warning does not stop the store: the outcome above is Stored all the same.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("T1355\nT1356")});
    EXPECT_EQ(dialogs.shown().front().kind, platform::mkWarning);
    EXPECT_EQ(data.CurrentRecord.Identification(), e.identification);
    EXPECT_EQ(storedBytes(2), bytesOf(data.CurrentRecord));
    // Record 2 starts at byte 2 * 797 = 1594, so the bytes before it are exactly records 0 and 1.
    EXPECT_EQ(fileBytes().left(2 * 797), before.left(2 * 797)); // the others untouched
    // A second dbfOXA opens the file anew, so the check is of what lies on disk and not of what
    // data holds in memory.
    dbfOXA reread;
    reread.Open(tmp.folder(), QStringLiteral("OXA1.DB1"));
    reread.Read(2);
    EXPECT_EQ(reread.CurrentRecord.Identification(), e.identification);
}

TEST_F(StoredRecordTest, ALongStoredNoteIsKeptWholeWhenOnlyTheCurrentChanges)
{
    std::vector<DataRecord> recs = evaltest::twoSerialRecords();
    // The phrase has 35 characters; three of them make 105, cut to 80. That is above the 50
    // characters up to which the dialog lets a note grow, so a save that cuts the note to that
    // length would be caught.
    const QString note80 = QString(QStringLiteral("Trafostanice Horní Lhota, vývod 3; ")).repeated(3).left(80);
    ASSERT_EQ(note80.size(), 80);
    recs[0].setNote(note80);
    writeRecords(recs);
    current(0);
    StoredDataCorrection rules;
    CorrectionEntry e = rules.Show(data.CurrentRecord);
    EXPECT_EQ(e.note, note80);
    e.primaryCurrent = 600;
    EXPECT_EQ(rules.Ok(data, e), Outcome::Stored);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    dbfOXA reread;
    reread.Open(tmp.folder(), QStringLiteral("OXA1.DB1"));
    reread.Read(0);
    EXPECT_EQ(reread.CurrentRecord.Note(), note80);
    EXPECT_EQ(reread.CurrentRecord.PrimaryCurrent(), 600);

    // FormHide copies the values OK stored into the shown record: the same values.
    const DataRecord stored = data.CurrentRecord;
    rules.Hide(data.CurrentRecord, e);
    EXPECT_TRUE(data.CurrentRecord == stored);
}

TEST_F(StoredRecordTest, ARefusedOrFailedWriteBackChangesNeitherFileNorMemory)
{
    for (const bool failWrite : {false, true}) {
        SCOPED_TRACE(failWrite ? "write fault" : "another serial at the place");
        writeRecords(evaltest::twoSerialRecords());
        dialogs.clear();
        current(0);
        if (failWrite) {
            // Installed only after the file is written and the record read, so the fault hits the
            // write made by Ok.
            platform::TypedFile::setWriteFault([](const QString&, std::int64_t) { return int(platform::ioDiskWriteError); });
        } else {
            // Only the number moves; CurrentRecord is still record 0 with serial 1000. Ok
            // therefore finds a different serial at the place it would overwrite and gives up with
            // dfOtherSerial.
            data.CurrentRecordNumber = 1; // record 1 carries serial 2000
        }
        const QByteArray before = fileBytes();
        const DataRecord inMemory = data.CurrentRecord;
        StoredDataCorrection rules;
        CorrectionEntry e = rules.Show(data.CurrentRecord);
        // All three fields are changed, so a copy of even one of them into memory would show in
        // the comparison below.
        e.identification = QStringLiteral("JINÁ");
        e.note = QStringLiteral("nová");
        e.primaryCurrent = 800;
        EXPECT_EQ(rules.Ok(data, e), Outcome::NotStored);
        platform::TypedFile::setWriteFault(nullptr);
        EXPECT_EQ(data.Status, failWrite ? platform::ioDiskWriteError : dfOtherSerial);
        // The warning about the new identification comes before the write is tried, T1357 once it
        // has failed, so both appear.
        EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("T1355\nT1356"), QStringLiteral("T1357")}));
        EXPECT_EQ(fileBytes(), before);
        EXPECT_TRUE(data.CurrentRecord == inMemory);
        EXPECT_EQ(rules.CorrectionCancelled, 1);
        rules.Hide(data.CurrentRecord, e); // nothing stored: nothing copied
        EXPECT_TRUE(data.CurrentRecord == inMemory);
    }
}

// A start with month 0 or day 0 gets the question offered, and ANO replaces it by the computed
// one: 12.03. 14:30 less the 10140 minutes of the fixture is 05.03. 13:30. With NE the odd start
// stays. For a valid start nothing is offered, and recomputeStart has no effect even when set.
TEST_F(StoredRecordTest, AStartWithoutADateIsRecomputedOnlyWhenAsked)
{
    struct Case {
        const char* what;
        PackedDateTime start;
        PackedDateTime end;
        bool ano;
        Outcome outcome;
        PackedDateTime expected; // PeriodStart afterwards
        // True by default, so only the case with a valid start has to say otherwise.
        bool offered = true;
    };
    const PackedDateTime noMonth = packed(1997, 0, 5, 13, 30);
    const PackedDateTime noDay = packed(1997, 3, 0, 13, 30);
    const Case cases[] = {
        {"month 0, ANO", noMonth, packed(1997, 3, 12, 14, 30), true, Outcome::Stored, packed(1997, 3, 5, 13, 30)},
        {"day 0, ANO", noDay, packed(1997, 3, 12, 14, 30), true, Outcome::Stored, packed(1997, 3, 5, 13, 30)},
        {"month 0, NE", noMonth, packed(1997, 3, 12, 14, 30), false, Outcome::NothingChanged, noMonth},
        {"an end that is no date", noMonth, packed(1997, 2, 30, 14, 30), true, Outcome::Refused, noMonth},
        {"a valid start is never recomputed", packed(1997, 3, 1), packed(1997, 3, 12, 14, 30), true,
         Outcome::NothingChanged, packed(1997, 3, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DataRecord> recs = evaltest::twoSerialRecords();
        recs[2].setPeriodStart(c.start);
        recs[2].setPeriodEnd(c.end);
        writeRecords(recs);
        dialogs.clear();
        current(2);
        const QByteArray before = fileBytes();
        StoredDataCorrection rules;
        CorrectionEntry e = rules.Show(data.CurrentRecord);
        EXPECT_EQ(rules.StartTimeOffered, c.offered ? 1 : 0);
        e.recomputeStart = c.ano;
        // 30 February as the end makes the recomputation fail. The entry also gets a good new note
        // here, to show that it is not saved on its own: the record must still hold "poznámka 2".
        if (c.outcome == Outcome::Refused)
            e.note = QStringLiteral("refused as a whole");
        EXPECT_EQ(rules.Ok(data, e), c.outcome);
        EXPECT_EQ(data.CurrentRecord.PeriodStart(), c.expected);
        if (c.outcome == Outcome::Stored) {
            EXPECT_EQ(storedBytes(2), bytesOf(data.CurrentRecord));
        } else {
            EXPECT_EQ(fileBytes(), before);
        }
        if (c.outcome == Outcome::Refused) {
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("T130")});
            EXPECT_EQ(data.CurrentRecord.Note(), QStringLiteral("poznámka 2"));
        }
    }
}

TEST(StoredDataCorrection, LeavingTheCurrentFieldAboveTheLimit)
{
    platform::ScriptedDialogs dialogs;
    // No file is needed, so the test does without the fixture and installs its own dialogs. scope
    // is declared after dialogs and so ends first, while the object it refers to still exists.
    platform::ScopedDialogs scope(dialogs);
    testsupport::useNumberedTexts();
    StoredDataCorrection rules;
    // 2500 passes in silence; 2501 is the first value refused, and the check itself shows the
    // message.
    EXPECT_FALSE(rules.PrimaryCurrentAboveLimit(2500));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(rules.PrimaryCurrentAboveLimit(2501));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("T1358\nT1359")});
}

} // namespace
