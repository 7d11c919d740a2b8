#pragma once

class QColor;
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

} // namespace NSFormCommon
