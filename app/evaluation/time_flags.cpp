/*
 * Builds the seven lines for one record by pairing a fixed series of status tests with consecutive
 * language texts and ending each line in the yes or no word.
 */
#include "evaluation/time_flags.h"

#include "core/language_texts.h"

std::array<QString, TimeFlagLineCount> TimeFlagLines(const DataRecord& r)
{
    const QString yes = lt(1427).left(80);
    const QString no = lt(1428).left(80);
    const std::uint8_t bits = r.RecordStatusBits();
    // The order has to match texts 1429 to 1435: entry 3, phase 1, goes with text 1432.
    const bool set[TimeFlagLineCount] = {
        (bits & rsPeriodEndMoved) != 0, (bits & rsPeriodStartMoved) != 0, (bits & rsDiagramDayWinter) != 0,
        (bits & rsPhase1MaxMoved) != 0, (bits & rsPhase2MaxMoved) != 0,   (bits & rsPhase3MaxMoved) != 0,
        r.dailyDiagramRowShifted(4),
    };
    std::array<QString, TimeFlagLineCount> lines;
    for (int i = 0; i < TimeFlagLineCount; ++i)
        lines[std::size_t(i)] = ltSeq(1429, 7, i) + QLatin1Char(' ') + (set[i] ? yes : no);
    return lines;
}
