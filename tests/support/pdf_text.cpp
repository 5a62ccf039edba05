/*
 * Runs pdftotext on a PDF and turns its bounding-box output into pages of words, then works on
 * those in memory. Reading needs the external program, which is looked up anew on each call, so
 * tests ask canReadPdf first. The text and fault checks use only the page data and also work on
 * pages built by hand. All coordinates are in points with y growing downwards, so a smaller yMin
 * is higher on the page.
 */
#include "support/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace testsupport {

namespace {

QString pdftotext() { return QStandardPaths::findExecutable(QStringLiteral("pdftotext")); }

// The XML entities pdftotext writes into a word.
QString unescaped(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand comes last, so that an escaped entity is decoded only once: "&amp;lt;" ends as
    // "&lt;", whereas decoding it first would give "<".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

QString describe(const PdfWord& w)
{
    return QStringLiteral("\"%1\" at %2,%3-%4,%5")
        .arg(w.text)
        .arg(w.xMin, 0, 'f', 1)
        .arg(w.yMin, 0, 'f', 1)
        .arg(w.xMax, 0, 'f', 1)
        .arg(w.yMax, 0, 'f', 1);
}

} // namespace

QString PdfPage::text() const
{
    // Lines from the top: a word belongs to the line whose middle its own middle is near;
    // a line's words from the left.
    std::vector<PdfWord> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
    std::vector<std::vector<PdfWord>> lines;
    for (const PdfWord& w : sorted) {
        const double middle = (w.yMin + w.yMax) / 2;
        if (!lines.empty()) {
            const PdfWord& first = lines.back().front();
            // The comparison is with the line's first word, not its latest, so slightly rising or
            // falling words cannot drag a line along. With a first word from 100 to 112 the middle
            // is 106, and a word joins when its middle is above 100 and below 112.
            if (std::abs(middle - (first.yMin + first.yMax) / 2) < first.height() / 2) {
                lines.back().push_back(w);
                continue;
            }
        }
        lines.push_back({w});
    }
    QStringList t;
    for (std::vector<PdfWord>& line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
        for (const PdfWord& w : line)
            t << w.text;
    }
    return t.join(QLatin1Char(' '));
}

bool canReadPdf() { return !pdftotext().isEmpty(); }

std::vector<PdfPage> readPdf(const QString& path)
{
    std::vector<PdfPage> pages;
    QProcess p;
    p.start(pdftotext(), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // A program that cannot be started also ends here, since waitForFinished then returns false;
    // the wait is at most 60 seconds.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return pages;
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern matches either a page tag or a word, so matches come in document order and each
    // word follows its page. Groups 1 and 2 are filled for a page, 3 to 7 for a word.
    static const QRegularExpression item(QStringLiteral(
        "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|"
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    for (auto it = item.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
            continue;
        }
        if (pages.empty())
            continue;
        pages.back().words.push_back({unescaped(m.captured(7)), m.captured(3).toDouble(), m.captured(4).toDouble(),
                                      m.captured(5).toDouble(), m.captured(6).toDouble()});
    }
    return pages;
}

QStringList pdfReadabilityFaults(const std::vector<PdfPage>& pages, const QMarginsF& margins, double minPoints)
{
    constexpr double edge = 0.25;  // points a box may pass the page's edge by rounding
    constexpr double across = 0.5; // points two neighbours' boxes may share
    QStringList faults;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const PdfPage& page = pages[n];
        const QString where = QStringLiteral("page %1: ").arg(n + 1);
        // Margins given for an upright page; a page wider than high is turned.
        const QMarginsF m = page.width > page.height
                                ? QMarginsF(margins.bottom(), margins.left(), margins.top(), margins.right())
                                : margins;
        // For a page turned sideways, upright margins of left 10, top 20, right 30 and bottom 40
        // have become left 40, top 10, right 20 and bottom 30 here.
        const QRectF area = QRectF(0, 0, page.width, page.height).marginsRemoved(m);
        for (const PdfWord& w : page.words) {
            if (w.xMin < area.left() - edge || w.yMin < area.top() - edge || w.xMax > area.right() + edge
                || w.yMax > area.bottom() + edge)
                faults << where
                              + QStringLiteral("outside the printable area %1,%2-%3,%4: ")
                                    .arg(area.left())
                                    .arg(area.top())
                                    .arg(area.right())
                                    .arg(area.bottom())
                              + describe(w);
            if (w.height() < 1.1 * minPoints)
                faults << where + QStringLiteral("smaller than %1 pt: ").arg(minPoints) + describe(w);
        }
        // Each pair on a page is compared once; words on different pages never are.
        for (std::size_t i = 0; i < page.words.size(); ++i)
            for (std::size_t j = i + 1; j < page.words.size(); ++j) {
                const PdfWord& a = page.words[i];
                const PdfWord& b = page.words[j];
                // Negative when a gap separates the boxes, so both overlaps must be positive to
                // count. For heights 12 and 8 the vertical limit is 2 points.
                const double x = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                const double y = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
                if (x > across && y > std::min(a.height(), b.height()) / 4)
                    faults << where + QStringLiteral("overprinted: ") + describe(a) + QStringLiteral(" and ")
                                  + describe(b);
            }
    }
    return faults;
}

} // namespace testsupport
