#pragma once

#include <QImage>

struct TPictureDefinition;

// Draws one picture of a manifest. Buttons: the states stacked from the top, off, on,
// pressed, then any further state greyed out; each state framed and labelled, the on
// state lit in the button's colour. Panels: the fill, then the items in their order.
// Dials: a knob per position with its pointer and lit arc, then the greyed knob. Balls,
// strips (each state with the items) and thumbs as the manifest describes them. Knobs,
// balls and thumbs stand on a transparent ground.
class CPicturePainter
{
public:
    static QImage paint(const TPictureDefinition &picture);
    // Frame n of a film.
    static QImage paintFilmFrame(const TPictureDefinition &picture, int frame);

private:
    static QImage paintOne(const TPictureDefinition &picture);
    static void paintMeter(QImage &image, const TPictureDefinition &picture);
    static void paintSegments(QImage &image, const TPictureDefinition &picture, int frame);
    static void paintNeedle(QImage &image, const TPictureDefinition &picture, int frame);
    static void paintHeart(QImage &image, const TPictureDefinition &picture, int state);
    static void paintButtonState(QImage &image, const TPictureDefinition &picture, int state);
    static void paintDialFrame(QImage &image, const TPictureDefinition &picture, int frame);
    static void paintBall(QImage &image, const TPictureDefinition &picture, int state);
    static void paintStripState(QImage &image, const TPictureDefinition &picture, int state);
    // A panel's items, or a strip's in one state; texts without a colour of their own in text.
    static void paintItems(QImage &image, const TPictureDefinition &picture, int state, const QColor &text);
    static void paintThumb(QImage &image, const TPictureDefinition &picture);
};
