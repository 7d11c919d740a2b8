#pragma once

class QColor;
class QFrame;
class QRect;
class QWidget;

// How the hand-written forms dress their widgets: the colours and pictures their
// designs give, set through the widget's palette.
namespace NSFormCommon {

// The widget fills its background with the colour.
void setBackgroundColour(QWidget *widget, const QColor &colour);
// The widget fills its background with the picture (by name, from the plug-ins' pictures),
// tiled from its top left corner.
void setBackgroundPicture(QWidget *widget, const char *picture);
// The colour of the widget's text.
void setForegroundColour(QWidget *widget, const QColor &colour);
// Text and background colours of a control that paints itself (or of a label that fills
// its background).
void setColours(QWidget *widget, const QColor &text, const QColor &background);
// The widget's font family, and its size when points is given. The family is copied into
// a text made at run time: Qt's font cache outlives the plug-in, and must not point into
// the library's constant data after an unload.
void setFontFamily(QWidget *widget, const char *family, int points = 0);
// A borderless frame at geometry that shows the picture as its background.
QFrame *pictureFrame(QWidget *parent, const char *name, const QRect &geometry, const char *picture);

} // namespace NSFormCommon
