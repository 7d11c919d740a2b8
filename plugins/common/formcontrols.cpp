/*
 * Makes the two kinds of picture-drawn control for the forms: each is created under the given
 * parent, which then owns it, and is named, placed and given its picture before the caller
 * receives it.
 */
#include "formcontrols.h"

#include <conoffbutton_orbix.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

namespace NSFormControls {

COnOffButton_orbix *pictureButton(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture,
                                  int subImages)
{
    auto *button = new COnOffButton_orbix(parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setnSubImages(subImages);
    button->setCombinedImage(NS_Utilities::loadPixmap(picture));
    // A click on the button leaves the keyboard focus where it was, for instance on an assign
    // grid.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

StateDisplayWidget_orbix *stateDisplay(QWidget *parent, const QString &name, const QRect &geometry,
                                       const QString &picture, int subImages)
{
    auto *display = new StateDisplayWidget_orbix(parent);
    display->setObjectName(name);
    display->setGeometry(geometry);
    display->setnSubImages(subImages);
    display->setCombinedImage(NS_Utilities::loadPixmap(picture));
    return display;
}

} // namespace NSFormControls
