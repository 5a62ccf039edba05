/*
 * Draws the logos, the start pictures and the command-line marker with QPainter, so no image files
 * are read. A language number selects a Brand (texts and two colours), and a BrandLayout says
 * where its parts go. brandPicture() joins the two: framed() makes the background, then the bars,
 * the name and the line are painted over it. The marker takes a path of its own. Nothing is
 * cached, so each call paints a new pixmap.
 */
#include "shell/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

struct Brand {
    QString name;
    QString line;
    QColor top;
    QColor bottom;
};

// Language 0 and any number without a case of its own get the default brand, so a picture is drawn
// for every value.
Brand brandOf(int language)
{
    switch (language) {
    case 1: return {QStringLiteral("OXA"), QStringLiteral("ELECTRONIC AMMETERS"), QColor(20, 90, 160), QColor(8, 40, 90)};
    case 2: return {QStringLiteral("TAVRAWIN"), QString::fromUtf8("ELEKTRONIČKI AMPERMETRI"), QColor(170, 30, 40),
                    QColor(90, 10, 20)};
    default: return {QStringLiteral("OXA"), QString::fromUtf8("ELEKTRONICKÉ AMPÉRMETRY"), QColor(0, 120, 110),
                     QColor(0, 60, 55)};
    }
}

// Three bars of a load diagram, the device's three phases.
void drawPhases(QPainter& p, const QRectF& r)
{
    const QColor colours[] = {QColor(250, 210, 60), QColor(120, 220, 120), QColor(120, 190, 255)};
    const qreal heights[] = {0.55, 0.85, 0.7};
    const qreal w = r.width() / 4;
    for (int i = 0; i < 3; ++i) {
        // The bars stand on the bottom edge and the step is 4/3 of a bar. For a width of 30 a bar
        // is 7.5 wide and they start at 0, 10 and 20, with gaps of 2.5.
        const qreal h = r.height() * heights[i];
        p.fillRect(QRectF(r.left() + i * (w * 4 / 3), r.bottom() - h, w, h), colours[i]);
    }
}

QPixmap framed(QSize size, const Brand& b, int radius)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, b.top);
    g.setColorAt(1, b.bottom);
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on pixel centres: at a width of 128 it runs
    // from 0.5 to 127.5 and is not cut off at the edge.
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), radius, radius);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.drawPath(path);
    return pm;
}

// Where a picture of the brand puts its parts.
struct BrandLayout {
    QSize size;
    int radius;       // of the frame's corners
    QRectF phases;    // the three bars
    QRect name;
    int namePixels;   // a name of more than four letters takes longNamePixels
    int longNamePixels;
    QRect line;       // the line under the name, wrapped
    int linePixels;
    bool lineBold;
};

QPixmap brandPicture(const Brand& b, const BrandLayout& l)
{
    QPixmap pm = framed(l.size, b, l.radius);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPhases(p, l.phases);
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    // In the logo "OXA" is drawn at 26 pixels, while "TAVRAWIN", with eight letters, drops to 15
    // to fit the same box.
    f.setPixelSize(b.name.size() > 4 ? l.longNamePixels : l.namePixels);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(l.name, Qt::AlignCenter, b.name);
    f.setPixelSize(l.linePixels);
    f.setBold(l.lineBold);
    p.setFont(f);
    p.drawText(l.line, Qt::AlignCenter | Qt::TextWordWrap, b.line);
    return pm;
}

} // namespace

QPixmap LanguageLogo(int language)
{
    // The values follow the member order of BrandLayout; swapped sizes would still compile. At a
    // logo width of 128 the name box is 82 wide and ends at 124, as does the line's box.
    return brandPicture(brandOf(language), {kLogoSize, 8, QRectF(8, 12, 30, 56), QRect(42, 6, kLogoSize.width() - 46, 44),
                                            26, 15, QRect(40, 50, kLogoSize.width() - 44, 24), 8, false});
}

QPixmap CommandLineMarker()
{
    QPixmap pm(kMarkerSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 200, 40));
    p.setPen(QPen(QColor(120, 80, 0), 1));
    p.drawEllipse(QRectF(1, 1, 22, 22));
    // A bolt: the program was started to act on a device by itself.
    const QPointF bolt[] = {{13, 3}, {6, 13}, {11, 13}, {9, 21}, {17, 10}, {12, 10}};
    p.setBrush(QColor(60, 40, 0));
    p.setPen(Qt::NoPen);
    // drawPolygon() joins the last point to the first, so the bolt needs no repeated corner.
    p.drawPolygon(bolt, 6);
    return pm;
}

QPixmap StartPicture(int language)
{
    // The same parts on a larger scale, with the line in bold.
    return brandPicture(brandOf(language),
                        {kStartPictureSize, 4, QRectF(16, 30, 64, 80), QRect(90, 14, 200, 60), 44, 30, QRect(90, 72, 200, 36), 11, true});
}
