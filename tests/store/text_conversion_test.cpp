// The text conversion byte for byte: the header, a whole record line, the raw-value rules
// field by field, and the walks of the data-file window into a file.
#include "store/data_file_operations.h"
#include "store/index_store.h"
#include "store/text_conversion.h"

#include "store_fixtures.h"

#include "platform/dialogs.h"
#include "support/numbered_texts.h"
#include "support/test_support.h"

#include <QFile>
#include <algorithm>
#include <unistd.h>
#include <vector>
#include <functional>
#include <gtest/gtest.h>

using storetest::packed;
using namespace platform; // modal results

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }
QByteArray b(const char* s) { return QByteArray(s); }

// "<prefix><n>" padded with blanks on the right to width, for n from 1 to count, each
// followed by a comma.
QByteArray numbered(const char* prefix, int count, int width)
{
    QByteArray out;
    for (int n = 1; n <= count; ++n)
        out += (QByteArray(prefix) + QByteArray::number(n)).leftJustified(width, ' ') + ',';
    return out;
}

QByteArray blanks(int n) { return QByteArray(n, ' '); }

// The header line as the file holds it, from the table of its columns.
QByteArray expectedHeader()
{
    QByteArray h;
    h += "T924" + blanks(8) + ",T925,T926,T927" + blanks(14) + ",T928" + blanks(14) + ",";
    for (const char* maxLabel : {"T929", "T935", "T936"})
        h += b(maxLabel) + " ,T930" + blanks(16) + ",T931,n MAX,t MAX,T934,";
    h += "T937 ,T930" + blanks(16) + ",T934,";
    h += "T938,";
    for (const char* prefix : {"Hi1.", "Hi2.", "Hi3."})
        h += numbered(prefix, 13, 6) + prefix + "> ,";
    h += "T981  ,T982,";
    for (const char* prefix : {"DD1.", "DD2.", "DD3."})
        h += numbered(prefix, 25, 6);
    h += "T1058 ," + numbered("DDS.", 25, 6);
    h += "T1084," + numbered("DDSa.", 25, 7);
    h += "T1110" + blanks(42) + ",";
    return h + "\r\n";
}

// A record with a value in every group. Primary current 400: K1 = 1.992, K0 = 11.96.
DataRecord fullRecord()
{
    DataRecord r;
    r.setIdentification(q("STANICE 7"));
    r.setSerialNumber(1301);
    r.setPrimaryCurrent(400);
    r.setPeriodStart(packed(2003, 2, 1, 4, 5, 6));
    r.setPeriodEnd(packed(2003, 2, 2, 0, 0, 0));
    // Phase 1 in range, phase 2 zero and without a date, phase 3 at the top.
    r.setPhaseMaximum(1, 100);
    r.setPhaseMaximumTime(1, packed(2003, 2, 1, 10, 11, 12));
    r.setPhaseInfluence(1, 3);
    r.setPhaseMaximumMinutes(1, 45);
    r.setPhaseMaximumDuration(1, 7);
    r.setInstantaneousCurrent(1, 50);
    r.setInstantaneousCurrent(2, 255);
    r.setPhaseMaximum(3, 255);
    r.setPhaseMaximumTime(3, packed(2003, 2, 1, 23, 59, 58));
    r.setPhaseInfluence(3, 255);
    r.setPhaseMaximumMinutes(3, 60);
    r.setPhaseMaximumDuration(3, 255);
    r.setSumMaximum(300);
    r.setSumMaximumTime(packed(2003, 2, 1, 12, 0, 0));
    r.setHistogramSamples(400);
    for (int c = 1; c <= 14; ++c) {
        r.setPhaseHistogram(1, c, c);
        r.setPhaseHistogram(2, c, c == 1 ? 400 : c == 2 ? 0 : 200);
        r.setPhaseHistogram(3, c, 10 * c);
    }
    r.setDailyDiagramDate(packed(2003, 2, 1));
    r.setRecordStatusBits(rsDiagramDayWinter);
    const std::uint16_t row3[] = {1, 254, 255};
    const std::uint16_t row4[] = {782, 783, 0, 1};
    const std::uint16_t row5[] = {783, 782, 0};
    for (int s = 1; s <= 25; ++s) {
        r.setDailyDiagram(1, s, std::uint16_t(10 * s));
        r.setDailyDiagram(3, s, s <= 3 ? row3[s - 1] : 0);
        r.setDailyDiagram(4, s, s <= 4 ? row4[s - 1] : 100);
        r.setDailyDiagram(5, s, s <= 3 ? row5[s - 1] : 500);
    }
    r.setSumMaximumShift(1);
    r.setNote(q("Poznámka Č"));
    return r;
}

// fullRecord's line, group by group.
QByteArray expectedFullLine()
{
    QByteArray l;
    l += "STANICE 7           ,   1301,   400,01.02.2003 04:05:06,02.02.2003 00:00:00,";
    l += " 211.2,01.02.2003 10:11:12,    3,   45,    7,      111.6,";
    l += "    Lo,--.--.---- --:--:--,    0,    0,    0,         Hi,";
    l += "    Hi,01.02.2003 23:59:58,  255,   60,  255,         Lo,";
    l += " 597.6,01.02.2003 12:00:00,         Hi,";
    l += "         400,   0.2,   0.5,   0.8,   1.0,   1.2,   1.5,   1.8,   2.0,   2.2,   2.5,   2.8,   3.0,   3.2,   3.5,";
    l += " 100.0,   0.0,  50.0,  50.0,  50.0,  50.0,  50.0,  50.0,  50.0,  50.0,  50.0,  50.0,  50.0,  50.0,";
    l += "   2.5,   5.0,   7.5,  10.0,  12.5,  15.0,  17.5,  20.0,  22.5,  25.0,  27.5,  30.0,  32.5,  35.0,";
    l += "01.02.2003,   -1,";
    l += "  31.9,  51.8,  71.7,  91.6, 111.6, 131.5, 151.4, 171.3, 191.2, 211.2, 231.1, 251.0, 270.9, 290.8, 310.8, "
         "330.7, 350.6, 370.5, 390.4, 410.4, 430.3, 450.2, 470.1, 490.0, 510.0,";
    for (int s = 0; s < 25; ++s)
        l += "    Lo,";
    l += "  14.0, 517.9,    Hi,";
    for (int s = 3; s < 25; ++s)
        l += "    Lo,";
    l += "       -1,1557.7,    Hi,    Lo,   2.0,";
    for (int s = 4; s < 25; ++s)
        l += " 199.2,";
    l += "        0,     Hi, 1557.7,     Lo,";
    for (int s = 3; s < 25; ++s)
        l += "  996.0,";
    l += "Pozn\xE1mka \xC8" + blanks(40) + ",";
    return l + "\r\n";
}

// The fields of a line (every field ends with a comma; no text here holds one).
QList<QByteArray> fieldsOf(const QByteArray& line)
{
    QList<QByteArray> f = line.chopped(2).split(',');
    f.removeLast(); // after the last separator
    return f;
}

QByteArray lineOf(const DataRecord& r)
{
    QByteArray line;
    AppendRecordTextLine(line, r, QLatin1Char(','));
    return line;
}

class TextLines : public ::testing::Test {
protected:
    void SetUp() override { testsupport::useNumberedTexts(); }
};

TEST_F(TextLines, TheHeaderNamesEveryColumnInOrder)
{
    const QByteArray header = TextConversionLineBytes(TextConversionHeaderGroups(QLatin1Char(',')));
    EXPECT_EQ(header, expectedHeader());
    EXPECT_EQ(header.count(','), 199);
    EXPECT_EQ(TextConversionHeaderGroups(QLatin1Char(',')).size(), 15);
}

TEST_F(TextLines, ARecordLineHoldsEveryValueByteForByte)
{
    const QByteArray line = lineOf(fullRecord());
    EXPECT_EQ(line, expectedFullLine());
    EXPECT_EQ(line.count(','), 199);
    // The groups of FormatRecordTextFields are the same line, cut in its 15 groups.
    const QStringList groups = FormatRecordTextFields(fullRecord(), QLatin1Char(','));
    ASSERT_EQ(groups.size(), 15);
    EXPECT_EQ(TextConversionLineBytes(groups), line);
    for (const QString& g : groups)
        EXPECT_LE(g.size(), 255);
    EXPECT_EQ(groups[0], q("STANICE 7           ,   1301,   400,01.02.2003 04:05:06,02.02.2003 00:00:00,"));
    EXPECT_EQ(groups[14], q("Poznámka Č") + QString(40, QLatin1Char(' ')) + QLatin1Char(','));
}

// Each row changes the full record and names the field it shows (numbered from 0 over
// the whole line) and the text it must have.
TEST_F(TextLines, RawValuesFollowTheirRules)
{
    struct Case {
        const char* name;
        std::function<void(DataRecord&)> change;
        int field;
        const char* text;
    };
    const Case cases[] = {
        {"phase 0", [](DataRecord& r) { r.setPhaseMaximum(1, 0); }, 5, "    Lo"},
        {"phase 1", [](DataRecord& r) { r.setPhaseMaximum(1, 1); }, 5, "  14.0"},
        {"phase 254", [](DataRecord& r) { r.setPhaseMaximum(1, 254); }, 5, " 517.9"},
        {"phase 255", [](DataRecord& r) { r.setPhaseMaximum(1, 255); }, 5, "    Hi"},
        {"phase 1000", [](DataRecord& r) { r.setPhaseMaximum(1, 1000); }, 5, "    Hi"},
        {"sum 0", [](DataRecord& r) { r.setSumMaximum(0); }, 23, "    Lo"},
        {"sum 782", [](DataRecord& r) { r.setSumMaximum(782); }, 23, "1557.7"},
        {"sum 783", [](DataRecord& r) { r.setSumMaximum(783); }, 23, "    Hi"},
        {"daily sum 782", [](DataRecord& r) { r.setDailyDiagram(4, 25, 782); }, 171, "1557.7"},
        {"actual sum width 7", [](DataRecord& r) { r.setDailyDiagram(5, 25, 1); }, 197, "    2.0"},
        {"actual sum 0", [](DataRecord& r) { r.setDailyDiagram(5, 25, 0); }, 197, "     Lo"},
        {"actual sum 783", [](DataRecord& r) { r.setDailyDiagram(5, 25, 783); }, 197, "     Hi"},
        {"instantaneous sum all zero",
         [](DataRecord& r) {
             for (int p = 1; p <= 3; ++p)
                 r.setInstantaneousCurrent(p, 0);
         },
         25, "         Lo"},
        {"instantaneous sum one at 255",
         [](DataRecord& r) {
             r.setInstantaneousCurrent(1, 0);
             r.setInstantaneousCurrent(2, 0);
             r.setInstantaneousCurrent(3, 255);
         },
         25, "         Hi"},
        {"instantaneous sum mixed",
         [](DataRecord& r) {
             r.setInstantaneousCurrent(1, 1);
             r.setInstantaneousCurrent(2, 0);
             r.setInstantaneousCurrent(3, 50);
         },
         25, "      125.5"},
        {"instantaneous phase 0", [](DataRecord& r) { r.setInstantaneousCurrent(1, 0); }, 10, "         Lo"},
        {"instantaneous phase 254", [](DataRecord& r) { r.setInstantaneousCurrent(1, 254); }, 10, "      517.9"},
        {"serial 1300: no duration", [](DataRecord& r) { r.setSerialNumber(1300); }, 9, "     "},
        {"serial 1300: no duration, phase 3", [](DataRecord& r) { r.setSerialNumber(1300); }, 21, "     "},
        {"serial 1301: the duration", [](DataRecord& r) { r.setSerialNumber(1301); }, 21, "  255"},
        {"0 samples: the count", [](DataRecord& r) { r.setHistogramSamples(0); }, 26, "           0"},
        {"0 samples: a class times 100", [](DataRecord& r) { r.setHistogramSamples(0); }, 29, " 300.0"},
        {"phase-row shift off", [](DataRecord& r) { r.setRecordStatusBits(0); }, 70, "    0"},
        {"phase-row shift on", [](DataRecord& r) { r.setRecordStatusBits(rsDiagramDayWinter); }, 70, "   -1"},
        {"sum-row shift off", [](DataRecord& r) { r.setSumMaximumShift(0); }, 146, "        0"},
        {"sum-row shift on", [](DataRecord& r) { r.setSumMaximumShift(1); }, 146, "       -1"},
        // A damaged shift byte is no shift, as in the graph, the time flags and the table.
        {"sum-row shift byte 2", [](DataRecord& r) { r.setSumMaximumShift(2); }, 146, "        0"},
        {"sum-row shift byte 255", [](DataRecord& r) { r.setSumMaximumShift(255); }, 146, "        0"},
        {"actual-sum shift on", [](DataRecord& r) { r.setSumActualShift(1); }, 172, "       -1"},
        {"actual-sum shift byte 2", [](DataRecord& r) { r.setSumActualShift(2); }, 172, "        0"},
        {"a wide value in full", [](DataRecord& r) { r.setPrimaryCurrent(60000); r.setSumMaximum(782); }, 23, "233661.6"},
        {"a long note in full", [](DataRecord& r) { r.setNote(QString(60, QLatin1Char('n'))); }, 198, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
        {"no daily-diagram date", [](DataRecord& r) { r.setDailyDiagramDate(0); }, 69, "--.--.----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataRecord r = fullRecord();
        c.change(r);
        const QList<QByteArray> f = fieldsOf(lineOf(r));
        ASSERT_EQ(f.size(), 199);
        EXPECT_EQ(f[c.field], QByteArray(c.text));
    }
}

TEST_F(TextLines, ExactHalvesGoToTheEvenNeighbour)
{
    // 400 samples: classes 1, 3 and 5 are 0.25, 0.75 and 1.25 percent.
    DataRecord r = fullRecord();
    const QList<QByteArray> f = fieldsOf(lineOf(r));
    EXPECT_EQ(f[27], b("   0.2"));
    EXPECT_EQ(f[29], b("   0.8"));
    EXPECT_EQ(f[31], b("   1.2"));
}

TEST_F(TextLines, EachMaximumHasItsOwnTimeAndAMissingDateIsDashes)
{
    const QList<QByteArray> f = fieldsOf(lineOf(fullRecord()));
    EXPECT_EQ(f[6], b("01.02.2003 10:11:12"));
    EXPECT_EQ(f[12], b("--.--.---- --:--:--"));
    EXPECT_EQ(f[18], b("01.02.2003 23:59:58"));
    EXPECT_EQ(f[24], b("01.02.2003 12:00:00"));
}

TEST_F(TextLines, TextsAreWrittenInCp1250)
{
    DataRecord r = fullRecord();
    r.setIdentification(q("Č 1"));
    const QByteArray line = lineOf(r);
    EXPECT_EQ(line.left(4), QByteArray("\xC8 1 "));
    EXPECT_EQ(line.left(21), QByteArray("\xC8 1") + blanks(17) + ',');
}

// Lines one after the other: a value shown for one record's primary current or number of
// samples never shows in the line of a record with another, whatever came before; counts
// that are no whole number, negative or large are shown as they are.
TEST_F(TextLines, EachLineShowsItsOwnRecordsScaleAndSamplesWhateverCameBefore)
{
    struct Line {
        std::uint16_t primary;
        std::int32_t samples;
        double count;          // class 1 of phase 1
        const char* phase;     // field 5: phase 1 maximum at raw 1
        const char* daily;     // field 171: daily sum at raw 782
        const char* share;     // field 27: class 1 of phase 1
    };
    const Line lines[] = {
        {400, 400, 1, "  14.0", "1557.7", "   0.2"},
        {600, 800, 1, "  20.9", "2336.6", "   0.1"},
        {400, 400, 2.5, "  14.0", "1557.7", "   0.6"},
        {1000, 400, -1, "  34.9", "3894.4", "  -0.2"},
        {600, 800, 1, "  20.9", "2336.6", "   0.1"},
        {400, 400, 5000, "  14.0", "1557.7", "1250.0"},
        {400, 0, 3, "  14.0", "1557.7", " 300.0"},
        {400, 400, 1, "  14.0", "1557.7", "   0.2"},
    };
    for (int round = 0; round < 2; ++round)
        for (const Line& l : lines) {
            SCOPED_TRACE(testing::Message() << "primary " << l.primary << ", samples " << l.samples << ", count " << l.count);
            DataRecord r = fullRecord();
            r.setPrimaryCurrent(l.primary);
            r.setHistogramSamples(l.samples);
            r.setPhaseMaximum(1, 1);
            r.setPhaseHistogram(1, 1, l.count);
            r.setDailyDiagram(4, 25, 782);
            const QList<QByteArray> f = fieldsOf(lineOf(r));
            ASSERT_EQ(f.size(), 199);
            EXPECT_EQ(f[5], QByteArray(l.phase));
            EXPECT_EQ(f[171], QByteArray(l.daily));
            EXPECT_EQ(f[27], QByteArray(l.share));
        }
}

// Identifications and notes of plain ASCII and of other cp1250 letters, and one whose
// length byte says more than the field holds: the bytes the field shows.
TEST_F(TextLines, IdentificationAndNoteShowTheirBytesInCp1250)
{
    DataRecord r = fullRecord();
    r.setIdentification(q("ST 1"));
    r.setNote(q("Note"));
    QByteArray line = lineOf(r);
    EXPECT_EQ(line.left(21), QByteArray("ST 1") + blanks(16) + ',');
    EXPECT_TRUE(line.endsWith(QByteArray("Note") + blanks(46) + ",\r\n"));

    r.setNote(q("Žluť"));
    line = lineOf(r);
    EXPECT_TRUE(line.endsWith(QByteArray("\x8Elu\x9D") + blanks(46) + ",\r\n"));

    // A length byte of 255 shows the 20 bytes the field holds.
    r.setIdentification(q("ABCDEFGHIJKLMNOPQRST"));
    r.data()[DataRecord::ofIdentification] = 255;
    line = lineOf(r);
    EXPECT_EQ(line.left(21), QByteArray("ABCDEFGHIJKLMNOPQRST,"));
}

// ---------------------------------------------------------------- the walks into a file

class TextWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useNumberedTexts();
        QByteArray bytes;
        for (int i = 0; i < 3; ++i) {
            DataRecord r = fullRecord();
            r.setIdentification(QStringLiteral("ID%1").arg(i));
            bytes.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
            lines << lineOf(r);
        }
        testsupport::writeFile(tmp.file("K.DB1"), bytes);
        store.setDataFile(tmp.folder(), q("K.DB1"));
        ASSERT_TRUE(store.OpeningSteps());
        dialogs.clear();
    }
    // The conversion as the window runs it, into out.txt (No at an existing file appends).
    void convert(int selection, int answer = mrNone)
    {
        ops.OperationMode = 1;
        ops.RecordSelection = std::uint8_t(selection);
        ops.PrepareForShow();
        dialogs.answerFile(tmp.file("out.txt"));
        if (answer != mrNone)
            dialogs.answer(answer);
        ops.ConvertDataFileToText();
    }
    QByteArray file() const { return testsupport::readFile(tmp.file("out.txt")); }

    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped{dialogs};
    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    DataFileOperations ops{store, data, links};
    QList<QByteArray> lines;
};

TEST_F(TextWalk, AllRecordsThenAnAppendWithoutASecondHeader)
{
    convert(0);
    const QByteArray first = expectedHeader() + lines[0] + lines[1] + lines[2];
    EXPECT_EQ(file(), first);
    EXPECT_EQ(ops.StatusText, q("T896 T894\nT897 3T898 3"));
    EXPECT_EQ(ops.TargetText, tmp.file("out.txt"));

    convert(0, mrNo);
    EXPECT_EQ(dialogs.messages(), QStringList{q("T889") + tmp.file("out.txt") + q("T890\nT891\nT892")});
    EXPECT_EQ(file(), first + lines[0] + lines[1] + lines[2]);
    EXPECT_EQ(ops.StatusText, q("T896 T895\nT897 3T898 3"));

    // Yes overwrites with a new header.
    convert(0, mrYes);
    EXPECT_EQ(file(), first);
}

TEST_F(TextWalk, MarkedRecordsOnly)
{
    // None marked: the header and no line, 0 reported.
    convert(1);
    EXPECT_EQ(file(), expectedHeader());
    EXPECT_EQ(ops.StatusText, q("T896 T894\nT897 0T898 3"));

    links.Read(2);
    links.Entry.mark = 1;
    links.Write(2);
    links.Read(0);
    links.Entry.mark = 3; // only exactly 1 counts as marked
    links.Write(0);
    convert(1, mrYes);
    EXPECT_EQ(file(), expectedHeader() + lines[2]);
    EXPECT_EQ(ops.ProcessedCount, 1);
}

TEST_F(TextWalk, TheCurrentRecordAloneWhateverTheFileHolds)
{
    DataRecord shown = fullRecord();
    shown.setIdentification(q("SHOWN"));
    data.CurrentRecord = shown;
    convert(3);
    EXPECT_EQ(file(), expectedHeader() + lineOf(shown));
    EXPECT_EQ(ops.ProcessedCount, 1);
}

TEST_F(TextWalk, CancellingTheDialogWritesNothing)
{
    ops.OperationMode = 1;
    ops.RecordSelection = 0;
    ops.PrepareForShow();
    dialogs.answerFile(std::nullopt);
    ops.ConvertDataFileToText();
    EXPECT_EQ(ops.TargetText, q("T899"));
    EXPECT_FALSE(QFile::exists(tmp.file("out.txt")));
}

// A file of more records than one block of the walk holds: every record once and in order,
// the marked ones alone, and a record that cannot be read ends the conversion at it.
TEST(TextWalkOverBlocks, EveryRecordOnceInOrderAcrossTheBlocks)
{
    testsupport::useNumberedTexts();
    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped{dialogs};
    hakuj links;
    dbfOXA data{&links};
    IndexStore store{data, links};
    DataFileOperations ops{store, data, links};

    const int n = 2 * DataBlockRecords + 7;
    QByteArray bytes;
    std::vector<QByteArray> lines;
    for (int i = 0; i < n; ++i) {
        DataRecord r = fullRecord();
        r.setIdentification(QStringLiteral("ID%1").arg(i % 5));
        r.setSerialNumber(100 + i);
        bytes.append(reinterpret_cast<const char*>(r.data()), DataRecordSize);
        lines.push_back(lineOf(r));
    }
    testsupport::writeFile(tmp.file("B.DB1"), bytes);
    store.setDataFile(tmp.folder(), q("B.DB1"));
    ASSERT_TRUE(store.OpeningSteps());
    // Marked: the records at the blocks' edges and one inside.
    const std::vector<int> marked{0, DataBlockRecords - 1, DataBlockRecords, 1500, n - 1};
    for (int m : marked) {
        links.Read(m);
        links.Entry.mark = 1;
        links.Write(m);
    }
    struct Case {
        int selection;
        std::int32_t cutAt; // the data file cut behind the store's back at this record, -1 not
    };
    for (const Case& c : {Case{0, -1}, Case{1, -1}, Case{0, DataBlockRecords + 3}, Case{1, DataBlockRecords + 3}}) {
        SCOPED_TRACE(testing::Message() << "selection " << c.selection << " cut at " << c.cutAt);
        if (c.cutAt >= 0)
            ASSERT_EQ(::truncate(QFile::encodeName(tmp.file("B.DB1")).constData(), off_t(c.cutAt) * DataRecordSize), 0);
        const int end = c.cutAt >= 0 ? c.cutAt : n;
        QByteArray expected = expectedHeader();
        int count = 0;
        for (int i = 0; i < end; ++i) {
            if (c.selection == 1 && std::find(marked.begin(), marked.end(), i) == marked.end())
                continue;
            expected += lines[std::size_t(i)];
            ++count;
        }
        ops.OperationMode = 1;
        ops.RecordSelection = std::uint8_t(c.selection);
        ops.OutputFileMode = 0;
        dialogs.clear();
        ASSERT_TRUE(ops.WriteTextConversion(tmp.file("out.txt")));
        EXPECT_EQ(testsupport::readFile(tmp.file("out.txt")), expected);
        EXPECT_EQ(ops.ProcessedCount, count);
        if (c.cutAt < 0) {
            // The record buffer ends on the last record with its neighbours, as a walk
            // record by record leaves it.
            EXPECT_TRUE(dialogs.messages().isEmpty());
            EXPECT_EQ(ops.WalkStatus, 0);
            EXPECT_EQ(data.CurrentRecord.SerialNumber(), 100 + n - 1);
            EXPECT_EQ(data.PreviousRecord, n - 6);
            EXPECT_EQ(data.NextRecord, -1);
        } else {
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("T90 %1\nT91").arg(c.cutAt)});
            EXPECT_NE(ops.WalkStatus, 0);
        }
    }
}

} // namespace
