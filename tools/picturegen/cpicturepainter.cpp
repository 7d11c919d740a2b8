#include "cpicturepainter.h"

#include "cpicturemanifest.h"
#include "cpixelfont.h"

#include <QPainter>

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
    QImage image(picture.size.width(), picture.size.height() * picture.states, QImage::Format_RGB32);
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
