#pragma once

#include <csimplenotifier.h>

#include <QPixmap>

#include <array>

class CCompositeAux_orbix;
class COnOffButton_orbix;
class QFrame;
class QWidget;

// What the layered channel strips' forms dress alike.
namespace NSStripForm {

// Value style: light text on dark blue; the font at points when given (0 keeps it).
void valueStyle(QWidget *widget, int points);
// Switch style: no keyboard focus, the picture of stacked states.
void switchStyle(COnOffButton_orbix *button, const char *picture, int subImages = 3);

// The send composite's pictures, in the order the forms give them.
struct SendPictures
{
    const char *background;
    const char *onPost;
    const char *offPre;
    const char *onPre;
    const char *offPost;
    const char *nailPost;
    const char *nailPre;
};
// 24 sends in six layers of four under a header of 9, from x 29.
void setupSendComposite(CCompositeAux_orbix *composite, const SendPictures &pictures);

// The HA gain section's background by which of its dials are enabled: disabled, left
// only, right only, both.
using HaGainBackgrounds = std::array<QPixmap, 4>;
HaGainBackgrounds loadHaGainBackgrounds(const std::array<const char *, 4> &pictures);
void showHaGainBackground(QFrame *section, const HaGainBackgrounds &backgrounds, bool leftEnabled,
                          bool rightEnabled);

// A watcher of the strip's own channel: given an address, it is bound when the strip's
// tree is bound and emits valueChanged(int) then and at every change.
class CStripWatcher : public CSimpleNotifier_orbix
{
public:
    using CSimpleNotifier_orbix::CSimpleNotifier_orbix;
    bool bindsWithTree() const override { return true; }
};

} // namespace NSStripForm
