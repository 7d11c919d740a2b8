/*
 * Measures and draws shared parts of the controls without keeping state of its own.
 * drawFittedText() takes its font from fittedFont(), subImage() cuts along subImageRect(), and
 * valueKey() and wheelNotches() turn raw input into steps. The drawing helpers save and restore
 * the painter, so the caller's pen, brush and font survive.
 */
#include "controlpainting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

namespace NS_ControlPainting {

namespace {
constexpr int kSmallestPixels = 6;
}

QFont fittedFont(const QFont &font, const QString &text, const QRect &box)
{
    QFont fitted = font;
    QFontMetrics metrics(fitted);
    // Two pixels of excess height are accepted, so a box 11 high takes a font 13 high; the width
    // gets no such allowance.
    if (metrics.height() <= box.height() + 2 && metrics.horizontalAdvance(text) <= box.width())
        return fitted;
    // For a box 11 high and a font 15 high, the search runs from 12 pixels down to 7, and 6 is
    // then returned without measuring.
    int pixels = std::min(box.height() + 1, QFontMetrics(font).height());
    for (; pixels > kSmallestPixels; --pixels) {
        fitted.setPixelSize(pixels);
        metrics = QFontMetrics(fitted);
        if (metrics.height() <= box.height() + 2 && metrics.horizontalAdvance(text) <= box.width())
            return fitted;
    }
    fitted.setPixelSize(kSmallestPixels);
    return fitted;
}

void drawFittedText(QPainter &painter, const QRect &box, const QString &text, int alignment)
{
    const QFont font = fittedFont(painter.font(), text, box);
    painter.save();
    painter.setFont(font);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, alignment | Qt::TextSingleLine, shown);
    painter.restore();
}

void drawFocusFrame(QPainter &painter, const QWidget *widget)
{
    painter.save();
    painter.setPen(widget->palette().color(QPalette::Highlight));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
    painter.restore();
}

QPixmap subImage(const QPixmap &strip, int count, int index)
{
    const QRect part = subImageRect(strip, count, index);
    return part.isEmpty() ? QPixmap() : strip.copy(part);
}

QRect subImageRect(const QPixmap &picture, int count, int index, int categories, int category)
{
    if (picture.isNull() || count < 1 || index < 0 || index >= count || categories < 1 || category < 0
        || category >= categories)
        return QRect();
    // For a 120 by 30 picture with 2 categories of 3 sub-images, index 2 in category 1 gives (60,
    // 20, 60, 10). A remainder from the division is left out at the right or bottom edge.
    const int width = picture.width() / categories;
    const int height = picture.height() / count;
    if (width < 1 || height < 1)
        return QRect();
    return QRect(category * width, index * height, width, height);
}

TValueKey valueKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        return TValueKey::StepUp;
    case Qt::Key_Down:
    case Qt::Key_Left:
        return TValueKey::StepDown;
    case Qt::Key_PageUp:
        return TValueKey::PageUp;
    case Qt::Key_PageDown:
        return TValueKey::PageDown;
    case Qt::Key_Home:
        return TValueKey::Lowest;
    case Qt::Key_End:
        return TValueKey::Highest;
    default:
        return TValueKey::None;
    }
}

int wheelNotches(const QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return 0;
    // A delta of 240 gives 2 and one of 30 gives 1; small turns would otherwise divide to 0 and be
    // lost.
    return delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
}

} // namespace NS_ControlPainting
