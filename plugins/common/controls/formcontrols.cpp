/*
 * Builds the picture controls and value labels of a form and connects them to console parameters
 * by address. Each builder creates its widget under the given parent, which then owns it, places
 * it and loads its picture by name. The builders bind nothing: a form makes its controls first and
 * hands them to setAddresses afterwards.
 */
#include "formcontrols.h"

#include "nsformcommon.h"

#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpixmapmeter_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QColor>

namespace NSFormControls {

namespace {

// Serves the control classes whose constructor takes a parent and a const char * name.
template <class Control>
Control *stackedPictures(QWidget *parent, const char *name, const QRect &geometry, const QString &picture,
                         int subImages)
{
    auto *control = new Control(parent, name);
    control->setGeometry(geometry);
    control->setnSubImages(subImages);
    control->setCombinedImage(NS_Utilities::loadPixmap(picture));
    return control;
}

} // namespace

COnOffButton_orbix *pictureButton(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture,
                                  int subImages)
{
    auto *button = new COnOffButton_orbix(parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setnSubImages(subImages);
    button->setCombinedImage(NS_Utilities::loadPixmap(picture));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

StateDisplayWidget_orbix *stateDisplay(QWidget *parent, const QString &name, const QRect &geometry,
                                       const QString &picture, int subImages)
{
    // The name is set as a QString rather than passed to the constructor, which would read it as
    // Latin-1.
    auto *display = new StateDisplayWidget_orbix(parent);
    display->setObjectName(name);
    display->setGeometry(geometry);
    display->setnSubImages(subImages);
    display->setCombinedImage(NS_Utilities::loadPixmap(picture));
    return display;
}

CDial_orbix *pictureDial(QWidget *parent, const char *name, const QRect &geometry, const QString &picture,
                         int subImages)
{
    auto *dial = stackedPictures<CDial_orbix>(parent, name, geometry, picture, subImages);
    // Click focus alone keeps the dial out of the Tab order.
    dial->setFocusPolicy(Qt::ClickFocus);
    return dial;
}

CPixmapMeter_orbix *pictureMeter(QWidget *parent, const char *name, const QRect &geometry, const QString &picture,
                                 int subImages)
{
    return stackedPictures<CPixmapMeter_orbix>(parent, name, geometry, picture, subImages);
}

// Reads control's position and width once, so control needs its final geometry before this call,
// and both need the same parent for the coordinates to agree.
CLabelDisplay_orbix *valueLabelUnder(QWidget *parent, const char *name, const QWidget *control, int y,
                                     const QSize &size, const QColor &text, const QColor &background)
{
    auto *label = new CLabelDisplay_orbix(parent, name);
    // A label wider than the control sticks out equally on both sides: for a control at x 100, 40
    // wide, a label 60 wide starts at 100 + (40 - 60) / 2 = 90.
    label->setGeometry(QRect(QPoint(control->x() + (control->width() - size.width()) / 2, y), size));
    NSFormCommon::setColours(label, text, background);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setAddresses(std::initializer_list<TControlAddress> controls)
{
    for (const TControlAddress &control : controls) {
        control.control->setNamedAddress(control.address);
        // An entry with -1 leaves whatever table the control already has.
        if (control.table != -1)
            control.control->setTableId(control.table);
    }
}

} // namespace NSFormControls
