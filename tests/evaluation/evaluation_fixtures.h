#pragma once
// Records, a configuration, page views, data and link files of records, and searches of
// a recorded page for the evaluation tests.
#include "evaluation/evaluation_canvas.h"
#include "evaluation/evaluation_paint.h"

#include "core/configuration.h"
#include "store/data_file.h"
#include "store/data_record.h"
#include "store/link_file.h"
#include "support/packed_time.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <random>
#include <span>
#include <vector>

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

// data and links opened on T.DB1 in folder, with record(i) appended for each link entry i.
template <class MakeRecord>
void openRecordFiles(dbfOXA& data, hakuj& links, const QString& folder, std::span<const LinkEntry> entries,
                     MakeRecord record)
{
    data.setLinkFile(&links);
    links.Open(true, folder, QStringLiteral("T.DB1"));
    data.Open(folder, QStringLiteral("T.DB1"));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        data.CurrentRecord = record(int(i));
        data.Append();
        links.Entry = entries[i];
        links.Append();
    }
}

// Whether a text op writes text with its top-left at (x, y).
inline bool hasTextAt(const RecordingCanvas& c, const QString& text, int x, int y)
{
    for (const RecordingCanvas::Op* op : c.texts())
        if (op->text == text && op->x1 == x && op->y1 == y)
            return true;
    return false;
}

// The ops of a kind whose first point lies inside box b.
inline std::vector<const RecordingCanvas::Op*> inBox(const RecordingCanvas& c, const BoxRect& b,
                                                     RecordingCanvas::Op::Kind kind)
{
    std::vector<const RecordingCanvas::Op*> out;
    for (const RecordingCanvas::Op* op : c.ofKind(kind))
        if (op->x1 >= b.left && op->x1 <= b.right && op->y1 >= b.top && op->y1 <= b.bottom)
            out.push_back(op);
    return out;
}

// The page as painted for view (printed in the printer layout when view.PrintingFlag is 1,
// one layout unit a pixel), with every QPainter call it made.
inline std::vector<PaintOp> paintedOps(const EvaluationView& view, const EvaluationTexts& texts,
                                       const EvaluationLook& look = {}, QImage* page = nullptr)
{
    QImage img(760, 760, QImage::Format_RGB32);
    img.fill(Qt::white);
    std::vector<PaintOp> ops;
    {
        QPainter p(&img);
        PainterCanvas canvas(p, &ops);
        EvaluationPainter painter(canvas, view, texts, look);
        painter.PaintEvaluation();
    }
    if (page)
        *page = img;
    return ops;
}

// Texts of a painted page that run into each other, as "a" + "b" with their places: two
// texts on one line (their cells share more than a quarter of the lower one's height)
// that overlap, or whose parts other than blanks come nearer than a blank of the smaller
// font where a letter or digit meets a letter or digit (so that they read as one word:
// "100" and "110" as "100110"; "24" and "+" read apart).
inline QStringList textsRunTogether(const std::vector<PaintOp>& ops, const QPaintDevice* device)
{
    struct Placed {
        QString text;
        QRect ink;
        int blank;
    };
    std::vector<Placed> placed;
    for (const PaintOp& op : ops) {
        if (op.kind != PaintOp::Text || op.text.trimmed().isEmpty())
            continue;
        const QFontMetrics fm(op.font, const_cast<QPaintDevice*>(device));
        QString head = op.text;
        while (head.endsWith(QLatin1Char(' ')))
            head.chop(1);
        const int lead = int(head.size() - QString(head).remove(QRegularExpression(QStringLiteral("^ +"))).size());
        const int left = op.p1.x() + fm.horizontalAdvance(head.left(lead));
        const int right = op.p1.x() + fm.horizontalAdvance(head);
        placed.push_back({op.text, QRect(QPoint(left, op.p1.y() - fm.ascent()), QPoint(right - 1, op.p1.y() + fm.descent())),
                          fm.horizontalAdvance(QLatin1Char(' '))});
    }
    QStringList faults;
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& a = placed[i];
            const Placed& b = placed[j];
            const int shared = std::min(a.ink.bottom(), b.ink.bottom()) - std::max(a.ink.top(), b.ink.top()) + 1;
            if (shared <= std::min(a.ink.height(), b.ink.height()) / 4)
                continue;
            const int apart = std::max(a.ink.left(), b.ink.left()) - std::min(a.ink.right(), b.ink.right()) - 1;
            if (apart >= std::min(a.blank, b.blank))
                continue;
            const Placed& first = a.ink.left() <= b.ink.left() ? a : b;
            const Placed& second = &first == &a ? b : a;
            const QString end = first.text.trimmed(), start = second.text.trimmed();
            if (apart >= 0 && !(end.back().isLetterOrNumber() && start.front().isLetterOrNumber()))
                continue;
            auto where = [](const Placed& t) {
                return QStringLiteral("\"%1\" %2,%3-%4,%5")
                    .arg(t.text)
                    .arg(t.ink.left())
                    .arg(t.ink.top())
                    .arg(t.ink.right())
                    .arg(t.ink.bottom());
            };
            faults << where(a) + QStringLiteral(" + ") + where(b);
        }
    return faults;
}

} // namespace evaltest
