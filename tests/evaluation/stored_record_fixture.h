#pragma once
// A temporary data file of a few records of two serial numbers, opened in a dbfOXA with
// one record read as the current record, the way the evaluation window leaves it.
#include "store/data_file.h"

#include "support/numbered_texts.h"
#include "support/packed_time.h"
#include "support/test_support.h"

#include "platform/dialogs.h"

#include <gtest/gtest.h>
#include <vector>

namespace evaltest {

inline QByteArray bytesOf(const DataRecord& r) { return QByteArray(reinterpret_cast<const char*>(r.data()), DataRecordSize); }

// Records 0 and 2 of serial 1000 ("TR-A"), record 1 of serial 2000 ("TR-B").
inline std::vector<DataRecord> twoSerialRecords()
{
    std::vector<DataRecord> recs(3);
    const char* idents[] = {"TR-A", "TR-B", "TR-A"};
    const std::int32_t serials[] = {1000, 2000, 1000};
    for (std::size_t i = 0; i < recs.size(); ++i) {
        DataRecord& r = recs[i];
        r.setIdentification(QString::fromLatin1(idents[i]));
        r.setSerialNumber(serials[i]);
        r.setPrimaryCurrent(400);
        r.setNote(QStringLiteral("poznámka %1").arg(i));
        r.setPeriodEnd(testsupport::packed(1997, 3, 12, 14, 30, 0));
        r.setPeriodStart(testsupport::packed(1997, 3, 5, 13, 30, 0));
        r.setHistogramSamples(10080);
        r.setUnmeasuredSamples(60);
    }
    return recs;
}

class StoredRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useNumberedTexts();
        platform::setDialogs(&dialogs);
        writeRecords(twoSerialRecords());
    }
    void TearDown() override
    {
        platform::TypedFile::setWriteFault(nullptr);
        platform::setDialogs(nullptr);
    }
    void writeRecords(const std::vector<DataRecord>& recs)
    {
        data.Close();
        QByteArray bytes;
        for (const DataRecord& r : recs)
            bytes += bytesOf(r);
        testsupport::writeFile(path(), bytes);
        data.Open(tmp.folder(), QStringLiteral("OXA1.DB1"));
        ASSERT_EQ(data.Status, 0);
    }
    // Record n as the current record, as the evaluation window leaves it after a step.
    void current(std::int32_t n)
    {
        data.ReadLinked(n);
        ASSERT_EQ(data.Status, 0);
        data.CurrentRecordNumber = n;
    }
    QString path() const { return tmp.file(QStringLiteral("OXA1.DB1")); }
    QByteArray fileBytes() const { return testsupport::readFile(path()); }
    QByteArray storedBytes(std::int32_t n) const { return fileBytes().mid(qsizetype(n) * 797, 797); }

    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    dbfOXA data;
};

} // namespace evaltest
