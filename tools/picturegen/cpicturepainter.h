#pragma once

#include <QImage>

struct TPictureSpec;

// Draws one picture of a manifest. Buttons: the states stacked from the top, off, on,
// pressed, then any further state greyed out; each state framed and labelled, the on
// state lit in the button's colour. Panels: the fill, then the items in their order.
class CPicturePainter
{
public:
    static QImage paint(const TPictureSpec &spec);

private:
    static void paintButtonState(QImage &image, const TPictureSpec &spec, int state);
};
