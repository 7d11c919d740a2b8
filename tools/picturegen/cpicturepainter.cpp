#include "cpicturepainter.h"

#include "cpicturemanifest.h"
#include "cpixelfont.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

const QColor kOffFill(0x26, 0x28, 0x36);
const QColor kOffBorder(0x5c, 0x60, 0x78);
const QColor kOffText(0xc8, 0xc8, 0xd0);
const QColor kDisabledFill(0x3a, 0x3a, 0x3a);
const QColor kDisabledText(0x70, 0x70, 0x70);
const QColor kPanelText(0xc0, 0xc4, 0xd0);
const QColor kPanelLine(0x5c, 0x60, 0x78);

QColor mix(const QColor &a, const QColor &b, double share)
{
    return QColor::fromRgbF(a.redF() * share + b.redF() * (1 - share), a.greenF() * share + b.greenF() * (1 - share),
                            a.blueF() * share + b.blueF() * (1 - share));
}

// Dark letters on a light colour, light ones on a dark colour.
QColor textOn(const QColor &fill)
{
    const int luminance = (299 * fill.red() + 587 * fill.green() + 114 * fill.blue()) / 1000;
    return luminance > 128 ? QColor(0x10, 0x12, 0x18) : QColor(0xff, 0xff, 0xff);
}

} // namespace

QImage CPicturePainter::paint(const TPictureDefinition &picture)
{
    const bool clear = picture.kind == TPictureDefinition::Dial || picture.kind == TPictureDefinition::Ball
                       || picture.kind == TPictureDefinition::Thumb;
    QImage image(picture.size.width(), picture.size.height() * picture.states,
                 clear ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (clear)
        image.fill(Qt::transparent);
    switch (picture.kind) {
    case TPictureDefinition::Dial:
        for (int frame = 0; frame < picture.states; ++frame)
            paintDialFrame(image, picture, frame);
        return image;
    case TPictureDefinition::Ball:
        for (int state = 0; state < picture.states; ++state)
            paintBall(image, picture, state);
        return image;
    case TPictureDefinition::Strip:
        for (int state = 0; state < picture.states; ++state)
            paintStripState(image, picture, state);
        return image;
    case TPictureDefinition::Thumb:
        paintThumb(image, picture);
        return image;
    default:
        break;
    }
    if (picture.kind == TPictureDefinition::Button) {
        for (int state = 0; state < picture.states; ++state)
            paintButtonState(image, picture, state);
        return image;
    }
    image.fill(picture.colour);
    QPainter painter(&image);
    for (const TPictureItem &item : picture.items) {
        switch (item.kind) {
        case TPictureItem::Fill:
            painter.fillRect(item.rect, item.colour);
            break;
        case TPictureItem::Frame:
            painter.setPen(item.colour.isValid() ? item.colour : kPanelLine);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect.adjusted(0, 0, -1, -1));
            break;
        case TPictureItem::Line:
            painter.setPen(item.colour.isValid() ? item.colour : kPanelLine);
            painter.drawLine(item.line);
            break;
        case TPictureItem::Text: {
            int x = item.rect.x();
            if (item.centred)
                x += (item.rect.width() - CPixelFont::width(item.text) * item.scale) / 2;
            painter.end();
            CPixelFont::draw(image, x, item.rect.y(), item.text,
                             item.colour.isValid() ? item.colour : kPanelText, item.scale);
            painter.begin(&image);
            break;
        }
        }
    }
    return image;
}

void CPicturePainter::paintButtonState(QImage &image, const TPictureDefinition &picture, int state)
{
    const int w = picture.size.width();
    const int h = picture.size.height();
    const QRect box(0, state * h, w, h);
    QColor fill, border, text;
    QString label = picture.label;
    int shift = 0;
    switch (state) {
    case 0:
        fill = kOffFill;
        border = kOffBorder;
        text = kOffText;
        break;
    case 1:
        fill = picture.colour;
        border = picture.colour.lighter(150);
        text = textOn(fill);
        break;
    case 2:
        fill = mix(picture.colour, kOffFill, 0.45);
        border = picture.colour;
        text = QColor(0xff, 0xff, 0xff);
        shift = 1;
        break;
    default:
        fill = kDisabledFill;
        border = kDisabledFill.lighter(130);
        text = kDisabledText;
        break;
    }
    if ((state == 1 || state == 2) && !picture.onLabel.isEmpty())
        label = picture.onLabel;
    {
        QPainter painter(&image);
        painter.fillRect(box, fill);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    const int x = (w - CPixelFont::width(label)) / 2;
    const int y = box.y() + (h - CPixelFont::kHeight) / 2 + shift;
    CPixelFont::draw(image, x, std::min(y, box.bottom() - CPixelFont::kHeight), label, text);
}

void CPicturePainter::paintDialFrame(QImage &image, const TPictureDefinition &picture, int frame)
{
    const int w = picture.size.width();
    const int h = picture.size.height();
    const bool disabled = frame == picture.states - 1;
    const int positions = picture.states - 1;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, frame * h);
    const double d = std::min(w, h) - 2.0;
    const QRectF ring((w - d) / 2.0, (h - d) / 2.0, d, d);
    const QRectF knob = ring.adjusted(d * 0.2, d * 0.2, -d * 0.2, -d * 0.2);
    // The scale: 270 degrees from lower left (225) clockwise to lower right (-45).
    const double share = positions > 1 ? double(frame) / (positions - 1) : 0.0;
    const double angle = 225.0 - 270.0 * share;
    painter.setPen(QPen(QColor(0x48, 0x4c, 0x60), std::max(1.5, d * 0.1), Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(ring.adjusted(1, 1, -1, -1), int(-45 * 16), int(270 * 16));
    if (!disabled) {
        const double from = picture.arc == TPictureDefinition::FromCentre ? 90.0 : 225.0;
        painter.setPen(QPen(picture.colour, std::max(1.5, d * 0.1), Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring.adjusted(1, 1, -1, -1), int(from * 16), int((angle - from) * 16));
    }
    QRadialGradient body(knob.center() - QPointF(d * 0.08, d * 0.08), knob.width() * 0.7);
    body.setColorAt(0, disabled ? QColor(0x5a, 0x5a, 0x5a) : QColor(0x6c, 0x70, 0x84));
    body.setColorAt(1, disabled ? QColor(0x30, 0x30, 0x30) : QColor(0x22, 0x24, 0x30));
    painter.setPen(QPen(disabled ? QColor(0x50, 0x50, 0x50) : QColor(0x8c, 0x90, 0xa8), 1));
    painter.setBrush(body);
    painter.drawEllipse(knob);
    if (disabled)
        return;
    const double radians = angle * M_PI / 180.0;
    const QPointF direction(std::cos(radians), -std::sin(radians));
    painter.setPen(QPen(QColor(0xff, 0xff, 0xff), std::max(1.2, d * 0.07), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(knob.center() + direction * (knob.width() * 0.12), knob.center() + direction * (knob.width() * 0.45));
}

void CPicturePainter::paintBall(QImage &image, const TPictureDefinition &picture, int state)
{
    const int w = picture.size.width();
    const int h = picture.size.height();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = state == 0 ? picture.colour : QColor(0x80, 0x80, 0x80);
    const double d = std::min(w, h) - 1.0;
    const QRectF ball((w - d) / 2.0, state * h + (h - d) / 2.0, d, d);
    QRadialGradient shade(ball.center() - QPointF(d * 0.18, d * 0.18), d * 0.7);
    shade.setColorAt(0, colour.lighter(170));
    shade.setColorAt(0.5, colour);
    shade.setColorAt(1, colour.darker(170));
    painter.setPen(QPen(colour.darker(220), 1));
    painter.setBrush(shade);
    painter.drawEllipse(ball);
}

void CPicturePainter::paintStripState(QImage &image, const TPictureDefinition &picture, int state)
{
    const int w = picture.size.width();
    const int h = picture.size.height();
    const QRect box(0, state * h, w, h);
    const bool lit = picture.lit.contains(state);
    const QColor fill = lit ? picture.colour : kOffFill;
    const QColor text = lit ? textOn(fill) : mix(picture.colour, kOffText, 0.35);
    {
        QPainter painter(&image);
        painter.fillRect(box, fill);
        painter.setPen(lit ? picture.colour.lighter(150) : kOffBorder);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    const QString &label = picture.labels.value(state);
    const int x = (w - CPixelFont::width(label)) / 2;
    const int y = box.y() + (h - CPixelFont::kHeight) / 2;
    CPixelFont::draw(image, x, std::max(box.y(), y), label, text);
}

void CPicturePainter::paintThumb(QImage &image, const TPictureDefinition &picture)
{
    const QRectF cap(0.5, 0.5, picture.size.width() - 1.0, picture.size.height() - 1.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(cap.topLeft(), cap.bottomLeft());
    shade.setColorAt(0, picture.colour.lighter(140));
    shade.setColorAt(0.5, picture.colour);
    shade.setColorAt(1, picture.colour.darker(160));
    painter.setPen(QPen(picture.colour.darker(220), 1));
    painter.setBrush(shade);
    painter.drawRoundedRect(cap, 1.5, 1.5);
    painter.setPen(QPen(QColor(0xff, 0xff, 0xff), 1));
    const double middle = std::floor(cap.center().y()) + 0.5;
    painter.drawLine(QPointF(cap.left() + 2, middle), QPointF(cap.right() - 2, middle));
}
