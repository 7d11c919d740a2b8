#pragma once

#include <QImage>

struct TPictureDefinition;

// Draws one picture of a manifest. Buttons: the states stacked from the top, off, on,
// pressed, then any further state greyed out; each state framed and labelled, the on
// state lit in the button's colour. Panels: the fill, then the items in their order.
class CPicturePainter
{
public:
    static QImage paint(const TPictureDefinition &picture);

private:
    static void paintButtonState(QImage &image, const TPictureDefinition &picture, int state);
};
