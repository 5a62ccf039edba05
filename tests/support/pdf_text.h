#pragma once
// A printed PDF read back as poppler's pdftotext sees it (-bbox): per page its size and
// every word with its box, in points from the page's top-left corner; and the checks a
// printout must pass to be read by a person.
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace testsupport {

struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double height() const { return yMax - yMin; }
    double width() const { return xMax - xMin; }
};

struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
    // The page's words joined by blanks, line by line from the top, each line from the left.
    QString text() const;
};

// Whether pdftotext is installed (tests that read PDFs skip without it).
bool canReadPdf();
// The pages of a PDF; empty when the file cannot be read.
std::vector<PdfPage> readPdf(const QString& path);

// What makes a printout hard to read, one line per fault (page numbers from 1):
// - a word not wholly inside the printable area: each page less its margins (points; a
//   page turned sideways has them turned with it): a text cut at the edge or beyond it;
// - a word smaller than minPoints (its box's height, which for the usual faces is about
//   1.1 to 1.2 times the font's size, is below 1.1 × minPoints);
// - two words that overprint each other: their boxes overlap by more than half a point
//   across and by more than a quarter of the smaller one's height. A box holds the face's
//   whole ascent and descent, and a line's ink leaves about a fifth of it free above the
//   capitals and below the baseline: boxes of stacked labels that touch by less than that
//   leave a gap between their letters, more is one line printed into another.
QStringList pdfReadabilityFaults(const std::vector<PdfPage>& pages, const QMarginsF& margins = {},
                                 double minPoints = 6.0);

} // namespace testsupport
