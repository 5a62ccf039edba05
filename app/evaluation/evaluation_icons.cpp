/*
 * Paints two small status pictures in memory through one shared routine, which takes the face
 * colour and the choice of sign; each is painted on the first request and kept for later calls.
 */
#include "evaluation/evaluation_icons.h"

#include <QPainter>
#include <QPen>

namespace {
QImage icon(QColor face, bool tick)
{
    QImage img(21, 21, QImage::Format_RGB32);
    img.fill(QColor(Qt::white));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(1, 1, 19, 19), face);
    p.setPen(QColor(Qt::black));
    // With a one-pixel pen a rectangle 20 wide covers pixels 0 to 20, which is the outer ring left
    // free by the 19 × 19 face.
    p.drawRect(QRect(0, 0, 20, 20));
    p.setPen(QPen(QColor(Qt::white), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    if (tick) {
        p.drawLine(QPoint(5, 11), QPoint(9, 15));
        p.drawLine(QPoint(9, 15), QPoint(16, 5));
    } else {
        p.drawLine(QPoint(5, 5), QPoint(15, 15));
        p.drawLine(QPoint(15, 5), QPoint(5, 15));
    }
    return img;
}
} // namespace

QImage MarkedRecordIcon()
{
    static const QImage img = icon(QColor(0, 128, 0), true);
    return img;
}

QImage DiscardedRecordIcon()
{
    static const QImage img = icon(QColor(192, 0, 0), false);
    return img;
}
