#pragma once

class COnOffButton_orbix;
class QRect;
class QString;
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

} // namespace NSFormControls
