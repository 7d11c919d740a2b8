#pragma once

#include <QFont>
#include <QPixmap>

class QPainter;
class QRect;
class QString;
class QWidget;

// Drawing helpers the controls share. The forms ask for small fonts in small controls;
// where the platform's substitute font is taller or wider than the control, the text is
// drawn smaller rather than cut.
namespace NS_ControlPainting {

// font, or a smaller copy of it in which text fits box (down to 6 pixels high).
QFont fittedFont(const QFont &font, const QString &text, const QRect &box);
// Draws text centred in box with a fitted font; elided only when even that is too wide.
void drawFittedText(QPainter &painter, const QRect &box, const QString &text, int alignment);
// The keyboard focus mark: a one-pixel frame in the highlight colour.
void drawFocusFrame(QPainter &painter, const QWidget *widget);
// Sub-image index of a strip of count equal pictures stacked from the top; null for an
// index outside the strip.
QPixmap subImage(const QPixmap &strip, int count, int index);

} // namespace NS_ControlPainting
