#include "evaluation/time_flags.h"

#include "support/numbered_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeFlagLines, YesByTheSixStatusBitsAndTheSumMaximumShift)
{
    testsupport::useNumberedTexts();
    struct Case {
        std::uint8_t bits;
        std::uint8_t sumMaximumShift;
        std::uint8_t sumActualShift;
        const char* yes; // '1' where line i says yes
    };
    // 0xA8 is 0x80 + 0x20 + 0x08 and 0x46 is 0x40 + 0x04 + 0x02, so these two cases together cover
    // all six bits.
    const Case cases[] = {
        {0xA8, 1, 0, "1011001"},
        {0x11, 0, 1, "0000000"}, // 0x10, 0x01 and SumActualShift are shown nowhere
        {0x00, 0, 0, "0000000"},
        {0xFF, 2, 0, "1111110"}, // SumMaximumShift counts only as 1
        {0x46, 1, 1, "0100111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.bits));
        DataRecord r;
        r.setRecordStatusBits(c.bits);
        r.setSumMaximumShift(c.sumMaximumShift);
        r.setSumActualShift(c.sumActualShift);
        const auto lines = TimeFlagLines(r);
        for (int i = 0; i < TimeFlagLineCount; ++i)
            EXPECT_EQ(lines[std::size_t(i)],
                      QStringLiteral("T%1 %2").arg(1429 + i).arg(c.yes[i] == '1' ? QStringLiteral("T1427") : QStringLiteral("T1428")))
                << "line " << i + 1;
    }
}

TEST(TimeFlagLines, YesAndNoAreCutTo80Characters)
{
    QStringList texts = testsupport::numberedTexts(testsupport::kNumberedTextCount);
    // Ten characters over the limit for yes, one over for no.
    texts[1427] = QString(90, QLatin1Char('y'));
    texts[1428] = QString(81, QLatin1Char('n'));
    languageTexts().SetLines(texts);
    DataRecord r;
    r.setRecordStatusBits(0x80);
    const auto lines = TimeFlagLines(r);
    EXPECT_EQ(lines[0], QStringLiteral("T1429 ") + QString(80, QLatin1Char('y')));
    EXPECT_EQ(lines[1], QStringLiteral("T1430 ") + QString(80, QLatin1Char('n')));
    // The long words would otherwise stay in the shared texts.
    testsupport::useNumberedTexts();
}

} // namespace
