#pragma once
// Records, a configuration and page views for the evaluation tests.
#include "evaluation/evaluation_paint.h"

#include "core/configuration.h"
#include "store/data_record.h"
#include "support/packed_time.h"

#include <QString>
#include <memory>
#include <random>

namespace evaltest {

using testsupport::packed;

inline constexpr QRgb ButtonFace = 0xFFC0C0C0u; // a fixed button face for pixel checks

// A configuration with the default colours, every curve drawn as filled bars, no grid.
inline std::unique_ptr<Tdataparam1> makeConfig(int style = 2)
{
    auto c = std::make_unique<Tdataparam1>(QStringLiteral("/nonexistent/"));
    for (auto& row : c->CurveStyles)
        row.fill(std::uint8_t(style));
    for (auto& row : c->CurveGrid)
        row.fill(0);
    return c;
}

// A plain record: primary current 400, serial 1200, a period in March 2001.
inline DataRecord plainRecord()
{
    DataRecord r;
    r.setIdentification(QStringLiteral("Vyvod 7"));
    r.setPrimaryCurrent(400);
    r.setSerialNumber(1200);
    r.setPeriodStart(packed(2001, 3, 1, 8, 0, 0));
    r.setPeriodEnd(packed(2001, 3, 12, 14, 35, 0));
    r.setDailyDiagramDate(packed(2001, 3, 11));
    r.setSumMaximumTime(packed(2001, 3, 5, 11, 20, 0));
    r.setHistogramSamples(1000);
    return r;
}

// Every class and slot filled, a note of 80 characters, marked and discarded icons.
inline DataRecord fullRecord()
{
    DataRecord r = plainRecord();
    r.setSerialNumber(1400);
    r.setNote(QString(80, QLatin1Char('N')));
    for (int p = 1; p <= 3; ++p) {
        r.setPhaseMaximum(p, std::uint16_t(100 + 40 * p));
        r.setPhaseMaximumTime(p, packed(2001, 3, 2 + p, 10, 0, 0));
        r.setPhaseInfluence(p, std::uint8_t(p));
        r.setPhaseMaximumMinutes(p, std::uint8_t(10 * p));
        r.setPhaseMaximumDuration(p, std::uint8_t(5 * p));
        for (int c = 1; c <= 14; ++c)
            r.setPhaseHistogram(p, c, 10.0 + 5 * c + p);
    }
    r.setSumMaximum(600);
    for (int row = 1; row <= 5; ++row)
        for (int j = 1; j <= 25; ++j)
            r.setDailyDiagram(row, j, std::uint16_t(row <= 3 ? 20 + 8 * j + row : 100 + 20 * j));
    r.setDiscardedMark(1);
    return r;
}

// 797 random bytes.
inline DataRecord randomRecord(std::mt19937& rng)
{
    DataRecord r;
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < DataRecord::size(); ++i)
        r.data()[i] = std::uint8_t(byte(rng));
    return r;
}

inline EvaluationView viewOf(DataRecord& r, const Tdataparam1& c, int W = 636, int H = 447)
{
    EvaluationView v;
    v.record = &r;
    v.config = &c;
    v.width = W;
    v.height = H;
    v.buttonFace = ButtonFace;
    v.ChainPosition = 2;
    v.ChainCount = 3;
    v.markedIcon = QImage(21, 21, QImage::Format_RGB32);
    v.markedIcon.fill(Qt::green);
    v.discardedIcon = QImage(21, 21, QImage::Format_RGB32);
    v.discardedIcon.fill(Qt::red);
    return v;
}

} // namespace evaltest
