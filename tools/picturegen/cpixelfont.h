#pragma once

#include <QColor>
#include <QString>

class QImage;

// The generator's own lettering: upper-case capitals, digits and a few signs drawn
// pixel by pixel, seven pixels high, so that labels stay sharp at 11 pixels and look
// the same on every build machine whatever fonts it has. Lower case is drawn as upper
// case; a character the font lacks is drawn as a hollow box.
class CPixelFont
{
public:
    static constexpr int kHeight = 7;

    // Width in pixels at scale 1, one pixel between characters.
    static int width(const QString &text);
    // Draws text with its top left corner at (x, y), each font pixel scale x scale.
    static void draw(QImage &image, int x, int y, const QString &text, const QColor &colour, int scale = 1);
    static bool hasGlyph(QChar c);
};
