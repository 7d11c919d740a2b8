/*
 * Dresses widgets the caller owns: value colours and font, switch pictures, the send composite's
 * layout and the HA gain background. Nothing is kept here between calls: the caller holds the four
 * loaded backgrounds and hands them back whenever a dial's state changes, so a change loads no
 * picture.
 */
#include "stripform.h"

#include "nsformcommon.h"

#include <ccompositeaux_orbix.h>
#include <conoffbutton_orbix.h>
#include <nsutilities.h>

#include <QColor>
#include <QFont>
#include <QFrame>

namespace NSStripForm {

namespace {

QPixmap picture(const char *name)
{
    return NS_Utilities::loadPixmap(QString::fromLatin1(name));
}

} // namespace

void valueStyle(QWidget *widget, int points)
{
    NSFormCommon::setColours(widget, QColor(165, 207, 211), QColor(48, 48, 112));
    // QFont takes only point sizes above 0, so 0 or less leaves the font untouched.
    if (points > 0) {
        QFont font = widget->font();
        font.setPointSize(points);
        widget->setFont(font);
    }
}

void switchStyle(COnOffButton_orbix *button, const char *name, int subImages)
{
    button->setFocusPolicy(Qt::NoFocus);
    button->setnSubImages(subImages);
    button->setCombinedImage(picture(name));
}

void setupSendComposite(CCompositeAux_orbix *composite, const SendPictures &pictures)
{
    composite->setSendCount(24);
    composite->setMargin(29);
    composite->setHeaderHeight(9);
    // Six entries here and six in the layer list, one for each layer of four sends: 6 x 4 = 24.
    composite->setHeaderList(QStringLiteral("1;3;3;3;3;3"));
    composite->setLayerList(QStringLiteral("33;35;35;35;35;32"));
    composite->setBackgroundPixmap(picture(pictures.background));
    composite->setAddressingMode(1);
    composite->setSendOnPostImage(picture(pictures.onPost));
    composite->setSendOffPreImage(picture(pictures.offPre));
    composite->setSendOnPreImage(picture(pictures.onPre));
    composite->setSendOffPostImage(picture(pictures.offPost));
    composite->setNailPostImage(picture(pictures.nailPost));
    composite->setNailPreImage(picture(pictures.nailPre));
}

HaGainBackgrounds loadHaGainBackgrounds(const std::array<const char *, 4> &pictures)
{
    HaGainBackgrounds backgrounds;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        backgrounds[i] = picture(pictures[i]);
    return backgrounds;
}

void showHaGainBackground(QFrame *section, const HaGainBackgrounds &backgrounds, bool leftEnabled, bool rightEnabled)
{
    QPalette palette = section->palette();
    // Left adds 1 and right adds 2: right alone gives 0 + 2 = 2, the third picture.
    palette.setBrush(QPalette::Window, QBrush(backgrounds[(leftEnabled ? 1 : 0) + (rightEnabled ? 2 : 0)]));
    section->setPalette(palette);
    // A child widget does not paint its Window brush by itself; without this the picture would not
    // show.
    section->setAutoFillBackground(true);
}

} // namespace NSStripForm
