/*
 * Paints the application icon in code, once for each of eight pixel sizes, and collects the
 * results in one QIcon, which needs the application object to exist because it uses QPixmap.
 */
#include "applicationicon_p.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a 64-unit square and scaled: the fader caps in the colours of the lit
// controls, each at its own level.
QPixmap drawIcon(int side)
{
    QPixmap pixmap(side, side);
    // A new pixmap's content is undefined; this also keeps the corners outside the rounded face
    // clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At side 16 the factor is 0.25, so the 60-unit face becomes 15 pixels wide.
    painter.scale(side / 64.0, side / 64.0);

    QPainterPath face;
    face.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    painter.fillPath(face, QColor(0x20, 0x21, 0x28));
    painter.setPen(QPen(QColor(0x6e, 0x72, 0x84), 2.5));
    painter.drawPath(face);

    struct Fader
    {
        qreal x;
        qreal capY;
        QColor colour;
    };
    const Fader faders[]
        = {{17, 34, QColor(0x3c, 0xc8, 0x64)}, {32, 16, QColor(0xf0, 0xa0, 0x30)}, {47, 42, QColor(0xf0, 0x40, 0x38)}};
    for (const Fader &fader : faders) {
        painter.setPen(QPen(QColor(0x0a, 0x0a, 0x0e), 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(fader.x, 12), QPointF(fader.x, 52));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fader.colour);
        // Centred on the fader's level: x 17 and capY 34 give a cap from 10 to 24 across and 30 to
        // 38 down.
        painter.drawRoundedRect(QRectF(fader.x - 7, fader.capY - 4, 14, 8), 2, 2);
    }
    return pixmap;
}

} // namespace

QIcon orbixApplicationIcon()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(side));
    return icon;
}
