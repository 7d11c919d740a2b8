#pragma once

#include <csimplenotifier.h>

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>

class C48VDial_orbix;
class C48V_orbix;
class CCompositeAux_orbix;
class CDial_orbix;
class CEqCurve_orbix;
class CFader_orbix;
class CGuiThreadHop_orbix;
class CHotspotLabel_orbix;
class CLabelDisplay_orbix;
class CLayerData_orbix;
class CMeter_orbix;
class CNameEditor_orbix;
class COnOffButton_orbix;
class CPopup_orbix;
class CSelectButton_orbix;
class CSimpleNotifier_orbix;
class CStateDisplayMulti_orbix;
class CTextSlider_orbix;
class CThresholdMeter_orbix;
class QFrame;
class QGridLayout;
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
void showHaGainBackground(QFrame *section, const HaGainBackgrounds &backgrounds, bool leftEnabled, bool rightEnabled);

// A watcher of the strip's own channel: given an address, it is bound when the strip's
// tree is bound and emits valueChanged(int) then and at every change.
class CStripWatcher : public CSimpleNotifier_orbix
{
public:
    using CSimpleNotifier_orbix::CSimpleNotifier_orbix;
    bool bindsWithTree() const override { return true; }
};

// A strip is 78 x 815; its sections are a pixel narrower.
constexpr int kStripWidth = 78;
constexpr int kStripHeight = 815;
constexpr int kSectionWidth = 77;
// The strips' text, and the background of their values.
constexpr QColor kStripForeground(165, 207, 211);
constexpr QColor kValueBackground(48, 48, 112);

// The strip widget's fixed size, colour and dot font (at points when given), its layout
// and the outline frame that carries every section, the picture as its background.
QFrame *setupStrip(QWidget *strip, QGridLayout *layout, const char *background, int fontPoints);

// A section at y of the strip's width, the picture as its background.
QFrame *section(QWidget *parent, const char *name, int y, int height, const char *background);
// The source section: a plain frame of the colour.
QFrame *sourceSection(QWidget *parent, int height, const QColor &background);

// A control of the form: made, named and placed.
template<class Widget> Widget *control(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new Widget(parent, name);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

COnOffButton_orbix *switchButton(QWidget *parent, const char *name, const QRect &geometry, const char *picture);
// The source popup at 8 points on the background colour.
CPopup_orbix *sourcePopup(QWidget *parent, const char *name, const QRect &geometry, const QColor &background);
C48V_orbix *phantomSwitch(QWidget *parent, const char *name, const QRect &geometry, const char *picture);
C48VDial_orbix *gainDial(QWidget *parent, const char *name, const QRect &geometry, const char *picture);
// A value label in the value style, at points when given (0 keeps the strip's font).
CLabelDisplay_orbix *valueLabel(QWidget *parent, const char *name, const QRect &geometry, bool editable, int points);
// The HPF frequency, edited as text, in the value style at points when given.
CTextSlider_orbix *hpfSlider(QWidget *parent, const char *name, const QRect &geometry, int points);
CEqCurve_orbix *eqCurve(QWidget *parent, const char *name, const QRect &geometry, const char *background,
                        const char *handle);
// The channel number: white, centred, 8 points, clickable over its hotspot.
CHotspotLabel_orbix *numberLabel(QWidget *parent, const char *name, const QRect &geometry, const char *picture,
                                 const QRect &hotSpot);
CDial_orbix *panDial(QWidget *parent, const char *name, const QRect &geometry, const char *picture);
CFader_orbix *fader(QWidget *parent, const char *name, const QRect &geometry, const char *thumb);
// The group and safe states beside the fader.
CStateDisplayMulti_orbix *groupSafeDisplay(QWidget *parent, const char *name, const QRect &geometry,
                                           const char *onPicture, const char *offPicture);
CSelectButton_orbix *selectButton(QWidget *parent, const char *name, const QRect &geometry, const char *picture,
                                  int baseOffset);
// A four-character name in green on the value background; its font at size in points or
// in pixels.
enum class FontUnit { Points, Pixels };
CNameEditor_orbix *nameEditor(QWidget *parent, const char *name, const QRect &geometry, int size, FontUnit unit);
CMeter_orbix *levelMeter(QWidget *parent, const char *name, const QRect &geometry, const char *picture);

// The bindings a strip's controls share but for the channel's address: a source popup's
// groups of sources, a head amp's +48V or gain through the input patch, the DCA groups
// and safes beside the fader.
void bindSourcePopup(CPopup_orbix *popup, const QString &address);
void bindPhantomSwitch(C48V_orbix *button, const QString &inputPatch);
void bindGainDial(C48VDial_orbix *dial, const QString &inputPatch);
void bindGroupSafeDisplay(CStateDisplayMulti_orbix *display, const QString &dcaAddress);

// The controls of a pair's strip that show each other's values.
struct PairControls
{
    C48VDial_orbix *gainL;
    C48VDial_orbix *gainR;
    CLabelDisplay_orbix *gainLabelL;
    CLabelDisplay_orbix *gainLabelR;
    CDial_orbix *panL;
    CDial_orbix *panR;
    CLabelDisplay_orbix *panLabelL;
    CLabelDisplay_orbix *panLabelR;
    CFader_orbix *fader;
    CLabelDisplay_orbix *volume;
    CCompositeAux_orbix *sends;
};
// Fader and volume, pan knobs and labels (which show the sends' values while one is
// moved), gain knobs and labels: each shows the other's value and takes the typed one; a
// gain label is enabled with its knob.
void connectPairControls(const PairControls &controls);
// The gain as the console words it, on the label.
void showHaGainText(C48VDial_orbix *dial, CLabelDisplay_orbix *label, int value);
// Both pan knobs in the picture of the pan mode: mode 3 has 71 steps.
void showPanMode(CDial_orbix *panL, CDial_orbix *panR, int mode, const char *picture71, const char *picture61);
// A watcher of the pan mode at the address: its reports, from any thread, ask the hop to
// show the mode on the GUI thread.
CSimpleNotifier_orbix *panModeWatcher(QObject *strip, const QString &address, CGuiThreadHop_orbix &hop);
// The six layers of four mix sends.
void appendSendLayers(CLayerData_orbix &layers, CCompositeAux_orbix *sends);
// The channel editor, opened from the number label: its page 2 with the control key,
// else page 1.
void openChannelEditorFrom(CHotspotLabel_orbix *number, CFader_orbix *fader);

} // namespace NSStripForm
