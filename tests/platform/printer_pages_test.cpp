// Pages the printer makes, printed into a PDF and read back: a table's lines across the
// page whatever its width (the page turned or the font smaller, never below its least
// size), the user's page turned back after it, and drawings kept off a sheet's edge.
#include "platform/printer.h"

#include "support/pdf_text.h"
#include "support/test_support.h"

#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

class PrinterPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::canReadPdf())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        platform::setPrintToPdf(pdf);
    }
    void TearDown() override { platform::setPrintToPdf(QString()); }

    testsupport::TempFolder folder;
    const QString pdf = folder.file(QStringLiteral("page.pdf"));
};

TEST_F(PrinterPages, ATableRunsAcrossThePageTurnedOrInASmallerFont)
{
    struct Case {
        int columns;
        bool turned;
        double fewestPoints, mostPoints;
        bool wrapped; // a line still wider than the page
    };
    // A4 within margins of 15 mm: 85 columns of 10 pt upright, 126 turned (and 150 in a
    // font of 8.4 pt).
    const Case cases[] = {
        {80, false, 10, 10, false},
        {124, true, 10, 10, false},
        {150, true, 8, 8.4, false},
        {260, true, platform::TextPrinter::kSmallestTablePoints, platform::TextPrinter::kSmallestTablePoints, true},
    };
    ASSERT_EQ(platform::sharedPrinter().pageLayout().orientation(), QPageLayout::Portrait);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        // Rows of words of 9 characters and a blank, the last one ending at the table's width.
        QStringList lines;
        for (int row = 0; row < 3; ++row) {
            QString line;
            for (int w = 0; line.size() + 10 < c.columns; ++w)
                line += QStringLiteral("r%1w%2").arg(row).arg(w, 3, 10, QLatin1Char('0')).leftJustified(9, QLatin1Char('x'))
                        + QLatin1Char(' ');
            line = line.leftJustified(c.columns - 1, QLatin1Char('.')) + QLatin1Char('|');
            lines << line + QStringLiteral("   ");
        }
        ASSERT_EQ(platform::TableColumns(lines), c.columns);
        platform::TextPrinter printer(QStringLiteral("table"));
        printer.setTableColumns(platform::TableColumns(lines));
        ASSERT_TRUE(printer.begin());
        for (const QString& line : lines)
            printer.writeLine(line);
        ASSERT_TRUE(printer.end());
        EXPECT_EQ(printer.turned(), c.turned);
        EXPECT_GE(printer.fontPoints(), c.fewestPoints);
        EXPECT_LE(printer.fontPoints(), c.mostPoints);
        EXPECT_EQ(platform::sharedPrinter().pageLayout().orientation(), QPageLayout::Portrait) << "turned back";

        const std::vector<testsupport::PdfPage> pages = testsupport::readPdf(pdf);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].width > pages[0].height, c.turned);
        const QStringList faults = testsupport::pdfReadabilityFaults(pages, QMarginsF(40, 40, 40, 40));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // Each row on one line of the page: its first word and its end share the line.
        for (int row = 0; row < 3; ++row) {
            const QString first = QStringLiteral("r%1w000").arg(row);
            const auto at = [&](auto pred) {
                return std::find_if(pages[0].words.begin(), pages[0].words.end(), pred);
            };
            const auto start = at([&](const testsupport::PdfWord& w) { return w.text.startsWith(first); });
            ASSERT_NE(start, pages[0].words.end());
            const auto end = at([&](const testsupport::PdfWord& w) {
                return w.text.endsWith(QLatin1Char('|')) && std::abs(w.yMin - start->yMin) < 1;
            });
            EXPECT_EQ(end == pages[0].words.end(), c.wrapped) << row;
        }
    }
}

TEST_F(PrinterPages, ADrawingInAPdfKeepsOffTheSheetsEdge)
{
    platform::PagePrinter printer(QStringLiteral("drawing"));
    ASSERT_TRUE(printer.begin());
    QPainter& p = printer.painter();
    QFont f = p.font();
    f.setPointSize(10);
    p.setFont(f);
    p.drawText(QPoint(0, p.fontMetrics().ascent()), QStringLiteral("corner"));
    const QString right = QStringLiteral("edge");
    p.drawText(QPoint(printer.pageWidth() - p.fontMetrics().horizontalAdvance(right), printer.pageHeight() - p.fontMetrics().descent() - 1), right);
    ASSERT_TRUE(printer.end());
    const std::vector<testsupport::PdfPage> pages = testsupport::readPdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    constexpr double edge = 5 * 72 / 25.4;
    const QStringList faults = testsupport::pdfReadabilityFaults(pages, QMarginsF(edge, edge, edge, edge));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pages[0].words.size(), 2u);
}

} // namespace
