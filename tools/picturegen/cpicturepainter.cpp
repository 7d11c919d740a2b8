/*
 * Turns a picture definition into an image, with states or frames stacked from top to bottom and
 * colour categories laid side by side. paint repeats paintOne for each category in a shifted
 * colour, and paintOne allocates the stack and picks a painter by kind. The painters keep no state
 * between calls: they share only the image passed to them and find their own part of it from the
 * frame number and the picture's size. Lettering goes straight to the image through CPixelFont, so
 * code that mixes it with a QPainter must end that painter first. Film frames are the exception to
 * the stack, since each one comes back as an image of its own.
 */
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

// share is the part taken from a and must lie between 0 and 1: 0.45 gives 45% a and 55% b. Alpha
// is not carried over, so the result is opaque.
QColor mix(const QColor &a, const QColor &b, double share)
{
    return QColor::fromRgbF(a.redF() * share + b.redF() * (1 - share), a.greenF() * share + b.greenF() * (1 - share),
                            a.blueF() * share + b.blueF() * (1 - share));
}

// Dark letters on a light colour, light ones on a dark colour.
QColor textOn(const QColor &fill)
{
    // The weights add up to 1000, so the result stays within 0 to 255. Pure green gives 149 and
    // gets dark letters, pure red gives 76 and gets white ones.
    const int luminance = (299 * fill.red() + 587 * fill.green() + 114 * fill.blue()) / 1000;
    return luminance > 128 ? QColor(0x10, 0x12, 0x18) : QColor(0xff, 0xff, 0xff);
}

// Category c's colour: the picture's own first, then turned round the colour wheel.
QColor categoryColour(const QColor &colour, int category)
{
    if (category == 0)
        return colour;
    // Steps of 75 degrees wrap at 360: hue 300 becomes 15 for category 1. Hues repeat only after
    // 24 categories. A grey has hue -1 in Qt, so category 1 lands on 74, and the lower limits on
    // saturation and value turn even grey or black into a visible colour.
    const QColor hsv = colour.toHsv();
    return QColor::fromHsv((hsv.hue() + 75 * category) % 360, std::max(90, hsv.saturation()),
                           std::max(150, hsv.value()));
}

// Lit segment colour along a level bar: green, then yellow, red at the top.
QColor levelColour(double share)
{
    // The highest limit has to be tested first, or red would never be reached. The limits are
    // exclusive: with 20 segments the shares are s / 19, so segments 0 to 13 are green, 14 to 16
    // yellow and 17 to 19 red.
    if (share > 0.88)
        return QColor(0xf0, 0x40, 0x38);
    if (share > 0.7)
        return QColor(0xf0, 0xc8, 0x30);
    return QColor(0x3c, 0xd0, 0x64);
}

} // namespace

QImage CPicturePainter::paint(const TPictureDefinition &picture)
{
    if (picture.categories <= 1)
        return paintOne(picture);
    // The categories side by side, each in its own colour.
    QImage all;
    for (int category = 0; category < picture.categories; ++category) {
        // Work on a copy, so that the caller's definition stays as it is and each category's hue
        // is counted from the original colour, not from the previous category's.
        TPictureDefinition one = picture;
        one.categories = 1;
        one.colour = categoryColour(picture.colour, category);
        const QImage part = paintOne(one);
        // The sheet is made once the first part's size and format are known; later parts have the
        // same ones because only the colour differs. Three categories of a 20 x 80 stack make a 60
        // x 80 sheet.
        if (all.isNull()) {
            all = QImage(part.width() * picture.categories, part.height(), part.format());
            all.fill(Qt::transparent);
        }
        QPainter painter(&all);
        // Source mode copies the pixels with their alpha instead of blending them, so soft edges
        // reach the sheet unchanged.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(category * part.width(), 0, part);
    }
    return all;
}

// Paints a picture of one category. picture.size is the size of a single state, so a 20 x 20
// picture with 4 states needs an image 20 x 80.
QImage CPicturePainter::paintOne(const TPictureDefinition &picture)
{
    const bool clear = picture.kind == TPictureDefinition::Dial || picture.kind == TPictureDefinition::Ball
        || picture.kind == TPictureDefinition::Thumb || picture.kind == TPictureDefinition::Heart;
    QImage image(picture.size.width(), picture.size.height() * picture.states,
                 clear ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage holds undefined pixels. The transparent kinds are cleared here because their
    // shapes leave corners open; a painter for an opaque kind must cover its whole area itself.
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
    // Thumbs and meters are painted in one call without a loop over states: the thumb takes its
    // measures from picture.size, the meter from the whole image.
    case TPictureDefinition::Thumb:
        paintThumb(image, picture);
        return image;
    case TPictureDefinition::Meter:
        paintMeter(image, picture);
        return image;
    case TPictureDefinition::Segments:
        for (int frame = 0; frame < picture.states; ++frame)
            paintSegments(image, picture, frame);
        return image;
    case TPictureDefinition::Needle:
        for (int frame = 0; frame < picture.states; ++frame)
            paintNeedle(image, picture, frame);
        return image;
    case TPictureDefinition::Heart:
        for (int state = 0; state < picture.states; ++state)
            paintHeart(image, picture, state);
        return image;
    // Through paint a film yields only its first frame, as a still. main calls paintFilmFrame
    // itself to get the whole run.
    case TPictureDefinition::Film:
        return paintFilmFrame(picture, 0);
    default:
        break;
    }
    if (picture.kind == TPictureDefinition::Button) {
        for (int state = 0; state < picture.states; ++state)
            paintButtonState(image, picture, state);
        return image;
    }
    // A kind not handled above is treated as a panel: one ground colour, then its items as state 0
    // with no vertical offset.
    image.fill(picture.colour);
    paintItems(image, picture, 0, kPanelText);
    return image;
}

// Draws the items in list order, so later ones cover earlier ones. text is the fallback for texts
// that have no valid colour of their own.
void CPicturePainter::paintItems(QImage &image, const TPictureDefinition &picture, int state, const QColor &text)
{
    // The texts in the items' order, after a strip's label.
    const QList<TPlacedText> texts = CPictureManifest::placedTexts(picture, state);
    // For a strip, entry 0 is the label that paintStripState has already drawn. From there on,
    // texts and Text items must match one to one and in order, because nextText moves on only at a
    // Text item.
    qsizetype nextText = picture.kind == TPictureDefinition::Strip ? 1 : 0;
    QPainter painter(&image);
    // Fills, frames and lines are given relative to one state, so the painter is moved down to it.
    // Text boxes are used as image coordinates and get no such offset.
    painter.translate(0, picture.kind == TPictureDefinition::Strip ? state * picture.size.height() : 0);
    for (const TPictureItem &item : picture.items) {
        switch (item.kind) {
        case TPictureItem::Fill:
            painter.fillRect(item.rect, item.colour);
            break;
        case TPictureItem::Frame:
            painter.setPen(item.colour.isValid() ? item.colour : kPanelLine);
            painter.setBrush(Qt::NoBrush);
            // With a one-pixel pen drawRect covers one column and one row more than the
            // rectangle's size, so the last ones are taken off to keep the frame inside item.rect.
            painter.drawRect(item.rect.adjusted(0, 0, -1, -1));
            break;
        case TPictureItem::Line:
            painter.setPen(item.colour.isValid() ? item.colour : kPanelLine);
            painter.drawLine(item.line);
            break;
        case TPictureItem::Text: {
            const TPlacedText &placed = texts.at(nextText++);
            // The painter is ended while CPixelFont writes to the image, and begin resets its
            // settings. Without restoring the transform, items after a text in strip state 1 would
            // land in state 0. Pen and brush need no restoring, as the cases that use them set
            // them.
            const QTransform at = painter.transform();
            painter.end();
            CPixelFont::draw(image, placed.box.x(), placed.box.y(), placed.text,
                             placed.colour.isValid() ? placed.colour : text, placed.scale);
            painter.begin(&image);
            painter.setTransform(at);
            break;
        }
        }
    }
}

void CPicturePainter::paintButtonState(QImage &image, const TPictureDefinition &picture, int state)
{
    const int w = picture.size.width();
    const int h = picture.size.height();
    const QRect box(0, state * h, w, h);
    QColor fill, border, text;
    QString label = picture.label;
    int shift = 0;
    // States 0, 1 and 2 are off, on and pressed; any higher number takes the greyed look.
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
    // The on label serves both the on and the pressed state. If it is empty, the normal label
    // stays, as it does for off and greyed states.
    if ((state == 1 || state == 2) && !picture.onLabel.isEmpty())
        label = picture.onLabel;
    {
        // This painter lives in its own block so that it has ended before CPixelFont draws on the
        // same image.
        QPainter painter(&image);
        painter.fillRect(box, fill);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    const int x = (w - CPixelFont::width(label)) / 2;
    // In a button 20 high the text starts at row 6, or at row 7 when pressed. The limit below
    // keeps the text off the bottom border: at height 9 the pressed row 2 is brought back to 1, so
    // the shift disappears.
    const int y = box.y() + (h - CPixelFont::kHeight) / 2 + shift;
    CPixelFont::draw(image, x, std::min(y, box.bottom() - CPixelFont::kHeight), label, text);
}

void CPicturePainter::paintDialFrame(QImage &image, const TPictureDefinition &picture, int frame)
{
    const int w = picture.size.width();
    const int h = picture.size.height();
    // The greyed knob, if there is one, is the last frame and no position of the scale. With 65
    // states and a disabled frame there are 64 positions, and frame 63 is the full value.
    const bool disabled = picture.disabledFrame && frame == picture.states - 1;
    const int positions = picture.disabledFrame ? picture.states - 1 : picture.states;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, frame * h);
    const double d = std::min(w, h) - 2.0;
    const QRectF ring((w - d) / 2.0, (h - d) / 2.0, d, d);
    const QRectF knob = ring.adjusted(d * 0.2, d * 0.2, -d * 0.2, -d * 0.2);
    // The scale: 270 degrees from lower left (225) clockwise to lower right (-45).
    const double share = positions > 1 ? double(frame) / (positions - 1) : 0.0;
    // Angles run anticlockwise from three o'clock, as in Qt, so a growing share lowers the angle:
    // 0 gives 225, 0.5 gives 90 (straight up) and 1 gives -45. The disabled frame's share exceeds
    // 1, but neither arc nor pointer is drawn from it.
    const double angle = 225.0 - 270.0 * share;
    painter.setPen(QPen(QColor(0x48, 0x4c, 0x60), std::max(1.5, d * 0.1), Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(ring.adjusted(1, 1, -1, -1), int(-45 * 16), int(270 * 16));
    if (!disabled) {
        // The lit arc starts at the top for FromCentre, otherwise at the lower left. drawArc takes
        // sixteenths of a degree and a signed span: from the centre, share 0.25 spans +67.5
        // degrees to the left and share 0.75 spans -67.5 to the right.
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
    // The sine is negated because y grows downwards in the image.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    painter.setPen(QPen(QColor(0xff, 0xff, 0xff), std::max(1.2, d * 0.07), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(knob.center() + direction * (knob.width() * 0.12),
                     knob.center() + direction * (knob.width() * 0.45));
    // The cap in the knob's colour tells categories apart at every position.
    painter.setPen(Qt::NoPen);
    painter.setBrush(picture.colour);
    painter.drawEllipse(knob.center(), knob.width() * 0.1, knob.width() * 0.1);
}

void CPicturePainter::paintBall(QImage &image, const TPictureDefinition &picture, int state)
{
    const int w = picture.size.width();
    const int h = picture.size.height();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = state == 0 ? picture.colour : QColor(0x80, 0x80, 0x80);
    // One pixel less than the frame leaves half a pixel all round for the outline, which is
    // centred on the ellipse's edge.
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
    // An unlit state keeps a hint of the strip's colour by mixing 35% of it into the grey
    // lettering.
    const QColor text = lit ? textOn(fill) : mix(picture.colour, kOffText, 0.35);
    {
        QPainter painter(&image);
        painter.fillRect(box, fill);
        painter.setPen(lit ? picture.colour.lighter(150) : kOffBorder);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    // The first placed text must be the strip's label, so the list may not be empty. paintItems
    // relies on the same order when it skips that entry.
    const TPlacedText label = CPictureManifest::placedTexts(picture, state).constFirst();
    CPixelFont::draw(image, label.box.x(), label.box.y(), label.text, text);
    paintItems(image, picture, state, text);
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
    // The line is put on a pixel centre so that antialiasing does not smear it over two rows:
    // heights 10 and 11 both give 5.5, which is row 5.
    const double middle = std::floor(cap.center().y()) + 0.5;
    painter.drawLine(QPointF(cap.left() + 2, middle), QPointF(cap.right() - 2, middle));
}

void CPicturePainter::paintMeter(QImage &image, const TPictureDefinition &picture)
{
    // A bar of LED segments along its long side: lit as the style says, or dark.
    const int w = image.width();
    const int h = image.height();
    const bool across = w > h;
    const int length = across ? w : h;
    // A long bar gets two coloured pixels and a gap per segment; below 60 pixels the pitch is 1
    // and the bar is continuous. A square image counts as upright.
    const int pitch = length >= 60 ? 3 : 1;
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0x12, 0x13, 0x1a));
    if (picture.style == TPictureDefinition::Clip) {
        painter.fillRect(image.rect(), QColor(0xf0, 0x30, 0x28));
        // Leaves a one-pixel column of the darker red at the left and right edges.
        painter.fillRect(image.rect().adjusted(1, 0, -1, 0), QColor(0xff, 0x70, 0x60));
        return;
    }
    for (int at = 0; at < length; at += pitch) {
        // Share from the bar's start: the bottom (level) or the top (gain reduction).
        const double share = double(at) / std::max(1, length - 1);
        QColor colour;
        switch (picture.style) {
        case TPictureDefinition::Level:
            colour = levelColour(share);
            break;
        case TPictureDefinition::GainReduction:
            colour = mix(QColor(0xf0, 0x90, 0x28), QColor(0xf0, 0xd0, 0x40), share);
            break;
        default:
            colour = QColor(0x26, 0x28, 0x34);
            break;
        }
        // This exact green leaves the style's own colours unmixed. Any other picture colour makes
        // up 60% of the segment, except on a background.
        if (picture.colour != QColor(0x3c, 0xc8, 0x64) && picture.style != TPictureDefinition::Background)
            colour = mix(picture.colour, colour, 0.6);
        // Pitch 3 gives segments of 2 pixels, pitch 1 gives 1. An upright level bar grows from the
        // bottom: at height 60 the first segment covers rows 58 and 59. Gain reduction grows from
        // the top instead.
        const int segment = std::max(1, pitch - (pitch > 1 ? 1 : 0));
        if (across)
            painter.fillRect(QRect(at, 0, segment, h), colour);
        else if (picture.style == TPictureDefinition::GainReduction)
            painter.fillRect(QRect(0, at, w, segment), colour);
        else
            painter.fillRect(QRect(0, h - at - segment, w, segment), colour);
    }
    if (picture.style == TPictureDefinition::Background && !across) {
        // Scale marks every tenth on the dark bar.
        painter.setPen(QColor(0x3c, 0x40, 0x50));
        for (int mark = 1; mark < 10; ++mark)
            painter.drawLine(0, h * mark / 10, w - 1, h * mark / 10);
    }
}

void CPicturePainter::paintSegments(QImage &image, const TPictureDefinition &picture, int frame)
{
    const int w = picture.size.width();
    const int h = picture.size.height();
    const bool across = picture.style == TPictureDefinition::Right;
    const int segments = std::max(1, (across ? w : h) / 3);
    // Whole-number division rounds down, so the last segment lights only in the last frame: with
    // 20 segments and 11 states, frame 0 lights none, frame 5 ten and frame 10 all 20. A picture
    // with a single state is fully lit.
    const int lit = picture.states > 1 ? frame * segments / (picture.states - 1) : segments;
    QPainter painter(&image);
    painter.translate(0, frame * h);
    painter.fillRect(QRect(0, 0, w, h), QColor(0x12, 0x13, 0x1a));
    for (int s = 0; s < segments; ++s) {
        const double share = double(s) / std::max(1, segments - 1);
        // As in paintMeter, this exact green selects the green, yellow and red scale; another
        // colour is used for every lit segment.
        const QColor on = picture.colour == QColor(0x3c, 0xc8, 0x64) ? levelColour(share) : picture.colour;
        const QColor colour = s < lit ? on : QColor(0x26, 0x28, 0x34);
        if (across)
            painter.fillRect(QRect(s * 3, 1, 2, h - 2), colour);
        else
            painter.fillRect(QRect(1, h - (s + 1) * 3, w - 2, 2), colour);
    }
}

void CPicturePainter::paintNeedle(QImage &image, const TPictureDefinition &picture, int frame)
{
    // A moving-coil face: a scale arc, its hot end red, and the needle at the value.
    const int w = picture.size.width();
    const int h = picture.size.height();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, frame * h);
    QLinearGradient face(0, 0, 0, h);
    face.setColorAt(0, mix(picture.colour, QColor(0xf2, 0xe8, 0xc8), 0.18));
    face.setColorAt(1, mix(picture.colour, QColor(0xc8, 0xb8, 0x90), 0.18));
    painter.fillRect(QRect(0, 0, w, h), face);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // The pivot lies below the frame so that the arc is shallow: at height 40 it is at y 46 with
    // radius 38, and the arc's top is at y 8.
    const QPointF pivot(w / 2.0, h * 1.15);
    const double radius = h * 0.95;
    const QRectF arc(pivot.x() - radius, pivot.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    // The scale runs clockwise from 135 to 45 degrees. Its first seven tenths, 63 degrees, are
    // dark; the red part covers the other 27, starting at 72.
    painter.drawArc(arc, 135 * 16, -90 * 16 * 7 / 10);
    painter.setPen(QPen(QColor(0xd0, 0x28, 0x20), 2));
    painter.drawArc(arc, (135 - 63) * 16, -27 * 16);
    for (int tick = 0; tick <= 10; ++tick) {
        // Eleven ticks stand 9 degrees apart, so tick 7 falls on 72 degrees, where the red arc
        // begins.
        const double a = (135.0 - 9.0 * tick) * M_PI / 180.0;
        const QPointF direction(std::cos(a), -std::sin(a));
        painter.setPen(QPen(tick >= 7 ? QColor(0xd0, 0x28, 0x20) : QColor(0x30, 0x30, 0x30), 1));
        painter.drawLine(pivot + direction * (radius - 1), pivot + direction * (radius - 4));
    }
    const double share = picture.states > 1 ? double(frame) / (picture.states - 1) : 0.0;
    const double a = (135.0 - 90.0 * share) * M_PI / 180.0;
    painter.setPen(QPen(QColor(0x10, 0x10, 0x10), 1.2));
    // The needle starts a quarter of the height away from the hidden pivot. Even at the ends of
    // the scale that is about 0.97 h, so it stays inside its own frame.
    painter.drawLine(pivot + QPointF(std::cos(a), -std::sin(a)) * (h * 0.25),
                     pivot + QPointF(std::cos(a), -std::sin(a)) * (radius - 2));
}

void CPicturePainter::paintHeart(QImage &image, const TPictureDefinition &picture, int state)
{
    const int w = picture.size.width();
    const int h = picture.size.height();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, state * h);
    QPainterPath heart;
    // The outline starts at the bottom tip, goes up the left lobe to the notch at 0.3 h and comes
    // back down the mirrored right lobe.
    heart.moveTo(w / 2.0, h - 0.5);
    heart.cubicTo(0.0, h * 0.55, 0.0, 0.0, w / 2.0, h * 0.3);
    heart.cubicTo(w, 0.0, w, h * 0.55, w / 2.0, h - 0.5);
    // The same exact green as in the meters is replaced by a pink red here; other colours are
    // kept. State 0 is the dark heart, any other state the lit one.
    const QColor lit = picture.colour == QColor(0x3c, 0xc8, 0x64) ? QColor(0xf0, 0x48, 0x70) : picture.colour;
    painter.setPen(QPen(state ? lit.lighter(140) : QColor(0x50, 0x54, 0x68), 0.8));
    painter.setBrush(state ? lit : QColor(0x22, 0x24, 0x30));
    painter.drawPath(heart);
}

QImage CPicturePainter::paintFilmFrame(const TPictureDefinition &picture, int frame)
{
    // A tape deck seen from the front: two reels turning, the tape between them running
    // past a head. Old reels are bronze with three spokes, new ones silver with five.
    const int w = picture.size.width();
    const int h = picture.size.height();
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x1a, 0x1b, 0x22));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool old = picture.style == TPictureDefinition::Old;
    const QColor metal = old ? QColor(0xb0, 0x80, 0x48) : QColor(0xc0, 0xc4, 0xcc);
    const int spokes = old ? 3 : 5;
    // One run of picture.states frames is one full turn: 12 states give 30 degrees a frame. The
    // last frame stops a step short of 360, so a repeated film does not show the same position
    // twice.
    const double turn = 360.0 * frame / std::max(1, picture.states);
    const double r = h / 2.0 - 2;
    const QPointF reels[2] = {QPointF(w * 0.18, h / 2.0), QPointF(w * 0.82, h / 2.0)};
    // The tape: along the bottom of both reels, past the head in the middle.
    painter.setPen(QPen(QColor(0x5a, 0x3a, 0x24), 2));
    // Drawing order matters: the head covers the middle of the tape, and the reels painted
    // afterwards cover its ends.
    painter.drawLine(reels[0] + QPointF(0, r - 1), reels[1] + QPointF(0, r - 1));
    painter.fillRect(QRectF(w / 2.0 - 6, h - 9, 12, 7), QColor(0x70, 0x74, 0x84));
    for (int reel = 0; reel < 2; ++reel) {
        painter.save();
        painter.translate(reels[reel]);
        painter.setPen(QPen(metal.darker(160), 1));
        painter.setBrush(QColor(0x30, 0x26, 0x20));
        painter.drawEllipse(QPointF(0, 0), r, r);
        painter.setBrush(metal);
        painter.drawEllipse(QPointF(0, 0), r * 0.45, r * 0.45);
        // The second reel is 17 degrees ahead, so the two do not turn in step. The rotation and
        // the move to the reel's centre are undone by restore; otherwise the second reel would be
        // placed relative to the first.
        painter.rotate(turn + reel * 17);
        painter.setPen(QPen(metal, 2.5, Qt::SolidLine, Qt::RoundCap));
        for (int s = 0; s < spokes; ++s) {
            painter.drawLine(QPointF(0, 0), QPointF(0, -r * 0.92));
            painter.rotate(360.0 / spokes);
        }
        // The dark hub comes last, to hide the point where the spokes meet.
        painter.setBrush(QColor(0x10, 0x10, 0x14));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(0, 0), 2.5, 2.5);
        painter.restore();
    }
    return image;
}
