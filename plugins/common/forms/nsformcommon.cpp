/*
 * Changes a widget's look by copying its palette or font, altering a few entries and setting the
 * copy back, so the other entries keep their values. pictureFrame() builds a frame and dresses it
 * through setBackgroundPicture().
 */
#include "nsformcommon.h"

#include <nsutilities.h>

#include <QFont>
#include <QFrame>
#include <QPixmap>
#include <QWidget>

namespace NSFormCommon {

void setBackgroundColour(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    // Qt does not fill a child widget's background from its palette by default; without this the
    // colour would stay unseen.
    widget->setAutoFillBackground(true);
}

void setBackgroundPicture(QWidget *widget, const char *picture)
{
    QPalette pal = widget->palette();
    pal.setBrush(QPalette::Window, QBrush(NS_Utilities::loadPixmap(QString::fromLatin1(picture))));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void setForegroundColour(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    widget->setPalette(pal);
}

void setColours(QWidget *widget, const QColor &text, const QColor &background)
{
    // Both role pairs are set because widgets differ in which they paint with: Window and
    // WindowText, or Base and Text. Auto-fill is left as it was, so a label needs it switched on
    // separately.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::Base, background);
    widget->setPalette(pal);
}

void setFontFamily(QWidget *widget, const char *family, int points)
{
    QFont font = widget->font();
    font.setFamily(QString::fromLatin1(family));
    // Qt accepts only point sizes above 0; with 0 or less the widget keeps its present size.
    if (points > 0)
        font.setPointSize(points);
    widget->setFont(font);
}

QFrame *pictureFrame(QWidget *parent, const char *name, const QRect &geometry, const char *picture)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(geometry);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    setBackgroundPicture(frame, picture);
    return frame;
}

} // namespace NSFormCommon
