#pragma once

#include <QString>

#include <initializer_list>

class CDial_orbix;
class CLabelDisplay_orbix;
class COnOffButton_orbix;
class CPixmapMeter_orbix;
class CValueControl_orbix;
class QColor;
class QRect;
class QSize;
class QWidget;
class StateDisplayWidget_orbix;

// The picture controls of the hand-written forms, made as their designs give them.
namespace NSFormControls {

// An on/off button drawn from a picture of stacked states (by name, from the plug-ins'
// pictures); it takes no keyboard focus.
COnOffButton_orbix *pictureButton(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture,
                                  int subImages = 3);
// A picture per state, from a picture of stacked states.
StateDisplayWidget_orbix *stateDisplay(QWidget *parent, const QString &name, const QRect &geometry,
                                       const QString &picture, int subImages = 1);
// A dial drawn from a picture of stacked positions; it takes the focus on a click.
CDial_orbix *pictureDial(QWidget *parent, const char *name, const QRect &geometry, const QString &picture,
                         int subImages);
// A meter drawn from a picture of stacked levels.
CPixmapMeter_orbix *pictureMeter(QWidget *parent, const char *name, const QRect &geometry, const QString &picture,
                                 int subImages);
// The label that shows a control's value: size, centred under control with its top at y,
// its text centred.
CLabelDisplay_orbix *valueLabelUnder(QWidget *parent, const char *name, const QWidget *control, int y,
                                     const QSize &size, const QColor &text, const QColor &background);

// A control's parameter address and value table (-1: none, the control shows its number).
struct TControlAddress
{
    CValueControl_orbix *control;
    QString address;
    int table;
};
// Sets the addresses, and the tables that are given.
void setAddresses(std::initializer_list<TControlAddress> controls);

} // namespace NSFormControls
