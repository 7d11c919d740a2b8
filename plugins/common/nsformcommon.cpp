/*
 * Changes single palette roles or font properties of a widget by copying its current palette or
 * font, altering the copy and setting it back, so whatever is not named here is kept.
 */
#include "nsformcommon.h"

#include <nsutilities.h>

#include <QFont>
#include <QPixmap>
#include <QWidget>

namespace NSFormCommon {

void setBackgroundColour(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    // A plain child widget does not paint its Window role by itself; without this the colour would
    // not show.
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

// Sets both role pairs, since some widgets draw with WindowText on Window and others with Text on
// Base.
void setColours(QWidget *widget, const QColor &text, const QColor &background)
{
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
    // Zero or a negative size keeps the size the widget already has.
    if (points > 0)
        font.setPointSize(points);
    widget->setFont(font);
}

} // namespace NSFormCommon
