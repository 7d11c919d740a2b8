#pragma once

#include <QFont>
#include <QPixmap>

class QPainter;
class QWheelEvent;
class QRect;
class QString;
class QWidget;

// Drawing and input helpers the controls share. The forms ask for small fonts in small controls;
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
// The rectangle of sub-image index in category of a picture whose categories stand side
// by side, each a strip of count sub-images stacked from the top; empty for an index or
// category outside the picture.
QRect subImageRect(const QPixmap &picture, int count, int index, int categories = 1, int category = 0);

// What a key asks of a control with a value in a range: Up and Right a step up, Down
// and Left a step down, Page Up and Down a page, Home the lowest, End the highest.
enum class TValueKey { None, StepUp, StepDown, PageUp, PageDown, Lowest, Highest };
TValueKey valueKey(int key);
// The wheel's notches, at least one either way; 0 without a vertical turn.
int wheelNotches(const QWheelEvent *event);

} // namespace NS_ControlPainting
